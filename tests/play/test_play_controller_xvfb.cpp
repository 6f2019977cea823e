// The player controller in the real window under a virtual X display: a
// click on the ground (xdotool) sends the walk to that cell, and the hero
// walks there. The view follows the hero, so the hero stays at the frame's
// centre and the scene slides under it: after the walk, what lay under the
// click lies under the hero.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "play/test_play_controller_shift.h"
#include "support/xgame.h"

namespace play_controller_x {

using play_controller::HeroAtCentre;
using play_controller::SceneShift;
using play_controller::HeroSceneStill;
using play_controller::Shift;
using play_controller::ShiftIsWalkTo;

class XController : public vtest::XGameTest {};

TEST_F(XController, AClickOnTheGroundWalksTheHeroThere) {
    VTEST_XGAME_IN_NEW_GAME(x, game);

    // The scene with the hero's blue body at the centre, settled: two
    // screenshots four ticks of the game apart show the scene at the same
    // place (the pointer meanwhile on the HUD, below the scene).
    vtest::RgbImage screen;
    std::string why;
    const auto settled = [&](vtest::RgbImage* out) { return WaitStillLook(*x, HeroSceneStill, out, &why); };
    vtest::RgbImage before;
    ASSERT_TRUE(settled(&before)) << why << Err();
    ASSERT_TRUE(before.Save(Dir() + "before.png"));

    // A click on open ground up and right of the hero: the walk to that
    // cell leaves as command 1, once for each tick the button is down, all
    // to the one cell under the click (a press held on while the view
    // slides would walk on: the click is brief in the game's ticks).
    const int gx = 480, gy = 150;
    const size_t walksBefore = Err().find("CMD 1 ");
    ASSERT_EQ(walksBefore, std::string::npos) << "no walk before the click";
    ASSERT_TRUE(ClickFrameBrief(*x, game, gx, gy)) << Err();
    const std::string err = Err();
    std::vector<std::string> walks;
    for (size_t at = err.find("CMD 1 "); at != std::string::npos; at = err.find("CMD 1 ", at + 1))
        walks.push_back(err.substr(at, err.find('\n', at) - at));
    ASSERT_FALSE(walks.empty()) << err;
    for (const std::string& w : walks) EXPECT_EQ(w, walks.front());

    // The hero walks there and stops: the scene has slid until the clicked
    // ground lies under the hero.
    ASSERT_TRUE(WaitShown([&] {
        if (!x->Screenshot(&screen, &why)) return false;
        const Shift s = SceneShift(before, FrameOf(screen));
        return s.dx != 0 || s.dy != 0;
    })) << why << Err();
    vtest::RgbImage after;
    ASSERT_TRUE(settled(&after)) << why << Err();
    ASSERT_TRUE(after.Save(Dir() + "after.png"));
    const Shift got = SceneShift(before, after);
    EXPECT_TRUE(ShiftIsWalkTo(got, gx, gy)) << "scene shift " << got.dx << "," << got.dy << "\n" << Err();

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_controller_x
