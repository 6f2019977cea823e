// The player controller in the real game, headless on the demo: a click on
// the ground sends the walk to that cell and the hero shows there later; a
// held button keeps walking under the cursor; a Ctrl stroke drawn as the
// strike's pattern casts it, and its trail shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "play/hero_figure.h"
#include "play/play_timeline.h"
#include "play/test_play_controller_shift.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_controller {

using ControllerPlay = playtl::DemoFolderTest;

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

// The first tick of a press with Ctrl uses the left skill with force and
// no target of its own: it goes to the role under the cursor, else, when
// the hero has a target and the skill's chain step takes one (the demo's
// 劈砍 does), to that target wherever the cursor points, else towards the
// cursor. A first run finds where the lone wolf bites the hero; the second
// (the same run on the script's clock) clicks the wolf, which makes it the
// hero's target, then presses Ctrl with the cursor on the hero's other side.
TEST_F(ControllerPlay, CtrlSwingsAtTheCursorWithoutATargetAndAtTheTargetOnceThereIsOne) {
    std::string walk = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    // No target yet: the swing goes towards the cursor, up and right.
    walk += At(3900, "move 420 150") + At(3920, "keydown ctrl") + At(3960, "ldown") + At(4000, "lup") +
            At(4040, "keyup ctrl");
    walk += Click(4300, 120, 250) + At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") +
            At(7550, "lup");
    constexpr int kHold = 13000;
    vtest::GameRun run = Run(walk + At(kHold, "frame bitten.png") + At(kHold + 100, "close"));
    ExpectEndsCleanly(run);
    const vtest::RgbImage bitten = Frame("bitten.png");
    int hx = 0, hy = 0, wx = 0, wy = 0;
    ASSERT_TRUE(play_figure::TunicFeet(bitten, 160, 90, 480, 340, &hx, &hy));
    ASSERT_TRUE(play_figure::WolfFeet(bitten, hx, hy, &wx, &wy)) << "no wolf by the hero";

    const int ox = 2 * hx - wx, oy = 2 * hy - wy;  // the hero's other side
    std::string t = walk + Click(kHold, wx, wy - 8, 40) + At(kHold + 1500, "move " + std::to_string(ox) + " " + std::to_string(oy)) +
                    At(kHold + 1520, "keydown ctrl") + At(kHold + 1560, "ldown") + At(kHold + 1600, "lup") +
                    At(kHold + 1640, "keyup ctrl") + At(kHold + 1800, "close");
    const std::string second = Dir() + "again/";
    std::string error;
    ASSERT_TRUE(vtest::WriteDemoFolder(second, &error)) << error;
    run = vtest::RunGame(VANTREL_EXE, second, t);
    ExpectEndsCleanly(run);
    // The commands after a press, up to the next press.
    const auto after = [&](const std::string& press) {
        std::vector<std::string> out;
        const size_t at = run.err.find(press);
        if (at == std::string::npos) return out;
        std::istringstream in(run.err.substr(at + press.size()));
        std::string line;
        while (std::getline(in, line) && line.rfind("input: ldown", 0) != 0)
            if (line.rfind("CMD ", 0) == 0) out.push_back(line);
        return out;
    };
    const std::vector<std::string> first = after("input: ldown 420 150\n");
    ASSERT_FALSE(first.empty()) << run.err;
    EXPECT_EQ(first.front().rfind("CMD 10 1 ", 0), 0u) << first.front() << ": towards the cursor";
    const std::vector<std::string> click = after("input: ldown " + std::to_string(wx) + " " + std::to_string(wy - 8) + "\n");
    ASSERT_FALSE(click.empty()) << run.err;
    int wolf = 0;
    ASSERT_EQ(std::sscanf(click.front().c_str(), "CMD 11 1 %d", &wolf), 1) << click.front() << ": the click strikes the wolf";
    const std::vector<std::string> ctrl = after("input: ldown " + std::to_string(ox) + " " + std::to_string(oy) + "\n");
    ASSERT_FALSE(ctrl.empty()) << run.err;
    EXPECT_EQ(ctrl.front(), "CMD 9 1 " + std::to_string(wolf) + " 0") << "the swing goes to the hero's target";
}

