/*
 * Runs one local game in a single process. Start sets up the player record, a scene manager as the
 * server and a recording client, and FrameStep then advances them once per logic tick. Commands
 * for the server and packets for the client wait in two shared lists under one lock, and each step
 * empties them through DrainServerCommands and DrainClientMessages. Pausing is a flag that the
 * server sets back through a callback bound to this host; while it is set, only commands and keys
 * are handled. After each step the combat zoom leaves a pending value that TakeZoomRequest hands
 * out once.
 */
#include "host/game_host.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "client/client_hooks.h"
#include "client/painter.h"
#include "client/player_control.h"
#include "client/recording_client.h"
#include "client/selection.h"
#include "core/msg_lists.h"
#include "gfx/res_lib.h"
#include "platform/debug.h"
#include "platform/window.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "world/scene/scn_mng.h"
#include "world/sky/weather.h"

// The single host; ServerStep, GetLocalPlayerRecord and the scene hooks reach the running game
// only through this object.
CGameHost g_GameHost;
// Set by Start and deleted by Shutdown. GetPlayerRecord returns it for every id except -1.
CRoleData* g_LocalPlayerRecord = nullptr;
CHostUiHooks g_HostUiHooks;

namespace {
// The formula reaches 0.09 at its 128-pixel floor, so this ceiling decides every result up to 240
// pixels, where (1 - 240/320) x 0.15 equals the cap. Only between 240 and 320 pixels does the ramp
// itself show.
constexpr float kCombatZoomMax = 0.15f * 0.25f;  // 0.0375
} // namespace

// Always local, so Start always builds both the server and the client.
int GetGameMode() { return kGameModeLocal; }

// Worked example: dx = 300, dy = 0 gives d = 300 and (1 - 300/320) x 0.15 ≈ 0.0094. dx = 3, dy = 4
// gives d = 5, which is raised to 128, giving 0.09, which is then capped to 0.0375.
float CombatZoomForDistance(int dx, int dy) {
    const double ax = std::abs(dx), ay = std::abs(dy);
    // The int cast truncates, so a distance of 300.9 counts as 300.
    float d = static_cast<float>(static_cast<int>(std::sqrt(ax * ax + ay * ay)));
    if (d < 128.0f) d = 128.0f;
    float z = 0.0f;
    // Past 320 pixels z stays 0, so a distant target requests no zoom.
    if (d <= 320.0f) z = (1.0f - d / 320.0f) * 0.15f;
    if (z > kCombatZoomMax) z = kCombatZoomMax;
    return z;
}

// The control is published as g_PlayerControl at once, and the host starts paused until something
// clears the flag.
CGameHost::CGameHost() {
    m_pControl = new CPlayerControl();
    g_PlayerControl = m_pControl;
    m_Paused = 1;
    // The game object's zoom target starts at 0.0 already, so the combat
    // zoom's "off" needs no request here.
    m_CombatZoom = 0;
    m_WaitFlag = 0;
    m_StartMode = 0;  // packet recording is off in this game
}

// g_PlayerControl is cleared only while it still points at this host's control. After a move
// assignment it belongs to the other host and is left untouched.
CGameHost::~CGameHost() {
    // FreeParts only deletes the parts. It skips the unpause and resource sweep of DestroyClient
    // and DestroyServer, and it leaves the player record alone.
    FreeParts();
    if (g_PlayerControl == m_pControl) g_PlayerControl = nullptr;
    delete m_pControl;
    m_pControl = nullptr;
}

void CGameHost::FreeParts() {
    delete m_pClient;
    m_pClient = nullptr;
    delete m_pServer;
    m_pServer = nullptr;
    delete m_pClient2;
    m_pClient2 = nullptr;
    delete m_pServer2;
    m_pServer2 = nullptr;
}

// Shutdown runs first, so this host's game is torn down. The swaps then leave the other host
// holding the emptied pointers, which its own destructor frees.
CGameHost& CGameHost::operator=(CGameHost&& other) noexcept {
    if (this == &other) return *this;
    Shutdown();
    std::swap(m_pServer, other.m_pServer);
    std::swap(m_pClient, other.m_pClient);
    std::swap(m_pControl, other.m_pControl);
    std::swap(m_pServer2, other.m_pServer2);
    std::swap(m_pClient2, other.m_pClient2);
    std::swap(m_Paused, other.m_Paused);
    std::swap(m_StartMode, other.m_StartMode);
    std::swap(m_StartFile, other.m_StartFile);
    std::swap(m_WaitFlag, other.m_WaitFlag);
    std::swap(m_CombatZoom, other.m_CombatZoom);
    std::swap(m_ZoomRequestPending, other.m_ZoomRequestPending);
    std::swap(m_ZoomRequest, other.m_ZoomRequest);
    std::swap(m_Running, other.m_Running);
    std::swap(m_FrameSteps, other.m_FrameSteps);
    // The global control follows the control that this host now owns.
    g_PlayerControl = m_pControl;
    // Each pause callback captures a host pointer, so it is rebound to whichever host now holds
    // that server. Otherwise a server's pause request would reach the host it came from.
    if (m_pServer) m_pServer->m_SetPaused = [this](int on) { SetPaused(on); };
    if (other.m_pServer) other.m_pServer->m_SetPaused = [p = &other](int on) { p->SetPaused(on); };
    return *this;
}

