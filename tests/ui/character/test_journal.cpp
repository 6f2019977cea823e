// The journal on the running demo game: FindQuestRow, the three tabs and
// their remembered lines, the details, the keys that close it and move its
// selection, Reset through the host, and the record's quest announcement.
#include "char_fixture.h"

#include "core/txt_table.h"
#include "datagen/demo_character.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_texts.h"
#include "datagen/table_writer.h"
#include "host/game_host.h"
#include "platform/font.h"
#include "roles/record/record_hooks.h"
#include "ui/character/jm_quest.h"
#include "ui/framework/jm_controls.h"
#include "ui/items/jm_item_grid.h"

#include <algorithm>

namespace chartest {
namespace {

class JournalTest : public CharPanelTest {
protected:
    // A "TriggerQuest.txt" of the test's own in place of the demo's.
    void LoadQuests(const datagen::Table& rows) {
        datagen::Table t = {{"Name", "Id", "Flag", "Stage", "State"}};
        t.insert(t.end(), rows.begin(), rows.end());
        const std::string path = run.Folder() + "quests.txt";
        ASSERT_TRUE(datagen::WriteTable(path, t));
        g_TriggerQuestTable.Clear();
        ASSERT_EQ(g_TriggerQuestTable.Load(path.c_str(), 1, 1, 1), 1);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const CJMList::Item& i : g_JMQuest->List()->m_Items) out.push_back(i.text);
        return out;
    }
    void SetFlag(const char* name, int v) { record->FindFlagQuiet(name)->m_Value = v; }
};

const datagen::Table kQuests = {
    {"Always", "10", "greet1"},          // no stage: always listed
    {"Low", "11", "Greet1", "2", "1"},   // current from stage 2
    {"High", "12", "greet1", "5", "2"},  // done from stage 5
    {"Zero", "13", "i_token", "0"},      // stage 0: listed whatever the flag
    {"Capped", "14", "greet1", "100"},   // values above 100 count as 100
    {"Beyond", "15", "greet1", "150"},   // so a stage above 100 is never reached
};

TEST_F(JournalTest, FindQuestRowIsTheFirstStagedRowOfTheFlagReached) {
    LoadQuests(kQuests);
    struct Case {
        const char* flag;
        int value, row;
    } cases[] = {{"greet1", 1, -1},   {"GREET1", 2, 1},  {"greet1", 9, 1}, {"i_token", 0, 3},
                 {"i_token", -1, -1}, {"nobody", 5, -1}, {nullptr, 5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag ? c.flag : "null") + " " + std::to_string(c.value));
        EXPECT_EQ(CJMQuest::FindQuestRow(c.flag, c.value), c.row);
    }
}

