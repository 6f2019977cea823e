// The hero's figure told under every light the scene casts. A kept input
// record of a real-window run: eight Ctrl swings, way 4's in plain rain,
// where a lightning flash lit the scene from tick 336 to tick 348 and the
// thrust (ticks 338-340) fell inside it; the figure finder, comparing raw
// colours, took the thrust for other sequences there. Replayed headless
// the record draws the same frames. The finder must tell the thrust and
// the poses round it through the flash, the same thrust with the scene's
// sky held clear, in the storm's dimming and at night, and the thrust's
// frame drawn through each of the game's light tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "datagen/demo_hud.h"
#include "datagen/demo_role_sprite.h"
#include "gfx/color_tables.h"
#include "gfx/pixel_format.h"
#include "play/hero_figure.h"
#include "play/play_timeline.h"
#include "support/demo_sky.h"
#include "support/hero_look.h"
#include "support/play.h"

namespace play_figure_light {

using play_figure::FigureSeen;

// The swing of the record that met the flash: way 4, its thrust (the
// attack's frame 1) at ticks 338-340.
constexpr int kWay = 4;
constexpr int kThrust[3] = {338, 339, 340};

class FigureLight : public playtl::DemoFolderTest {
protected:
    static const play_figure::HeroFigures& Figures() {
        static const play_figure::HeroFigures figures(play_figure::AllHeroGroups());
        return figures;
    }
    // The record replayed with a frame at each of `ticks`, "f<tick>.png".
    void Replay(const std::vector<int>& ticks) {
        std::string t = vtest::ReadWholeFile(std::string(VANTREL_PLAY_DIR) + "/swing_in_lightning.rec");
        ASSERT_FALSE(t.empty());
        for (int k : ticks) t += "tick " + std::to_string(k) + " frame f" + std::to_string(k) + ".png\n";
        const vtest::GameRun run = Run(t);
        ExpectEndsCleanly(run);
        // The eight swings of the real window's run, way 4's fifth.
        ASSERT_EQ(run.ErrLines("CMD 10 1 ").size(), 8u) << run.err;
    }
    vtest::RgbImage FrameAt(int tick) { return Frame("f" + std::to_string(tick) + ".png"); }
    // What a frame shows of the hero, found by his tunic.
    static FigureSeen Seen(const vtest::RgbImage& f) {
        int fx = 0, fy = 0;
        if (!play_figure::TunicFeet(f, 160, 90, 480, 340, &fx, &fy)) return {};
        return Figures().FindNear(f, fx, fy, 6);
    }
    // The mean of the grass west of the hero, the scene's light on it.
    static vtest::Rgb Grass(const vtest::RgbImage& f) {
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = 200; y < 230; ++y)
            for (int x = 200; x < 260; ++x) {
                const vtest::Rgb c = f.At(x, y);
                r += c.r, g += c.g, b += c.b, ++n;
            }
        return {int(r / n), int(g / n), int(b / n)};
    }
};

// The frames round the swing, as a player sees them: on guard facing the
// last swing's way before the flash, the blow wound up, thrust and followed
// through to the west inside it, on guard facing west again there and after.
struct Pose {
    int tick;
    int32_t group, frame, facing;
};
constexpr Pose kPoses[] = {
    {334, datagen::kDemoHeroAlertAnim, -1, 3},  {336, datagen::kDemoHeroAttackAnim, 0, kWay},
    {337, datagen::kDemoHeroAttackAnim, 0, kWay}, {338, datagen::kDemoHeroAttackAnim, 1, kWay},
    {339, datagen::kDemoHeroAttackAnim, 1, kWay}, {340, datagen::kDemoHeroAttackAnim, 1, kWay},
    {341, datagen::kDemoHeroAttackAnim, 2, kWay}, {343, datagen::kDemoHeroAttackAnim, 2, kWay},
    {345, datagen::kDemoHeroAlertAnim, -1, kWay}, {348, datagen::kDemoHeroAlertAnim, -1, kWay},
    {349, datagen::kDemoHeroAlertAnim, -1, kWay}, {352, datagen::kDemoHeroAlertAnim, -1, kWay},
};