// With no record given, a new one is made with the class from the interface hook, and the shortcut
// slots are cleared. The clock is then reset, the server and client are created, and the server
// enters the record's revive scene. Always returns 1.
int CGameHost::Start(CRoleData* record) {
    if (record) {
        g_LocalPlayerRecord = record;
    } else {
        CRoleData* r = NewPlayerRecord();
        g_LocalPlayerRecord = r;
        // Class 0 is used when the interface installed no hook.
        const int cls = g_HostUiHooks.getNewCharacterClass ? g_HostUiHooks.getNewCharacterClass() : 0;
        plat::DebugPrintf("host new character class %d\n", cls);
        PlayerRecordNewCharacter(r, cls);
        if (g_HostUiHooks.clearShortcutSlots) g_HostUiHooks.clearShortcutSlots();
    }
    ResetGameClock();
    if (GetGameMode() == kGameModeLocal) {
        plat::SetWindowText(plat::GetMainWindow(), "VantrelServer");
        CreateServer();
        // The client is created in loading mode (1).
        CreateClient(1);
        if (m_pServer) {
            const std::string scene = PlayerRecordReviveScene(g_LocalPlayerRecord);
            m_pServer->EnterScene(scene.c_str(), 0, 0, nullptr, 0, 0);
        }
    }
    m_Running = 1;
    return 1;
}

void CGameHost::CreateServer() {
    m_pServer = new CScnMng();
    // The server pauses the game through this callback, which is bound to this host. Move
    // assignment rebinds it.
    m_pServer->m_SetPaused = [this](int on) { SetPaused(on); };
}

void CGameHost::CreateClient(int loading) {
    m_pClient = new CRecordingClient();
    m_pClient->SetLoading(loading);
}

// Unpauses first so that a later game does not start frozen. RemoveAllNoUse runs after the delete
// so the client's resources count as unused and are released.
void CGameHost::DestroyClient() {
    SetPaused(0);
    delete m_pClient;
    m_pClient = nullptr;
    g_ResList.RemoveAllNoUse();
    if (g_HostUiHooks.resetQuestJM) g_HostUiHooks.resetQuestJM();
}

void CGameHost::DestroyServer() {
    SetPaused(0);
    delete m_pServer;
    m_pServer = nullptr;
    g_ResList.RemoveAllNoUse();
}

// The client is destroyed before the server, then the record, then the second slots. Each step
// tolerates an already-null pointer because Destroy* and delete accept null.
void CGameHost::Shutdown() {
    DestroyClient();
    DestroyServer();
    DeletePlayerRecord(g_LocalPlayerRecord);
    g_LocalPlayerRecord = nullptr;
    delete m_pServer2;
    m_pServer2 = nullptr;
    delete m_pClient2;
    m_pClient2 = nullptr;
    m_Running = 0;
}

// g_InServerStep brackets the whole step so that code it reaches can tell it is running inside the
// server step.
void ServerStep() {
    CGameHost& host = g_GameHost;
    g_InServerStep = 1;
    if (!host.m_Paused) {
        TickGameClock();
        host.DrainServerCommands();
        if (host.m_pServer) host.m_pServer->Tick();
    } else {
        // While paused, the clock and the scene stand still but commands are still drained, so a
        // command that resumes the game can still arrive.
        host.DrainServerCommands();
    }
    g_InServerStep = 0;
}

// Counts every call. Paused: drains server commands and handles keys, and only when a client
// exists. Running: steps the server, or without one ticks the clock and lets the client update its
// own world; then points the current scene at the client's, feeds it the queued packets and steps
// it. The combat zoom updates in both cases.
int CGameHost::FrameStep() {
    ++m_FrameSteps;
    if (m_Paused) {
        if (m_pClient) {
            if (m_pServer) ServerStep();
            // Keys work while paused, but not those typed into the panel
            // whose focus paused the game (the open text line): the input
            // pass keeps them from the game too.
            const bool panelKeys = g_ClientHooks.hasFocusPanel && g_ClientHooks.hasFocusPanel();
            if (m_pClient->IsActive() && m_pControl && !panelKeys) m_pControl->HandleKeys();
        }
    } else {
        if (m_pServer) {
            ServerStep();
        } else {
            TickGameClock();
            if (m_pClient && m_pClient->IsActive()) m_pClient->UpdateWorld();
        }
        if (m_pClient) {
            // The current scene is set before the packets are handled, so they apply to the
            // client's scene.
            SetCurrentScene(m_pClient->GetScene());
            DrainClientMessages();
            if (m_pClient && m_pClient->IsActive()) m_pClient->Step();
        }
    }
    // Runs even while paused, so the zoom request keeps following the target.
    UpdateCombatZoom();
    return 1;
}

