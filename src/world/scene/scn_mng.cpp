/*
 * Runs the game's scenes. Each CScene owns a CWorld, a list of view trackers (one per client) and
 * a weather scheduler, and sends packets to its clients; CScnMng holds up to 100 scenes in slots
 * and moves clients between them. Scene changes are asked for with EnterScene and carried out on
 * the next CScnMng::Tick. That tick first honours a pending delete-all, then runs ChangeScene,
 * parks at most one idle scene and ticks every active scene. Much of the world state is global, so
 * the code sets g_CurScene, and with it the current world, before it builds, loads, ticks or
 * deletes a scene's contents. Game-specific behaviour goes through the optional g_SceneHooks, and
 * each hook is skipped when it is not installed.
 */
#include "world/scene/scn_mng.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/bin_file.h"
#include "core/directories.h"
#include "core/msg_lists.h"
#include "core/txt_table.h"
#include "gfx/res_lib.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/text.h"
#include "sound/sound_play.h"
#include "world/scene/endpoint_objects.h"
#include "world/objects/game_obj.h"
#include "world/objects/obj_desc.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"

// RemoveClient sends a leave acknowledgement only while this is nonzero and no hook claims the
// client as active.
int g_InServerStep = 0;
// OnCreateClient sets this to the sender of every text it gets, whether or not the text is a
// command.
int g_LastCommandSender = 0;
// Raised by CreateClient and lowered by RemoveClient, across all scenes.
int g_ClientCount = 0;
CSceneHooks g_SceneHooks;

namespace {

// CScene::Tick ends state 1 after this many ticks of resetting.
constexpr int kTicksPerSecond = 28;
// First byte of a role order packet, handled by ReceiveMsg.
constexpr int kOrderPacket = 240;
// First byte of a leave packet; it counts only when the second byte is zero.
constexpr int kLeavePacket = 241;
// ChangeScene accepts this name and moves no one; a client that comes from no scene gets it as its
// source.
constexpr const char* kNoScene = "NULL";
constexpr const char* kMissingScene = " Not Find This Scn Name !";
// A scene change that would need a 101st live scene.
constexpr const char* kTooManyScenes = "\xB3\xA1\xBE\xB0\xCC\xAB\xB6\xE0\xA3\xA1";  // "场景太多！"

// Every node in m_Trackers is a CViewTracker, so this cast is only valid on that list.
CViewTracker* AsTracker(CObjNode* n) { return static_cast<CViewTracker*>(n); }

// The object of a handle in the scene's own table (the 16 bits a packet
// carries: index and generation bit).
CGameObj* ResolveIn(CWorld* world, uint32_t handle) {
    if (!world || !world->m_pHandles) return nullptr;
    // Only the low 16 bits reach the lookup: 0x12345 resolves as 0x2345.
    return world->m_pHandles->Resolve16(static_cast<uint16_t>(handle & 0xFFFF));
}

// Falls back to data id 1 when no hook supplies one.
int32_t PlayerDataId() { return g_SceneHooks.getPlayerDataId ? g_SceneHooks.getPlayerDataId() : 1; }

CRoleData* RecordOf(const CGameObj* role) {
    return role && g_SceneHooks.getRecord ? g_SceneHooks.getRecord(role->m_DataId) : nullptr;
}

bool SceneFileExists(const char* name) {
    // For "town" this looks for the program directory followed by cj\town.scn.
    const std::string path = std::string(GetProgramDirectory()) + "cj\\" + name + ".scn";
    return FileExists(path.c_str()) != 0;
}

// What the units below the scenes reach of them (cur_scene.h).
void InstallCurSceneCalls() {
    // Every CScene and CScnMng constructor calls this, and each call writes the same entries
    // again.
    CCurSceneCalls& c = g_CurSceneCalls;
    c.sendInView = [](CScene* s, const uint8_t* packet, int x, int y) { s->SendInView(packet, x, y); };
    c.broadcast = [](CScene* s, const uint8_t* packet) { s->Broadcast(packet); };
    c.trackObjectAll = [](CScene* s, uint32_t handle, int on) { s->TrackObjectAll(handle, on); };
    c.trackBuildingAll = [](CScene* s, uint32_t handle, int on) { s->TrackBuildingAll(handle, on); };
    c.getScnType = [](const CScene* s) { return s->GetScnType(); };
    c.getLevelOffset = [](const CScene* s) { return s->GetLevelOffset(); };
    // CScene is itself a CMsgEndpoint, so the scene pointer is returned as its endpoint.
    c.endpoint = [](CScene* s) -> CMsgEndpoint* { return s; };
    c.loadWeather = [](CScene* s, const CTxtRow* row) { s->m_Weather.LoadRecord(row); };
    c.enterSceneById = [](CScnMng* mng, const char* name, int clientId, int32_t sceneId) {
        // EnterScene only records the request, and ChangeScene runs it on the manager's next Tick.
        // An unknown id gives a null left scene.
        mng->EnterScene(name, -1, clientId, mng->FindSceneById(sceneId), 0, 0);
    };
}

} // namespace

