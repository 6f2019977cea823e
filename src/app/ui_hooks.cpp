// The panels' calls up into the game object and the game host.
#include "app/game_main.h"
#include "app/hud_hooks.h"
#include "app/links.h"
#include "app/startup_config.h"
#include "app/sequences.h"
#include "host/game_host.h"
#include "roles/record/record_hooks.h"
#include "roles/role_hooks.h"
#include "roles/save/save_mgr.h"
#include "ui/character/character_links.h"
#include "ui/panels/jm_mng.h"
#include "ui/save/jm_ending.h"
#include "ui/talk/jm_choice.h"
#include "ui/talk/jm_talk.h"
#include "ui/talk/talk_hooks.h"
#include "ui/talk/talk_links.h"
#include "world/scene/scene_hooks.h"

int32_t g_SceneChangeFlag = 0;
#include "ui/items/item_links.h"

void InstallUiHooks() {
    g_RoleHooks.setSceneChangeFlag = [](int on) { g_SceneChangeFlag = on; };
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
    g_JMHooks.gameCompleted = [] { return g_CompletedSaveName.empty() ? 0 : 1; };
    g_JMHooks.playerRole = RunningPlayerRole;
    g_JMHooks.setSaveToLoad = [](const char* name) { g_GameMain.m_SaveName = name ? name : ""; };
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
    // The talk window, the scrolling text box and the input line; the two
    // hidden developer flags of the input line's command words (the first
    // also switches developer mode on).
    InstallTalkPanelHooks();
    // The ending's narration goes through the scrolling text box.
    g_JMEndingNarration = [](int talkRow, const CGameRect& area, int picture, int action) {
        if (!g_JMTalk || !g_JMChoice) return;
        const char* text = g_JMTalk->ParseTalkText(talkRow);
        g_JMChoice->Open(nullptr, 0, 0, text ? text : "", 0, 0);
        g_JMChoice->SetArea(&area, 1);
        g_JMChoice->SetPicture(picture, action);
    };
    g_TalkHooks.getHiddenFlag = [](int which) {
        return static_cast<int>(which == 1 ? g_GameMain.HiddenModeFlag1 : g_GameMain.HiddenModeFlag2);
    };
    g_TalkHooks.setHiddenFlag = [](int which) {
        if (which == 1) {
            g_GameMain.HiddenModeFlag1 = 1;
            g_GameMain.m_DevMode = 1;
        } else {
            g_GameMain.HiddenModeFlag2 = 1;
        }
    };
    g_SceneHooks.isNoticeFlagSet = [] { return static_cast<int>(g_GameMain.m_SceneNoticeQuiet); };
    // The mouse cursor carries the item grid's picture of the cursor item.
    InstallItemCursorHook();
    g_JMItemHooks.getRecord = [] { return GetLocalPlayerRecord(); };
    // The shop's merchant is the talker; closing the shop or storage ends
    // the talk that opened it.
    g_JMItemHooks.getTalker = [] { return g_JMTalk ? static_cast<int32_t>(g_JMTalk->m_Talker) : -1; };
    g_JMItemHooks.endTalk = [] {
        if (g_JMTalk) g_JMTalk->EndTalk();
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
    InstallHudHooks();
}