// The lock is held across every handler call. The loop stops early when the server returns 0,
// leaving the remaining commands for the next drain. Without a server each command is removed and
// dropped.
void CGameHost::DrainServerCommands() {
    plat::LockGuard lock(g_MsgListLock);
    while (CObjNode* head = g_ServerCmdList.Head()) {
        auto* node = static_cast<CServerCmdNode*>(head);
        // Text and sender are copied out first so the handler never reads the node after it has
        // left the list.
        const std::string text = node->m_Text;
        const int sender = node->m_Sender;
        // Taken off the list before the handler runs, so a command it posts
        // lands behind the rest.
        g_ServerCmdList.SetCursor(node);
        g_ServerCmdList.RemoveCurrent();
        const int go_on = m_pServer ? m_pServer->OnCreateClient(text.c_str(), sender) : 1;
        if (!go_on) break;
    }
}

// Packets are handed over in list order under the lock. The whole list is emptied afterwards, even
// if no client existed to take them.
void CGameHost::DrainClientMessages() {
    plat::LockGuard lock(g_MsgListLock);
    // A packet posted while one is handled joins the tail and is reached in
    // this same walk.
    for (CObjNode* n = g_ClientMsgList.Head(); n; n = n->Next()) {
        auto* node = static_cast<CClientMsgNode*>(n);
        if (m_pClient) m_pClient->HandlePacket(node->m_pData, node->m_Length);
    }
    g_ClientMsgList.RemoveAll();
}

// Turning the zoom off queues a 0 request so the game object zooms back out. Turning it on waits
// for the next UpdateCombatZoom.
void CGameHost::SetCombatZoom(int on) {
    m_CombatZoom = on;
    if (!on) {
        m_ZoomRequest = 0.0f;
        m_ZoomRequestPending = 1;
    }
}

// While on, every frame posts a request. It is 0 when the selection, the role or its target is
// missing.
void CGameHost::UpdateCombatZoom() {
    if (!m_CombatZoom) return;
    float z = 0.0f;
    const CRole* role = m_pClient && m_pClient->m_pSelection ? m_pClient->m_pSelection->GetRole() : nullptr;
    if (const CGameObj* target = role ? const_cast<CRole*>(role)->GetTarget() : nullptr)
        z = CombatZoomForDistance(role->m_X - target->m_X, role->m_Y - target->m_Y);
    if (z > kCombatZoomMax) z = kCombatZoomMax;
    m_ZoomRequest = z;
    m_ZoomRequestPending = 1;
}

// Hands out a pending value once and clears it. Returns 0 when nothing is waiting. A null pointer
// still consumes the request.
int CGameHost::TakeZoomRequest(float* value) {
    if (!m_ZoomRequestPending) return 0;
    m_ZoomRequestPending = 0;
    if (value) *value = m_ZoomRequest;
    return 1;
}

void CGameHost::SetStartMode(const char* name, int mode) {
    m_StartMode = mode;
    // A null name is stored as an empty string.
    m_StartFile = name ? name : "";
}

// Code 0 restores the weather effects and code 1 releases them. Every code is passed on to the
// viewport. Always returns 1.
int CGameHost::OnActivate(int code, int a, int b) {
    if (m_pClient && m_pClient->m_pWeather) {
        if (code == 0) m_pClient->m_pWeather->RestoreEffects();
        else if (code == 1) m_pClient->m_pWeather->ReleaseEffects();
    }
    if (m_pClient && m_pClient->m_pViewPort) m_pClient->m_pViewPort->OnDisplayEvent(code, a, b);
    return 1;
}

void CGameHost::Draw(CSurface* surface) {
    if (m_pClient) m_pClient->Draw(surface);
}

int CGameHost::ClientsShareScene() {
    // Always 0: no code fills the second client slot, and the worlds carry no
    // scene name to compare.
    if (!m_pClient || !m_pClient2 || !m_pClient->m_pWorld || !m_pClient2->m_pWorld) return 0;
    return 0;
}

CRoleData* NewPlayerRecord() { return new CRoleData(); }

void DeletePlayerRecord(CRoleData* record) { delete record; }

void PlayerRecordNewCharacter(CRoleData* record, int classValue) {
    if (record) record->NewCharacter(classValue);
}

std::string PlayerRecordReviveScene(CRoleData* record) { return record ? record->GetReviveScene() : ""; }

// Any id other than -1 maps to the one local record, which is null before Start and after
// Shutdown.
CRoleData* GetPlayerRecord(int id) { return id == -1 ? nullptr : g_LocalPlayerRecord; }

CRoleData* GetLocalPlayerRecord() {
    // The client's controlled role, through its selection; the one player
    // record is that role's while it has a data id.
    const CClient* c = g_GameHost.m_pClient;
    const CRole* role = c && c->m_pSelection ? c->m_pSelection->GetRole() : nullptr;
    // A role with data id -1 yields null through GetPlayerRecord.
    return role ? GetPlayerRecord(role->m_DataId) : nullptr;
}
