// The presenter's own scaler: whole scales copy pixels exactly, other
// scales blend the two frame pixels around each output pixel's centre, and
// a band of changed frame rows redraws only the output rows it reaches.
#include <gtest/gtest.h>

#include <algorithm>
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

// Scaling only the changed chunks of each row over the previous picture
// gives the same output, byte for byte, as scaling the whole new frame:
// sparse specks (snow) and a block, at whole, blended and barred scales,
// with and without an alpha byte.
TEST(FrameScaler, ChangedChunksOverThePreviousPictureMatchAWholeDraw) {
    struct Case {
        int32_t frameW, frameH, outW, outH;
        uint32_t alpha;
    };
    const Case cases[] = {{160, 120, 256, 192, 0},           // 1.6, blended
                          {160, 120, 320, 240, 0xFF000000u},  // 2, nearest
                          {100, 75, 331, 203, 0},             // odd, bars beside
                          {1000, 20, 1201, 24, 0xFF000000u}}; // chunks of 16 over 63 bits
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const Case& k : cases) {
        std::vector<uint16_t> a(static_cast<size_t>(k.frameW) * k.frameH), b;
        for (uint16_t& p : a) p = static_cast<uint16_t>(next());
        b = a;
        for (int i = 0; i < k.frameW * k.frameH / 50; ++i) b[next() % b.size()] = static_cast<uint16_t>(next());
        for (int y = k.frameH / 3; y < k.frameH / 2; ++y)
            for (int x = k.frameW / 2; x < k.frameW / 2 + 20; ++x) b[static_cast<size_t>(y) * k.frameW + x] ^= 0x5555;
        // One changed row ends exactly at a chunk edge, one at the last column.
        b[static_cast<size_t>(2) * k.frameW + 15] ^= 1;
        b[static_cast<size_t>(3) * k.frameW + k.frameW - 1] ^= 1;
        const int32_t chunk = 16;
        std::vector<uint64_t> mask(static_cast<size_t>(k.frameH));
        int32_t first = k.frameH, last = -1;
        for (int32_t y = 0; y < k.frameH; ++y) {
            for (int32_t x = 0; x < k.frameW; ++x) {
                const size_t i = static_cast<size_t>(y) * k.frameW + x;
                if (a[i] != b[i]) mask[y] |= uint64_t{1} << (x / chunk);
            }
            if (mask[y]) first = std::min(first, y), last = std::max(last, y);
        }
        const FrameFit fit = plat::FitFrame(k.outW, k.outH, k.frameW, k.frameH);
        FrameScaler s;
        s.SetPalette(plat::PixelLayout::k565, nullptr, 1, &Xrgb, nullptr);
        Out32 partial(k.outW, k.outH), whole(k.outW, k.outH);
        int32_t y0 = 0, y1 = 0;
        ASSERT_TRUE(s.Draw(FrameOf(a, k.frameW, k.frameH), 0, k.frameH - 1, fit, partial.Bytes(), k.outW * 4, k.alpha,
                           &y0, &y1));
        ASSERT_TRUE(s.Draw(FrameOf(b, k.frameW, k.frameH), first, last, fit, partial.Bytes(), k.outW * 4, k.alpha,
                           &y0, &y1, mask.data(), chunk));
        FrameScaler t;
        t.SetPalette(plat::PixelLayout::k565, nullptr, 1, &Xrgb, nullptr);
        ASSERT_TRUE(t.Draw(FrameOf(b, k.frameW, k.frameH), 0, k.frameH - 1, fit, whole.Bytes(), k.outW * 4, k.alpha,
                           &y0, &y1));
        size_t differ = 0;
        for (size_t i = 0; i < whole.px.size(); ++i) differ += partial.px[i] != whole.px[i];
        EXPECT_EQ(differ, 0u) << k.outW << "x" << k.outH;
    }
}

} // namespace
