// Fonts and texts of the panels: "Font.txt" limits, Chinese captions,
// word-wrapped text boxes and text surfaces. These need the CJK font; they
// fail (never skip) without it.
#include "ui_fixture.h"

#include <algorithm>

#include "datagen/demo_data.h"
#include "datagen/demo_ui.h"
#include "platform/font.h"
#include "platform/text.h"

using namespace uitest;

namespace {

class TextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_FALSE(plat::FindFontFile().empty()) << "the CJK font (fonts-wqy-zenhei) must be installed";
    }
    // Each call rewrites the panel table with one row, id 100 sized 10 by 10, whose font column is
    // the index as text, so it replaces any panel made before. Make must report 1, and the pointer
    // returned is whatever GetJM holds for id 100.
    CJM* Panel(int fontIndex = 0) {
        datagen::PanelRow r = Row(100, 0, 0, 0, 10, 10);
        r.font = std::to_string(fontIndex);
        WriteTable({r});
        EXPECT_EQ(Make({100}), 1);
        return g_JMMng.GetJM(100);
    }
};

// "你好世界，中文段落在任意两个汉字之间换行。" (GBK)
const char kParagraph[] =
    "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\xA3\xAC\xD6\xD0\xCE\xC4\xB6\xCE\xC2\xE4\xD4\xDA\xC8\xCE\xD2\xE2\xC1\xBD"
    "\xB8\xF6\xBA\xBA\xD7\xD6\xD6\xAE\xBC\xE4\xBB\xBB\xD0\xD0\xA1\xA3";

// Seven rows go in but only six fonts are made. Traced as points to pixels: 9 gives 12, 1 gives 1
// and is raised to 6, the empty size gives 12, 400 gives 533 and is held to 72, -20 is raised to
// 6, 12 gives 16, and the seventh row, 30, is dropped.
TEST_F(TextTest, FontTableSizesAreClampedAndLimitedToSix) {
    const std::string song = "\xCB\xCE\xCC\xE5";
    ASSERT_TRUE(datagen::WriteFontTable(Dir() + "mb/Font.txt", {{"9", "0", song},
                                                                 {"1", "0", song},
                                                                 {"", "0", song},
                                                                 {"400", "0", song},
                                                                 {"-20", "0", song},
                                                                 {"12", "0", song},
                                                                 {"30", "0", song}}));
    LoadJMFonts(Dir() + "mb/Font.txt");
    const int want[6] = {12, 6, 12, 72, 6, 16};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(JMFont(i)->PixelSize(), want[i]) << i;
    // An index outside 0-5 uses font 0.
    EXPECT_EQ(JMFont(6), JMFont(0));
    EXPECT_EQ(JMFont(65535), JMFont(0));
    EXPECT_EQ(JMFont(-1), JMFont(0));
    EXPECT_NE(Log().find("Font.txt row 2: size 1 pixels, using 6\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Font.txt row 4: size 533 pixels, using 72\n"), std::string::npos);
    EXPECT_NE(Log().find("only the first 6 are made"), std::string::npos);

    // With Font.txt gone, all six slots fall back to 12 pixels. The recorded message boxes are
    // cleared first so that only boxes from this load count.
    plat::DeleteFile(Dir() + "mb/Font.txt");
    plat::ClearRecordedMessageBoxes();
    LoadJMFonts(Dir() + "mb/Font.txt");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(JMFont(i)->PixelSize(), 12);
    EXPECT_TRUE(plat::RecordedMessageBoxes().empty()) << "fonts are optional";
}

