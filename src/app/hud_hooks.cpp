#include "app/hud_hooks.h"

#include "app/game_main.h"
#include "core/txt_table.h"
#include "platform/text.h"
#include "client/client_hooks.h"
#include "host/game_host.h"
#include "roles/record/record_hooks.h"
#include "roles/role_hooks.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/framework/jm_mng.h"
#include "ui/hud/jm_hud.h"
#include "ui/play/jm_play_panels.h"

namespace {

// The journal's FindQuestRow until the journal is built: the first
// "TriggerQuest.txt" row whose stage (column 3) is set, whose flag (column
// 2) is the name and whose stage the value has reached; -1 for none.
int QuestRowFor(const char* flag, int32_t value) {
    if (!flag) return -1;
    for (int i = 0; i < g_TriggerQuestTable.GetRowCount(); ++i) {
        const CTxtRow* row = g_TriggerQuestTable.GetRowAt(i);
        const char* name = row ? row->GetString(2) : nullptr;
        if (!row || !row->HasValue(3) || !name || !plat::EqualsNoCase(name, flag)) continue;
        if (row->GetInt(3) <= value) return i;
    }
    return -1;
}

} // namespace

void InstallHudHooks() {
    g_JMHooks.hitCount = [] { return static_cast<int>(g_GameMain.m_HitCount); };
    g_JMHooks.isHostPaused = [] { return static_cast<int>(g_GameHost.m_Paused); };
    g_JMHooks.localPlayerRecord = [] { return GetLocalPlayerRecord(); };

    // The controller's questions; without the HUD, no skill.
    g_ClientHooks.getLeftSkill = [] { return g_JMHud ? g_JMHud->GetLeftSkill() : int32_t{-1}; };
    g_ClientHooks.getRightSkill = [] { return g_JMHud ? g_JMHud->GetRightSkill() : int32_t{-1}; };
    g_ClientHooks.hasSelectedSlot = [] { return g_JMHud && g_JMHud->GetSelectedSlot() != -1 ? 1 : 0; };
    g_ClientHooks.getRightSkillTarget = [] { return g_JMHud ? g_JMHud->GetRightSkillTarget() : int32_t{-1}; };
    g_ClientHooks.getUseCounter = [] { return g_JMHud ? g_JMHud->GetUseCounter() : int32_t{0}; };
    g_ClientHooks.setUseCounter = [](int32_t v) {
        if (g_JMHud) g_JMHud->SetUseCounter(v);
    };
    g_ClientHooks.setGestureSkill = [](int32_t skill) {
        if (g_JMHud) g_JMHud->SetGestureSkill(skill);
    };
    g_ClientHooks.getJM16Center = [](int32_t* x, int32_t* y) { return g_JMHud && g_JMHud->GetJM16Center(x, y) ? 1 : -1; };
    g_ClientHooks.setTimer = [](int seconds) {
        if (g_JMTimer) g_JMTimer->SetTime(seconds);
    };

    g_HostUiHooks.clearShortcutSlots = [] {
        if (g_JMHud) g_JMHud->ClearShortcutSlots();
    };
    g_RoleHooks.SaveHudState = [](FILE* file) { return g_JMHud ? g_JMHud->SaveHudState(file) : 1; };
    g_RoleHooks.LoadHudState = [](FILE* file) { return g_JMHud ? g_JMHud->LoadHudState(file) : 1; };

    g_RecordHooks.announceQuest = [](const char* flag, int32_t value) {
        const int row = QuestRowFor(flag, value);
        if (g_JMHud && row >= 0) g_JMHud->AnnounceQuest(row);
    };
    g_RecordHooks.setHudSkills = [](int32_t left, int32_t right) {
        if (!g_JMHud) return;
        if (left != -1) g_JMHud->SetLeftSkill(left);
        if (right != -1) g_JMHud->SetRightSkill(right);
    };
    g_RecordHooks.addHudShortcut = [](int32_t skill) {
        if (g_JMHud) g_JMHud->AddShortcutSkill(skill);
    };
    g_RecordHooks.replaceSkill = [](int32_t oldId, int32_t newId) {
        if (g_JMHud) g_JMHud->ReplaceSkill(oldId, newId);
    };
}
