// Pixel kernels, checked pixel by pixel against plain per-channel models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/color_tables.h"
#include "gfx/fast_kernels.h"
#include "gfx/kernels.h"

namespace {

// Every pixel, visible or padding, starts as this value, so a kernel that writes past the width
// changes a padding pixel and PaddingIntact reports it; pixels a test never sets also read back as
// this value.
constexpr uint16_t kGuard = 0xA5A5;

// A 16-bit canvas with a padded pitch whose padding must stay untouched.
// Pixels start one byte into the buffer when `odd` is set, so the kernels
// are also run on addresses that are not 2- or 4-byte aligned.
struct Canvas {
    // pitch is in bytes and covers the visible width plus the padding pixels, so Canvas(7, 4, 5)
    // has a pitch of (7 + 5) * 2 = 24 bytes.
    int w, h, pitch;
    bool odd;
    std::vector<uint8_t> buf;
    // The buffer holds two spare bytes past pitch * h, which leaves room for the one-byte shift
    // when `odd` is set; PaddingIntact does not check these bytes.
    Canvas(int w_, int h_, int padPixels = 3, bool odd_ = false)
        : w(w_), h(h_), pitch((w_ + padPixels) * 2), odd(odd_), buf(size_t(pitch) * h_ + 2) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w + padPixels; ++x) Raw(x, y) = kGuard;
    }
    // All addressing goes through Base, so every accessor sees the same shifted start when `odd`
    // is set.
    uint8_t* Base() { return buf.data() + (odd ? 1 : 0); }
    // There is no bounds check; x may reach pitch / 2 - 1 so that padding pixels can be read
    // through the same path.
    uint8_t* At(int x, int y) { return Base() + y * pitch + 2 * x; }
    struct Ref {
        uint8_t* p;
        // The pixel is built from two single-byte reads, low byte first, so it can be read at odd
        // addresses and gives the same value on any host byte order.
        operator uint16_t() const { return uint16_t(p[0] | p[1] << 8); }
        // Stores low byte then high byte, matching the read order above.
        Ref& operator=(uint16_t v) {
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            return *this;
        }
    };
    Ref Raw(int x, int y) { return Ref{At(x, y)}; }
    uint16_t Get(int x, int y) { return Raw(x, y); }
    void Set(int x, int y, uint16_t v) { Raw(x, y) = v; }
    // Walks columns w to pitch / 2 - 1 of every row and stops at the first pixel that no longer
    // holds kGuard.
    bool PaddingIntact() {
        for (int y = 0; y < h; ++y)
            for (int x = w; x < pitch / 2; ++x)
                if (Get(x, y) != kGuard) return false;
        return true;
    }
};

// Gives each position a fixed 16-bit value; the y term is unsigned, so the sum wraps modulo 2^32
// before the shift and the truncation to 16 bits.
uint16_t Pattern(int x, int y) { return uint16_t((x * 0x9E37 + y * 0x7F4A7C15u + 0x1234) >> 3); }

// 5-6-5 channel model, independent of the tables.
struct Ch {
    // Channels on an 8-bit scale with the low bits zero, as Split produces them.
    int r, g, b;
};
// Fields scaled by 8, 4 and 8; 0xFFFF gives r = 248, g = 252, b = 248.
Ch Split(uint16_t p) { return {(p >> 11) * 8, ((p >> 5) & 63) * 4, (p & 31) * 8}; }
// Drops the low bits again, so Join(Split(p)) == p for every 16-bit p.
uint16_t Join(Ch c) { return uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
// Scales each channel by k/16 with integer division, which truncates, then repacks; Frac(0xFFFF,
// 15) gives 248*15/16 = 232 -> 29, 252*15/16 = 236 -> 59, 29, which is 0xEF7D.
uint16_t Frac(uint16_t p, int k) {
    Ch c = Split(p);
    return Join({c.r * k / 16, c.g * k / 16, c.b * k / 16});
}
// k/16 of one pixel plus (15-k)/16 of the other, as two table lookups added.
uint16_t Mix(uint16_t weighted, uint16_t other, int k) { return uint16_t(Frac(weighted, k) + Frac(other, 15 - k)); }

// The tables are built once for the whole suite; freeing first drops any tables another suite left
// behind, so every test here starts from BuildColorTables(16).
class KernelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FreeColorTables();
        BuildColorTables(16);
    }
    // Frees the tables after the last test; tests that free them part-way must rebuild them before
    // they return.
    static void TearDownTestSuite() { FreeColorTables(); }
};

