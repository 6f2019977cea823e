/*
 * Creates the demo panels, including the head-up display, over tables the fixture writes and loads
 * itself: text, skills, skill groups, a role skill list and item models. The HUD's hooks are
 * pointed at a bare role and record owned by the fixture. SetUp writes and loads every table
 * before the manager creates the panels, then shows the HUD. TearDown clears the panels first,
 * then the globals, the owned objects and the tables. The hooks are lambdas that capture nothing
 * and read the inline globals and tick_ each time they are called, so a test changes a hook's
 * answer by assigning one of them. Tap runs a key through two manager updates, pressed and then
 * released.
 */
#pragma once
// The demo's panels with the head-up display, a bare player role and record
// behind the HUD's hooks, and small skill tables of the test's own.
#include "../ui_fixture.h"

#include <cstdio>

#include "datagen/demo_hud.h"
#include "datagen/fixture_game.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "support/kept.h"
#include "ui/hud/jm_hud.h"
#include "ui/hud/jm_skill_list.h"
#include "ui/items/item_links.h"
#include "ui/play/jm_play_panels.h"
#include "world/scene/world_hooks.h"

namespace hudtest {

// Read by the selected-role and record hooks whenever they are called; setting either to nullptr
// makes those hooks report no role or no record.
inline CRole* g_Role = nullptr;
inline CRoleData* g_Record = nullptr;
// Returned by the hit-count and host-paused hooks; SetUp resets both to 0 so no value carries over
// from an earlier test.
inline int g_Hits = 0;
inline int g_HostPaused = 0;

// Item models: 20 arrows (kind 20, skill 1), 25 a weapon of class 25, 10
// herbs (kind 10).
constexpr int kArrows = 20, kWeapon25 = 25, kHerbs = 10;

class HudTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        datagen::Table text;
        // Rows are keyed "0" to "399" with text "T<n>", so any text id in that range resolves; the
        // demo HUD's own texts are appended after them.
        for (int i = 0; i < 400; ++i) text.push_back({std::to_string(i), "T" + std::to_string(i)});
        datagen::AddDemoHudTexts(text);
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Text.txt", text));
        ASSERT_TRUE(g_TextTable.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1));
        ASSERT_TRUE(datagen::WriteDemoUiTables(Dir()));
        WriteSkills();
        WriteItems();
        role_ = std::make_unique<CRole>();
        record_ = std::make_unique<CRoleData>();
        g_Role = role_.get();
        g_Record = record_.get();
        g_Hits = 0;
        g_HostPaused = 0;
        // Nothing is captured, so later assignments to the globals take effect without installing
        // the hooks again.
        g_WorldHooks.getSelectedRole = []() -> CGameObj* { return g_Role; };
        g_JMHooks.localPlayerRecord = [] { return g_Record; };
        g_JMItemHooks.getRecord = [] { return g_Record; };
        g_JMHooks.hitCount = [] { return g_Hits; };
        g_JMHooks.isHostPaused = [] { return g_HostPaused; };
        g_JMHooks.tickCount = [] { return tick_; };
        // The tickCount hook reads tick_ only when called, so setting the start value after
        // installing the hook is enough; tests move the clock by adding to tick_.
        tick_ = 1000;
        // The HUD and skill list are read from their globals only after CreatePanels has returned
        // 1.
        ASSERT_EQ(g_JMMng.CreatePanels(), 1);
        hud_ = g_JMHud;
        list_ = g_JMSkillList;
        ASSERT_TRUE(hud_ && list_);
        hud_->Show(1, 0);
    }
    void TearDown() override {
        // The panels are cleared while the role and record still exist. Only after that are the
        // hook globals nulled and the objects freed.
        g_JMMng.ClearUp();
        g_Role = nullptr;
        g_Record = nullptr;
        record_.reset();
        role_.reset();
        g_SkillTable.Clear();
        g_SkillGopTable.Clear();
        g_PropMdlTable.Clear();
        skillLists_.Clear();
        g_TextTable.Clear();
        UiTest::TearDown();
    }

    // "Skill.ini": skill 1 plain, skill 2 needs a left arm picture the bare
    // role lacks (so it cannot be used now). "Skill.gop": group 1 (left,
    // time 1000), 2 (right only, 1000), 3 (category 2), 4 (left, 3000,
    // skill 2), 5 (time 7000), 6 (right only, time 0). The role lists 1-6.
    void WriteSkills() {
        datagen::Table skills = {datagen::SkillRow().ClassWord(4).Name("A").Kind(0).Id(1).Group(1).Cells(),
                                 datagen::SkillRow().ClassWord(4).Name("B").Kind(0).Id(2).Group(4).Set(4, 1).Cells()};
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Skill.ini", skills));
        g_SkillTable.Load((Dir() + "mb/Skill.ini").c_str());
        // Builds one group row: name "G<id>", picture and id both equal to the group id, and the
        // one skill the group lists as its value.
        auto group = [](int id, int time, int category, int skill) {
            return datagen::SkillGopRow().ClassWord(7).Name("G" + std::to_string(id)).Picture(id).Id(id).TimeMs(time)
                .Category(category).Values({skill}).Cells();
        };
        datagen::Table gop = {group(1, 1000, 1, 1), group(2, 1000, 0, 1), group(3, 1000, 2, 1),
                              group(4, 3000, 1, 2), group(5, 7000, 1, 1), group(6, 0, 0, 1)};
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Skill.gop", gop));
        g_SkillGopTable.Load((Dir() + "mb/Skill.gop").c_str());
        // One role row keyed 1: a count of 6 followed by groups 1 to 6. GiveSkills points the role
        // at this row.
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Role.rmd", {{"1", "6", "1", "2", "3", "4", "5", "6"}}));
        ASSERT_TRUE(skillLists_.Load((Dir() + "mb/Role.rmd").c_str(), 0, 0, 1));
    }
    void WriteItems() {
        // Rows are 11 cells wide and blank apart from name, id, kind, icon (cell 5), cell 6 set to
        // "1", and the skill (cell 10). The icons 5, 6 and 7 are what the belt tests read back.
        auto item = [](const char* name, int id, int kind, int icon, const char* skill) {
            std::vector<std::string> r(11);
            r[0] = name;
            r[1] = std::to_string(id);
            r[2] = std::to_string(kind);
            r[5] = std::to_string(icon);
            r[6] = "1";
            r[10] = skill;
            return r;
        };
        const datagen::Table rows = {item("Herb", kHerbs, 10, 5, ""), item("Arrows", kArrows, 20, 6, "1"),
                                     item("Blade", kWeapon25, 25, 7, "")};
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/PropMdl.txt", datagen::PadKeyedTable({"Name", "Id", "Kind"}, rows, 1, 0)));
        ASSERT_TRUE(g_PropMdlTable.Load((Dir() + "mb/PropMdl.txt").c_str(), 1, 1, 1));
    }
    // The role's skill list (groups 1-6).
    void GiveSkills() { role_->m_pSkillRow = skillLists_.GetRow(1); }

    // A key pressed now (newly), or released.
    static void Press(int vk) {
        // Held at 0 means the key was not down on the previous update, which marks the press as
        // new.
        g_KeyState.m_Keys[vk] = 0x80;
        g_KeyState.m_Held[vk] = 0;
    }
    static void Release(int vk) {
        g_KeyState.m_Keys[vk] = 0;
        g_KeyState.m_Held[vk] = 0;
    }
    // Pressed in one manager update, released in the next.
    void Tap(int vk) {
        Press(vk);
        g_JMMng.Update();
        g_KeyState.m_Held[vk] = 1;
        Release(vk);
        g_JMMng.Update();
    }
    // Gives false both for an id the manager does not have and for a hidden panel.
    static bool Shown(int id) {
        CJM* p = g_JMMng.GetJM(id);
        return p && p->IsShown();
    }

    // Static so that the capture-free tickCount lambda can read it.
    static inline int tick_ = 0;
    std::unique_ptr<CRole> role_;
    std::unique_ptr<CRoleData> record_;
    CTxtTable skillLists_;
    vtest::Kept<g_WorldHooks, g_JMItemHooks> hooks_;
    CJMHud* hud_ = nullptr;
    CJMSkillList* list_ = nullptr;
};

} // namespace hudtest
