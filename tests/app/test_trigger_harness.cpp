// The trigger-script fuzz harness starts every input from the same state: a
// finding replays alone, whatever inputs ran before it in the fuzzing
// process. Each input's game places the hero and so saves; a script's
// scene change saves again.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../../fuzz/harness/trigger_scripts.h"
#include "support/child.h"
#include "support/process.h"
#include "support/test_env.h"

namespace {

const char kHead[] = "Condition\tAction\tRepeat\r\n";
// Goes to the second scene: the hero is placed there, and saved, again.
const std::string kToSecond = std::string(kHead) + "\tgo Second 0\t0\r\n\f";
// Nothing of its own about saves: what it leaves is the start's save.
const std::string kPlain = std::string(kHead) + "\tOutText 1\t0\r\n\f";

// What an input left of saves: the files in the save folder, the slot the
// summary names, the manager's slot counter and its death count.
std::string SavesLeft() {
    std::vector<std::string> names;
    for (const plat::FindEntry& e : plat::FindFiles(g_SaveMgr.GetSaveDir() + "*")) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    std::ostringstream out;
    for (const std::string& n : names) out << n << ' ';
    std::string summary;
    fuzzenv::Overlay().Get(fuzzenv::ProgramHome().native + "Save/test.sav", &summary);
    out << "| summary slot " << (summary.size() >= 4 ? int(uint8_t(summary[0])) : -1) << " | counter "
        << g_SaveMgr.m_Slot << " | deaths " << g_SaveMgr.m_DeathCount << " | hooks " << fuzzharness::TriggerHookCalls();
    return out.str();
}

std::string SavesOf(const std::string& input) {
    fuzzharness::PlayTriggerInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    return SavesLeft();
}

void RunInput(const std::string& input) {
    fuzzharness::RunTriggerScripts(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// The overlay's files with their bytes' sizes, and its folders, on one line.
std::string OverlayListing() {
    const fuzzenv::OverlayFiles now = fuzzenv::TakeOverlayFiles();
    std::ostringstream out;
    for (const auto& [key, f] : now.files) out << f.path << ' ' << f.bytes.size() << "; ";
    for (const auto& [key, path] : now.folders) out << path << "; ";
    return out.str();
}

// The game runs in a child: the harness starts it once and keeps it for the
// process, which the other tests of this program must not meet. The child
// is this program started afresh (support/child.h): nothing an earlier test
// left, no thread of theirs.

std::vector<std::string> InFixtureGame(std::vector<std::string> (*body)()) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fuzzenv::UseFileOverlay();
    if (!fuzzharness::StartTriggerFixture()) return {"the fixture game does not start"};
    return body();
}

VT_CHILD_BODY(SavesOfInputs) {
    return InFixtureGame([] {
        std::vector<std::string> out;
        out.push_back(SavesOf(kPlain));  // first in the process: as when replayed alone
        fuzzharness::RestoreTriggerStart();
        out.push_back(SavesOf(kToSecond));
        fuzzharness::RestoreTriggerStart();
        RunInput(kToSecond);
        RunInput(kPlain);
        RunInput(kToSecond);
        out.push_back(SavesOf(kPlain));
        return out;
    });
}

VT_CHILD_BODY(OverlayAndValuesAroundInputs) {
    return InFixtureGame([] {
        const auto values = [] {
            return "slot " + std::to_string(g_SaveMgr.m_Slot) + " effect " + std::to_string(g_Effect3D.IsOn()) +
                   " zoom " + std::to_string(g_GameMain.m_ZoomTarget) + " hits " + std::to_string(g_GameMain.m_HitCount);
        };
        const std::string files = OverlayListing(), start = values();
        RunInput(kToSecond);
        RunInput(std::string(kHead) + "\t3DEffect " + std::to_string(!g_Effect3D.IsOn()) + "\t0\r\n\f");
        return std::vector<std::string>{files, OverlayListing(), start, values()};
    });
}

// Children that never end or fail: the parent stops the first at its limit
// and says what each did, the failed one with the end of its stderr. (The
// hung one may not have started within its second on a loaded machine, so
// nothing is asked of what it wrote.)
VT_CHILD_BODY(HangsForEver) {
    for (;;) pause();
}

VT_CHILD_BODY(FailsAfterALine) {
    std::fprintf(stderr, "giving up\n");
    std::_Exit(5);
}

class TriggerHarness : public vtest::TempDirTest {
protected:
    static std::vector<std::string> InChild(const std::string& body) {
        const vtest::ChildResult r = vtest::RunChildBody(body, vtest::kHangGuardMs);
        EXPECT_EQ(r.failure, "") << "its lines: " << ::testing::PrintToString(r.lines);
        return r.lines;
    }
};

TEST_F(TriggerHarness, AHungChildIsStoppedAndAFailedOneToldWithItsStderr) {
    const vtest::ChildResult hung = vtest::RunChildBody("HangsForEver", 1000);
    EXPECT_NE(hung.failure.find("the child HangsForEver still ran after 1 s"), std::string::npos) << hung.failure;
    const vtest::ChildResult failed = vtest::RunChildBody("FailsAfterALine", vtest::kHangGuardMs);
    EXPECT_NE(failed.failure.find("the child FailsAfterALine exited with 5"), std::string::npos) << failed.failure;
    EXPECT_NE(failed.failure.find("giving up"), std::string::npos) << failed.failure;
}

TEST_F(TriggerHarness, AnInputLeavesItsSavesAsWhenItRunsAlone) {
    const std::vector<std::string> r = InChild("SavesOfInputs");
    ASSERT_EQ(r.size(), 3u) << ::testing::PrintToString(r);
    EXPECT_NE(r[0].find("test.sav"), std::string::npos) << "the hero's placement saves: " << r[0];
    EXPECT_NE(r[1], r[0]) << "the scene change saves once more";
    EXPECT_EQ(r[2], r[0]) << "after other inputs, as alone";
}

TEST_F(TriggerHarness, AnInputPutsTheOverlayBackAsItWasBeforeTheFirst) {
    const std::vector<std::string> r = InChild("OverlayAndValuesAroundInputs");
    ASSERT_EQ(r.size(), 4u) << ::testing::PrintToString(r);
    EXPECT_EQ(r[1], r[0]) << "the files";
    EXPECT_EQ(r[3], r[2]) << "the save slot, the 3D effect switch, the zoom target and the hit count";
}

} // namespace