// ---- Raw rows ----

TEST_F(KernelTest, KeyedCopySkipsOnlyTheKeyAndKeepsStrides) {
    // Each case runs on an aligned and on a one-byte-shifted destination.
    for (bool odd : {false, true}) {
        // Source and destination get different padding, so their pitches (24 and 18 bytes) differ
        // and a kernel that steps both rows by one stride would fail.
        Canvas src(7, 4, 5), dst(7, 4, 2, odd);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x) {
                // Every pixel with (x + y) % 3 == 0 holds the key, so key pixels fall on a
                // diagonal that moves one column per row.
                src.Set(x, y, (x + y) % 3 == 0 ? 0xF81F : Pattern(x, y));
                dst.Set(x, y, 0x1111);
            }
        // (1, 1) is not a key position, so it holds an all-ones pixel for the key -1 pass below.
        src.Set(1, 1, 0xFFFF);
        // Argument order is destination, source, width, height, destination pitch, source pitch,
        // key.
        KeyedCopy16(dst.At(0, 0), src.At(0, 0), 7, 4, dst.pitch, src.pitch, 0xF81F);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(dst.Get(x, y), (x + y) % 3 == 0 ? 0x1111 : src.Get(x, y)) << x << "," << y;
        EXPECT_TRUE(dst.PaddingIntact());

        // A key of -1 never matches a 16-bit pixel, not even 0xFFFF.
        KeyedCopy16(dst.At(0, 0), src.At(0, 0), 7, 4, dst.pitch, src.pitch, 0xFFFFFFFFu);
        // After this pass the key positions hold 0xF81F copied from the source, since nothing is
        // skipped.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(dst.Get(x, y), src.Get(x, y));
        EXPECT_TRUE(dst.PaddingIntact());
    }
}

// With every source pixel equal to the key, the whole destination buffer, padding and spare bytes
// included, must match its copy byte for byte.
TEST_F(KernelTest, KeyedCopyOfAllKeyChangesNothing) {
    Canvas src(5, 3), dst(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            src.Set(x, y, 0x7C1F);
            dst.Set(x, y, Pattern(x, y));
        }
    // Copying a Canvas copies its vector, so `before` keeps the bytes as they were.
    Canvas before = dst;
    KeyedCopy16(dst.At(0, 0), src.At(0, 0), 5, 3, dst.pitch, src.pitch, 0x7C1F);
    EXPECT_EQ(dst.buf, before.buf);
}

// Levels 0, 1, 7 and 15 cover both ends and a middle value.
TEST_F(KernelTest, TranslucentBlendWeighsTheDestinationByLevel) {
    for (int k : {0, 1, 7, 15}) {
        // One byte of source padding against four of destination padding, on a shifted
        // destination.
        Canvas src(9, 3, 1), dst(9, 3, 4, true);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                // Column 4 is the key in every row.
                src.Set(x, y, x == 4 ? 0xF81F : Pattern(x, y));
                // Swapping the arguments of Pattern gives the destination values that differ from
                // the source at the same place.
                dst.Set(x, y, Pattern(y, x + 5));
            }
        Canvas before = dst;
        // The first table goes with the destination and the second with the source, so the model
        // weighs the destination by k and the source by 15 - k.
        BlendCopy16(dst.At(0, 0), src.At(0, 0), 9, 3, dst.pitch, src.pitch, g_BlendTables[k], g_BlendTables[15 - k],
                    0xF81F);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                // Key pixels keep the destination; others are Frac(dst, k) + Frac(src, 15 - k).
                uint16_t want = x == 4 ? before.Get(x, y) : Mix(before.Get(x, y), src.Get(x, y), k);
                EXPECT_EQ(dst.Get(x, y), want) << "k " << k << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.PaddingIntact());
    }
    // Level 0: fifteen sixteenths of the source whatever lies underneath.
    Canvas src(1, 1), dst(1, 1);
    src.Set(0, 0, 0xFFFF);
    dst.Set(0, 0, 0x1234);
    BlendCopy16(dst.At(0, 0), src.At(0, 0), 1, 1, dst.pitch, src.pitch, g_BlendTables[0], g_BlendTables[15], 0xF81F);
    // Table 0 gives nothing of the destination and table 15 gives Frac(0xFFFF, 15), which is
    // 0xEF7D.
    EXPECT_EQ(dst.Get(0, 0), 0xEF7D);
}

