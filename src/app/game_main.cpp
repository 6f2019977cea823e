/*
 * Runs CGameMain, the state machine the application loop drives by calling Step repeatedly. Each
 * Step first applies a pending display-mode request, then a pending state change (LeaveState for
 * the old state, EnterState for the new one), and only otherwise does the current state's work:
 * StartApp, TickAndDraw for the playing states, MovieStep or Shutdown. TickAndDraw runs
 * fixed-length logic ticks until it has caught up with the frame clock, then draws the game view,
 * the panels, the gesture trail, the cursor and the overlay, and presents. Other code steers the
 * object by setting m_ReqState, m_ReqDisplayMode and the zoom and brightness targets, which later
 * Steps and ticks move toward. StartApp installs the world hooks that read this object.
 */
#include "app/game_main.h"
#include "world/scene/world_globals.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/display_links.h"
#include "app/links.h"
#include "app/overlay.h"
#include "app/screen.h"
#include "app/sequences.h"
#include "app/startup_config.h"
#include "client/gesture_input.h"
#include "client/player_control.h"
#include "client/recording_client.h"
#include "core/directories.h"
#include "core/frame_globals.h"
#include "core/key_state.h"
#include "core/log.h"
#include "core/msg_lists.h"
#include "core/msg_dispatcher.h"
#include "gfx/color_tables.h"
#include "gfx/effect3d.h"
#include "gfx/mouse_cursor.h"
#include "gfx/res_lib.h"
#include "gfx/role_sprite.h"
#include "gfx/surface.h"
#include "host/game_host.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/window.h"
#include "sound/media_mng.h"
#include "sound/sound_play.h"
#include "ui/panels/jm_mng.h"
#include "world/map/iso_grid.h"
#include "world/scene/world_hooks.h"

CGameMain g_GameMain;
// A reference to this same object, so code that sees only CGameData reads and writes these very
// fields.
CGameData& g_GameData = g_GameMain;
CMouseRecord g_MouseRecord;

namespace {
// Zoom is the fraction of the width and height that DisplayZoomBlit cuts from each side. The
// maximum 0.15 leaves the middle 70% stretched over the screen, and at 0.015 per tick the full
// range takes ten ticks.
constexpr float kZoomMax = 0.15f;
constexpr float kZoomStep = 0.015f;

float ClampZoom(float z) {
    if (z < 0.0f) return 0.0f;
    if (z > kZoomMax) return kZoomMax;
    return z;
}
} // namespace

CGameMain::CGameMain() {
    // Far from the catch-up counter, so no pass before the first map build
    // uses the short limit.
    m_MapBuiltMark = INT32_MIN;
}

CGameMain::~CGameMain() {
    // Still set only when the program ends without Shutdown (tools). The
    // screen is another static and may be gone by now: the display is let
    // go without DisplayDelete, which would look at it.
    delete m_pDisplay;
    m_pDisplay = nullptr;
}

// ---------------------------------------------------------------- states

int CGameMain::Step() {
    if (m_Finished) return 0;
    if (m_ReqDisplayMode != m_CurDisplayMode) {
        // A failed mode change ends the program. Everything is shut down, code 3 and the text are
        // recorded, and m_Finished makes every later call return 0 at once.
        if (!SetDisplayMode(m_ReqDisplayMode, 0)) {
            Shutdown();
            std::snprintf(m_ErrorText, sizeof m_ErrorText, "%s", "Set display mode error.");
            m_ErrorCode = 3;
            WriteLog(kLogFile, "Set display mode error.\n");
            m_Finished = 1;
            return 0;
        }
    }
    // A state change takes a whole Step. The new state's work starts on the next call, after the
    // display request has been checked again; EnterState may set one, as BeforeStrategy does.
    if (m_ReqState != m_CurState) {
        ChangeState(m_ReqState);
        return 1;
    }
    g_MsgDispatcher.DispatchQueued();
    switch (m_CurState) {
    case GS_STARTUP:
        // StartApp returns 2 on success. Anything else leads to shutdown, with the m_ErrorCode
        // that StartApp set.
        m_ReqState = StartApp() == 2 ? GS_TITLE : GS_SHUTDOWN;
        return 1;
    case GS_RUNNING:
    case GS_TITLE:
    case GS_INGAME:
    case GS_DEAD:
        TickAndDraw();
        return 1;
    case GS_SHUTDOWN:
        Shutdown();
        m_Finished = 1;
        // The 0 tells the caller's loop that the program is over.
        return 0;
    case GS_MOVIE:
        MovieStep();
        return 1;
    default:
        return 1;
    }
}

