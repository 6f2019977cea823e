// The minimap and the travel map in the real executable, headless on the
// demo. A scene trigger of Start's script (added to the demo folder by the
// test) opens them on arrival, as a script's "ShowJM" does: the minimap
// shows Start's picture and the hero's marker, which moves after the hero
// walks; the travel map's click on "Field" takes the hero there, the log
// holds Field's build and the minimap then shows Field's picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "datagen/demo_maps.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_map {

using playtl::At;
using playtl::StartFromTitle;

// The minimap's place on the 640 x 480 screen and its map area.
constexpr int kMiniX = 640 - datagen::kDemoMiniMapW;
constexpr int kAreaH = datagen::kDemoMiniMapH - 20;
// The travel map's place (centred) and Field's button on it.
constexpr int kTravelX = datagen::kDemoTravelScreenX, kTravelY = datagen::kDemoTravelScreenY;
constexpr int kFieldX = datagen::kDemoTravelFieldScreen[0], kFieldY = datagen::kDemoTravelFieldScreen[1];

class MapPlay : public playtl::DemoFolderTest {
protected:
    struct Point {
        int x, y;
    };
    // A row of Start's scene script that runs once on the first arrival.
    void AddArrivalTrigger(const std::string& action) {
        std::ofstream out(Dir() + "mb/trigger/scene/Start.txt", std::ios::app | std::ios::binary);
        out << "IsScnIn Start 1\t" << action << "\t0\r\n";
    }
    // The centre of the hero's marker (white, kind 1) in the minimap's map
    // area; (-1, -1) when there is none.
    static Point HeroMarker(const vtest::RgbImage& im) {
        for (int y = 1; y < kAreaH - 1; ++y)
            for (int x = kMiniX + 1; x < 639; ++x) {
                const vtest::Rgb c = im.At(x, y), r = im.At(x + 1, y), d = im.At(x, y + 1);
                if (c.r > 240 && c.g > 240 && c.b > 240 && r.r > 240 && d.r > 240) return {x + 1, y + 1};
            }
        return {-1, -1};
    }
};

TEST_F(MapPlay, TheMinimapShowsStartAndTheHerosMarkerWhichMovesAfterTheHeroWalks) {
    AddArrivalTrigger("ShowJM 1");
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    // Hold the button to the lower right of the hero for a second.
    t += At(6150, "frame m1.png") + At(6200, "move 420 300") + At(6250, "ldown") + At(7250, "lup");
    t += At(9000, "frame m2.png") + At(9500, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("RadarID"), std::string::npos) << "every descriptor has its map number";

    vtest::RgbImage m1, m2;
    ASSERT_TRUE(m1.Load(Dir() + "m1.png"));
    ASSERT_TRUE(m2.Load(Dir() + "m2.png"));
    // The frame's gold border and the name strip's dark ground.
    vtest::ExpectPixelNear(m1, kMiniX, 60, vtest::Rgb{200, 170, 90}, 12);
    vtest::ExpectPixelNear(m1, kMiniX + 6, datagen::kDemoMiniMapH - 6, vtest::Rgb{30, 26, 20}, 12);
    const auto a = HeroMarker(m1), b = HeroMarker(m2);
    ASSERT_GE(a.x, 0) << "no hero marker before the walk";
    ASSERT_GE(b.x, 0) << "no hero marker after the walk";
    EXPECT_GT(b.x, a.x) << "the hero walked to the lower right";
    EXPECT_GE(b.y, a.y);
    EXPECT_TRUE(vtest::MatchesGolden(m1, kMiniX, 0, datagen::kDemoMiniMapW, datagen::kDemoMiniMapH, "minimap_start",
                                     {12, 40}));
}

TEST_F(MapPlay, AClickOnFieldOnTheTravelMapTravelsThereAndTheMinimapShowsFieldsPicture) {
    AddArrivalTrigger(std::string("ShowJM 1*SetFlag ") + datagen::kDemoFieldFlag + " 2*ShowJM 103");
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6150, "move " + std::to_string(kTravelX + 10) + " " + std::to_string(kTravelY + 300));
    t += At(6200, "frame t1.png");
    t += playtl::Click(6300, kFieldX, kFieldY);
    t += At(9000, "frame t2.png") + At(9500, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 103\n", "travel: go Field -1\n", "JM hide 103\n"})) << run.err;
    EXPECT_NE(run.log.find("BuildBldBegin  Field"), std::string::npos) << run.log;

    vtest::RgbImage t1, t2;
    ASSERT_TRUE(t1.Load(Dir() + "t1.png"));
    ASSERT_TRUE(t2.Load(Dir() + "t2.png"));
    // The act's tab pressed, Field's house glowing (open), Start's plain.
    EXPECT_TRUE(vtest::MatchesGolden(t1, kTravelX + 80, kTravelY + 4, 320, 240, "travel_map", {12, 40}));
    // In Field: the minimap's picture is Field's (its road), with the name.
    EXPECT_TRUE(vtest::MatchesGolden(t2, kMiniX, 0, datagen::kDemoMiniMapW, datagen::kDemoMiniMapH, "minimap_field",
                                     {12, 40}));
    const auto hero = HeroMarker(t2);
    EXPECT_GE(hero.x, 0) << "the hero's marker in Field";
}

// Each region tab shows its own part of the travel map: 东境 and 西陲 slide
// the map to their own places (not the act's town and field), whose house
// buttons do not show there; 中原 brings them back.
TEST_F(MapPlay, EachRegionTabShowsItsOwnPlaces) {
    AddArrivalTrigger(std::string("SetFlag ") + datagen::kDemoFieldFlag + " 2*ShowJM 103");
    const auto tab = [](int i) { return kTravelX + 10 + 110 * i + datagen::kDemoTravelTabW / 2; };
    const int tabY = kTravelY + 3 + datagen::kDemoTravelTabH / 2;
    const std::string away = "move " + std::to_string(kTravelX + 10) + " " + std::to_string(kTravelY + 300);
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6150, away) + At(6200, "frame own.png");
    t += playtl::Click(6300, tab(0), tabY) + At(6500, away) + At(7500, "frame east.png");
    t += playtl::Click(7600, tab(2), tabY) + At(7800, away) + At(8800, "frame west.png");
    t += playtl::Click(8900, tab(1), tabY) + At(9100, away) + At(10100, "frame back.png") + At(10200, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const vtest::RgbImage own = Frame("own.png"), east = Frame("east.png"), west = Frame("west.png"),
                          back = Frame("back.png");
    // The map area below the tab strip, in pixels that differ from the
    // act's own map.
    const auto differing = [&](const vtest::RgbImage& a, const vtest::RgbImage& b) {
        int n = 0;
        for (int y = kTravelY + datagen::kDemoTravelMapTop; y < kTravelY + datagen::kDemoTravelH - 4; ++y)
            for (int x = kTravelX + 4; x < kTravelX + datagen::kDemoTravelW - 4; ++x) {
                const vtest::Rgb p = a.At(x, y), q = b.At(x, y);
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
            }
        return n;
    };
    EXPECT_GT(differing(own, east), 5000) << "东境 shows 中原's map";
    EXPECT_GT(differing(own, west), 5000) << "西陲 shows 中原's map";
    EXPECT_GT(differing(east, west), 5000) << "东境 and 西陲 show one map";
    EXPECT_LT(differing(own, back), 200) << "中原 again";
}

} // namespace play_map