// The model expects table 32 to set every channel to the largest of the three on the 8-bit scale;
// 0xF800 has r = 248, so it becomes Join({248, 248, 248}) = 0xFFDF.
TEST_F(KernelTest, TableMapAndFastFill) {
    Canvas c(5, 3, 2, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) c.Set(x, y, Pattern(x, y));
    Canvas before = c;
    // Maps a 3 x 2 rectangle starting at column 1, so column 0, column 4 and row 2 must stay as
    // they were.
    TableMap16(c.At(1, 0), 3, 2, c.pitch, g_ColorTables[32]);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            Ch p = Split(before.Get(x, y));
            int m = std::max({p.r, p.g, p.b});
            bool inside = x >= 1 && x <= 3 && y <= 1;
            EXPECT_EQ(c.Get(x, y), inside ? Join({m, m, m}) : before.Get(x, y));
        }

    // Pairs are counted from the first pixel of the rectangle, not from memory
    // alignment: low half, high half, then the low half alone for odd widths.
    for (int w : {1, 2, 3, 4, 5}) {
        // On the shifted canvas the rectangle starts at byte 1 + 18 + 2 = 21, an odd address.
        Canvas f(7, 3, 2, true);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) f.Set(x, y, 0x0BAD);
        // The 32-bit value packs two pixels: its low half goes to the first pixel of each pair and
        // its high half to the second.
        FastFill16(f.At(1, 1), w, 2, f.pitch, 0x22221111u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                bool inside = y >= 1 && x >= 1 && x < 1 + w;
                // Pixels an even distance from column 1 take 0x1111, the others 0x2222, in each of
                // rows 1 and 2.
                uint16_t want = !inside ? 0x0BAD : ((x - 1) % 2 == 0 ? 0x1111 : 0x2222);
                EXPECT_EQ(f.Get(x, y), want) << "w " << w << " at " << x << "," << y;
            }
        EXPECT_TRUE(f.PaddingIntact());
    }
}

// ---- Shade ----

// Per field, by the level table: 0 black, n eighths for 1-7, 8 kept, above 8
// as 7.
int ShadeField(int f, int m) {
    // Each fraction is a sum of separately truncated shifts, so it can fall below n/8: level 3 on
    // 31 gives 3 + 7 = 10, where 31 * 3 / 8 is 11; level 7 and every level above 8 take the
    // default, 3 + 7 + 15 = 25 on 31.
    switch (m) {
    case 0: return 0;
    case 1: return f >> 3;
    case 2: return f >> 2;
    case 3: return (f >> 3) + (f >> 2);
    case 4: return f >> 1;
    case 5: return (f >> 3) + (f >> 1);
    case 6: return (f >> 2) + (f >> 1);
    case 8: return f;
    default: return (f >> 3) + (f >> 2) + (f >> 1);
    }
}
// Level 8 returns the pixel unchanged; 565 uses a 6-bit green at bit 5, and 555 takes the field at
// bit 10 as c >> 10, which carries bit 15 along with it.
uint16_t ShadeModel(uint16_t c, int m, bool is565) {
    if (m == 8) return c;
    if (is565) return uint16_t(ShadeField(c >> 11, m) << 11 | ShadeField((c >> 5) & 63, m) << 5 | ShadeField(c & 31, m));
    return uint16_t(ShadeField(c >> 10, m) << 10 | ShadeField((c >> 5) & 31, m) << 5 | ShadeField(c & 31, m));
}