// Pixels are points times 4/3, rounded to the nearest whole pixel: 10 gives 13.33 and so 13, 11
// gives 14.67 and so 15, and 14 gives 18.67 and so 19. Below, -5 gives -6.67, which becomes -7 and
// is then logged and raised to 6.
TEST_F(TextTest, FontPointSizesRoundToTheNearestPixel) {
    // Points at 96 dots per inch: a third of a pixel rounds down, two thirds up.
    const struct {
        const char* points;
        int pixels;
    } cases[] = {{"9", 12}, {"10", 13}, {"11", 15}, {"12", 16}, {"13", 17}, {"14", 19}};
    // The six cases fill the six font slots in order, so JMFont(i) is checked against cases[i].
    std::vector<datagen::FontRow> rows;
    for (const auto& c : cases) rows.push_back({c.points, "0", "\xCB\xCE\xCC\xE5"});
    ASSERT_TRUE(datagen::WriteFontTable(Dir() + "mb/Font.txt", rows));
    LoadJMFonts(Dir() + "mb/Font.txt");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(JMFont(i)->PixelSize(), cases[i].pixels) << cases[i].points << " points";
    // The demo's 14-point face.
    ASSERT_TRUE(datagen::WriteFontTable(Dir() + "mb/Font.txt", datagen::DemoFontRows()));
    LoadJMFonts(Dir() + "mb/Font.txt");
    EXPECT_EQ(JMFont(4)->PixelSize(), 19);
    // Negative sizes round away from zero too, before the clamp.
    ASSERT_TRUE(datagen::WriteFontTable(Dir() + "mb/Font.txt", {{"-5", "0", ""}}));
    LoadJMFonts(Dir() + "mb/Font.txt");
    EXPECT_NE(Log().find("Font.txt row 1: size -7 pixels, using 6\n"), std::string::npos) << Log();
}

TEST_F(TextTest, EveryDemoTextConvertsAndHasAGlyph) {
    std::string error;
    ASSERT_TRUE(WriteDemoTables(&error)) << error;
    std::vector<std::string> texts;
    CTxtTable text;
    ASSERT_EQ(text.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1), 1);
    for (int i = 0; i < text.GetRowCount(); ++i) texts.push_back(text.GetRowAt(i)->GetString(1));
    CTxtTable fonts;
    ASSERT_EQ(fonts.Load((Dir() + "mb/Font.txt").c_str(), -1, 1, 1), 1);
    for (int i = 0; i < fonts.GetRowCount(); ++i) texts.push_back(fonts.GetRowAt(i)->GetString(3));
    for (const auto& r : datagen::DemoPanelRows(640)) texts.push_back(r.name);
    plat::Font font(12, plat::FW_NORMAL, "\xCB\xCE\xCC\xE5");
    int wide = 0;
    for (const std::string& t : texts) {
        const std::u32string u = plat::GbkToUtf32(t);
        for (char32_t c : u) {
            ASSERT_NE(c, U'\uFFFD') << "not GBK: " << t;
            // Non-ASCII code points are counted over all the texts, and more than 20 shows the
            // demo really carries Chinese.
            if (c > 0x7F) ++wide;
            if (c > 0x20) {
                EXPECT_TRUE(font.HasGlyph(c)) << "no glyph for U+" << std::hex << uint32_t(c);
            }
        }
    }
    EXPECT_GT(wide, 20) << "the demo texts hold Chinese";
}

// The four-character caption measures 48 pixels, 12 a character in font 0. Every pixel outside the
// measured box at (30,20) must keep the background. Inside the box, each changed pixel must be
// exactly the ink colour, so no blended edge pixel is allowed.
TEST_F(TextTest, ChineseCaptionInksItsColourInsideItsExtentOnly) {
    CJM* p = Panel();
    p->SetTextColor(255, 200, 0);
    CSurface s(200, 60, 1);
    const uint16_t bg = g_PixelFormat.FromRgb(0, 0, 64);
    s.FillAll(bg);
    const std::string caption = "\xD6\xD0\xCE\xC4\xB2\xCB\xB5\xA5";  // 中文菜单
    const plat::TextSize ext = p->MeasureText(&s, caption);
    EXPECT_EQ(ext.cx, 48);
    p->DrawColorText(&s, 30, 20, caption, 0);
    const std::vector<uint16_t> px = Pixels(s);
    const uint16_t ink = g_PixelFormat.FromRgb(255, 200, 0);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint16_t v = px[y * 200 + x];
            const bool inside = x >= 30 && x < 30 + ext.cx && y >= 20 && y < 20 + ext.cy;
            if (!inside) ASSERT_EQ(v, bg) << x << "," << y;
            else if (v != bg) {
                ASSERT_EQ(v, ink);
                ++inked;
            }
        }
    EXPECT_GT(inked, 60);
}

