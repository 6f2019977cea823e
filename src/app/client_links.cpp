// The client's calls up into the game object, the host and the panels
// (client/client_hooks.h), and the hooks through which the world, the roles
// and the panels reach the client.
#include "app/game_main.h"
#include "app/sequences.h"
#include "client/client_hooks.h"
#include "client/gesture_input.h"
#include "client/player_control.h"
#include "app/overlay.h"
#include "roles/record/record_hooks.h"
#include "platform/input.h"
#include "client/painter.h"
#include "client/recording_client.h"
#include "client/selection.h"
#include "host/game_host.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "core/txt_table.h"
#include "ui/framework/jm.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/title/jm_loading.h"
#include "ui/panels/jm_mng.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace {

// Row under which g_JMMng holds the message panel. isMessagePanelShown and showMessagePanel both
// look the panel up by this row, so changing it moves both hooks to another panel.
constexpr int kRowMessagePanel = 60;

// The client's own role, without touching the current world.
CRole* OwnRole() {
    // Null when the host has no client or the client has no selection. Unlike SelectedRole it
    // leaves the current world as it is, so code in the middle of another world's work can compare
    // a role against it safely.
    CClient* c = g_GameHost.m_pClient;
    return c && c->m_pSelection ? c->m_pSelection->GetRole() : nullptr;
}

// The client's own role, its world made current; null without one.
CRole* SelectedRole() {
    CClient* c = g_GameHost.m_pClient;
    if (!c || !c->m_pSelection) return nullptr;
    // The role is read only after its world is made current, so the caller goes on in that world.
    // With no world, whatever world is current stays current.
    if (c->m_pWorld) c->m_pWorld->MakeCurrent();
    return c->m_pSelection->GetRole();
}

// Column 0 of a role's model row.
std::string ModelName(const CRole* role) {
    // An empty string covers every missing link: no role, no getRoleModelRow hook, no row, or a
    // null column 0. Callers never receive a null name.
    const CTxtRow* row = role && g_WorldHooks.getRoleModelRow ? g_WorldHooks.getRoleModelRow(role) : nullptr;
    const char* name = row ? row->GetString(0) : nullptr;
    return name ? name : "";
}

} // namespace