// Levels 9, 12, 200 and 255 all take the seven-eighths path of the model.
TEST_F(KernelTest, ShadeEveryPixelAtEveryLevelBothLayouts) {
    // 256 x 256 canvas holding every pixel value; one level per row group.
    const int levels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 200, 255};
    for (bool is565 : {true, false}) {
        for (int m : levels) {
            // A new canvas per level, whose 256 x 256 pixels hold each 16-bit value once, y * 256
            // + x.
            Canvas c(256, 256, 2, true);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) c.Set(x, y, uint16_t(y * 256 + x));
            // Mask with a stride wider than the width; all bytes the level.
            std::vector<uint8_t> mask(size_t(300) * 256, uint8_t(m));
            // Argument order is pixels, mask, pitch, width, height, mask stride.
            if (is565)
                ShadeRect_565(c.At(0, 0), mask.data(), c.pitch, 256, 256, 300);
            else
                ShadeRect_555(c.At(0, 0), mask.data(), c.pitch, 256, 256, 300);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    uint16_t p = uint16_t(y * 256 + x);
                    // ASSERT_EQ ends the test at the first mismatch instead of reporting up to
                    // 65536 of them.
                    ASSERT_EQ(c.Get(x, y), ShadeModel(p, m, is565))
                        << (is565 ? "565" : "555") << " level " << m << " pixel 0x" << std::hex << p;
                }
            EXPECT_TRUE(c.PaddingIntact());
        }
    }
    // 0xFFFF at level 4 in 565 is 15, 31, 15, packed as 0x7BEF.
    EXPECT_EQ(ShadeModel(0xFFFF, 4, true), 0x7BEF);
}

TEST_F(KernelTest, ShadeEveryLevelValue) {
    // All 256 levels, each on 256 different pixels.
    for (bool is565 : {true, false}) {
        // Here the mask stride equals the width, 256.
        Canvas c(256, 256, 1);
        std::vector<uint8_t> mask(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                c.Set(x, y, uint16_t(y * 256 + x));
                // 7 is odd, so x * 7 + y modulo 256 takes each byte value exactly once in every
                // row; in row 0, x = 37 gives 259, so level 3.
                mask[y * 256 + x] = uint8_t(x * 7 + y);
            }
        if (is565)
            ShadeRect_565(c.At(0, 0), mask.data(), c.pitch, 256, 256, 256);
        else
            ShadeRect_555(c.At(0, 0), mask.data(), c.pitch, 256, 256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(c.Get(x, y), ShadeModel(uint16_t(y * 256 + x), mask[y * 256 + x], is565))
                    << "level " << int(mask[y * 256 + x]);
    }
}

// The fixed 32 x 32 block kernel and the general rectangle kernel get the same mask and must both
// match the model.
TEST_F(KernelTest, ShadeMixedLevelsFollowTheMaskPositions) {
    for (bool is565 : {true, false}) {
        // Block 32 x 32 with a different level in every byte.
        Canvas a(32, 32, 4, true), b(32, 32, 1);
        std::vector<uint8_t> mask(32 * 32);
        // Levels stay in 0..10, and the i / 32 term shifts the sequence by one per row.
        for (int i = 0; i < 32 * 32; ++i) mask[i] = uint8_t((i * 7 + i / 32) % 11);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                a.Set(x, y, Pattern(x, y));
                b.Set(x, y, Pattern(x, y));
            }
        // a and b differ in padding and alignment, so both layouts are covered for each kernel.
        if (is565) {
            ShadeBlock32_565(a.At(0, 0), mask.data(), a.pitch);
            ShadeRect_565(b.At(0, 0), mask.data(), b.pitch, 32, 32, 32);
        } else {
            ShadeBlock32_555(a.At(0, 0), mask.data(), a.pitch);
            ShadeRect_555(b.At(0, 0), mask.data(), b.pitch, 32, 32, 32);
        }
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                uint16_t want = ShadeModel(Pattern(x, y), mask[y * 32 + x], is565);
                EXPECT_EQ(a.Get(x, y), want);
                EXPECT_EQ(b.Get(x, y), want);
            }
        EXPECT_TRUE(a.PaddingIntact());
        EXPECT_TRUE(b.PaddingIntact());
    }
    // Widths 1..7 cover groups of four, the pair and the single pixel.
    for (int w = 1; w <= 7; ++w) {
        // Eight pixels wide with width w at most 7, so column 7 is never inside and must stay
        // 0xFFFF.
        Canvas c(8, 2, 2);
        // With stride 10, row 0 reads bytes 0..6 and row 1 reads bytes 10..16; bytes 8 and 9 sit
        // in the stride gap and are never used.
        std::vector<uint8_t> mask = {1, 2, 3, 4, 5, 6, 7, 0, 9, 9, 9, 4, 4, 4, 4, 4, 4, 4, 4, 4};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) c.Set(x, y, 0xFFFF);
        // Only rows 0 and 1 of the mask, starting at bytes 0 and 10, feed the kernel.
        ShadeRect_565(c.At(0, 0), mask.data(), c.pitch, w, 2, 10);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(c.Get(x, y), x < w ? ShadeModel(0xFFFF, mask[y * 10 + x], true) : 0xFFFF)
                    << "w " << w << " at " << x << "," << y;
    }
}

