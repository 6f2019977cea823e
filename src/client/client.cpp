#include "client/client.h"

#include <cstring>
#include <sstream>

#include "client/client_hooks.h"
#include "client/client_link.h"
#include "client/packet_record.h"
#include "client/painter.h"
#include "client/selection.h"
#include "core/frame_globals.h"
#include "core/log.h"
#include "core/packet.h"
#include "gfx/marker_anims.h"
#include "gfx/pixel_format.h"
#include "gfx/res_lib.h"
#include "gfx/surface.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "roles/magic/attached_magic.h"
#include "sound/sound_play.h"
#include "roles/role/role.h"
#include "world/buildings/bld.h"
#include "world/map/cell_preloader.h"
#include "world/map/iso_grid.h"
#include "world/objects/game_obj.h"
#include "world/objects/handle_table.h"
#include "world/scene/scn_mng.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"
#include "world/sky/game_clock.h"
#include "world/sky/weather.h"

// Set by the constructor. The destructor clears it only while it still points at that client, so
// the link functions return nothing once it is gone.
CClient* g_Client = nullptr;
CClientHooks g_ClientHooks;
// Set to 1 on each frame the own role is found; CheckOwnRole uses its drop from 1 to show the
// message panel once.
int g_OwnRolePresent = 0;

namespace {

void LogStep(const char* name, const char* step) {
    if (g_WorldHooks.logLoading) g_WorldHooks.logLoading(10, name, step);
}

void LoadingProgress() {
    if (g_WorldHooks.drawLoadingProgress) g_WorldHooks.drawLoadingProgress(1);
}

// Text line 0 split at blanks (runs count as one) into up to three tokens.
void SplitNames(const char* line, std::string tokens[3]) {
    // A null line reads as empty, and tokens not found stay empty. So "A B" leaves the third token
    // empty, and "A   B C D" drops D.
    std::istringstream in(line ? line : "");
    for (int i = 0; i < 3 && (in >> tokens[i]); ++i) {
    }
}

// The selection's and the view port's way to the client (client_link.h).
CWorld* LinkedWorld() { return g_Client ? g_Client->m_pWorld : nullptr; }
void LinkedSendOrder(uint32_t handle, int code, int32_t a, int32_t b, int32_t c) {
    if (g_Client) g_Client->SendOrder(handle, code, a, b, c);
}
void LinkedRecentre() {
    if (g_Client) g_Client->RecentreOnOwnRole();
}

} // namespace

CClient::CClient() {
    g_ClientLink = {LinkedWorld, LinkedSendOrder, LinkedRecentre};
    ClearHandleTables();
    m_pSelection = new CSelection();
    g_Selection = m_pSelection;
    m_pWeather = new CWeather();
    g_Weather = m_pWeather;
    LogStep("CreateVP", "Begin");
    CreateVP();
    LogStep("CreateVP", "End");
    SetActive(0);
    // While m_Loading is 1, HandlePacket lets through only a joining role packet, a host-off leave
    // ack, weather packets and reset packets.
    m_Loading = 1;
    // g_Client is set last, so during construction the link functions still reach the client set
    // before, or none.
    g_Client = this;
}

CClient::~CClient() {
    if (g_Client == this) g_Client = nullptr;
    // The buildings' looping sounds that ClientCreate started end with the
    // client's world.
    for (CObjNode* n = g_SoundEmitters.Head(); n; n = n->Next()) StopEffect(static_cast<CSoundEmitter*>(n)->m_Id);
    g_SoundEmitters.RemoveAll();
    if (g_Selection == m_pSelection) g_Selection = nullptr;
    delete m_pSelection;
    m_pSelection = nullptr;
    if (g_Weather == m_pWeather) g_Weather = nullptr;
    delete m_pWeather;
    m_pWeather = nullptr;
    delete m_pViewPort;
    m_pViewPort = nullptr;
    // While loading, the world is the server scene's.
    if (m_pOwnWorld) {
        // The own world is made current before it is deleted, as LoadWorld also does.
        m_pOwnWorld->MakeCurrent();
        delete m_pOwnWorld;
    }
    m_pOwnWorld = nullptr;
    m_pWorld = nullptr;
    m_OwnObjects.RemoveAll();
    ClearHandleTables();
}

