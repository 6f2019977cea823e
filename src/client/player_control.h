#pragma once
// The player controller: turns the mouse and the keyboard into orders for
// the player's own role (command packets through the selection) and into
// view movements. The game host creates it (published in g_PlayerControl);
// the input pass calls the handlers once per logic tick for what the panels
// did not take. The button-down handlers run every tick a button is held.
// What it asks of roles is in role_checks.h.
#include <cstdint>
#include <vector>

#include "client/controller/combo_chain.h"
#include "core/geometry.h"

class CRole;
class CGameObj;
class CBld;
struct CMapCell;

// Ticks the cursor rests on the ground before it changes shape.
constexpr int32_t kHoverDelayTicks = 14;
// Ticks after the last action lock until the shortcut's use count resets.
constexpr int32_t kBusyTimeoutTicks = 56;
// Ticks after the last action ended until a combination is forgotten.
constexpr int32_t kComboTimeoutTicks = 28;
// Ticks a base skill that found no chain stage is retried.
constexpr int32_t kQueuedSkillTicks = 5;

class CPlayerControl {
public:
    CPlayerControl();
    virtual ~CPlayerControl();
    void HandleMouse();
    void OnLButtonDown(int flags, int x, int y);
    void OnLButtonUp(int flags, int x, int y);
    void OnMouseMove(int flags, int x, int y);
    void OnRButtonDown(int flags, int x, int y);
    void OnRButtonUp(int flags, int x, int y);
    void SetCursorShape(int32_t shape);
    void SetInputLock(int32_t lock);
    void ResetCursor();
    void HandleKeys();
    void HandleDeveloperKeys();
    // 1 when a command was sent.
    int UseSkill(int32_t skill, int32_t force, CRole* target);
    void LoadSkillTables();
    void ClearActions();
    void RecordAction(int32_t skill, int32_t a, int32_t b);
    void StampActionTick();
    void FollowStep();
    // Ctrl+T: a role of the model at the cursor cell, made in the current
    // scene's object manager (not through the server), for trying AI.
    CRole* CreateTestRole(int32_t model);

    uint32_t m_InputLock = 0;
    uint32_t m_ShapeHold = 0;
    uint32_t m_ShapeSet = 0;
    CGamePoint m_Cursor;
    CGamePoint m_Cell;
    CGamePoint m_World;
    CGamePoint m_Aim;
    CMapCell* m_pCell = nullptr;
    CRole* m_pOwn = nullptr;
    CRole* m_pHoverRole = nullptr;
    CBld* m_pHoverBld = nullptr;
    CGameObj* m_pHoverObj = nullptr;
    LastAction m_Last;
    std::vector<int32_t> m_Actions;
    int32_t m_QueuedArg = 0;
    int32_t m_QueuedSkill = -1;
    int32_t m_QueuedCount = 0;
    int32_t m_BusyTick = 0;

    // The controller's globals.
    int32_t m_Walk = 0;
    int32_t m_HoverCount = 0;
    int32_t m_RightHeld = 0;
    int32_t m_RightReleased = 1;
    int32_t m_FollowTimer = -1;
    int32_t m_ViewLock = 1;
    int32_t m_SelectionRefresh = 1;
    int32_t m_DeathMode = 1;
    int32_t m_SpawnIndex = 0;
    int32_t m_SpriteSetCount[3] = {0, 0, 0};
    int32_t m_AnimStep = 0;
    int32_t m_AnimOverridden = 0;
    int32_t m_SwarmStrength = 0;
    int32_t m_CursorShape = 0;

private:
    int32_t ChainStage(int32_t skill, int32_t requested, ComboChild* winner);
    int32_t MaxChainLength() const;
};

extern CPlayerControl* g_PlayerControl;