// 0 whenever a request or state work is pending, meaning no wait. Example: m_LogicTimeDone 1000,
// g_TickMs 40, now 1025 gives 15. If the clock reads earlier than m_LogicTimeDone, left exceeds
// g_TickMs and is capped at it.
uint32_t CGameMain::MsUntilDue() {
    if (m_Finished || m_ReqState != m_CurState || m_ReqDisplayMode != m_CurDisplayMode) return 0;
    switch (m_CurState) {
    case GS_RUNNING:
    case GS_TITLE:
    case GS_INGAME:
    case GS_DEAD: {
        if (!m_LogicTimeSet || g_TickMs <= 0) return 0;
        const int64_t left = static_cast<int64_t>(m_LogicTimeDone) + g_TickMs - FrameClockNow();
        if (left <= 0) return 0;
        return static_cast<uint32_t>(left > g_TickMs ? g_TickMs : left);
    }
    case GS_MOVIE:
        // Video frames come from the media pump, whose next frame time the
        // loop does not know: short waits keep them on time.
        return 5;
    default:
        return 0;
    }
}

void CGameMain::ChangeState(int newState) {
    // LeaveState sees both the old and the new state. m_CurState is updated before EnterState
    // runs.
    LeaveState(m_CurState, newState);
    m_CurState = newState;
    EnterState(newState);
}

void CGameMain::LeaveState(int state, int newState) {
    switch (state) {
    case GS_TITLE:
        JM_EndOut();
        break;
    case GS_INGAME:
        // A movie played from the game comes back to it: keep the game.
        if (newState == GS_MOVIE) break;
        JM_EndIn();
        // Destroys the client after the in-game panels end; the host's server part stays.
        AfterStrategy();
        WriteLog(kLogFile, "AfterStrategy()  End\n");
        break;
    case GS_DEAD:
        JM_EndDead();
        break;
    case GS_MOVIE:
        StopMovie();
        break;
    default:
        break;
    }
}

void CGameMain::EnterState(int state) {
    switch (state) {
    case GS_TITLE:
        JM_BeginOut();
        break;
    case GS_INGAME:
        // Nothing of an earlier game may reach the new one. One thread,
        // and no drain runs here, so the lock is not taken.
        g_ServerCmdList.RemoveAll();
        g_ClientMsgList.RemoveAll();
        JM_BeginIn();
        WriteLog(kLogFile, "BeforeStrategy() Begin\n");
        BeforeStrategy();
        WriteLog(kLogFile, "BeforeStrategy() End\n");
        break;
    case GS_DEAD:
        JM_BeginDead();
        break;
    default:
        break;
    }
}

void CGameMain::BeforeStrategy() {
    m_ReqDisplayMode = m_InGameDisplayMode;
    // On failure the request stays pending and the next Step ends the
    // program in order.
    SetDisplayMode(m_InGameDisplayMode, 0);
    // A non-empty m_SaveName loads that save; otherwise the host starts a new game from nothing.
    if (!m_SaveName.empty()) LoadSavedGame(m_SaveName);
    else g_GameHost.Start(nullptr);
}

// The server stays until the title screen shuts the host down.
void CGameMain::AfterStrategy() { g_GameHost.DestroyClient(); }

// ------------------------------------------------------------ frame loop

