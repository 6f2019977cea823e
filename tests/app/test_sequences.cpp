// The UI-screen sequences around the game states, the game's life through
// the host, and the loading-time log.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "client/recording_client.h"
#include "core/msg_lists.h"
#include "app/sequences.h"
#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/demo_data.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/view_tracker.h"
#include "world/sky/weather.h"
#include "world/scene/world_hooks.h"
#include "roles/role_hooks.h"
#include "ui/title/jm_settings.h"

namespace {

// Fixture that drives the game's state machine through Step and ChangeState, with the client
// keeping every packet it receives so tests can inspect them.
class SequenceTest : public GameMainTest {
protected:
    void SetUp() override {
        GameMainTest::SetUp();
        SetKeepReceived(1);  // the tests read the client's packet log
    }
    void TearDown() override {
        SetKeepReceived(0);
        // The host is shut down and both message lists emptied here; otherwise a test that leaves
        // a game running would hand the next test a live server and client and pending messages.
        g_GameHost.Shutdown();
        g_ClientMsgList.RemoveAll();
        g_ServerCmdList.RemoveAll();
        GameMainTest::TearDown();
    }
    // Steps at most ten times while the requested state differs from the current one, so a state
    // that never settles cannot hang the test; callers catch that case with their own assert on
    // m_CurState.
    void Settle() {
        for (int i = 0; i < 10 && g_GameMain.m_ReqState != g_GameMain.m_CurState; ++i) g_GameMain.Step();
    }
};

TEST_F(SequenceTest, EnteringTheGameStartsOnEmptyListsAndPacketsFlow) {
    // The demo world and its tables, and the scenes' hooks, as start-up
    // leaves them.
    datagen::DemoOptions options;
    options.sounds = options.music = false;
    ASSERT_TRUE(datagen::WriteDemoDataSet(Dir(), options, nullptr));
    SetProgramDirectory(0);
    LoadGameTables();
    ASSERT_GT(g_RoleMdlTable.GetRowCount(), 0);
    ASSERT_GT(g_ScnInfoMdl.GetRowCount(), 0);
    const vtest::KeptHookTables kept;
    InstallSceneHooks();
    StandIn(GS_TITLE);
    // A client packet whose first byte is 2 and a server command are queued while still on the
    // title; entering the game must discard both, which the zero counts and a first received byte
    // of 1 confirm.
    const uint8_t stale[3] = {2, 1, 0};
    PostClientMessage(stale, 3);
    PostServerCommand("#CreateClient 1 2 3", 0);
    g_GameMain.m_ReqState = GS_INGAME;
    Settle();
    ASSERT_EQ(g_GameMain.m_CurState, GS_INGAME);
    EXPECT_EQ(g_ClientMsgList.GetCount(), 0);
    EXPECT_EQ(g_ServerCmdList.GetCount(), 0);
    ASSERT_NE(g_GameHost.m_pServer, nullptr);
    ASSERT_NE(g_GameHost.m_pClient, nullptr);
    // One logic tick runs the host: the scene joins the client.
    g_GameMain.Step();  // the tick routine's first call sets its time
    // 35 ms is enough for one logic tick to fall due, as the clock-jump test shows, so the second
    // Step runs the host once.
    Clock().Advance(35);
    g_GameMain.Step();
    CRecordingClient* c = g_GameHost.m_pClient;
    ASSERT_GE(c->m_Received.size(), 2u) << "join and clock (then the scene's first weather, if any)";
    EXPECT_EQ(c->m_Received[0].bytes[0], 1) << "the stale packet never arrived";
    EXPECT_EQ(c->m_Received[1].bytes[0], 11);
    EXPECT_EQ(c->IsActive(), 1);
    const std::string log = Log();
    // Comparing the two find positions checks that the title's JM_BeginIn finished before the
    // game's strategy began.
    EXPECT_LT(log.find("End JM_BeginIn()\n"), log.find("BeforeStrategy() Begin\n"));
    // Host control 13/1 deactivates the client: the game is inactive and no
    // frame is presented, until the next own-player packet.
    const uint8_t off[2] = {13, 1};
    c->HandlePacket(off, 2);
    EXPECT_EQ(g_GameMain.IsClientInactive(), 1);
    // Three due ticks follow; an unchanged frame count shows that none of them drew while the
    // client was inactive.
    const auto drawn = g_GameMain.m_FramesDrawn;
    for (int i = 0; i < 3; ++i) {
        Clock().Advance(35);
        g_GameMain.Step();
    }
    EXPECT_EQ(g_GameMain.m_FramesDrawn, drawn);
    g_GameHost.Shutdown();
}

// A scene that puts the client's light back (a role of the client died)
// reaches the client's weather.
TEST_F(SequenceTest, ScenesPutTheClientsLightBack) {
    // Restores the hook tables when the test ends, since InstallSceneHooks replaces entries in
    // them.
    const vtest::KeptHookTables kept;
    StandIn(GS_TITLE);
    g_GameMain.m_ReqState = GS_INGAME;
    Settle();
    InstallSceneHooks();
    ASSERT_NE(g_GameHost.m_pClient, nullptr);
    CWeather* weather = g_GameHost.m_pClient->m_pWeather;
    ASSERT_NE(weather, nullptr);
    // Level 9 forces the light; leaving through the tracker must clear the forcing to -1 and put
    // the light back to its default.
    weather->SetLevel(9);
    ASSERT_EQ(weather->m_Forced, 9);
    CViewTracker tracker;
    tracker.OnRoleLeaves();
    EXPECT_EQ(weather->m_Forced, -1);
    EXPECT_EQ(weather->m_Light, weather->m_Default);
}

TEST_F(SequenceTest, LeavingTheGameDropsTheClientAndTheTitleClosesTheRest) {
    StandIn(GS_TITLE);
    g_GameMain.m_ReqState = GS_INGAME;
    Settle();
    ASSERT_NE(g_LocalPlayerRecord, nullptr);
    // GS_DEAD is the step between: the client goes, but the server and the local player record
    // stay until the title is entered.
    g_GameMain.ChangeState(GS_DEAD);
    EXPECT_EQ(g_GameHost.m_pClient, nullptr) << "AfterStrategy destroys the client";
    EXPECT_NE(g_GameHost.m_pServer, nullptr) << "the server stays";
    EXPECT_NE(g_LocalPlayerRecord, nullptr);
    g_GameMain.ChangeState(GS_TITLE);
    EXPECT_EQ(g_GameHost.m_pServer, nullptr);
    EXPECT_EQ(g_LocalPlayerRecord, nullptr);
    const std::string log = Log();
    const char* order[] = {"End JM_EndIn()\n", "AfterStrategy()  End\n", "End JM_BeginDead()\n",
                           "End JM_EndDead()\n", "Begin JM_BeginOut()\n", "End JM_BeginOut()\n"};
    // Each search starts where the previous line was found, so the lines must appear in exactly
    // this order, with anything allowed between them.
    size_t at = 0;
    for (const char* line : order) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << log;
    }
}