// ---- RLE rows ----

// One image of 16-bit pixels where kT marks a transparent pixel.
constexpr int kT = -1;

// Plane as images store it: u32 row offsets, then rows of u16 skip,
// (u16 run, bytes, u16 skip)..., lengths in bytes.
std::vector<uint8_t> EncodeRle(const std::vector<std::vector<int>>& img) {
    // Row bodies, each row beginning at the offset recorded for it; offsets count from the start
    // of the data, not from the start of the plane.
    std::vector<uint8_t> data;
    std::vector<uint32_t> offsets;
    auto put16 = [&](int v) {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    };
    for (const auto& row : img) {
        offsets.push_back(uint32_t(data.size()));
        const int w = int(row.size());
        int x = 0;
        int skip = 0;
        while (x < w && row[x] == kT) ++x, ++skip;
        // The leading skip is written even when it is 0, and lengths are bytes, two per pixel.
        put16(skip * 2);
        // Alternates run and skip; a fully transparent row is a single skip of the whole width, 24
        // bytes for kImage.
        while (x < w) {
            int start = x;
            while (x < w && row[x] != kT) ++x;
            put16((x - start) * 2);
            for (int i = start; i < x; ++i) put16(row[i]);
            // A row that ends in a run stops after its pixels, with no trailing skip.
            if (x == w) break;
            skip = 0;
            while (x < w && row[x] == kT) ++x, ++skip;
            put16(skip * 2);
        }
    }
    // The plane is a table of little-endian u32 offsets, one per row, followed by the data.
    std::vector<uint8_t> plane;
    for (uint32_t o : offsets)
        for (int i = 0; i < 4; ++i) plane.push_back(uint8_t(o >> (8 * i)));
    plane.insert(plane.end(), data.begin(), data.end());
    return plane;
}

// The data pointer skips the whole offset table of rowCount entries, and the second pointer is the
// table entry of firstRow.
RleRows RowsOf(const std::vector<uint8_t>& plane, int rowCount, int firstRow = 0) {
    return RleRows{plane.data() + 4 * rowCount, plane.data() + 4 * firstRow};
}

// Twelve pixels wide: row 0 mixes runs and skips, row 1 opens with a run, row 2 is all transparent
// and row 3 ends in a transparent pixel.
const std::vector<std::vector<int>> kImage = {
    {kT, kT, 0x1111, 0x2222, 0x3333, kT, 0x4444, kT, kT, kT, 0x5555, 0x6666},
    {0x7777, 0x8888, kT, kT, kT, kT, kT, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD},
    {kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT},
    {0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, kT},
};