int CGameMain::GetCatchUpLimit() {
    // The counter is stepped through unsigned arithmetic so that wrapping is defined, and the
    // difference is taken in 64 bits. Within 20 calls of the mark that MarkMapBuilt records, the
    // limit is 200 ms; otherwise it is 1500 ms. Example: mark 500 and call 510 give d=-10 and 200;
    // call 530 gives 1500.
    m_CatchUpCalls = static_cast<int32_t>(static_cast<uint32_t>(m_CatchUpCalls) + 1u);
    const int64_t d = static_cast<int64_t>(m_MapBuiltMark) - m_CatchUpCalls;
    return (d >= -20 && d <= 20) ? 200 : 1500;
}

int CGameMain::TickAndDraw() {
    const int32_t now = FrameClockNow();
    // The first call starts the logic clock at now, so nothing counts as lag.
    if (!m_LogicTimeSet) {
        m_LogicTimeDone = now;
        m_LogicTimeSet = 1;
    }
    int32_t lag = now - m_LogicTimeDone;
    const int limit = GetCatchUpLimit();
    // A lag beyond the limit in either direction, such as 2000 ms after a stall (or 300 ms just
    // after a map build), is dropped. No tick runs, no frame is drawn, and logic time jumps to
    // now.
    if (std::abs(static_cast<int64_t>(lag)) > limit) {
        m_LogicTimeDone = now;
        g_FrameDirty = 0;
        return 0;
    }
    // An inactive window turns frame capture off. An active one whose primary surface is lost
    // forces the current mode to be set again.
    if (!g_AppActive) m_FrameCapture = 0;
    else if (m_pDisplay && DisplayIsPrimaryLost(m_pDisplay)) SetDisplayMode(m_CurDisplayMode, 1);

    // With g_TickMs 40 and a lag of 130, three ticks run and 10 ms carry over. Frame capture
    // allows one tick per call, so every tick gets its own captured frame.
    while (lag >= g_TickMs) {
        RunLogicTick();
        m_LogicTimeDone += g_TickMs;
        lag = now - m_LogicTimeDone;
        g_FrameDirty = 1;
        if (m_FrameCapture) break;
    }

    if (g_FrameDirty != 1 || !g_AppActive) return 1;
    // While the loading window is shown, StepLoadingWindow returns 0 and the frame stops here.
    if (!StepLoadingWindow()) return 1;
    if (m_CurState == GS_INGAME) {
        DrawGame();
        // The zoom blit stretches only the game view; the panels are drawn afterwards, unzoomed.
        if (m_ZoomCap && m_Zoom != 0.0f) DisplayZoomBlit(m_pDisplay, m_Zoom);
    }
    // An in-game client that is inactive gets no panels, screenshot or present.
    if (IsClientInactive()) return 1;
    // Taken before DrawUi, so the screenshot holds the game view without panels.
    if (m_FrameCapture) TakeScreenshot(800, 600);
    DrawUi();
    ++m_FramesDrawn;
    // Without a screen display, the frame is still counted but nothing is presented.
    if (g_Screen.m_pDisplay) {
        DrawGestureTrail(g_Screen.m_pDisplay);
        g_MouseCursor.Draw(g_Screen.m_pDisplay);
        DrawDevOverlay(g_Screen.m_pDisplay);
        g_Screen.Present(plat::GetMainWindow());
    }
    return 1;
}

void CGameMain::RunLogicTick() {
    // The tick count advances even while the window is inactive, but nothing else runs then.
    ++m_TickCount;
    if (!g_AppActive) return;
    g_MediaMng.FadeStep();
    PollGestureInput();
    UpdateUi();
    m_Transition.Step();
    // During a kind-5 effect, input is not processed. When the countdown reaches zero, the scene's
    // black triggers run and transition 1 starts.
    if (m_EffectCountdown > 0) {
        --m_EffectCountdown;
        if (m_EffectCountdown == 0) {
            RunSceneBlackTriggers();
            m_Transition.Start(1, m_pDisplay);
        }
    } else {
        ProcessInput();
    }
    if (m_CurState == GS_INGAME) StrategyTick();
}

