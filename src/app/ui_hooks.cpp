// The panels' calls up into the game object and the game host.
#include "app/game_main.h"
#include "app/links.h"
#include "app/startup_config.h"
#include "app/sequences.h"
#include "host/game_host.h"
#include "roles/record/record_hooks.h"
#include "roles/role_hooks.h"
#include "ui/character/character_links.h"
#include "ui/framework/jm_mng.h"

void InstallUiHooks() {
    g_JMHooks.setPaused = [](int on) { g_GameHost.SetPaused(on); };
    g_JMHooks.tickCount = [] { return static_cast<int>(g_GameMain.m_TickCount); };
    g_JMHooks.screenWidth = [] { return static_cast<int>(g_GameMain.m_ScreenWidth); };
    g_JMHooks.screenHeight = [] { return static_cast<int>(g_GameMain.m_ScreenHeight); };
    g_JMHooks.requestState = [](int state) { g_GameMain.m_ReqState = state; };
    g_JMHooks.gameState = [] { return static_cast<int>(g_GameMain.m_CurState); };
    g_JMHooks.gameVersion = [] { return g_GameVersion; };
    g_JMHooks.saveExists = SaveGameExists;
    g_JMHooks.setMonthDay = SaveSetMonthDay;
    g_JMHooks.newGame = [](const char* name, int difficulty) {
        SaveSetNewGame(name, difficulty);
        // A new game: no save to load when the game starts.
        g_GameMain.m_SaveName.clear();
    };
    // PLACEHOLDER until the game-completion sequence lands: no game is
    // completed in a run.
    g_JMHooks.gameCompleted = [] { return 0; };
    // The trigger actions' panel calls (ShowJM and the panel links).
    g_RoleHooks.showJM = [](int32_t id) {
        CJM* jm = g_JMMng.GetJM(id);
        if (!jm) return 0;
        jm->Show(1, 0);
        return 1;
    };
    g_RoleHooks.setLinkedJM = [](int32_t id, int32_t a, int32_t b, int32_t c) {
        if (CJM* jm = g_JMMng.GetJM(id)) jm->SetLinkedJM(a, b, c);
    };
    // The journal forgets its lines when the game's client goes; a flag
    // that reaches a quest's stage is announced by the head-up display.
    g_HostUiHooks.resetQuestJM = [] { g_JMMng.ResetQuestJM(); };
    g_RecordHooks.announceQuest = [](const char* flag, int32_t value) {
        const int row = CJMQuest::FindQuestRow(flag, value);
        if (row >= 0 && g_JMCharacterLinks.announceQuest) g_JMCharacterLinks.announceQuest(row);
    };
    g_JMCharacterLinks.keyRepeatDelay = [] { return static_cast<int>(g_GameMain.m_KeyRepeatDelay); };
    g_HostUiHooks.getNewCharacterClass = [] { return g_JMStartMenu ? static_cast<int>(g_JMStartMenu->m_ChosenClass) : 0; };
    g_JMSettingsHooks.getDisplayMode = [] { return static_cast<int>(g_GameMain.m_CurDisplayMode); };
    g_JMSettingsHooks.requestDisplayMode = [](int mode) { g_GameMain.m_ReqDisplayMode = mode; };
    g_JMSettingsHooks.getInGameDisplayMode = [] { return static_cast<int>(g_GameMain.m_InGameDisplayMode); };
    g_JMSettingsHooks.setInGameDisplayMode = [](int mode) { g_GameMain.m_InGameDisplayMode = mode; };
    g_JMSettingsHooks.getZoomSwitch = [] { return static_cast<int>(g_GameMain.m_ZoomCap); };
    g_JMSettingsHooks.setZoomSwitch = [](int on) { g_GameMain.m_ZoomCap = on; };
    g_JMSettingsHooks.getBrightness = [] { return g_GameMain.GetBrightness(); };
}
