// The lone wolf's fight on the demo data, in-process, as a player fights it:
// a new game of the class on the first card (the one a new player takes),
// at the new-game form's difficulty, in the starting gear; he walks towards
// the wolf and clicks it (the click's command 11: the left skill on that
// role) once a second, or once in two, until it dies, with no potion and no
// key. Over many seeds the hero walks up to the wolf before each blow, his
// blows land, the wolf dies, its experience goes to his record and he lives
// with health to spare. The right skill 连射 looses an arrow that hurts the
// wolf from range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datagen/demo_fighters.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_talk.h"
#include "datagen/demo_title.h"
#include "roles/magic/anim/projectile.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "roles/save/save_mgr.h"
#include "scenario/scenario.h"
#include "support/test_env.h"
#include "world/objects/obj_mng.h"
#include "world/objects/proximity.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"

namespace play_demo_fight {

constexpr int kStrike = 1;  // the left skill's command: CMD 11 1 <role>
constexpr int kTicksPerSecond = 28;
// The class a new player takes: the first card of the class choice.
constexpr int kFirstClass = datagen::kDemoClassChoices[0].classId;
// The new-game form starts on this difficulty (a finished story aside);
// the save manager holds it until a form starts a game.
constexpr int kFormDifficulty = 1;

class DemoFight : public scenario::ScenarioTest {
protected:
    CRole* StrayWolf() {
        for (CObjNode* n = run.Scene()->m_pWorld->m_ObjMng.m_Roles.Head(); n; n = n->Next()) {
            auto* r = dynamic_cast<CRole*>(static_cast<CGameObj*>(n));
            const char* pic = r ? r->GetPictureName() : nullptr;
            if (r && !r->m_Removed && !r->m_Dead && pic && std::string(pic) == datagen::kDemoStrayWolfPicture) return r;
        }
        return nullptr;
    }
    // The hero walks towards the stray wolf until it has seen him and comes.
    CRole* WalkUntilTheWolfComes(CRole* hero) {
        run.SendOrder(hero, 1, datagen::kDemoStrayWolfCell[0] + 4, datagen::kDemoStrayWolfCell[1] - 4, 0);
        for (int t = 0; t < 60 * kTicksPerSecond; ++t) {
            run.Tick(1);
            CRole* wolf = StrayWolf();
            if (wolf && wolf->m_TargetHandle == hero->m_Handle) return wolf;
        }
        return nullptr;
    }
    // The demo started on `seed` with a new hero of `classId`, walked on
    // until the wolf came.
    void MeetTheWolf(uint32_t seed, CRole** hero, CRole** wolf, int classId = kFirstClass) {
        ASSERT_TRUE(run.StartDemo(classId));
        ASSERT_EQ(g_SaveMgr.m_Difficulty, kFormDifficulty);
        run.Seed(seed);
        run.Tick(1);
        *hero = AsRole(run.Hero());
        ASSERT_NE(*hero, nullptr);
        *wolf = WalkUntilTheWolfComes(*hero);
        ASSERT_NE(*wolf, nullptr) << "the wolf never came";
    }
};

TEST_F(DemoFight, APlayerWhoClicksTheWolfOnceASecondWalksUpToItLandsHisBlowsKillsItAndLives) {
    // Once a second, and once in two seconds: a player on a loaded machine,
    // whose clicks reach the game late, fights the same ticks.
    const uint32_t seeds = static_cast<uint32_t>(vtest::PlainOrSanitized(20, 4));
    for (const int pace : {kTicksPerSecond, 2 * kTicksPerSecond}) {
        // The figures the README quotes: the health left and the blows
        // landed, lowest and highest over the seeds.
        int leastLeft = 100, mostLeft = 0, fewestLanded = 1000, mostLanded = 0;
        for (uint32_t seed = 1; seed <= seeds; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", a click every " + std::to_string(pace) + " ticks");
            CRole *hero = nullptr, *wolf = nullptr;
            ASSERT_NO_FATAL_FAILURE(MeetTheWolf(seed, &hero, &wolf));
            const ObjHandle handle = wolf->m_Handle;
            const float wolfMax = wolf->m_Hp;
            const int32_t expBefore = hero->GetExp();

            // A click on the wolf at the player's pace; each swing of the
            // hero (his cast object appears) is measured: how far from the
            // wolf, and whether the wolf's health fell (or it died) before
            // the swing ended. The swing that kills it counts too.
            int swings = 0, landed = 0, farthestSwing = 0, farthestClick = 0;
            bool casting = false, hurt = false;
            float hpAtSwing = 0.0f;
            int ticks = 0;
            for (; ticks < 90 * kTicksPerSecond; ++ticks) {
                CRole* w = AsRole(ResolveHandle(handle));
                if (!w || w->m_Dead || w->m_Removed) break;
                if (hero->m_Dead || hero->m_Hp <= 0.0f) break;
                if (ticks % pace == 0) {
                    farthestClick = std::max(farthestClick, ObjectDistance(hero, w));
                    run.SendOrder(hero, 11, kStrike, static_cast<int32_t>(handle));
                }
                run.Tick(1);
                w = AsRole(ResolveHandle(handle));
                const bool now = hero->m_pBoundMagic != nullptr;
                if (now && !casting && w) {
                    ++swings;
                    farthestSwing = std::max(farthestSwing, ObjectDistance(hero, w));
                    hpAtSwing = w->m_Hp;
                    hurt = false;
                }
                hurt |= (now || casting) && (!w || w->m_Dead || w->m_Removed || w->m_Hp < hpAtSwing);
                if (!now && casting) landed += hurt;
                casting = now;
            }
            landed += casting && hurt;
            CRole* w = AsRole(ResolveHandle(handle));
            EXPECT_TRUE(!w || w->m_Dead || w->m_Removed) << "the wolf lives after " << ticks << " ticks, " << swings
                                                          << " swings, " << landed << " landed; its health "
                                                          << (w ? w->m_Hp : 0.0f) << " of " << wolfMax;
            EXPECT_GT(hero->m_Hp, 0.0f) << "the hero died";
            EXPECT_FALSE(hero->m_Dead);
            // With health to spare: most of it at a click a second, at least
            // a third at one in two seconds.
            const float left = hero->m_Hp / static_cast<float>(hero->GetMaxHP());
            EXPECT_GE(left, pace == kTicksPerSecond ? 0.5f : 1.0f / 3.0f) << "health left " << hero->m_Hp;
            // He was clicked on the wolf from farther than a blow reaches, and
            // walked up to it: every swing came from within reach (48 beyond
            // both bodies), none from where he stood.
            EXPECT_GT(farthestClick, 48);
            EXPECT_LT(farthestSwing, 48);
            // Nearly every blow lands (one may end as the wolf moves off),
            // and the blows landed took all the wolf's health: none hurts
            // it by more than the hero's attack.
            EXPECT_GE(landed * 4, swings * 3) << swings << " swings, " << landed << " landed";
            EXPECT_GE(static_cast<float>(landed * hero->GetAP()), wolfMax)
                << landed << " blows landed, attack " << hero->GetAP();
            leastLeft = std::min(leastLeft, static_cast<int>(left * 100));
            mostLeft = std::max(mostLeft, static_cast<int>(left * 100));
            fewestLanded = std::min(fewestLanded, landed);
            mostLanded = std::max(mostLanded, landed);
            // The kill is rewarded: the wolf's experience on the hero's
            // record, and with the errand's the hero reaches level 2.
            ASSERT_NE(hero->GetRecord(), nullptr);
            EXPECT_EQ(hero->GetExp(), expBefore + datagen::kDemoStrayWolfExp);
            EXPECT_EQ(hero->GetRecord()->m_Level, 1);
            hero->AddExp(datagen::kDemoGuardRewardExp);
            EXPECT_EQ(hero->GetRecord()->m_Level, 2) << "experience " << hero->GetExp();
            run.Reset();
        }
        const std::string at = pace == kTicksPerSecond ? "one_click_a_second_" : "one_click_in_two_seconds_";
        RecordProperty(at + "health_left_percent", std::to_string(leastLeft) + "-" + std::to_string(mostLeft));
        RecordProperty(at + "blows_landed", std::to_string(fewestLanded) + "-" + std::to_string(mostLanded));
    }
}