void CClient::StepOwnObjects() {
    // The next index is taken before the building steps, and n stops the walk after as many
    // entries as the list held at the start.
    for (int i = m_OwnObjects.First(), n = m_OwnObjects.GetCount(); i >= 0 && n > 0; --n) {
        const int next = m_OwnObjects.Next(i);
        // Only buildings not marked removed are stepped; other objects in the list are passed
        // over.
        if (auto* b = dynamic_cast<CBld*>(m_OwnObjects.GetAt(i)); b && !b->m_Removed) b->StepFrames();
        i = next;
    }
}

void CClient::RemoveOwnObject(CGameObj* obj) {
    if (obj) m_OwnObjects.RemoveValue(obj);
}

void CClient::ClearHandleTables() {
    // -1 marks each entry of each table as empty.
    for (auto& table : m_HandleTables)
        for (int32_t& v : table) v = -1;
}

void CClient::CreateVP() {
    delete m_pViewPort;
    m_pViewPort = new CPainter();
    // The view follows the display mode; any other width has no view.
    const int w = plat::GetScreenMetrics(plat::SM_CXSCREEN);
    int vw = 0, vh = 0;
    // A 640-wide screen gives a 640 by 431 view; a width not listed, such as 1280, leaves a 0 by 0
    // view rect.
    if (w == 640) vw = 640, vh = 431;
    else if (w == 800) vw = 800, vh = 600;
    else if (w == 1024) vw = 1024, vh = 768;
    m_pViewPort->SetViewRect(0, 0, vw, vh);
}

void CClient::Send(const uint8_t* packet) {
    // A null packet, or a client with no scene, sends nothing; otherwise the packet goes to the
    // scene's first tracker.
    if (!packet) return;
    if (CScene* scene = GetScene()) scene->ReceiveMsg(packet, scene->GetFirstTracker());
}

void CClient::SendOrder(uint32_t handle, int code, int32_t a, int32_t b, int32_t c) {
    PacketFields f;
    f.type = kPacketOrder;
    f.handle = handle;
    f.code = code;
    f.a = a;
    f.b = b;
    f.c = c;
    uint8_t packet[kCommandLength];
    // The packet is sent only when WritePacket fits the fields into kCommandLength bytes.
    if (WritePacket(f, packet, kCommandLength)) Send(packet);
}

CScene* CClient::GetScene() {
    // An m_Id of -1, which Detach sets, means the client has no scene.
    if (m_Id == -1 || !g_LiveScnMng) return nullptr;
    return g_LiveScnMng->SelectScene(m_Id);
}

void CClient::Detach() {
    m_OwnObjects.RemoveAll();
    m_pWorld = nullptr;
    m_Id = -1;
}

void CClient::SetActive(int active) {
    // The value is folded to 0 or 1, so SetActive(5) after SetActive(1) does nothing. Turning on
    // starts screen effect 3, unless the skip flag is set (it is used up once) or the loading
    // window is shown. Turning off unpauses through the hook.
    if ((active ? 1 : 0) == m_Active) return;
    m_Active = active ? 1 : 0;
    if (m_Active) {
        if (g_SkipScreenEffect) {
            g_SkipScreenEffect = 0;
        } else if (!(g_ClientHooks.isLoadingWindowShown && g_ClientHooks.isLoadingWindowShown())) {
            if (g_ClientHooks.startScreenEffect) g_ClientHooks.startScreenEffect(3);
        }
    } else if (g_ClientHooks.setPaused) {
        g_ClientHooks.setPaused(0);
    }
}

void CClient::UpdateWorld() {
    if (!m_pWorld) return;
    m_pWorld->MakeCurrent();
    m_pWorld->m_ObjMng.Update();
}

void CClient::LoadWorld(const char* sceneName) {
    // The hover is dropped first, while the old world can still be made current.
    DropHover();
    if (m_pOwnWorld) {
        m_pOwnWorld->MakeCurrent();
        delete m_pOwnWorld;
        if (m_pWorld == m_pOwnWorld) m_pWorld = nullptr;
        m_pOwnWorld = nullptr;
    }
    m_OwnObjects.RemoveAll();
    m_pOwnWorld = new CWorld();
    m_pWorld = m_pOwnWorld;
    m_pWorld->MakeCurrent();
    // A scene that fails to build is only reported to the debugger; ClientCreate still runs on
    // whatever world was built.
    if (!BuildMap(m_pWorld, sceneName) || !BuildObj(m_pWorld))
        plat::DebugPrintf("Client: scene \"%s\" not built\n", sceneName ? sceneName : "");
    ClientCreate();
}