TEST_F(JournalTest, TheQuestTabListsTheQuestsTheFlagsReached) {
    LoadQuests(kQuests);
    struct Case {
        int guard, token;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 0, {"Always", "Zero"}},  // flag 0: a staged quest is hidden
        {1, 0, {"Always", "Zero"}},
        {2, 0, {"Always", "$YLow", "Zero"}},
        {5, 1, {"Always", "$YLow", "$GHigh", "Zero"}},  // a flag above 0 passed stage 0
        {100, 1, {"Always", "$YLow", "$GHigh", "Zero", "Capped"}},
        {1000, 1, {"Always", "$YLow", "$GHigh", "Zero", "Capped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guard);
        SetFlag("greet1", c.guard);
        SetFlag("i_token", c.token);
        g_JMQuest->SelectTab(CJMQuest::kTabQuests);
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(JournalTest, TheDemoQuestShowsOnlyOnceItsFlagIsSetAndTheTabsRememberTheirLines) {
    g_JMQuest->Show(1, 0);
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMQuest);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(g_JMQuest->m_Title, "");
    g_JMQuest->Show(0, 0);

    // Open: the current line alone; its text wraps to the area width.
    const std::string name = datagen::kDemoJournalQuestName;
    SetFlag(datagen::kDemoJournalFlag, 1);
    SetFlag(datagen::kDemoErrandFlag, 1);
    g_JMQuest->Show(1, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"$Y" + name}));
    const int lineHeight = JMFont(g_JMQuest->m_FontIndex)->CellHeight() + 6;
    Clear();
    g_JMQuest->Draw(surface.get());
    Dump("journal_open");
    ASSERT_NE(g_JMQuest->m_pLayout, nullptr);
    EXPECT_EQ(g_JMQuest->m_pLayout->m_Width, g_JMQuest->m_AreaW);
    EXPECT_GT(g_JMQuest->m_LayoutHeight, lineHeight) << "more than one line";
    g_JMQuest->Show(0, 0);

    // Done, as the guard's reply sets the flags: the done stage under its
    // own title, "已问候守卫", in the open one's place, its text on one
    // line (no stop left alone on a second).
    SetFlag(datagen::kDemoErrandFlag, 0);
    SetFlag(datagen::kDemoJournalFlag, 2);
    SetFlag(datagen::kDemoTokenFlag, 1);
    SetFlag(datagen::kDemoMetElderFlag, 1);
    g_JMQuest->Show(1, 0);
    ASSERT_EQ(Lines(), (std::vector<std::string>{"$G\xD2\xD1" + name}));
    EXPECT_EQ(g_JMQuest->List()->m_Selected, 0);
    EXPECT_EQ(g_JMQuest->m_Title, "$Y\xD2\xD1" + name);
    Clear();
    g_JMQuest->Draw(surface.get());
    Dump("journal");
    ASSERT_NE(g_JMQuest->m_pLayout, nullptr);
    EXPECT_EQ(g_JMQuest->m_LayoutHeight, lineHeight) << "one line";

    g_JMQuest->SelectTab(CJMQuest::kTabRoles);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(g_JMQuest->m_Picture, 0) << "the elder's own portrait";
    Clear();
    g_JMQuest->Draw(surface.get());
    Dump("journal_roles");
    g_JMQuest->SelectTab(CJMQuest::kTabItems);
    const std::string tokenName = datagen::kDemoItemNames[6].gbk;  // 令牌
    const std::vector<std::string> items = Lines();
    const auto token = std::find(items.begin(), items.end(), tokenName);
    ASSERT_NE(token, items.end()) << "the item whose flag is set";
    ASSERT_NE(token, items.begin()) << "a line other than the first";
    EXPECT_EQ(std::find(items.begin(), items.end(), "Spare"), items.end()) << "padding rows are no items";
    const int tokenLine = static_cast<int>(token - items.begin());
    g_JMQuest->MoveSelection(tokenLine);
    EXPECT_EQ(g_JMQuest->m_Title, "$Y" + tokenName);
    g_JMQuest->SelectTab(CJMQuest::kTabQuests);
    g_JMQuest->SelectTab(CJMQuest::kTabItems);
    EXPECT_EQ(g_JMQuest->List()->m_Selected, tokenLine) << "back on the line it was on";
    // Closing and opening keeps it too.
    g_JMQuest->Show(0, 0);
    g_JMQuest->Show(1, 0);
    EXPECT_EQ(g_JMQuest->List()->m_Selected, tokenLine);
}

// An item whose column 15 names a flag shows once the flag is set (every
// demo item names one, set when it is found). Its picture is its picture in
// the bag.
TEST_F(JournalTest, TheItemTabListsItemsOnceFoundAndDrawsTheBagsPicture) {
    const CTxtRow* potion = g_PropMdlTable.GetRow(datagen::kDemoPotionId);
    ASSERT_NE(potion, nullptr);
    const std::string potionFlag = datagen::DemoItemFlag(datagen::kDemoPotionId);
    ASSERT_EQ(std::string(potion->GetString(15) ? potion->GetString(15) : ""), potionFlag);
    const std::string potionName = potion->GetString(0);
    const auto has = [this](const std::string& line) {
        const std::vector<std::string> l = Lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    };
    const std::string token = datagen::kDemoItemNames[6].gbk;  // 令牌
    SetFlag(datagen::kDemoTokenFlag, 0);
    SetFlag(potionFlag.c_str(), 0);
    g_JMQuest->Show(1, 0);
    g_JMQuest->SelectTab(CJMQuest::kTabItems);
    EXPECT_FALSE(has(potionName)) << "not found yet";
    EXPECT_FALSE(has(token)) << "its flag is not set";
    SetFlag(potionFlag.c_str(), 1);
    g_JMQuest->SelectTab(CJMQuest::kTabItems);
    EXPECT_TRUE(has(potionName));
    EXPECT_FALSE(has(token));
    SetFlag(datagen::kDemoTokenFlag, 1);
    g_JMQuest->SelectTab(CJMQuest::kTabItems);
    EXPECT_TRUE(has(potionName));
    EXPECT_TRUE(has(token));

    const std::vector<std::string> lines = Lines();
    const int line = static_cast<int>(std::find(lines.begin(), lines.end(), potionName) - lines.begin());
    g_JMQuest->MoveSelection(line);
    ASSERT_EQ(g_JMQuest->m_Picture, potion->GetInt(5));
    ASSERT_NE(g_JMItemGrid, nullptr);
    CAnimPlayer* bagPicture = g_JMItemGrid->ItemPicture(potion->GetInt(5));
    ASSERT_NE(bagPicture, nullptr);
    // The journal drawn with and without the picture: the difference is the
    // bag's picture at the picture point.
    Clear();
    g_JMQuest->Draw(surface.get());
    const std::vector<uint16_t> with = Pixels();
    const int picture = g_JMQuest->m_Picture;
    g_JMQuest->m_Picture = -1;
    Clear();
    g_JMQuest->Draw(surface.get());
    g_JMQuest->m_Picture = picture;
    bagPicture->Draw(surface.get(), g_JMQuest->m_PicX, g_JMQuest->m_PicY, 0, -1, nullptr);
    EXPECT_EQ(Pixels(), with);
    EXPECT_NE(with, [&] {
        Clear();
        g_JMQuest->m_Picture = -1;
        g_JMQuest->Draw(surface.get());
        g_JMQuest->m_Picture = picture;
        return Pixels();
    }()) << "a picture is drawn";
}

