#pragma once
// Trigger scripts in the fixture game: one input is a scene script and a
// talk script (split at '\f'), "trigger\scene\Start.txt" and the talk
// scripts of the roles "Fuzz" and "Elder". The fixture game (a monster
// "Fuzz", an elder, a chest named "5", a second scene "Second") starts once
// per process; each input starts a new game on it, so the scene "Start" is
// built again, loads the fuzzed script and places the hero. The game then
// steps frames with a timer running, a transition run and a black run
// between them, and the scene's manager ticks on its own a few hundred
// times; every condition of both files is evaluated for the hero, the
// monster and no subject, every action of the scene script runs for the
// hero and the monster, the weighted actions are drawn and FindTalkId runs
// for every role. The panels' hooks record their calls; sounds go nowhere.
// Whatever an input changed beyond its game (the saves it wrote, the save
// slot, a few counters) is put back before and after it (RestoreTriggerStart).
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "app/game_main.h"
#include "app/links.h"
#include "client/client.h"
#include "client/recording_client.h"
#include "core/directories.h"
#include "core/msg_lists.h"
#include "core/txt_table.h"
#include "datagen/demo_bld.h"
#include "datagen/fixture_game.h"
#include "env.h"
#include "gfx/effect3d.h"
#include "host/game_host.h"
#include "platform/audio.h"
#include "platform/block_pool.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "roles/role_hooks.h"
#include "roles/save/save_mgr.h"
#include "script/trigger_mgr.h"
#include "split_files.h"
#include "ui/framework/jm.h"
#include "ui/hud/jm_hud.h"
#include "ui/panels/jm_mng.h"
#include "world/objects/game_obj.h"
#include "world/objects/obj_mng.h"
#include "world/map/line_walk.h"
#include "world/scene/scn_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"
#include "world/sky/weather_fx.h"
#include "world/things/anim_map_obj.h"