void CGameMain::StrategyTick() {
    // Brightness moves m_BrightnessStep per tick, clamped at the target, and gamma is applied
    // again after each step: from 1.0 to 0.5 with step 0.1 takes five ticks.
    if (m_Brightness != m_BrightnessTarget) {
        if (m_Brightness > m_BrightnessTarget) {
            m_Brightness -= m_BrightnessStep;
            if (m_Brightness < m_BrightnessTarget) m_Brightness = m_BrightnessTarget;
        } else {
            m_Brightness += m_BrightnessStep;
            if (m_Brightness > m_BrightnessTarget) m_Brightness = m_BrightnessTarget;
        }
        if (g_JMSettings) g_JMSettings->ApplyGamma();
    }

    g_GameHost.FrameStep();
    ShowPendingLoadNotice();
    float zoomTarget = 0.0f;
    if (g_GameHost.TakeZoomRequest(&zoomTarget)) SetZoomTarget(zoomTarget);

    // Example: zoom 0 toward 0.05 goes 0.015, 0.03, 0.045; the remaining 0.005 is under one step,
    // so the zoom snaps to 0.05.
    if (m_Zoom != m_ZoomTarget) {
        if (std::fabs(m_Zoom - m_ZoomTarget) >= kZoomStep) AddZoom(m_Zoom < m_ZoomTarget ? kZoomStep : -kZoomStep);
        else m_Zoom = m_ZoomTarget;
    }

    // A new hit resets the quiet count. After 15 quiet strategy ticks, the hit count clears, but
    // only while PlayerTargetCannotAct is false.
    if (m_HitCount == 0) return;
    if (m_HitCount != m_LastSeenHitCount) {
        m_LastSeenHitCount = m_HitCount;
        m_HitQuietTicks = 0;
        return;
    }
    ++m_HitQuietTicks;
    if (m_HitQuietTicks >= 15 && !PlayerTargetCannotAct()) {
        m_HitCount = 0;
        m_HitQuietTicks = 0;
    }
}

void CGameMain::ProcessInput() {
    g_KeyState.Snapshot();

    plat::Point p;
    plat::GetCursorPos(&p);
    CMouseRecord& m = g_MouseRecord;
    // moved compares against the position kept from the previous tick.
    m.moved = (p.x != m.x || p.y != m.y) ? 1 : 0;
    m.prevX = m.x;
    m.prevY = m.y;
    m.x = p.x;
    m.y = p.y;
    plat::GetCursorPos(&p);
    const int x = p.x, y = p.y;

    const bool clientActive = ClientIsActive();
    // The client's world is made current before the player controller handles the mouse.
    if (ClientExists()) ClientMakeWorldCurrent();
    if (g_PlayerControl) g_PlayerControl->HandleMouse();
    // Not while a panel holds the focus: a letter typed into the text line
    // is the line's, not a developer key.
    if (clientActive && g_PlayerControl && !g_JMMng.m_pFocus) g_PlayerControl->HandleDeveloperKeys();

    // With swapped buttons, the physical right button acts as the left one.
    const bool swapped = plat::GetSystemMetrics(plat::SM_SWAPBUTTON) != 0;
    m.leftVk = swapped ? plat::VK_RBUTTON : plat::VK_LBUTTON;
    m.rightVk = swapped ? plat::VK_LBUTTON : plat::VK_RBUTTON;

    // Read once a tick; a click that came and went since the last tick
    // counts as one tick down (its release is seen on the next tick).
    const bool leftNow = plat::PollButton(m.leftVk);
    const bool rightNow = plat::PollButton(m.rightVk);
    // Each button edge as the game sees it, with its back-buffer point, so a
    // test can tell where a click landed.
    if (leftNow != (m.leftDown != 0)) plat::DebugPrintf("input: %s %d %d\n", leftNow ? "ldown" : "lup", x, y);
    if (rightNow != (m.rightDown != 0)) plat::DebugPrintf("input: %s %d %d\n", rightNow ? "rdown" : "rup", x, y);
    // Each button event goes to the panels first; the player controller gets it only when the
    // panel manager returns 0.
    if (m.leftDown && !leftNow) {
        m.leftDown = 0;
        if (!g_JMMng.OnLButtonUp(1, x, y) && g_PlayerControl) g_PlayerControl->OnLButtonUp(1, x, y);
    }
    // While the button is held, OnLButtonDown is sent on every tick, not only at the press.
    // g_LButtonHeld is set only when the panels did not take the click.
    if (leftNow) {
        m.leftDown = 1;
        if (!g_JMMng.OnLButtonDown(1, x, y)) {
            if (g_PlayerControl) g_PlayerControl->OnLButtonDown(1, x, y);
            g_LButtonHeld = 1;
        }
    } else {
        m.leftDown = 0;
        g_LButtonHeld = 0;
    }

    // Sent every tick, whether or not the cursor moved.
    if (!g_JMMng.OnMouseMove(1, x, y) && g_PlayerControl) g_PlayerControl->OnMouseMove(1, x, y);

    if (m.rightDown && !rightNow) {
        m.rightDown = 0;
        if (!g_JMMng.OnRButtonUp(1, x, y) && g_PlayerControl) g_PlayerControl->OnRButtonUp(1, x, y);
    }
    if (rightNow) {
        m.rightDown = 1;
        if (!g_JMMng.OnRButtonDown(1, x, y) && g_PlayerControl) g_PlayerControl->OnRButtonDown(1, x, y);
    } else {
        m.rightDown = 0;
    }

    if (clientActive) ClientUpdateViewPort();

    // A focused panel owns the keyboard: the cursor is reset and no game keys are handled.
    if (g_JMMng.m_pFocus) {
        if (g_PlayerControl) g_PlayerControl->ResetCursor();
    } else if (clientActive && g_PlayerControl) {
        g_PlayerControl->HandleKeys();
    }
}

