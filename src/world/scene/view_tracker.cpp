/*
 * Keeps, per client, the roles, mechanical buildings and other objects that client has been told
 * about, and asks the current scene's endpoint for the appear, state and remove packets when these
 * sets change. The scene calls UpdateView, Untrack, TrackBuilding and TrackObject on each tracker;
 * until Bind sets m_Bound, most of them do nothing. Handles are resolved by their low 16 bits in
 * the current handle table, so the right world must be current. A count table over the seen roles'
 * low 16 bits is built lazily and lets UpdateView skip the list walk for roles never seen.
 */
#include "world/scene/view_tracker.h"

#include <cstring>
#include <string>

#include "core/msg_endpoint.h"
#include "platform/block_pool.h"
#include "core/txt_table.h"
#include "world/buildings/bld.h"
#include "world/objects/game_obj.h"
#include "world/objects/handle_table.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/cur_scene.h"
#include "world/scene/world_hooks.h"

namespace {

// One uint16_t count for each of the 65536 possible low-16-bit values: 131072 bytes.
constexpr size_t kSeenLowBytes = 0x10000 * sizeof(uint16_t);

// Only the low 16 bits reach the lookup, so handles that differ above bit 15 resolve to the same
// object.
CGameObj* ResolveLow16(uint32_t handle) { return ResolveHandle16(static_cast<uint16_t>(handle & 0xFFFF)); }

// Without the hook every role is camp 0, so all roles share a camp and UpdateView announces them
// wherever they are.
int32_t CampOf(const CGameObj* role) { return g_WorldHooks.getRoleCamp ? g_WorldHooks.getRoleCamp(role) : 0; }

// The current scene's endpoint; null when no scene is current.
CMsgEndpoint* SceneEndpoint() {
    return g_CurScene && g_CurSceneCalls.endpoint ? g_CurSceneCalls.endpoint(g_CurScene) : nullptr;
}

} // namespace

void CViewTracker::SeenLowFree::operator()(uint16_t* counts) const {
    plat::FreeBlock(reinterpret_cast<uint8_t*>(counts), kSeenLowBytes);
}

// The count table is not freed here; m_pSeenLow's deleter returns it to the pool.
CViewTracker::~CViewTracker() {
    m_SeenRoles.RemoveAll();
    m_Buildings.RemoveAll();
    m_Shown.RemoveAll();
}

// Only records the client and entry point; the tracking calls that check m_Bound do nothing until
// Bind follows.
void CViewTracker::Init(int32_t clientId, const CGamePoint& pos, int32_t dir) {
    m_ClientId = clientId;
    m_EntryX = pos.x;
    m_EntryY = pos.y;
    m_EntryDir = dir;
}

CGameObj* CViewTracker::GetOwnerRole() const {
    // 0xFFFFFFFF is the field's unbound value.
    if (m_RoleHandle == 0xFFFFFFFFu) return nullptr;
    CGameObj* obj = ResolveLow16(m_RoleHandle);
    // A slot that now holds a non-role object counts as stale.
    return obj && obj->IsRole() ? obj : nullptr;
}

void CViewTracker::Bind(uint32_t roleHandle) {
    m_Bound = 1;
    m_RoleHandle = roleHandle;
    CGameObj* role = GetOwnerRole();
    // Without a role or the hook the record stays null, and OnRoleLeaves and ShowDeathNotice then
    // do less.
    m_pRecord = role && g_SceneHooks.getRecord ? g_SceneHooks.getRecord(role->m_DataId) : nullptr;
    m_Width = kViewWidth;
    m_Height = kViewHeight;
    // The client moves the view over its role; until it does, the view
    // stands centred on the role where it was bound.
    if (role) {
        // A role at (3000, 2000) gives left 1720 and top 1040, a view over x 1720..4279 and y
        // 1040..3039.
        m_Left = role->m_X - kViewWidth / 2;
        m_Top = role->m_Y - kViewHeight / 2;
    }
    m_ViewPending = 1;
}

