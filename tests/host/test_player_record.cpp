// The host's record hooks: the local record answers only while the client
// controls a role (its selection's own role), and the world's questions about it (followers, sheet value,
// item skills, flags, portals) reach the record.
#include <gtest/gtest.h>

#include <string>

#include "client/recording_client.h"
#include "client/selection.h"
#include "core/directories.h"
#include "core/msg_lists.h"
#include "core/txt_table.h"
#include "datagen/demo_data.h"
#include "platform/window.h"
#include "roles/role/role.h"
#include "roles/role/role_world_hooks.h"
#include "support/test_env.h"
#include "world/buildings/bld.h"
#include "world/objects/handle_table.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "host/game_host.h"
#include "host/host_fixture.h"
#include "host/player_record.h"
#include "roles/role_hooks.h"
#include "scenario/fresh.h"
#include "world/map/line_walk.h"
#include "world/objects/game_obj.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_hooks.h"

namespace test_player_record {

// Fixture without the demo data. It installs the host's scene hooks, replaces the global host with
// a fresh one and gives it a new local record; each test builds its client by hand.
class PlayerRecordHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallHostSceneHooks();
        g_GameHost = CGameHost{};
        g_LocalPlayerRecord = NewPlayerRecord();
    }
    void TearDown() override {
        // ReleaseRole checks m_pClient, because a test may never create a client.
        ReleaseRole();
        g_GameHost.Shutdown();
        m_Hooks.GiveBack();
    }
    // The client's own role: a bare role of data id `dataId` in a world
    // of the client's, taken into its selection.
    void ControlRole(int32_t dataId) {
        m_Hero.m_Kind = 60;
        m_Hero.m_DataId = dataId;
        // The hero is attached with 9, the same value placed in the selection's m_Own.
        m_Hero.m_Handle = m_ClientWorld.m_pHandles->Attach(&m_Hero, 9);
        g_GameHost.m_pClient->m_pWorld = &m_ClientWorld;
        g_GameHost.m_pClient->m_pSelection->m_Own = 9;
    }
    void ReleaseRole() {
        if (g_GameHost.m_pClient) g_GameHost.m_pClient->m_pWorld = nullptr;
        // The world and the role are fixture members, so only the handle is freed; neither is
        // deleted.
        m_ClientWorld.m_pHandles->Free(m_Hero.m_Handle, &m_Hero);
    }
    CWorld m_ClientWorld;
    CRole m_Hero;
    vtest::KeptHookTables m_Hooks;
};

TEST_F(PlayerRecordHooksTest, TheLocalRecordAnswersWhileTheClientControlsARole) {
    EXPECT_EQ(GetLocalPlayerRecord(), nullptr) << "no client";
    g_GameHost.CreateClient(0);
    // Each missing piece on its own gives null: no client, no own role, or a role whose data id is
    // -1. A data id of 1 gives the local record.
    EXPECT_EQ(g_RoleHooks.getLocalPlayerRecord(), nullptr) << "no own role";
    ControlRole(-1);
    EXPECT_EQ(g_RoleHooks.getLocalPlayerRecord(), nullptr) << "a role without a record";
    m_Hero.m_DataId = 1;
    EXPECT_EQ(g_RoleHooks.getLocalPlayerRecord(), g_LocalPlayerRecord);
    ReleaseRole();
    EXPECT_EQ(g_RoleHooks.getLocalPlayerRecord(), nullptr) << "the role gone";
    // GetPlayerRecord maps data id 1 to the local record and -1 to none.
    EXPECT_EQ(GetPlayerRecord(-1), nullptr);
    EXPECT_EQ(GetPlayerRecord(1), g_LocalPlayerRecord);
}