// ----------------------------------------------------------------- movie

void CGameMain::MovieStep() {
    bool finished = false;
    // The first step after entering the movie state opens the file. The path is then cleared, so
    // later steps take the waiting branch. A file that cannot be opened finishes the movie at
    // once.
    if (!m_MoviePath.empty()) {
        if (g_MediaMng.Open(m_MoviePath, 0)) {
            g_MediaMng.SetVideoWindow(0, 0, m_ScreenWidth, m_ScreenHeight);
            g_MediaMng.Play(0);
            g_MediaMng.HideCursor(0);
        } else {
            finished = true;
        }
        m_MoviePath.clear();
    } else {
        g_KeyState.Snapshot();
        // m_MovieCountdown starts at 10, so for eleven steps (about 0.55 s at 50 ms each) held
        // keys are latched and a key held from before cannot skip the movie. After that, the movie
        // ends when the media stops or Escape is newly pressed.
        if (m_MovieCountdown >= 0) {
            g_KeyState.LatchDownKeys();
            --m_MovieCountdown;
        } else if (!g_MediaMng.IsPlaying() || g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
            finished = true;
        }
        plat::SleepMs(50);
    }
    if (finished) FinishMovie();
}

void CGameMain::FinishMovie() {
    if (m_CurState != GS_MOVIE) return;
    // Returning to the game sets m_CurState straight to GS_INGAME, equal to the request. No
    // ChangeState follows, so EnterState does not clear the lists or start a new game. Any other
    // return state changes on the next Step, whose LeaveState stops the movie.
    if (m_MovieReturnState == GS_INGAME) {
        StopMovie();
        m_CurState = GS_INGAME;
    }
    m_ReqState = m_MovieReturnState;
    m_MoviePath.clear();
    if (!m_MusicName.empty()) PlayMusic(m_MusicName.c_str(), 1);
    LogLoading(100);
    if (g_JMLoading) g_JMLoading->Show(0, 0);
}