int CViewTracker::ViewHolds(int32_t x, int32_t y) const {
    // Both bounds are inclusive: with left 1720 and width 2560, x 4279 is inside and 4280 outside.
    return x >= m_Left && x <= m_Left + m_Width - 1 && y >= m_Top && y <= m_Top + m_Height - 1 ? 1 : 0;
}

CViewEntry* CViewTracker::FindEntry(const CObjList& list, uint32_t handle) {
    // A linear walk matching the full 32-bit handle; the first match wins.
    for (CObjNode* n = list.Head(); n; n = n->Next()) {
        auto* e = static_cast<CViewEntry*>(n);
        if (e->m_Handle == handle) return e;
    }
    return nullptr;
}

int CViewTracker::HasSeen(uint32_t handle) const { return FindEntry(m_SeenRoles, handle) ? 1 : 0; }

bool CViewTracker::HasSeenLow16(uint16_t handle) const {
    // The first call always builds the table, since m_SeenCounted starts at -1; later a length
    // differing from the counted one rebuilds it from scratch.
    if (m_SeenCounted != m_SeenRoles.GetCount()) {
        if (!m_pSeenLow) m_pSeenLow.reset(reinterpret_cast<uint16_t*>(plat::NewZeroedBlock(kSeenLowBytes)));
        else std::memset(m_pSeenLow.get(), 0, kSeenLowBytes);
        for (CObjNode* n = m_SeenRoles.Head(); n; n = n->Next()) ++m_pSeenLow[static_cast<CViewEntry*>(n)->m_Handle & 0xFFFF];
        m_SeenCounted = m_SeenRoles.GetCount();
    }
    return m_pSeenLow[handle] != 0;
}

void CViewTracker::CountSeen(uint32_t handle, int delta) {
    // Called after the list changed by one; a count out of step already is
    // left for HasSeenLow16 to redo.
    if (m_SeenCounted < 0 || m_SeenCounted + delta != m_SeenRoles.GetCount()) return;
    // Adding handle 0x00020005 raises the count at index 5 by one and m_SeenCounted follows the
    // list length.
    m_pSeenLow[handle & 0xFFFF] = static_cast<uint16_t>(m_pSeenLow[handle & 0xFFFF] + delta);
    m_SeenCounted += delta;
}

void CViewTracker::UpdateView(uint32_t handle) {
    // An unbound tracker, or one whose view the client has not yet placed, ignores every move.
    if (!m_Bound || m_ViewPending) return;
    CGameObj* obj = ResolveLow16(handle);
    CGameObj* own = GetOwnerRole();
    if (!obj || !obj->IsRole() || !own) return;
    // Most roles that move were never seen: the count by the low 16 bits
    // says so without walking the list.
    CViewEntry* entry = HasSeenLow16(static_cast<uint16_t>(handle & 0xFFFF)) ? FindEntry(m_SeenRoles, handle) : nullptr;
    // Roles of the owner's camp are announced wherever they are, others only inside the view; a
    // seen role leaving the view is marked 100, not dropped, so its return sends nothing and only
    // resets its state to 0.
    if (CampOf(obj) != CampOf(own) && !ViewHolds(obj->m_X, obj->m_Y)) {
        if (entry) entry->m_State = kOutOfView;
        return;
    }
    if (!entry) {
        entry = new CViewEntry;
        entry->m_Handle = handle;
        m_SeenRoles.AddTail(entry);
        CountSeen(handle, 1);
        if (CMsgEndpoint* scene = SceneEndpoint()) scene->SendRoleAppear(handle, m_ClientId);
    }
    entry->m_State = 0;
}

void CViewTracker::Untrack(uint32_t handle) {
    if (CViewEntry* e = FindEntry(m_SeenRoles, handle)) {
        // CountSeen keeps the table up only if the list shrank by exactly one; otherwise the next
        // HasSeenLow16 recounts.
        delete e;
        CountSeen(handle, -1);
    }
}

