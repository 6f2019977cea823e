// The bag in the real window under a virtual X display: B opens it with
// the new game's items, and the potion carried from the bag (a click picks
// it up, a click on the belt puts it down) lands on the first belt slot.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "datagen/demo_items_ui.h"
#include "support/xgame.h"

namespace play_items_x {

class XItems : public vtest::XGameTest {};

TEST_F(XItems, BOpensTheBagAndThePotionGoesOntoTheBelt) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto sx = &FrameX;
    const auto sy = &FrameY;
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };
    // The keys act once the hero stands in the scene.
    vtest::RgbImage screen;
    std::string why;
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why;

    // B, held until the game has read the keyboard.
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(sx(100)), std::to_string(sy(300))}));
    ASSERT_TRUE(x->Xdotool({"keydown", "b"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 20\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "b"}));

    const int cellX = datagen::kDemoBagX + datagen::kDemoBagCellX + 24 + 12;
    const int cellY = datagen::kDemoBagY + datagen::kDemoBagCellY + 12;
    const vtest::Rgb potion{datagen::kDemoIconRgb[1][0], datagen::kDemoIconRgb[1][1], datagen::kDemoIconRgb[1][2]};
    const auto potionAt = [&](int fx, int fy) { return vtest::PixelNear(screen, sx(fx), sy(fy), potion, 24); };
    const auto bagShown = [&] { return x->Screenshot(&screen, &why) && potionAt(cellX - 1, cellY + 4); };
    ASSERT_TRUE(WaitShown(bagShown)) << why << Err();
    ASSERT_TRUE(screen.Save(Dir() + "bag.png"));
    // The frame of the bag with its cells.
    vtest::ExpectPixelNear(screen, sx(datagen::kDemoBagX + 100), sy(datagen::kDemoBagY + 100), vtest::Rgb{40, 40, 60},
                           8);

    // The second pile onto the cursor, then down on the first belt slot.
    ASSERT_TRUE(click(cellX, cellY)) << Err();
    const int beltX = 252, beltY = 436;
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(sx(beltX)), std::to_string(sy(beltY))}));
    const auto carried = [&] { return x->Screenshot(&screen, &why) && !potionAt(cellX - 1, cellY + 4); };
    ASSERT_TRUE(WaitShown(carried)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "carried.png"));
    // The potion on the cursor hides the cursor.
    ASSERT_TRUE(ClickFrame(*x, beltX, beltY, false)) << Err();
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(sx(100)), std::to_string(sy(300))}));
    // Put down: no potion on the cursor, none back in its cell.
    const auto down = [&] {
        if (!x->Screenshot(&screen, &why)) return false;
        for (int dy = -12; dy < 12; ++dy)
            for (int dx = -12; dx < 12; ++dx)
                if (potionAt(100 + dx, 300 + dy)) return false;
        return true;
    };
    ASSERT_TRUE(WaitShown(down)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "on-belt.png"));
    EXPECT_FALSE(potionAt(cellX - 1, cellY + 4));

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_items_x
