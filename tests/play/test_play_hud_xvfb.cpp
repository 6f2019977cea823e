// The head-up display in the real window under a virtual X display: a
// click on the right-skill icon opens the skill list over the scene, and
// Escape closes it again.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "datagen/demo_hud.h"
#include "datagen/demo_title.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/process.h"
#include "support/test_env.h"
#include "support/xdisplay.h"
#include "support/xgame.h"

namespace play_hud_x {

using vtest::WaitFor;

class XHud : public vtest::XGameTest {};

TEST_F(XHud, TheRightSkillIconOpensTheSkillListAndEscapeClosesIt) {
    // 1280 x 1024: the 640 x 480 frame twice, bars of 32 above and below.
    VTEST_VIRTUAL_DISPLAY(x, 1280, 1024);
    vtest::ChildProcess game;
    ASSERT_FALSE(StartGame(*x, game).empty()) << Err();
    ASSERT_TRUE(WaitForTitle()) << Log();
    const auto sx = [](int v) { return 2 * v + 1; };
    const auto sy = [](int v) { return 32 + 2 * v + 1; };
    vtest::RgbImage screen;
    std::string why;
    // The game has drawn its cursor at the frame point (fx, fy).
    const auto cursorAt = [&](int fx, int fy) {
        return x->Screenshot(&screen, &why) &&
               vtest::PixelNear(screen, sx(fx + 4), sy(fy + 11), vtest::Rgb{255, 200, 0}, 40);
    };
    size_t seen = 0;
    const auto click = [&](int fx, int fy) {
        if (!x->Xdotool({"mousemove", std::to_string(sx(fx)), std::to_string(sy(fy))})) return false;
        if (!WaitFor([&] { return cursorAt(fx, fy); }, 20000)) return false;
        if (!x->Xdotool({"mousedown", "1"})) return false;
        if (!WaitFor([&] { return Err().find("input: ldown", seen) != std::string::npos; }, 20000)) return false;
        seen = Err().find("input: ldown", seen) + 1;
        if (!x->Xdotool({"mouseup", "1"})) return false;
        return WaitFor([&] { return Err().find("input: lup", seen) != std::string::npos; }, 20000);
    };

    // Title, class, form, start.
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    ASSERT_TRUE(click(tx, datagen::kDemoTitleButtons[0].y + datagen::kDemoTitleButtonH / 2)) << why << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM show 26\n") != std::string::npos; }, 20000)) << Err();
    ASSERT_TRUE(click(datagen::DemoPortraitX(1) + 48, datagen::kDemoPortraitY + 64)) << why << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM show 156\n") != std::string::npos; }, 20000)) << Err();
    ASSERT_TRUE(click(datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12)) << why << Err();
    ASSERT_TRUE(WaitFor([&] { return Log().find("BeforeStrategy() End\n") != std::string::npos; }, 30000)) << Log();
    const vtest::Rgb body{datagen::kDemoHudRgb[0], datagen::kDemoHudRgb[1], datagen::kDemoHudRgb[2]};
    const int hudY = 480 - datagen::kDemoHudHeight;
    ASSERT_TRUE(WaitFor([&] { return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, sx(20), sy(450), body, 24); },
                        30000))
        << why;

    // The right-skill icon: the right list opens (icons at the right edge,
    // three filled rows above the HUD).
    const int ix = datagen::kDemoHudRightIcon.x + 12, iy = hudY + datagen::kDemoHudRightIcon.y + 12;
    ASSERT_TRUE(click(ix, iy)) << why << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM show 44\n") != std::string::npos; }, 20000)) << Err();
    const int s = datagen::kDemoSkillIconSize;
    // The right-only group 12 stands alone in the third filled row.
    const int listX = 640 - 2 * s + s / 2, listY = 480 - 102 - 3 * s + s / 2;
    const auto listShown = [&] {
        if (!x->Screenshot(&screen, &why)) return false;
        const vtest::Rgb p = screen.At(sx(listX), sy(listY));
        const vtest::Rgb grass = screen.At(sx(listX), sy(listY - 3 * s - 10));
        return grass.g > grass.r + 30 && !(p.g > p.r + 30 && p.g > p.b + 30);
    };
    ASSERT_TRUE(WaitFor(listShown, 20000)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "skill-list.png"));
    const vtest::RgbImage open = screen;

    // Held until the game has read the keyboard (once per tick).
    ASSERT_TRUE(x->Xdotool({"keydown", "Escape"}));
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM hide 44\n") != std::string::npos; }, 20000)) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "Escape"}));
    const auto listGone = [&] {
        if (!x->Screenshot(&screen, &why)) return false;
        const vtest::Rgb p = screen.At(sx(listX), sy(listY));
        return p.g > p.r + 30;
    };
    ASSERT_TRUE(WaitFor(listGone, 20000)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "skill-list-closed.png"));
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos) << "the list took the Escape";

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_hud_x