// Keeps the current world in step with g_CurScene: a null scene, or a scene without a world,
// clears it.
void SetCurrentScene(CScene* scene) {
    g_CurScene = scene;
    if (scene && scene->m_pWorld)
        scene->m_pWorld->MakeCurrent();
    else
        ClearCurrentWorld();
}

// ------------------------------------------------------------------ scene

CScene::CScene(const char* name) {
    // The calls are filled here because a scene can exist before any manager.
    InstallCurSceneCalls();
    m_SendMode = 1;
    // The scene owns this world and deletes it in the destructor. The name is copied into the
    // world, cut to fit its buffer.
    m_pWorld = new CWorld();
    std::snprintf(m_pWorld->m_ScnName, sizeof m_pWorld->m_ScnName, "%s", name ? name : "");
    // Without the hook, m_pTriggers is not set here.
    if (g_SceneHooks.createTriggers) m_pTriggers = g_SceneHooks.createTriggers(this);
}

CScene::~CScene() {
    // Clients go first, while the world holding their roles still exists.
    RemoveAllClients();
    m_Removals.RemoveAll();
    if (m_pTriggers && g_SceneHooks.deleteTriggers) g_SceneHooks.deleteTriggers(m_pTriggers);
    m_pTriggers = nullptr;
    // This is checked before the delete, since afterwards the address can no longer be compared.
    const bool current = m_pWorld && g_CurObjMng == &m_pWorld->m_ObjMng;
    delete m_pWorld;
    m_pWorld = nullptr;
    if (current) ClearCurrentWorld();
    if (g_CurScene == this) g_CurScene = nullptr;
}

const char* CScene::GetName() const { return m_pWorld ? m_pWorld->m_ScnName : ""; }

// The type is column 2 of the world's scene row, or 0 when there is no world or no row.
int CScene::GetScnType() const {
    const CTxtRow* row = m_pWorld ? m_pWorld->m_pScnRow : nullptr;
    return row ? row->GetInt(2) : 0;
}

// Type 5 gives 3, and types 0 to 2 give 0.
int CScene::GetLevelOffset() const { return std::max(GetScnType() - 2, 0); }

// Setting the id also makes the scene current, so its world is the one that following setup works
// on.
void CScene::SetId(int id) {
    m_Id = id;
    SetCurrentScene(this);
}

// ---------------------------------------------------------------- sending

void CScene::SendTo(const uint8_t* packet, int) {
    // Each queued text line goes out first as its own packet, then the packet itself if
    // GetPacketLength gives a positive length. The lines are not cleared here, so one set reaches
    // every recipient of a broadcast.
    for (const std::string& line : m_TextLines) {
        const std::vector<uint8_t> text = BuildTextPacket(line);
        PostClientMessage(text.data(), static_cast<int>(text.size()));
    }
    const int n = packet ? GetPacketLength(packet) : 0;
    if (n > 0) PostClientMessage(packet, n);
}

// A single send clears the lines afterwards, as the broadcasts do.
void CScene::Send(const uint8_t* packet, int clientId) {
    SendTo(packet, clientId);
    ClearTextLines();
}

void CScene::Broadcast(const uint8_t* packet) {
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) SendTo(packet, AsTracker(n)->m_ClientId);
    ClearTextLines();
}

void CScene::SendInView(const uint8_t* packet, int x, int y) {
    // Only clients whose view holds the point (x, y) receive the packet.
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next())
        if (AsTracker(n)->ViewHolds(x, y)) SendTo(packet, AsTracker(n)->m_ClientId);
    ClearTextLines();
}

void CScene::SendToWatchers(const uint8_t* packet) {
    // Bytes 1-2 name the object, and only clients whose tracker has seen those 16 bits receive the
    // packet.
    const uint16_t handle = GetU16(packet + 1);
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) {
        const CViewTracker* t = AsTracker(n);
        if (t->HasSeenLow16(handle)) SendTo(packet, t->m_ClientId);
    }
    ClearTextLines();
}

void CScene::SendObjText(uint32_t handle, const char* text) {
    // The text rides as a queued line ahead of the role-state packet, and SendToWatchers clears it
    // after sending.
    AddTextLine(text);
    PacketFields f;
    f.type = kPacketRoleState;
    f.sub = kRoleSubSprite;
    f.handle = handle;
    uint8_t packet[kObjTextSize];
    WritePacket(f, packet, kObjTextSize);
    SendToWatchers(packet);
}

void CScene::UpdateViews(uint32_t handle) {
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) AsTracker(n)->UpdateView(handle);
}

void CScene::UntrackAll(uint32_t handle) {
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) AsTracker(n)->Untrack(handle);
}