void CClient::ClientCreate() {
    LogStep("ClientCreate", "Begin");
    LoadingProgress();
    if (m_pWorld) {
        m_pWorld->MakeCurrent();
        m_pWorld->ApplySceneEnv();
    }
    if (m_pViewPort) m_pViewPort->PrepareScene();
    LoadingProgress();
    LogStep("ClientCreate", "End");
}

void CClient::AttachSceneWorld(CScene* scene) {
    // The scene's world is shared, not owned: m_pOwnWorld is left unchanged, and a null scene
    // leaves no world.
    m_OwnObjects.RemoveAll();
    m_pWorld = scene ? scene->m_pWorld : nullptr;
    ClientCreate();
}

void CClient::OnOwnRoleCreated() {
    SetActive(1);
    if (!m_pSelection) return;
    m_pSelection->Clear();
    // Except in record mode 2, only the own role is selected, by the low 16 bits of its handle.
    if (GetRecordMode() != 2) m_pSelection->SelectOnly(m_RoleHandle & 0xFFFF);
    if (m_pViewPort) m_pViewPort->SetFollow(1);
    // The talk marks: who offers a talk is known once the player is there.
    if (m_pWorld) m_pWorld->m_ObjMng.RefreshRoleMarks();
    if (g_ClientHooks.setMiniMapActive) g_ClientHooks.setMiniMapActive(1);
}

void CClient::ResetView() {
    if (m_pWeather) m_pWeather->SetWeather(0, 1000);
    DropHover();
    if (m_pSelection) m_pSelection->Clear();
}

// The hover highlight is a flag on an object of the world being left: it is
// taken off there, or a role of a scene the hero comes back to keeps showing
// its name, and the handle would name another object in the next world.
void CClient::DropHover() {
    // Without a world the flag is still cleared, but SetHover is not called on any object.
    if (!m_pSelection || !m_pSelection->m_Hover) return;
    if (m_pWorld) {
        m_pWorld->MakeCurrent();
        m_pSelection->SetHover(0);
    }
    m_pSelection->m_Hover = 0;
}

void CClient::RecentreOnOwnRole() {
    if (m_pViewPort) m_pViewPort->RecentreOnOwnRole();
}

int CClient::Draw(CSurface* surface) {
    if (!m_Active || !surface) return 0;
    // A set viewer id blanks the surface and returns 0, the same result as nothing drawn.
    if (m_ViewerId != -1) {
        surface->FillAll(0);
        return 0;
    }
    if (m_pWorld) m_pWorld->MakeCurrent();
    if (m_pViewPort) m_pViewPort->Paint(surface, m_pWorld, m_pWeather);
    // A zero width means no highlight rectangle is drawn.
    if (m_Highlight.width != 0) {
        // Yellow in the current layout.
        const uint16_t colour = g_PixelFormat.Get() == kFormat565 ? 0xFFE0 : 0x7FE0;
        surface->DrawRect(colour, m_Highlight.x, m_Highlight.y, m_Highlight.width, m_Highlight.height, 0, nullptr);
    }
    return 1;
}

void CClient::Step() {
    if (m_pWorld) m_pWorld->MakeCurrent();
    if (m_pWeather) m_pWeather->Tick();
    if (m_pWorld) m_pWorld->m_ObjMng.PostUpdate();
    StepCursorAnims();
    // Library 1's pending loads advance by one call per frame.
    if (CResLib* lib = g_ResList.GetLib(1)) lib->LoadOnePending();
    g_CellPreloader.Step();
    // The own-role check and the tracker placement run last, after the world's objects are updated
    // this frame.
    CheckOwnRole();
    PlaceViewTracker();
}

