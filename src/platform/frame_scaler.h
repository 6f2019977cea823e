#pragma once
// Scales the game's 16-bit frame into a 32-bit output (a window's own
// surface) without a renderer: the frame is drawn once, straight where the
// screen shows it. A whole scale copies each frame pixel to a square of
// output pixels; any other scale samples bilinearly at each output pixel's
// centre (the point OutputToFrame maps back). Only the output rows that a
// band of changed frame rows reaches are drawn, so an idle picture with a
// blinking cursor costs a few rows.
#include <cstdint>
#include <vector>

#include "platform/present.h"

namespace plat {

class FrameScaler {
public:
    // The output pixel of 8-bit red, green, blue (a surface's own format).
    using MapRgb = uint32_t (*)(void* user, uint8_t r, uint8_t g, uint8_t b);

    // Rebuilds the 16-bit to output tables when the layout, the gamma ramp
    // or the output format (formatId) changed since the last call. The
    // output format keeps each channel in bits of its own.
    void SetPalette(PixelLayout layout, const GammaRamp* gamma, uint32_t formatId, MapRgb map, void* user);

    // Draws the output rows that frame rows [first, last] reach, inside the
    // fit, into a 32-bit output (pitch in bytes); `alpha` is ORed into every
    // pixel drawn (an output whose format keeps an alpha channel). The rows
    // drawn are [*outFirst, *outLast]; false when none. With `changed`
    // (one mask per frame row, indexed by the row; bit c = frame columns
    // [c x chunk, (c + 1) x chunk) changed, chunk x 64 >= the frame's width)
    // only the output pixels that sample a changed column are drawn: the
    // rest of the output must still hold the previous picture.
    bool Draw(const Frame& frame, int32_t first, int32_t last, const FrameFit& fit, uint8_t* out, int32_t outPitch,
              uint32_t alpha, int32_t* outFirst, int32_t* outLast, const uint64_t* changed = nullptr,
              int32_t chunk = 0);

private:
    struct Axis {
        std::vector<int32_t> lo, hi;  // the two frame pixels an output pixel samples
        std::vector<uint32_t> w;      // weight of `hi`, 0..256
    };
    void PlanAxes(const Frame& frame, const FrameFit& fit);
    static void PlanAxis(int32_t outSize, int32_t frameSize, bool nearest, Axis* axis);
    // The output columns that sample each chunk of frame columns.
    void PlanChunks(int32_t frameWidth, int32_t chunk);
    // f(o0, o1) for the output columns of each run of chunks in `mask`;
    // the whole width once when the draw has no chunks.
    template <class F>
    void ForRuns(uint64_t mask, F&& f) const;
    // Frame row y through the palette, then across the output columns the
    // chunks in `need` reach: the slot of rows_ that holds it, never slot
    // `keep` unless it already did.
    int Horizontal(const Frame& frame, int32_t y, uint64_t need, int keep);

    uint32_t red_[64] = {}, green_[64] = {}, blue_[64] = {};  // each channel's output bits
    bool paletteValid_ = false;
    PixelLayout paletteLayout_ = PixelLayout::k565;
    bool paletteGamma_ = false;
    GammaRamp paletteRamp_;
    uint32_t paletteFormat_ = 0;

    FrameFit planFit_;
    int32_t planW_ = 0, planH_ = 0;
    bool planned_ = false;
    Axis x_, y_;
    std::vector<uint32_t> source_;   // one frame row through the palette
    std::vector<uint32_t> gatherLo_, gatherHi_;  // its two samples of each output pixel
    std::vector<uint32_t> rows_[2];  // horizontal passes of two frame rows
    int32_t rowOf_[2] = {-1, -1};
    int32_t chunk_ = 0;
    int32_t chunks_ = 0;  // chunks of this draw; 0: whole rows
    std::vector<int32_t> chunkFirst_, chunkLast_;  // per chunk: first and last output column sampling it
};

} // namespace plat