TEST_F(FigureLight, TheRecordsSwingThroughALightningFlashIsSeenAsAPlayerSeesIt) {
    std::vector<int> ticks;
    for (const Pose& p : kPoses) ticks.push_back(p.tick);
    Replay(ticks);
    // The flash lights the frames from 336 to 348: blue doubled on the grass.
    const vtest::Rgb before = Grass(FrameAt(334)), after = Grass(FrameAt(349));
    for (int k : {336, 338, 340, 343, 348}) {
        const vtest::Rgb lit = Grass(FrameAt(k));
        EXPECT_GT(lit.b * 10, before.b * 16) << "no flash at tick " << k;
    }
    EXPECT_LT(after.b * 10, before.b * 12) << "the flash outlasts tick 348";
    for (int k : {334, 349}) EXPECT_FALSE(vtest::FlashLit(FrameAt(k))) << k;
    for (int k : kThrust) EXPECT_TRUE(vtest::FlashLit(FrameAt(k))) << k;
    for (const Pose& p : kPoses) {
        SCOPED_TRACE("tick " + std::to_string(p.tick));
        const FigureSeen s = Seen(FrameAt(p.tick));
        EXPECT_EQ(s.Group(), p.group) << s.Describe();
        if (p.frame >= 0) {
            EXPECT_EQ(s.frame, p.frame) << s.Describe();
        }
        EXPECT_EQ(s.Facing(), p.facing) << s.Describe();
        EXPECT_TRUE(vtest::HeroAtCentre(FrameAt(p.tick)));
    }
}

// The same record replayed with Start's sky held: the thrust at the same
// ticks, told the same under each light.
struct Sky {
    const char* name;
    std::function<void(datagen::ScnInfoRow&)> hold;
};
void PrintTo(const Sky& s, std::ostream* os) { *os << s.name; }

void NoWeather(datagen::ScnInfoRow& row) { std::fill(std::begin(row.weights), std::end(row.weights), -1); }

class FigureLightSky : public FigureLight, public ::testing::WithParamInterface<Sky> {};