void CClient::CheckOwnRole() {
    if (m_pWorld) m_pWorld->MakeCurrent();
    // A role handle of 0xFFFF is looked up as handle 0.
    if (ClientRoleByHandle(m_RoleHandle == 0xFFFF ? 0 : m_RoleHandle)) {
        g_OwnRolePresent = 1;
        return;
    }
    if (!g_OwnRolePresent) return;
    // While the panel is already shown the flag stays 1, so the check repeats each frame until the
    // panel closes or the role returns.
    if (g_ClientHooks.isMessagePanelShown && g_ClientHooks.isMessagePanelShown()) return;
    g_OwnRolePresent = 0;
    if (g_ClientHooks.showMessagePanel) g_ClientHooks.showMessagePanel();
}

void CClient::PlaceViewTracker() {
    // The server announces roles by each tracker's view: it is centred on
    // the client's role every frame, and once placed no longer pending.
    CScene* scene = GetScene();
    if (!scene || !scene->m_pWorld) return;
    CViewTracker* tracker = scene->FindTrackerByClient(0);
    const CGameObj* role = tracker ? tracker->GetOwnerRole() : nullptr;
    if (!role) return;
    tracker->m_Width = CViewTracker::kViewWidth;
    tracker->m_Height = CViewTracker::kViewHeight;
    // The view is centred on the role: a role at x 1000 with view width W gets a left edge of 1000
    // - W/2.
    tracker->m_Left = role->m_X - CViewTracker::kViewWidth / 2;
    tracker->m_Top = role->m_Y - CViewTracker::kViewHeight / 2;
    tracker->m_ViewPending = 0;
}

