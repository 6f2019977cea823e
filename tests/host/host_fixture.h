#pragma once
// A game host over the demo data set: the tables a new game reads loaded,
// the roles' and the host's hooks installed, and all of it put back after.
#include <gtest/gtest.h>

#include <string>

#include "core/directories.h"
#include "core/msg_lists.h"
#include "core/txt_table.h"
#include "datagen/demo_data.h"
#include "gfx/res_lib.h"
#include "host/game_host.h"
#include "host/player_record.h"
#include "platform/audio.h"
#include "platform/msgbox.h"
#include "roles/role/role.h"
#include "roles/role/role_world_hooks.h"
#include "scenario/fresh.h"
#include "sound/sound_play.h"
#include "support/test_env.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_hooks.h"

namespace vtest {

class DemoHostTest : public TempDirTest {
protected:
    // What a fixture needs beyond the tables every game reads: set in its
    // constructor.
    bool m_LoadResources = false;  // the resource list (images of the world)
    bool m_LoadBeasties = false;   // the creatures' table

    void SetUp() override {
        TempDirTest::SetUp();
        datagen::DemoOptions options;
        options.music = false;
        std::string error;
        ASSERT_TRUE(datagen::WriteDemoDataSet(Dir(), options, &error)) << error;
        SetProgramDirectory(0);
        if (m_LoadResources) {
            ASSERT_EQ(g_ResList.Init("Zy\\idx.lib"), 1);
        }
        ASSERT_EQ(g_RoleMdlTable.Load("mb\\Role.txt", 1, 1, 1), 1);
        if (m_LoadBeasties) {
            ASSERT_EQ(g_BeastieMdlTable.Load("mb\\BeastieMdl.txt", 1, 1, 1), 1);
        }
        ASSERT_EQ(g_ScnInfoMdl.Load("mb\\ScnInfo.txt", 1, 1, 1), 1);
        ASSERT_EQ(g_ScnSoundMdl.Load("mb\\ScnSoundMdl.txt", 0, 1, 1), 1);
        // A new game enters the revive scene of its act.
        ASSERT_EQ(g_ActMdlTable.Load("mb\\ActMdl.txt", 1, 1, 1), 1);
        // The sound table, as start-up loads it, on the silent mixer: the
        // scenes' sounds load and play as in the game.
        plat::SetAudioDeviceFactory([] { return std::make_unique<plat::NullAudioDevice>(); });
        ASSERT_EQ(InitSound((std::string(GetProgramDirectory()) + "SY\\").c_str(), nullptr), 1);
        InstallRoleHooks();
        InstallHostSceneHooks();
        g_GameHost = CGameHost{};
        g_ClientMsgList.RemoveAll();
        g_ServerCmdList.RemoveAll();
        plat::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        g_GameHost.Shutdown();
        g_ClientMsgList.RemoveAll();
        g_ServerCmdList.RemoveAll();
        g_RoleMdlTable.Clear();
        if (m_LoadBeasties) g_BeastieMdlTable.Clear();
        g_ScnInfoMdl.Clear();
        g_ScnSoundMdl.Clear();
        g_ActMdlTable.Clear();
        if (m_LoadResources) g_ResList.Destroy();
        ReleaseSoundState();
        TempDirTest::TearDown();
    }
    KeptHookTables m_Hooks;
};

} // namespace vtest