TEST_F(KernelTest, RleRowReadFromHandWrittenBytes) {
    // Four pixels: skip 1, run of 2, skip 1.
    const std::vector<uint8_t> plane = {0, 0, 0, 0, 2, 0, 4, 0, 0x11, 0x11, 0x22, 0x22, 2, 0};
    // The width is given in bytes, 8 for four pixels.
    ASSERT_TRUE(RleRowsValid(plane.data(), uint32_t(plane.size()), 1, 8, 2));
    Canvas c(4, 1);
    for (int x = 0; x < 4; ++x) c.Set(x, 0, 0x0BAD);
    // Arguments are destination, rows, width in bytes, row count, pitch and the start column in
    // bytes.
    RleCopy(c.At(0, 0), RowsOf(plane, 1), 8, 1, c.pitch, 0);
    EXPECT_EQ(c.Get(0, 0), 0x0BAD);
    EXPECT_EQ(c.Get(1, 0), 0x1111);
    EXPECT_EQ(c.Get(2, 0), 0x2222);
    EXPECT_EQ(c.Get(3, 0), 0x0BAD);
    EXPECT_TRUE(c.PaddingIntact());
}

// Every visible window of every row, through all three pixel RLE kernels.
TEST_F(KernelTest, RleRowsCutAnywhereByTheWindow) {
    const std::vector<uint8_t> plane = EncodeRle(kImage);
    const int W = 12, H = int(kImage.size());
    ASSERT_TRUE(RleRowsValid(plane.data(), uint32_t(plane.size()), H, W * 2, 2));
    const uint16_t* grey = g_ColorTables[32];
    // Kernel 0 copies, kernel 1 maps through the grey table and kernel 2 blends with tables 11 and
    // 4.
    for (int kernel = 0; kernel < 3; ++kernel) {
        for (int sx = 0; sx < W; ++sx) {
            // Every window that fits, sum of (12 - sx) over sx, is 78 windows per kernel.
            for (int vw = 1; sx + vw <= W; ++vw) {
                // The canvas is exactly the window wide, so any write past the window lands in
                // padding.
                Canvas c(vw, H, 2, true);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < vw; ++x) c.Set(x, y, Pattern(x, y));
                const RleRows rows = RowsOf(plane, H);
                // The window start is passed in bytes.
                if (kernel == 0) RleCopy(c.At(0, 0), rows, vw * 2, H, c.pitch, sx * 2);
                if (kernel == 1) RleTable16(c.At(0, 0), rows, vw * 2, H, c.pitch, sx * 2, grey);
                // Table 11 goes with the source and table 4 with the destination.
                if (kernel == 2) RleBlend16(c.At(0, 0), rows, vw * 2, H, c.pitch, sx * 2, g_BlendTables[11], g_BlendTables[4]);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < vw; ++x) {
                        const int s = kImage[y][sx + x];
                        const uint16_t d = Pattern(x, y);
                        uint16_t want = d;
                        if (s != kT) {
                            if (kernel == 0) want = uint16_t(s);
                            if (kernel == 1) {
                                Ch p = Split(uint16_t(s));
                                int m = std::max({p.r, p.g, p.b});
                                want = Join({m, m, m});
                            }
                            // The source is weighed by the level here.
                            if (kernel == 2) want = Mix(uint16_t(s), d, 11);
                        }
                        ASSERT_EQ(c.Get(x, y), want)
                            << "kernel " << kernel << " window " << sx << "+" << vw << " at " << x << "," << y;
                    }
                ASSERT_TRUE(c.PaddingIntact());
            }
        }
    }
    // Starting part-way down the image: the offsets pointer names the first row.
    Canvas c(W, 1);
    // One row starting at row 3: pixel 10 is 0x000B, and pixel 11 is transparent, so it keeps the
    // kGuard the canvas was built with.
    RleCopy(c.At(0, 0), RowsOf(plane, H, 3), W * 2, 1, c.pitch, 0);
    EXPECT_EQ(c.Get(10, 0), 0x000B);
    EXPECT_EQ(c.Get(11, 0), kGuard);
}

