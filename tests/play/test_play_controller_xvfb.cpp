// The player controller in the real window under a virtual X display: a
// click on the ground (xdotool) sends the walk to that cell, and the hero
// walks there. The view follows the hero, so the hero stays at the frame's
// centre and the scene slides under it: after the walk, what lay under the
// click lies under the hero.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "datagen/demo_title.h"
#include "play/test_play_controller_shift.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/process.h"
#include "support/test_env.h"
#include "support/xdisplay.h"
#include "support/xgame.h"

namespace play_controller_x {

using play_controller::HeroAtCentre;
using play_controller::SceneShift;
using play_controller::Shift;
using play_controller::ShiftIsWalkTo;

using vtest::WaitFor;

// 1280 x 1024: the 640 x 480 frame twice, bars of 32 above and below.
int Sx(int v) { return 2 * v + 1; }
int Sy(int v) { return 32 + 2 * v + 1; }

// The screen read back as the 640 x 480 frame.
vtest::RgbImage Frame(const vtest::RgbImage& screen) {
    vtest::RgbImage f;
    f.width = 640;
    f.height = 480;
    f.rgb.resize(size_t(640) * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const vtest::Rgb p = screen.At(Sx(x), Sy(y));
            uint8_t* d = &f.rgb[(size_t(y) * 640 + size_t(x)) * 3];
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
        }
    return f;
}

class XController : public vtest::XGameTest {};

TEST_F(XController, AClickOnTheGroundWalksTheHeroThere) {
    VTEST_VIRTUAL_DISPLAY(x, 1280, 1024);
    vtest::ChildProcess game;
    ASSERT_FALSE(StartGame(*x, game).empty()) << Err();
    ASSERT_TRUE(WaitForTitle()) << Log();

    // Each press held until the input pass saw it: it polls the button
    // once per logic tick, and a busy machine may run none for a while.
    size_t seen = 0;
    const auto click = [&](int fx, int fy) {
        const std::string point = std::to_string(fx) + " " + std::to_string(fy);
        if (!x->Xdotool({"mousemove", std::to_string(Sx(fx)), std::to_string(Sy(fy))})) return false;
        // The game has seen the move when it draws its cursor (a yellow
        // triangle below and right of its point) there.
        vtest::RgbImage shot;
        if (!WaitFor(
                [&] {
                    return x->Screenshot(&shot) && vtest::PixelNear(shot, Sx(fx + 4), Sy(fy + 11), vtest::Rgb{255, 200, 0}, 40);
                },
                20000))
            return false;
        if (!x->Xdotool({"mousedown", "1"})) return false;
        if (!WaitFor([&] { return Err().find("input: ldown " + point, seen) != std::string::npos; }, 20000)) return false;
        seen = Err().find("input: ldown " + point, seen) + 1;
        if (!x->Xdotool({"mouseup", "1"})) return false;
        return WaitFor([&] { return Err().find("input: lup " + point, seen) != std::string::npos; }, 20000);
    };
    // Title, class, start.
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    ASSERT_TRUE(click(tx, datagen::kDemoTitleButtons[0].y + datagen::kDemoTitleButtonH / 2)) << Err();
    ASSERT_TRUE(click(datagen::DemoPortraitX(1) + 48, datagen::kDemoPortraitY + 64)) << Err();
    ASSERT_TRUE(click(datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Log().find("BeforeStrategy() End\n") != std::string::npos; }, 30000)) << Log();

    // The scene with the hero's blue body at the centre, settled: two
    // screenshots in a row show the scene at the same place.
    vtest::RgbImage screen, before;
    std::string why;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!x->Screenshot(&screen, &why)) return false;
            const vtest::RgbImage f = Frame(screen);
            if (!HeroAtCentre(f)) return false;
            const Shift s = before.width ? SceneShift(before, f) : Shift{99, 99};
            before = f;
            return s.dx == 0 && s.dy == 0;
        },
        30000))
        << why << Err();
    ASSERT_TRUE(before.Save(Dir() + "before.png"));

    // A click on open ground up and right of the hero: the walk to that
    // cell leaves as command 1.
    const int gx = 480, gy = 150;
    const size_t walksBefore = Err().find("CMD 1 ");
    ASSERT_EQ(walksBefore, std::string::npos) << "no walk before the click";
    ASSERT_TRUE(click(gx, gy)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("CMD 1 ") != std::string::npos; }, 20000)) << Err();

    // The hero walks there: the scene slides until the clicked ground lies
    // under the hero.
    vtest::RgbImage after;
    Shift got;
    const bool arrived = WaitFor(
        [&] {
            if (!x->Screenshot(&screen, &why)) return false;
            after = Frame(screen);
            got = SceneShift(before, after);
            return HeroAtCentre(after) && ShiftIsWalkTo(got, gx, gy);
        },
        30000);
    ASSERT_TRUE(after.Save(Dir() + "after.png"));
    EXPECT_TRUE(arrived) << "scene shift " << got.dx << "," << got.dy << "\n" << why << Err();

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_controller_x
