#pragma once
// The game object's state, below the game object: the presenter, the
// links, the start-up configuration, the sequences and the overlay read
// and set these fields in place and make their few calls back into the game
// object through this base, so none of them needs game_main.h (which uses
// them all). CGameMain is the one CGameData; g_GameData is g_GameMain.
#include <cstdint>
#include <string>

#include "gfx/screen_transition.h"

class CSurface;

enum GameState : int32_t {
    GS_NONE = -1,
    GS_STARTUP = 0,
    GS_RUNNING = 1,
    GS_TITLE = 2,
    GS_INGAME = 3,
    GS_SHUTDOWN = 4,
    GS_DEAD = 5,
    GS_MOVIE = 6,
};

// 3 gives the display back; 4 640x480, 5 800x600, 6 1024x768; any other
// value counts as 640x480. Always 16 bits per pixel.
enum DisplayMode : int32_t { DM_DESKTOP = 3, DM_640 = 4, DM_800 = 5, DM_1024 = 6, DM_NONE = 7 };

class CGameData {
public:
    virtual ~CGameData() = default;

    // The panels' part of a display-mode change: the presenter calls these
    // after and before it.
    virtual void OnDisplayRestored() = 0;
    virtual void OnDisplayReleasing() = 0;
    // The title sequence's music and intro movie.
    virtual int PlayMusic(const char* name, int loop) = 0;
    virtual int PlayMovie(const char* path) = 0;

    // Fields, in the game's declared order.
    CSurface* m_pDisplay = nullptr;
    int32_t m_CurDisplayMode = DM_NONE;
    int32_t m_ReqDisplayMode = DM_NONE;
    int32_t m_CurState = GS_NONE;
    int32_t m_ReqState = GS_STARTUP;
    int32_t m_Reserved = -1;
    char m_ErrorText[512] = {};
    int32_t m_ErrorCode = 0;
    int32_t m_DisplayOption = 2;
    int32_t m_TickCount = 0;
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    int32_t m_Bpp = 0;
    float m_Zoom = 0.0f;
    float m_ZoomTarget = 0.0f;
    float m_SavedZoom = 0.0f;
    int32_t m_ZoomCap = 1;
    CScreenTransition m_Transition;
    int32_t m_EffectCountdown = 0;
    int32_t m_MapBuiltMark = 0;
    int32_t m_HitQuietTicks = 0;
    int32_t m_HitCount = 0;
    int32_t m_LastHitTick = 0;
    int32_t m_LastSeenHitCount = 0;
    int32_t m_MovieReturnState = 0;
    int32_t m_MovieSavedDisplayMode = 0;
    int32_t m_InGameDisplayMode = DM_640;
    std::string m_MoviePath;
    std::string m_MusicName;
    std::string m_SaveName;
    float m_Brightness = 1.0f;
    float m_BrightnessTarget = 1.0f;
    float m_BrightnessStep = 0.1f;
    // Used by the player controller's keys and the view port.
    int32_t m_ControlValue1 = 0;
    int32_t m_ControlValue2 = 0;
    int32_t m_FrameCapture = 0;
    int32_t m_DevMode = 0;
    // The text input line's two hidden command words set these; until
    // then a backquote line runs no script action.
    int32_t HiddenModeFlag1 = 0;
    int32_t HiddenModeFlag2 = 0;
    // Set at construction and never cleared: it keeps the scene manager's
    // random "1-6s" notice quiet. A field of its own, so that the notice
    // rule does not open the script line to every player.
    int32_t m_SceneNoticeQuiet = 1;
    int32_t m_MovieCountdown = 0;
    // Ticks a held key waits before it repeats in the message list and the
    // journal: a quarter second.
    int32_t m_KeyRepeatDelay = 7;

    // Bookkeeping of the frame loop.
    int32_t m_LogicTimeDone = 0;
    int32_t m_LogicTimeSet = 0;  // 0 until the first tick routine call
    int32_t m_CatchUpCalls = 0;
    // Frames drawn since start (diagnostics; tests read it).
    int32_t m_FramesDrawn = 0;
    // Set once Step has returned 0: every later call returns 0 at once.
    int32_t m_Finished = 0;
};

extern CGameData& g_GameData;

// Clock reading of the frame loop: milliseconds since the program clock's
// base.
int32_t FrameClockNow();
