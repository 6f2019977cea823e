// The skill list on the demo tables with a bare player role listing skill
// groups 1-6: which groups each button's list holds, dimmed entries, the
// layout rows, hotkey letters, choosing by click and by Escape.
#include "hud_fixture.h"

#include <algorithm>

#include "platform/font.h"
#include "ui/framework/jm_dialogs.h"

using namespace hudtest;

namespace skill_list_test {

class SkillListTest : public HudTest {
protected:
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const SkillListEntry& e : list_->m_Entries) ids.push_back(e.id);
        return ids;
    }
    const SkillListEntry* Entry(int32_t id) const {
        for (const SkillListEntry& e : list_->m_Entries)
            if (e.id == id) return &e;
        return nullptr;
    }
    void HoverEntry(int32_t id) {
        const SkillListEntry* e = Entry(id);
        ASSERT_NE(e, nullptr);
        Cursor(e->x + 3, e->y + 3);
        list_->OnMouseMove(0, e->x + 3, e->y + 3);
    }
};

TEST_F(SkillListTest, TheLeftListHoldsCategory1AndTheRightListAlsoCategory0AndTheFilledItemSlots) {
    GiveSkills();
    record_->m_AutoSort = 0;
    record_->AddItem(kHerbs, 2, 0, nullptr, -1, -1);
    hud_->Update();
    plat::ClearDebugCapture();
    list_->Build(1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 4}));
    EXPECT_NE(Captured().find("skill list: group 5 has time 7000 outside 0-4999, not listed"), std::string::npos);
    list_->Build(0);
    // Category 2 (group 3) is in neither; the herb's slot 0 comes last.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 4, 6, -1}));
    EXPECT_EQ(Entry(-1)->icon, 0);
    EXPECT_EQ(Entry(-1)->order, 10000);
}

// Without a skill row, or without a player role, the list is empty: not
// even the filled item slots, and the mode stays the last built one.
TEST_F(SkillListTest, WithoutASkillRowOrARoleTheListStaysEmpty) {
    record_->m_AutoSort = 0;
    record_->AddItem(kHerbs, 2, 0, nullptr, -1, -1);
    hud_->Update();
    GiveSkills();
    list_->Build(1);
    ASSERT_FALSE(Ids().empty());
    role_->m_pSkillRow = nullptr;
    list_->Build(0);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(list_->m_Mode, 1u);
    GiveSkills();
    g_Role = nullptr;
    list_->Build(0);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(list_->m_Mode, 1u);
}

TEST_F(SkillListTest, EmptyRowsTakeNoSpaceAndEachButtonFillsFromItsSide) {
    GiveSkills();
    list_->Build(1);
    // Groups 1 (row 1) and 4 (row 3): rows 0 and 2 are empty.
    const int w = list_->m_Width, h = list_->m_Height;
    EXPECT_EQ(Entry(1)->y, 480 - 102 - h);
    EXPECT_EQ(Entry(4)->y, 480 - 102 - 2 * h);
    EXPECT_EQ(Entry(1)->x, w);
    list_->Build(0);
    // Row 0 (group 6), row 1 (groups 1, 2), row 3 (group 4), from the right.
    EXPECT_EQ(Entry(6)->y, 480 - 102 - h);
    EXPECT_EQ(Entry(1)->y, 480 - 102 - 2 * h);
    EXPECT_EQ(Entry(2)->y, Entry(1)->y);
    EXPECT_EQ(Entry(4)->y, 480 - 102 - 3 * h);
    EXPECT_EQ(Entry(1)->x, 640 - 2 * w);
    EXPECT_EQ(Entry(2)->x, 640 - 3 * w);
}

