// Panels in the real window under a virtual X display: Escape over the
// shop's purchase confirmation leaves the confirmation in charge (no system
// menu opens over it, the focus stays), and its "no" line still answers;
// the skill list's tooltip describes the skill under the pointer; a journal
// longer than its box opens on its last lines and its bar's thumb, dragged
// to the top, brings the first lines.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/demo_character.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_talk.h"
#include "support/xgame.h"

namespace play_panels_x {

class XPanels : public vtest::XGameTest {
protected:
    // The debugger output's last line that starts with `prefix`.
    std::string LastLine(const std::string& prefix) {
        const std::string err = Err();
        const size_t at = err.rfind("\n" + prefix);
        if (at == std::string::npos) return "";
        return err.substr(at + 1, err.find('\n', at + 1) - at - 1);
    }
};

TEST_F(XPanels, EscapeOverTheShopsPurchaseConfirmationLeavesItInCharge) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };
    // A second and a half of the game's time, however long it takes here.
    ASSERT_TRUE(WaitTicks(*x, 42)) << Err();

    // The elder, his "other business" line, then his shop's.
    ASSERT_TRUE(ClickUntil(*x, 256, 108, "JM show 40\n")) << Err();
    vtest::TalkLayout talk;
    ASSERT_TRUE(WaitStillTalkLayout(*x, datagen::kDemoTalkTradeStep, &talk)) << Err();
    const vtest::TalkLine trade = talk.lines.at(datagen::kDemoTalkTradeStep);
    ASSERT_TRUE(click(trade.x, trade.y)) << Err();
    ASSERT_TRUE(WaitStillTalkLayout(*x, datagen::kDemoTalkShopStep, &talk)) << Err();
    const vtest::TalkLine shop = talk.lines.at(datagen::kDemoTalkShopStep);
    ASSERT_TRUE(click(shop.x, shop.y)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 86\n") != std::string::npos; })) << Err();

    // A left click on the first stock cell asks before it buys.
    const int cellX = datagen::kDemoStockX + datagen::kDemoStockCellX + 12;
    const int cellY = datagen::kDemoStockY + datagen::kDemoStockCellY + 12;
    ASSERT_TRUE(click(cellX, cellY)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM focus 85\n") != std::string::npos; })) << Err();
    vtest::RgbImage screen;
    std::string why;
    // The box as it stands once drawn: two looks in a row that agree (the
    // focus line comes before the frame that shows the box).
    vtest::RgbImage asking;
    ASSERT_TRUE(WaitShown([&] {
        vtest::RgbImage s;
        if (!x->Screenshot(&s, &why)) return false;
        const vtest::RgbImage f = FrameOf(s);
        const bool still = asking.width > 0 &&
                           vtest::CountDifferingPixels(asking.Crop(cellX - 60, cellY - 80, 120, 100),
                                                       f.Crop(cellX - 60, cellY - 80, 120, 100), 8) < 100;
        asking = f;
        screen = s;
        return still;
    })) << why;
    ASSERT_TRUE(screen.Save(Dir() + "confirmation.png"));

    // Escape held through a right click the game saw: at least one tick
    // of the panels ran with Escape newly down.
    ASSERT_TRUE(x->Xdotool({"keydown", "Escape"}));
    const size_t from = Err().size();
    ASSERT_TRUE(x->Xdotool({"mousedown", "3"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("input: rdown", from) != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"mouseup", "3"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("input: rup", from) != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "Escape"}));
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos) << "the system menu opened over the confirmation";
    EXPECT_EQ(LastLine("JM focus "), "JM focus 85") << "the confirmation keeps the focus";
    EXPECT_EQ(Err().find("JM hide 85\n"), std::string::npos);
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "confirmation-after-escape.png"));
    // The box stands where it stood.
    const vtest::RgbImage after = FrameOf(screen);
    EXPECT_LT(vtest::CountDifferingPixels(asking.Crop(cellX - 60, cellY - 80, 120, 100),
                                          after.Crop(cellX - 60, cellY - 80, 120, 100), 8),
              100);

    // Its "no" line, the last, just under the point it opened at.
    ASSERT_TRUE(click(cellX, cellY + 12)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM hide 85\n") != std::string::npos; })) << Err();
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos);

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

// The lines of white text (rows with white pixels, runs of them one line)
// in a part of the frame.
int WhiteTextLines(const vtest::RgbImage& frame, int x0, int y0, int w, int h) {
    int lines = 0;
    bool in = false;
    for (int y = y0; y < y0 + h; ++y) {
        int white = 0;
        for (int x = x0; x < x0 + w; ++x) {
            const vtest::Rgb c = frame.At(x, y);
            white += c.r > 220 && c.g > 220 && c.b > 220;
        }
        if (white >= 2 && !in) ++lines;
        in = white >= 2;
    }
    return lines;
}

