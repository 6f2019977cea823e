/*
 * Builds a 6 x 6 world from a three-row Role.txt written into a temporary directory and checks
 * roles made by the object manager. The tests cover each role's class, where it stands, which cell
 * it occupies, placement near a cell, facing, orders, death, the player role's fidget countdown
 * and the class-bit casts. SetUp installs the role hooks, writes and loads the model table, then
 * creates the world, and TearDown undoes these steps in reverse. Tests that depend on random draws
 * first seed or script the platform's random source.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/txt_table.h"
#include "platform/random.h"
#include "datagen/table_writer.h"
#include "roles/ai/ai_role.h"
#include "roles/role/player_role.h"
#include "roles/role/role.h"
#include "roles/role/role_world_hooks.h"
#include "roles/role/small_world_fixture.h"
#include "support/kept.h"
#include "support/test_env.h"
#include "world/objects/handle_table.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace {

class RoleTest : public vtest::TempDirTest, protected small_world::SmallWorld {
protected:
    // The base class's SetUp runs first because the table is written into Dir(), its temporary
    // directory.
    void SetUp() override {
        TempDirTest::SetUp();
        InstallRoleHooks();
        // Column 8: the idle fidgets, the first item the plain stand.
        ASSERT_TRUE(datagen::WriteTable(Dir() + "Role.txt", {{"Name", "Id"},
                                         {"Hero", "1", "", "", "", "", "", "", "0*40*80"},
                                         {"Solo", "2", "", "", "", "", "", "", "40"},
                                         // Column 27: a role that can be thrown leaves the world when it dies.
                                         {"Guard", "7", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                          "", "", "", "", "", "", "", "", "", "", "1"}}));
        // A result of 1 is taken as success. AddRole later finds models by the Id column, so model
        // 99 has no row.
        ASSERT_EQ(g_RoleMdlTable.Load("Role.txt", 1, 1, 1), 1);
        // The grid is 6 x 6 cells, indexed 0 to 5, which is why placeNear(100, 100) ends on cell
        // (5, 5).
        CreateWorld(6, 6);
    }
    // The world is destroyed before the model table it was built from is cleared.
    void TearDown() override {
        DestroyWorld();
        g_RoleMdlTable.Clear();
        TempDirTest::TearDown();
    }
    // A cell keeps only the low 16 bits of a handle, so the tests compare against m_Handle &
    // 0xFFFF, and kNoObj when the cell is empty.
    uint16_t Occupant(int x, int y) { return m_Grid->GetCell(x, y)->m_Occupant; }

    vtest::Kept<g_WorldHooks, g_SceneHooks> m_Hooks;
};

TEST_F(RoleTest, ClassesTakeTheirCellAndStand) {
    // In these calls a fourth argument of 1 gives the player's class and 0 gives the AI class, as
    // the casts below check.
    CGameObj* hero = m_Mng->AddRole(1, 2, 3, 1, 0, 0, -1, -1);
    CGameObj* guard = m_Mng->AddRole(7, 4, 4, 0, 0, 0, -1, -1);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(guard, nullptr);
    EXPECT_NE(dynamic_cast<CRole60*>(hero), nullptr);
    EXPECT_EQ(hero->m_Kind, 60);
    EXPECT_EQ(hero->m_DataId, 1);
    EXPECT_NE(dynamic_cast<CAiRole*>(guard), nullptr);
    EXPECT_EQ(guard->m_Kind, 40);
    EXPECT_EQ(std::string(guard->GetName()), "Guard");
    // Both can walk paths: the player's long ones, the others' short.
    EXPECT_EQ(static_cast<CRole60*>(hero)->m_PathCapacityWanted, 500);
    // Point 300 lies inside the capacity of 500, just as point 30 lies inside the AI role's 50.
    EXPECT_NE(static_cast<CRole60*>(hero)->GetPathPoint(300), nullptr);
    EXPECT_EQ(static_cast<CAiRole*>(guard)->m_PathCapacityWanted, 50);
    EXPECT_NE(static_cast<CAiRole*>(guard)->GetPathPoint(30), nullptr);
    // A role stands at the centre of its 64-unit cell: cell (2, 3) gives (160, 224).
    EXPECT_EQ(hero->m_X, 2 * 64 + 32);
    EXPECT_EQ(hero->m_Y, 3 * 64 + 32);
    EXPECT_EQ(Occupant(2, 3), hero->m_Handle & 0xFFFF);
    EXPECT_EQ(Occupant(4, 4), guard->m_Handle & 0xFFFF);
    EXPECT_EQ(m_Mng->m_Roles.GetCount(), 2);
    // One full manager pass must leave a standing role where it was.
    m_Mng->Update();
    m_Mng->UpdateActions();
    EXPECT_EQ(hero->m_X, 2 * 64 + 32) << "a role stands";
    EXPECT_EQ(m_Mng->AddRole(99, 1, 1, 0, 0, 0, -1, -1), nullptr) << "no model row";
}

TEST_F(RoleTest, PlaceNearTurnDieAndOrders) {
    CGameObj* hero = m_Mng->AddRole(1, 2, 3, 1, 0, 0, -1, -1);
    CGameObj* guard = m_Mng->AddRole(7, 4, 4, 0, 0, 0, -1, -1);
    ASSERT_TRUE(hero && guard);
    // Onto the guard's cell: the nearest free cell instead, the old cell let go.
    ASSERT_EQ(g_SceneHooks.placeNear(hero, 4, 4, 0), 1);
    // The cell is encoded as x * 100 + y, so 404 stands for cell (4, 4).
    EXPECT_NE(hero->m_X / 64 * 100 + hero->m_Y / 64, 404);
    EXPECT_EQ(Occupant(hero->m_X / 64, hero->m_Y / 64), hero->m_Handle & 0xFFFF);
    EXPECT_EQ(Occupant(2, 3), kNoObj);
    EXPECT_EQ(Occupant(4, 4), guard->m_Handle & 0xFFFF);
    // Far off the map: clamped into it.
    ASSERT_EQ(g_SceneHooks.placeNear(hero, 100, 100, 0), 1);
    EXPECT_EQ(hero->m_X / 64, 5);
    EXPECT_EQ(hero->m_Y / 64, 5);

    g_SceneHooks.setDirection(hero, 9);
    EXPECT_EQ(static_cast<CRole*>(hero)->GetFacing8(), 1);

    // A non-empty queued order is set first so the test shows that order() clears it even when it
    // refuses the order.
    static_cast<CRole*>(guard)->m_QueuedOrder[0] = 3;
    g_SceneHooks.order(guard, 13, 1, 2, 3);
    auto* g = static_cast<CRole*>(guard);
    EXPECT_EQ(g->m_QueuedOrder[0], -1);
    EXPECT_EQ(g->HasState(kStateAlerted), 0) << "no scene is current: the client side refuses orders";

    // The handle is saved because the next Update deletes the guard, and after that only Resolve
    // on the handle may be used.
    const ObjHandle h = guard->m_Handle;
    g_SceneHooks.die(guard, 1, 0);
    EXPECT_EQ(g_WorldHooks.isRoleDead(guard), 1);
    EXPECT_EQ(Occupant(4, 4), kNoObj);
    g_SceneHooks.die(guard, 2, 0);
    EXPECT_EQ(g->m_DeathMode, 1) << "a dead role dies once";
    m_Mng->Update();
    EXPECT_EQ(m_Table->Resolve(h), nullptr) << "the removed role is deleted by the next pass";
    // The count drops from 2 to 1, leaving only the hero.
    EXPECT_EQ(m_Mng->m_Roles.GetCount(), 1);
}

// Standing updates until the player's role first fidgets; -1 when it does
// not within the limit.
int TicksToFidget(CRole60* r, int limit) {
    // Ticks are counted from 1, so the result equals the number of Update calls. An m_SpecialAnim
    // of -1 means that no fidget is playing.
    for (int t = 1; t <= limit; ++t) {
        r->Update();
        if (r->m_SpecialAnim != -1) return t;
    }
    return -1;
}

TEST_F(RoleTest, ThePlayersRoleFidgetsOnlyWithAChoiceOfAnimations) {
    int x = 0;
    for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
        plat::SRand(seed);
        // ++x puts each seed's hero on a fresh cell, (1, 1) to (4, 1), so no two heroes share a
        // cell.
        auto* hero = dynamic_cast<CRole60*>(m_Mng->AddRole(1, ++x, 1, 1, 0, 0, -1, -1));
        ASSERT_NE(hero, nullptr);
        // The first countdown is drawn from [280, 560).
        EXPECT_GE(hero->m_FidgetCountdown, 280);
        EXPECT_LT(hero->m_FidgetCountdown, 560);
        const int first = hero->m_FidgetCountdown;
        // The fidget lands on exactly the tick the first countdown named.
        EXPECT_EQ(TicksToFidget(hero, 600), first) << "seed " << seed;
        // Item 0 is the plain stand: a fidget is item 1 or 2, plus the facing.
        const int32_t a = hero->m_SpecialAnim;
        // Hero's items are 0, 40 and 80, so a fidget starts at 40 or 80, and the facing adds less
        // than 16.
        EXPECT_TRUE((a >= 40 && a < 56) || (a >= 80 && a < 96)) << a;
        // After a fidget the countdown is redrawn from the lower range [168, 448).
        EXPECT_GE(hero->m_FidgetCountdown, 168);
        EXPECT_LT(hero->m_FidgetCountdown, 448);
    }
    auto* solo = dynamic_cast<CRole60*>(m_Mng->AddRole(2, 3, 3, 1, 0, 0, -1, -1));
    ASSERT_NE(solo, nullptr);
    // Solo has the single item 40 and so no choice of animation: it never fidgets, even in 2000
    // ticks.
    EXPECT_EQ(TicksToFidget(solo, 2000), -1);
}

TEST_F(RoleTest, ABusyPlayersRoleRewindsItsFidgetCountdown) {
    auto* hero = dynamic_cast<CRole60*>(m_Mng->AddRole(1, 1, 1, 1, 0, 0, -1, -1));
    ASSERT_NE(hero, nullptr);
    hero->m_FidgetCountdown = 290;
    for (int t = 0; t < 20; ++t) hero->Update();
    // A plain standing role counts down by one each Update: 290 less 20 gives 270.
    EXPECT_EQ(hero->m_FidgetCountdown, 270);
    hero->m_RoleBits |= kRoleBitStand;
    // The next draw is scripted to 100. Because 270 is below 280, the countdown is redrawn, and
    // 380 is 280 plus that draw.
    plat::ScriptRand({100});
    hero->Update();
    EXPECT_EQ(hero->m_FidgetCountdown, 380) << "redrawn below 280";
    hero->Update();
    // At 280 or more the busy role neither redraws nor counts down.
    EXPECT_EQ(hero->m_FidgetCountdown, 380) << "kept at 280 or more";
    // The empty script returns the random source to normal draws for later tests.
    plat::ScriptRand({});
}

// The class-bit casts answer as dynamic_cast does, for objects that are
// no actor, an actor that is no role, roles, and a role in its own
// class's destructor.
TEST_F(RoleTest, ClassBitCastsAnswerAsDynamicCast) {
    struct Plain : CMapObj {
        // The kind alone must not make a role, so the casts cannot go by m_Kind.
        Plain() { m_Kind = 60; }  // a role's kind, but no actor
    };
    struct Watched : CAiRole {
        // Records whether both casts still succeed while the derived destructor runs.
        ~Watched() override { seenAsRole = AsRole(this) != nullptr && AsActor(this) != nullptr; }
        bool& seenAsRole;
        explicit Watched(bool& seen) : seenAsRole(seen) {}
    };
    Plain plain;
    CActor actor;
    CRole role;
    CAiRole ai;
    // nullptr is included so that both casts must also return null for a null object.
    for (CGameObj* o : std::initializer_list<CGameObj*>{&plain, &actor, &role, &ai, nullptr}) {
        EXPECT_EQ(AsRole(o), dynamic_cast<CRole*>(o));
        EXPECT_EQ(AsActor(o), dynamic_cast<CActor*>(o));
        const CGameObj* c = o;
        EXPECT_EQ(AsRole(c), dynamic_cast<const CRole*>(c));
    }
    bool seen = false;
    delete new Watched(seen);
    EXPECT_TRUE(seen);
}

} // namespace
