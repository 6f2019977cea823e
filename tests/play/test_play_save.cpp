// Saving and loading in the real executable, headless on the demo data:
// Escape in the game, "save and quit" writes the summary and the slot file
// and the title comes back; the title's load button lists the save under
// its Chinese name; a double click on its row loads it, and the hero is
// back in the scene where the save left it. A save with a damaged slot
// file gives its message and the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datagen/demo_save_panels.h"
#include "datagen/demo_title.h"
#include "app/links.h"
#include "play/play_timeline.h"
#include "platform/text.h"
#include "roles/save/save_mgr.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_save {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;
using playtl::TitleButtonY;

// The demo's default name of the second portrait (Text 379): 苏晴.
const std::string kHeroName = "\xCB\xD5\xC7\xE7";

// The load-game list, centred on the 640 x 480 title: its corner and the
// centre of row 0.
constexpr int kListX = (640 - datagen::kDemoSaveListW) / 2, kListY = (480 - datagen::kDemoSaveListH) / 2;
constexpr int kRowEndX = kListX + datagen::kDemoSaveRow[0] + datagen::kDemoSaveRow[2] - 40;
constexpr int kRow0Y = kListY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3] / 2;
// "Save and quit" on the centred 200 x 240 system menu.
constexpr int kQuitX = (640 - 200) / 2 + datagen::kDemoMenuButtons[1].x + 40;
constexpr int kQuitY = (480 - 240) / 2 + datagen::kDemoMenuButtons[1].y + 12;

class PlaySave : public playtl::DemoFolderTest {
protected:
    // Escape, then "save and quit", from `ms` on.
    static std::string SaveAndQuit(int ms) {
        return At(ms, "keydown esc") + At(ms + 100, "keyup esc") + At(ms + 400, "frame menu.png") +
               Click(ms + 600, kQuitX, kQuitY);
    }
    // The title's load button, then two clicks on row 0 within two ticks.
    static std::string LoadFirstRow(int ms) {
        const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
        // The cursor rests on the row's right end, out of the golden crop.
        return Click(ms, tx, TitleButtonY(34)) + At(ms + 600, "move " + std::to_string(kRowEndX) + " " + std::to_string(kRow0Y)) +
               At(ms + 800, "frame list.png") + At(ms + 1000, "ldown") + At(ms + 1030, "lup") + At(ms + 1060, "ldown") +
               At(ms + 1090, "lup");
    }
};

// Pixels of the view (above the HUD, away from the cursor) that differ.
int ViewDifference(const vtest::RgbImage& a, const vtest::RgbImage& b) {
    const auto skip = [](int x, int y) { return x > 320 && x < 380 && y > 290 && y < 340; };
    // The weather is drawn anew in the loaded game and tints the whole
    // view: each picture is compared relative to its own mean colour.
    double ma[3] = {0, 0, 0}, mb[3] = {0, 0, 0};
    int count = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            if (skip(x, y)) continue;
            const vtest::Rgb p = a.At(x, y), q = b.At(x, y);
            ma[0] += p.r, ma[1] += p.g, ma[2] += p.b;
            mb[0] += q.r, mb[1] += q.g, mb[2] += q.b;
            ++count;
        }
    for (int c = 0; c < 3; ++c) ma[c] /= count, mb[c] /= count;
    int n = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            if (skip(x, y)) continue;
            const vtest::Rgb p = a.At(x, y), q = b.At(x, y);
            if (std::abs((p.r - ma[0]) - (q.r - mb[0])) > 24 || std::abs((p.g - ma[1]) - (q.g - mb[1])) > 24 ||
                std::abs((p.b - ma[2]) - (q.b - mb[2])) > 24)
                ++n;
        }
    return n;
}