int CGameMain::PlayMovie(const char* path) {
    // Ignored while a movie already runs. Otherwise the return state is recorded, and the state
    // switches on the next Step.
    if (m_CurState == GS_MOVIE) return 1;
    m_MovieReturnState = m_CurState;
    m_MovieSavedDisplayMode = m_CurDisplayMode;
    m_MoviePath = path ? path : "";
    m_ReqState = GS_MOVIE;
    m_MovieCountdown = 10;
    return 1;
}

void CGameMain::StopMovie() {
    g_MediaMng.Stop();
    g_MediaMng.Release();
}

int CGameMain::PlayMusic(const char* name, int loop) {
    // Refused (0) during a movie. The same name still playing returns 1 without a restart.
    if (m_CurState == GS_MOVIE) return 0;
    const std::string n = name ? name : "";
    if (IsMusicPlaying() && n == m_MusicName) return 1;
    // The name "a" gives the program directory followed by yy\a.mp3. m_MusicName changes only when
    // the cross-fade starts.
    const std::string path = std::string(GetProgramDirectory()) + "yy\\" + n + ".mp3";
    if (!g_MediaMng.CrossFadeTo(path, loop)) return 0;
    m_MusicName = n;
    return 1;
}

int CGameMain::IsMusicPlaying() { return g_MediaMng.IsPlaying(); }

// --------------------------------------------------------------- display

int CGameMain::SetDisplayMode(int mode, int force) {
    // The same mode without force is treated as done. The desktop mode restores the display and
    // leaves the stored size as it was.
    if (mode == m_CurDisplayMode && !force) return 1;
    if (mode == DM_DESKTOP) {
        if (m_pDisplay) DisplayRestoreDesktop(m_pDisplay);
        m_CurDisplayMode = mode;
        return 1;
    }
    // Any mode other than DM_1024 or DM_800 gets 640x480.
    int w = 640, h = 480;
    if (mode == DM_1024) {
        w = 1024;
        h = 768;
    } else if (mode == DM_800) {
        w = 800;
        h = 600;
    }
    // Message 1 is sent before the change and 0 after a success; a failure returns before 0 is
    // sent.
    g_MsgDispatcher.Send(1, 0, 0);
    plat::Window* wnd = plat::GetMainWindow();
    if (!DisplaySetMode(&m_pDisplay, wnd, w, h)) return 0;
    // Recorded only now that the mode is known to work.
    m_CurDisplayMode = mode;
    m_ScreenWidth = w;
    m_ScreenHeight = h;
    m_Bpp = 16;
    // The window covers the screen, which now has the mode's size.
    plat::MoveWindow(wnd, 0, 0, plat::GetScreenMetrics(plat::SM_CXSCREEN), plat::GetScreenMetrics(plat::SM_CYSCREEN));
    g_MsgDispatcher.Send(0, 0, 0);
    return 1;
}

void CGameMain::SetDisplayOption(int option) {
    m_DisplayOption = option;
    // Forces the current mode to be set again.
    SetDisplayMode(m_CurDisplayMode, 1);
}

// ------------------------------------------------------ zoom, brightness

void CGameMain::AddZoom(float delta) { m_Zoom = ClampZoom(m_Zoom + delta); }

void CGameMain::SetZoomTarget(float value) {
    // No clamp here, unlike AdjustZoomTarget. AddZoom still keeps m_Zoom within 0 to 0.15, so a
    // target of 0.2 leaves the zoom at 0.15.
    if (m_ZoomTarget != value) m_ZoomTarget = value;
}

void CGameMain::RestoreZoomTarget() { SetZoomTarget(m_SavedZoom); }

void CGameMain::AdjustZoomTarget(float delta, int saveCurrent) {
    if (saveCurrent) m_SavedZoom = m_Zoom;
    m_ZoomTarget = ClampZoom(m_ZoomTarget + delta);
}

