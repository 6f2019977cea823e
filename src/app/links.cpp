// Client and save-game calls of the game object (see links.h).
#include "app/links.h"

#include "client/recording_client.h"
#include "client/painter.h"
#include "client/selection.h"
#include "roles/role/role.h"
#include "core/directories.h"
#include "core/log.h"
#include "host/game_host.h"
#include "platform/fs.h"
#include "roles/save/save_mgr.h"
#include "roles/save/record_link.h"
#include "roles/role_hooks.h"
#include "script/trigger_mgr.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/save/jm_system_menu.h"
#include "app/game_data.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "world/objects/handle_table.h"
#include "world/scene/scn_mng.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world.h"

namespace {
// The && short-circuits, so SaveRecordLinked is not called without a role, and Save runs only when
// both checks pass; otherwise the result is -1.
int SaveRunningGameImpl() {
    CGameObj* role = RunningPlayerRole();
    return role && SaveRecordLinked() ? g_SaveMgr.Save(role) : -1;
}
} // namespace

CGameObj* RunningPlayerRole() {
    // The player's own role as the selection knows it, in the client's
    // world (the scene's own in this process).
    CClient* c = g_GameHost.m_pClient;
    // All three are required. The world is made current before GetRole so that the selection
    // resolves the role in the client's world.
    if (!c || !c->m_pSelection || !c->m_pWorld) return nullptr;
    c->m_pWorld->MakeCurrent();
    return c->m_pSelection->GetRole();
}

// ---------------------------------------------------------------- client

bool ClientExists() { return g_GameHost.m_pClient != nullptr; }
bool ClientIsActive() { return g_GameHost.m_pClient && g_GameHost.m_pClient->IsActive(); }
void ClientMakeWorldCurrent() {
    if (CClient* c = g_GameHost.m_pClient; c && c->m_pWorld) c->m_pWorld->MakeCurrent();
}
void ClientDrawView(CSurface* target) { g_GameHost.Draw(target); }
void ClientUpdateViewPort() {
    if (CClient* c = g_GameHost.m_pClient; c && c->m_pViewPort) c->m_pViewPort->Update();
}
void ClientStartShake() {
    if (CClient* c = g_GameHost.m_pClient; c && c->m_pViewPort) c->m_pViewPort->StartShake();
}
void ClientScrollView(int step) {
    if (CClient* c = g_GameHost.m_pClient; c && c->m_pViewPort) c->m_pViewPort->ScrollView(step);
}
bool PlayerTargetCannotAct() {
    CClient* c = g_GameHost.m_pClient;
    if (!c || !c->m_pSelection) return false;
    // Unlike RunningPlayerRole, a missing world does not end the check; the role is then read in
    // whatever world is current.
    if (c->m_pWorld) c->m_pWorld->MakeCurrent();
    CRole* role = c->m_pSelection->GetRole();
    CActor* target = role ? role->GetTargetRole() : nullptr;
    // A target that is an actor but not a role casts to null, so the answer is false.
    auto* targetRole = dynamic_cast<CRole*>(target);
    return targetRole && targetRole->CannotAct();
}
void RunSceneBlackTriggers() {
    CScene* scene = g_GameHost.m_pClient ? g_GameHost.m_pClient->GetScene() : nullptr;
    if (scene && scene->m_pTriggers) scene->m_pTriggers->RunTriggersBlack();
}

// A plain function pointer, so the save call can be swapped without changing its callers.
int (*g_SaveRunningGame)() = SaveRunningGameImpl;

std::string FailureBoxText(int row, const char* fallback, const std::string& reason) {
    const std::string head = UiText(row);
    // With table text "A" and reason "B" the result is "A\nB"; with an empty reason it is just
    // "A". When the table line is empty, the fallback takes the place of "A".
    return (head.empty() ? std::string(fallback) : head) + (reason.empty() ? "" : "\n" + reason);
}

namespace {
// Set by LoadSavedGame when a load fell back to an older slot, and consumed once by
// ShowPendingLoadNotice.
int g_FellBackNoticePending = 0;
} // namespace

void ShowPendingLoadNotice() {
    if (!g_FellBackNoticePending) return;
    // Cleared before the notice is shown, so each fallback is announced at most once.
    g_FellBackNoticePending = 0;
    RoleNotice(kLoadFellBackText);
}

int LoadSavedGame(const std::string& name) {
    // Reset first, so a notice still pending from an earlier load is not shown after this one.
    g_FellBackNoticePending = 0;
    if (g_SaveMgr.Load(name.c_str())) {
        if (!g_SaveMgr.LoadFallbackReason().empty()) {
            WriteLog(kLogFile, ("LoadSavedGame: " + name + ": " + g_SaveMgr.LoadFallbackReason() + "; loaded slot " +
                                std::to_string(g_SaveMgr.m_Slot) + " instead\n")
                                   .c_str());
            // Told once the loaded game runs: the notices of the loading
            // itself do not reach the player.
            g_FellBackNoticePending = 1;
        }
        // A fallback load still counts as a success; only the log line and the pending notice mark
        // it.
        return 1;
    }
    // The player learns why, and the title comes back instead of a game
    // with nothing running in it.
    WriteLog(kLogFile, ("LoadSavedGame: " + name + " not loaded: " + g_SaveMgr.LastError() + "\n").c_str());
    plat::MessageBox(FailureBoxText(kTextLoadFailed, kLoadFailedText, g_SaveMgr.LastErrorShown()), "vantrel", plat::MB_OK);
    // Only a request is made here; the state change itself happens elsewhere.
    g_GameData.m_ReqState = GS_TITLE;
    return 0;
}

// ---------------------------------------------------------------- save manager

int SaveGameExists(const char* name) { return g_SaveMgr.SaveExists(name); }

int SaveSetMonthDay(int month, int day) { return g_SaveMgr.SetMonthDay(month, day); }

void SaveSetNewGame(const char* name, int difficulty) {
    // The form refuses such names first; the manager never takes one.
    if (!name || !IsValidSaveName(name)) {
        // A refused name leaves the manager's earlier name, difficulty, death count and play time
        // unchanged.
        plat::DebugPrintf("save: new game name refused\n");
        return;
    }
    g_SaveMgr.m_SaveName = name;
    // Out-of-range difficulties become 1: 5 and -1 both give 1, while 2 stays 2.
    g_SaveMgr.m_Difficulty = difficulty < 0 || difficulty > 3 ? 1 : difficulty;
    g_SaveMgr.m_DeathCount = 0;
    g_SaveMgr.ResetPlayTime();
}
