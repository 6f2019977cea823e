#pragma once
// The 16-bit pixels every drawing and presenting unit shares: the two
// layouts, packing and unpacking a colour, gamma ramps and text sizes.
#include <cstdint>

namespace plat {

// Three channels of 256 entries, 0..65535 each.
struct GammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};
void SetIdentityRamp(GammaRamp& ramp);

enum class PixelLayout { k565, k555 };

struct TextSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

// The 16-bit pixel of an 8-bit-per-channel colour in a layout (low bits
// dropped), and the colour of a pixel with each field widened to 8 bits by
// repeating its top bits (so full fields give 255).
uint16_t PackPixel(PixelLayout layout, uint8_t r, uint8_t g, uint8_t b);
void UnpackPixel(PixelLayout layout, uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b);

} // namespace plat