// Every hook looks up g_GameHost.m_pClient, its painter and the panels when it is called, not when
// it is installed. The client can therefore come and go after this runs, and each hook quietly
// does nothing, or returns 0 or null, while the client is absent.
void InstallClientHooks() {
    OpenRecordFileFromEnv();
    // The logic-tick counter that RunLogicTick increments, handed to the client as unsigned.
    g_ClientHooks.tickCount = [] { return static_cast<uint32_t>(g_GameMain.m_TickCount); };
    g_ClientHooks.startScreenEffect = [](int kind) { g_GameMain.StartScreenEffect(kind); };
    // A missing loading window counts as not shown; both panel queries answer 0 or 1.
    g_ClientHooks.isLoadingWindowShown = [] { return g_JMLoading && g_JMLoading->IsShown() ? 1 : 0; };
    g_ClientHooks.isMessagePanelShown = [] {
        CJM* panel = g_JMMng.GetJM(kRowMessagePanel);
        return panel && panel->IsShown() ? 1 : 0;
    };
    g_ClientHooks.showMessagePanel = [] {
        if (CJM* panel = g_JMMng.GetJM(kRowMessagePanel)) panel->Show(1, 0);
    };
    g_ClientHooks.setMiniMapActive = [](int on) {
        if (g_JMMiniMap) g_JMMiniMap->SetActive(on);
    };
    g_ClientHooks.showVersusBanner = [](int on) {
        if (g_JMNotice) g_JMNotice->ShowVersusBanner(on);
    };
    // Sets the host's pause state directly; togglePause below flips the state the host reports in
    // m_Paused.
    g_ClientHooks.setPaused = [](int on) { g_GameHost.SetPaused(on); };

    // The HUD's calls and the timer: app/hud_hooks.cpp.
    g_ClientHooks.isPanelAt = [](int32_t x, int32_t y) { return g_JMMng.GetTargetPanel(x, y) ? 1 : 0; };
    g_ClientHooks.hasFocusPanel = [] { return g_JMMng.m_pFocus ? 1 : 0; };
    g_ClientHooks.takeClick = [] { g_JMMng.m_ClickTaken = 1; };
    g_ClientHooks.loadFonts = [] { g_JMMng.LoadFonts(); };
    // The coordinates go through a plat::Point because UnzoomPoint takes that type. Both pointers
    // are dereferenced without a check.
    g_ClientHooks.unzoomPoint = [](int32_t* x, int32_t* y) {
        plat::Point p{*x, *y};
        g_GameMain.UnzoomPoint(&p);
        *x = p.x;
        *y = p.y;
    };
    // Developer mode here is HiddenModeFlag1 alone; HiddenModeFlag2 plays no part.
    g_ClientHooks.isDeveloperMode = [] { return g_GameMain.HiddenModeFlag1; };
    // saveCurrent is 1, so the zoom in effect right now is kept in m_SavedZoom, and
    // RestoreZoomTarget can later steer back to it.
    g_ClientHooks.adjustZoomTarget = [](float delta) { g_GameMain.AdjustZoomTarget(delta, 1); };
    // Each toggle flips its field between 0 and 1. While m_FrameCapture is set, TickAndDraw runs
    // one logic tick per pass and saves an 800x600 screenshot of every drawn frame.
    g_ClientHooks.toggleDeveloperFlagA = [] { g_GameMain.m_FrameCapture = !g_GameMain.m_FrameCapture; };
    g_ClientHooks.toggleDeveloperFlagB = [] { g_GameMain.m_ControlValue1 = !g_GameMain.m_ControlValue1; };
    g_ClientHooks.toggleOverlay = [] { g_DevOverlayOn = !g_DevOverlayOn; };
    // Only stores the mode that BeforeStrategy applies on the next entry into GS_INGAME; the
    // display itself does not change now.
    g_ClientHooks.setDisplayModeSetting = [](int mode) { g_GameMain.m_InGameDisplayMode = mode; };
    g_ClientHooks.getDisplayOption = [] { return static_cast<int>(g_GameMain.m_DisplayOption); };
    g_ClientHooks.setDisplayOption = [](int option) { g_GameMain.SetDisplayOption(option); };
    g_ClientHooks.takeScreenshot = [](int w, int h) { g_GameMain.TakeScreenshot(w, h); };
    g_ClientHooks.setStartMode = [](const char* name, int mode) { g_GameHost.SetStartMode(name, mode); };
    g_ClientHooks.setWaitFlag = [](int value) { g_GameHost.SetWaitFlag(value); };
    g_ClientHooks.togglePause = [] { g_GameHost.SetPaused(!g_GameHost.m_Paused); };
    g_ClientHooks.toggleCombatZoom = [] { g_GameHost.SetCombatZoom(!g_GameHost.m_CombatZoom); };
    InstallGestureLoader();

    // The magic code's action records reach the controller only for the
    // player's own role.
    g_RoleHooks.recordAction = [](CGameObj* role, int32_t group, int32_t dir, int32_t flag) {
        // Roles are compared by pointer, so the records of every other role are dropped. OwnRole
        // is used because it does not switch the current world in the middle of a role's update.
        if (g_PlayerControl && role && role == OwnRole()) g_PlayerControl->RecordAction(group, dir, flag);
    };
    g_RoleHooks.stampActionTick = [](CGameObj* role) {
        if (g_PlayerControl && role && role == OwnRole()) g_PlayerControl->StampActionTick();
    };
    g_RecordHooks.setGestureStyle = [](int32_t a, int32_t b) { g_GestureInput.SetTrailStyle(a, b); };

    // Unlike getControlledRole below, this makes the client's world current as a side effect.
    g_WorldHooks.getSelectedRole = []() -> CGameObj* { return SelectedRole(); };
    // The player's camp (footsteps, IsPlayerCamp) and the role a click never
    // picks: the client's own role.
    g_GridSearchHooks.getControlledRole = []() -> CGameObj* { return OwnRole(); };
    g_WorldHooks.isClientQuiet = [] { return g_GameHost.m_pClient ? g_GameHost.m_pClient->m_Quiet : 0; };
    // The client's painter, for the world's screen anchors and redraws.
    g_WorldHooks.getViewOrigin = [](CGamePoint* origin) {
        // Returns 0 and leaves origin untouched when there is no painter. A null origin only asks
        // whether a painter exists.
        const CPainter* p = g_GameHost.m_pClient ? g_GameHost.m_pClient->m_pViewPort : nullptr;
        if (!p) return 0;
        if (origin) *origin = {p->m_View.x, p->m_View.y};
        return 1;
    };
    g_WorldHooks.invalidateRect = [](const CGameRect& rect) {
        if (CPainter* p = g_GameHost.m_pClient ? g_GameHost.m_pClient->m_pViewPort : nullptr) p->InvalidateRect(&rect);
    };
    g_WorldHooks.invalidateView = [] {
        if (CPainter* p = g_GameHost.m_pClient ? g_GameHost.m_pClient->m_pViewPort : nullptr) p->InvalidateRect(nullptr);
    };
    g_WorldHooks.getViewScratchSurface = []() -> CSurface* {
        CPainter* p = g_GameHost.m_pClient ? g_GameHost.m_pClient->m_pViewPort : nullptr;
        return p ? p->GetScratchSurface() : nullptr;
    };
    // Same contract as getViewOrigin: 0 and no write without a painter, and the cell pointer may
    // be null.
    g_WorldHooks.getCenterCell = [](CGamePoint* cell) {
        const CPainter* p = g_GameHost.m_pClient ? g_GameHost.m_pClient->m_pViewPort : nullptr;
        if (!p) return 0;
        if (cell) *cell = p->GetCenterCell();
        return 1;
    };
    // The client's own object list (empty: nothing in the game files an
    // object there), stepped in the client pass, left by removed buildings.
    g_WorldHooks.updateClientSlots = [] {
        if (CClient* c = g_GameHost.m_pClient) c->StepOwnObjects();
    };
    g_WorldHooks.clientRemoveObject = [](CGameObj* obj) {
        if (CClient* c = g_GameHost.m_pClient) c->RemoveOwnObject(obj);
    };

    // A role's own command packet (its client frame's release, code 15):
    // that role's handle, straight to the client's scene.
    g_RoleHooks.sendOrder = [](CGameObj* role, int32_t command, int32_t a, int32_t b, int32_t c) {
        // The role's m_Handle, not the pointer, goes into the order. A null role, or no client,
        // drops the order.
        if (role && g_GameHost.m_pClient) g_GameHost.m_pClient->SendOrder(role->m_Handle, command, a, b, c);
    };
    g_RoleHooks.hasClientPlayer = [] {
        // 0xFFFF in m_RoleHandle marks a client with no role, so this answers 1 only for a client
        // that holds a real handle.
        return g_GameHost.m_pClient && g_GameHost.m_pClient->m_RoleHandle != 0xFFFF ? 1 : 0;
    };

    g_JMHooks.getVersusNames = [](std::string* opponent, std::string* player) {
        // SelectedRole makes the client's world current, so the search and the object-manager
        // count that follow run in that world.
        CRole* own = SelectedRole();
        CRole* other = own ? own->FindFirstRoleNear(0, 20) : nullptr;
        // Answers 0, leaving both strings untouched, unless there is an own role, a second role
        // found by FindFirstRoleNear(0, 20), and a current object manager with at most two roles.
        // A third role anywhere in the manager gives 0 even when a nearby role exists.
        if (!own || !other || !g_CurObjMng || g_CurObjMng->m_Roles.GetCount() > 2) return 0;
        if (opponent) *opponent = ModelName(other);
        if (player) *player = ModelName(own);
        return 1;
    };
    g_JMHooks.getRoleHeadPoint = [](uint16_t handle, int* x, int* y) {
        CClient* c = g_GameHost.m_pClient;
        // The world is made current before the handle lookup, as in SelectedRole. Without a world,
        // the lookup runs in whatever world is current.
        if (c && c->m_pWorld) c->m_pWorld->MakeCurrent();
        CRole* role = ClientRoleByHandle(handle);
        if (!role) return 0;
        // The screen rectangle is refreshed first so m_ScreenX/m_ScreenY are up to date. y is
        // raised by m_Height to reach the role's top: a screen y of 300 with height 80 gives 220.
        role->UpdateScreenRect();
        if (x) *x = role->m_ScreenX;
        if (y) *y = role->m_ScreenY - role->m_Height;
        return 1;
    };
}
