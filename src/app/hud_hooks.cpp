/*
 * Fills other subsystems' hook tables with lambdas that forward to the game object, the game host,
 * the HUD, the timer and the skill list. None of the lambdas captures anything, so each reads its
 * global pointer when it is called, not when it is installed. A missing HUD, timer or skill list
 * gives a fixed answer: -1 for the skill questions, 0 for the use counter, 1 for the HUD block's
 * save and load, a null list, or no action at all.
 */
#include "app/hud_hooks.h"

#include "app/game_main.h"
#include "client/client_hooks.h"
#include "host/game_host.h"
#include "roles/record/record_hooks.h"
#include "roles/role_hooks.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/panels/jm_mng.h"
#include "ui/character/character_links.h"
#include "ui/hud/jm_hud.h"
#include "ui/hud/jm_skill_list.h"
#include "ui/play/jm_play_panels.h"

void InstallHudHooks() {
    // The hit count and the pause flag are narrowed to int, the return type these hooks give.
    g_JMHooks.hitCount = [] { return static_cast<int>(g_GameMain.m_HitCount); };
    g_JMHooks.isHostPaused = [] { return static_cast<int>(g_GameHost.m_Paused); };
    g_JMHooks.localPlayerRecord = [] { return GetLocalPlayerRecord(); };

    // The controller's questions; without the HUD, no skill.
    g_ClientHooks.getLeftSkill = [] { return g_JMHud ? g_JMHud->GetLeftSkill() : int32_t{-1}; };
    g_ClientHooks.getRightSkill = [] { return g_JMHud ? g_JMHud->GetRightSkill() : int32_t{-1}; };
    // -1 is the HUD's "no slot" answer, so this yields 1 only when a HUD exists and some slot is
    // selected.
    g_ClientHooks.hasSelectedSlot = [] { return g_JMHud && g_JMHud->GetSelectedSlot() != -1 ? 1 : 0; };
    g_ClientHooks.getRightSkillTarget = [] { return g_JMHud ? g_JMHud->GetRightSkillTarget() : int32_t{-1}; };
    g_ClientHooks.getUseCounter = [] { return g_JMHud ? g_JMHud->GetUseCounter() : int32_t{0}; };
    g_ClientHooks.setUseCounter = [](int32_t v) {
        if (g_JMHud) g_JMHud->SetUseCounter(v);
    };
    g_ClientHooks.setGestureSkill = [](int32_t skill) {
        if (g_JMHud) g_JMHud->SetGestureSkill(skill);
    };
    // The failure answer is -1, not 0: 1 when the HUD gives a centre, -1 when it does not or there
    // is no HUD.
    g_ClientHooks.getJM16Center = [](int32_t* x, int32_t* y) { return g_JMHud && g_JMHud->GetJM16Center(x, y) ? 1 : -1; };
    g_ClientHooks.setTimer = [](int seconds) {
        if (g_JMTimer) g_JMTimer->SetTime(seconds);
    };

    g_HostUiHooks.clearShortcutSlots = [] {
        if (g_JMHud) g_JMHud->ClearShortcutSlots();
    };
    // Without a HUD, both calls return 1 and leave the file untouched.
    g_RoleHooks.SaveHudState = [](FILE* file) { return g_JMHud ? g_JMHud->SaveHudState(file) : 1; };
    g_RoleHooks.LoadHudState = [](FILE* file) { return g_JMHud ? g_JMHud->LoadHudState(file) : 1; };

    // The character page's shortcut lists are the HUD's skill groups, its
    // icons the skill list's entries; the journal's quest announcements
    // light the HUD's quest button.
    g_JMCharacterLinks.shortcutList = [](int k) -> std::vector<int32_t>* {
        // Indexes outside 0..kHudGroupCount-1 give null. The pointer returned points into the
        // HUD's own vector, so it is valid only while that HUD lives.
        return g_JMHud && k >= 0 && k < kHudGroupCount ? &g_JMHud->m_Groups[k] : nullptr;
    };
    g_JMCharacterLinks.drawSkillEntry = [](CSurface* surface, int icon, int id, int x, int y, int mode, int level) {
        if (g_JMSkillList) g_JMSkillList->DrawEntry(surface, icon, id, x, y, mode, level, 0, 0);
    };
    g_JMCharacterLinks.announceQuest = [](int row) {
        if (g_JMHud) g_JMHud->AnnounceQuest(row);
    };
    g_RecordHooks.setHudSkills = [](int32_t left, int32_t right) {
        if (!g_JMHud) return;
        // -1 on either side means "leave that side as it is". For example, (7, -1) sets only the
        // left skill.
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
