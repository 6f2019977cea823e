/*
 * Fills the hook tables of the scenes, the world, the grid searches and the roles, so those
 * libraries can reach the one player record and the host's client without including the host. Each
 * record hook accepts a null record and answers with a neutral value: -1, null or 0. The hooks
 * read g_LocalPlayerRecord and g_GameHost when called, not when installed, so they follow
 * whichever game is currently running.
 */
#include "host/player_record.h"

#include "client/recording_client.h"
#include "core/txt_table.h"
#include "host/game_host.h"
#include "roles/items/prop_rec.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "roles/tables/skill_table.h"
#include "world/map/line_walk.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"

void InstallHostSceneHooks() {
    // Every data id except -1 resolves to the local record.
    g_SceneHooks.getRecord = [](int32_t dataId) { return GetPlayerRecord(dataId); };
    g_SceneHooks.getPlayerDataId = [] { return kPlayerDataId; };
    // Reports 0 when there is no record at all.
    g_SceneHooks.isLocalPlayerDead = [] { return g_LocalPlayerRecord && g_LocalPlayerRecord->m_Dead ? 1 : 0; };
    g_SceneHooks.setRoleRef = [](CRoleData* record, int32_t sceneId, uint32_t handle) {
        if (record) record->SetRoleRef(sceneId, handle);
    };
    g_SceneHooks.resetLocals = [](CRoleData* record) {
        if (record) record->ResetLocals();
    };
    g_SceneHooks.setDead = [](CRoleData* record, int dead) {
        if (record) record->SetDead(dead);
    };
    g_SceneHooks.dropMoney = [](CRoleData* record, int32_t amount) {
        if (record) record->DropMoney(amount);
    };
    g_SceneHooks.getReviveScene = [](CRoleData* record) -> const char* {
        return record ? record->GetReviveScene() : nullptr;
    };
    // -1 stands for "no scene" when the record is missing.
    g_SceneHooks.getRecordSceneId = [](CRoleData* record) { return record ? record->m_SceneId : -1; };
    g_SceneHooks.getFlag = [](CRoleData* record, const char* name) { return record ? record->GetFlag(name) : -1; };
    g_SceneHooks.findReturnPortal = [](CRoleData* record, uint32_t gate) {
        return record ? record->FindReturnPortal(gate) : -1;
    };
    g_SceneHooks.getReturnPortalScene = [](CRoleData* record, int index) {
        // Only portal slots 0 and 1 are read; any other index, or a null record, gives -1.
        return record && index >= 0 && index < 2 ? record->m_Portals[index].nearScene : -1;
    };
    g_SceneHooks.closeReturnPortal = [](CRoleData* record, int index) {
        if (record) record->CloseReturnPortal(index);
    };
    g_SceneHooks.isClientActiveIn = [](CScene* scene) {
        const CClient* c = g_GameHost.m_pClient;
        // A scene counts as the client's only while the client is active and its id equals the
        // scene's id.
        return c && scene && c->IsActive() && c->m_Id == scene->m_Id ? 1 : 0;
    };
    g_SceneHooks.deactivateClient = [] {
        if (g_GameHost.m_pClient) g_GameHost.m_pClient->SetActive(0);
    };
    g_SceneHooks.detachClientFrom = [](CWorld* world) {
        CClient* c = g_GameHost.m_pClient;
        // Clears the client's world pointer only when it points at the world being dropped, so the
        // client is never left holding that world.
        if (c && world && c->m_pWorld == world) c->m_pWorld = nullptr;
    };

    // Follows the item to its model row's attributes column, then to that row of the skill table.
    // Any missing link gives null.
    g_WorldHooks.getItemSkill = [](int32_t item) -> const void* {
        const CRoleData* record = GetLocalPlayerRecord();
        const PropRec* it = record ? record->GetItem(item) : nullptr;
        if (!it || !it->m_pModelRow || !it->m_pModelRow->HasValue(propcol::kAttributes)) return nullptr;
        return g_SkillTable.GetAt(it->m_pModelRow->GetInt(propcol::kAttributes));
    };
    g_WorldHooks.getRoleSheetValue = [](const CGameObj* role) -> uint32_t {
        // The record's identity: its data id while the role has one.
        return role && GetPlayerRecord(role->m_DataId) ? static_cast<uint32_t>(role->m_DataId) : 0u;
    };
    g_GridSearchHooks.isPlayerFollower = [](const CGameObj* role) {
        const CRoleData* record = GetLocalPlayerRecord();
        // Answers 0 when there is no local record, and otherwise checks the role's handle against
        // the record's followers.
        return record && role && record->HasFollower(role->m_Handle) ? 1 : 0;
    };
    g_RoleHooks.getLocalPlayerRecord = [] { return GetLocalPlayerRecord(); };
    // Installs the items' record operations too, so the one call sets up every hook the host
    // provides.
    InstallRecordItemOps();
}
