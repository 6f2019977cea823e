/*
 * Installs function pointers into g_WorldHooks and g_SceneHooks, through which the world and the
 * scenes create roles and call into them. Apart from createRole, every hook first converts the
 * object with AsRole. When the object is not a role, a hook does nothing or returns a fallback:
 * null, 0, or 8 directions. InstallRoleHooks also installs the role group and combat hooks at its
 * end.
 */
#include "roles/role/role_world_hooks.h"

#include <algorithm>
#include <string>

#include "gfx/role_sprite.h"
#include "roles/ai/ai_role.h"
#include "roles/ai/role_group.h"
#include "roles/role/player_role.h"
#include "roles/role/role.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_hooks.h"

void InstallRoleHooks() {
    g_WorldHooks.createRole = [](int kind) -> CGameObj* {
        // Kind 60 makes a CRole60; any other kind, unknown ones included, makes a CAiRole.
        if (kind == 60) return new CRole60();
        return new CAiRole();
    };
    g_WorldHooks.getRoleModelRow = [](const CGameObj* role) -> const CTxtRow* {
        const CRole* r = AsRole(role);
        return r ? r->m_pModelRow : nullptr;
    };
    g_WorldHooks.roleEnterCell = [](CGameObj* role, int mode) {
        // Cells are 64 world units wide, so x = 130 enters cell 2; integer division truncates
        // toward zero.
        if (CRole* r = AsRole(role)) r->EnterCell(r->m_X / 64, r->m_Y / 64, mode);
    };
    g_WorldHooks.roleUpdate = [](CGameObj* role) {
        CRole* r = AsRole(role);
        if (!r || r->m_Removed) return;
        r->Update();
        // PostUpdate follows Update only for a role that is not removed.
        r->PostUpdate();
    };
    g_WorldHooks.roleSetAppearance = [](CGameObj* role, const char* spriteSet) {
        if (CRole* r = AsRole(role)) r->SetupAppearance(spriteSet);
    };
    g_WorldHooks.setSpriteFrame = [](CGameObj* role, int first, int count) {
        if (CRole* r = AsRole(role)) r->SetSpriteFrame(first, count);
    };
    g_WorldHooks.updateTalkId = [](CGameObj* role) {
        if (CRole* r = AsRole(role)) r->UpdateTalkId();
    };
    g_WorldHooks.isRoleDead = [](const CGameObj* role) {
        const CRole* r = AsRole(role);
        return r && r->m_Dead ? 1 : 0;
    };
    g_WorldHooks.getRoleCamp = [](const CGameObj* role) {
        const CRole* r = AsRole(role);
        return r ? r->m_Camp : 0;
    };
    g_WorldHooks.setRoleFlag = [](CGameObj* role, int32_t flag, int on) {
        if (CRole* r = AsRole(role)) r->SetFlag(static_cast<uint32_t>(flag), on);
    };
    g_WorldHooks.getRoleDirCount = [](const CGameObj* role) {
        const CRole* r = AsRole(role);
        // The fallback of 8 matches the default the role's tick uses when m_DirCount is not
        // positive.
        return r ? r->m_DirCount : 8;
    };
    g_WorldHooks.getBodyRadius = [](const CGameObj* role) {
        const CRole* r = AsRole(role);
        return r ? r->m_Radius : 0;
    };
    g_WorldHooks.faceTo = [](CGameObj* role, CGameObj* other) {
        CRole* r = AsRole(role);
        // FaceTo takes the target's position first and the role's own second.
        if (r && other) r->FaceTo({other->m_X, other->m_Y}, {r->m_X, r->m_Y});
    };
    g_WorldHooks.getRoleSpeed = [](const CGameObj* role) {
        const CRole* r = AsRole(role);
        return r ? r->m_Speed : 0;
    };
    g_WorldHooks.getRoleMotion = [](const CGameObj* role) {
        const CRole* r = AsRole(role);
        return r ? r->m_Motion : 0;
    };
    g_WorldHooks.getRoleHeight = [](const CGameObj* role) {
        const CRole* r = AsRole(role);
        return r ? r->m_Height : 0;
    };

    g_SceneHooks.placeNear = [](CGameObj* role, int32_t x, int32_t y, int32_t radius) {
        CRole* r = AsRole(role);
        if (!r) return 0;
        const int placed = r->PlaceNear(x, y, radius);
        // Views are told only when the placement succeeded.
        if (placed) r->NotifyViewsIfMoved();
        return placed;
    };
    // Scenes give 0-7 (portals, placements).
    g_SceneHooks.setDirection = [](CGameObj* role, int32_t dir) {
        // Masking keeps 0 to 7: 9 becomes 1 and -1 becomes 7.
        if (CRole* r = AsRole(role)) r->SetDirection8(dir & 7);
    };
    g_SceneHooks.die = [](CGameObj* role, int32_t mode, int32_t flag) {
        if (CRole* r = AsRole(role)) r->Die(mode, flag);
    };
    g_SceneHooks.order = [](CGameObj* role, int32_t command, uint32_t a, uint32_t b, uint32_t c) {
        CRole* r = AsRole(role);
        if (!r) return;
        // The queued order is cancelled first, so the scene's order replaces it rather than
        // waiting behind it.
        r->CancelQueuedOrder();
        r->Order(command, a, b, c, 1, 1);
    };
    g_SceneHooks.getAnimIndex = [](const CGameObj* role) -> int32_t {
        const CRole* r = AsRole(role);
        // A negative index, meaning no animation, is reported as 0.
        return r ? std::max(r->GetCurrentAnimIndex(), 0) : 0;
    };
    g_SceneHooks.getRoleBits = [](const CGameObj* role) -> uint32_t {
        const CRole* r = AsRole(role);
        return r ? r->m_RoleBits : 0;
    };
    g_SceneHooks.sendStates = [](CGameObj* role, CMsgEndpoint*, int target, int direct) {
        CRole* r = AsRole(role);
        if (!r) return;
        // The endpoint argument is unused; direct posts to the role's own client, otherwise the
        // states go to target.
        if (direct)
            r->PostStatesToClient();
        else
            r->SendStatesTo(target);
    };
    // The image name of the sprite set's first part.
    g_SceneHooks.getPartFileName = [](const CGameObj* role) -> const char* {
        // The static string keeps the returned pointer valid after the call returns, until the
        // next call overwrites it.
        static std::string s_name;
        const CRole* r = AsRole(role);
        if (!r || !r->m_pSprite) return nullptr;
        s_name = GetRolePartFileName(r->m_pSprite);
        // The name is cut at the first '*'; without one, find gives npos and substr keeps the
        // whole name.
        s_name = s_name.substr(0, s_name.find('*'));
        return s_name.c_str();
    };
    g_SceneHooks.getLastAttacker = [](CGameObj* role) -> CGameObj* {
        CRole* r = AsRole(role);
        return r ? r->GetLastAttacker() : nullptr;
    };
    g_WorldHooks.roleClientStep = [](CGameObj* role) {
        if (CRole* r = AsRole(role); r && !r->m_Removed) r->ClientFrame();
    };
    InstallRoleGroupHooks();
    InstallCombatHooks();
}
