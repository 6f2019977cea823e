// The texts a player reads in the demo, headless on the real executable: the
// death notice when the lone wolf kills a hero who stands idle, the quest's
// notices when the pond's wolves die (the reward's name among them), and the
// item names, all Chinese from the demo's tables with no "Text<n>"
// stand-in of a missing row.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "datagen/demo_creatures.h"
#include "datagen/demo_fighters.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_texts.h"
#include "datagen/demo_title.h"
#include "play/play_timeline.h"
#include "platform/text.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_texts {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

using TextsPlay = playtl::DemoFolderTest;

// Text rows of the demo's table, as the game writes them (UTF-8 on stderr).
std::string Row(const std::string& dir, int id) {
    const std::string table = vtest::ReadWholeFile(dir + "mb/Text.txt");
    const std::string key = "\n" + std::to_string(id) + "\t";
    const size_t at = ("\n" + table).find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() - 1, end = table.find_first_of("\r\n", start);
    return plat::GbkToUtf8(table.substr(start, end - start));
}

bool HasChinese(const std::string& utf8) {
    for (unsigned char c : utf8)
        if (c >= 0xE0) return true;
    return false;
}

// "Text" and a digit: what a row missing from the demo's table shows.
bool HasPlaceholder(const std::string& s) {
    for (size_t at = s.find("Text"); at != std::string::npos; at = s.find("Text", at + 1))
        if (at + 4 < s.size() && s[at + 4] >= '0' && s[at + 4] <= '9') return true;
    return false;
}

// Every notice of a run: Chinese, and no row missing from the table.
void ExpectChineseNotices(const vtest::GameRun& run) {
    const std::vector<std::string> notices = run.ErrLines("notice: ");
    ASSERT_FALSE(notices.empty()) << run.err;
    for (const std::string& n : notices) {
        EXPECT_FALSE(HasPlaceholder(n)) << n;
        EXPECT_TRUE(HasChinese(n)) << n;
    }
}

TEST_F(TextsPlay, TheDeathNoticeNamesTheHeroAndTheWolfInChinese) {
    // The second portrait's hero (named by Text 379); a click down the path
    // and the button held towards the lone wolf, then idle until he dies.
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(4000, 120, 250) + At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") +
         At(7550, "lup") + At(70000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectChineseNotices(run);
    // "<name>被狼击倒了。": the save name, Text 232, the wolf, Text 231.
    EXPECT_EQ(Row(Dir(), 232), plat::GbkToUtf8("\xB1\xBB"));  // 被
    const std::string death = "notice: " + Row(Dir(), 379) + Row(Dir(), 232) + plat::GbkToUtf8("\xC0\xC7") +
                              Row(Dir(), 231) + "\n";
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {death, "JM show 60\n"})) << death << run.err;
}

TEST_F(TextsPlay, TheQuestsNoticesAndTheRewardsNameAreChinese) {
    // The hero stays where he arrives; the guard kills the pond's wolves
    // within ten seconds of game time: the reward "获得 令牌" and the
    // quest's notice. Game time, so the margin holds on any machine.
    const std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000) + At(40000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectChineseNotices(run);
    const std::string reward = "notice: " + plat::GbkToUtf8("\xBB\xF1\xB5\xC3 ") +
                               plat::GbkToUtf8(datagen::kDemoItemNames[6].gbk) + "\n";
    const std::string done = "notice: " + plat::GbkToUtf8(datagen::kDemoQuestTexts[1]) + "\n";
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"notice: " + plat::GbkToUtf8(datagen::kDemoQuestTexts[0]) + "\n", reward, done}))
        << run.err;
}

TEST_F(TextsPlay, EveryItemNameOfTheDemoIsChinese) {
    // The names the bag, the shop and the notices show (PropMdl column 0).
    const std::string table = plat::GbkToUtf8(vtest::ReadWholeFile(Dir() + "mb/PropMdl.txt"));
    size_t named = 0;
    for (size_t start = table.find('\n') + 1; start < table.size();) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        const std::string line = table.substr(start, end - start);
        start = end + 1;
        const std::string name = line.substr(0, line.find('\t'));
        if (name.empty() || name == "Spare" || name == " ") continue;
        EXPECT_TRUE(HasChinese(name)) << line;
        ++named;
    }
    EXPECT_GE(named, 8u);
}

// What the journal's item tab shows of each demo item: its text (column
// 16), Chinese, and its bag icon (column 5), one of the icons drawn; the
// arrows' icon is not the stick's, and coins on the ground are no gem.
TEST_F(TextsPlay, EveryDemoItemHasAJournalTextAndItsOwnPictures) {
    const std::string table = vtest::ReadWholeFile(Dir() + "mb/PropMdl.txt");
    std::map<std::string, std::vector<std::string>> rows;
    for (size_t start = table.find('\n') + 1; start < table.size();) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        std::string line = table.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        for (size_t at = 0;;) {
            const size_t tab = line.find('\t', at);
            cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (cells.size() < 2 || cells[1].find_first_not_of(' ') == std::string::npos || cells[0] == "Spare") continue;
        cells.resize(17);
        rows[cells[1]] = cells;
    }
    ASSERT_GE(rows.size(), 9u);
    for (const auto& [id, cells] : rows) {
        SCOPED_TRACE("item " + id);
        EXPECT_TRUE(HasChinese(plat::GbkToUtf8(cells[16]))) << "its journal text: " << cells[16];
        ASSERT_FALSE(cells[5].empty());
        const int icon = std::stoi(cells[5]);
        EXPECT_TRUE(icon >= 0 && icon <= datagen::kDemoCoinsIcon) << icon;
    }
    EXPECT_EQ(rows["20"][5], std::to_string(datagen::kDemoArrowsIcon));
    EXPECT_NE(rows["20"][5], rows["30"][5]) << "the arrows' icon is the stick's";
    EXPECT_EQ(rows["0"][5], std::to_string(datagen::kDemoCoinsIcon));
    EXPECT_EQ(rows["0"][3], std::to_string(datagen::kDemoCoinPicture)) << "coins on the ground";
    EXPECT_EQ(rows["20"][3], std::to_string(datagen::kDemoArrowsPicture)) << "arrows on the ground";
}

} // namespace play_texts
