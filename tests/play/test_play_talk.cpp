// The demo's talk in the real executable, headless: a click on the elder
// beside the start sends the talk order, and the elder's Chinese lines show
// above its head; a line of kind 2 shows further lines, a line of kind 1
// opens the scrolling text, which scrolls, and the farewell line ends the
// talk, after which the hero walks again. The talk window prints where its
// lines went ("talk line <step> <x> <y>"), and each run clicks where the
// run before found them: the runs are the same up to there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datagen/demo_talk.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_talk {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

struct Point {
    int x = 0, y = 0;
};

// The elder's place on the screen when the game has started (the view
// follows the hero, who arrives at the same cell every time).
constexpr int kElderX = 256, kElderY = 108;
// The cursor rests out of the way while frames are taken.
const std::string kAway = "move 630 470";

class TalkPlay : public playtl::DemoFolderTest {
protected:
    // Into the game, a click on the elder, the talk shown at 8000 ms.
    static std::string Opening() {
        return "step 2\nlimit 600000\n" + StartFromTitle(2000) + Click(6300, kElderX, kElderY) + At(7900, kAway) +
               At(8000, "frame talk.png");
    }
    // Each run starts a new game of the same name: the last run's save goes.
    vtest::GameRun Run(const std::string& timeline) {
        std::filesystem::remove_all(Dir() + "Save");
        vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), timeline);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }
    // The line centres of the last layout of the talk window, by step id.
    static std::map<int, Point> Lines(const vtest::GameRun& run) {
        std::map<int, Point> out;
        for (const std::string& l : run.ErrLines("talk box ")) (void)l, out.clear();
        const std::vector<std::string> all = run.ErrLines("talk ");
        for (const std::string& l : all) {
            int id = 0, x = 0, y = 0;
            if (l.rfind("talk box ", 0) == 0) out.clear();
            else if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &x, &y) == 3) out[id] = {x, y};
        }
        return out;
    }
    static std::string ClickAt(int ms, Point p) { return Click(ms, p.x, p.y) + At(ms + 250, kAway); }
};

TEST_F(TalkPlay, AClickOnTheElderOpensItsChineseLinesAboveItsHead) {
    const vtest::GameRun run = Run(Opening() + At(8100, "close"));
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"CMD 19 ", "JM focus 40\n", "JM show 40\n", "talk box "})) << run.err;
    const std::map<int, Point> lines = Lines(run);
    // The greeting's title and the six opening lines, in the script's order.
    ASSERT_EQ(lines.size(), 7u) << run.err;
    ASSERT_TRUE(lines.count(-1) && lines.count(datagen::kDemoTalkGroupStep) && lines.count(datagen::kDemoTalkByeStep));
    EXPECT_LT(lines.at(-1).y, lines.at(datagen::kDemoTalkGroupStep).y);
    EXPECT_LT(lines.at(datagen::kDemoTalkGroupStep).y, lines.at(datagen::kDemoTalkByeStep).y);
    int bx = 0, by = 0, bw = 0, bh = 0;
    const std::vector<std::string> boxes = run.ErrLines("talk box ");
    ASSERT_EQ(std::sscanf(boxes.back().c_str(), "talk box %d %d %d %d", &bx, &by, &bw, &bh), 4);
    // Centred above the elder.
    EXPECT_NEAR(bx + bw / 2, kElderX, 24) << boxes.back();

    vtest::RgbImage frame;
    ASSERT_TRUE(frame.Load(Dir() + "talk.png"));
    // The title in yellow, the lines in white, in the box.
    auto count = [&](int y0, int y1, auto pred) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = bx; x < bx + bw; ++x) n += pred(frame.At(x, y));
        return n;
    };
    const Point title = lines.at(-1), first = lines.at(datagen::kDemoTalkGroupStep);
    EXPECT_GT(count(title.y - 6, title.y + 6, [](vtest::Rgb c) { return c.r > 230 && c.g > 230 && c.b < 110; }), 30);
    EXPECT_GT(count(first.y - 6, first.y + 6, [](vtest::Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 30);
    EXPECT_TRUE(vtest::MatchesGolden(frame, bx - 2, by - 2, bw + 4, bh + 4, "talk_box", {40, (bw + 4) * (bh + 4) / 20}));
}

TEST_F(TalkPlay, LinesLeadOnAndTheFarewellEndsTheTalk) {
    const vtest::GameRun first = Run(Opening() + At(8100, "close"));
    const std::map<int, Point> opening = Lines(first);
    ASSERT_TRUE(opening.count(datagen::kDemoTalkGroupStep)) << first.err;

    // Kind 2: the lines of group 1 under the question.
    std::string t = Opening() + ClickAt(8200, opening.at(datagen::kDemoTalkGroupStep)) + At(8900, "frame group.png");
    const vtest::GameRun second = Run(t + At(9000, "close"));
    const std::map<int, Point> group = Lines(second);
    ASSERT_EQ(group.size(), 3u) << second.err;
    EXPECT_TRUE(group.count(datagen::kDemoTalkWolvesStep) && group.count(datagen::kDemoTalkBackStep));

    // Back to the opening lines (the same places), the farewell, then a
    // click on the ground walks the hero again.
    t += ClickAt(9100, group.at(datagen::kDemoTalkBackStep)) + ClickAt(9800, opening.at(datagen::kDemoTalkByeStep)) +
         At(10500, "frame after.png") + Click(10600, 480, 300) + At(11200, "close");
    const vtest::GameRun third = Run(t);
    const std::string& err = third.err;
    const size_t bye = err.rfind("JM hide 40\n");
    ASSERT_NE(bye, std::string::npos) << err;
    EXPECT_TRUE(vtest::LinesInOrder(err.substr(bye), {"JM hide 40\n", "JM focus -\n", "CMD 1 "})) << err;
}

TEST_F(TalkPlay, TheLegendScrollsInItsBoxAndSpaceSpeedsItUp) {
    const vtest::GameRun first = Run(Opening() + At(8100, "close"));
    const std::map<int, Point> opening = Lines(first);
    ASSERT_TRUE(opening.count(datagen::kDemoTalkScrollStep)) << first.err;
    std::string t = Opening() + ClickAt(8200, opening.at(datagen::kDemoTalkScrollStep)) +
                    At(9000, "frame scroll1.png") + At(11000, "frame scroll2.png") + At(11100, "keydown space") +
                    At(12100, "frame scroll3.png") + At(12200, "keyup space") + At(12300, "close");
    const vtest::GameRun run = Run(t);
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 41\n", "JM focus 41\n"})) << run.err;
    // The text's first line (white glyphs) rises through the box.
    auto topText = [&](const std::string& png) {
        vtest::RgbImage im;
        if (!im.Load(Dir() + png)) return -1;
        // A glyph's stroke: a white pixel with white to its right and
        // below (a snow flake of the weather is a pixel or two).
        const auto white = [&](int x, int y) {
            const vtest::Rgb c = im.At(x, y);
            return c.r > 240 && c.g > 240 && c.b > 240;
        };
        for (int y = 6; y + 2 < im.height; ++y)
            for (int x = 0; x + 2 < im.width; ++x)
                if (white(x, y) && white(x + 1, y) && white(x + 2, y) && (white(x, y + 1) || white(x + 1, y + 1)))
                    return y;
        return -1;
    };
    const int y1 = topText("scroll1.png"), y2 = topText("scroll2.png"), y3 = topText("scroll3.png");
    ASSERT_GT(y1, 0);
    EXPECT_LT(y2, y1) << "scrolls on its own";
    EXPECT_LT(y3, y2 - 20) << "Space speeds it up";
}

} // namespace play_talk
