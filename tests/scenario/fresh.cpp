#include "scenario/fresh.h"

#include <new>

#include "app/display_links.h"
#include "app/game_main.h"
#include "app/screen.h"
#include "app/startup_config.h"
#include "core/directories.h"
#include "core/msg_lists.h"
#include "core/txt_table.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/window.h"
#include "roles/save/save_mgr.h"
#include "roles/tables/exp_table.h"
#include "roles/tables/model_tables.h"
#include "roles/tables/role_effect_table.h"
#include "roles/tables/skill_table.h"
#include "sound/media_mng.h"
#include "sound/sound_play.h"
#include "ui/panels/jm_mng.h"
#include "world/buildings/bld_mdl.h"
#include "world/scene/scn_mng.h"
#include "world/sky/game_clock.h"

namespace vtest {

namespace {

// The tables start-up fills; the game's shutdown clears only some.
CTxtTable* const kStartupTables[] = {&g_TextTable,        &g_PropGemFuncTable,  &g_PlayerInitTable,
                                     &g_PlayerSkillTable, &g_ScnInfoMdl,        &g_ScnSoundMdl,
                                     &g_PropMdlTable,     &g_RandPropTable,     &g_ActMdlTable,
                                     &g_RolePrivateTable, &g_TriggerQuestTable, &g_RoleQuestTable,
                                     &g_RoleMdlTable,     &g_BeastieMdlTable};

} // namespace

void RenewSaveMgr() {
    g_SaveMgr.~CSaveMgr();
    new (&g_SaveMgr) CSaveMgr();
}

void ReleaseSoundState() {
    ReleaseSound();
    // A new media manager: the old one's players still name the windows of
    // the game that set them up, which are gone.
    g_MediaMng.Release();
    g_MediaMng.~CMediaMng();
    new (&g_MediaMng) CMediaMng();
    SetMusicVolume(100, 0);
    SetEffectVolume(100);
    plat::SetAudioDeviceFactory({});
}

void ResetViewRect() { SetViewRect(ViewRect{}); }

void ClearStartupTables() {
    for (CTxtTable* t : kStartupTables) t->Clear();
    g_RoleEffectFile.Clear();
    g_RoleEffectTable.Clear();
    g_RoleSkillListTable.Clear();
    g_SkillTable.Clear();
    g_SkillChildTable.Clear();
    g_SkillGopTable.Clear();
    g_EquipStrTable.Clear();
    g_EquipStrPath.clear();
    g_EquipStrPicked.clear();
    ResetStartupConfig();
    // Each run writes its own data folder: its building models are its own.
    g_MdlCache.Clear();
}

void EndGame() {
    // The game's teardown draws (a client weather that ends its flakes) are
    // no test's: a script of draws ends here.
    plat::ScriptRand({});
    // The game first, while the hooks it was built with are in place.
    g_GameHost.Shutdown();
    g_GameHost = CGameHost{};
    g_JMMng.ClearUp();
    g_GameMain.Shutdown();
    g_Screen.Deactivate();
    plat::ClearMessageQueue();
    plat::SetDisplayPresenter(nullptr);
    g_Effect3D.Shutdown();
    if (g_GameMain.m_pDisplay) DisplayDelete(&g_GameMain.m_pDisplay);
    g_Screen.m_pDisplay = nullptr;
    g_GameMain.~CGameMain();
    new (&g_GameMain) CGameMain();

    ClearStartupTables();
    SetCurrentScene(nullptr);
    ResetGameClock();
    plat::ResetRand();
    g_ClientMsgList.RemoveAll();
    g_ServerCmdList.RemoveAll();
    plat::ClearRecordedMessageBoxes();
    ReleaseSoundState();
    RenewSaveMgr();
    ResetViewRect();
}

} // namespace vtest