// A list longer than its box: the selected line is scrolled into the box,
// a click on the box's first row takes the line shown there, and the bar
// beside the list pages and drags it.
TEST_F(JournalTest, ALongJournalScrollsItsListWithTheBarBesideIt) {
    datagen::Table many;
    for (int i = 0; i < 40; ++i) many.push_back({"Q" + std::to_string(i), std::to_string(100 + i)});
    LoadQuests(many);
    g_JMQuest->Show(1, 0);
    CJMList* list = g_JMQuest->List();
    auto* bar = dynamic_cast<CJMScrollBar*>(g_JMMng.GetJM(100));
    ASSERT_NE(bar, nullptr);
    Clear();
    g_JMQuest->Draw(surface.get());  // the list measures its rows
    ASSERT_EQ(list->m_Selected, 39);
    ASSERT_GT(list->m_RowHeight, 0);
    const int rows = (list->m_Height - list->m_Dy) / list->m_RowHeight;
    ASSERT_GT(rows, 2);
    ASSERT_LT(rows, 40);
    // The last line, selected, stands inside the box.
    const CGamePoint at = list->GetSelectedPos();
    EXPECT_GE(at.y, list->m_Y);
    EXPECT_LE(at.y + list->m_RowHeight, list->m_Y + list->m_Height);
    EXPECT_EQ(bar->m_Range, 40 - rows);
    EXPECT_EQ(bar->m_Pos, 40 - rows);

    // A click on the first row shown selects that line.
    const auto click = [](int x, int y) {
        Cursor(x, y);
        g_JMMng.OnMouseMove(0, x, y);
        plat::SetKeyDown(plat::VK_LBUTTON, true);
        g_JMMng.OnLButtonDown(1, x, y);
        plat::SetKeyDown(plat::VK_LBUTTON, false);
        g_JMMng.OnLButtonUp(1, x, y);
    };
    click(list->m_X + 20, list->m_Y + list->m_Dy + 4);
    EXPECT_EQ(list->m_Selected, 40 - rows);
    EXPECT_EQ(g_JMQuest->m_Title, "$YQ" + std::to_string(40 - rows));

    // A click on the track above the thumb pages up by a tenth of the range.
    const int before = bar->m_Pos;
    click(bar->m_X + bar->m_Width / 2, bar->m_Y + 1);
    EXPECT_EQ(bar->m_Pos, before - std::max(1, (40 - rows) / 10));
    Clear();
    g_JMQuest->Draw(surface.get());
    click(list->m_X + 20, list->m_Y + list->m_Dy + 4);
    EXPECT_EQ(list->m_Selected, bar->m_Pos) << "the list follows the bar";

    // The thumb dragged to the top shows the first line.
    int x = bar->m_ThumbX, y = bar->m_ThumbY;
    Cursor(x, y);
    g_JMMng.OnMouseMove(0, x, y);
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    g_JMMng.OnLButtonDown(1, x, y);
    ASSERT_EQ(bar->m_Dragging, 1);
    y = bar->m_Y - 200;
    Cursor(x, y);
    g_JMMng.OnMouseMove(1, x, y);
    EXPECT_EQ(bar->m_Pos, 0);
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    g_JMMng.OnLButtonUp(1, x, y);
    g_JMMng.OnMouseMove(0, x, y);
    click(list->m_X + 20, list->m_Y + list->m_Dy + 4);
    EXPECT_EQ(list->m_Selected, 0);
    // Down from the box's last row scrolls by one line.
    for (int i = 0; i < rows; ++i) g_JMQuest->MoveSelection(list->m_Selected + 1);
    EXPECT_EQ(list->m_Selected, rows);
    EXPECT_EQ(bar->m_Pos, 1);
    // A short journal has no range: the bar is not drawn.
    LoadQuests({{"Only", "7"}});
    g_JMQuest->SelectTab(CJMQuest::kTabQuests);
    EXPECT_EQ(bar->m_Range, 0);
    EXPECT_EQ(list->m_Top, 0);
}