// 连射 at the wolf the moment it comes, from where the hero stands: on
// every course of the wolf (the seed decides its path) an arrow flies and
// hurts the wolf from farther than a blow reaches. The quest's wolves fight
// the guard elsewhere in the scene all the while; their bites must not end
// the arrow on its way.
TEST_F(DemoFight, TheRightSkillLoosesAnArrowThatHurtsTheWolfFromRange) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CRole *hero = nullptr, *wolf = nullptr;
        ASSERT_NO_FATAL_FAILURE(MeetTheWolf(seed, &hero, &wolf));
        const ObjHandle handle = wolf->m_Handle;
        ASSERT_GT(ObjectDistance(hero, wolf), 128) << "the wolf is still far off";
        const float before = wolf->m_Hp;
        const CGamePoint stood = hero->GetCell();
        run.SendOrder(hero, 9, datagen::kDemoLeftGroup2, static_cast<int32_t>(handle));
        bool flew = false;
        int32_t hitAt = -1;
        for (int t = 0; t < 2 * kTicksPerSecond; ++t) {
            const int32_t away = [&] {
                CRole* w = AsRole(ResolveHandle(handle));
                return w ? ObjectDistance(hero, w) : -1;
            }();
            run.Tick(1);
            for (CObjNode* n = run.Scene()->m_pWorld->m_ObjMng.m_Magic.Head(); n; n = n->Next())
                flew |= dynamic_cast<CMagic201Base*>(static_cast<CGameObj*>(n)) != nullptr;
            CRole* w = AsRole(ResolveHandle(handle));
            if (!w || w->m_Hp < before) {
                hitAt = away;
                break;
            }
        }
        EXPECT_TRUE(flew) << "no arrow flew";
        EXPECT_EQ(hero->GetCell().x, stood.x) << "the hero shot from where he stood";
        EXPECT_EQ(hero->GetCell().y, stood.y);
        EXPECT_GT(hitAt, 96) << "the arrow did not hurt the wolf from beyond a blow's reach (-1: not at all)";
        run.Reset();
    }
}