TEST_P(FigureLightSky, TheThrustIsSeenFacingItsWay) {
    std::string error;
    ASSERT_TRUE(vtest::SetDemoStartSky(Dir(), GetParam().hold, &error)) << error;
    Replay({kThrust[0], kThrust[1], kThrust[2]});
    for (int k : kThrust) {
        SCOPED_TRACE("tick " + std::to_string(k));
        const FigureSeen s = Seen(FrameAt(k));
        EXPECT_TRUE(play_figure::IsThrust(s)) << s.Describe();
        EXPECT_EQ(s.Facing(), kWay) << s.Describe();
        EXPECT_TRUE(vtest::HeroAtCentre(FrameAt(k)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lights, FigureLightSky,
    ::testing::Values(Sky{"ClearAtFullLight",
                          [](datagen::ScnInfoRow& r) {
                              NoWeather(r);
                              r.dayLevel = r.nightLevel = 15;
                          }},
                      Sky{"InTheStormsDimming",
                          [](datagen::ScnInfoRow& r) {
                              NoWeather(r);
                              r.weights[2] = 100;
                          }},
                      Sky{"AtNight",
                          [](datagen::ScnInfoRow& r) {
                              NoWeather(r);
                              r.dayLevel = r.nightLevel = 0;
                          }},
                      Sky{"InPlainRain", vtest::HoldPlainRain}),
    [](const ::testing::TestParamInfo<Sky>& i) { return std::string(i.param.name); });

// The thrust's frame at full light drawn again through each light table
// of the game, as the light grid draws the scene: the sixteen levels of the
// ambient modes the demo's scenes use (mode 0; the storm's mode 2) and the
// flash's table. The HUD below the scene is not lit.
TEST_F(FigureLight, TheThrustIsSeenThroughEveryLightTable) {
    std::string error;
    ASSERT_TRUE(vtest::SetDemoStartSky(Dir(), [](datagen::ScnInfoRow& r) {
        NoWeather(r);
        r.dayLevel = r.nightLevel = 15;
    }, &error)) << error;
    Replay({kThrust[1]});
    const vtest::RgbImage full = FrameAt(kThrust[1]);
    int hx = 0, hy = 0;
    ASSERT_TRUE(play_figure::TunicFeet(full, 160, 90, 480, 340, &hx, &hy));
    // The tables are built for this test and freed after it, as the game's
    // tests leave them.
    struct Tables {
        Tables() {
            FreeColorTables();
            BuildColorTables(kFormat565);
        }
        ~Tables() { FreeColorTables(); }
    } tables;
    const auto lit = [&](const uint16_t* table) {
        vtest::RgbImage f = full;
        for (int y = 0; y < 480 - datagen::kDemoHudHeight; ++y)
            for (int x = 0; x < f.width; ++x) {
                uint8_t* c = &f.rgb[(size_t(y) * f.width + x) * 3];
                const uint16_t p = uint16_t((c[0] * 31 + 127) / 255 << 11 | (c[1] * 63 + 127) / 255 << 5 | (c[2] * 31 + 127) / 255);
                const uint16_t q = table[p];
                c[0] = uint8_t((q >> 11) * 255 / 31), c[1] = uint8_t((q >> 5 & 63) * 255 / 63), c[2] = uint8_t((q & 31) * 255 / 31);
            }
        return f;
    };
    const auto expectThrust = [&](const vtest::RgbImage& f) {
        int fx = 0, fy = 0;
        ASSERT_TRUE(play_figure::TunicFeet(f, 160, 90, 480, 340, &fx, &fy));
        EXPECT_LE(std::abs(fx - hx), 2);
        EXPECT_LE(std::abs(fy - hy), 2);
        const FigureSeen s = Figures().FindNear(f, fx, fy, 6);
        EXPECT_TRUE(play_figure::IsThrust(s)) << s.Describe();
        EXPECT_EQ(s.Facing(), kWay) << s.Describe();
        EXPECT_TRUE(vtest::HeroAtCentre(f));
    };
    for (int mode : {0, 2}) {
        BuildBrightnessTables(mode, kFormat565);
        for (int level = 0; level < 16; ++level) {
            SCOPED_TRACE("ambient mode " + std::to_string(mode) + " level " + std::to_string(level));
            expectThrust(lit(GetBrightnessTable(level)));
        }
    }
    // Only the flash is told as one, and taken off it shows the scene as
    // at full light but where it clipped.
    for (int level : {0, 7, 15}) EXPECT_FALSE(vtest::FlashLit(lit(GetBrightnessTable(level)))) << level;
    SCOPED_TRACE("the flash");
    const vtest::RgbImage flashed = lit(GetColorTable(33));
    expectThrust(flashed);
    ASSERT_TRUE(vtest::FlashLit(flashed));
    const vtest::RgbImage taken = vtest::WithoutFlash(flashed);
    long same = 0, all = 0;
    for (int y = 0; y < 480 - datagen::kDemoHudHeight; ++y)
        for (int x = 0; x < full.width; ++x) {
            const vtest::Rgb a = full.At(x, y), b = flashed.At(x, y), c = taken.At(x, y);
            if (b.r >= 250 || b.g >= 250 || b.b >= 250) continue;
            ++all;
            same += std::abs(a.r - c.r) <= 8 && std::abs(a.g - c.g) <= 8 && std::abs(a.b - c.b) <= 8;
        }
    EXPECT_GT(same * 100, all * 99) << same << " of " << all;
}

} // namespace play_figure_light
