// The presenter's own scaler: whole scales copy pixels exactly, other
// scales blend the two frame pixels around each output pixel's centre, and
// a band of changed frame rows redraws only the output rows it reaches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/frame_scaler.h"
#include "platform/present.h"

namespace {

using plat::Frame;
using plat::FrameFit;
using plat::FrameScaler;

uint32_t Xrgb(void*, uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

struct Out32 {
    int32_t w, h;
    std::vector<uint32_t> px;
    Out32(int32_t w_, int32_t h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, 0xDEADBEEF) {}
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(px.data()); }
    uint32_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * w + x]; }
};

Frame FrameOf(const std::vector<uint16_t>& px, int32_t w, int32_t h) {
    Frame f;
    f.width = w;
    f.height = h;
    f.pitch = w * 2;
    f.pixels = reinterpret_cast<const uint8_t*>(px.data());
    return f;
}

TEST(FrameScaler, AWholeScaleCopiesEachPixelToItsSquare) {
    std::vector<uint16_t> px(4 * 3);
    for (int i = 0; i < 12; ++i) px[i] = static_cast<uint16_t>(0x0841 * (i + 1));
    const Frame f = FrameOf(px, 4, 3);
    FrameScaler s;
    s.SetPalette(plat::PixelLayout::k565, nullptr, 1, &Xrgb, nullptr);
    const FrameFit fit = plat::FitFrame(8, 8, 4, 3);  // 8 x 6 at (0, 1)
    ASSERT_TRUE(fit.whole);
    Out32 c(8, 8);
    int32_t y0 = 0, y1 = 0;
    ASSERT_TRUE(s.Draw(f, 0, 2, fit, c.Bytes(), 32, 0, &y0, &y1));
    EXPECT_EQ(y0, 1);
    EXPECT_EQ(y1, 6);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (y < 1 || y > 6) {
                EXPECT_EQ(c.At(x, y), 0xDEADBEEFu) << "bar row " << y << " was written";
                continue;
            }
            uint8_t r, g, b;
            plat::UnpackPixel(plat::PixelLayout::k565, px[((y - 1) / 2) * 4 + x / 2], &r, &g, &b);
            EXPECT_EQ(c.At(x, y), Xrgb(nullptr, r, g, b)) << x << "," << y;
        }
    }
}

TEST(FrameScaler, OtherScalesBlendAroundEachOutputCentre) {
    // Black then white, scaled from 2 to 3 pixels wide: the ends keep the
    // ends' colours, the middle lies half way.
    std::vector<uint16_t> px = {0x0000, 0xFFFF};
    const Frame f = FrameOf(px, 2, 1);
    FrameScaler s;
    s.SetPalette(plat::PixelLayout::k565, nullptr, 1, &Xrgb, nullptr);
    FrameFit fit;
    fit.w = 3;
    fit.h = 1;
    Out32 c(3, 1);
    int32_t y0 = 0, y1 = 0;
    ASSERT_TRUE(s.Draw(f, 0, 0, fit, c.Bytes(), 12, 0xFF000000u, &y0, &y1));
    EXPECT_EQ(c.At(0, 0), 0xFF000000u);
    EXPECT_EQ(c.At(1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(c.At(2, 0), 0xFFFFFFFFu);
}

TEST(FrameScaler, ABandOfChangedRowsRedrawsOnlyTheRowsItReaches) {
    std::vector<uint16_t> px(2 * 4, 0xFFFF);
    const Frame f = FrameOf(px, 2, 4);
    struct Case {
        int32_t outH;
        int32_t first, last;     // changed frame rows
        int32_t wantY0, wantY1;  // output rows drawn
    };
    // Scale 2 (nearest): frame row 2 is output rows 4-5. Scale 1.5
    // (blended): output rows 2-4 sample frame row 2 (with 1 or 3).
    for (const Case& k : {Case{8, 2, 2, 4, 5}, Case{6, 2, 2, 2, 4}, Case{8, 0, 3, 0, 7}}) {
        FrameScaler s;
        s.SetPalette(plat::PixelLayout::k565, nullptr, 1, &Xrgb, nullptr);
        const FrameFit fit = plat::FitFrame(k.outH / 2, k.outH, 2, 4);
        Out32 c(fit.w, k.outH);
        int32_t y0 = 0, y1 = 0;
        ASSERT_TRUE(s.Draw(f, k.first, k.last, fit, c.Bytes(), fit.w * 4, 0, &y0, &y1)) << k.outH;
        EXPECT_EQ(y0, k.wantY0) << k.outH;
        EXPECT_EQ(y1, k.wantY1) << k.outH;
        for (int y = 0; y < k.outH; ++y)
            EXPECT_EQ(c.At(0, y) != 0xDEADBEEFu, y >= k.wantY0 && y <= k.wantY1) << k.outH << " row " << y;
    }
}

} // namespace