TEST_F(PlaySave, SaveAndQuitThenADoubleClickOnTheListLoadsTheGameBack) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(7000, "move 340 312") + At(7200, "frame before.png");
    t += SaveAndQuit(7500);
    t += At(9000, "frame title.png");
    t += LoadFirstRow(9500);
    t += At(15000, "move 340 312") + At(15200, "frame after.png") + At(15500, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // Saved: the summary and the first slot, then the title.
    EXPECT_TRUE(std::filesystem::exists(Dir() + "Save/" + kHeroName + ".sav"));
    EXPECT_TRUE(std::filesystem::exists(Dir() + "Save/" + kHeroName + ".001"));
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 45\n", "JM focus 45\n", "JM show 25\n", "JM show 148\n",
                                              "JM hide 148\n"}))
        << run.err;
    // State 3 entered twice: the new game and the loaded one.
    EXPECT_TRUE(vtest::LinesInOrder(run.log, {"BeforeStrategy() End\n", "End JM_BeginOut()\n", "BeforeStrategy() End\n"}))
        << run.log;
    EXPECT_EQ(run.log.find("LoadSavedGame"), std::string::npos) << run.log;

    // The menu over the game; the title; the list with the save's name.
    const vtest::RgbImage menu = Frame("menu.png");
    EXPECT_TRUE(vtest::PixelNear(menu, 320 - 95, 240 - 115, vtest::Rgb{50, 50, 60}, 12));
    const vtest::RgbImage title = Frame("title.png");
    EXPECT_TRUE(vtest::PixelNear(title, 100, 240,
                                 vtest::Rgb{datagen::kDemoTitleRgb[0], datagen::kDemoTitleRgb[1], datagen::kDemoTitleRgb[2]},
                                 8));
    const vtest::RgbImage list = Frame("list.png");
    // The name's white strokes at (x + 70, y + 10) of row 0.
    int white = 0;
    for (int y = kListY + datagen::kDemoSaveRow[1] + 10; y < kListY + datagen::kDemoSaveRow[1] + 26; ++y)
        for (int x = kListX + datagen::kDemoSaveRow[0] + 70; x < kListX + datagen::kDemoSaveRow[0] + 100; ++x)
            if (list.At(x, y).r > 200 && list.At(x, y).g > 200 && list.At(x, y).b > 200) ++white;
    EXPECT_GT(white, 10) << "the name is drawn";
    // The hero the game saved stands in row 0: its shaded blue tunic about
    // the preview's point (x + 40, y + height - 10).
    EXPECT_EQ(run.err.find("has no preview"), std::string::npos) << run.err;
    int tunic = 0;
    const int rowX = kListX + datagen::kDemoSaveRow[0], rowBottom = kListY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3];
    for (int y = rowBottom - 60; y < rowBottom; ++y)
        for (int x = rowX + 20; x < rowX + 60; ++x)
            if (list.At(x, y).b > 150 && list.At(x, y).r < 100 && list.At(x, y).g < 120) ++tunic;
    EXPECT_GT(tunic, 20) << "the hero in row 0";
    EXPECT_TRUE(vtest::MatchesGolden(list, kListX, kListY, 240, 110, "save_list_row", {24, 60}));

    // Loaded: the scene around the hero as it was saved.
    const vtest::RgbImage before = Frame("before.png"), after = Frame("after.png");
    EXPECT_LT(ViewDifference(before, after), 640 * 400 / 50);
}

TEST_F(PlaySave, ADamagedSlotFileGivesItsMessageAndTheTitle) {
    // A first run makes the save; its slot file is then cut short.
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000) + SaveAndQuit(7000) + At(9000, "close");
    vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Every slot file the save has (a checkpoint may have written one
    // before the menu did).
    int cut = 0;
    for (int k = 0; k < 4; ++k) {
        const std::string slot = Dir() + "Save/" + kHeroName + ".00" + std::to_string(k);
        if (!std::filesystem::exists(slot)) continue;
        std::filesystem::resize_file(slot, std::filesystem::file_size(slot) / 2);
        ++cut;
    }
    ASSERT_GT(cut, 0);
    const std::string summary = ReadFile(Dir() + "Save/" + kHeroName + ".sav");

    t = "step 2\nlimit 600000\n" + LoadFirstRow(2500) + At(7000, "frame back.png") + At(7500, "close");
    run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.log.find("LoadSavedGame: " + kHeroName + " not loaded: Save\\" + kHeroName + ".00"), std::string::npos)
        << run.log;
    // The message box goes to stderr in UTF-8, in Chinese: "读取失败", the
    // slot file as this machine spells its path, "已损坏" (damaged).
    EXPECT_NE(run.err.find("[vantrel] \xE8\xAF\xBB\xE5\x8F\x96\xE5\xA4\xB1\xE8\xB4\xA5\n" + Dir() +
                           "Save/\xE8\x8B\x8F\xE6\x99\xB4.00"),
              std::string::npos)
        << "the message names the save\n" << run.err;
    EXPECT_NE(run.err.find("\xEF\xBC\x9A\xE5\xB7\xB2\xE6\x8D\x9F\xE5\x9D\x8F\n"), std::string::npos) << run.err;
    const vtest::RgbImage back = Frame("back.png");
    EXPECT_TRUE(vtest::PixelNear(back, 100, 240,
                                 vtest::Rgb{datagen::kDemoTitleRgb[0], datagen::kDemoTitleRgb[1], datagen::kDemoTitleRgb[2]},
                                 8))
        << "the title again";
    EXPECT_EQ(ReadFile(Dir() + "Save/" + kHeroName + ".sav"), summary) << "nothing written over the save";
}