void CClient::HandlePacket(const uint8_t* data, int length) {
    if (!data || length < 1) return;
    const uint8_t type = data[0];
    // While loading the server has applied the rest to the shared world.
    if (m_Loading) {
        // These tests read raw bytes before ReadPacket. A role packet is a join when byte 3 is 1,
        // and a leave ack is host-off when byte 1 is 1; each test first checks that the packet is
        // long enough.
        const bool join = type == kPacketRole && length >= 4 && data[3] == 1;
        const bool hostOff = type == kPacketLeaveAck && length >= 2 && data[1] == 1;
        if (!join && !hostOff && type != kPacketWeather && type != kPacketReset) return;
    }
    PacketFields f;
    if (!ReadPacket(data, length, &f)) {
        plat::DebugPrintf("Client: packet type %d dropped, %d bytes do not hold it\n", type, length);
        // A malformed non-text packet still clears the gathered text lines, so no later packet
        // reads them.
        if (type != kPacketText) ClearTextLines();
        return;
    }
    if (f.type == kPacketText) {
        // Text lines gather until the next packet, which reads them and clears them at the end of
        // this method.
        AddTextLine(f.text.c_str());
        return;
    }
    if (m_pWorld) m_pWorld->MakeCurrent();
    const char* line0 = GetTextLine(0);
    switch (f.type) {
    case kPacketRole:
        if (f.sub == 0) {
            std::string tokens[3];
            SplitNames(line0, tokens);
            // With the shared-scene check on and the scenes shared, a role whose first token is
            // Kong_Huo is neither created nor updated.
            if (m_SharedSceneCheck && g_WorldHooks.clientsShareScene && g_WorldHooks.clientsShareScene() &&
                tokens[0] == "Kong_Huo")
                break;
            if (!m_pWorld) break;
            const CGamePoint cell = PixelToTile({f.x, f.y});
            // A role counts as own only when the low 16 bits match, so handles 0x12345 and 0x2345
            // name the same role.
            const int own = (f.handle & 0xFFFF) == (m_RoleHandle & 0xFFFF) ? 1 : 0;
            // A handle that still holds an object is not taken over: a
            // second object there would leave the first one unreachable.
            CRole* role = ClientRoleByHandle(f.handle);
            if (!role && !ResolveHandle16(static_cast<uint16_t>(f.handle))) {
                // Token 2, the part-file name, is the role's sprite set.
                CGameObj* obj = m_pWorld->m_ObjMng.AddRole(static_cast<uint16_t>(f.id), cell.x, cell.y, own,
                                                           static_cast<int32_t>(f.handle), tokens[2].c_str(), -1, -1);
                role = obj ? dynamic_cast<CRole*>(obj) : nullptr;
                if (!role) break;
                // Flags and the own-role set-up happen only for a new role; the anim, camp, name
                // and picture below apply to new and existing roles alike.
                role->SetFlags(f.bits);
                if (own) OnOwnRoleCreated();
            }
            if (!role) break;
            role->SetAnimOrDefault(f.anim);
            role->SetCamp(f.camp);
            role->SetName(tokens[1].c_str());
            role->SetPictureName(tokens[0].c_str());
        } else if (f.sub == 1) {
            WriteLog(kLogFile, "Client :BEGIN_Packet_Create_Client\n");
            // Sub 1 binds the client to scene f.id and its role handle; while loading it also
            // takes the scene's world and treats its own role as created.
            m_Id = f.id;
            m_RoleHandle = f.handle & 0xFFFF;
            ResetView();
            if (m_Loading) {
                AttachSceneWorld(GetScene());
                OnOwnRoleCreated();
            }
            if (m_pWeather) {
                m_pWeather->SetWeather(f.weather, f.duration);
                m_pWeather->StartEffect();
            }
            WriteLog(kLogFile, "Client :Packet_Create_Client\n");
        }
        break;
    case kPacketObjRemove:
        if (CGameObj* obj = ResolveHandle16(static_cast<uint16_t>(f.handle))) obj->Remove();
        break;
    case kPacketRoleState: {
        CRole* role = ClientRoleByHandle(f.handle);
        if (!role) break;
        switch (f.sub) {
        case kRoleSubSprite:
            // Without a line there is no set to change to.
            if (line0) role->SetSpriteSet(line0);
            break;
        case kRoleSubDeath: role->Die(f.value, 0); break;
        case kRoleSubMotion: role->SetMotion(f.value, 0, 0, 0); break;
        case kRoleSubCamp: role->SetCamp(f.value); break;
        case kRoleSubAnim: role->SetAnimIndex(f.value); break;
        default: break;
        }
        break;
    }
    case kPacketCell:
        if (CRole* role = ClientRoleByHandle(f.handle)) role->ApplyServerPosition(f.cellX, f.cellY, f.x, f.y, f.speed);
        break;
    case kPacketStateCode:
        if (CRole* role = ClientRoleByHandle(f.handle)) role->ApplyStateCode(f.value);
        break;
    case kPacketObjState: {
        CGameObj* obj = ResolveHandle16(static_cast<uint16_t>(f.handle));
        // Only kinds 12 and 13 are cast to CMechBld; any other object is printed and left
        // unchanged.
        auto* bld = obj && (obj->m_Kind == 12 || obj->m_Kind == 13) ? dynamic_cast<CMechBld*>(obj) : nullptr;
        if (bld) bld->SetState(f.value, 0);
        else plat::DebugPrintf(" PACKET_OBJ_TRIBLD %d %d", static_cast<int>(f.handle), f.value);
        break;
    }
    case kPacketNewMagic:
        if (m_pWorld) m_pWorld->m_ObjMng.AddMagic(f.id, f.x, f.y, nullptr, 0);
        break;
    case kPacketAttachedMagic:
        if (m_pWorld && m_pWorld->m_pMagicList) {
            const CGamePoint point{f.x, f.y};
            m_pWorld->m_pMagicList->CreateAttachedMagic(f.handle, f.id, &point, 0);
        }
        break;
    case kPacketClock: SetGameClock(f.year, f.month, f.mday, f.hour, f.tick); break;
    case kPacketWeather:
        if (m_pWeather) m_pWeather->SetWeather(f.weather, f.duration);
        break;
    case kPacketLeaveAck:
        if (f.sub == 1) {
            SetActive(0);
        } else if (f.sub == 2) {
            // Without a line there is no scene to build.
            if (line0) {
                // The name is copied out of the text line before the world is rebuilt.
                const std::string name = line0;
                LoadWorld(name.c_str());
            }
        }
        break;
    case kPacketReset:
        if (f.sub == kNoticeVersus && g_ClientHooks.showVersusBanner) g_ClientHooks.showVersusBanner(f.value);
        else if (f.sub == kNoticeTimer && g_ClientHooks.setTimer) g_ClientHooks.setTimer(f.value);
        break;
    default: break;
    }
    // Packets dropped while loading, text packets and unreadable packets all return before this
    // point.
    ClearTextLines();
}
