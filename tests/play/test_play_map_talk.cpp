// Travel from the elder's talk, headless on the demo: a click on the elder
// opens its talk, the line "take me to the fields" opens Field and shows the
// travel map, a click on Field takes the hero there (the log holds Field's
// build), and Tab then shows the minimap with Field's picture; the gate in
// Field takes him home again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datagen/demo_maps.h"
#include "datagen/demo_talk.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_map_talk {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

// The elder on the screen once the game has started.
constexpr int kElderX = 256, kElderY = 108;
constexpr char kAway[] = "move 600 400";
constexpr int kTravelX = datagen::kDemoTravelScreenX, kTravelY = datagen::kDemoTravelScreenY;
constexpr int kFieldX = datagen::kDemoTravelFieldScreen[0], kFieldY = datagen::kDemoTravelFieldScreen[1];

class MapTalkPlay : public playtl::DemoFolderTest {
protected:
    // The talk window tells where its lines went ("talk line <step> <x>
    // <y>"); the runs up to the open talk are the same every time, so a first
    // run finds "other business" and a second, which clicks it, the travel
    // line among the elder's business lines. Returns the timeline up to the
    // click on the travel line (at 8700), or "" with the failure in *err.
    std::string ToTravelMap(std::string* err) {
        std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
        t += Click(6300, kElderX, kElderY) + At(7900, kAway);
        int tradeX = 0, tradeY = 0, lineX = 0, lineY = 0;
        *err = LineOf(t + At(8000, "close"), datagen::kDemoTalkTradeStep, &tradeX, &tradeY);
        if (!err->empty()) {
            *err = "no business line in the elder's talk\n" + *err;
            return "";
        }
        t += Click(8200, tradeX, tradeY) + At(8500, kAway);
        *err = LineOf(t + At(8600, "close"), datagen::kDemoTravelTalkStep, &lineX, &lineY);
        if (!err->empty()) {
            *err = "no travel line among the elder's business\n" + *err;
            return "";
        }
        return t + Click(8700, lineX, lineY);
    }
    std::string LineOf(const std::string& timeline, int step, int* x, int* y) {
        const vtest::GameRun r = vtest::RunGame(VANTREL_EXE, Dir(), timeline);
        std::filesystem::remove_all(Dir() + "Save");
        *x = *y = -1;
        for (const std::string& l : r.ErrLines("talk ")) {
            int id = 0, lx = 0, ly = 0;
            if (l.rfind("talk box ", 0) == 0) *x = *y = -1;
            else if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &lx, &ly) == 3 && id == step) *x = lx, *y = ly;
        }
        return *x >= 0 ? std::string() : r.err;
    }
};

// Green pixels of the HUD's sign of a safe scene (type 1: Field) in its
// corner.
int SafeSignPixels(const vtest::RgbImage& im) {
    int n = 0;
    for (int y = 420; y < 436; ++y)
        for (int x = 0; x < 34; ++x) n += vtest::PixelNear(im, x, y, vtest::Rgb{40, 160, 60}, 24) ? 1 : 0;
    return n;
}

TEST_F(MapTalkPlay, TheGateInFieldTakesTheHeroHomeAndTheSafeSignGoesWithField) {
    std::string err;
    std::string t = ToTravelMap(&err);
    ASSERT_TRUE(err.empty()) << err;
    t += At(9000, kAway) + Click(9500, kFieldX, kFieldY) + At(11400, kAway) + At(11500, "frame field.png");
    // The gate's door, up and right of where travel arrives; hovering it
    // shows its label, a click walks the hero there and uses it.
    t += At(11600, "move 448 184") + At(11900, "frame hover.png") + Click(12000, 448, 184);
    t += At(16000, "frame home.png") + At(16100, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"travel: go Field -1\n", "CMD 20 15 7 "})) << run.err;
    vtest::RgbImage field, hover, home;
    ASSERT_TRUE(field.Load(Dir() + "field.png"));
    ASSERT_TRUE(hover.Load(Dir() + "hover.png"));
    ASSERT_TRUE(home.Load(Dir() + "home.png"));
    EXPECT_GT(SafeSignPixels(field), 100) << "Field is a safe scene";
    EXPECT_EQ(SafeSignPixels(home), 0) << "the hero is back in Start";
    // The label "回青石镇" in white above the gate.
    int label = 0;
    for (int y = 95; y < 120; ++y)
        for (int x = 410; x < 490; ++x) label += vtest::PixelNear(hover, x, y, vtest::Rgb{255, 255, 255}, 30) ? 1 : 0;
    EXPECT_GT(label, 20) << "the gate's label";
}

