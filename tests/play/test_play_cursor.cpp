// The cursor and the idle screen, headless: the cursor shows from the first
// frame where the pointer is, before any move; a still title hands the
// presenter only the frames whose cursor changed; the title's pointer trail
// stays behind when a game starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_cursor {

class PlayCursor : public playtl::DemoFolderTest {
protected:
    // The frames the headless presenter received, from its closing line.
    static int Presented(const vtest::GameRun& run) {
        const auto lines = run.ErrLines("headless presenter: ");
        if (lines.size() != 1) return -1;
        return std::atoi(lines[0].c_str() + std::string("headless presenter: ").size());
    }
};

// The demo cursor with its hot-spot at (x, y): a right triangle down and
// right of it, outlined in black on its left edge, filled light (white,
// pale blue or yellow by shape and step).
bool CursorAt(const vtest::RgbImage& im, int x, int y) {
    const vtest::Rgb edge = im.At(x, y + 12), fill = im.At(x + 3, y + 10);
    return edge.r < 40 && edge.g < 40 && edge.b < 40 && fill.r > 180 && fill.g > 150;
}

TEST_F(PlayCursor, TheCursorShowsFromTheFirstFrameAtThePointerBeforeAnyMove) {
    // No move: the pointer rests where the system put it, the screen's
    // centre (the frame's centre, also after the new game's mode change).
    // The title's first frames follow the intro movie, which hides it.
    const vtest::GameRun run = Run("step 2\nlimit 600000\nat 1000 frame first.png\nat 2000 frame title.png\n"
                                   "at 2100 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"first.png", "title.png"}) {
        SCOPED_TRACE(name);
        vtest::RgbImage im;
        ASSERT_TRUE(im.Load(Dir() + name));
        ASSERT_EQ(im.width, 640);
        EXPECT_TRUE(CursorAt(im, 320, 240));
        EXPECT_FALSE(CursorAt(im, 0, 0));
    }
    // A move places it, as before.
    const vtest::GameRun moved = Run("step 2\nlimit 600000\nat 1000 move 100 400\nat 1500 frame moved.png\n"
                                     "at 1600 close\n");
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    vtest::RgbImage im;
    ASSERT_TRUE(im.Load(Dir() + "moved.png"));
    EXPECT_TRUE(CursorAt(im, 100, 400));
    EXPECT_FALSE(CursorAt(im, 320, 240));
}

TEST_F(PlayCursor, AStillTitlePresentsOnlyTheCursorsStepsAndAMovingPointerPresentsEachPosition) {
    // The loop draws a frame on every pass (every 2 ms of the script's
    // clock); the demo cursor changes its picture every fourth draw.
    const std::string start = "step 2\nlimit 600000\n";
    const vtest::GameRun shortRun = Run(start + "at 4000 close\n");
    const vtest::GameRun longRun = Run(start + "at 14000 close\n");
    const int idle = Presented(longRun) - Presented(shortRun);
    ASSERT_GT(Presented(shortRun), 0) << shortRun.err;
    // 10 s: 5,000 draws, 1,250 cursor steps.
    EXPECT_GE(idle, 1200);
    EXPECT_LE(idle, 1300) << "unchanged frames reach the presenter";

    // The same 10 s with the pointer moving one pixel every 2 ms: each
    // position is a new picture.
    std::string stroke = "at 4000 stroke 2";
    for (int i = 0; i < 5000; ++i) stroke += " " + std::to_string(20 + i % 600) + "," + std::to_string(300 + i / 600);
    const vtest::GameRun movingRun = Run(start + stroke + "\nat 14000 close\n");
    EXPECT_GE(Presented(movingRun) - Presented(shortRun), 4500);
}

// The free-draw trail's grey dots within 4 pixels of the line from `a` to
// `b`, leaving out the 20 pixels by `b`, where the cursor is drawn.
int TrailDotsAlong(const vtest::RgbImage& im, playtl::Pt a, playtl::Pt b) {
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int len = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    int n = 0;
    for (int s = 0; s < len - 20; ++s) {
        const int lx = a.x + dx * s / len, ly = a.y + dy * s / len;
        for (int x = lx - 4; x <= lx + 4; ++x) {
            const vtest::Rgb c = im.At(x, ly);
            n += c.r > 180 && c.r < 220 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12;
        }
    }
    return n;
}

TEST_F(PlayCursor, TheTitlesFirstFrameHasNoTrailFromTheCornerAndAQuickMoveLaysOne) {
    // The pointer rests at the centre from the start: the title's first
    // frame has nothing to trail. A quick move afterwards still lays dots.
    const vtest::GameRun run = Run("step 2\nlimit 600000\nat 1000 frame first.png\nat 1300 move 600 80\n"
                                   "at 1340 frame moved.png\nat 1400 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    vtest::RgbImage first, moved;
    ASSERT_TRUE(first.Load(Dir() + "first.png"));
    ASSERT_TRUE(moved.Load(Dir() + "moved.png"));
    ASSERT_TRUE(CursorAt(first, 320, 240)) << "the title shows";
    EXPECT_LT(TrailDotsAlong(first, {0, 0}, {320, 240}), 3) << "a trail from the corner to the pointer";
    EXPECT_GT(TrailDotsAlong(moved, {320, 240}, {600, 80}), 20) << "the quick move's trail";
}

TEST_F(PlayCursor, ThePointersTrailOnTheNewGameFormDoesNotShowInTheGame) {
    using playtl::Click;
    using playtl::Pt;
    // Title, class, then on the form the name box and straight on to the
    // start button: a jump the form's free-draw trail marks with dots.
    const Pt name{datagen::kDemoNameBox[0] + 80, datagen::kDemoNameBox[1] + 10};
    const Pt start{datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12};
    const std::string t = "step 2\nlimit 600000\n" + Click(2000, playtl::TitleButton(31)) + Click(2500, playtl::Portrait(1)) +
                          Click(3000, name) + playtl::Move(3500, start) + "at 3540 frame form.png\n" + Click(3500, start) +
                          "at 3700 frame game.png\nat 3800 close\n";
    const vtest::GameRun run = Run(t);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(vtest::LinesInOrder(run.err, {"JM hide 156\n", "JM show 24\n"})) << run.err;
    // The trail's grey dots within 4 pixels of the way from the name box
    // down to the button, short of the cursor and the paving by the button.
    auto dots = [&](const vtest::RgbImage& im) {
        int n = 0;
        for (int y = name.y + 10; y < start.y - 50; ++y) {
            const int lx = name.x + (start.x - name.x) * (y - name.y) / (start.y - name.y);
            for (int x = lx - 4; x <= lx + 4; ++x) {
                const vtest::Rgb c = im.At(x, y);
                n += c.r > 180 && c.r < 220 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12;
            }
        }
        return n;
    };
    vtest::RgbImage form, game;
    ASSERT_TRUE(form.Load(Dir() + "form.png"));
    ASSERT_TRUE(game.Load(Dir() + "game.png"));
    // The game's first frame: the HUD's bar across the bottom.
    const vtest::Rgb hud = game.At(320, 470);
    ASSERT_TRUE(hud.r > hud.b && hud.r < 120) << int(hud.r) << " " << int(hud.g) << " " << int(hud.b);
    EXPECT_GT(dots(form), 20) << "the form shows the trail";
    EXPECT_LT(dots(game), 3) << "the game shows the form's trail";
}

} // namespace play_cursor
