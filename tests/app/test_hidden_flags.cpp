// The input line's command words reach the game object: both flags start
// clear (a new game's script line is closed), the first also switches
// developer mode on; the scene's random "1-6s" notice reads a flag of its
// own, set from the start, which neither word touches.
#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/sequences.h"
#include "host/game_host.h"
#include "roles/record/record_hooks.h"
#include "roles/role_hooks.h"
#include "scenario/fresh.h"
#include "ui/panels/jm_mng.h"
#include "ui/title/jm_settings.h"
#include "ui/talk/talk_hooks.h"
#include "world/scene/scene_hooks.h"

namespace {

TEST(HiddenFlags, StartAsTheGameObjectSaysAndTheWordsSetThemWithDeveloperMode) {
    CGameMain fresh;
    EXPECT_EQ(fresh.HiddenModeFlag1, 0);
    EXPECT_EQ(fresh.HiddenModeFlag2, 0);
    EXPECT_EQ(fresh.m_SceneNoticeQuiet, 1);
    EXPECT_EQ(fresh.m_DevMode, 0);

    // Everything the install touches comes back after the test.
    const vtest::KeptHookTables kept;
    InstallUiHooks();
    ASSERT_NE(g_TalkHooks.setHiddenFlag, nullptr);
    ASSERT_NE(g_SceneHooks.isNoticeFlagSet, nullptr);
    const int32_t keep[4] = {g_GameMain.HiddenModeFlag1, g_GameMain.HiddenModeFlag2, g_GameMain.m_DevMode,
                             g_GameMain.m_SceneNoticeQuiet};
    g_GameMain.HiddenModeFlag1 = g_GameMain.HiddenModeFlag2 = g_GameMain.m_DevMode = 0;
    g_GameMain.m_SceneNoticeQuiet = 1;
    EXPECT_EQ(g_TalkHooks.getHiddenFlag(1), 0);
    EXPECT_EQ(g_TalkHooks.getHiddenFlag(2), 0);
    EXPECT_EQ(g_SceneHooks.isNoticeFlagSet(), 1);
    g_GameMain.m_SceneNoticeQuiet = 0;
    EXPECT_EQ(g_SceneHooks.isNoticeFlagSet(), 0);
    g_TalkHooks.setHiddenFlag(2);
    EXPECT_EQ(g_SceneHooks.isNoticeFlagSet(), 0) << "the word opens the script line only";
    EXPECT_EQ(g_TalkHooks.getHiddenFlag(2), 1);
    EXPECT_EQ(g_GameMain.m_DevMode, 0);
    g_TalkHooks.setHiddenFlag(1);
    EXPECT_EQ(g_GameMain.HiddenModeFlag1, 1);
    EXPECT_EQ(g_GameMain.m_DevMode, 1);
    g_GameMain.HiddenModeFlag1 = keep[0];
    g_GameMain.HiddenModeFlag2 = keep[1];
    g_GameMain.m_DevMode = keep[2];
    g_GameMain.m_SceneNoticeQuiet = keep[3];
    ResetTalkHooks();
}

} // namespace
