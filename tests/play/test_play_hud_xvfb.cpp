// The head-up display in the real window under a virtual X display: a
// click on the right-skill icon opens the skill list over the scene, and
// Escape closes it again.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "datagen/demo_hud.h"
#include "support/xgame.h"

namespace play_hud_x {

class XHud : public vtest::XGameTest {};

TEST_F(XHud, TheRightSkillIconOpensTheSkillListAndEscapeClosesIt) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto sx = &FrameX;
    const auto sy = &FrameY;
    vtest::RgbImage screen;
    std::string why;
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };
    const vtest::Rgb body{datagen::kDemoHudRgb[0], datagen::kDemoHudRgb[1], datagen::kDemoHudRgb[2]};
    const int hudY = 480 - datagen::kDemoHudHeight;
    ASSERT_TRUE(WaitShown([&] { return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, sx(20), sy(450), body, 24); }))
        << why;

    // The right-skill icon: the right list opens (icons at the right edge,
    // three filled rows above the HUD).
    const int ix = datagen::kDemoHudRightIcon.x + 12, iy = hudY + datagen::kDemoHudRightIcon.y + 12;
    ASSERT_TRUE(click(ix, iy)) << why << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 44\n") != std::string::npos; })) << Err();
    const int s = datagen::kDemoSkillIconSize;
    // The right-only group 12 stands alone in the third filled row.
    const int listX = 640 - 2 * s + s / 2, listY = 480 - 102 - 3 * s + s / 2;
    const auto listShown = [&] {
        if (!x->Screenshot(&screen, &why)) return false;
        const vtest::Rgb p = screen.At(sx(listX), sy(listY));
        const vtest::Rgb grass = screen.At(sx(listX), sy(listY - 3 * s - 10));
        return grass.g > grass.r + 30 && !(p.g > p.r + 30 && p.g > p.b + 30);
    };
    ASSERT_TRUE(WaitShown(listShown)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "skill-list.png"));
    const vtest::RgbImage open = screen;

    // Held until the game has read the keyboard (once per tick).
    ASSERT_TRUE(x->Xdotool({"keydown", "Escape"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM hide 44\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "Escape"}));
    const auto listGone = [&] {
        if (!x->Screenshot(&screen, &why)) return false;
        const vtest::Rgb p = screen.At(sx(listX), sy(listY));
        return p.g > p.r + 30;
    };
    ASSERT_TRUE(WaitShown(listGone)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "skill-list-closed.png"));
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos) << "the list took the Escape";

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_hud_x
