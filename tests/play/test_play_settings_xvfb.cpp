// The settings window in the real window under a virtual X display: a
// click on the title menu's settings button opens it, Escape closes it.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "datagen/demo_settings.h"
#include "datagen/demo_title.h"
#include "datagen/demo_ui.h"
#include "support/xgame.h"

namespace play_settings_x {

class XSettings : public vtest::XGameTest {};

TEST_F(XSettings, TheSettingsButtonOpensTheWindowAndEscapeClosesIt) {
    // 1280 x 960: the 640 x 480 frame is scaled exactly twice.
    VTEST_XGAME_AT_TITLE(x, game, 1280, 960);

    const auto screenOf = [](int v) { return std::to_string(2 * v + 1); };
    int bx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2, by = 0;
    for (const datagen::DemoTitleButton& b : datagen::kDemoTitleButtons)
        if (b.id == 32) by = b.y + datagen::kDemoTitleButtonH / 2;
    ASSERT_GT(by, 0);
    ASSERT_TRUE(x->Xdotool({"mousemove", screenOf(bx), screenOf(by)}));
    vtest::RgbImage screen;
    std::string why;
    // The settings button lights once the game has seen the cursor on it.
    const auto lit = [&] {
        return x->Screenshot(&screen, &why) &&
               vtest::PixelNear(screen, 2 * (datagen::kDemoTitleButtonX + 4), 2 * (by - datagen::kDemoTitleButtonH / 2 + 4),
                                {datagen::kDemoButtonLitRgb[0], datagen::kDemoButtonLitRgb[1],
                                 datagen::kDemoButtonLitRgb[2]},
                                8);
    };
    ASSERT_TRUE(WaitShown(lit)) << why << Err();
    ASSERT_TRUE(x->Xdotool({"mousedown", "1"}));
    EXPECT_TRUE(WaitShown([&] { return Err().find("input: ldown") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 170\n") != std::string::npos; })) << Err();

    // The window on the screen: its body, the close button, a slider thumb.
    const vtest::Rgb body{datagen::kDemoSettingsRgb[0], datagen::kDemoSettingsRgb[1], datagen::kDemoSettingsRgb[2]};
    const auto shown = [&] { return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, 200, 880, body, 8); };
    ASSERT_TRUE(WaitShown(shown)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "settings-window.png"));
    const int free = datagen::kDemoTrackWidth - datagen::kDemoThumbWidth;
    vtest::ExpectPixelNear(screen, 2 * (datagen::kDemoSliderX + free + 6), 2 * (datagen::kDemoSliderY + 8),
                           {230, 230, 230}, 8);

    // Held until the game has read the keyboard (once per tick).
    ASSERT_TRUE(x->Xdotool({"keydown", "Escape"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM hide 170\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "Escape"}));
    const vtest::Rgb title{datagen::kDemoTitleRgb[0], datagen::kDemoTitleRgb[1], datagen::kDemoTitleRgb[2]};
    const auto back = [&] { return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, 200, 480, title, 8); };
    ASSERT_TRUE(WaitShown(back)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "title-again.png"));

    // Ended from outside, the game shuts down in order and keeps the
    // settings.
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(vtest::kHangGuardMs), 0) << Err();
    const std::string log = Log();
    ASSERT_GE(log.size(), 11u);
    EXPECT_EQ(log.substr(log.size() - 11), "tamiro end\n") << log;
    EXPECT_EQ(ReadFile(Dir() + "set.ini").substr(0, 5), "?=4\r\n");
}

// A quick hand on a slider: the press comes with the move onto the knob and
// the release with the drag's last move (one xdotool command each). The
// knob ends where the button came up. Each step waits on what the game
// prints, so a slow machine only slows it.
TEST_F(XSettings, AKnobPressedWithTheMoveOntoItAndReleasedWithTheLastMoveEndsThere) {
    VTEST_XGAME_AT_TITLE(x, game, 1280, 1024);
    const auto sx = [](int v) { return std::to_string(FrameX(v)); };
    const auto sy = [](int v) { return std::to_string(FrameY(v)); };
    int bx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2, by = 0;
    for (const datagen::DemoTitleButton& b : datagen::kDemoTitleButtons)
        if (b.id == 32) by = b.y + datagen::kDemoTitleButtonH / 2;
    ASSERT_GT(by, 0);
    ASSERT_TRUE(x->Xdotool({"mousemove", sx(bx), sy(by)}));
    ASSERT_TRUE(x->Xdotool({"mousedown", "1"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("input: ldown") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 170\n") != std::string::npos; })) << Err();
    // Away from the controls, and seen there: the press below comes with
    // the move onto the knob.
    ASSERT_TRUE(x->Xdotool({"mousemove", sx(20), sy(460)}));
    vtest::RgbImage screen;
    ASSERT_TRUE(WaitShown([&] { return x->Screenshot(&screen) && CursorOn(screen, 20, 460); })) << Err();

    const int free = datagen::kDemoTrackWidth - datagen::kDemoThumbWidth, thumbHalf = datagen::kDemoThumbWidth / 2;
    const int y = datagen::kDemoSliderY + 50 + 8, knobX = datagen::kDemoSliderX + free + thumbHalf;  // music at 100
    const size_t before = Err().size();
    ASSERT_TRUE(x->Xdotool({"mousemove", sx(knobX), sy(y), "mousedown", "1"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("input: ldown", before) != std::string::npos; })) << Err();
    const int releaseX = 330;
    for (int fx : {470, 440, 410, 380, 350}) {
        ASSERT_TRUE(x->Xdotool({"mousemove", sx(fx), sy(y)}));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(x->Xdotool({"mousemove", sx(releaseX), sy(y), "mouseup", "1"}));
    ASSERT_TRUE(WaitShown([&] { return Err().find("input: lup", before) != std::string::npos; })) << Err();

    // The knob (light, 230 inside a white rim) under the release point,
    // with the pointer away from it.
    ASSERT_TRUE(x->Xdotool({"mousemove", sx(20), sy(460)}));
    const auto knobAtRelease = [&] {
        if (!x->Screenshot(&screen) || !CursorOn(screen, 20, 460)) return false;
        const vtest::Rgb c = screen.At(FrameX(releaseX), FrameY(y));
        return c.r >= 220 && c.g >= 220 && c.b >= 220;
    };
    EXPECT_TRUE(WaitShown(knobAtRelease)) << "the knob is not under the release";
    ASSERT_TRUE(screen.Save(Dir() + "after-drag.png"));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(vtest::kHangGuardMs), 0) << Err();
    const std::string ini = ReadFile(Dir() + "set.ini");
    std::vector<int> v;
    for (size_t at = ini.find("?="); at != std::string::npos; at = ini.find("?=", at + 1)) v.push_back(std::stoi(ini.substr(at + 2)));
    ASSERT_EQ(v.size(), 8u) << ini;
    EXPECT_NEAR(v[3], (releaseX - thumbHalf - datagen::kDemoSliderX) * 100 / free, 3) << "the music volume";
}

} // namespace play_settings_x