void CScene::TrackObjectAll(uint32_t handle, int on) {
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) AsTracker(n)->TrackObject(handle, on);
}

void CScene::TrackBuildingAll(uint32_t handle, int on) {
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) AsTracker(n)->TrackBuilding(handle, on);
}

// ---------------------------------------------------------------- clients

CViewTracker* CScene::GetFirstTracker() {
    // Also puts the list cursor at the head, for callers that then walk with it.
    m_Trackers.SetCursor(m_Trackers.Head());
    return m_Trackers.Head() ? AsTracker(m_Trackers.Head()) : nullptr;
}

CViewTracker* CScene::FindTrackerByClient(int clientId) {
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) {
        if (AsTracker(n)->m_ClientId == clientId) {
            // Leaves the list cursor on the match.
            m_Trackers.SetCursor(n);
            return AsTracker(n);
        }
    }
    return nullptr;
}

CViewTracker* CScene::FindTrackerByRole(uint32_t handle) {
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next()) {
        if (AsTracker(n)->m_RoleHandle == handle) {
            m_Trackers.SetCursor(n);
            return AsTracker(n);
        }
    }
    return nullptr;
}

// Every call restarts the reset counter; only state 1 also sends the notice and moves the roles to
// the portals.
void CScene::SetState(int state) {
    m_State = state;
    m_ResetCounter = 0;
    if (state != 1) return;
    PacketFields f;
    f.type = kPacketReset;
    f.sub = kNoticeVersus;
    f.value = 1;
    uint8_t notice[kResetNoticeSize];
    WritePacket(f, notice, kResetNoticeSize);
    Broadcast(notice);
    if (!m_pWorld) return;
    // File order: from the last index back to the first.
    std::vector<const CScnPortal*> portals;
    // Portals are handed out in turn: with 3 portals, the fourth tracker gets the first portal
    // again.
    for (int i = m_pWorld->m_Portals.Last(); i >= 0; i = m_pWorld->m_Portals.Prev(i))
        if (const CScnPortal* p = m_pWorld->m_Portals.GetAt(i)) portals.push_back(p);
    if (portals.empty()) return;
    size_t i = 0;
    for (CObjNode* n = m_Trackers.Head(); n; n = n->Next(), ++i) {
        const CScnPortal* p = portals[i % portals.size()];
        CGameObj* role = ResolveIn(m_pWorld, AsTracker(n)->m_RoleHandle);
        // The index still advances for a tracker without a live role, so that tracker's portal is
        // skipped rather than passed on.
        if (!role || !role->IsRole()) continue;
        if (g_SceneHooks.placeNear) g_SceneHooks.placeNear(role, p->m_X, p->m_Y, 0);
        if (g_SceneHooks.setDirection) g_SceneHooks.setDirection(role, p->m_Dir);
    }
}

void CScene::ReceiveMsg(const uint8_t* packet, CViewTracker* tracker) {
    if (!packet) return;
    if (packet[0] == kOrderPacket) {
        // Orders are dropped while the scene is resetting.
        if (IsResetting()) return;
        CGameObj* role = ResolveIn(m_pWorld, GetU16(packet + 1));
        if (!role || !role->IsRole()) return;
        // Byte 5 and the 32-bit values at offsets 6, 10 and 14 go to the order hook unchanged.
        if (g_SceneHooks.order)
            g_SceneHooks.order(role, packet[5], GetU32(packet + 6), GetU32(packet + 10), GetU32(packet + 14));
    } else if (packet[0] == kLeavePacket && packet[1] == 0 && tracker) {
        tracker->OnRoleLeaves();
    }
}

CGameObj* CScene::JoinAtPortal(const char* fromScene, int entry, int clientId) {
    const std::string from = fromScene ? fromScene : "";
    std::string name;
    // Portal name: a dead local player uses "DEAD"; entry 0 uses the source scene's name; entry -1
    // uses "CSD" with a sound effect; any other entry adds the number, so "town" with entry 2
    // gives "town2".
    if (g_SceneHooks.isLocalPlayerDead && g_SceneHooks.isLocalPlayerDead()) {
        name = "DEAD";
    } else if (entry == 0) {
        name = from;
    } else if (entry == -1) {
        if (g_WorldSound.playEffect) g_WorldSound.playEffect(112, 0, 100, 0);
        name = "CSD";
    } else {
        name = from + std::to_string(entry);
    }
    const CScnPortal* portal = m_pWorld ? m_pWorld->FindPortal(name.c_str()) : nullptr;
    // An unknown name falls back to the portal GetLastPortal returns.
    if (!portal && m_pWorld) portal = m_pWorld->GetLastPortal();
    CGamePoint pos{100, 100};
    int dir = 4;
    if (portal) {
        pos = {portal->m_X, portal->m_Y};
        dir = portal->m_Dir;
    } else {
        // With no portal at all, the client enters at (100, 100) facing direction 4, after a
        // message box.
        plat::MessageBox("not " + name + "Portal Point!", "");
        // The fallback point must lie on the map, however small.
        if (m_pWorld) {
            // On a 50 by 80 grid the point becomes (49, 79); an empty grid gives (0, 0).
            pos.x = std::clamp(pos.x, 0, std::max(m_pWorld->m_MapGrid.Width() - 1, 0));
            pos.y = std::clamp(pos.y, 0, std::max(m_pWorld->m_MapGrid.Height() - 1, 0));
        }
    }
    return CreateClient(from.c_str(), pos, dir, clientId);
}

