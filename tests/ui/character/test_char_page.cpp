// The character page on the running demo game (class 30, class index 1):
// learning on the skill tree, the flashes and their sounds, the class's
// hints, the shortcut lists and their 18 cells.
#include "char_fixture.h"

#include <map>

#include "client/painter.h"
#include "datagen/demo_character.h"
#include "datagen/demo_texts.h"
#include "ui/character/jm_char_page.h"
#include "ui/framework/jm_dialogs.h"

namespace chartest {
namespace {

constexpr int kClassIndex = 1;

class CharPageTest : public CharPanelTest {
protected:
    void SetUp() override {
        CharPanelTest::SetUp();
        g_JMCharPage->Show(1, 0);
    }
    bool Learned(int slot) const {
        const int id = datagen::DemoTreeSkillId(kClassIndex, slot);
        return std::find(record->m_LearnedSkills.begin(), record->m_LearnedSkills.end(), id) !=
               record->m_LearnedSkills.end();
    }
    // A left click on the middle of slot button i.
    void ClickSlot(int i) { ClickChild(CJMCharPage::kRowSlot + i); }
    void ClickChild(int rowId) {
        CJM* b = g_JMCharPage->Child(rowId);
        ASSERT_NE(b, nullptr);
        const int x = b->m_X + b->m_Width / 2, y = b->m_Y + b->m_Height / 2;
        Cursor(x, y);
        g_JMCharPage->OnLButtonUp(0, x, y);
    }
    void RightClick(int x, int y) {
        Cursor(x, y);
        g_JMCharPage->OnRButtonUp(0, x, y);
    }
    std::vector<int32_t>& List() { return JMShortcutList(g_JMCharPage->m_SelectedList); }
};

TEST_F(CharPageTest, EveryTreeSkillOfTheDemoHasALearningButtonAndAnIdOfItsOwn) {
    // Only buttons 0-11 offer a skill to learn; 12-15 are the groups' lights.
    // A tree row sharing an id with another skill would read as learned
    // whenever that one is.
    std::map<int, int> ids;
    int tree = 0;
    for (int r = 0; r < g_PlayerSkillTable.GetRowCount(); ++r) {
        const CTxtRow* row = g_PlayerSkillTable.GetRowAt(r);
        ASSERT_NE(row, nullptr);
        ++ids[row->GetInt(1)];
        if (row->GetInt(3) < 100) continue;  // the classes' own skills
        ++tree;
        EXPECT_LT(row->GetInt(4) % 16, 12) << row->GetString(0);
    }
    EXPECT_EQ(tree, 5 * 12);
    for (const auto& [id, n] : ids) EXPECT_EQ(n, 1) << "id " << id;
}

TEST_F(CharPageTest, ASlotNeedingMorePointsThanTheRecordHasDoesNothing) {
    record->m_SkillPoints = 0;
    ClickSlot(0);  // the group's first skill costs nothing
    ASSERT_TRUE(Learned(0));
    EXPECT_EQ(EffectsOf(CJMCharPage::kSoundSlot), 1);
    const std::vector<int32_t> before = record->m_LearnedSkills;
    ClickSlot(1);  // one point
    EXPECT_EQ(record->m_LearnedSkills, before);
    EXPECT_EQ(record->m_SkillPoints, 0);
    EXPECT_EQ(EffectsOf(CJMCharPage::kSoundSlot), 1);
    EXPECT_EQ(g_JMCharPage->m_pSlotFlash, g_JMCharPage->SlotButton(0)) << "no new flash";
    // A skill whose predecessor is not learned is refused as well.
    record->m_SkillPoints = 5;
    ClickSlot(5);
    EXPECT_FALSE(Learned(5));
    EXPECT_EQ(record->m_SkillPoints, 5);
}

TEST_F(CharPageTest, LearningAGroupsThirdSkillFlashesItsLightAndRaisesMaxNu) {
    record->m_SkillPoints = 5;
    const float nu = record->m_MaxNu;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ClickSlot(i);
        ASSERT_TRUE(Learned(i));
        EXPECT_EQ(g_JMCharPage->m_pSlotFlash, g_JMCharPage->SlotButton(i));
        EXPECT_EQ(EffectsOf(CJMCharPage::kSoundSlot), i + 1);
        EXPECT_EQ(g_JMCharPage->m_pGroupFlash, i < 2 ? nullptr : g_JMCharPage->Child(CJMCharPage::kRowLight));
        EXPECT_EQ(EffectsOf(CJMCharPage::kSoundGroup), i < 2 ? 0 : 1);
    }
    EXPECT_EQ(record->m_SkillPoints, 3) << "the second and third cost a point each";
    EXPECT_EQ(record->m_MaxNu, nu + 1000.0f);
    // The flashes play out and end.
    for (int t = 0; t < 40; ++t) g_JMCharPage->Update();
    EXPECT_EQ(g_JMCharPage->m_pSlotFlash, nullptr);
    EXPECT_EQ(g_JMCharPage->m_pGroupFlash, nullptr);
}

TEST_F(CharPageTest, TheTreeShowsLearnableIconsPlainAndOthersGreyed) {
    // Slot 1's skill needs slot 0 learned and a point. Its icon as drawn
    // plainly on its own, whatever draws the icons:
    CJM* b1 = g_JMCharPage->SlotButton(1);
    const int px = b1->m_X + 6, py = b1->m_Y + 14;  // off the icons' lines and marks
    const int base = datagen::DemoTreeBaseId(kClassIndex, 1);
    Clear();
    JMDrawSkillIcon(surface.get(), JMSkillIcon(base), base, b1->m_X, b1->m_Y, 0, -1);
    const uint16_t icon = Pixel(px, py);
    ASSERT_NE(icon, 0) << "the icon covers the probe";
    record->m_SkillPoints = 1;
    Cursor(0, 0);
    Clear();
    g_JMCharPage->Draw(surface.get());
    EXPECT_NE(Pixel(px, py), icon) << "not learnable yet: greyed";
    ClickSlot(0);
    for (int t = 0; t < 40; ++t) g_JMCharPage->Update();
    Cursor(0, 0);
    Clear();
    g_JMCharPage->Draw(surface.get());
    Dump("page_skills");
    EXPECT_EQ(Pixel(px, py), icon);
    // The class's four hints show on the skill tab (class 30: the second
    // group), none on the shortcut tab.
    for (int h = 0; h < 20; ++h)
        EXPECT_EQ(g_JMCharPage->Child(CJMCharPage::kRowHint + h)->m_Shown, h / 4 == 1 ? 1 : 0) << h;
    g_JMCharPage->SelectTab(CJMCharPage::kTabShortcuts);
    g_JMCharPage->Draw(surface.get());
    for (int h = 0; h < 20; ++h) EXPECT_EQ(g_JMCharPage->Child(CJMCharPage::kRowHint + h)->m_Shown, 0) << h;
}

TEST_F(CharPageTest, ShowingMovesTheFocusAndHidesTheGridAndTheSheetCloseAndEscapeHideIt) {
    g_JMCharPage->Show(0, 0);
    EXPECT_EQ(g_Client->m_pViewPort->m_FocusMode, 0);
    g_JMAttribSheet->Show(1, 0);
    g_JMMng.GetJM(20)->Show(1, 0);
    g_JMCharPage->m_Tab = CJMCharPage::kTabShortcuts;
    g_JMCharPage->Show(1, 0);
    EXPECT_EQ(g_Client->m_pViewPort->m_FocusMode, 1);
    EXPECT_FALSE(g_JMAttribSheet->m_Shown);
    EXPECT_FALSE(g_JMMng.GetJM(20)->m_Shown);
    EXPECT_EQ(g_JMCharPage->m_Tab, CJMCharPage::kTabSkills);
    ClickChild(CJMCharPage::kRowClose);
    EXPECT_FALSE(g_JMCharPage->m_Shown);
    // Escape closes it too, and only it.
    g_JMCharPage->Show(1, 0);
    Key(plat::VK_ESCAPE, true);
    g_JMMng.Update();
    EXPECT_FALSE(g_JMCharPage->m_Shown);
    EXPECT_EQ(g_Client->m_pViewPort->m_FocusMode, 0);
    EXPECT_FALSE(g_JMMng.GetJM(45)->m_Shown);
}

TEST_F(CharPageTest, TheShortcutTabFillsAndTrimsTheSelectedList) {
    record->m_SkillPoints = 0;
    ClickSlot(0);
    g_JMCharPage->SelectTab(CJMCharPage::kTabShortcuts);
    ClickChild(CJMCharPage::kRowLight + 1);
    EXPECT_EQ(g_JMCharPage->m_SelectedList, 1);
    EXPECT_EQ(g_JMCharPage->GetUserValue(), 1);
    ClickSlot(0);                             // the learned skill's base id
    ClickSlot(1);                             // nothing learned there
    ClickChild(CJMCharPage::kRowClassSkill);  // the class's own first skill
    EXPECT_EQ(List(), (std::vector<int32_t>{datagen::DemoTreeBaseId(kClassIndex, 0), 1}));
    EXPECT_TRUE(JMShortcutList(0).empty());

    // A right click on the empty part of the grid removes the last entry;
    // a click on an entry removes that one.
    const int emptyX = g_JMCharPage->CellX(4) + 20, emptyY = g_JMCharPage->CellY(4) + 20;
    List() = {7, 8, 9};
    RightClick(emptyX, emptyY);
    EXPECT_EQ(List(), (std::vector<int32_t>{7, 8}));
    RightClick(g_JMCharPage->CellX(0) + 43, g_JMCharPage->CellY(0) + 47);
    EXPECT_EQ(List(), (std::vector<int32_t>{8}));
    Cursor(g_JMCharPage->CellX(0) + 1, g_JMCharPage->CellY(0) + 1);
    g_JMCharPage->OnLButtonUp(0, g_JMCharPage->CellX(0) + 1, g_JMCharPage->CellY(0) + 1);
    EXPECT_TRUE(List().empty());
    RightClick(emptyX, emptyY);
    EXPECT_TRUE(List().empty());

    // A list holding 18 takes no more.
    List().assign(18, 5);
    ClickChild(CJMCharPage::kRowClassSkill);
    EXPECT_EQ(List().size(), 18u);
}

TEST_F(CharPageTest, HintsAndSlotsGiveTipsAndALearnableSlotUnderTheMouseSoundsOnce) {
    ASSERT_NE(g_JMMsgList, nullptr);
    record->m_SkillPoints = 0;
    Clear();
    g_JMCharPage->Draw(surface.get());  // shows the class's hints
    CJM* hint = g_JMCharPage->Child(CJMCharPage::kRowHint + 4);
    Cursor(hint->m_X + 3, hint->m_Y + 3);
    g_JMCharPage->Update();
    ASSERT_FALSE(g_JMMsgList->m_Records.empty());
    EXPECT_EQ(g_JMMsgList->m_Records.front().text, UiText(datagen::kDemoTreeHintText + 4));
    EXPECT_EQ(g_JMMsgList->m_Records.front().x, hint->m_X + hint->m_Width / 2);

    CJM* slot = g_JMCharPage->SlotButton(1);
    Cursor(slot->m_X + 3, slot->m_Y + 3);
    g_JMCharPage->Update();
    EXPECT_NE(g_JMMsgList->m_Records.front().text.find("\n" + UiText(108) + ": 1\n \n"), std::string::npos);
    // It names its skill first (class 30 is the second class).
    EXPECT_EQ(g_JMMsgList->m_Records.front().text.rfind(datagen::DemoTreeSkillName(1, 1) + "\n", 0), 0u)
        << g_JMMsgList->m_Records.front().text;

    // Slot 1 cannot be learned yet: no hover sound; slot 0 and slot 3 can.
    g_JMCharPage->Draw(surface.get());
    EXPECT_EQ(EffectsOf(CJMCharPage::kSoundHover), 0);
    for (int i : {0, 0, 3}) {
        CJM* b = g_JMCharPage->SlotButton(i);
        Cursor(b->m_X + 3, b->m_Y + 3);
        g_JMCharPage->Draw(surface.get());
    }
    EXPECT_EQ(EffectsOf(CJMCharPage::kSoundHover), 2) << "once per button moved onto";
}

// A list loaded from a save may hold up to 256 skills; the page has 18
// cells, so only those are drawn and hit, and the rest stay for the HUD.
TEST_F(CharPageTest, OnlyTheFirst18EntriesOfALongListAreDrawnAndHit) {
    g_JMCharPage->SelectTab(CJMCharPage::kTabShortcuts);
    Cursor(0, 0);
    List().assign(18, 3);
    Clear();
    g_JMCharPage->Draw(surface.get());
    const std::vector<uint16_t> eighteen = Pixels();
    std::vector<int32_t> full(256, 3);
    List() = full;
    Clear();
    g_JMCharPage->Draw(surface.get());
    Dump("page_shortcuts");
    EXPECT_EQ(Pixels(), eighteen) << "nothing drawn below the grid";
    // Where the 19th to 24th cells would be, nothing is hit.
    for (int i = 18; i < 24; ++i)
        EXPECT_EQ(g_JMCharPage->HitTestShortcut(g_JMCharPage->CellX(i) + 5, g_JMCharPage->CellY(i) + 5), -1) << i;
    EXPECT_EQ(g_JMCharPage->HitTestShortcut(g_JMCharPage->CellX(17) + 5, g_JMCharPage->CellY(17) + 5), 17);
    // A right click on the empty part takes the last entry the page shows;
    // the entries past it stay.
    List()[17] = 99;
    CJM* close = g_JMCharPage->Child(CJMCharPage::kRowClose);
    RightClick(close->m_X - 20, g_JMCharPage->m_Y + 300);
    EXPECT_EQ(List().size(), 255u);
    EXPECT_EQ(std::count(List().begin(), List().end(), 99), 0);
}

}  // namespace
}  // namespace chartest
