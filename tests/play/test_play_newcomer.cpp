// What a newcomer meets in the demo, headless on the real executable: two
// minutes of a new game that wears the stick name no missing file, in no
// box and on no line; the elder's errand, taken in his talk, ends when the
// hero comes up to the guard by the pond and answers him, and the journal
// shows it done; its item tab lists only what the hero has found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/demo_character.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_save_panels.h"
#include "datagen/demo_talk.h"
#include "play/play_timeline.h"
#include "platform/text.h"
#include "support/image_check.h"
#include "support/play.h"

namespace play_newcomer {

using playtl::At;
using playtl::Click;
using playtl::Key;
using playtl::StartFromTitle;

using NewcomerPlay = playtl::DemoFolderTest;

// The game starts at 3500 after StartFromTitle(2000).
constexpr int kInGame = 5000;

// The message boxes of a run: stderr lines "[caption] text" (FFmpeg's own
// lines, "[mp3float @ 0x...] ...", are not boxes).
std::vector<std::string> Boxes(const vtest::GameRun& run) {
    std::vector<std::string> boxes;
    for (const std::string& line : run.ErrLines("["))
        if (line.find(" @ 0x") == std::string::npos) boxes.push_back(line);
    return boxes;
}

// The stick (bag cell 2) onto the first weapon slot, confirmed.
std::string WearTheStick(int ms) {
    const int cellX = datagen::kDemoBagX + datagen::kDemoBagCellX + 24 * 2 + 12;
    const int cellY = datagen::kDemoBagY + datagen::kDemoBagCellY + 12;
    const int slotX = datagen::kDemoEquipX + 32, slotY = datagen::kDemoEquipY + 52, yesY = 128;
    return Key(ms, "b") + Click(ms + 300, cellX, cellY) +
           Click(ms + 600, datagen::kDemoBagX + 44, datagen::kDemoBagY + 17) + Click(ms + 900, slotX, slotY) +
           Click(ms + 1300, slotX, yesY) + Key(ms + 1700, "b");
}

TEST_F(NewcomerPlay, TwoMinutesOfANewGameThatWearsTheStickNameNoMissingFile) {
    std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + WearTheStick(kInGame);
    t += At(3500 + 120000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 85\n", "JM hide 85\n"})) << "the stick was worn\n" << run.err;
    EXPECT_EQ(Boxes(run), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(run.err.find("cannot open"), std::string::npos) << run.err;
    EXPECT_EQ(run.log.find("cannot open"), std::string::npos) << run.log;
    // The pond's wolves die in these two minutes: no drop row asks for
    // items it has no values for, and FFmpeg's own log stays quiet.
    EXPECT_EQ(run.err.find("65535 items"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Could not update timestamps"), std::string::npos) << run.err;
}

// The last place the talk window put a step's line ("talk line id x y"),
// or with `first` the last before that talk first closed.
bool LineOf(const vtest::GameRun& run, int step, int* x, int* y, bool first = false) {
    bool found = false;
    std::istringstream err(run.err);
    for (std::string l; std::getline(err, l);) {
        if (found && first && l == "JM hide 40") break;
        int id = 0, lx = 0, ly = 0;
        if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &lx, &ly) == 3 && id == step) *x = lx, *y = ly, found = true;
    }
    return found;
}

TEST_F(NewcomerPlay, TheEldersErrandEndsWhenTheHeroAnswersTheGuardAndTheJournalShowsItDone) {
    // The elder's talk; his errand line; Escape closes the journal its
    // taking opened; three walks east along the road and one down to the
    // pond, where the guard speaks; the reply; N opens the journal.
    const auto timeline = [](int errandX, int errandY, int replyX, int replyY) {
        std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + Click(5000, 256, 105);
        if (errandX >= 0) t += Click(8000, errandX, errandY) + Key(9000, "esc");
        for (int ms : {10000, 13000, 16000}) t += Click(ms, 560, 330);
        t += Click(20000, 250, 290);
        if (replyX >= 0) t += Click(23000, replyX, replyY) + Key(24500, "esc") + Key(25500, "n");
        return t + At(26500, "move 600 300") + At(27000, "frame journal.png") + At(27500, "close");
    };
    int errandX = 0, errandY = 0, replyX = 0, replyY = 0;
    vtest::GameRun run = Run(timeline(-1, 0, -1, 0));
    ASSERT_TRUE(LineOf(run, datagen::kDemoTalkFloatStep, &errandX, &errandY)) << run.err;
    std::filesystem::remove_all(Dir() + "Save");
    run = Run(timeline(errandX, errandY, -1, 0));
    ASSERT_TRUE(LineOf(run, datagen::kDemoGuardThanksStep, &replyX, &replyY)) << "the guard spoke\n" << run.err;
    std::filesystem::remove_all(Dir() + "Save");
    run = Run(timeline(errandX, errandY, replyX, replyY));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The reward's notice: "获得经验 100".
    EXPECT_NE(run.err.find("notice: \xE8\x8E\xB7\xE5\xBE\x97\xE7\xBB\x8F\xE9\xAA\x8C " +
                           std::to_string(datagen::kDemoGuardRewardExp) + "\n"),
              std::string::npos)
        << run.err;
    // The money's: "获得铜钱 60".
    EXPECT_NE(run.err.find("notice: \xE8\x8E\xB7\xE5\xBE\x97\xE9\x93\x9C\xE9\x92\xB1 " +
                           std::to_string(datagen::kDemoGuardRewardMoney) + "\n"),
              std::string::npos)
        << run.err;
    // The journal's quest tab: the errand's done line in green, and no
    // yellow line of it still open.
    const vtest::RgbImage journal = Frame("journal.png");
    int green = 0, yellow = 0;
    for (int y = datagen::kDemoJournalY + 40; y < datagen::kDemoJournalY + 100; ++y)
        for (int x = datagen::kDemoJournalX + 10; x < datagen::kDemoJournalX + 160; ++x) {
            const vtest::Rgb c = journal.At(x, y);
            green += c.g > 200 && c.r < 150 && c.b < 120 ? 1 : 0;
            yellow += c.r > 200 && c.g > 200 && c.b < 120 ? 1 : 0;
        }
    EXPECT_GT(green, 30) << "the done line";
    EXPECT_EQ(yellow, 0) << "the open line";
}

// A done errand stays done: after a save and a load (the scene's roles and
// scripts built anew) the elder's lines no longer offer it, a click where
// its line stood takes nothing, and the guard, walked to again, rewards no
// second time.
TEST_F(NewcomerPlay, AFinishedErrandIsNotOfferedAgainAndTheGuardRewardsOnce) {
    // "Save and quit" on the centred 200 x 240 system menu; the load list's
    // first row and its load button on the title.
    const int quitX = (640 - 200) / 2 + datagen::kDemoMenuButtons[1].x + 40;
    const int quitY = (480 - 240) / 2 + datagen::kDemoMenuButtons[1].y + 12;
    const int rowX = datagen::kDemoSaveListX + datagen::kDemoSaveRow[0] + datagen::kDemoSaveRow[2] - 40;
    const int rowY = datagen::kDemoSaveListY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3] / 2;
    const int loadX = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    const int buttonX = datagen::kDemoSaveListX + datagen::kDemoSaveButtons[1].x + 40;
    const int buttonY = datagen::kDemoSaveListY + datagen::kDemoSaveButtonY + 12;
    // From the elder's talk at `ms` on: the errand's line, Escape on the
    // journal, the walk to the guard, his reply, Escape on the journal.
    const auto errand = [](int ms, int errandX, int errandY, int replyX, int replyY) {
        std::string t = Click(ms, 256, 105);
        if (errandX >= 0) t += Click(ms + 3000, errandX, errandY) + Key(ms + 4000, "esc");
        for (int d : {5000, 8000, 11000}) t += Click(ms + d, 560, 330);
        t += Click(ms + 15000, 250, 290);
        if (replyX >= 0) t += Click(ms + 18000, replyX, replyY) + Key(ms + 19500, "esc");
        return t;
    };
    constexpr int kAgain = 36000;  // the elder's talk after the load
    const auto timeline = [&](int replyX, int replyY, int replyX2, int replyY2, int errandX, int errandY) {
        std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + errand(kInGame, errandX, errandY, replyX, replyY);
        t += Key(26000, "esc") + Click(26600, quitX, quitY);
        t += Click(28500, loadX, playtl::TitleButtonY(34)) + Click(29500, rowX, rowY) + Click(30000, buttonX, buttonY);
        return t + errand(kAgain, errandX, errandY, replyX2, replyY2) + At(kAgain + 21000, "close");
    };
    int errandX = 0, errandY = 0, replyX = 0, replyY = 0, replyX2 = -1, replyY2 = -1;
    vtest::GameRun run = Run(timeline(-1, 0, -1, 0, -1, 0));
    ASSERT_TRUE(LineOf(run, datagen::kDemoTalkFloatStep, &errandX, &errandY)) << run.err;
    std::filesystem::remove_all(Dir() + "Save");
    run = Run(timeline(-1, 0, -1, 0, errandX, errandY));
    // Before the load: the errand left open, he speaks again after it from
    // where the hero then stands.
    ASSERT_TRUE(LineOf(run, datagen::kDemoGuardThanksStep, &replyX, &replyY, true)) << "the guard spoke\n" << run.err;
    std::filesystem::remove_all(Dir() + "Save");
    // Where the guard's reply stood after the load, if he spoke again.
    run = Run(timeline(replyX, replyY, -1, 0, errandX, errandY));
    const size_t loaded = run.err.find("JM hide 148\n");
    ASSERT_NE(loaded, std::string::npos) << run.err;
    if (run.err.find("talk line " + std::to_string(datagen::kDemoGuardThanksStep) + " ", loaded) != std::string::npos)
        LineOf(run, datagen::kDemoGuardThanksStep, &replyX2, &replyY2);
    std::filesystem::remove_all(Dir() + "Save");
    run = Run(timeline(replyX, replyY, replyX2, replyY2, errandX, errandY));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t again = run.err.find("JM hide 148\n");
    ASSERT_NE(again, std::string::npos) << run.err;
    // The elder spoke after the load, without the errand's line.
    const size_t talk = run.err.find("talk line " + std::to_string(datagen::kDemoTalkGroupStep) + " ", again);
    EXPECT_NE(talk, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("talk line " + std::to_string(datagen::kDemoTalkFloatStep) + " ", again), std::string::npos)
        << run.err;
    // One reward: "获得经验 100" once.
    const std::string reward = "notice: \xE8\x8E\xB7\xE5\xBE\x97\xE7\xBB\x8F\xE9\xAA\x8C " +
                               std::to_string(datagen::kDemoGuardRewardExp) + "\n";
    const size_t first = run.err.find(reward);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(reward, first + 1), std::string::npos) << run.err;
}

// The journal's item tab lists an item once its finding set the flag of
// its column 15: every item row of the demo names one the flag table
// holds; money piles (kinds 0-9) name one nothing sets; the token has an
// icon of its own, not the stick's; the elder's journal portrait is his own.
TEST_F(NewcomerPlay, EveryDemoItemHasAFoundFlagAndTheTokenItsOwnIcon) {
    const auto rows = [&](const std::string& file) {
        std::vector<std::vector<std::string>> out;
        std::string text = vtest::ReadWholeFile(Dir() + file);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            std::vector<std::string> cells;
            const std::string line = text.substr(at, end - at);
            for (size_t c = 0;;) {
                const size_t tab = line.find('\t', c);
                cells.push_back(line.substr(c, tab == std::string::npos ? std::string::npos : tab - c));
                if (tab == std::string::npos) break;
                c = tab + 1;
            }
            out.push_back(cells);
            at = end + 2;
        }
        return out;
    };
    std::vector<std::string> flags;
    for (const auto& r : rows("mb/trigger/flag.txt"))
        if (r.size() > 1) flags.push_back(r[1]);
    int items = 0;
    std::string stickIcon, tokenIcon;
    for (const auto& r : rows("mb/PropMdl.txt")) {
        if (r.size() < 3 || r[1].empty() || r[1][0] < '0' || r[1][0] > '9') continue;
        ++items;
        ASSERT_GT(r.size(), 15u) << r[0];
        const std::string flag = r[15];
        EXPECT_NE(std::find(flags.begin(), flags.end(), flag), flags.end()) << r[1] << " " << flag;
        const int kind = std::atoi(r[2].c_str());
        if (kind <= 9) {
            EXPECT_EQ(flag, datagen::kDemoMoneyFlag) << r[1];
        }
        if (r[1] == "30") stickIcon = r[5];
        if (r[1] == "40") tokenIcon = r[5];
    }
    EXPECT_GE(items, 9);
    EXPECT_FALSE(tokenIcon.empty());
    EXPECT_NE(tokenIcon, stickIcon);
    const auto roles = rows("mb/RoleQuest.txt");
    ASSERT_GE(roles.size(), 2u);
    EXPECT_EQ(roles[1][3], "0") << "the elder's portrait, sequence 0 of the journal's own pictures";
}

