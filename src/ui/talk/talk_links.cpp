/*
 * Points the role, script and record hooks at the talk window, the choice box and the message
 * list. Each lambda reads the panel's global when it is called, so a hook called while that panel
 * does not exist does nothing.
 */
#include "ui/talk/talk_links.h"

#include "core/geometry.h"
#include "roles/record/record_hooks.h"
#include "roles/role_hooks.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/talk/jm_choice.h"
#include "ui/talk/jm_talk.h"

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
        // ParseTalkText gives null for text 65535 or a row the table lacks; the choice box then
        // opens with an empty text.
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
        // The role handle is cut to 16 bits, so 0x10005 arrives as 5.
        if (g_JMMsgList) g_JMMsgList->AddMessageLine(text, x, y, follow, static_cast<uint16_t>(role), kind);
    };
    g_RecordHooks.setTalkClass = [](int32_t number) {
        if (g_JMTalk) g_JMTalk->SetPrivateColumn(number);
    };
    g_RecordHooks.loadTalkTable = [](const char* name) {
        if (g_JMTalk) g_JMTalk->LoadTextTable(name);
    };
}