TEST_F(SkillListTest, ASkillTheRoleCannotUseNowIsDimmedYetChosenByAClick) {
    GiveSkills();
    list_->Open(1);
    EXPECT_EQ(g_JMMng.m_pFocus, list_);
    EXPECT_TRUE(uitest::g_Paused.empty()) << "the list does not pause the game";
    EXPECT_EQ(Entry(4)->drawMode, 4);
    EXPECT_EQ(Entry(4)->drawLevel, 32);
    EXPECT_EQ(Entry(1)->drawMode, 0);
    HoverEntry(4);
    // The click that opened the list (same tick) does not choose.
    list_->OnLButtonDown(0, 0, 0);
    list_->OnLButtonUp(0, Entry(4)->x + 3, Entry(4)->y + 3);
    EXPECT_TRUE(list_->IsShown());
    tick_ += 6;
    list_->OnLButtonDown(0, 0, 0);
    plat::ClearDebugCapture();
    const int x = Entry(4)->x + 3, y = Entry(4)->y + 3;
    list_->OnLButtonUp(0, x, y);
    EXPECT_FALSE(list_->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    EXPECT_EQ(hud_->GetLeftSkill(), 4);
    EXPECT_EQ(Captured(), "JM hide 44\nJM focus -\nHUD left 4\n");
}

TEST_F(SkillListTest, QOverAnIconBindsQForThatListsButton) {
    GiveSkills();
    list_->Open(0);
    HoverEntry(2);
    Press('Q');
    list_->Update();
    const HudHotkey* q = hud_->FindHotkey('Q');
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->skill, 2);
    EXPECT_EQ(q->kind, 0);
    EXPECT_TRUE(list_->IsShown()) << "binding does not close the list";

    // The letter is drawn at the icon in the list of its own mode only.
    if (!JMFont(0)->IsUsable()) GTEST_SKIP() << "no font";
    auto draw = [&](int mode) {
        CSurface s(640, 480, 1);
        s.FillAll(0);
        list_->DrawEntry(&s, 2, 2, 100, 100, 0, -1, 1, mode);
        return Pixels(s);
    };
    auto bare = [&] {
        CSurface s(640, 480, 1);
        s.FillAll(0);
        list_->DrawEntry(&s, 2, 2, 100, 100, 0, -1, 0, 0);
        return Pixels(s);
    };
    EXPECT_NE(draw(0), bare());
    EXPECT_EQ(draw(1), bare());
}

TEST_F(SkillListTest, EscapeTakesTheHoveredIconButNotWhileShiftIsDown) {
    GiveSkills();
    list_->Open(0);
    HoverEntry(6);
    Press(plat::VK_SHIFT);
    Press(plat::VK_ESCAPE);
    list_->Update();
    EXPECT_TRUE(list_->IsShown());
    Release(plat::VK_SHIFT);
    list_->Update();
    EXPECT_FALSE(list_->IsShown());
    EXPECT_EQ(hud_->GetRightSkill(), 6);
    // Nothing hovered: Escape closes and keeps the skill.
    list_->Open(0);
    Cursor(0, 0);
    list_->OnMouseMove(0, 0, 0);
    Press(plat::VK_ESCAPE);
    list_->Update();
    EXPECT_FALSE(list_->IsShown());
    EXPECT_EQ(hud_->GetRightSkill(), 6);
}

// A learnt group is described from the player's skill row (name, then the
// columns the description reads); a group the player holds no row of shows
// its "Skill.gop" record's name; item slots have no tooltip.
TEST_F(SkillListTest, TheTooltipDescribesALearntSkillAndNamesAGroupRecord) {
    GiveSkills();
    std::vector<std::string> learnt(22);
    learnt[0] = "row name";
    learnt[1] = "11";
    learnt[2] = "2";  // the group, and the "Skill.ini" id of the name
    learnt[3] = "2";
    learnt[11] = "5";
    learnt[12] = "7";
    ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/PSkill.txt", {std::vector<std::string>(22, "h"), learnt}));
    ASSERT_EQ(g_PlayerSkillTable.Load((Dir() + "mb/PSkill.txt").c_str(), 1, 1, 1), 1);
    record_->AddLearnedSkill(11);
    record_->m_AutoSort = 0;
    record_->AddItem(kHerbs, 2, 0, nullptr, -1, -1);
    hud_->Update();
    list_->Build(0);
    ASSERT_NE(Entry(2), nullptr);
    EXPECT_EQ(list_->TipText(*Entry(2)), "B\n\n" + UiText(1) + " 5\n" + UiText(2) + " 7");
    EXPECT_EQ(list_->TipText(*Entry(6)), "G6");
    ASSERT_NE(Entry(-1), nullptr);
    EXPECT_EQ(list_->TipText(*Entry(-1)), "");
    g_PlayerSkillTable.Clear();
}

TEST_F(SkillListTest, TheRightSkillIconOpensTheRightListAndTheLeftIconTheLeftList) {
    GiveSkills();
    hud_->Update();
    for (int row : {16, 15}) {
        CJM* icon = hud_->Child(row);
        ASSERT_NE(icon, nullptr);
        Cursor(icon->m_X + 2, icon->m_Y + 2);
        hud_->OnLButtonUp(0, icon->m_X + 2, icon->m_Y + 2);
        EXPECT_TRUE(list_->IsShown());
        EXPECT_EQ(list_->m_Mode, row == 16 ? 0u : 1u);
        list_->Close();
    }
}

} // namespace skill_list_test