// N opens a new hero's journal; its 物品 tab lists what he carries, his
// herbs, arrows, stick and pendant, and nothing he has not found: no money
// pile, no gem, no token.
TEST_F(NewcomerPlay, TheJournalsItemTabListsOnlyTheNewHerosOwnItems) {
    const int tabX = datagen::kDemoJournalX + 10 + 82 * 2 + 30, tabY = datagen::kDemoJournalY + 18;
    const std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + Key(kInGame, "n") + Click(kInGame + 500, tabX, tabY) +
                          At(kInGame + 1000, "move 600 300") + At(kInGame + 1500, "frame items.png") + At(kInGame + 2000, "close");
    const vtest::GameRun run = Run(t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The list (panel row 102 at (10, 40), 150 x 260): its lines are bands
    // of light text pixels with dark rows between them.
    const vtest::RgbImage items = Frame("items.png");
    int lines = 0;
    bool inLine = false;
    for (int y = datagen::kDemoJournalY + 40; y < datagen::kDemoJournalY + 300; ++y) {
        int light = 0;
        for (int x = datagen::kDemoJournalX + 10; x < datagen::kDemoJournalX + 160; ++x) {
            const vtest::Rgb c = items.At(x, y);
            light += c.r > 170 && c.g > 170 && c.b > 170 ? 1 : 0;
        }
        if (light > 0 && !inLine) ++lines;
        inLine = light > 0;
    }
    EXPECT_EQ(lines, 4);
}

} // namespace play_newcomer
