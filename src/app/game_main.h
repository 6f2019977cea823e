#pragma once
// The game object: display mode, game states, the fixed 35 ms logic tick
// and the order in which one frame is ticked and drawn. The message loop
// calls Step whenever no window message waits; everything the game does
// happens inside that call.
#include <cstdint>

#include "app/game_data.h"

class CSurface;
namespace plat { struct Point; }

class CGameMain : public CGameData {
public:
    CGameMain();
    ~CGameMain() override;
    CGameMain(const CGameMain&) = delete;
    CGameMain& operator=(const CGameMain&) = delete;

    // One pass of the main loop; 0 ends the program.
    int Step();
    // Milliseconds the loop may wait for input before the next Step has
    // work due (the next logic tick); 0 when something is due now.
    uint32_t MsUntilDue();
    void ChangeState(int newState);
    int TickAndDraw();
    void StrategyTick();
    void ProcessInput();

    int SetDisplayMode(int mode, int force);
    void SetDisplayOption(int option);

    void AddZoom(float delta);
    void SetZoomTarget(float value);
    void RestoreZoomTarget();
    void AdjustZoomTarget(float delta, int saveCurrent);
    void UnzoomPoint(plat::Point* point) const;

    float GetBrightness() const { return m_Brightness; }
    void SetBrightnessTarget(float target, float step);
    void ResetBrightness(float step);

    int PlayMusic(const char* name, int loop) override;
    int IsMusicPlaying();
    int PlayMovie(const char* path) override;
    void StopMovie();
    // Ends the movie state: back to the state saved by PlayMovie. A return
    // to the game (state 3) is made directly, without leave or enter
    // actions, so the running game is kept.
    void FinishMovie();

    void StartScreenEffect(int kind);
    void CountHit(int force);
    void MarkMapBuilt() { m_MapBuiltMark = m_CatchUpCalls; }
    void TakeScreenshot(int width, int height);

    int GetCatchUpLimit();
    int IsClientInactive();
    void DrawGame();
    void UpdateUi();
    void DrawUi();
    int StepLoadingWindow();
    void DrawLoadingProgress(int n);
    void OnKeyMessage(uint32_t message, uint32_t wParam, uint32_t lParam, intptr_t* result);
    void OnDisplayRestored() override;
    void OnDisplayReleasing() override;

    // Start-up loading and shutdown (states 0 and 4).
    int StartApp();
    void Shutdown();

private:
    void RunLogicTick();
    void MovieStep();
    void EnterState(int state);
    void LeaveState(int state, int newState);
    void BeforeStrategy();
    void AfterStrategy();
};

extern CGameMain g_GameMain;

// Shows the loading window; the world loader calls it (through its hook)
// before a long load, and the game object then draws it until its progress
// is full.
void ShowLoadingWindow();

// The mouse record of the input pass.
struct CMouseRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t prevX = 0;
    int32_t prevY = 0;
    int32_t leftVk = 1;
    int32_t rightVk = 2;
    int32_t moved = 1;
    int32_t leftDown = 0;
    int32_t rightDown = 0;
};
extern CMouseRecord g_MouseRecord;
