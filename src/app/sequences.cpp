// Start-up loading and shutdown steps, and the UI-screen sequences.
// The game object's start-up and shutdown (CGameMain::StartApp, Shutdown)
// call the steps below in their order.
#include "app/sequences.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_data.h"
#include "app/startup_config.h"
#include "client/gesture_input.h"
#include "core/directories.h"
#include "core/log.h"
#include "core/pack_file.h"
#include "gfx/anim.h"
#include "gfx/effect3d.h"
#include "gfx/mouse_cursor.h"
#include "gfx/res_lib.h"
#include "host/game_host.h"
#include "platform/audio.h"
#include "platform/font.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "roles/actor/actor.h"
#include "roles/tables/model_tables.h"
#include "roles/tables/role_effect_table.h"
#include "roles/tables/skill_table.h"
#include "sound/sound_mng.h"
#include "sound/sound_play.h"
#include "ui/panels/jm_mng.h"
#include "world/scene/world_hooks.h"

int g_IntroMoviePending = 1;
CImageRef g_UiImages[kUiImageCount];

namespace {
std::unique_ptr<CLogTimer> g_LoadStepTimer;
std::unique_ptr<CLogTimer> g_LoadTotalTimer;

std::string MbPath(const char* file) { return std::string(GetMbDirectory()) + file; }
void LoadSkillTables() {
    g_SkillTable.Load(MbPath("Skill.ini").c_str());
    g_SkillChildTable.Load(MbPath("SkillChild.ini").c_str());
}
void LoadModelTables() {
    g_ModelTables.Load(MbPath("Role.txt").c_str(), MbPath("BeastieMdl.txt").c_str(), MbPath("PropMdl.txt").c_str());
    // GetRoleSkill reads a role model's ".rmd" list through the world.
    g_WorldHooks.getModelSkill = [](int32_t modelId, int32_t index) { return GetModelSkill(modelId, index); };
}
void LoadSkillGopTable() { g_SkillGopTable.Load(MbPath("Skill.gop").c_str()); }
// The ten animation slots released at shutdown.
void ReleaseAnimSlots() { ReleaseAnimSlotArray(); }

bool DataFileOpens(const char* name) {
    const std::string path = std::string(GetMbDirectory()) + name;
    CPackFile f;
    const bool found = f.Open(path.c_str(), "rb") != -2;
    f.Close();
    return found;
}

} // namespace

// ---- Start-up steps of the game object (CGameMain::StartApp, Shutdown).

// A program folder without the game's data would raise one box per missing
// file and then stop anyway: say once where the game looked and how to get
// data there. A data folder short of one of the two tables is not that: its
// missing table gets its own box.
bool DataFolderHasGame() {
    if (DataFileOpens("Text.txt") || DataFileOpens("JMMDL.txt")) return true;
    const char* home = std::getenv("VANTREL_HOME");
    const bool named = home && *home;
    // "<folder>（VANTREL_HOME 指定的文件夹 | 程序所在的文件夹，未设置
    // VANTREL_HOME）中没有游戏数据：其中既没有 mb/Text.txt，也没有
    // mb/JMMDL.txt。" and how to get data there.
    const std::string message =
        plat::ShownPath(plat::ProgramDirNative()) + (named ? "\xA3\xA8VANTREL_HOME \xD6\xB8\xB6\xA8\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA9" : "\xA3\xA8\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xCE\xB4\xC9\xE8\xD6\xC3 VANTREL_HOME\xA3\xA9") + "\xD6\xD0\xC3\xBB\xD3\xD0\xD3\xCE\xCF\xB7\xCA\xFD\xBE\xDD" + "\xA3\xBA\xC6\xE4\xD6\xD0\xBC\xC8\xC3\xBB\xD3\xD0 mb/Text.txt\xA3\xAC\xD2\xB2\xC3\xBB\xD3\xD0 mb/JMMDL.txt\xA1\xA3" + "\n" + "\xC7\xEB\xBD\xAB VANTREL_HOME \xC9\xE8\xCE\xAA\xB4\xE6\xB7\xC5\xD3\xCE\xCF\xB7\xCA\xFD\xBE\xDD\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xBB\xF2\xD4\xCB\xD0\xD0 \"bash scripts/run.sh\"\xA3\xBA\xCB\xFC\xB0\xD1\xD1\xDD\xCA\xBE\xCA\xFD\xBE\xDD\xD0\xB4\xC8\xEB demo/ \xB2\xA2\xD4\xDA\xC6\xE4\xC9\xCF\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xA1\xA3";
    plat::MessageBox(message, "vantrel", plat::MB_OK | plat::MB_ICONERROR);
    return false;
}

