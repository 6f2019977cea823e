// The character page, the attribute sheet and the journal in the real
// executable, headless: V opens the page, where a click learns the class's
// first skill and the shortcut tab shows its icon; C opens the attribute
// sheet, whose values stand beside their Chinese labels while the view
// keeps the hero in the left quarter; N opens the journal, which lists the
// elder's errand only once his talk gave it. The frames are compared with
// golden crops of the page and the journal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datagen/demo_character.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_character {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

using CharacterPlay = playtl::DemoFolderTest;

const std::string kAway = "move 630 470";

std::string Key(int ms, const std::string& key) { return At(ms, "keydown " + key) + At(ms + 100, "keyup " + key); }

// The page's slot button i on the skill tab (its middle).
int SlotX(int i) {
    int x = 0, y = 0;
    datagen::DemoSlotOffset(i, &x, &y);
    return datagen::kDemoCharPageX + x + datagen::DemoSlotSize(i) / 2;
}
int SlotY(int i) {
    int x = 0, y = 0;
    datagen::DemoSlotOffset(i, &x, &y);
    return datagen::kDemoCharPageY + y + datagen::DemoSlotSize(i) / 2;
}

// Pixels of the box (x, y, w, h) that differ between two pictures.
int Changed(const vtest::RgbImage& a, const vtest::RgbImage& b, int x, int y, int w, int h) {
    int n = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const vtest::Rgb p = a.At(xx, yy), q = b.At(xx, yy);
            n += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return n;
}

// The hero's blue body in the band of the screen it stands in (below the
// elder, who is blue too), left of x1: the mean x of its pixels, or -1.
int HeroX(const vtest::RgbImage& im, int x1) {
    long sum = 0, n = 0;
    for (int y = 160; y < 240; ++y)
        for (int x = 0; x < x1; ++x) {
            const vtest::Rgb c = im.At(x, y);
            if (c.b > 150 && c.r < 100 && c.g < 140) {
                sum += x;
                ++n;
            }
        }
    return n > 20 ? static_cast<int>(sum / n) : -1;
}

// The run's frames are copied to the folder VANTREL_CHAR_PNG names, for a
// look.
vtest::GameRun RunDemo(const std::string& dir, const std::string& timeline) {
    vtest::GameRun run = vtest::RunGame(VANTREL_EXE, dir, timeline);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (const char* keep = std::getenv("VANTREL_CHAR_PNG"))
        for (const std::string& png : run.pngs)
            std::filesystem::copy_file(dir + png, std::string(keep) + "/" + png,
                                       std::filesystem::copy_options::overwrite_existing);
    return run;
}

TEST_F(CharacterPlay, VOpensThePageWhereAClickLearnsASkillWhoseIconShows) {
    const int tabX = datagen::kDemoCharPageX + 10 + 82 + 40, tabY = datagen::kDemoCharPageY + 8 + 12;
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6000, kAway) + Key(6100, "v") + At(6600, "frame page.png");
    // The shortcut tab before, then back to learn the first skill, then the
    // shortcut tab again with the skill on its slot.
    t += Click(6700, tabX, tabY) + At(7000, kAway) + At(7200, "frame shortcuts_before.png");
    t += Click(7300, tabX - 82, tabY) + Click(7600, SlotX(0), SlotY(0)) + At(7900, kAway) +
         At(8600, "frame learned.png");
    t += Click(8700, tabX, tabY) + At(9000, kAway) + At(9200, "frame shortcuts_after.png") + At(9300, "close");
    const vtest::GameRun run = RunDemo(Dir(), t);
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 125\n"})) << run.err;

    vtest::RgbImage page, before, after;
    ASSERT_TRUE(page.Load(Dir() + "page.png"));
    ASSERT_TRUE(before.Load(Dir() + "shortcuts_before.png"));
    ASSERT_TRUE(after.Load(Dir() + "shortcuts_after.png"));
    // The page's picture where the demo puts it.
    vtest::ExpectPixelNear(page, datagen::kDemoCharPageX + 4, datagen::kDemoCharPageY + 200, {30, 40, 70}, 12);
    // Below the groups, the skill tab shows their unlit lights, not the
    // shortcut tab's list selectors.
    for (int i = 12; i < 16; ++i) vtest::ExpectPixelNear(page, SlotX(i), SlotY(i), {90, 80, 40}, 12);
    // On the shortcut tab the learned skill's icon sits on slot button 0
    // (the tab's left column), where there was none before.
    const int sx = datagen::kDemoCharPageX + 10, sy = datagen::kDemoCharPageY + 80;
    EXPECT_GT(Changed(before, after, sx, sy, 40, 40), 200) << "no icon on the learned slot";
    EXPECT_LT(Changed(before, after, sx + 44, sy, 40, 40), 10) << "a slot not learned changed";
    // Each tree slot is its icon: none of the slot's dark well shows beside
    // an icon drawn at its corner.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int s = datagen::DemoSlotSize(i);
        EXPECT_LT(vtest::CountPixelsNear(page, SlotX(i) - s / 2, SlotY(i) - s / 2, s, s, {20, 25, 45}, 6), s * s / 20);
    }
    EXPECT_TRUE(
        vtest::MatchesGolden(page, datagen::kDemoCharPageX, datagen::kDemoCharPageY, 320, 240, "char_page", {24, 400}));
}

