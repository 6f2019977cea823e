#include "ui/talk/talk_hooks.h"

#include "client/client.h"
#include "client/selection.h"
#include "roles/record/record_hooks.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "script/trigger_mgr.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/framework/jm_mng.h"
#include "ui/talk/jm_choice.h"
#include "ui/talk/jm_talk.h"
#include "world/scene/scn_mng.h"
#include "world/things/anim_map_obj.h"

CTalkHooks g_TalkHooks;

namespace {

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
    if (top) *top = role->m_ScreenRect.height > 0 ? static_cast<int>(role->m_ScreenRect.y) : *y;
    return 1;
}

int DefaultRunPlayerActions(const char* text) {
    CRoleData* record = g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr;
    if (!record) return -1;
    if (!g_Client || !g_Selection) return 0;
    CRole* role = g_Selection->GetRole();
    CScene* scene = record->GetScene();
    if (!role || !scene || !scene->m_pTriggers) return 0;
    return scene->m_pTriggers->ExecuteActions(text, role);
}

} // namespace

void ResetTalkHooks() {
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

void InstallTalkPanelHooks() {
    g_RoleHooks.talkWithRole = [](CGameObj* subject, CGameObj* role) {
        if (g_JMTalk) g_JMTalk->LoadRoleTalkScript(subject, role);
    };
    g_RoleHooks.setTalkClickBlock = [](int32_t ticks) { g_TalkClickBlock = ticks; };
    g_RoleHooks.loadTalkScript = [](const char* name) {
        if (g_JMTalk) g_JMTalk->LoadTalkScript(name);
    };
    g_RoleHooks.openChoiceText = [](int32_t talkRow) {
        if (!g_JMTalk || !g_JMChoice) return;
        const char* text = g_JMTalk->ParseTalkText(talkRow);
        g_JMChoice->Open(nullptr, 0, 0, text ? text : "", 0, 0);
    };
    g_RoleHooks.setChoiceArea = [](int32_t x, int32_t y, int32_t w, int32_t h, int32_t mode) {
        if (!g_JMChoice) return;
        const CGameRect r{x, y, w, h};
        g_JMChoice->SetArea(&r, mode);
    };
    g_RoleHooks.setChoicePicture = [](int32_t picture, int32_t action) {
        if (g_JMChoice) g_JMChoice->SetPicture(picture, action);
    };
    g_RoleHooks.addMessageLine = [](const char* text, int32_t x, int32_t y, int follow, uint32_t role, int32_t kind) {
        if (g_JMMsgList) g_JMMsgList->AddMessageLine(text, x, y, follow, static_cast<uint16_t>(role), kind);
    };
    g_RecordHooks.setTalkClass = [](int32_t number) {
        if (g_JMTalk) g_JMTalk->SetPrivateColumn(number);
    };
    g_RecordHooks.loadTalkTable = [](const char* name) {
        if (g_JMTalk) g_JMTalk->LoadTextTable(name);
    };
}