TEST_F(TextTest, ParagraphsWrapBetweenCharactersWithinTheWidth) {
    CJM* p = Panel();
    const plat::Font& f = *JMFont(0);
    const int h = f.CellHeight();
    // 21 characters of 12 pixels into 100 pixels: 8 a line.
    const std::vector<std::string> lines = plat::WrapTextGbk(f, kParagraph, 100);
    ASSERT_EQ(lines.size(), 3u);
    // Eight two-byte GBK characters make a first line of 16 bytes.
    EXPECT_EQ(lines[0].size(), 16u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(f.MeasureGbk(l).cx, 100);
        joined += l;
    }
    // Rejoining the lines must give back the exact bytes, so wrapping may only split the text; a
    // break that dropped a character or cut a two-byte pair would fail here.
    EXPECT_EQ(joined, kParagraph) << "no character split or lost";
    // Latin breaks at blanks; an over-long word breaks between letters.
    struct Case {
        const char* in;
        int width;
        std::vector<std::string> want;
    } cases[] = {
        {"aaa bbb ccc", 40, {"aaa", "bbb", "ccc"}},
        {"  ", 40, {""}},
        {"aaa bbb ccc", 48, {"aaa bbb", "ccc"}},
        {"abcdefghij", 30, {"abcde", "fghij"}},
        {"one\ntwo", 200, {"one", "two"}},
        {"ab\xD6\xD0\xCE\xC4", 30, {"ab\xD6\xD0", "\xCE\xC4"}},
        {"", 30, {}},
    };
    // Traced cases: at 40 pixels each word stands alone, while at 48 "aaa bbb" fits. A text of
    // blanks gives one empty line, and an empty text gives none. A newline always breaks. At 30
    // pixels, "ab" plus one Chinese character fits and the second character moves on.
    for (const Case& c : cases) EXPECT_EQ(plat::WrapTextGbk(f, c.in, c.width), c.want) << c.in;

    // The text box: "//" starts a paragraph, an empty one still takes a line.
    CSurface s(120, 200, 1);
    s.FillAll(0);
    const std::string box = std::string(kParagraph) + "////end";
    // The paragraph wraps to 3 lines. In "////end", the first "//" starts an empty paragraph that
    // still takes a line, and the second starts "end" on one more line, so the height is 5 cells.
    // Columns 100 to 119 must stay black.
    EXPECT_EQ(p->DrawTextBox(&s, CGameRect{0, 0, 100, 200}, box), 5 * h);
    const std::vector<uint16_t> px = Pixels(s);
    for (int y = 0; y < 200; ++y)
        for (int x = 100; x < 120; ++x) ASSERT_EQ(px[y * 120 + x], 0) << "ink past the width at " << x << "," << y;
}

// Widths 10, 1 and 0 are narrower than one character, so each line holds one character: 21 lines.
// Width 102 gives 3 lines. Each line takes the cell height plus 6 pixels, and the surface is
// exactly that tall.
TEST_F(TextTest, TextSurfaceIsSizedFromTheWrappedLines) {
    CJM* p = Panel();
    const int h = JMFont(0)->CellHeight();
    for (int width : {10, 1, 0, 102}) {
        int height = -1;
        // The unique_ptr takes ownership of the returned surface, so it is freed for each width in
        // turn.
        std::unique_ptr<CSurface> s(p->RenderTextSurface(keeper_.get(), kParagraph, CGameRect{0, 0, width, 0}, &height));
        ASSERT_NE(s, nullptr) << width;
        const int lines = height / (h + 6);
        EXPECT_EQ(height, lines * (h + 6));
        EXPECT_EQ(s->m_Height, height);
        if (width == 102) {
            EXPECT_EQ(lines, 3);
        } else {
            EXPECT_EQ(lines, 21) << "one character a line at width " << width;
        }
    }
    int height = -1;
    // Empty text makes no surface and reports a height of 0, not the -1 preset.
    EXPECT_EQ(p->RenderTextSurface(keeper_.get(), "", CGameRect{0, 0, 100, 0}, &height), nullptr);
    EXPECT_EQ(height, 0);
}

