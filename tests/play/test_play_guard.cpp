// The guard by the pond and the elder's errand, headless on the real
// executable: a click by the guard walks the hero up to him, and he speaks
// on every arrival while the errand is open, also after his talk was
// closed unanswered and after a death and revive.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "datagen/demo_talk.h"
#include "play/play_timeline.h"
#include "support/play.h"

namespace play_guard {

using playtl::At;
using playtl::Click;
using playtl::Key;
using playtl::StartFromTitle;

// The reply line of the guard's talk, shown whenever he speaks.
const std::string kReply = "talk line " + std::to_string(datagen::kDemoGuardThanksStep) + " ";

class GuardPlay : public playtl::DemoFolderTest {
protected:
    // A new game whose hero takes the elder's errand at 5000-9000 (the
    // errand line's place found in a first run).
    std::string TakeTheErrand(int step) {
        std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + Click(5000, 256, 105) + At(7500, "close");
        const vtest::GameRun run = Run(t);
        int x = 0, y = 0;
        for (const std::string& l : run.ErrLines("talk line ")) {
            int id = 0, lx = 0, ly = 0;
            if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &lx, &ly) == 3 && id == datagen::kDemoTalkFloatStep)
                x = lx, y = ly;
        }
        EXPECT_NE(x, 0) << run.err;
        std::filesystem::remove_all(Dir() + "Save");
        return "step " + std::to_string(step) + "\nlimit 600000\n" + StartFromTitle(2000) + Click(5000, 256, 105) +
               Click(8000, x, y) + Key(9000, "esc");
    }
    // Every talk order goes to the elder: the guard is no scripted role, so
    // one to him (a click on or by him) left the hero standing.
    static void ExpectTalkOrdersOnlyToTheElder(const vtest::GameRun& run) {
        const std::vector<std::string> orders = run.ErrLines("CMD 19 ");
        ASSERT_FALSE(orders.empty()) << run.err;
        for (const std::string& o : orders) EXPECT_EQ(o, orders.front()) << run.err;
    }
};

// The road east to the pond from the arrival, in four clicks from `ms`:
// the last ones fall by the guard.
std::string WalkToThePond(int ms) {
    std::string t;
    for (int d : {0, 3000, 6000}) t += Click(ms + d, 560, 330);
    return t + Click(ms + 10000, 250, 290);
}

TEST_F(GuardPlay, TheGuardSpeaksAgainAfterHisTalkClosedUnansweredAndAClickByHimWalks) {
    // Escape on his talk, a walk west away from him and one back.
    std::string t = TakeTheErrand(5) + WalkToThePond(10000);
    t += Key(23000, "esc") + Click(24000, 60, 120) + Click(27000, 580, 360) + At(32000, "close");
    const vtest::GameRun run = Run(t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectTalkOrdersOnlyToTheElder(run);
    // He spoke, his talk closed, and he spoke again.
    const size_t first = run.err.find(kReply);
    ASSERT_NE(first, std::string::npos) << run.err;
    const size_t closed = run.err.find("JM hide 40\n", first);
    ASSERT_NE(closed, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("JM show 40\n", closed), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kReply, closed), std::string::npos) << run.err;
}

TEST_F(GuardPlay, AHeroRevivedWithTheErrandOpenWalksUpToTheGuardAndHeSpeaks) {
    // Down the path to the lone wolf and idle under its bites until the
    // hero falls (well before 60 s), Escape on the prompt, then the road to
    // the pond from where the revive puts him.
    std::string t = TakeTheErrand(2) + Click(10000, 120, 250) + At(11500, "move 150 200") + At(11550, "ldown") +
                    At(13500, "move 600 60") + At(13550, "lup") + At(60000, "keydown esc") + At(60100, "keyup esc");
    t += WalkToThePond(65000) + At(80000, "close");
    const vtest::GameRun run = Run(t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t revived = run.err.find("prompt: revive request\n");
    ASSERT_NE(revived, std::string::npos) << run.err;
    ExpectTalkOrdersOnlyToTheElder(run);
    EXPECT_NE(run.err.find(kReply, revived), std::string::npos) << run.err;
}

// A ground click at the cell (tx, ty) for a hero standing at (cx, cy), the
// view centred on him.
std::string ClickCell(int ms, int cx, int cy, int tx, int ty) {
    return Click(ms, 320 + 32 * ((tx - cx) - (ty - cy)), 214 + 16 * ((tx - cx) + (ty - cy)));
}

TEST_F(GuardPlay, AHeroWhoWalksUpToTheGuardsSideOfThePondByGroundClicksIsGreeted) {
    // From the elder (the errand's talk walked the hero up to him) east,
    // out of the guard's reach, then along the pond's shore to the cell by
    // the water on the guard's side, 5.4 cells from him at (46, 28):
    // he speaks. The guard himself is never clicked.
    const int route[][2] = {{20, 24}, {26, 23}, {32, 22}, {38, 22}, {44, 23}};
    std::string t = TakeTheErrand(5);
    int ms = 10000;
    for (size_t i = 1; i < std::size(route); ++i, ms += 4000)
        t += ClickCell(ms, route[i - 1][0], route[i - 1][1], route[i][0], route[i][1]);
    t += At(ms + 6000, "close");
    const vtest::GameRun run = Run(t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectTalkOrdersOnlyToTheElder(run);
    const std::vector<std::string> walks = run.ErrLines("CMD 1 ");
    ASSERT_GE(walks.size(), 4u) << run.err;
    // Not greeted on the way, only once by the pond.
    const size_t last = run.err.rfind(walks.back());
    EXPECT_EQ(run.err.rfind(kReply, last), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kReply, last), std::string::npos) << "the guard did not speak\n" << run.err;
}

} // namespace play_guard