CGameObj* CScene::CreateClient(const char* fromScene, const CGamePoint& pos, int dir, int clientId) {
    // From here m_Trackers holds the tracker until RemoveClient deletes it.
    auto* tracker = new CViewTracker;
    tracker->Init(clientId, pos, dir);
    tracker->m_FromScene = fromScene ? fromScene : "";
    m_Trackers.AddTail(tracker);
    ++g_ClientCount;
    // -1 asks CreateClientRole for the player data id.
    return CreateClientRole(tracker, -1);
}

CGameObj* CScene::CreateClientRole(CViewTracker* tracker, int32_t dataId) {
    if (!tracker || !m_pWorld) return nullptr;
    if (dataId == -1) dataId = PlayerDataId();
    // The role must be added to this scene's world, so the scene is made current first.
    SetCurrentScene(this);
    // A tracker that already had a role loses that role before the new one is made; 0xFFFFFFFF
    // marks no role.
    if (tracker->m_RoleHandle != 0xFFFFFFFFu) {
        if (CGameObj* old = ResolveIn(m_pWorld, tracker->m_RoleHandle)) old->Remove();
    }
    const CGamePoint pos = tracker->GetEntryPos();
    // The data id is cut to 16 bits for AddRole.
    CGameObj* role = m_pWorld->m_ObjMng.AddRole(static_cast<uint16_t>(dataId), pos.x, pos.y, 1, 0, 0, -1, -1);
    if (!role) return nullptr;
    if (auto* d = dynamic_cast<CObjDesc11*>(role->GetDesc())) d->SetText("Default");
    role->SetName("Default");

    // The join packet carries the new handle, the scene id and the weather state so the client
    // starts in step with the scene; the game clock follows in a second packet.
    tracker->Bind(role->m_Handle);
    PacketFields jf;
    jf.type = kPacketRole;
    jf.sub = 1;
    jf.handle = role->m_Handle;
    jf.id = m_Id;
    jf.ambient = m_Weather.m_AmbientMode;
    jf.night = m_Weather.m_NightLevel;
    jf.day = m_Weather.m_DayLevel;
    jf.column6 = m_Weather.m_Column6;
    jf.weather = m_Weather.m_Kind;
    jf.duration = m_Weather.m_Countdown;
    uint8_t join[kJoinPacketSize];
    WritePacket(jf, join, kJoinPacketSize);
    Send(join, tracker->m_ClientId);
    uint8_t clock[kClockPacketSize] = {};
    BuildClockPacket(*GetGameClock(), clock);
    Send(clock, tracker->m_ClientId);

    // The tracker now holds the handle that Bind stored.
    role->m_DerivedWord = static_cast<int32_t>(tracker->m_RoleHandle);
    if (dataId == PlayerDataId() && g_SceneHooks.loadFromSheet) g_SceneHooks.loadFromSheet(role);
    if (CRoleData* record = RecordOf(role); record && g_SceneHooks.setRoleRef)
        g_SceneHooks.setRoleRef(record, m_Id, role->m_Handle);

    const CTxtRow* row = m_pWorld->m_pScnRow;
    // Column 21 of the scene row may name a flag. A name longer than two characters that still
    // tests 0 is set to 1 through the trigger scripts when this role enters.
    const char* flag = row ? row->GetString(21) : nullptr;
    if (flag && std::strlen(flag) > 2 && m_pTriggers) {
        const std::string cond = std::string("IsFlag ") + flag + " 0";
        if (g_SceneHooks.evalCondition && g_SceneHooks.evalCondition(m_pTriggers, cond.c_str(), role->m_Handle)) {
            const std::string action = std::string("SetFlag ") + flag + " 1";
            if (g_SceneHooks.executeActions) g_SceneHooks.executeActions(m_pTriggers, action.c_str(), role);
        }
    }
    if (g_SceneHooks.saveGame) g_SceneHooks.saveGame(role);
    if (m_pTriggers && g_SceneHooks.setPlayerHandle) g_SceneHooks.setPlayerHandle(m_pTriggers, role->m_Handle);
    return role;
}

