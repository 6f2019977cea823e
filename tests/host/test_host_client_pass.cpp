// The client's pass of a running game on the demo data: the flying
// creatures, which move only in the objects' second pass, fly.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "client/recording_client.h"
#include "core/directories.h"
#include "core/msg_lists.h"
#include "core/txt_table.h"
#include "datagen/demo_data.h"
#include "gfx/res_lib.h"
#include "host/game_host.h"
#include "host/host_fixture.h"
#include "host/player_record.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "roles/role/role.h"
#include "roles/role/role_world_hooks.h"
#include "support/test_env.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"
#include "world/sky/game_clock.h"

namespace {

// Fixture over the demo host that also asks for resources and beasties and seeds the random
// generator, so the creatures' flight repeats from run to run.
class HostClientPassTest : public vtest::DemoHostTest {
protected:
    HostClientPassTest() {
        // Set in the constructor, which gtest runs before SetUp, so the flags are already in place
        // when DemoHostTest::SetUp runs.
        m_LoadResources = true;
        m_LoadBeasties = true;
    }
    void SetUp() override {
        DemoHostTest::SetUp();
        // A fixed seed of 5 makes every run take the same random choices.
        plat::SRand(5);
    }
    void TearDown() override {
        // The clock and the random state are reset before the base teardown, so tests that run
        // later start from their defaults.
        ResetGameClock();
        plat::ResetRand();
        DemoHostTest::TearDown();
    }
};

TEST_F(HostClientPassTest, FlyingCreaturesOfStartFlyInTheRunningGame) {
    ASSERT_EQ(g_GameHost.Start(nullptr), 1);
    g_GameHost.FrameStep();
    CScene* start = g_GameHost.m_pClient->GetScene();
    ASSERT_NE(start, nullptr);
    std::map<ObjHandle, CGamePoint> placed;
    for (CObjNode* n = start->m_pWorld->m_ObjMng.m_Creatures.Head(); n; n = n->Next()) {
        const auto* obj = static_cast<CGameObj*>(n);
        // Only creatures of kind 4 are recorded, keyed by handle, with their position after the
        // first frame.
        if (obj->m_Kind == 4) placed[obj->m_Handle] = CGamePoint{obj->m_X, obj->m_Y};
    }
    ASSERT_FALSE(placed.empty()) << "the demo's Start has flying creatures";
    // 300 frames give the creatures time to move. The scene must still be the same afterwards, so
    // the saved handles resolve in its world.
    for (int i = 0; i < 300; ++i) g_GameHost.FrameStep();
    ASSERT_EQ(g_GameHost.m_pClient->GetScene(), start);
    int moved = 0;
    for (const auto& [handle, at] : placed) {
        // Each object is looked up again by its handle rather than kept as a pointer across the
        // frames.
        const CGameObj* obj = start->m_pWorld->m_pHandles->Resolve(handle);
        ASSERT_NE(obj, nullptr);
        if (obj->m_X != at.x || obj->m_Y != at.y) ++moved;
    }
    // One creature that moved is enough to pass; creatures that stayed put do not fail the test.
    EXPECT_GT(moved, 0) << "of " << placed.size() << " flying creatures";
    // The sound system is not started here: the buildings' looping sounds,
    // which the client starts with its world, cannot load.
    for (const auto& box : plat::RecordedMessageBoxes())
        EXPECT_EQ(box.text.rfind("LoadOneSound", 0), 0u) << box.text;
}

} // namespace