// The demo's strike row names no values; the test gives it two (columns 11
// and 12), which the description lists under the skill's name.
TEST_F(XPanels, TheSkillListsTooltipDescribesTheSkillUnderThePointer) {
    const std::string path = Dir() + "mb/Player/Skill.txt";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream all;
    all << in.rdbuf();
    in.close();
    std::string out, line;
    bool changed = false;
    for (std::istringstream lines(all.str()); std::getline(lines, line);) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        std::vector<std::string> cells;
        for (size_t a = 0, b;; a = b + 1) {
            b = line.find('\t', a);
            cells.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
            if (b == std::string::npos) break;
        }
        if (cells.size() > 2 && cells[2] == "1" && cells[0] == "\xC5\xFC\xBF\xB3") {  // 劈砍, group 1
            if (cells.size() < 13) cells.resize(13);
            cells[11] = "5";
            cells[12] = "7";
            changed = true;
        }
        for (size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
        out += cr ? "\r\n" : "\n";
    }
    ASSERT_TRUE(changed) << "no strike row in " << path;
    std::ofstream(path, std::ios::binary) << out;

    VTEST_XGAME_IN_NEW_GAME(x, game);
    // The left-skill icon opens the left list: the strike (group 1, the
    // first row) stands at the left edge, one icon in.
    const int hudY = 480 - datagen::kDemoHudHeight;
    ASSERT_TRUE(ClickFrame(*x, datagen::kDemoHudLeftIcon.x + 12, hudY + datagen::kDemoHudLeftIcon.y + 12)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 44\n") != std::string::npos; })) << Err();
    const int s = datagen::kDemoSkillIconSize;
    const int ex = s, ey = 480 - 102 - s;
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(FrameX(ex + s / 2)), std::to_string(FrameY(ey + s / 2))}));
    vtest::RgbImage screen;
    std::string why;
    int lines = 0;
    // The name and the two values: three lines by the icon (a centred
    // block grows upwards from its first line, and the tip is kept on the
    // screen, over the head-up display here).
    ASSERT_TRUE(WaitShown(
        [&] {
            if (!CursorAt(*x, ex + s / 2, ey + s / 2) || !x->Screenshot(&screen, &why)) return false;
            lines = WhiteTextLines(FrameOf(screen), 0, ey - 60, 240, 480 - (ey - 60));
            why = std::to_string(lines) + " lines";
            return lines >= 3;
        }))
        << why;
    ASSERT_TRUE(screen.Save(Dir() + "skill-tooltip.png"));

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

TEST_F(XPanels, ALongJournalScrollsWithTheThumbOfItsBar) {
    // Thirty quests that need no flag: more lines than the box holds.
    {
        std::ofstream quests(Dir() + "mb/TriggerQuest.txt", std::ios::binary | std::ios::app);
        ASSERT_TRUE(quests);
        for (int i = 0; i < 30; ++i) quests << "Q" << i << "\t" << 100 + i << "\r\n";
    }
    VTEST_XGAME_IN_NEW_GAME(x, game);
    // The head-up display, which takes the key, shows once the loading
    // window is gone.
    vtest::RgbImage screen;
    std::string why;
    const vtest::Rgb body{datagen::kDemoHudRgb[0], datagen::kDemoHudRgb[1], datagen::kDemoHudRgb[2]};
    ASSERT_TRUE(WaitShown([&] { return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, FrameX(20), FrameY(450), body, 24); }))
        << why;
    ASSERT_TRUE(x->Xdotool({"keydown", "n"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 99\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "n"}));

    // The bar beside the list; its thumb at the foot (the last line is
    // selected), then at the head.
    const int barX = datagen::kDemoJournalX + 162 + datagen::kDemoJournalBarW / 2;
    const int barTop = datagen::kDemoJournalY + 40, barFoot = barTop + datagen::kDemoJournalListBarH;
    const int th = datagen::kDemoJournalThumbH;
    const vtest::Rgb thumb{200, 190, 150};
    const auto thumbAt = [&](int fy) {
        return WaitShown([&] { return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, FrameX(barX), FrameY(fy), thumb, 24); });
    };
    ASSERT_TRUE(thumbAt(barFoot - th / 2)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "journal-last-lines.png"));
    const vtest::RgbImage last = FrameOf(screen);

    // Dragged up past the bar's head.
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(FrameX(barX)), std::to_string(FrameY(barFoot - th / 2))}));
    ASSERT_TRUE(WaitShown([&] { return CursorAt(*x, barX, barFoot - th / 2); }));
    const size_t from = Err().size();
    ASSERT_TRUE(x->Xdotool({"mousedown", "1"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("input: ldown", from) != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(FrameX(barX)), std::to_string(FrameY(barTop - 40))}));
    EXPECT_TRUE(thumbAt(barTop + th / 2)) << why;
    ASSERT_TRUE(x->Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("input: lup", from) != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(FrameX(600)), std::to_string(FrameY(20))}));
    ASSERT_TRUE(thumbAt(barTop + th / 2)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "journal-first-lines.png"));
    // Other lines in the list's box.
    const vtest::RgbImage first = FrameOf(screen);
    const int listX = datagen::kDemoJournalX + 10, listY = datagen::kDemoJournalY + 40;
    EXPECT_GT(vtest::CountDifferingPixels(last.Crop(listX, listY, 150, 260), first.Crop(listX, listY, 150, 260), 8), 100);
    EXPECT_EQ(Err().find("JM hide 99\n"), std::string::npos) << "the journal stays open";

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

}  // namespace play_panels_x