void CScene::RemoveClient(int clientId) {
    // An unknown client id does nothing and leaves g_ClientCount unchanged.
    CViewTracker* tracker = FindTrackerByClient(clientId);
    if (!tracker) return;
    // A live role has its record's locals reset, is saved to the sheet and dies before its tracker
    // is deleted.
    if (CGameObj* role = ResolveIn(m_pWorld, tracker->m_RoleHandle); role && role->IsRole()) {
        if (CRoleData* record = RecordOf(role); record && g_SceneHooks.resetLocals) g_SceneHooks.resetLocals(record);
        if (g_SceneHooks.saveToSheet) g_SceneHooks.saveToSheet(role);
        if (g_SceneHooks.die) g_SceneHooks.die(role, 1, 0);
    }
    // A client that the hook reports active in this scene is deactivated directly; otherwise,
    // during a server step, it gets a leave acknowledgement.
    if (g_SceneHooks.isClientActiveIn && g_SceneHooks.isClientActiveIn(this)) {
        if (g_SceneHooks.deactivateClient) g_SceneHooks.deactivateClient();
    } else if (g_InServerStep) {
        PacketFields f;
        f.type = kPacketLeaveAck;
        f.sub = 1;
        uint8_t ack[kLeaveAckSize];
        WritePacket(f, ack, kLeaveAckSize);
        Send(ack, clientId);
    }
    delete tracker;
    --g_ClientCount;
}

void CScene::RemoveAllClients() {
    while (CObjNode* n = m_Trackers.Head()) {
        // If RemoveClient did not shrink the list, the head node is deleted here so the loop can
        // go on.
        const int before = m_Trackers.GetCount();
        RemoveClient(AsTracker(n)->m_ClientId);
        if (m_Trackers.GetCount() == before) delete n;  // never stuck
    }
}

// Tick counts the delay down and removes the client when it reaches zero: 3 removes on the third
// tick, and 0 or 1 on the next one.
void CScene::AddDelayedRemoval(int clientId, int ticks) {
    auto* r = new CDelayedRemoval;
    r->m_ClientId = clientId;
    r->m_Countdown = ticks;
    m_Removals.AddTail(r);
}

// ------------------------------------------------------------ activity

void CScene::SetActive(int on) {
    // Any nonzero value counts as 1; no change, or no world, returns at once.
    on = on ? 1 : 0;
    if (on == m_Active || !m_pWorld) return;
    CObjMng& mng = m_pWorld->m_ObjMng;
    if (!on) {
        // Deactivating removes every magic object, frees role and scene-object resources, clears
        // the grid and drops unused resources; the objects themselves stay.
        for (CObjNode* n = mng.m_Magic.Head(); n;) {
            static_cast<CGameObj*>(n)->Remove();
            mng.m_Magic.SetCursor(n);
            n = CListWalk::RemoveCurrent(mng.m_Magic);
        }
        if (m_pWorld->m_pMagicList && g_SceneHooks.removeAllMagic) g_SceneHooks.removeAllMagic(m_pWorld->m_pMagicList);
        for (CObjNode* n = mng.m_Roles.Head(); n; n = n->Next()) static_cast<CGameObj*>(n)->FreeRes();
        for (CObjNode* n = mng.m_SceneObjs.Head(); n; n = n->Next()) static_cast<CGameObj*>(n)->FreeRes();
        m_pWorld->m_MapGrid.Clear();
        g_ResList.RemoveNoUse();
        if (CResLib* lib0 = g_ResList.GetLib(0)) lib0->RemoveAllNoUse();
        m_Active = 0;
        return;
    }
    // The grid and the objects' marks are made in this world.
    SetCurrentScene(this);
    // The scene is set current again after LoadMap and at the end, so placement and the caller see
    // this scene's world whatever LoadMap left current.
    LoadMap(m_pWorld);
    SetCurrentScene(this);
    mng.PlaceAll();
    mng.ResetCorpses();
    for (CObjNode* n = mng.m_Roles.Head(); n; n = n->Next()) static_cast<CGameObj*>(n)->LoadRes();
    for (CObjNode* n = mng.m_SceneObjs.Head(); n; n = n->Next()) static_cast<CGameObj*>(n)->LoadRes();
    m_Active = 1;
    SetCurrentScene(this);
}