TEST_F(PlayerRecordHooksTest, FollowersSheetValuesFlagsAndPortalsReachTheRecord) {
    g_GameHost.CreateClient(0);
    ControlRole(1);
    CGameObj follower;
    // 7 | 3 << 15 is 0x18007 and 7 | 1 << 15 is 0x8007. Both have low 16 bits of 0x8007, so the
    // follower check must compare more than the low 16 bits.
    follower.m_Handle = 7u | (3u << 15);
    follower.m_DataId = -1;
    CGameObj stranger;
    stranger.m_Handle = 7u | (1u << 15);  // the same low 16 bits
    g_LocalPlayerRecord->m_Followers.push_back({follower.m_Handle, 1});
    EXPECT_EQ(g_GridSearchHooks.isPlayerFollower(&follower), 1);
    EXPECT_EQ(g_GridSearchHooks.isPlayerFollower(&stranger), 0);
    // The sheet value follows the data id: 0 for the follower with data id -1, and 1 for the
    // stranger once its data id is 1.
    EXPECT_EQ(g_WorldHooks.getRoleSheetValue(&follower), 0u);
    stranger.m_DataId = 1;
    EXPECT_EQ(g_WorldHooks.getRoleSheetValue(&stranger), 1u);
    EXPECT_EQ(g_WorldHooks.getItemSkill(5), nullptr) << "no item 5";

    EXPECT_EQ(g_SceneHooks.getFlag(g_LocalPlayerRecord, "missing"), -1);
    // Slot 1 is found by either 55 or 99 and by no other value tried here. Its scene lookup
    // answers 2.
    g_LocalPlayerRecord->m_Portals[1] = {4, 99, 2, 55};
    EXPECT_EQ(g_SceneHooks.findReturnPortal(g_LocalPlayerRecord, 55), 1);
    EXPECT_EQ(g_SceneHooks.findReturnPortal(g_LocalPlayerRecord, 99), 1);
    EXPECT_EQ(g_SceneHooks.findReturnPortal(g_LocalPlayerRecord, 56), -1);
    EXPECT_EQ(g_SceneHooks.getReturnPortalScene(g_LocalPlayerRecord, 1), 2);
    // Closing slot 1 makes 55 unknown again.
    g_SceneHooks.closeReturnPortal(g_LocalPlayerRecord, 1);
    EXPECT_EQ(g_SceneHooks.findReturnPortal(g_LocalPlayerRecord, 55), -1);
    // setRoleRef stores 3 as the record's scene id.
    g_SceneHooks.setRoleRef(g_LocalPlayerRecord, 3, 77);
    EXPECT_EQ(g_SceneHooks.getRecordSceneId(g_LocalPlayerRecord), 3);
    g_SceneHooks.setDead(g_LocalPlayerRecord, 1);
    EXPECT_EQ(g_SceneHooks.isLocalPlayerDead(), 1);
}

// Fixture over the demo host whose Step returns null when the host has no client.
class PlayerRecordPortalTest : public vtest::DemoHostTest {
protected:
    CScene* Step() {
        g_GameHost.FrameStep();
        return g_GameHost.m_pClient ? g_GameHost.m_pClient->GetScene() : nullptr;
    }
};

TEST_F(PlayerRecordPortalTest, AReturnPortalJoinsTheFieldToTheParkedReviveSceneAndCloses) {
    plat::UseHeadlessBackend();
    ASSERT_EQ(g_GameHost.Start(nullptr), 1);
    CScene* start = Step();
    ASSERT_NE(start, nullptr);
    CRoleData* record = g_LocalPlayerRecord;
    g_GameHost.m_pServer->EnterScene("Field", 0, 0, start, record->m_RoleHandle, 0);
    CScene* field = Step();
    ASSERT_NE(field, nullptr);
    ASSERT_STREQ(field->GetName(), "Field");
    // Start is parked, so the portal must reach into an inactive scene.
    ASSERT_EQ(start->m_Active, 0);

    // Opening slot 0 returns 1 and fills the slot with both scenes and both gate handles.
    ASSERT_EQ(record->OpenReturnPortal(0), 1);
    const ReturnPortal p = record->m_Portals[0];
    EXPECT_EQ(p.nearScene, field->m_Id);
    EXPECT_EQ(p.farScene, start->m_Id);
    auto* nearGate = dynamic_cast<CPortalBld*>(field->m_pWorld->m_pHandles->Resolve(p.nearGate));
    auto* farGate = dynamic_cast<CPortalBld*>(start->m_pWorld->m_pHandles->Resolve(p.farGate));
    ASSERT_NE(nearGate, nullptr);
    ASSERT_NE(farGate, nullptr);
    // The far gate stands at 20, 24 in Start.
    EXPECT_EQ(farGate->GetDesc()->m_X, 20);
    EXPECT_EQ(farGate->GetDesc()->m_Y, 24);
    EXPECT_EQ(nearGate->m_Value, p.farGate) << "each gate leads to the other";
    EXPECT_EQ(farGate->m_Value, p.nearGate);
    EXPECT_EQ(record->FindReturnPortal(p.nearGate), 0);
    EXPECT_EQ(g_CurScene, field) << "the current scene is put back";

    // Closing the portal marks both gates removed and makes the near gate's handle unknown to the
    // record.
    record->CloseReturnPortal(0);
    EXPECT_NE(nearGate->m_Removed, 0u);
    EXPECT_NE(farGate->m_Removed, 0u);
    EXPECT_EQ(record->FindReturnPortal(p.nearGate), -1);
    // One more frame runs with both gates marked removed.
    Step();
}

} // namespace test_player_record