TEST_F(SequenceTest, OnlyTheFirstTitleAsksForTheIntroMovie) {
    // With the flag set, the first Step turns the title request into a movie request and clears
    // the flag, so the title itself has not begun yet.
    g_IntroMoviePending = 1;
    StandIn(GS_STARTUP);
    g_GameMain.m_ReqState = GS_TITLE;
    g_GameMain.Step();
    EXPECT_EQ(g_GameMain.m_ReqState, GS_MOVIE);
    EXPECT_EQ(g_IntroMoviePending, 0);
    EXPECT_EQ(Count(Log(), "LogAVI\n"), 1);
    EXPECT_EQ(Count(Log(), "Begin JM_BeginOut()\n"), 0);
    g_GameMain.Step();  // enter 6
    g_GameMain.Step();  // no movie file: finished at once
    g_GameMain.Step();  // back to 2
    EXPECT_EQ(g_GameMain.m_CurState, GS_TITLE);
    EXPECT_EQ(Count(Log(), "Begin JM_BeginOut()\n"), 1);
    // Leaving the title and entering it again runs JM_BeginOut a second time but asks for no
    // movie, because the flag is already cleared.
    g_GameMain.ChangeState(GS_RUNNING);
    g_GameMain.ChangeState(GS_TITLE);
    EXPECT_EQ(Count(Log(), "LogAVI\n"), 1);
    EXPECT_EQ(Count(Log(), "End JM_BeginOut()\n"), 2);
}

TEST_F(SequenceTest, LoadingLog) {
    // LogLoading(0) starts the timers; each later entry logs the ms since the previous one. Trace:
    // 7 ms to "Map  a.scn", 0 to "  b" (a null name leaves only the gap), 3 to EndLoading, and
    // 7+3=10 for the total; "late" comes after the end and is dropped.
    LogLoading(50, "early");  // before the timers: nothing
    EXPECT_EQ(Log(), "");
    LogLoading(0);
    Clock().Advance(7);
    LogLoading(10, "Map", "a.scn");
    LogLoading(20, nullptr, "b");
    LogLoading(30, "c");
    Clock().Advance(3);
    LogLoading(100);
    LogLoading(30, "late");
    EXPECT_EQ(Log(), "0\t\tBeginLoading\n0\tResMem\n7\t\tMap  a.scn\n0\t\t  b\n0\t\tc\n3\t\tEndLoading\n"
                     "10\t\tAllLoadingTime\n0\tResMem\n");
}