// Order within a tick: objects, actions, magic, lights, weather, delayed removals, triggers, then
// the reset counter.
void CScene::Tick() {
    if (m_pWorld) {
        m_pWorld->m_ObjMng.Update();
        m_pWorld->m_ObjMng.UpdateActions();
        if (m_pWorld->m_pMagicList && g_SceneHooks.stepMagicList) g_SceneHooks.stepMagicList(m_pWorld->m_pMagicList);
        m_pWorld->m_LightList.Update();
    }
    m_Weather.Tick();
    for (CObjNode* n = m_Removals.Head(); n;) {
        auto* r = static_cast<CDelayedRemoval*>(n);
        if (--r->m_Countdown > 0) {
            n = n->Next();
            continue;
        }
        const int client = r->m_ClientId;
        // The node leaves the list before RemoveClient runs, and n moves to the node after it.
        m_Removals.SetCursor(n);
        n = m_Removals.RemoveCurrent();
        RemoveClient(client);
    }
    if (m_pTriggers && g_SceneHooks.tickTriggers) g_SceneHooks.tickTriggers(m_pTriggers);
    if (IsResetting()) {
        ++m_ResetCounter;
        // At 28 ticks per second, state 1 ends after one second of resetting.
        if (m_State == 1 && m_ResetCounter >= kTicksPerSecond) m_State = 0;
    }
}

void CScene::ResetObjects() {
    if (m_pTriggers && g_SceneHooks.runTransitionTriggers) g_SceneHooks.runTransitionTriggers(m_pTriggers, nullptr, 0);
    if (m_pWorld) m_pWorld->m_ObjMng.ResetCorpses();
}

// ---------------------------------------------------------- scene manager

CScnMng::CScnMng() : CSlotList<CScene*, 100>(nullptr) {
    // The newest manager becomes the live one; the destructor clears it only if it is still this
    // one.
    g_LiveScnMng = this;
    InstallCurSceneCalls();
    InstallEndpointObjects();
}

CScnMng::~CScnMng() {
    DeleteAllScenes();
    if (g_LiveScnMng == this) g_LiveScnMng = nullptr;
}

// Runs fn with scene current. Afterwards the previous scene comes back only if it was a different
// scene still held in a slot; otherwise no scene and no world are current, so deleting the current
// scene inside fn leaves no current pointer to it.
template <class F>
void CScnMng::WithSceneCurrent(CScene* scene, F fn) {
    CScene* prev = g_CurScene;
    SetCurrentScene(scene);
    fn();
    if (prev && prev != scene && Find(prev) >= 0) {
        SetCurrentScene(prev);
    } else {
        g_CurScene = nullptr;
        ClearCurrentWorld();
    }
}

void CScnMng::EnterScene(const char* name, int entry, int clientId, CScene* sceneLeft, uint32_t roleHandle,
                         uint32_t gateHandle) {
    // Only one request is held, so a second call before the next Tick replaces the first.
    m_Pending = 1;
    m_PendingName = name ? name : "";
    m_PendingEntry = entry;
    m_PendingClient = clientId;
    m_PendingLeft = sceneLeft;
    m_PendingRole = roleHandle;
    m_PendingGate = gateHandle;
    // The optional pause callback is told to resume.
    if (m_SetPaused) m_SetPaused(0);
}

CScene* CScnMng::SelectScene(int slot) {
    // An empty slot selects nothing and keeps the current scene.
    CScene* scene = IsUsed(slot) ? GetAt(slot) : nullptr;
    if (scene) SetCurrentScene(scene);
    return scene;
}

CScene* CScnMng::SelectSceneByName(const char* name) {
    if (!name) return nullptr;
    for (int i = First(); i >= 0; i = Next(i)) {
        CScene* s = GetAt(i);
        if (s && plat::EqualsNoCase(s->GetName(), name)) {
            // The manager's cursor also moves to the found slot.
            m_Cursor = i;
            SetCurrentScene(s);
            return s;
        }
    }
    return nullptr;
}

CScene* CScnMng::FindSceneOfClient(int clientId) {
    for (int i = First(); i >= 0; i = Next(i)) {
        CScene* s = GetAt(i);
        if (s && s->FindTrackerByClient(clientId)) {
            m_Cursor = i;
            SetCurrentScene(s);
            return s;
        }
    }
    return nullptr;
}

// Unlike the other lookups, this does not change the current scene.
CScene* CScnMng::FindSceneById(int id) const {
    for (int i = First(); i >= 0; i = Next(i))
        if (CScene* s = GetAt(i); s && s->m_Id == id) return s;
    return nullptr;
}

void CScnMng::LeaveScene(int clientId) {
    if (CScene* s = FindSceneOfClient(clientId)) s->RemoveClient(clientId);
}

