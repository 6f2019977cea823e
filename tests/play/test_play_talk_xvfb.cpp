// The demo's talk in the real window under a virtual X display: a click on
// the elder beside the start opens its lines above its head, and a click on
// the line of the village question leaves the talk box with the next lines
// on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "datagen/demo_talk.h"
#include "datagen/demo_title.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/process.h"
#include "support/test_env.h"
#include "support/xdisplay.h"
#include "support/xgame.h"

namespace play_talk_x {

using vtest::WaitFor;

struct Line {
    int x = 0, y = 0;
};
struct Layout {
    int bx = 0, by = 0, bw = 0, bh = 0;
    std::map<int, Line> lines;
};

// The talk window's last layout, as it printed it.
Layout LastLayout(const std::string& err) {
    Layout out;
    size_t at = err.rfind("talk box ");
    if (at == std::string::npos) return out;
    std::sscanf(err.c_str() + at, "talk box %d %d %d %d", &out.bx, &out.by, &out.bw, &out.bh);
    for (size_t p = err.find("talk line ", at); p != std::string::npos; p = err.find("talk line ", p + 1)) {
        int id = 0, x = 0, y = 0;
        if (std::sscanf(err.c_str() + p, "talk line %d %d %d", &id, &x, &y) == 3) out.lines[id] = {x, y};
    }
    return out;
}

class XTalk : public vtest::XGameTest {};

TEST_F(XTalk, AClickOnTheElderThenOnALineLeavesTheNextLinesOnScreen) {
    // 1280 x 1024: the 640 x 480 frame twice, bars of 32 above and below.
    VTEST_VIRTUAL_DISPLAY(x, 1280, 1024);
    vtest::ChildProcess game;
    ASSERT_FALSE(StartGame(*x, game).empty()) << Err();
    ASSERT_TRUE(WaitForTitle()) << Log();
    const auto sx = [](int v) { return 2 * v + 1; };
    const auto sy = [](int v) { return 32 + 2 * v + 1; };
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };

    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    ASSERT_TRUE(click(tx, datagen::kDemoTitleButtons[0].y + datagen::kDemoTitleButtonH / 2)) << Err();
    ASSERT_TRUE(click(datagen::DemoPortraitX(1) + 48, datagen::kDemoPortraitY + 64)) << Err();
    ASSERT_TRUE(click(datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Log().find("BeforeStrategy() End\n") != std::string::npos; }, 30000)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // The elder, up and left of the arriving hero.
    ASSERT_TRUE(click(256, 108)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM show 40\n") != std::string::npos; }, 20000)) << Err();
    EXPECT_NE(Err().find("CMD 19 "), std::string::npos) << Err();
    // The box follows the elder while the view settles; then it stands.
    Layout opening;
    ASSERT_TRUE(WaitFor(
        [&] {
            const Layout a = LastLayout(Err());
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            opening = LastLayout(Err());
            return opening.lines.count(datagen::kDemoTalkGroupStep) && a.by == opening.by && a.bx == opening.bx;
        },
        20000))
        << Err();

    // The village question: its group's lines under it.
    const Line ask = opening.lines.at(datagen::kDemoTalkGroupStep);
    ASSERT_TRUE(click(ask.x, ask.y)) << Err();
    Layout group;
    ASSERT_TRUE(WaitFor(
        [&] {
            group = LastLayout(Err());
            return group.lines.count(datagen::kDemoTalkWolvesStep) && group.lines.count(datagen::kDemoTalkBackStep);
        },
        20000))
        << Err();
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(sx(630)), std::to_string(sy(470))}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    vtest::RgbImage screen;
    std::string why;
    group = LastLayout(Err());
    const auto textShown = [&] {
        if (!x->Screenshot(&screen, &why)) return false;
        int yellow = 0, white = 0;
        for (int fy = group.by; fy < group.by + group.bh; ++fy)
            for (int fx = group.bx; fx < group.bx + group.bw; ++fx) {
                const vtest::Rgb c = screen.At(sx(fx), sy(fy));
                yellow += c.r > 220 && c.g > 220 && c.b < 120;
                white += c.r > 230 && c.g > 230 && c.b > 230;
            }
        why = "yellow " + std::to_string(yellow) + ", white " + std::to_string(white);
        return yellow > 40 && white > 80;
    };
    EXPECT_TRUE(WaitFor(textShown, 20000)) << why << Err();
    ASSERT_TRUE(screen.Save(Dir() + "talk-next-lines.png"));

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_talk_x
