// The record and its live role: finding the role, a follower joining it
// and the return portals opened at it (see role_data.h).
#include <string>
#include <utility>

#include "core/geometry.h"
#include "core/txt_table.h"
#include "platform/text.h"
#include "roles/record/role_calls.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "world/buildings/bld.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"

// ---------------------------------------------------------------- followers

void CRoleData::AddFollower(CRole* follower) {
    CRole* self = GetRole();
    if (!self || !follower || follower == self) return;
    follower->m_Camp = self->m_Camp;
    follower->CancelQueuedOrder();
    follower->Order(16, 0, 0, 0, 1, 0);
    RoleSetLeader(follower, self);
    if (!HasFollower(follower->m_Handle))
        m_Followers.push_back({follower->m_Handle, follower->m_DataId > 0 ? follower->m_DataId : 1});
    DropFollowers(3);
}

// ---------------------------------------------------------------- the live role

CRoleData* CRoleData::SetRoleRef(int32_t sceneId, ObjHandle handle) {
    m_SceneId = sceneId;
    m_RoleHandle = handle;
    return GetRole() ? (g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr) : nullptr;
}

CRole* CRoleData::GetRole() const {
    CScene* scene = GetScene();
    if (!scene || !scene->m_pWorld || !scene->m_pWorld->m_pHandles || !m_RoleHandle) return nullptr;
    CGameObj* obj = scene->m_pWorld->m_pHandles->Resolve(m_RoleHandle);
    return obj && obj->IsRole() ? dynamic_cast<CRole*>(obj) : nullptr;
}

void CRoleData::RefreshRole() {
    if (CRole* role = GetRole()) RoleRefreshPools(role);
}

// ---------------------------------------------------------------- return portals

namespace {

// The object of a handle in the scene of that id, or null.
CGameObj* ResolveInScene(int32_t sceneId, ObjHandle handle, CScene** sceneOut) {
    CScene* scene = g_LiveScnMng ? g_LiveScnMng->FindSceneById(sceneId) : nullptr;
    if (sceneOut) *sceneOut = scene;
    if (!scene || !scene->m_pWorld || !scene->m_pWorld->m_pHandles || !handle) return nullptr;
    return scene->m_pWorld->m_pHandles->Resolve(handle);
}

} // namespace

int CRoleData::FindReturnPortal(ObjHandle gate) const {
    if (!gate) return -1;
    for (int i = 0; i < 2; ++i)
        if (m_Portals[i].nearGate == gate || m_Portals[i].farGate == gate) return i;
    return -1;
}

void CRoleData::CloseReturnPortal(int i) {
    if (i < 0 || i > 1) return;
    CScene* prev = g_CurScene;
    ReturnPortal& p = m_Portals[i];
    const std::pair<int32_t, ObjHandle> gates[2] = {{p.farScene, p.farGate}, {p.nearScene, p.nearGate}};
    for (const auto& [sceneId, handle] : gates) {
        CScene* scene = nullptr;
        CGameObj* gate = ResolveInScene(sceneId, handle, &scene);
        if (!gate || gate->m_Removed) continue;
        SetCurrentScene(scene);
        gate->Remove();
    }
    p = ReturnPortal{};
    if (prev && g_LiveScnMng && g_LiveScnMng->Find(prev) >= 0) SetCurrentScene(prev);
}

int CRoleData::OpenReturnPortal(int i) {
    if (i < 0 || i > 1) return 0;
    CScene* scene = GetScene();
    CRole* role = GetRole();
    const std::string revive = GetReviveScene();
    // The gate's point in the revive scene: columns 3 and 4 of the act's row.
    // Its column 2 is the revive scene's name, not a count of gates: read as
    // a number it is 0, so no "at least 2 gates" test is made on it (it would
    // refuse every return portal).
    const CTxtRow* row = g_ActMdlTable.GetRow(m_Act);
    CScene* far = g_LiveScnMng && !revive.empty() ? g_LiveScnMng->SelectSceneByName(revive.c_str()) : nullptr;
    if (scene) SetCurrentScene(scene);
    if (!scene || !role || revive.empty() || plat::EqualsNoCase(revive, scene->GetName()) || !row ||
        !row->HasValue(3) || !row->HasValue(4) || !far) {
        CloseReturnPortal(i);
        return 0;
    }
    CloseReturnPortal(i);
    // A parked revive scene comes back for its gate; the manager parks it
    // again while nobody is there, and the gate stays with its objects.
    if (!far->m_Active) far->SetActive(1);
    SetCurrentScene(scene);
    CGamePoint near{role->m_X / 64, role->m_Y / 64};
    MoveDir8(near, role->GetFacing8(), 1);
    // Gates of model 0: the building factory makes a portal only of model 0
    // (other models of its part kind are mechanisms), so a gate of another
    // model would lead nowhere.
    CGameObj* nearGate = scene->m_pWorld->m_ObjMng.AddBldAt(near.x, near.y);
    SetCurrentScene(far);
    CGameObj* farGate = far->m_pWorld->m_ObjMng.AddBldAt(row->GetInt(3), row->GetInt(4));
    SetCurrentScene(scene);
    auto* nearPortal = dynamic_cast<CPortalBld*>(nearGate);
    auto* farPortal = dynamic_cast<CPortalBld*>(farGate);
    ReturnPortal& p = m_Portals[i];
    p = {far->m_Id, farGate ? farGate->m_Handle : 0, scene->m_Id, nearGate ? nearGate->m_Handle : 0};
    if (!nearPortal || !farPortal) {
        CloseReturnPortal(i);
        return 0;
    }
    // Each gate leads to the other.
    nearPortal->SetPortal(role, far->GetName(), far->GetName(), farGate->m_Handle);
    farPortal->SetPortal(role, scene->GetName(), scene->GetName(), nearGate->m_Handle);
    return 1;
}