int CScnMng::ChangeScene(const char* name, int entry, int clientId, CScene* sceneLeft, uint32_t roleHandle,
                         uint32_t gateHandle) {
    const std::string target = name ? name : "";
    // These resets come before any check, so they happen even when the change is then refused.
    if (g_WorldHooks.closeSceneJM) g_WorldHooks.closeSceneJM();
    StopAllSounds();
    if (g_SceneHooks.resetClientLight) g_SceneHooks.resetClientLight();
    if (g_SceneHooks.resetView) g_SceneHooks.resetView(1000.0f);

    // The left scene may have gone since the request was made.
    if (sceneLeft && Find(sceneLeft) < 0) sceneLeft = nullptr;
    if (sceneLeft) {
        // When the role is found in the left scene, its tracker's client id replaces the one
        // passed in.
        if (CViewTracker* t = sceneLeft->FindTrackerByRole(roleHandle)) clientId = t->m_ClientId;
    }
    // "NULL" returns success after this, without moving anyone.
    if (target == kNoScene) return 1;
    // Every entry needs the descriptor, not only a change from a scene.
    if (!SceneFileExists(target.c_str())) {
        plat::MessageBox(kMissingScene, "");
        return 0;
    }
    const std::string from = sceneLeft ? sceneLeft->GetName() : kNoScene;

    CScene* scene = nullptr;
    // Looks for a live scene of that name, ignoring case.
    for (int i = First(); i >= 0 && !scene; i = Next(i))
        if (CScene* s = GetAt(i); s && plat::EqualsNoCase(s->GetName(), target)) scene = s;
    // A new scene is built before the client leaves its old one, so that a
    // refusal leaves the client where it was.
    const bool created = scene == nullptr;
    if (created) {
        if (GetCount() >= kCapacity) {
            plat::MessageBox(kTooManyScenes, "");
            return 0;
        }
        scene = new CScene();
        int built = 0;
        // BuildMap runs with the new scene current. On failure the scene is deleted, also while
        // current, and the client stays where it was.
        WithSceneCurrent(scene, [&] { built = BuildMap(scene->m_pWorld, target.c_str()); });
        if (!built) {
            plat::MessageBox(kMissingScene, "");
            WithSceneCurrent(scene, [&] { delete scene; });
            return 0;
        }
    }
    // The client leaves only once the target is certain.
    if (sceneLeft) LeaveScene(clientId);

    if (created) {
        // A new scene takes its slot number as its id, which FindSceneById matches.
        const int slot = Insert(First(), scene);
        scene->SetId(slot);
        if (scene->m_pTriggers && g_SceneHooks.loadSceneTriggers)
            g_SceneHooks.loadSceneTriggers(scene->m_pTriggers, target.c_str());
    }
    SetCurrentScene(scene);

    if (const CTxtRow* row = scene->m_pWorld->m_pScnRow) {
        // Column 17 of the scene row picks a music row; a value in column 2 of that row makes the
        // second argument 0 instead of 1.
        const CTxtRow* music = g_ScnSoundMdl.GetRow(row->GetInt(17));
        if (music && music->HasValue(1) && g_SceneHooks.playMusic)
            g_SceneHooks.playMusic(music->GetString(1), music->HasValue(2) ? 0 : 1);
    }
    // A scene that already existed has its corpses reset if active; otherwise it is reactivated,
    // which reloads its map and resources.
    if (!created) {
        if (scene->m_Active)
            scene->m_pWorld->m_ObjMng.ResetCorpses();
        else
            scene->SetActive(1);
    }

    CGameObj* role = nullptr;
    bool joined = false;
    // Through a gate, the client appears at the gate description's point facing 0. A return portal
    // recorded for that gate that leads to another scene id is closed.
    if (gateHandle) {
        CGameObj* gate = scene->m_pWorld->m_pHandles ? scene->m_pWorld->m_pHandles->Resolve(gateHandle) : nullptr;
        if (gate && gate->GetDesc()) {
            joined = true;
            role = scene->CreateClient(from.c_str(), {gate->GetDesc()->m_X, gate->GetDesc()->m_Y}, 0, clientId);
            CRoleData* record = RecordOf(role);
            const int rp = record && g_SceneHooks.findReturnPortal ? g_SceneHooks.findReturnPortal(record, gateHandle)
                                                                   : -1;
            if (rp >= 0 && g_SceneHooks.getReturnPortalScene &&
                g_SceneHooks.getReturnPortalScene(record, rp) != scene->m_Id && g_SceneHooks.closeReturnPortal)
                g_SceneHooks.closeReturnPortal(record, rp);
        }
    }
    // A gate that does not resolve still brings the client in at a portal.
    if (!joined) role = scene->JoinAtPortal(from.c_str(), entry, clientId);

    // Sheet data is loaded again after the join, whatever data id the role has.
    if (role && g_SceneHooks.loadFromSheet) g_SceneHooks.loadFromSheet(role);
    if (created) {
        SetCurrentScene(scene);
        // A new scene's objects are built only after the client has joined it.
        BuildObj(scene->m_pWorld);
    }
    SetCurrentScene(scene);

    if (CRoleData* record = RecordOf(role)) {
        // With flag "1-6s" positive and the notice flag clear, the notice from text table cell
        // (324, 1) shows on about one change in six.
        if (g_SceneHooks.getFlag && g_SceneHooks.getFlag(record, "1-6s") > 0 &&
            !(g_SceneHooks.isNoticeFlagSet && g_SceneHooks.isNoticeFlagSet()) && plat::Rand() % 6 == 1) {
            const char* text = g_TextTable.GetCell(324, 1);
            if (g_SceneHooks.showNotice) g_SceneHooks.showNotice(text ? text : "");
        }
    }
    // The last argument tells the triggers whether the scene was just created.
    if (scene->m_pTriggers && g_SceneHooks.runTransitionTriggers)
        g_SceneHooks.runTransitionTriggers(scene->m_pTriggers, target.c_str(), created ? 1 : 0);
    return 1;
}

