// The demo's talk in the real window under a virtual X display: a click on
// the elder beside the start opens its lines above its head, and a click on
// the line of the village question leaves the talk box with the next lines
// on the screen.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "datagen/demo_talk.h"
#include "support/xgame.h"

namespace play_talk_x {

class XTalk : public vtest::XGameTest {};

TEST_F(XTalk, AClickOnTheElderThenOnALineLeavesTheNextLinesOnScreen) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto sx = &FrameX;
    const auto sy = &FrameY;
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };
    // A second and a half of the game's time, however long it takes here.
    ASSERT_TRUE(WaitTicks(*x, 42)) << Err();

    // The elder, up and left of the arriving hero.
    ASSERT_TRUE(ClickUntil(*x, 256, 108, "JM show 40\n")) << Err();
    EXPECT_NE(Err().find("CMD 19 "), std::string::npos) << Err();
    // The box follows the elder while the view settles; then it stands:
    // it has not moved while the game ran 20 ticks.
    vtest::TalkLayout opening;
    ASSERT_TRUE(WaitStillTalkLayout(*x, datagen::kDemoTalkGroupStep, &opening)) << Err();

    // The village question: its group's lines under it.
    const vtest::TalkLine ask = opening.lines.at(datagen::kDemoTalkGroupStep);
    ASSERT_TRUE(click(ask.x, ask.y)) << Err();
    vtest::TalkLayout group;
    ASSERT_TRUE(WaitShown(
        [&] {
            group = vtest::LastTalkLayout(Err());
            return group.lines.count(datagen::kDemoTalkWolvesStep) && group.lines.count(datagen::kDemoTalkBackStep);
        }))
        << Err();
    // The pointer off the box (TickNow's point), half a second of the game.
    ASSERT_TRUE(WaitTicks(*x, 14)) << Err();

    vtest::RgbImage screen;
    std::string why;
    group = vtest::LastTalkLayout(Err());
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
    EXPECT_TRUE(WaitShown(textShown)) << why << Err();
    ASSERT_TRUE(screen.Save(Dir() + "talk-next-lines.png"));

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_talk_x
