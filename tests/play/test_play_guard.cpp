// The guard by the pond and the elder's errand, headless on the real
// executable: a click by the guard walks the hero up to him, and he speaks
// on every arrival while the errand is open, also after his talk was
// closed unanswered.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "datagen/demo_talk.h"
#include "play/play_timeline.h"
#include "support/play.h"

namespace play_guard {

using playtl::At;
using playtl::Click;
using playtl::Key;
using playtl::StartFromTitle;

using GuardPlay = playtl::DemoFolderTest;

// The last place the talk window put a step's line ("talk line id x y").
bool LineOf(const vtest::GameRun& run, int step, int* x, int* y) {
    bool found = false;
    for (const std::string& l : run.ErrLines("talk line ")) {
        int id = 0, lx = 0, ly = 0;
        if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &lx, &ly) == 3 && id == step) *x = lx, *y = ly, found = true;
    }
    return found;
}

TEST_F(GuardPlay, TheGuardSpeaksAgainAfterHisTalkClosedUnansweredAndAClickByHimWalks) {
    // The elder's talk and his errand line (found in a first run); the walk
    // east to the pond, whose last clicks fall by the guard; Escape on his
    // talk, a walk west away from him and one back.
    std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + Click(5000, 256, 105) + At(7500, "close");
    vtest::GameRun run = Run(t);
    int errandX = 0, errandY = 0;
    ASSERT_TRUE(LineOf(run, datagen::kDemoTalkFloatStep, &errandX, &errandY)) << run.err;
    std::filesystem::remove_all(Dir() + "Save");
    t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + Click(5000, 256, 105) + Click(8000, errandX, errandY) +
        Key(9000, "esc");
    for (int ms : {10000, 13000, 16000}) t += Click(ms, 560, 330);
    t += Click(20000, 250, 290) + Key(23000, "esc") + Click(24000, 60, 120) + Click(27000, 580, 360) + At(32000, "close");
    run = Run(t);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Every talk order goes to the elder: the guard is no scripted role, so
    // one to him would leave the hero standing.
    const std::vector<std::string> orders = run.ErrLines("CMD 19 ");
    ASSERT_FALSE(orders.empty()) << run.err;
    for (const std::string& o : orders) EXPECT_EQ(o, orders.front()) << run.err;
    // He spoke (his reply line shown), his talk closed, and he spoke again.
    const std::string reply = "talk line " + std::to_string(datagen::kDemoGuardThanksStep) + " ";
    const size_t first = run.err.find(reply);
    ASSERT_NE(first, std::string::npos) << run.err;
    const size_t closed = run.err.find("JM hide 40\n", first);
    ASSERT_NE(closed, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("JM show 40\n", closed), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(reply, closed), std::string::npos) << run.err;
}

} // namespace play_guard
