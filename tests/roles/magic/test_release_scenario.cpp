// Skills held by the player in the running fixture game: a charge that lasts
// while the right button is down and strikes with its release list when the
// button comes up; and a grab that makes the item lying under the caster
// its drop.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"
#include "roles/ai/quiet_roles.h"
#include "roles/magic/attached_magic.h"
#include "roles/role/role.h"
#include "roles/role/hero_scenario_fixture.h"
#include "scenario/scenario.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_globals.h"
#include "world/sky/game_clock.h"
#include "world/things/map_prop.h"

namespace test_release_scenario {

using scenario::ScenarioTest;

constexpr int kChargeSkill = 4, kGrabSkill = 5;
constexpr int kEndSound = 12, kReleaseSound = 13;
constexpr int kGemProp = 3;  // stacks

class ReleaseScenarioTest : public hero_scenario::HeroScenarioTest {
protected:
    void TearDown() override {
        plat::SetKeyDown(plat::VK_RBUTTON, false);
        ScenarioTest::TearDown();
    }
    bool Begin() {
        datagen::FixtureGame g = datagen::DefaultFixtureGame();
        g.scene.type = 2;
        g.roleSkillLists.push_back(datagen::RoleSkillListRow().Id(1).Skills({1}));
        g.roles[0].RoleCamp(10000);
        // The charge: its first tick slows every frame of the animation to
        // 40 ticks (a hold of seconds); a sound when the animation plays
        // out, and on release a sound and a circle of every role in reach.
        g.skills.push_back(datagen::SkillRow().ClassWord(4).Name("Charge").Kind(0).Id(kChargeSkill).Group(1).AnimBase(8)
                               .Range(128).Scales("1.0", "1.0", "1.0")
                               .Effects({{5, 0, 13, 45, 0, 0}, {2, 0, 1, kEndSound, 0, 0},
                                         {4, 0, 1, kReleaseSound, 0, 0}, {4, 0, 0, 12, 0, 0}}));
        // The grab: on its first tick the item under the caster becomes its.
        g.skills.push_back(datagen::SkillRow().ClassWord(4).Name("Grab").Kind(0).Id(kGrabSkill).Group(1).AnimBase(8)
                               .Range(128).Scales("1.0", "1.0", "1.0").Effects({{5, 0, 16, 8, 0, 0}}));
        g.skillGroups[0].Values({datagen::kFixtureStrikeSkill, datagen::kFixtureArrowSkill, kChargeSkill, kGrabSkill});
        // The hero never misses: a hit rating far above any dodge.
        g.rolePrivates[0].Set(2, 10).Set(9, 500).Set(10, 50).Set(13, 100000);
        datagen::PlayerInitSpec hero;
        hero.classId = 0;
        hero.ap = 50, hero.maxHP = 500, hero.hr = 100000, hero.sp = 24;
        hero.rightSkills = "";
        LearnUpTo(g, hero, kGrabSkill, 1);  // the whole group, as the orders use it
        g.classes.push_back(hero);
        g.rolePrivates[1].Set(2, 4).Set(9, 150).Set(11, 20).Set(16, 400);
        for (auto& row : g.rolePrivates) row.Set(3, 16).Set(4, 24);
        if (!StartWithHero(g)) return false;
        SetGameTickCount(GetGameTickCount() + 100);
        return true;
    }
    void Tick() {
        run.Tick(1);
        ServerSide();
    }
    int SoundsOf(int id) const {
        int n = 0;
        for (const scenario::SoundCall& c : run.Sounds()) n += c.kind == "at" && c.id == id;
        return n;
    }
};

TEST_F(ReleaseScenarioTest, AChargeHeldWithTheRightButtonStrikesWhenTheButtonComesUp) {
    ASSERT_TRUE(Begin());
    const CGamePoint h = m_Hero->GetCell();
    CRole* foe = AsRole(g_CurObjMng->AddRole(datagen::kFixtureMeleeModel, h.x - 1, h.y, 0, 0, 0, -1, -1));
    ASSERT_NE(foe, nullptr);
    const ObjHandle foeHandle = foe->m_Handle;
    const float startHp = foe->m_Hp;

    // The player presses the right button on the monster and holds it.
    plat::SetKeyDown(plat::VK_RBUTTON, true);
    run.SendOrder(m_Hero, 10, kChargeSkill, foe->m_X, foe->m_Y);
    ServerSide();
    CAttachedMagic* m = dynamic_cast<CAttachedMagic*>(m_Hero->m_pBoundMagic);
    ASSERT_NE(m, nullptr) << "the charge started";
    for (int t = 0; t < 60; ++t) {
        Tick();
        ASSERT_EQ(m_Hero->m_pBoundMagic, m) << "held through tick " << t;
    }
    EXPECT_EQ(SoundsOf(kReleaseSound), 0);

    // The button comes up: the client asks for the release (order 15) and
    // the charge strikes on the server's next tick, before its animation
    // plays out.
    plat::SetKeyDown(plat::VK_RBUTTON, false);
    int ticks = 0;
    while (m_Hero->m_pBoundMagic == m && ticks < 10) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(m_Hero->m_pBoundMagic, nullptr) << "the charge ended";
    EXPECT_LE(ticks, 3);
    EXPECT_EQ(SoundsOf(kReleaseSound), 1) << "the release list ran once";
    EXPECT_EQ(SoundsOf(kEndSound), 0) << "the animation did not play out";
    CRole* struck = AsRole(ResolveHandle(foeHandle));
    ASSERT_NE(struck, nullptr);
    EXPECT_LT(struck->m_Hp, startHp) << "the release circle struck the monster";
}

TEST_F(ReleaseScenarioTest, AGrabMakesTheItemUnderTheCasterItsDrop) {
    for (bool prop : {true, false}) {
        ASSERT_TRUE(Begin());
        // The pile lies beside the hero, who walks onto it.
        CGamePoint h = m_Hero->GetCell();
        ++h.x;
        CMapProp* pile = nullptr;
        if (prop) {
            pile = dynamic_cast<CMapProp*>(g_CurObjMng->AddProp(kGemProp, h.x, h.y, 0, 4));
            ASSERT_NE(pile, nullptr);
            ASSERT_EQ(run.Scene()->m_pWorld->m_MapGrid.GetCell(h.x, h.y)->m_GroundObj,
                      static_cast<uint16_t>(pile->m_Handle))
                << "the pile lies under the hero";
            ASSERT_EQ(pile->m_Count, 4);
        }
        run.SendOrder(m_Hero, 1, h.x, h.y, 0);
        for (int t = 0; t < 100 && !(m_Hero->GetCell() == h && m_Hero->m_Motion == kMotionStand); ++t) Tick();
        ASSERT_EQ(m_Hero->GetCell(), h) << "the hero stands on the pile";
        const CGamePoint aim{m_Hero->m_X + 100, m_Hero->m_Y};
        ASSERT_NE(m_Hero->UseSkill(kGrabSkill, &aim, 0), nullptr);
        CDropEntry* drop = g_CurObjMng->FindDropByHandle(m_Hero->m_Handle);
        if (!prop) {
            EXPECT_EQ(drop, nullptr) << "nothing under the hero, nothing taken";
            run.Reset();
            continue;
        }
        EXPECT_EQ(pile->m_Removed, 1u);
        EXPECT_EQ(run.Scene()->m_pWorld->m_MapGrid.GetCell(h.x, h.y)->m_GroundObj, kNoObj);
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->m_PropId, kGemProp);
        EXPECT_EQ(drop->m_Count, 4);
        // On the hero's death the pile lies beside it again, whole.
        g_CurObjMng->DropProps(m_Hero, 1);
        EXPECT_EQ(g_CurObjMng->FindDropByHandle(m_Hero->m_Handle), nullptr);
        auto* again = dynamic_cast<CMapProp*>(g_CurObjMng->FindFirstPropNear(m_Hero->m_X, m_Hero->m_Y, 64));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->m_pRow->GetInt(1), kGemProp);
        EXPECT_EQ(again->m_Count, 4);
        run.Reset();
    }
}

} // namespace test_release_scenario
