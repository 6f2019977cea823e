// The intro movie of every start, headless on the demo data: it plays
// before the first title; an Escape pressed once it has played its first
// passes ends it at once, while an Escape pressed in those first passes or a
// click does not shorten it.
#include <gtest/gtest.h>

#include <string>

#include "datagen/demo_ui.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"

namespace play_intro {

using playtl::At;

class PlayIntro : public playtl::DemoFolderTest {
protected:
    static constexpr int kFromMs = 300, kToMs = 1300, kEveryMs = 25;

    // The time of the first sampled frame that shows the title (its blue
    // at both probes, where the movie shows sky and hills), -1 when none
    // does. `events` are timeline lines.
    int TitleShownAt(const std::string& events) {
        std::string t = "step 2\nlimit 600000\n" + events;
        for (int ms = kFromMs; ms <= kToMs; ms += kEveryMs) t += At(ms, "frame f" + std::to_string(ms) + ".png");
        t += At(kToMs + 100, "close");
        const vtest::GameRun run = Run(t);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The movie, then the title's panels.
        EXPECT_TRUE(vtest::LinesInOrder(run.log, {"  StartAppEnd()\n", "LogAVI\n", "Begin JM_BeginOut()\n"})) << run.log;
        const vtest::Rgb title = playtl::Of(datagen::kDemoTitleRgb);
        for (int ms = kFromMs; ms <= kToMs; ms += kEveryMs) {
            vtest::RgbImage im;
            if (!im.Load(Dir() + "f" + std::to_string(ms) + ".png")) continue;
            if (vtest::PixelNear(im, 100, 240, title, 8) && vtest::PixelNear(im, 320, 470, title, 8)) return ms;
        }
        return -1;
    }
};

TEST_F(PlayIntro, EscapeOnceTheMovieHasPlayedItsFirstPassesEndsItAndNothingElseDoes) {
    const int plain = TitleShownAt("");
    ASSERT_GT(plain, kFromMs) << "the intro shows first";
    // About 0.6 s in: past its first eleven passes (50 ms each), well short
    // of its end.
    const int escape = TitleShownAt(At(620, "keydown esc") + At(700, "keyup esc"));
    ASSERT_GT(escape, 0);
    EXPECT_LE(escape, plain - 150) << "Escape did not shorten the intro";
    // The others end with the movie, give or take the pass (50 ms) that
    // notices its end.
    // Pressed in its first passes: taken as a key held from before.
    EXPECT_GE(TitleShownAt(At(kFromMs, "keydown esc") + At(kFromMs + 80, "keyup esc")), plain - 50);
    // Held from then on past those passes: still no new press.
    EXPECT_GE(TitleShownAt(At(kFromMs, "keydown esc") + At(820, "keyup esc")), plain - 50);
    // A click is no skip.
    EXPECT_GE(TitleShownAt(At(620, "ldown") + At(700, "lup")), plain - 50);
}

} // namespace play_intro