// Maps a screen point to the back-buffer point that DisplayZoomBlit shows there. With zoom 0.1 on
// 640x480, k is 0.8: x=100 gives 80+64=144, and y=100 gives 80+48=128.
void CGameMain::UnzoomPoint(plat::Point* point) const {
    const float z = m_Zoom;
    if (z == 0.0f || !point) return;
    const float k = 1.0f - 2.0f * z;
    point->x = static_cast<int32_t>(k * static_cast<float>(point->x)) +
               static_cast<int32_t>(static_cast<float>(m_ScreenWidth) * z);
    point->y = static_cast<int32_t>(k * static_cast<float>(point->y)) +
               static_cast<int32_t>(static_cast<float>(m_ScreenHeight) * z);
}

void CGameMain::SetBrightnessTarget(float target, float step) {
    m_BrightnessTarget = target;
    m_BrightnessStep = step;
}

void CGameMain::ResetBrightness(float step) {
    m_BrightnessTarget = 1.0f;
    // A step of 65535 keeps the current step.
    if (step != 65535.0f) m_BrightnessStep = step;
}

// ---------------------------------------------------- effects and others

void CGameMain::StartScreenEffect(int kind) {
    if (kind == 4) {
        ClientStartShake();
    } else if (kind == 5) {
        // Two seconds of ticks, during which RunLogicTick skips input, then transition 1 starts;
        // transition 2 starts now.
        m_EffectCountdown = 2 * g_TicksPerSecond;
        m_Transition.Start(2, m_pDisplay);
    } else {
        m_Transition.Start(kind, m_pDisplay);
    }
}

void CGameMain::CountHit(int force) {
    // Counts at most one hit per tick. An unforced hit counts only while the count is at most 20,
    // so it stops at 21.
    if (m_TickCount == m_LastHitTick) return;
    if (force || m_HitCount <= 20) ++m_HitCount;
    m_LastHitTick = m_TickCount;
}

void CGameMain::TakeScreenshot(int width, int height) { DisplayTakeScreenshot(m_pDisplay, width, height); }

int CGameMain::IsClientInactive() {
    // Only the in-game state with an existing, inactive client counts as inactive.
    return (m_CurState == GS_INGAME && ClientExists() && !ClientIsActive()) ? 1 : 0;
}

void CGameMain::DrawGame() {
    // During a transition the view draws into the transition's target, and the transition then
    // draws onto the display.
    CSurface* target = m_Transition.GetDrawTarget() ? m_Transition.GetDrawTarget() : m_pDisplay;
    ClientDrawView(target);
    m_Transition.Draw(m_pDisplay);
}

void CGameMain::UpdateUi() {
    if (m_CurState != GS_SHUTDOWN) g_JMMng.Update();
}

void CGameMain::DrawUi() { g_JMMng.Draw(m_pDisplay); }

int CGameMain::StepLoadingWindow() {
    // Each call adds one unit of progress. While the window is shown this returns 0, which stops
    // the frame; from a progress of 16 the window is hidden, and the next frame draws again.
    if (!g_JMLoading || !g_JMLoading->IsShown()) return 1;
    DrawLoadingProgress(1);
    if (g_JMLoading->m_Progress < 16) return 0;
    LogLoading(100);
    g_JMLoading->Show(0, 0);
    return 0;
}

void ShowLoadingWindow() {
    if (g_JMLoading) g_JMLoading->Show(1, 0);
}

void CGameMain::DrawLoadingProgress(int n) {
    if (!g_JMLoading) return;
    g_JMLoading->AddProgress(n);
    if (!g_AppActive) return;
    {
        // The bar draws in the middle of a scene's build; the panels may
        // make the client's world current, which must not leak into the
        // build (its roles would be filed in another world).
        CCurrentWorldKeeper keep;
        DrawUi();
    }
    if (g_Screen.m_pDisplay) g_Screen.Present(plat::GetMainWindow());
}

void CGameMain::OnKeyMessage(uint32_t message, uint32_t wParam, uint32_t lParam, intptr_t* result) {
    if (m_CurState != GS_SHUTDOWN) g_JMMng.OnKey(message, wParam, lParam, result);
}

void CGameMain::OnDisplayReleasing() { g_JMMng.ReceiveMsg(1, 0, 0); }