TEST_F(JournalTest, EscapeAndNCloseTheJournal) {
    for (int vk : {static_cast<int>(plat::VK_ESCAPE), static_cast<int>('N')}) {
        SCOPED_TRACE(vk);
        g_JMQuest->Show(1, 0);
        ASSERT_TRUE(g_JMQuest->m_Shown);
        Key(vk, true);
        g_JMMng.Update();
        EXPECT_FALSE(g_JMQuest->m_Shown);
        EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
        EXPECT_FALSE(g_JMMng.GetJM(45)->m_Shown) << "Escape closed the journal, not opened the system menu";
        Key(vk, false);
        g_JMMng.Update();
    }
}

TEST_F(JournalTest, HeldArrowsMoveOnTheFirstTickThenAfterTheKeyRepeatDelay) {
    datagen::Table many;
    for (int i = 0; i < 20; ++i) many.push_back({"Q" + std::to_string(i), std::to_string(100 + i)});
    LoadQuests(many);
    g_JMQuest->Show(1, 0);
    ASSERT_EQ(g_JMQuest->List()->m_Selected, 19);
    ASSERT_EQ(JMKeyRepeatDelay(), 7) << "the game object's delay";
    std::vector<int> seen;
    Key(plat::VK_UP, true);
    for (int t = 1; t <= 10; ++t) {
        g_JMQuest->Update();
        seen.push_back(g_JMQuest->List()->m_Selected);
    }
    // Tick 1 moves; ticks 2-8 wait out the delay of 7; ticks 9 and 10 move.
    EXPECT_EQ(seen, (std::vector<int>{18, 18, 18, 18, 18, 18, 18, 18, 17, 16}));
    EXPECT_EQ(g_JMQuest->m_Title, "$YQ16");
    Key(plat::VK_UP, false);
    g_JMQuest->Update();
    Key(plat::VK_DOWN, true);
    g_JMQuest->Update();
    EXPECT_EQ(g_JMQuest->List()->m_Selected, 17) << "a new hold moves at once";
}

TEST_F(JournalTest, TheHostsClientTeardownResetsTheRememberedLines) {
    ASSERT_NE(g_HostUiHooks.resetQuestJM, nullptr);
    std::fill(std::begin(g_JMQuest->m_Remembered), std::end(g_JMQuest->m_Remembered), 3);
    g_GameHost.DestroyClient();
    for (int v : g_JMQuest->m_Remembered) EXPECT_EQ(v, -1);
}

TEST_F(JournalTest, SettingAFlagAnnouncesTheQuestRowItReached) {
    static std::vector<int> s_Rows;
    s_Rows.clear();
    g_JMCharacterLinks.announceQuest = [](int row) { s_Rows.push_back(row); };
    // Taken: the open line's row; done: the done line's.
    record->SetFlag(datagen::kDemoJournalFlag, 0);
    record->SetFlag(datagen::kDemoJournalFlag, 1);
    record->SetFlag(datagen::kDemoErrandFlag, 1);
    record->SetFlag(datagen::kDemoErrandFlag, 0);
    record->SetFlag(datagen::kDemoJournalFlag, 2);
    g_JMCharacterLinks.announceQuest = nullptr;
    EXPECT_EQ(s_Rows, (std::vector<int>{0, 1}));
}

TEST_F(JournalTest, AnAnnouncementOpensTheQuestTabOnThatQuestsLine) {
    // Both lines listed (both flags set), so that the announced one is not
    // the last.
    SetFlag(datagen::kDemoJournalFlag, 2);
    SetFlag(datagen::kDemoErrandFlag, 1);
    g_JMQuest->Show(1, 0);
    g_JMQuest->SelectTab(CJMQuest::kTabItems);
    g_JMQuest->Show(0, 0);
    // As the head-up display announces row 0 (key 1): the quest tab, on
    // that line rather than the last.
    g_JMQuest->SetUserValue(CJMQuest::FindQuestRow(datagen::kDemoErrandFlag, 1));
    g_JMQuest->Show(1, 0);
    EXPECT_EQ(g_JMQuest->m_Tab, CJMQuest::kTabQuests);
    EXPECT_EQ(g_JMQuest->List()->GetSelectedValue(), 1);
    EXPECT_EQ(g_JMQuest->GetUserValue(), -1) << "taken";
    // Opened plainly again, it keeps its own tab and line.
    g_JMQuest->SelectTab(CJMQuest::kTabRoles);
    g_JMQuest->Show(0, 0);
    g_JMQuest->Show(1, 0);
    EXPECT_EQ(g_JMQuest->m_Tab, CJMQuest::kTabRoles);
}

}  // namespace
}  // namespace chartest
