// The bag in the real window under a virtual X display: B opens it with
// the new game's items, and the potion carried from the bag (a click picks
// it up, a click on the belt puts it down) lands on the first belt slot;
// the stick held over a weapon slot opens the comparison box with every
// line inside its frame, the header under its top edge.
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

TEST_F(XItems, TheComparisonBoxHoldsItsLinesInsideItsFrame) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };
    vtest::RgbImage screen;
    std::string why;
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why;
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(FrameX(100)), std::to_string(FrameY(300))}));
    ASSERT_TRUE(x->Xdotool({"keydown", "b"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 20\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "b"}));
    // The stick (bag cell 2) onto the cursor, the bag's 装备 button, then
    // the first weapon slot.
    const int cellX = datagen::kDemoBagX + datagen::kDemoBagCellX + 48 + 12;
    const int cellY = datagen::kDemoBagY + datagen::kDemoBagCellY + 12;
    ASSERT_TRUE(click(cellX, cellY)) << Err();
    ASSERT_TRUE(ClickFrame(*x, datagen::kDemoBagX + 44, datagen::kDemoBagY + 17, false)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 62\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(ClickFrame(*x, datagen::kDemoEquipX + 32, datagen::kDemoEquipY + 52, false)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 85\n") != std::string::npos; })) << Err();
    // The box once drawn: its frame's top and bottom edges (the highest and
    // the lowest row holding a long run of its colour) and "$B" blue lines
    // (攻击, 重击, 命中) between them. Until then a frame may still show the
    // bag's description of the stick, blue lines without a box.
    const vtest::Rgb frame{220, 180, 60}, blue{120, 120, 255}, header{255, 255, 80};
    vtest::RgbImage f;
    int top = -1, bottom = -1;
    ASSERT_TRUE(WaitShown([&] {
        if (!x->Screenshot(&screen, &why)) return false;
        f = FrameOf(screen);
        top = bottom = -1;
        for (int y = 0; y < 480; ++y)
            if (vtest::CountPixelsNear(f, 0, y, 640, 1, frame, 12) > 40) (top < 0 ? top : bottom) = y;
        return top >= 0 && bottom > top + 40 && vtest::CountPixelsNear(f, 0, top, 640, bottom - top, blue, 30) > 60;
    })) << why;
    ASSERT_TRUE(screen.Save(Dir() + "compare.png"));
    // Between the edges every blue pixel lies between the left and right
    // edges of its row.
    int bad = 0, blues = 0;
    for (int y = top; y <= bottom; ++y) {
        int left = -1, right = -1;
        for (int fx = 0; fx < 640; ++fx)
            if (vtest::PixelNear(f, fx, y, frame, 12)) (left < 0 ? left : right) = fx;
        for (int fx = 0; fx < 640; ++fx)
            if (vtest::PixelNear(f, fx, y, blue, 30)) {
                ++blues;
                if (left < 0 || right < 0 || fx <= left + 1 || fx >= right - 1) ++bad;
            }
    }
    EXPECT_GT(blues, 60);
    EXPECT_EQ(bad, 0) << "blue text on or past the box's frame";
    // The header's yellow keeps off the top edge and the row under it.
    EXPECT_GT(vtest::CountPixelsNear(f, 0, top + 2, 640, 20, header, 30), 20) << "the header under it";
    EXPECT_EQ(vtest::CountPixelsNear(f, 0, top, 640, 3, header, 30), 0) << "the header on the top edge";

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_items_x