// White name-label pixels over the scene (above the HUD).
int LabelPixels(const vtest::RgbImage& im) {
    return vtest::CountPixelsNear(im, 0, 0, 640, 410, vtest::Rgb{255, 255, 255}, 8);
}

TEST_F(MapTalkPlay, BackFromFieldTheEldersNameShowsOnlyWhileTheCursorIsOnHim) {
    // Hovered when clicked, the elder is named; the hero leaves for Field
    // and comes back by the gate, the cursor resting on open ground.
    std::string err;
    std::string t = ToTravelMap(&err);
    ASSERT_TRUE(err.empty()) << err;
    t += At(9000, kAway) + Click(9500, kFieldX, kFieldY) + At(11400, kAway);
    t += At(11600, "move 448 184") + Click(12000, 448, 184) + At(12400, kAway);
    t += At(16000, "frame home.png") + At(16100, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"travel: go Field -1\n", "CMD 20 15 7 "})) << run.err;
    vtest::RgbImage home;
    ASSERT_TRUE(home.Load(Dir() + "home.png"));
    EXPECT_LT(LabelPixels(home), 10) << "a name label with no role under the cursor";
}

TEST_F(MapTalkPlay, TheEldersTalkShowsTheTravelMapAndAClickOnFieldTravelsThere) {
    std::string err;
    std::string t = ToTravelMap(&err);
    ASSERT_TRUE(err.empty()) << err;
    t += At(9000, kAway) + At(9300, "frame tm.png");
    t += Click(9500, kFieldX, kFieldY);
    t += At(11500, "keydown tab") + At(11600, "keyup tab") + At(11900, "frame tf.png") + At(12000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 40\n", "JM show 103\n", "JM hide 40\n", "travel: go Field -1\n",
                                              "JM hide 103\n", "JM show 1\n"}))
        << run.err;
    EXPECT_NE(run.log.find("BuildBldBegin  Field"), std::string::npos) << run.log;

    vtest::RgbImage tm, tf;
    ASSERT_TRUE(tm.Load(Dir() + "tm.png"));
    ASSERT_TRUE(tf.Load(Dir() + "tf.png"));
    // The travel map's frame around the map.
    vtest::ExpectPixelNear(tm, kTravelX, kTravelY + 200, vtest::Rgb{120, 80, 40}, 12);
    // Field's picture: the small field lies at the left of the minimap, its
    // right part is all outside the map (Start's is grass there).
    const int left = 640 - datagen::kDemoMiniMapW;
    vtest::ExpectPixelNear(tf, left, 60, vtest::Rgb{200, 170, 90}, 12);
    int outside = 0, all = 0;
    for (int y = 4; y < datagen::kDemoMiniMapH - 24; y += 2)
        for (int x = left + 80; x < 636; x += 2) {
            const vtest::Rgb c = tf.At(x, y);
            outside += std::abs(c.r - datagen::kDemoMiniMapOutsideRgb[0]) < 8 &&
                       std::abs(c.g - datagen::kDemoMiniMapOutsideRgb[1]) < 8 &&
                       std::abs(c.b - datagen::kDemoMiniMapOutsideRgb[2]) < 8;
            ++all;
        }
    EXPECT_GT(outside, all * 9 / 10) << outside << " of " << all;
}

} // namespace play_map_talk