TEST_F(ControllerPlay, AClickOnTheGroundWalksTheHeroThere) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6200, "frame before.png") + Click(6300, 480, 150) + At(9500, "frame after.png") + At(9700, "close");
    vtest::GameRunOptions options;
    options.env.push_back("VANTREL_DEBUG=1");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Every tick of the press walks to the one cell under the click.
    const auto walks = run.ErrLines("CMD 1 ");
    ASSERT_FALSE(walks.empty()) << run.err;
    for (const std::string& w : walks) EXPECT_EQ(w, walks.front());
    vtest::RgbImage before, after;
    ASSERT_TRUE(before.Load(Dir() + "before.png"));
    ASSERT_TRUE(after.Load(Dir() + "after.png"));
    ASSERT_TRUE(play_controller::HeroAtCentre(before));
    // The view follows the hero: the scene has slid until the clicked
    // ground lies under the hero, who stands at the centre, turned the way
    // it walked.
    const play_controller::Shift s = play_controller::SceneShift(before, after);
    EXPECT_TRUE(play_controller::ShiftIsWalkTo(s, 480, 150)) << s.dx << "," << s.dy;
    EXPECT_TRUE(play_controller::HeroAtCentre(after));
    EXPECT_TRUE(vtest::MatchesGolden(after, 296, 172, 48, 48, "controller_hero_after_walk", {8, 20}));
}

TEST_F(ControllerPlay, AHeldButtonKeepsWalkingUnderTheCursor) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6300, "move 480 300") + At(6350, "ldown") + At(6700, "move 200 300") + At(7200, "lup") +
         At(7300, "close");
    vtest::GameRunOptions options;
    options.env.push_back("VANTREL_DEBUG=1");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto walks = run.ErrLines("CMD 1 ");
    ASSERT_GE(walks.size(), 10u) << "one walk every tick of the hold";
    EXPECT_NE(walks.front(), walks.back()) << "the cell follows the cursor";
}

// From the title into the game, then a Ctrl stroke rightward along y 300
// (the strike's pattern is a rightward line), frames before, while drawing
// and just after release.
std::string CtrlStrokeTimeline() {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6200, "frame before.png") + At(6250, "move 200 300") + At(6300, "keydown ctrl") + At(6350, "ldown");
    std::string stroke = "stroke 30";
    for (int x = 200; x <= 440; x += 20) stroke += " " + std::to_string(x) + "," + std::to_string(300 + (x - 200) / 80);
    t += At(6400, stroke) + At(6800, "frame drawing.png") + At(6850, "lup") + At(6900, "frame cast.png") +
         At(7000, "keyup ctrl") + At(7100, "close");
    return t;
}

TEST_F(ControllerPlay, ACtrlStrokeOfTheStrikesPatternCastsItAndLeavesATrail) {
    const std::string t = CtrlStrokeTimeline();
    vtest::GameRunOptions options;
    options.env.push_back("VANTREL_DEBUG=1");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.ErrLines("gesture "), (std::vector<std::string>{"gesture 1"})) << run.err;
    vtest::RgbImage before, drawing;
    ASSERT_TRUE(before.Load(Dir() + "before.png"));
    ASSERT_TRUE(drawing.Load(Dir() + "drawing.png"));
    // The trail's grey blocks lie along the stroke, not in the frame before.
    const auto grey = [](const vtest::Rgb& c) {
        return c.r > 150 && c.g > 150 && c.b > 150 && std::abs(c.r - c.b) < 16 && std::abs(c.g - c.b) < 16;
    };
    int trail = 0, earlier = 0;
    for (int y = 290; y < 315; ++y)
        for (int x = 200; x < 440; ++x) {
            trail += grey(drawing.At(x, y));
            earlier += grey(before.At(x, y));
        }
    EXPECT_GT(trail, earlier + 8) << "trail pixels " << trail << ", before " << earlier;
}

TEST_F(ControllerPlay, WithoutMethodPointTheGameRunsAndNoStrokeCasts) {
    ASSERT_EQ(std::remove((Dir() + "mb/MethodPoint.txt").c_str()), 0);
    vtest::GameRunOptions options;
    options.env.push_back("VANTREL_DEBUG=1");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), CtrlStrokeTimeline(), options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.ErrLines("gesture "), (std::vector<std::string>{"gesture -1"})) << run.err;
}

} // namespace play_controller