namespace fuzzharness {

// Calls the recording hooks saw in the current input.
inline int& TriggerHookCalls() {
    static int calls = 0;
    return calls;
}

inline void InstallRecordingPanelHooks() {
    g_RoleHooks.talkWithRole = [](CGameObj*, CGameObj*) { ++TriggerHookCalls(); };
    g_RoleHooks.setTalkClickBlock = [](int32_t) { ++TriggerHookCalls(); };
    g_RoleHooks.loadTalkScript = [](const char*) { ++TriggerHookCalls(); };
    g_RoleHooks.openChoiceText = [](int32_t) { ++TriggerHookCalls(); };
    g_RoleHooks.setChoiceArea = [](int32_t, int32_t, int32_t, int32_t, int32_t) { ++TriggerHookCalls(); };
    g_RoleHooks.setChoicePicture = [](int32_t, int32_t) { ++TriggerHookCalls(); };
    g_RoleHooks.showJM = [](int32_t id) { return ++TriggerHookCalls(), id >= 0 ? 1 : 0; };
    g_RoleHooks.setLinkedJM = [](int32_t, int32_t, int32_t, int32_t) { ++TriggerHookCalls(); };
    g_RoleHooks.addMessageLine = [](const char*, int32_t, int32_t, int, uint32_t, int32_t) { ++TriggerHookCalls(); };
    g_RoleHooks.playMovie = [](const char*) { ++TriggerHookCalls(); };
    g_RoleHooks.startScreenEffect = [](int) { ++TriggerHookCalls(); };
    g_RoleHooks.setProgressValue = [](int, int32_t) { ++TriggerHookCalls(); };
    g_WorldHooks.showNotice = [](const char*) { ++TriggerHookCalls(); };
    g_SceneHooks.playMusic = [](const char*, int) { ++TriggerHookCalls(); };
    g_WorldSound = CWorldSoundCalls{[](int, int, int, int) {}, [](int) {}, [](int, int) {},
                                    [](int, const CGamePoint&, int) {}};
}

// What an input can change beyond the game it starts and ends, as it stood
// before the first input. Left alone, each input would start where the one
// before left it: the saves and the bug log it wrote stay in the overlay,
// the save manager's slot counter and death count go on, and so do the HUD
// block a save holds, the panels it showed (the trigger timer), the game
// object's hit count and zoom and brightness targets, the 3D effect switch,
// the walk counter of the beasties and the rain's splash counter. A finding
// then could need the inputs before it to show again (TriggerStart below).

// Its plain fields, read and written whole through a std::tie.
inline auto CarriedFields() {
    CSaveMgr& m = g_SaveMgr;
    CGameMain& g = g_GameMain;
    return std::tie(m.m_Slot, m.m_PlaySeconds, m.m_Difficulty, m.m_Level, m.m_DeathCount, m.m_BirthMonth,
                    m.m_BirthDay, m.m_Reserved[0], m.m_Reserved[1], m.m_Reserved[2], m.m_Reserved[3], m.m_SaveTime,
                    m.m_SaveDir, m.m_Version, m.m_SaveName, m.m_SpriteName, m.m_PartNo, m.m_PartFile,
                    g_CompletedSaveName, g.m_ZoomTarget, g.m_SavedZoom, g.m_BrightnessTarget, g.m_BrightnessStep,
                    g.m_HitCount, g.m_LastHitTick, g.m_LastSeenHitCount, g.m_HitQuietTicks, g_SceneChangeFlag,
                    CRainEffect::s_SpawnCounter, g_DirCounter, g_ClientCount, g_OwnRolePresent);
}
// A copy of what a std::tie refers to.
template <class Tied>
struct ValuesOf;
template <class... T>
struct ValuesOf<std::tuple<T&...>> {
    using type = std::tuple<T...>;
};

struct TriggerStart {
    fuzzenv::OverlayFiles files;
    ValuesOf<decltype(CarriedFields())>::type fields;
    std::tuple<int32_t, int32_t> gesture{-1, 0};  // the HUD's gesture skill and its age
    int32_t effect3d = 1;                         // a setter, not a field
    HudBlock hud;                                 // compared before it is applied: applying prints
    struct Panel {
        CJM* jm;
        int32_t shown, pinned, mode;
    };
    std::vector<Panel> panels;  // the top panels, which live as long as the process
};
inline TriggerStart& KeptTriggerStart() {
    static TriggerStart kept;
    return kept;
}

inline void TakeTriggerStart() {
    TriggerStart& k = KeptTriggerStart();
    k.files = fuzzenv::TakeOverlayFiles();
    k.fields = CarriedFields();
    k.effect3d = g_Effect3D.IsOn();
    if (g_JMHud) {
        k.gesture = std::tie(g_JMHud->m_GestureSkill, g_JMHud->m_GestureAge);
        k.hud = g_JMHud->GetBlock();
    }
    k.panels.clear();
    for (CObjNode* n = g_JMMng.Head(); n; n = n->Next()) {
        auto* jm = static_cast<CJM*>(n);
        k.panels.push_back({jm, jm->m_Shown, jm->m_Pinned, jm->m_ShowMode});
    }
}

// Everything of TriggerStart back as it was, and the random generator
// seeded as after every input (the first input too).
inline void RestoreTriggerStart() {
    const TriggerStart& k = KeptTriggerStart();
    fuzzenv::RestoreOverlayFiles(k.files);
    CarriedFields() = k.fields;
    g_SaveMgr.m_PlayStamp = plat::GetWallTime().seconds;  // the play time counts from here
    g_Effect3D.Enable(k.effect3d);
    if (g_JMHud) {
        std::tie(g_JMHud->m_GestureSkill, g_JMHud->m_GestureAge) = k.gesture;
        if (!(g_JMHud->GetBlock() == k.hud)) g_JMHud->ApplyBlock(k.hud);
    }
    for (const TriggerStart::Panel& p : k.panels) {
        if ((p.jm->m_Shown != 0) != (p.shown != 0)) p.jm->Show(p.shown, p.mode);
        p.jm->m_Pinned = p.pinned;
        p.jm->m_ShowMode = p.mode;
    }
    plat::SRand(1);
}

// The fixture game written into the program folder and started, once.
inline bool StartTriggerFixture() {
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    datagen::FixtureGame g = datagen::DefaultFixtureGame();
    g.objects.cha = {datagen::FixtureRoamer(datagen::kFixtureMeleeModel, 10, 10, "Fuzz"),
                     datagen::ObjRecord(12, 1, 6, 6, 0, "Elder")};
    g.buildings = {datagen::FixtureBuilding(datagen::kDemoChestPart, 5, 5, "5")};
    g.moreScenes = {datagen::FixtureSceneNamed(g, "Second", 2, 1)};
    for (int id : {123, 124, 314, 315}) g.texts.push_back(datagen::TextRow().Id(id).Text("T" + std::to_string(id)));
    std::string error;
    if (!datagen::WriteFixtureGame(fuzzenv::ProgramHome().native, g, &error)) return false;
    // The start makes the program folder current; libFuzzer reads its
    // corpus and writes its findings relative to where it was.
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    plat::UseHeadlessBackend();
    // Every input makes and frees a dozen screen-sized surfaces and two
    // handle tables: kept and zeroed again instead of mapped, faulted in
    // and unmapped each time (most of a start).
    plat::KeepFreedBlocks(32u << 20);
    plat::SetAudioDeviceFactory([] { return std::make_unique<plat::NullAudioDevice>(); });
    SetProgramDirectory(0);
    const int started = g_GameMain.StartApp();
    if (chdir(cwd) != 0 || started != 2) return false;
    g_GameMain.m_CurState = g_GameMain.m_ReqState = GS_INGAME;
    InstallRecordingPanelHooks();
    TakeTriggerStart();
    // Shut down at exit, before the globals go: the leak check then sees
    // only what an input left behind.
    std::atexit([] {
        g_GameHost.Shutdown();
        g_JMMng.ClearUp();
        g_GameMain.Shutdown();
    });
    state = 1;
    return true;
}

inline CScene* TriggerFixtureScene() {
    CClient* client = g_GameHost.m_pClient;
    return client ? client->GetScene() : nullptr;
}

inline CGameObj* TriggerFixtureHero(CScene* scene) {
    CViewTracker* t = scene ? scene->FindTrackerByClient(0) : nullptr;
    return t && scene->m_pWorld ? scene->m_pWorld->m_pHandles->Resolve(t->m_RoleHandle) : nullptr;
}

// The running game, if any, shut down and the host and message lists
// emptied.
inline void EndTriggerGame() {
    g_GameHost.Shutdown();
    g_GameHost = CGameHost{};
    g_ClientMsgList.RemoveAll();
    g_ServerCmdList.RemoveAll();
    SetCurrentScene(nullptr);
}

inline std::vector<std::string> ColumnOf(const std::string& bytes, int col) {
    std::vector<std::string> out;
    CTxtFile file;
    const fuzzenv::Home& home = fuzzenv::ProgramHome();
    if (!fuzzenv::PutFile(home.native + "cells.txt", bytes)) return out;
    if (!file.Load((home.win + "cells.txt").c_str())) return out;
    for (int r = 0; r < file.GetRowCount(); ++r)
        if (const std::string* c = file.Cell(r, col)) out.push_back(*c);
    return out;
}

// One input's game, from its start to its end; what it left beyond the
// game (RestoreTriggerStart) is still there.
inline void PlayTriggerInput(const uint8_t* data, size_t size) {
    if (!StartTriggerFixture()) fuzzenv::Fail("the fixture game does not start");
    const std::vector<std::string> parts = SplitInputFiles(std::string(reinterpret_cast<const char*>(data), size), 2);
    const fuzzenv::Home& home = fuzzenv::ProgramHome();
    fuzzenv::PutFile(home.native + "mb/trigger/scene/Start.txt", parts[0]);
    fuzzenv::PutFile(home.native + "mb/trigger/talk/Fuzz.txt", parts[1]);
    fuzzenv::PutFile(home.native + "mb/trigger/talk/Elder.txt", parts[1]);
    ForgetTalkScripts();
    TriggerHookCalls() = 0;

    EndTriggerGame();
    if (g_GameHost.Start(nullptr) != 1) fuzzenv::Fail("the host does not start a new game");

    for (int frame = 0; frame < 40; ++frame) {
        g_GameHost.FrameStep();
        CScene* scene = TriggerFixtureScene();
        CTriggerMgr* mgr = scene ? scene->m_pTriggers : nullptr;
        if (!mgr) continue;
        SetCurrentScene(scene);
        if (frame == 1) mgr->SetTimer(3);
        if (frame == 10) mgr->RunSceneTransitionTriggers("Start", 1);
        if (frame == 20) mgr->RunTriggersBlack();
    }
    CScene* scene = TriggerFixtureScene();
    CTriggerMgr* mgr = scene ? scene->m_pTriggers : nullptr;
    if (mgr) {
        SetCurrentScene(scene);
        for (int t = 0; t < 200; ++t) mgr->Tick();
        CGameObj* hero = TriggerFixtureHero(scene);
        CGameObj* monster = scene->m_pWorld->m_ObjMng.GetRoleByName("Fuzz");
        const uint32_t heroHandle = hero ? hero->m_Handle : 0xFFFFFFFFu;
        const uint32_t monsterHandle = monster ? monster->m_Handle : 0xFFFFFFFFu;
        std::vector<std::string> conditions = ColumnOf(parts[0], 0);
        for (const std::string& c : ColumnOf(parts[1], 1)) conditions.push_back(c);
        for (const std::string& c : conditions) {
            mgr->EvalCondition(c.c_str(), heroHandle);
            mgr->EvalCondition(c.c_str(), monsterHandle);
            mgr->EvalCondition(c.c_str(), 0xFFFFFFFFu);
        }
        for (const std::string& a : ColumnOf(parts[0], 1)) {
            // An action may end either role: each is found again by its handle.
            for (uint32_t h : {heroHandle, monsterHandle}) {
                SetCurrentScene(scene);
                if (CGameObj* subject = h != 0xFFFFFFFFu ? GetRoleByHandle(h) : nullptr) mgr->ExecuteActions(a.c_str(), subject);
            }
        }
        for (int i = 0; i < 4; ++i) mgr->RunWeightedAction();
        SetCurrentScene(scene);
        for (CObjNode* n = scene->m_pWorld->m_ObjMng.m_Roles.Head(); n; n = n->Next())
            FindTalkId(static_cast<CGameObj*>(n));
        // Whatever the actions asked of the scene manager is carried out.
        g_GameHost.FrameStep();
        g_GameHost.FrameStep();
    }
    // The game ends with its input: what the input made is freed within it,
    // so libFuzzer does not take every input for a possible leak and run it
    // a second time under the leak checker.
    EndTriggerGame();
    ForgetTalkScripts();
    plat::ClearRecordedMessageBoxes();
}

// One input, from the state before the first and back to it (its files freed
// within the input, as its game is).
inline void RunTriggerScripts(const uint8_t* data, size_t size) {
    if (!StartTriggerFixture()) fuzzenv::Fail("the fixture game does not start");
    RestoreTriggerStart();
    PlayTriggerInput(data, size);
    RestoreTriggerStart();
}

} // namespace fuzzharness
