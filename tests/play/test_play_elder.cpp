// The elder in the running demo, headless: he has a look of his own (no
// blue tunic of the hero's) and stands where he is while he waits, frame
// after frame, instead of lying on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_elder {

using playtl::At;
using playtl::StartFromTitle;

using ElderPlay = playtl::DemoFolderTest;

TEST_F(ElderPlay, TheElderStandsInHisOwnLookWhileHeWaits) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    for (int i = 1; i <= 4; ++i) t += At(6000 * i, "frame e" + std::to_string(i) + ".png");
    t += At(24100, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        vtest::RgbImage im;
        ASSERT_TRUE(im.Load(Dir() + "e" + std::to_string(i) + ".png"));
        // Around his cell, up and left of the arriving hero: what is not
        // grass is the elder.
        int blue = 0, left = 999, right = -1, top = 999, bottom = -1;
        for (int y = 70; y < 126; ++y)
            for (int x = 236; x < 277; ++x) {
                const vtest::Rgb c = im.At(x, y);
                if (c.b > c.r + 80 && c.b > c.g + 60) ++blue;
                if (c.g > c.r + 8 && c.g > c.b + 8) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_EQ(blue, 0) << "the hero's blue tunic";
        ASSERT_GE(right, left) << "no elder";
        EXPECT_GT(bottom - top, 24) << "standing";
        EXPECT_GT(bottom - top, right - left) << "standing, not lying";
    }
}

} // namespace play_elder