TEST_F(SequenceTest, ClockJumpResynchronisesOncePass) {
    StandIn(GS_TITLE);
    Clock().Advance(35);
    EXPECT_EQ(g_GameMain.TickAndDraw(), 1);
    const int ticks = g_GameMain.m_TickCount;
    // A 5000 ms jump makes the pass return 0 without ticking, and the next 35 ms gives exactly one
    // tick, so the skipped time is never caught up.
    Clock().Advance(5000);
    EXPECT_EQ(g_GameMain.TickAndDraw(), 0) << "one pass resynchronises";
    EXPECT_EQ(g_GameMain.m_TickCount, ticks);
    Clock().Advance(35);
    EXPECT_EQ(g_GameMain.TickAndDraw(), 1);
    EXPECT_EQ(g_GameMain.m_TickCount, ticks + 1) << "no catch-up of the jump";
}

} // namespace

namespace test_sequences {

TEST_F(SequenceTest, TheRolesZoomHooksReachTheGameObject) {
    const vtest::KeptHookTables kept;
    InstallSceneHooks();
    ASSERT_TRUE(g_RoleHooks.adjustZoomTarget && g_RoleHooks.restoreZoomTarget && g_RoleHooks.startScreenEffect);
    // Trace: with the saved zoom at 0.05, adjusting to 0.15 leaves the saved value alone, and
    // restoring sets the target back to 0.05.
    g_GameMain.m_Zoom = 0.0f;
    g_GameMain.m_ZoomTarget = 0.0f;
    g_GameMain.m_SavedZoom = 0.05f;
    g_RoleHooks.adjustZoomTarget(0.15f);
    EXPECT_FLOAT_EQ(g_GameMain.m_ZoomTarget, 0.15f);
    EXPECT_FLOAT_EQ(g_GameMain.m_SavedZoom, 0.05f) << "the current zoom is not saved";
    g_RoleHooks.restoreZoomTarget();
    EXPECT_FLOAT_EQ(g_GameMain.m_ZoomTarget, 0.05f);
}

// A darkening role state dims through one hook and gives the brightness back
// through the other when it ends; without the second the screen stayed dark.
TEST_F(SequenceTest, TheRolesBrightnessHooksDimAndRestoreTheGameObject) {
    const vtest::KeptHookTables kept;
    InstallSceneHooks();
    ASSERT_TRUE(g_RoleHooks.setBrightnessTarget);
    ASSERT_TRUE(g_RoleHooks.resetBrightness) << "nothing gives the brightness back";
    // Dimming sets a target of 0 at step 0.05; the reset hook sets the target back to 1.0 and
    // adopts its own step of 0.1.
    g_RoleHooks.setBrightnessTarget(0.0f, 0.05f);
    EXPECT_EQ(g_GameMain.m_BrightnessTarget, 0.0f);
    g_RoleHooks.resetBrightness(0.1f);
    EXPECT_EQ(g_GameMain.m_BrightnessTarget, 1.0f);
    EXPECT_FLOAT_EQ(g_GameMain.m_BrightnessStep, 0.1f);
}

TEST_F(SequenceTest, TheScriptsMovieAndProgressHooksReachTheGameObject) {
    const vtest::KeptHookTables kept;
    // The progress globals are saved here and put back at the end, because they live on after the
    // test.
    const int32_t keep2 = g_ProgressValue2, keep3 = g_ProgressValue3;
    InstallSceneHooks();
    ASSERT_TRUE(g_RoleHooks.playMovie && g_RoleHooks.setProgressValue && g_RoleHooks.getScreenSize);
    g_ProgressValue2 = g_ProgressValue3 = 0;
    // The first argument picks the global: 2 writes g_ProgressValue2 and leaves the third at 0.
    g_RoleHooks.setProgressValue(2, 126);
    EXPECT_EQ(g_ProgressValue2, 126);
    EXPECT_EQ(g_ProgressValue3, 0);
    g_RoleHooks.setProgressValue(3, 126);
    EXPECT_EQ(g_ProgressValue3, 126);
    g_GameMain.m_ScreenWidth = 800;
    g_GameMain.m_ScreenHeight = 600;
    int32_t w = 0, h = 0;
    g_RoleHooks.getScreenSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The movie path is stored exactly as given, and a movie state is requested.
    g_RoleHooks.playMovie("C:\\GAME\\dhp\\intro.dhp");
    EXPECT_EQ(g_GameMain.m_MoviePath, "C:\\GAME\\dhp\\intro.dhp");
    EXPECT_EQ(g_GameMain.m_ReqState, GS_MOVIE);
    g_ProgressValue2 = keep2;
    g_ProgressValue3 = keep3;
}

} // namespace test_sequences
