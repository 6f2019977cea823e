/*
 * Checks the GBK text renderer against a 16-bit canvas: each test builds a Font, draws or measures
 * GBK strings through DrawGbk and MeasureGbk, then reads the pixels back through Canvas. The
 * fixture skips every FontTest case when FindFontFile finds no font. FontMissing instead points
 * the font override variable at a missing file and then at a bogus one, resetting the font cache
 * after each change so the next Font searches again. The checks cover cell sizes, ink landing only
 * inside the measured extent in the exact text colour, parity with the UTF-32 Draw, glyph reuse
 * seen through RenderCount, and soft failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/font.h"
#include "platform/text.h"

using namespace plat;

namespace {

// A 16-bit canvas with padded rows, filled with a background word.
struct Canvas {
    int32_t w, h, pitch;
    std::vector<uint8_t> mem;
    // Each row is w*2 pixel bytes plus 10 bytes of padding, so w=200 gives a pitch of 410. The
    // vector zero-fills and the loop paints only pixel bytes, so the padding stays 0 for the
    // padding check.
    Canvas(int32_t w_, int32_t h_, uint16_t bg) : w(w_), h(h_), pitch(w_ * 2 + 10), mem(size_t(pitch) * h_) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x, y, bg);
    }
    uint16_t At(int x, int y) const {
        uint16_t v;
        std::memcpy(&v, mem.data() + y * pitch + x * 2, 2);
        return v;
    }
    void Set(int x, int y, uint16_t v) { std::memcpy(mem.data() + y * pitch + x * 2, &v, 2); }
    bool Draw(const Font& f, int x, int y, std::string_view gbk, uint16_t c) {
        return f.DrawGbk(mem.data(), pitch, w, h, x, y, gbk, c);
    }
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (FindFontFile().empty()) GTEST_SKIP() << "no CJK font installed";
    }
};

// "中文" in GBK.
const char kZhongWenGbk[] = "\xD6\xD0\xCE\xC4";

TEST_F(FontTest, ExtentOfKnownStrings) {
    Font f(12, FW_NORMAL, "\xCB\xCE\xCC\xE5");  // 宋体
    // At 12 px a cell is 14 high, Latin is 6 wide and CJK is 12 wide. So "Hello" is 5x6=30, the
    // two CJK characters are 2x12=24, "A" plus them is 6+24=30, and the empty string measures 0.
    EXPECT_EQ(f.CellHeight(), 14);
    // Half-width Latin, full-width CJK, like the game's layout expects.
    EXPECT_EQ(f.MeasureGbk("Hello").cx, 30);
    EXPECT_EQ(f.MeasureGbk("Hello").cy, 14);
    EXPECT_EQ(f.MeasureGbk(kZhongWenGbk).cx, 24);
    EXPECT_EQ(f.MeasureGbk(std::string("A") + kZhongWenGbk).cx, 30);
    EXPECT_EQ(f.MeasureGbk("").cx, 0);
    // A negative size still reports PixelSize 16, and "ab" is expected as two 8 px cells plus 2.
    Font bold(-16, FW_BOLD, "Arial");
    EXPECT_EQ(bold.PixelSize(), 16);
    EXPECT_EQ(bold.MeasureGbk("ab").cx, 2 * 8 + 2);
}

TEST_F(FontTest, InkOnlyInTheTextColourInsideTheExtent) {
    for (int size : {12, 14, 16, 20}) {
        Font f(size, FW_NORMAL, "");
        const std::string text = std::string("Agj|W") + kZhongWenGbk + "\xA1\xA3";  // 。
        Canvas c(200, 40, 0x1111);
        const int x0 = 7, y0 = 5;
        ASSERT_TRUE(c.Draw(f, x0, y0, text, 0xFFE0));
        const TextSize ext = f.MeasureGbk(text);
        int ink = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const uint16_t p = c.At(x, y);
                // A pixel may change only inside the extent measured from the draw origin (7,5),
                // and only to the exact text colour, so no blended edge colours are accepted.
                const bool inside = x >= x0 && x < x0 + ext.cx && y >= y0 && y < y0 + ext.cy;
                ASSERT_TRUE(p == 0x1111 || (inside && p == 0xFFE0)) << size << " at " << x << "," << y;
                ink += p == 0xFFE0;
            }
        }
        // The minimum ink grows with size: 20 pixels at 12 px, 33 at 20 px.
        EXPECT_GT(ink, 20 * size / 12) << size;
        // Row padding is never written.
        for (int y = 0; y < c.h; ++y)
            for (int i = c.w * 2; i < c.pitch; ++i) ASSERT_EQ(c.mem[y * c.pitch + i], 0);
    }
}

TEST_F(FontTest, GbkDrawsTheSameGlyphsAsItsUtf8Twin) {
    Font f(12, FW_NORMAL, "");
    const std::string gbk = std::string("HP:") + kZhongWenGbk;
    const std::u32string fromUtf8 = U"HP:\u4E2D\u6587";
    Canvas a(80, 16, 0), b(80, 16, 0);
    a.Draw(f, 1, 1, gbk, 0xFFFF);
    f.Draw(b.mem.data(), b.pitch, b.w, b.h, 1, 1, fromUtf8, 0xFFFF);
    // The whole buffers are compared, padding included, so both paths must write identical pixels.
    EXPECT_EQ(a.mem, b.mem);
    EXPECT_EQ(f.MeasureGbk(gbk).cx, f.Measure(fromUtf8).cx);
}

// Small sizes keep their thin horizontal strokes: the bar of "H" (the hero's
// 12 px label read "llero" without it) and the three arms of "E".
TEST_F(FontTest, SmallLatinKeepsItsBars) {
    for (int size : {12, 13, 14, 16}) {
        Font f(size, FW_NORMAL, "");
        for (const char* letter : {"H", "E"}) {
            Canvas c(40, 30, 0);
            ASSERT_TRUE(c.Draw(f, 2, 2, letter, 0xFFFF));
            // Rows whose ink runs unbroken over at least 3 columns.
            int barRows = 0, bars = 0;
            bool inBar = false;
            for (int y = 0; y < c.h; ++y) {
                int run = 0, best = 0;
                for (int x = 0; x < c.w; ++x) {
                    // run counts consecutive text-colour pixels along the row and resets on any
                    // other pixel.
                    run = c.At(x, y) == 0xFFFF ? run + 1 : 0;
                    best = std::max(best, run);
                }
                const bool bar = best >= 3;
                barRows += bar;
                // A bar is counted only where a qualifying row follows a non-qualifying one, so a
                // stroke several rows thick counts once; H must give 1 and E 3.
                bars += bar && !inBar;
                inBar = bar;
            }
            EXPECT_EQ(bars, letter[0] == 'H' ? 1 : 3) << letter << " at " << size << " px (" << barRows << " bar rows)";
        }
    }
}

TEST_F(FontTest, RepeatedLinesRenderNoNewGlyphsAndClipAtTheEdges) {
    Font f(13, FW_NORMAL, "");
    Canvas c(40, 10, 0);
    // Drawn at (-5,-3), the string lies partly off the canvas but still renders x, y and z, so the
    // later lines need only the space.
    c.Draw(f, -5, -3, "xyz", 0x0F0F);
    const int64_t after = Font::RenderCount();
    for (int i = 0; i < 5; ++i) c.Draw(f, 30, 4, "xyz zyx", 0x0F0F);
    EXPECT_EQ(Font::RenderCount(), after + 1) << "only the space was new";
    // Drawing wholly outside the canvas still returns true.
    EXPECT_TRUE(c.Draw(f, 500, 500, "far away", 1));
}

TEST(FontMissing, TextFailsSoftly) {
    // The previous override is kept so the variable can be restored at the end.
    const char* old = std::getenv("VANTREL_FONT");
    const std::string saved = old ? old : "";
    setenv("VANTREL_FONT", "/nonexistent/font.ttc", 1);
    // ResetFontCache makes FindFontFile search again instead of reusing its earlier answer.
    ResetFontCache();
    // The override is missing, so the standard places are searched next.
    const std::string found = FindFontFile();
    EXPECT_NE(found, "/nonexistent/font.ttc");
    // A file that is not a font: nothing drawn, a message, no crash.
    const std::string bogus = ::testing::TempDir() + "not_a_font.ttc";
    FILE* fp = std::fopen(bogus.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::fputs("garbage", fp);
    std::fclose(fp);
    setenv("VANTREL_FONT", bogus.c_str(), 1);
    ResetFontCache();
    ClearDebugCapture();
    {
        Font f(12, FW_NORMAL, "");
        EXPECT_FALSE(f.IsUsable());
        std::vector<uint8_t> mem(64 * 16 * 2, 0);
        // A pitch of 128 is 64 pixels times 2 bytes, so there is no padding; every byte must stay
        // zero.
        EXPECT_FALSE(f.DrawGbk(mem.data(), 128, 64, 16, 0, 0, "abc", 0xFFFF));
        EXPECT_EQ(f.MeasureGbk("abc").cx, 0);
        EXPECT_EQ(mem, std::vector<uint8_t>(mem.size(), 0));
    }
    bool said = false;
    // At least one captured debug message must mention "font".
    for (const std::string& m : DebugCaptured()) said = said || m.find("font") != std::string::npos;
    EXPECT_TRUE(said);
    if (saved.empty()) unsetenv("VANTREL_FONT");
    else setenv("VANTREL_FONT", saved.c_str(), 1);
    // A final reset keeps later tests from seeing the bogus file.
    ResetFontCache();
    std::remove(bogus.c_str());
}

} // namespace
