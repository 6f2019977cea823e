// Saving and loading in the real window under a virtual X display: a new
// game, Escape, a click on "save and quit", the title's load button, then
// the first row and the list's load button: the saved game is back on the
// screen.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "datagen/demo_save_panels.h"
#include "datagen/demo_title.h"
#include "support/xgame.h"

namespace play_save_x {

class XSave : public vtest::XGameTest {
protected:
    size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(XSave, SaveAndQuitThenTheListsLoadButtonBringsTheGameBack) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto sx = &FrameX;
    const auto sy = &FrameY;
    vtest::RgbImage screen;
    std::string why;

    // One click, held until the input pass saw each half.
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why << Err();

    // Escape, held until the game has read the keyboard: the system menu.
    ASSERT_TRUE(x->Xdotool({"keydown", "Escape"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 45\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "Escape"}));
    const datagen::DemoMenuButton quit = datagen::kDemoMenuButtons[1];
    ASSERT_TRUE(click((640 - 200) / 2 + quit.x + 40, (480 - 240) / 2 + quit.y + 12)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Log().find("End JM_BeginOut()\n") != std::string::npos; })) << Log();

    // The title's load button, then the list.
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    ASSERT_TRUE(click(tx, datagen::kDemoTitleButtons[1].y + datagen::kDemoTitleButtonH / 2)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 148\n") != std::string::npos; })) << Err();
    const int listX = (640 - datagen::kDemoSaveListW) / 2, listY = (480 - datagen::kDemoSaveListH) / 2;
    const auto listShown = [&] {
        return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, sx(listX + 10), sy(listY + 300), {40, 40, 80}, 8);
    };
    ASSERT_TRUE(WaitShown(listShown)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "load-list.png"));

    // Row 0 selected, then the list's load button. (A double click is
    // real time: a loaded machine may stall past it; the headless replay,
    // on the game's own ticks, double-clicks.)
    ASSERT_TRUE(LoadFirstRow(*x)) << Err();
    ASSERT_TRUE(WaitShown([&] { return Count(Log(), "BeforeStrategy() End\n") >= 2; })) << Log() << Err();
    EXPECT_NE(Err().find("JM hide 148\n"), std::string::npos);
    EXPECT_EQ(Log().find("LoadSavedGame"), std::string::npos) << Log();
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why << Err();
    ASSERT_TRUE(screen.Save(Dir() + "game-back.png"));

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_save_x