void LoadMbTable(CTxtTable& table, const char* file, int keyCol, int headerRows) {
    const std::string path = std::string(GetMbDirectory()) + file;
    table.Load(path.c_str(), keyCol, headerRows, 1);
}

void InitGameSound() {
    const std::string soundDir = std::string(GetProgramDirectory()) + "SY\\";
    // Without a sound device the silent mixer stands in, so music and sound
    // timing still run; the log still records that the sound device failed.
    const bool soundOk = InitSound(soundDir.c_str(), plat::GetMainWindow()) != 0;
    const plat::AudioDevice* device = g_SoundMng.GetDevice().GetDevice();
    if (!soundOk || (device && std::string(device->Name()) == "silent")) {
        const std::string line = soundDir + "\t\tSoundInit Fail\n";
        WriteLog(kLogFile, line.c_str());
    }
}

void LoadMethodPoints() {
    if (CEffect3D::s_LoadGesturePatterns) CEffect3D::s_LoadGesturePatterns();
}

void LoadGameTables() {
    CreateActorPathSearch();
    LoadSkillTables();
    LoadModelTables();
    LoadMbTable(g_PropGemFuncTable, "PropGemFunc.txt", -1, kPropGemFuncHeaderRows);
    LoadMbTable(g_PlayerInitTable, "player\\init.txt", -1, 1);
    LoadMbTable(g_PlayerSkillTable, "Player\\Skill.txt", 1, 1);
    LoadMbTable(g_ScnInfoMdl, "ScnInfo.txt", 1, 1);
    LoadMbTable(g_ScnSoundMdl, "ScnSoundMdl.txt", 0, 1);
    // "PropMdl.txt" again is not read: LoadModelTables filled that table.
    LoadMbTable(g_RandPropTable, "randprop.txt", 1, 1);
    LoadMbTable(g_ActMdlTable, "ActMdl.txt", 1, 1);
    LoadMbTable(g_RolePrivateTable, "RolePrivate.txt", 1, 1);
    LoadMbTable(g_TriggerQuestTable, "TriggerQuest.txt", 1, 1);
    LoadMbTable(g_RoleQuestTable, "RoleQuest.txt", -1, 1);
    LoadSkillGopTable();
}

void ClearRoleTables() {
    g_SkillTable.Clear();
    g_SkillChildTable.Clear();
    g_SkillGopTable.Clear();
    g_ModelTables.Clear();
}

void LogResMem(const char* label) {
    WriteLogNum(kLogFile, static_cast<int>(GetLibLoadedBytes() / 1024), label);
}

void LogLoading(int progress, const char* name1, const char* name2) {
    if (progress == 0) {
        g_LoadStepTimer = std::make_unique<CLogTimer>();
        g_LoadTotalTimer = std::make_unique<CLogTimer>();
        g_LoadStepTimer->LogElapsed("\t\tBeginLoading\n");
        LogResMem("\tResMem\n");
        return;
    }
    if (!g_LoadStepTimer || !g_LoadTotalTimer) return;
    if (progress == 100) {
        g_LoadStepTimer->LogElapsed("\t\tEndLoading\n");
        g_LoadTotalTimer->LogElapsed("\t\tAllLoadingTime\n");
        LogResMem("\tResMem\n");
        g_LoadStepTimer.reset();
        g_LoadTotalTimer.reset();
        return;
    }
    std::string line = "\t\t";
    if (name1) line += name1;
    if (name2) {
        line += "  ";
        line += name2;
    }
    line += "\n";
    g_LoadStepTimer->LogElapsed(line.c_str());
}

int ReleaseGameResources() {
    for (CImageRef& r : g_UiImages) r.Release();
    ReleaseAnimSlots();
    g_MarkerAnims[0].Release();
    g_MarkerAnims[1].Release();
    g_MouseCursor.Clear();
    return 1;
}