// Compressed alpha rows: u16 skip in pixels, then while below the width
// u16 run, one byte per pixel, u16 skip. kT = outside every alpha run.
std::vector<uint8_t> EncodeAlpha(const std::vector<std::vector<int>>& alpha) {
    std::vector<uint8_t> data;
    std::vector<uint32_t> offsets;
    auto put16 = [&](int v) {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    };
    for (const auto& row : alpha) {
        offsets.push_back(uint32_t(data.size()));
        const int w = int(row.size());
        int x = 0;
        while (x < w && row[x] == kT) ++x;
        // Unlike EncodeRle, the leading skip and every later length count pixels, and each alpha
        // value takes one byte.
        put16(x);
        while (x < w) {
            int start = x;
            while (x < w && row[x] != kT) ++x;
            put16(x - start);
            for (int i = start; i < x; ++i) data.push_back(uint8_t(row[i]));
            if (x == w) break;
            start = x;
            while (x < w && row[x] == kT) ++x;
            put16(x - start);
        }
    }
    std::vector<uint8_t> plane;
    for (uint32_t o : offsets)
        for (int i = 0; i < 4; ++i) plane.push_back(uint8_t(o >> (8 * i)));
    plane.insert(plane.end(), data.begin(), data.end());
    return plane;
}

// The runs fall on different columns than kImage's, so pixels opaque in one plane but outside the
// other are covered; 0x10, 0x1F and 0x2F put high nibbles 1 and 2 at the drawing threshold.
const std::vector<std::vector<int>> kAlpha = {
    {0xF0, kT, 0x20, 0x10, 0xFF, 0x80, kT, kT, 0x00, 0x30, 0x2F, 0x1F},
    {0x20, 0x10, 0x40, kT, kT, kT, kT, 0x90, 0xA0, kT, 0xF0, 0xE0},
    {kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT},
    {kT, kT, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, kT},
};

TEST_F(KernelTest, RleAlphaBlendsInsideAlphaRunsAboveLevelOne) {
    const std::vector<uint8_t> plane = EncodeRle(kImage);
    const std::vector<uint8_t> alpha = EncodeAlpha(kAlpha);
    const int W = 12, H = int(kImage.size());
    // The alpha width is in pixels, 12.
    ASSERT_TRUE(RleAlphaRowsValid(alpha.data(), uint32_t(alpha.size()), H, W));
    // -1 (the usual "none") fades like 0; 15 leaves nothing to draw.
    for (int fade : {0, 1, 3, -1, -20, 15, 99}) {
        // The model clamps the fade to 0..15.
        const int f = fade < 0 ? 0 : (fade > 15 ? 15 : fade);
        for (int sx = 0; sx < W; ++sx) {
            for (int vw = 1; sx + vw <= W; ++vw) {
                Canvas c(vw, H, 2, true);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < vw; ++x) c.Set(x, y, Pattern(x, y));
                // Fade 0 goes through the unfaded kernel; every other value, negative and above 15
                // included, goes through the faded one.
                if (fade == 0)
                    RleAlpha16(c.At(0, 0), RowsOf(plane, H), RowsOf(alpha, H), vw * 2, H, c.pitch, W, sx * 2);
                else
                    RleAlphaFaded16(c.At(0, 0), RowsOf(plane, H), RowsOf(alpha, H), vw * 2, H, c.pitch, W, sx * 2,
                                    fade);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < vw; ++x) {
                        const int s = kImage[y][sx + x];
                        const int al = kAlpha[y][sx + x];
                        const uint16_t d = Pattern(x, y);
                        uint16_t want = d;
                        if (s != kT && al != kT) {
                            // a is the high nibble minus the fade: alpha 0x80 with fade 3 gives 8
                            // - 3 = 5, drawn as Mix(s, d, 5); with fade 15 no nibble leaves more
                            // than 0.
                            const int a = (al >> 4) - f;
                            if (a > 1) want = Mix(uint16_t(s), d, a);
                        }
                        ASSERT_EQ(c.Get(x, y), want)
                            << "fade " << fade << " window " << sx << "+" << vw << " at " << x << "," << y;
                    }
                ASSERT_TRUE(c.PaddingIntact());
            }
        }
    }
    // Alpha 0x10 (a = 1) is not drawn; 0x20 (a = 2) is T[2] of the source
    // plus T[13] of the destination.
    Canvas c(4, 1);
    for (int x = 0; x < 4; ++x) c.Set(x, 0, 0x8410);
    // Window of 4 pixels from image column 2 on row 0: column 2 is 0x1111 at alpha 0x20, column 3
    // is 0x2222 at alpha 0x10.
    RleAlpha16(c.At(0, 0), RowsOf(plane, H), RowsOf(alpha, H), 8, 1, c.pitch, W, 2 * 2);
    EXPECT_EQ(c.Get(0, 0), uint16_t(g_BlendTables[2][0x1111] + g_BlendTables[13][0x8410]));
    EXPECT_EQ(c.Get(1, 0), 0x8410);
}