TEST_F(CharacterPlay, CShowsTheSheetBesideTheHeroKeptInTheLeftQuarter) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6000, kAway) + At(6200, "frame scene.png") + Key(6300, "c") + At(9000, "frame sheet.png");
    t += Key(9100, "esc") + At(11800, "frame after.png") + At(11900, "close");
    const vtest::GameRun run = RunDemo(Dir(), t);
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 92\n", "JM hide 92\n"})) << run.err;
    vtest::RgbImage scene, sheet, after;
    ASSERT_TRUE(scene.Load(Dir() + "scene.png"));
    ASSERT_TRUE(sheet.Load(Dir() + "sheet.png"));
    ASSERT_TRUE(after.Load(Dir() + "after.png"));
    const int centre = HeroX(scene, 640), quarter = HeroX(sheet, datagen::kDemoSheetX), back = HeroX(after, 640);
    EXPECT_NEAR(centre, 320, 8);
    EXPECT_NEAR(quarter, 160, 8) << "the hero in the left quarter while the sheet is open";
    EXPECT_NEAR(back, 320, 8) << "centred again once it closed";
    // Each row: a label (white glyphs) at the label column and a value at
    // the value column.
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const int y = datagen::kDemoSheetY + datagen::kDemoSheetRowY + datagen::kDemoSheetRowStep * (k - 1);
        auto white = [&](int x0, int w) {
            int n = 0;
            for (int yy = y; yy < y + 16; ++yy)
                for (int x = x0; x < x0 + w; ++x) {
                    const vtest::Rgb c = sheet.At(x, yy);
                    n += c.r > 200 && c.g > 200 && c.b > 200;
                }
            return n;
        };
        EXPECT_GT(white(datagen::kDemoSheetX + datagen::kDemoSheetLabelX, 90), 20) << "label";
        EXPECT_GT(white(datagen::kDemoSheetX + datagen::kDemoSheetValueX, 120), 8) << "value";
    }
    EXPECT_TRUE(
        vtest::MatchesGolden(sheet, datagen::kDemoSheetX, datagen::kDemoSheetY, 280, 240, "attrib_sheet", {24, 300}));
}

// The elder's place on the screen once the game has started, as the talk's
// own play run has it.
constexpr int kElderX = 256, kElderY = 108;

// The line centres of the talk window's last layout, by step id.
std::map<int, std::pair<int, int>> TalkLines(const vtest::GameRun& run) {
    std::map<int, std::pair<int, int>> out;
    for (const std::string& l : run.ErrLines("talk ")) {
        int id = 0, x = 0, y = 0;
        if (l.rfind("talk box ", 0) == 0)
            out.clear();
        else if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &x, &y) == 3)
            out[id] = {x, y};
    }
    return out;
}

// Text pixels (yellow or green lines) in the journal's list.
int ListText(const vtest::RgbImage& im) {
    int n = 0;
    for (int y = datagen::kDemoJournalY + 40; y < datagen::kDemoJournalY + 100; ++y)
        for (int x = datagen::kDemoJournalX + 10; x < datagen::kDemoJournalX + 160; ++x) {
            const vtest::Rgb c = im.At(x, y);
            n += c.g > 200 && c.b < 120;
        }
    return n;
}

TEST_F(CharacterPlay, NOpensTheJournalWhichListsTheErrandOnlyAfterTheTalk) {
    // Before the talk: N opens an empty journal and N closes it.
    std::string opening = "step 2\nlimit 600000\n" + StartFromTitle(2000) + At(5000, kAway) + Key(5100, "n") +
                          At(5500, "frame journal_empty.png") + Key(5600, "n") + At(5900, "frame closed.png") +
                          Click(6300, kElderX, kElderY) + At(7900, kAway) + At(8000, "frame talk.png");
    const vtest::GameRun first = RunDemo(Dir(), opening + At(8100, "close"));
    const std::map<int, std::pair<int, int>> lines = TalkLines(first);
    ASSERT_TRUE(lines.count(13)) << first.err;  // the line that takes the errand
    vtest::RgbImage empty, closed;
    ASSERT_TRUE(empty.Load(Dir() + "journal_empty.png"));
    ASSERT_TRUE(closed.Load(Dir() + "closed.png"));
    EXPECT_EQ(ListText(empty), 0);
    vtest::ExpectPixelNear(empty, datagen::kDemoJournalX + 4, datagen::kDemoJournalY + 300, {60, 50, 30}, 12);
    EXPECT_FALSE(vtest::PixelNear(closed, datagen::kDemoJournalX + 4, datagen::kDemoJournalY + 300, {60, 50, 30}, 12));

    // The errand taken: the journal opens on it; N closes it and opens it
    // again, the errand still listed.
    std::filesystem::remove_all(Dir() + "Save");
    std::string t = opening + Click(8200, lines.at(13).first, lines.at(13).second) + At(8500, kAway) +
                    At(9400, "frame announced.png") + Key(9500, "n") + Key(10000, "n") +
                    At(10500, "frame journal.png") + Key(10600, "esc") + At(11000, "close");
    const vtest::GameRun run = RunDemo(Dir(), t);
    EXPECT_TRUE(vtest::LinesInOrder(
        run.err, {"JM show 99\n", "JM hide 99\n", "JM show 99\n", "JM hide 99\n", "JM show 99\n", "JM hide 99\n"}))
        << run.err;
    vtest::RgbImage announced, journal;
    ASSERT_TRUE(announced.Load(Dir() + "announced.png"));
    ASSERT_TRUE(journal.Load(Dir() + "journal.png"));
    EXPECT_GT(ListText(announced), 30) << "the errand's line in yellow";
    EXPECT_GT(ListText(journal), 30);
    EXPECT_TRUE(
        vtest::MatchesGolden(journal, datagen::kDemoJournalX, datagen::kDemoJournalY, 320, 240, "journal", {24, 300}));
}

}  // namespace play_character