void CGameMain::OnDisplayRestored() { g_JMMng.ReceiveMsg(0, m_ScreenWidth, m_ScreenHeight); }

// ------------------------------------------------- start-up and shutdown

int CGameMain::StartApp() {
    // Missing game data ends start-up with code 2.
    if (!DataFolderHasGame()) {
        m_ErrorCode = 2;
        return 0;
    }
    LoadMbTable(g_TextTable, "Text.txt", 0, 0);
    // A machine the game refuses ends the program as a failure.
    if (!LoadStartupConfig()) {
        m_ErrorCode = 2;
        return 0;
    }

    CLogTimer timer;
    m_ReqDisplayMode = DM_640;
    // A failure leaves the current mode unchanged, so the next Step finds
    // the request still pending and ends the program in order.
    SetDisplayMode(DM_640, 0);
    BuildColorTables();
    timer.LogElapsed("  Set DirectDraw SetDisplayEnd\n");

    InitResourceLibraries();
    timer.LogElapsed("  Init CombineLibEnd\n");

    InitGameResources();

    InitGameSound();
    timer.LogElapsed("  SoundInitEnd\n");
    // Trails and positional sounds convert world points through the view.
    InstallIsoGrid();
    // The world reads the display option and whether a client part runs.
    g_WorldHooks.getDisplayOption = [] { return static_cast<int>(g_GameMain.m_DisplayOption); };
    g_WorldHooks.hostHasClient = [] { return g_GameHost.m_pClient ? 1 : 0; };
    // Building a scene's world: its loading log, progress and panels.
    g_WorldHooks.logLoading = [](int p, const char* a, const char* b) { LogLoading(p, a, b); };
    g_WorldHooks.drawLoadingProgress = [](int n) { g_GameMain.DrawLoadingProgress(n); };
    g_WorldHooks.showLoadingWindow = ShowLoadingWindow;
    g_WorldHooks.markMapBuilt = [] { g_GameMain.MarkMapBuilt(); };
    g_WorldHooks.clientsShareScene = [] { return g_GameHost.ClientsShareScene(); };
    g_WorldHooks.closeSceneJM = [] { g_JMMng.CloseSceneJM(); };
    InstallSceneHooks();

    // The one thread already runs at normal priority.
    LoadMethodPoints();
    g_Screen.Init();

    LoadGameTables();
    timer.LogElapsed("  MdlInitEnd\n");

    LoadSprRoleHeader(std::string(GetProgramDirectory()) + "slr\\SprRole.h");
    timer.LogElapsed("  Slr Init End\n");

    // Needs g_Screen's display, so it follows g_Screen.Init.
    g_Effect3D.Init(g_Screen.m_pDisplay);
    timer.LogElapsed("  3DEffect Init End\n");

    if (!InitJM()) {
        // A panel table without the rows the panels read: end in order.
        m_ErrorCode = 2;
        return 0;
    }
    timer.LogElapsed("  StartAppEnd()\n");

    g_MediaMng.Init(plat::GetMainWindow(), plat::GetMainWindow());
    // 2 is the success value that Step turns into GS_TITLE.
    return 2;
}

void CGameMain::Shutdown() {
    CLogTimer timer;
    g_JMMng.ClearUp();
    g_JMMng.ClearUp();
    // The host goes before the role tables, resources and libraries it may still use.
    g_GameHost.Shutdown();
    CloseRecordFile();
    ClearRoleTables();
    ReleaseGameResources();
    LogResMem("   AllLib Mem(K)\n");
    timer.LogElapsed("  Other.ClearUp\n");
    CloseResourceLibraries();
    if (m_pDisplay) {
        // The display goes back to the desktop before deletion. DisplayDelete also clears
        // g_Screen's copy and nulls m_pDisplay, so the destructor does not delete it again.
        DisplayRestoreDesktop(m_pDisplay);
        DisplayDelete(&m_pDisplay);
    }
    ReleaseSound();
}