void CViewTracker::TrackBuilding(uint32_t handle, int on) {
    if (!m_Bound) return;
    auto* bld = dynamic_cast<CMechBld*>(ResolveLow16(handle));
    // Only mechanical buildings of kinds 12 and 13 are tracked.
    if (!bld || (bld->m_Kind != 12 && bld->m_Kind != 13)) return;
    CViewEntry* entry = FindEntry(m_Buildings, handle);
    // Hiding drops the entry without a packet; deleting a null entry does nothing.
    if (!on) {
        delete entry;
        return;
    }
    const int32_t state = bld->m_State;
    if (entry) {
        // With a stored 0, a change to 1 is stored silently and a change to 2 is stored and sent;
        // a new entry is always sent, even at state 1.
        if (entry->m_State == state) return;
        entry->m_State = state;
        if (state == 1) return;
    } else {
        entry = new CViewEntry;
        entry->m_Handle = handle;
        entry->m_State = state;
        m_Buildings.AddTail(entry);
    }
    if (CMsgEndpoint* scene = SceneEndpoint()) scene->SendObjState(handle, m_ClientId);
}

void CViewTracker::TrackObject(uint32_t handle, int on) {
    if (!m_Bound) return;
    // Showing only records the handle; hiding a shown object sends the remove before the entry
    // goes, and hiding an unshown one does nothing.
    CViewEntry* entry = FindEntry(m_Shown, handle);
    if (on) {
        if (!entry) {
            entry = new CViewEntry;
            entry->m_Handle = handle;
            m_Shown.AddTail(entry);
        }
        return;
    }
    if (!entry) return;
    if (CMsgEndpoint* scene = SceneEndpoint()) scene->SendObjRemove(handle, m_ClientId);
    delete entry;
}

void CViewTracker::OnRoleLeaves() {
    if (m_pRecord && g_SceneHooks.setDead) g_SceneHooks.setDead(m_pRecord, 1);
    if (g_SceneHooks.resetClientLight) g_SceneHooks.resetClientLight();
    if (g_SceneHooks.resetView) g_SceneHooks.resetView(10.0f);
    // Without a record or a live manager the client is not moved to another scene.
    if (!m_pRecord || !g_LiveScnMng) return;
    const char* revive = g_SceneHooks.getReviveScene ? g_SceneHooks.getReviveScene(m_pRecord) : nullptr;
    const int32_t sceneId = g_SceneHooks.getRecordSceneId ? g_SceneHooks.getRecordSceneId(m_pRecord) : -1;
    // A missing revive name becomes an empty string, and the scene id is -1 when its hook is
    // unset.
    if (g_CurSceneCalls.enterSceneById)
        g_CurSceneCalls.enterSceneById(g_LiveScnMng, revive ? revive : "", m_ClientId, sceneId);
}

void CViewTracker::ShowDeathNotice() {
    CGameObj* role = GetOwnerRole();
    if (!role || !m_pRecord) return;
    // Only in scene types above 1 does a death drop money and mark the record dead.
    if (g_CurScene && g_CurSceneCalls.getScnType && g_CurSceneCalls.getScnType(g_CurScene) > 1) {
        if (g_SceneHooks.dropMoney) g_SceneHooks.dropMoney(m_pRecord, -1);
        if (g_SceneHooks.setDead) g_SceneHooks.setDead(m_pRecord, 1);
    }
    CGameObj* attacker = g_SceneHooks.getLastAttacker ? g_SceneHooks.getLastAttacker(role) : nullptr;
    if (!attacker) return;
    const CTxtRow* row = g_WorldHooks.getRoleModelRow ? g_WorldHooks.getRoleModelRow(attacker) : nullptr;
    // The notice appears only when the attacker's model row has a value in column 27.
    if (!row || !row->HasValue(27)) return;
    const char* save = g_SceneHooks.getSaveName ? g_SceneHooks.getSaveName() : "";
    // The text is the save name, cell (232, 1), the attacker's name and cell (231, 1); each
    // missing piece adds nothing.
    std::string text = save ? save : "";
    text += g_TextTable.GetCell(232, 1) ? g_TextTable.GetCell(232, 1) : "";
    text += attacker->GetName();
    text += g_TextTable.GetCell(231, 1) ? g_TextTable.GetCell(231, 1) : "";
    if (g_SceneHooks.showNotice) g_SceneHooks.showNotice(text.c_str());
}
