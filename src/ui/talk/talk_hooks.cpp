/*
 * Fills g_TalkHooks with default hooks. Condition and action strings go to the trigger manager of
 * the client's current scene, and roles are found by handle. A role's head point comes from its
 * screen position. The input line's actions run with the selected role in the scene of the
 * player's record. A static object at the file's end calls ResetTalkHooks during static
 * initialization, so the table holds these defaults from then on.
 */
#include "ui/talk/talk_hooks.h"

#include "client/client.h"
#include "client/selection.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "script/trigger_mgr.h"
#include "world/scene/scn_mng.h"
#include "world/things/anim_map_obj.h"

CTalkHooks g_TalkHooks;
CJMTalkWindow* g_pJMTalkWindow = nullptr;

namespace {

// Null when there is no client, no scene, or a scene without a trigger manager; DefaultEval and
// DefaultExecute then return 0 without running anything.
CTriggerMgr* ClientTriggers() {
    CScene* scene = g_Client ? g_Client->GetScene() : nullptr;
    return scene ? scene->m_pTriggers : nullptr;
}

int DefaultEval(const char* text) {
    CTriggerMgr* t = ClientTriggers();
    return t ? t->EvalCondition(text, 0xFFFFFFFFu) : 0;
}

int DefaultExecute(const char* text) {
    CTriggerMgr* t = ClientTriggers();
    return t ? t->ExecuteActions(text, nullptr) : 0;
}

CGameObj* DefaultFindRole(uint32_t handle) { return GetRoleByHandle(handle); }

int DefaultHeadPoint(uint32_t handle, int* x, int* y, int* top) {
    CGameObj* role = GetRoleByHandle(handle);
    if (!role) return 0;
    role->UpdateScreenRect();
    *x = role->m_ScreenX;
    *y = role->m_ScreenY - role->m_Height;
    // Without a picture rectangle (height 0) the top is the raised point itself.
    if (top) *top = role->m_ScreenRect.height > 0 ? static_cast<int>(role->m_ScreenRect.y) : *y;
    return 1;
}

int DefaultRunPlayerActions(const char* text) {
    CRoleData* record = g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr;
    if (!record) return -1;
    // Only a missing record gives -1; a missing client, selection, role, scene or trigger manager
    // gives 0.
    if (!g_Client || !g_Selection) return 0;
    CRole* role = g_Selection->GetRole();
    CScene* scene = record->GetScene();
    if (!role || !scene || !scene->m_pTriggers) return 0;
    return scene->m_pTriggers->ExecuteActions(text, role);
}

} // namespace

bool TalkSameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void ResetTalkHooks() {
    // Zeroing every member first leaves getHiddenFlag and setHiddenFlag null.
    g_TalkHooks = CTalkHooks{};
    g_TalkHooks.evalCondition = DefaultEval;
    g_TalkHooks.executeActions = DefaultExecute;
    g_TalkHooks.findRole = DefaultFindRole;
    g_TalkHooks.headPoint = DefaultHeadPoint;
    g_TalkHooks.runPlayerActions = DefaultRunPlayerActions;
}

namespace {
struct DefaultsAtStart {
    DefaultsAtStart() { ResetTalkHooks(); }
} g_DefaultsAtStart;
} // namespace
