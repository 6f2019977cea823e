#pragma once
// What the panels ask of the manager that holds them: the application's
// hooks, the panels by table row id, the input focus, the hovered panel,
// the edit boxes that take keys and the screen size. The manager
// (panels/jm_mng) is a desk that also knows every panel; the panels know
// only the desk, so one panel opens another by its row id.
#include <cstdint>
#include <string>
#include <vector>

#include "core/containers.h"
#include "ui/framework/jm.h"

// The panel-table row of the in-game bar, and the game state of a running
// game, as the panels test them.
constexpr int kRowHud = 3;
constexpr int kStateInGame = 3;

class CGameObj;
class CRoleData;

// Calls of the panels into the game object and the game host, installed by
// the application at start-up. An unset hook does nothing (answers 0).
struct CJMHooks {
    void (*setPaused)(int on) = nullptr;
    int (*tickCount)() = nullptr;
    int (*screenWidth)() = nullptr;
    int (*screenHeight)() = nullptr;
    void (*requestState)(int state) = nullptr;
    // The versus banner's names (opponent, player): 0 when there is no
    // player role, no opponent near or more than two roles about.
    int (*getVersusNames)(std::string* opponent, std::string* player) = nullptr;
    // A followed role's head point on the screen: 0 when the role is gone.
    int (*getRoleHeadPoint)(uint16_t handle, int* x, int* y) = nullptr;
    // The title screen's calls: the game state now, the configured version,
    // and the save manager's part of a new game (a save of that name
    // exists; a valid birthday is stored (1) or refused (0); the name and
    // difficulty become the save's and no save is to be loaded); 1 once a
    // game has been completed in this run.
    int (*gameState)() = nullptr;
    float (*gameVersion)() = nullptr;
    int (*saveExists)(const char* name) = nullptr;
    int (*setMonthDay)(int month, int day) = nullptr;
    void (*newGame)(const char* name, int difficulty) = nullptr;
    int (*gameCompleted)() = nullptr;
    // The play panels' calls: the game object's hit counter
    // (CGameMain::CountHit counts it), the game host's paused flag and
    // the local player's record (null without one).
    int (*hitCount)() = nullptr;
    int (*isHostPaused)() = nullptr;
    CRoleData* (*localPlayerRecord)() = nullptr;
    // The running game's player role (null without one): the system menu
    // and the ending save with it.
    CGameObj* (*playerRole)() = nullptr;
    // The save game state 3 loads when it starts (the load-game panel).
    void (*setSaveToLoad)(const char* name) = nullptr;
};
extern CJMHooks g_JMHooks;

constexpr int kJMIdMapSize = 1000;

class CJMDesk : public CJMOwner {
public:
    CJMDesk();
    ~CJMDesk() override;

    // Registers a panel or control under its row id (the first one stays).
    // False, with a log line, for an id outside the map.
    bool Register(int rowId, CJM* panel) override;
    void Unregister(CJM* panel) override;
    CJM* GetJM(int rowId) const override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    CJM* HoveredJM() const override { return m_pHover; }
    int ClickTaken() const override { return m_ClickTaken; }
    int TickCount() const { return g_JMHooks.tickCount ? g_JMHooks.tickCount() : 0; }

    void SetFocusPanel(CJM* panel, int on);
    void AddKeyWindow(CJM* control);
    void RemoveKeyWindow(CJM* control);

    // The modal panel that holds the input focus, or null.
    CJM* m_pFocus = nullptr;
    CJM* m_pHover = nullptr;
    CJM* m_pPressed = nullptr;
    std::vector<CJM*> m_KeyWindows;
    // The edit box that takes the keys (the last shown or clicked one).
    CJM* m_pKeyFocus = nullptr;
    CPtrTable m_IdMap;
    // 0 from a left press that no panel took until the next Update.
    int32_t m_ClickTaken = 1;
    int32_t m_ScreenW = 640, m_ScreenH = 480;
};

// The desk made last (the panel manager's).
CJMDesk& JMDesk();