// Column 2 of "Font.txt" scales the face's average width: 0 (and 1, the
// natural width itself) draw exactly as a font made without it, 2 draws
// text twice as wide; what is no factor keeps the natural width, and a
// factor outside 0.25-4 is held to it, each said in the log.
TEST_F(TextTest, FontWidthFactorScalesTheAverageWidth) {
    const std::string song = "\xCB\xCE\xCC\xE5";
    ASSERT_TRUE(datagen::WriteFontTable(Dir() + "mb/Font.txt", {{"12", "0", song},
                                                                 {"12", "2", song},
                                                                 {"12", "1", song},
                                                                 {"12", "-1.5", song},
                                                                 {"12", "wide", song},
                                                                 {"12", "9", song}}));
    LoadJMFonts(Dir() + "mb/Font.txt");
    // Built to draw as a 12-point row does with no width factor; every equality with natural below
    // rests on that match.
    const plat::Font plain(-16, plat::FW_NORMAL, song);
    // Ink of a line drawn in white on black: the bitmap and its extent.
    const auto ink = [](const plat::Font& f, std::vector<uint16_t>* bits) {
        bits->assign(400 * 40, 0);
        const std::string line = std::string("Aa ") + kParagraph;
        EXPECT_TRUE(f.DrawGbk(reinterpret_cast<uint8_t*>(bits->data()), 800, 400, 40, 2, 2, line.substr(0, 15), 0xFFFF));
        int right = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x)
                if ((*bits)[y * 400 + x]) right = std::max(right, x);
        return right;
    };
    std::vector<uint16_t> natural, zero, one, two, negative, word, clamped;
    const int wNatural = ink(plain, &natural);
    ink(*JMFont(0), &zero);
    ink(*JMFont(2), &one);
    const int wTwo = ink(*JMFont(1), &two);
    ink(*JMFont(3), &negative);
    ink(*JMFont(4), &word);
    const int wClamped = ink(*JMFont(5), &clamped);
    EXPECT_EQ(zero, natural) << "factor 0 is today's font";
    EXPECT_EQ(one, natural) << "factor 1 is the natural width";
    EXPECT_EQ(negative, natural);
    EXPECT_EQ(word, natural);
    EXPECT_GT(wNatural, 60);
    // Both widths start at column 2, so the 2 is taken off before doubling, with a tolerance of an
    // eighth of the natural width.
    EXPECT_NEAR(wTwo - 2, 2 * (wNatural - 2), wNatural / 8) << "twice as wide";
    EXPECT_NEAR(JMFont(1)->AverageCharWidth(), 2 * plain.AverageCharWidth(), 1);
    EXPECT_EQ(JMFont(1)->PixelSize(), 16) << "the height stays";
    // Factor 9 is held to 4, so its ink reaches past factor 2, and its average width is about four
    // times the plain one, within 2 pixels.
    EXPECT_GT(wClamped, wTwo);
    EXPECT_NEAR(JMFont(5)->AverageCharWidth(), 4 * plain.AverageCharWidth(), 2);
    EXPECT_EQ(JMFont(1)->MeasureGbk(kParagraph).cx, 2 * plain.MeasureGbk(kParagraph).cx);
    EXPECT_NE(Log().find("Font.txt row 4: width factor \"-1.5\" is no factor, using the natural width\n"), std::string::npos)
        << Log();
    EXPECT_NE(Log().find("Font.txt row 5: width factor \"wide\" is no factor, using the natural width\n"), std::string::npos);
    EXPECT_NE(Log().find("Font.txt row 6: width factor 9, using 4\n"), std::string::npos);
    // Row 2's factor of 2 lies inside 0.25 to 4, so no width line is logged for it.
    EXPECT_EQ(Log().find("Font.txt row 2: width"), std::string::npos) << "2 is in range";
}

} // namespace
