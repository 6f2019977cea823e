// The minimap opened by the player, headless on the demo: Tab (the head-up
// display's key) shows it with the hero's marker, the marker moves after the
// hero walks, and a second Tab hides it.
#include <gtest/gtest.h>

#include <string>

#include "datagen/demo_maps.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_map_tab {

using playtl::At;
using playtl::StartFromTitle;

constexpr int kMiniX = 640 - datagen::kDemoMiniMapW;
constexpr int kAreaH = datagen::kDemoMiniMapH - 20;

struct Point {
    int x, y;
};

// The hero's white marker in the minimap's map area; (-1, -1) without one.
Point HeroMarker(const vtest::RgbImage& im) {
    for (int y = 1; y < kAreaH - 1; ++y)
        for (int x = kMiniX + 1; x < 639; ++x) {
            const vtest::Rgb c = im.At(x, y), r = im.At(x + 1, y), d = im.At(x, y + 1);
            if (c.r > 240 && c.g > 240 && c.b > 240 && r.r > 240 && d.r > 240) return {x + 1, y + 1};
        }
    return {-1, -1};
}

using MapTabPlay = playtl::DemoFolderTest;

TEST_F(MapTabPlay, TabShowsTheMinimapWithTheHerosMarkerWhichFollowsAWalkAndASecondTabHidesIt) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(7000, "keydown tab") + At(7100, "keyup tab") + At(7300, "frame k1.png");
    // Hold the button to the lower right of the hero for a second.
    t += At(7400, "move 420 300") + At(7450, "ldown") + At(8450, "lup") + At(10000, "frame k2.png");
    t += At(10100, "keydown tab") + At(10200, "keyup tab") + At(10400, "frame k3.png") + At(10500, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 1\n", "JM hide 1\n"})) << run.err;

    vtest::RgbImage k1, k2, k3;
    ASSERT_TRUE(k1.Load(Dir() + "k1.png"));
    ASSERT_TRUE(k2.Load(Dir() + "k2.png"));
    ASSERT_TRUE(k3.Load(Dir() + "k3.png"));
    vtest::ExpectPixelNear(k1, kMiniX, 60, vtest::Rgb{200, 170, 90}, 12);
    const Point a = HeroMarker(k1), b = HeroMarker(k2);
    ASSERT_GE(a.x, 0) << "no hero marker after Tab";
    ASSERT_GE(b.x, 0) << "no hero marker after the walk";
    EXPECT_GT(b.x, a.x) << "the hero walked to the lower right";
    EXPECT_GE(b.y, a.y);
    // Hidden again: the scene shows where the frame was.
    const vtest::Rgb there = k3.At(kMiniX, 60);
    EXPECT_FALSE(there.r > 180 && there.g > 150 && there.b < 110) << "the frame is still drawn";
    EXPECT_EQ(HeroMarker(k3).x, -1);
}

} // namespace play_map_tab