TEST_F(PlaySave, ADamagedNewestSlotLoadsTheSaveBeforeItAndSaysSo) {
    // The arrival and the menu each write a slot; the newest is cut short.
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000) + SaveAndQuit(7000) + At(9000, "close");
    vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    CSaveMgr read;
    ASSERT_EQ(read.ReadSummary(Dir() + "Save/" + kHeroName + ".sav"), 1) << read.LastError();
    const std::string newest = Dir() + "Save/" + kHeroName + ".00" + std::to_string(read.m_Slot);
    const std::string older = Dir() + "Save/" + kHeroName + ".00" + std::to_string((read.m_Slot + 3) % 4);
    ASSERT_TRUE(std::filesystem::exists(older)) << "the arrival's save";
    std::filesystem::resize_file(newest, std::filesystem::file_size(newest) / 2);
    const std::string cut = ReadFile(newest), kept = ReadFile(older);

    t = "step 2\nlimit 600000\n" + LoadFirstRow(2500) + At(7000, "move 340 312") + At(7200, "frame loaded.png") +
        At(7300, "close");
    run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // No box; the notice (UTF-8 on stderr) and the log say which slot.
    EXPECT_EQ(run.err.find("[vantrel]"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("notice: " + plat::GbkToUtf8(kLoadFellBackText) + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.log.find("LoadSavedGame: " + kHeroName + ": Save\\" + kHeroName + ".00"), std::string::npos) << run.log;
    EXPECT_TRUE(vtest::LinesInOrder(run.log, {"End JM_BeginOut()\n", "BeforeStrategy() End\n"})) << "in the game";
    // On screen: the notice's yellow line is the newest, at the bottom of
    // the notices, and longer than the scene's own "狼群守着渡口。".
    EXPECT_GT(vtest::CountPixelsNear(Frame("loaded.png"), 130, 356, 100, 20, vtest::Rgb{255, 255, 80}, 40), 40);
    EXPECT_EQ(ReadFile(older), kept) << "the loaded slot as it was";
    // The game it loaded saves again at the close, into the next slot: the
    // cut one, which the save writes whole again.
    EXPECT_NE(ReadFile(newest), cut);
}

// The list is the only panel shown over the title: what it does not cover
// keeps whatever the screen held, so every cursor and trail dot drawn
// outside it would stay. After a sweep of the cursor over the list and the
// screen around it, and a rest long enough for the free-draw trail to
// fade, the frame must equal the one before the sweep, pixel for pixel.
TEST_F(PlaySave, CursorSweepsOverTheOpenLoadListLeaveNoTrace) {
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    const std::string rest = "move 40 240";
    std::string t = "step 2\nlimit 600000\n" + Click(1500, tx, TitleButtonY(34)) + At(2100, rest) + At(4500, "frame calm.png");
    // Corners outside the list, a point inside it, and away from its buttons.
    const int sweep[][2] = {{20, 20}, {620, 20}, {620, 470}, {20, 470}, {320, 200}, {600, 240}, {160, 100}};
    int ms = 4700;
    for (const auto& p : sweep) t += At(ms += 150, "move " + std::to_string(p[0]) + " " + std::to_string(p[1]));
    ms += 150;
    t += At(ms, rest) + At(ms + 2500, "frame swept.png") + At(ms + 2700, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 148\n"})) << run.err;

    const vtest::RgbImage calm = Frame("calm.png"), swept = Frame("swept.png");
    ASSERT_EQ(calm.width, 640);
    ASSERT_EQ(swept.width, calm.width);
    ASSERT_EQ(swept.height, calm.height);
    int changed = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < calm.height; ++y)
        for (int x = 0; x < calm.width; ++x) {
            const vtest::Rgb a = calm.At(x, y), b = swept.At(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
            if (changed++ == 0) firstX = x, firstY = y;
        }
    EXPECT_EQ(changed, 0) << "first at (" << firstX << ", " << firstY << ")";
}

} // namespace play_save
