/*
 * CScenario runs the game headless in a scratch folder for a single test. StartWith keeps the
 * process state it replaces in Saved, makes a temporary folder and uses it as both the working
 * directory and VANTREL_HOME, and lets a writer fill it. It then resets the platform fakes,
 * rebuilds the game object, starts the app and has the host either begin a new game or load a
 * save. Tick drives frames and SendOrder injects order packets; Hero, Packets, DecodedPackets,
 * RunHash and DebugLines read the results. Reset runs from the destructor and at the start of each
 * StartWith: it ends the game, puts back the environment and working directory, deletes the folder
 * and releases Saved last.
 */
#include "scenario/scenario.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>

#include "datagen/demo_data.h"
#include "roles/save/save_mgr.h"
#include "app/game_main.h"
#include "app/sequences.h"
#include "client/recording_client.h"
#include "core/directories.h"
#include "core/log.h"
#include "core/msg_lists.h"
#include "host/game_host.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/window.h"
#include "roles/role_hooks.h"
#include "scenario/fresh.h"
#include "support/packet_decode.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"

namespace fs = std::filesystem;

namespace scenario {

using vtest::KeptHookTables;

namespace {

// The run whose sounds are recorded (sound calls are plain function
// pointers).
std::vector<SoundCall>* g_SoundLog = nullptr;

// Calls made while no run has set the log are dropped.
void Record(SoundCall call) {
    if (g_SoundLog) g_SoundLog->push_back(std::move(call));
}

// One recorder per call in the table; "at" stores the point's x and y in the slots the other kinds
// use for loop and percent.
const CWorldSoundCalls kRecordingSound = {
    [](int id, int loop, int percent, int pan) { Record({"effect", id, loop, percent, pan}); },
    [](int id) { Record({"stop", id, 0, 0, 0}); },
    [](int id, int loop) { Record({"music", id, loop, 0, 0}); },
    [](int id, const CGamePoint& at, int loop) { Record({"at", id, at.x, at.y, loop}); },
};

// A draw past the scripted list is reported as a failure of the running test.
void FailOnOverrun(uint64_t draw) {
    ADD_FAILURE() << "random draw " << draw << " is past the end of the scripted draws";
}

// FNV-1a, used by RunHash.
void Fnv(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

} // namespace

// What the run replaces and Reset puts back.
struct CScenario::Saved {
    // Constructed with Saved at the start of StartWith, before any hook is replaced, and released
    // with it at the end of Reset.
    KeptHookTables hooks;
    // The run reads the client's packet log.
    int keepReceived = GetKeepReceived();
    std::string home;
    bool hadHome = false;
    // The platform clock for the run, starting at 100000.
    plat::FakeClock clock{100000};
};

CScenario::CScenario() = default;

CScenario::~CScenario() { Reset(); }

bool CScenario::Start(const datagen::FixtureGame& game) {
    return StartWith([&](const std::string& folder, std::string* error) {
        return datagen::WriteFixtureGame(folder, game, error);
    });
}

// Writes the demo data set with music turned off; the class id is handed to the host's
// new-character hook.
bool CScenario::StartDemo(int classId) {
    return StartWith(
        [](const std::string& folder, std::string* error) {
            datagen::DemoOptions options;
            options.music = false;
            return datagen::WriteDemoDataSet(folder, options, error);
        },
        classId);
}

// Copies a prepared folder into the scratch folder and loads the named save; no class is forced.
bool CScenario::StartSaved(const std::string& folder, const std::string& saveName) {
    return StartWith(
        [&](const std::string& to, std::string* error) {
            std::error_code ec;
            fs::copy(folder, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            if (ec) *error = "cannot copy " + folder + ": " + ec.message();
            return !ec;
        },
        -1, saveName);
}

bool CScenario::StartWith(const std::function<bool(const std::string& folder, std::string* error)>& write, int classId,
                          const std::string& saveName) {
    // Reset first, so a second Start within one test ends the previous run cleanly.
    Reset();
    m_pSaved = std::make_unique<Saved>();
    SetKeepReceived(1);
    // The caller's VANTREL_HOME is kept so Reset can restore or unset it.
    if (const char* home = std::getenv("VANTREL_HOME")) {
        m_pSaved->hadHome = true;
        m_pSaved->home = home;
    }
    m_OldCwd = fs::current_path().string();
    std::string tmpl = (fs::temp_directory_path() / "vantrel-scenario-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so `tmpl` holds the created path afterwards.
    if (!mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "no scratch folder";
        return false;
    }
    m_Folder = tmpl + "/";
    fs::current_path(m_Folder);
    setenv("VANTREL_HOME", m_Folder.c_str(), 1);
    std::string error;
    // On failure Saved stays in place, so the destructor's Reset still undoes what was changed so
    // far.
    if (!write(m_Folder, &error)) {
        ADD_FAILURE() << error;
        return false;
    }

    plat::ClearDebugCapture();
    plat::ClearRecordedMessageBoxes();
    plat::ResetRand();
    plat::SetRandOverrunHandler(FailOnOverrun);
    plat::SetClock(&m_pSaved->clock);
    plat::UseHeadlessBackend();
    plat::SetAudioDeviceFactory([] { return std::make_unique<plat::NullAudioDevice>(); });
    // The program directory is reread from the new working directory, and the save folder cleared
    // so it is rebuilt from it on first use.
    SetProgramDirectory(0);
    g_SaveMgr.m_SaveDir.clear();
    g_AppClock.Reset();
    // Destroyed and rebuilt in place, so no state from an earlier run survives.
    g_GameMain.~CGameMain();
    new (&g_GameMain) CGameMain();
    // Only a return of 2 counts as a started app.
    if (g_GameMain.StartApp() != 2) {
        ADD_FAILURE() << "the fixture game does not start";
        return false;
    }
    // The game is put straight into its in-game state.
    g_GameMain.m_CurState = g_GameMain.m_ReqState = GS_INGAME;
    if (!plat::RecordedMessageBoxes().empty()) {
        ADD_FAILURE() << "start-up raised a message box: " << plat::RecordedMessageBoxes()[0].text;
        return false;
    }
    // Installed after StartApp, so the recording table replaces whatever start-up put there.
    g_SoundLog = &m_Sounds;
    g_WorldSound = kRecordingSound;

    g_ClientMsgList.RemoveAll();
    g_ServerCmdList.RemoveAll();
    g_GameHost = CGameHost{};
    // Static, because the hook must be a captureless lambda; it is set again on every start.
    static int s_Class = -1;
    s_Class = classId;
    // The hook is set only when a class was given.
    if (classId >= 0) g_HostUiHooks.getNewCharacterClass = [] { return s_Class; };
    if (!saveName.empty()) {
        // As the load panel does: the save to load, then the game state,
        // whose entry (BeforeStrategy) reads it.
        g_GameMain.m_SaveName = saveName;
        g_GameMain.m_CurState = GS_TITLE;
        g_GameMain.m_ReqState = GS_INGAME;
        // One Step runs the transition from title to game, and the game's entry reads the save
        // name.
        g_GameMain.Step();
        g_GameMain.m_SaveName.clear();
        // The host not running after the transition means the load failed.
        if (!g_GameHost.m_Running) {
            ADD_FAILURE() << "the save " << saveName << " does not load: " << g_SaveMgr.LastError();
            return false;
        }
    } else if (g_GameHost.Start(nullptr) != 1) {
        ADD_FAILURE() << "the host does not start a new game";
        return false;
    }
    return true;
}

// Clears any script so real seeded draws are used, then counts draws from zero.
void CScenario::Seed(uint32_t seed) {
    plat::ScriptRand({});
    plat::SRand(seed);
    plat::ResetRandDrawCount();
}

void CScenario::Script(const std::vector<int>& draws) {
    plat::ScriptRand(draws);
    plat::ResetRandDrawCount();
}

// Runs n host frames; n of zero or less runs none.
void CScenario::Tick(int n) {
    for (int i = 0; i < n; ++i) g_GameHost.FrameStep();
}

void CScenario::SendOrder(const CGameObj* role, int code, int32_t a, int32_t b, int32_t c) {
    CScene* scene = Scene();
    if (!scene || !role) {
        ADD_FAILURE() << "SendOrder without a scene or a role";
        return;
    }
    // Byte 0 is 240 and the rest start at zero; bytes 1-2 take the role handle's low 16 bits
    // little-endian, and byte 5 the order code.
    uint8_t p[18] = {240};
    p[1] = static_cast<uint8_t>(role->m_Handle);
    p[2] = static_cast<uint8_t>(role->m_Handle >> 8);
    p[5] = static_cast<uint8_t>(code);
    const int32_t args[3] = {a, b, c};
    // The three arguments go little-endian into bytes 6 to 17, four bytes each.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) p[6 + 4 * i + k] = static_cast<uint8_t>(static_cast<uint32_t>(args[i]) >> (8 * k));
    // As the client's update hands it over: the scene current with its world.
    if (scene->m_pWorld) scene->m_pWorld->MakeCurrent();
    SetCurrentScene(scene);
    // Delivered as if from the view tracker of client 0.
    scene->ReceiveMsg(p, scene->FindTrackerByClient(0));
}

CRecordingClient* CScenario::Client() const { return g_GameHost.m_pClient; }

CScene* CScenario::Scene() const { return Client() ? Client()->GetScene() : nullptr; }

// Resolves client 0's tracked role handle through the world; null when any link in the chain is
// missing.
CGameObj* CScenario::Hero() const {
    CScene* scene = Scene();
    CViewTracker* t = scene ? scene->FindTrackerByClient(0) : nullptr;
    return t && scene->m_pWorld ? scene->m_pWorld->m_pHandles->Resolve(t->m_RoleHandle) : nullptr;
}

std::vector<std::vector<uint8_t>> CScenario::Packets() const {
    std::vector<std::vector<uint8_t>> out;
    if (Client())
        for (const auto& r : Client()->m_Received) out.push_back(r.bytes);
    return out;
}

// Text lines that came before a packet are listed, quoted, ahead of its decoded form.
std::vector<std::string> CScenario::DecodedPackets() const {
    std::vector<std::string> out;
    if (!Client()) return out;
    for (const auto& r : Client()->m_Received) {
        for (const std::string& t : r.textBefore) out.push_back("text \"" + t + "\"");
        out.push_back(testsupport::DecodePacket(r.bytes));
    }
    return out;
}

uint64_t CScenario::Draws() const { return plat::RandDrawCount(); }

// Each text is hashed with its terminator and each packet with its length first, so where one
// packet ends and the next begins is part of the hash; the draw count comes last.
uint64_t CScenario::RunHash() const {
    uint64_t h = 14695981039346656037ull;
    if (Client())
        for (const auto& r : Client()->m_Received) {
            for (const std::string& t : r.textBefore) Fnv(h, t.c_str(), t.size() + 1);
            const uint32_t n = static_cast<uint32_t>(r.bytes.size());
            Fnv(h, &n, sizeof n);
            Fnv(h, r.bytes.data(), r.bytes.size());
        }
    const uint64_t draws = Draws();
    Fnv(h, &draws, sizeof draws);
    return h;
}

// rfind at position 0 keeps only lines that start with the prefix.
std::vector<std::string> CScenario::DebugLines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : plat::DebugCaptured())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

void CScenario::Reset() {
    // Nothing to undo if no run was started, or after a previous Reset.
    if (!m_pSaved) return;
    // The game first, while the hooks it was built with are in place.
    vtest::EndGame();
    // Put back only after the game has ended.
    SetKeepReceived(m_pSaved->keepReceived);
    g_SoundLog = nullptr;
    m_Sounds.clear();

    plat::SetClock(nullptr);
    if (!m_OldCwd.empty()) fs::current_path(m_OldCwd);
    if (m_pSaved->hadHome) setenv("VANTREL_HOME", m_pSaved->home.c_str(), 1);
    else unsetenv("VANTREL_HOME");
    SetProgramDirectory(0);
    std::error_code ec;
    // Removal errors are ignored; the folder path is cleared either way.
    if (!m_Folder.empty()) fs::remove_all(m_Folder, ec);
    m_Folder.clear();
    // The hook tables last: the game's end above still calls through them.
    m_pSaved.reset();
}

} // namespace scenario