int InitGameResources() {
    ReleaseGameResources();
    g_Effect3D.Enable(g_AlphaMode);
    for (int i = 0; i < kUiImageCount; ++i) g_UiImages[i].SetById(kFirstUiImageId + static_cast<uint32_t>(i));
    if (!g_GameData.m_DevMode) g_BeginScene = 0;
    g_MarkerAnims[0].Bind(144);
    g_MarkerAnims[1].Bind(145);
    // The system cursor is never shown over the game's window; the game
    // draws its own.
    plat::ShowCursor(false);
    g_MouseCursor.SetAnim(28);
    if (g_MouseCursor.m_Shape < 2) {
        g_MouseCursor.m_Frame = 0;
        g_MouseCursor.m_Shape = 1;
    }
    const std::string roleEffect = std::string(GetMbDirectory()) + "RoleEffectMdl.txt";
    g_RoleEffectFile.Load(roleEffect.c_str());
    BuildRoleEffectTable();
    return 1;
}

int InitJM() {
    InstallUiHooks();
    WriteLog(kLogFile, "Begin InitJM()\n");
    const int made = g_JMMng.CreatePanels();
    WriteLog(kLogFile, "End InitJM()\n");
    // Without a font every text is gone; the game still runs.
    if (made && !JMFont(0)->IsUsable()) {
        // "没有可用的字体，游戏中不显示文字。已查找：<...>。请将 VANTREL_FONT
        // 设为一个 TrueType 字体文件（Debian：fonts-wqy-zenhei）。"
        const std::string message = "\xC3\xBB\xD3\xD0\xBF\xC9\xD3\xC3\xB5\xC4\xD7\xD6\xCC\xE5\xA3\xAC\xD3\xCE\xCF\xB7\xD6\xD0\xB2\xBB\xCF\xD4\xCA\xBE\xCE\xC4\xD7\xD6\xA1\xA3\xD2\xD1\xB2\xE9\xD5\xD2\xA3\xBA" + plat::DescribeFontSearch() +
                                    "\xA1\xA3\xC7\xEB\xBD\xAB VANTREL_FONT \xC9\xE8\xCE\xAA\xD2\xBB\xB8\xF6 TrueType \xD7\xD6\xCC\xE5\xCE\xC4\xBC\xFE\xA3\xA8" "Debian\xA3\xBA" "fonts-wqy-zenhei\xA3\xA9\xA1\xA3";
        plat::MessageBox(message, "vantrel", plat::MB_OK);
    }
    return made;
}

void JM_BeginOut() {
    g_MouseCursor.SetAttached(nullptr);
    if (g_MouseCursor.m_Shape < 2) {
        g_MouseCursor.m_Frame = 0;
        g_MouseCursor.m_Shape = 1;
    }
    g_GameData.m_ReqDisplayMode = DM_640;
    g_GestureInput.SetFreeDraw(1);
    if (g_IntroMoviePending) {
        const std::string path = std::string(GetProgramDirectory()) + "\\dhp\\begin.dhp";
        g_GameData.PlayMovie(path.c_str());
        g_IntroMoviePending = 0;
        WriteLog(kLogFile, "LogAVI\n");
        return;
    }
    WriteLog(kLogFile, "Begin JM_BeginOut()\n");
    g_GameData.PlayMusic("25_HERO", 1);
    g_JMMng.ShowAll(0);
    if (g_JMTitleMenu) g_JMTitleMenu->Show(1, 0);
    g_GameHost.Shutdown();
    WriteLog(kLogFile, "End JM_BeginOut()\n");
}

void JM_EndOut() {
    g_JMMng.ShowAll(-1);
    WriteLog(kLogFile, "End JM_EndOut()\n");
    StopAllSounds();
    g_SoundMng.UnloadSounds(0);
}

void JM_BeginIn() {
    WriteLog(kLogFile, "End JM_BeginIn()\n");
    StopAllSounds();
    g_GestureInput.SetFreeDraw(0);
    // The title's free-draw trail (the pointer's way over the new-game form)
    // is not the game's: the scene's first frame would show it.
    g_GestureInput.ClearTrail();
}

void JM_EndIn() {
    WriteLog(kLogFile, "End JM_EndIn()\n");
    StopAllSounds();
    g_SoundMng.UnloadSounds(0);
}

void JM_BeginDead() { WriteLog(kLogFile, "End JM_BeginDead()\n"); }

void JM_EndDead() { WriteLog(kLogFile, "End JM_EndDead()\n"); }
