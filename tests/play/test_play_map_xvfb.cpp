// The minimap in the real window under a virtual X display: in a new game,
// Tab (the head-up display's key) shows the minimap over the top right of
// the scene, and a second Tab hides it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "datagen/demo_maps.h"
#include "support/xgame.h"

namespace play_map_x {

class XMiniMap : public vtest::XGameTest {};

TEST_F(XMiniMap, TabShowsTheMinimapAndASecondTabHidesIt) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto sx = &FrameX;
    const auto sy = &FrameY;
    // The loading window gone and the hero in the scene: the keys reach
    // the HUD.
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM hide 27\n") != std::string::npos; })) << Err();
    vtest::RgbImage screen;
    std::string why;
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why;

    // The minimap's gold frame at the top right, and the name strip.
    const int left = 640 - datagen::kDemoMiniMapW;
    const auto miniMapShown = [&](vtest::RgbImage& s, std::string& whyNot) {
        if (!x->Screenshot(&s, &whyNot)) return false;
        return vtest::PixelNear(s, sx(left), sy(60), vtest::Rgb{200, 170, 90}, 24) &&
               vtest::PixelNear(s, sx(left + 6), sy(datagen::kDemoMiniMapH - 6), vtest::Rgb{30, 26, 20}, 24);
    };
    // Tab held until the game has acted on it (the game reads the keyboard
    // once a tick, and a busy machine may run none for a while).
    const auto tab = [&](const std::string& line) {
        const size_t from = Err().size();
        if (!x->Xdotool({"keydown", "Tab"})) return false;
        const bool acted = WaitShown([&] { return Err().find(line, from) != std::string::npos; });
        return x->Xdotool({"keyup", "Tab"}) && acted;
    };
    ASSERT_TRUE(tab("JM show 1\n")) << Err();
    EXPECT_TRUE(WaitShown([&] { return miniMapShown(screen, why); })) << why;
    ASSERT_TRUE(screen.Save(Dir() + "minimap-shown.png"));
    // The hero's white marker in the map area.
    int white = 0;
    for (int y = 2; y < datagen::kDemoMiniMapH - 22; ++y)
        for (int fx = left + 2; fx < 638; ++fx) {
            const vtest::Rgb c = screen.At(sx(fx), sy(y));
            white += c.r > 240 && c.g > 240 && c.b > 240;
        }
    EXPECT_GT(white, 0) << "no hero marker";

    ASSERT_TRUE(tab("JM hide 1\n")) << Err();
    EXPECT_TRUE(WaitShown([&] { return !miniMapShown(screen, why); })) << why;
    ASSERT_TRUE(screen.Save(Dir() + "minimap-hidden.png"));

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_map_x