// Handles at most one active scene with no clients per call: a type 1 scene is removed, and any
// other is deactivated but kept.
void CScnMng::ParkIdleScene() {
    for (int i = First(); i >= 0; i = Next(i)) {
        CScene* s = GetAt(i);
        if (!s || !s->m_Active || s->HasClients()) continue;
        if (s->GetScnType() == 1) {
            RemoveScene(s);
        } else {
            WithSceneCurrent(s, [&] { s->SetActive(0); });
        }
        return;
    }
}

void CScnMng::Tick() {
    if (m_DeleteAllPending) {
        m_DeleteAllPending = 0;
        // The scene a pending change leaves goes too; the change still
        // brings the client in, the one that scene's tracker of the role
        // names (a script's change names none).
        if (m_Pending && m_PendingLeft && m_PendingClient < 0 && Find(m_PendingLeft) >= 0)
            if (CViewTracker* t = m_PendingLeft->FindTrackerByRole(m_PendingRole)) m_PendingClient = t->m_ClientId;
        // The left scene is dropped either way, since every scene is about to go.
        m_PendingLeft = nullptr;
        DeleteAllScenes();
    }
    if (m_Pending) {
        // The name is copied because ChangeScene may queue a new request. The request is cleared
        // only if the name is unchanged, so a different new one runs on the next tick.
        const std::string name = m_PendingName;
        ChangeScene(name.c_str(), m_PendingEntry, m_PendingClient, m_PendingLeft, m_PendingRole, m_PendingGate);
        if (m_PendingName == name) m_Pending = 0;
    }
    // Parking comes before the ticks, so a scene parked now is not ticked this turn.
    ParkIdleScene();
    for (int i = First(); i >= 0; i = Next(i)) {
        CScene* s = GetAt(i);
        if (!s || !s->m_Active) continue;
        // Each scene is made current before its tick, so its objects act in their own world.
        SetCurrentScene(s);
        s->Tick();
    }
}

// Handles "#CreateClient <dataId> <x> <y>" from a client that is in a scene: "#CreateClient 7 120
// 45" gives that client a new role of data id 7 placed near (120, 45). Every path returns 1, and
// tokens that are not numbers read as 0.
int CScnMng::OnCreateClient(const char* text, int sender) {
    g_LastCommandSender = sender;
    if (!text || text[0] != '#') return 1;
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    if (tokens.empty() || tokens[0] != "#CreateClient") return 1;
    // A short command or a sender in no scene is consumed and does nothing.
    if (tokens.size() < 4) return 1;
    CScene* scene = FindSceneOfClient(sender);
    if (!scene) return 1;
    CViewTracker* tracker = scene->FindTrackerByClient(sender);
    const int32_t dataId = std::atoi(tokens[1].c_str());
    const int32_t x = std::atoi(tokens[2].c_str());
    const int32_t y = std::atoi(tokens[3].c_str());
    CGameObj* role = scene->CreateClientRole(tracker, dataId);
    if (role && g_SceneHooks.placeNear) g_SceneHooks.placeNear(role, x, y, 0);
    return 1;
}

void CScnMng::RemoveScene(CScene* scene) {
    const int slot = scene ? Find(scene) : -1;
    if (slot < 0) return;
    // The hook gets the world before the slot is freed and the scene deleted.
    if (g_SceneHooks.detachClientFrom) g_SceneHooks.detachClientFrom(scene->m_pWorld);
    RemoveAt(slot);
    // The scene's roles and objects run their removal code in their own
    // world, whatever scene was current before.
    WithSceneCurrent(scene, [&] { delete scene; });
    // Resources that the deleted scene left unused are released.
    g_ResList.RemoveNoUse();
}

void CScnMng::DeleteAllScenes() {
    // Works back from the last slot; an empty slot is freed directly, and RemoveScene frees the
    // slot of each scene.
    while (Last() >= 0) {
        CScene* s = GetAt(Last());
        if (!s) {
            RemoveAt(Last());
            continue;
        }
        RemoveScene(s);
    }
    // Nothing stays current once every scene is gone.
    g_CurScene = nullptr;
    ClearCurrentWorld();
}

void CScnMng::DeleteInactiveScenes() {
    for (int i = First(); i >= 0;) {
        // next is read before RemoveScene frees slot i.
        const int next = Next(i);
        if (CScene* s = GetAt(i); s && !s->m_Active) RemoveScene(s);
        i = next;
    }
}
