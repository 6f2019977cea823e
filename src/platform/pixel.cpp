/*
 * Converts colours to and from 16-bit 565 or 555 pixels and fills identity gamma ramps.
 */
#include "platform/pixel.h"

namespace plat {

void SetIdentityRamp(GammaRamp& ramp) {
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 repeats the byte, so 255 becomes 65535.
        const uint16_t v = static_cast<uint16_t>(i * 257);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
    }
}

uint16_t PackPixel(PixelLayout layout, uint8_t r, uint8_t g, uint8_t b) {
    if (layout == PixelLayout::k565) return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    // In 555, bit 15 stays zero, so white packs to 0x7FFF.
    return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void UnpackPixel(PixelLayout layout, uint16_t p, uint8_t* r, uint8_t* g, uint8_t* b) {
    // Blue is the low five bits in both layouts; widening repeats the top bits, so 31 gives 248 |
    // 7 = 255.
    unsigned rf, gf, bf = p & 31;
    if (layout == PixelLayout::k565) {
        rf = p >> 11;
        gf = (p >> 5) & 63;
        *g = static_cast<uint8_t>((gf << 2) | (gf >> 4));
    } else {
        // The mask drops bit 15, which PackPixel never sets in 555.
        rf = (p >> 10) & 31;
        gf = (p >> 5) & 31;
        *g = static_cast<uint8_t>((gf << 3) | (gf >> 2));
    }
    *r = static_cast<uint8_t>((rf << 3) | (rf >> 2));
    *b = static_cast<uint8_t>((bf << 3) | (bf >> 2));
}

} // namespace plat