// The hero leads the wolf home and stands by the elder under its bites: the
// wolf keeps to the hero and fells him, and never turns to the elder, who
// stays unhurt (he gives the errand; he must outlive any wolf led to him).
TEST_F(DemoFight, AWolfLedHomeBitesTheHeroToDeathAndLeavesTheElderAlone) {
    const uint32_t seeds = static_cast<uint32_t>(vtest::PlainOrSanitized(8, 2));
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CRole *hero = nullptr, *wolf = nullptr;
        ASSERT_NO_FATAL_FAILURE(MeetTheWolf(seed, &hero, &wolf));
        CRole* elder = AsRole(run.Scene()->m_pWorld->m_ObjMng.GetRoleByName(datagen::kDemoTalkerPicture));
        ASSERT_NE(elder, nullptr);
        const float elderHp = elder->m_Hp;
        const ObjHandle handle = wolf->m_Handle;
        run.SendOrder(hero, 1, 24, 28, 0);  // where a revive in "Start" brings him back
        bool turned = false;
        int t = 0;
        for (; t < 90 * kTicksPerSecond && !hero->m_Dead && hero->m_Hp > 0.0f; ++t) {
            run.Tick(1);
            CRole* w = AsRole(ResolveHandle(handle));
            turned |= w && w->m_TargetHandle == elder->m_Handle;
        }
        EXPECT_FALSE(turned) << "the wolf went for the elder";
        EXPECT_EQ(elder->m_Hp, elderHp);
        EXPECT_FALSE(elder->m_Dead);
        EXPECT_TRUE(hero->m_Dead || hero->m_Hp <= 0.0f) << "the hero stood " << t / kTicksPerSecond << " s unfelled";
        EXPECT_LT(t, 45 * kTicksPerSecond) << "he fell late: the wolf left him a while";
        run.Reset();
    }
}

} // namespace play_demo_fight
