// Entering a game in the real window under a virtual X display: the new
// game's scene shows with the hero at its centre, the HUD below and the
// cursor over it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "datagen/demo_title.h"
#include "support/xgame.h"

namespace play_enter_x {

class XEnterGame : public vtest::XGameTest {};

TEST_F(XEnterGame, ANewGameShowsItsSceneWithTheHeroAndTheCursor) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto sx = &FrameX;
    const auto sy = &FrameY;
    const auto yellowAt = [&](const vtest::RgbImage& s, int fx, int fy) {
        return vtest::PixelNear(s, sx(fx + 4), sy(fy + 11), vtest::Rgb{255, 200, 0}, 40);
    };

    vtest::RgbImage screen;
    std::string why;

    // The scene: grass, the hero's blue tunic above the centre (the view
    // keeps its feet at (320, 215)), the cursor at the start button's point.
    const int cx = datagen::kDemoStartButton[0] + 40, cy = datagen::kDemoStartButton[1] + 12;
    const auto tunic = [&](const vtest::RgbImage& s) {
        int n = 0;
        for (int fy = 180; fy < 214; ++fy)
            for (int fx = 310; fx < 330; ++fx) n += vtest::IsTunic(s.At(sx(fx), sy(fy)));
        return n;
    };
    const auto sceneShown = [&] {
        if (!x->Screenshot(&screen, &why)) return false;
        return vtest::IsGrass(screen.At(sx(40), sy(40))) && tunic(screen) >= 20 && yellowAt(screen, cx, cy);
    };
    EXPECT_TRUE(WaitShown(sceneShown)) << why << Err();
    ASSERT_TRUE(screen.Save(Dir() + "in-game.png"));
    // The HUD's bar along the bottom, not the form: the client joined.
    for (int fx : {20, 320, 620}) vtest::ExpectPixelNear(screen, sx(fx), sy(450), vtest::Rgb{56, 40, 16}, 24);
    EXPECT_NE(Log().find("Client :Packet_Create_Client\n"), std::string::npos) << Log();

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_enter_x