// The canvas stays all kGuard, padding included; the tables are rebuilt at the end because the
// suite builds them only once.
TEST_F(KernelTest, RleAlphaDrawsNothingWithoutTables) {
    const std::vector<uint8_t> plane = EncodeRle(kImage);
    const std::vector<uint8_t> alpha = EncodeAlpha(kAlpha);
    FreeColorTables();
    Canvas c(12, 4);
    Canvas before = c;
    RleAlpha16(c.At(0, 0), RowsOf(plane, 4), RowsOf(alpha, 4), 24, 4, c.pitch, 12, 0);
    EXPECT_EQ(c.buf, before.buf);
    BuildColorTables(16);
}

// A plain TEST without the fixture, since validation does not use the colour tables.
TEST(RleValidation, RefusesPlanesTheKernelsCouldOverrun) {
    const std::vector<uint8_t> good = EncodeRle(kImage);
    EXPECT_TRUE(RleRowsValid(good.data(), uint32_t(good.size()), 4, 24, 2));
    // Truncated anywhere.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(RleRowsValid(good.data(), uint32_t(cut), 4, 24, 2)) << cut;
    // A row offset past the data.
    std::vector<uint8_t> bad = good;
    // Byte 4 is the low byte of row 1's offset; kImage's data is 76 bytes, so an offset of 0xF0
    // (240) lies past it.
    bad[4] = 0xF0;
    EXPECT_FALSE(RleRowsValid(bad.data(), uint32_t(bad.size()), 4, 24, 2));
    // Odd byte lengths in a 16-bit plane.
    const std::vector<uint8_t> odd = {0, 0, 0, 0, 1, 0, 3, 0, 1, 2, 3};
    EXPECT_FALSE(RleRowsValid(odd.data(), uint32_t(odd.size()), 1, 4, 2));
    // Zero-length runs and skips forever never reach the row's width.
    std::vector<uint8_t> zeros(4 + 64, 0);
    EXPECT_FALSE(RleRowsValid(zeros.data(), uint32_t(zeros.size()), 1, 8, 2));
    // A negative row count is refused.
    EXPECT_FALSE(RleRowsValid(good.data(), uint32_t(good.size()), -1, 24, 2));

    const std::vector<uint8_t> alpha = EncodeAlpha(kAlpha);
    EXPECT_TRUE(RleAlphaRowsValid(alpha.data(), uint32_t(alpha.size()), 4, 12));
    for (size_t cut = 0; cut < alpha.size(); ++cut)
        EXPECT_FALSE(RleAlphaRowsValid(alpha.data(), uint32_t(cut), 4, 12)) << cut;
    // The same all-zero plane is refused as alpha rows too.
    EXPECT_FALSE(RleAlphaRowsValid(zeros.data(), uint32_t(zeros.size()), 1, 8));
}

} // namespace
