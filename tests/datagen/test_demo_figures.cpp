// The demo's figures as the art generator draws them: the hero's blow swings
// the blade through it in each of the eight ways, and the roaming guard's
// look shares nothing with the hero's tunic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datagen/demo_role_sprite.h"
#include "datagen/image_encoder.h"

namespace {

struct Rgb8 {
    int r, g, b;
};
Rgb8 Of(uint16_t c) { return {((c >> 11) & 31) * 255 / 31, ((c >> 5) & 63) * 255 / 63, (c & 31) * 255 / 31}; }

// The blade's light steel: bright and nearly grey (no skin, hilt or tunic).
struct Blade {
    int n = 0;
    double x = 0, y = 0;
};
Blade BladeOf(const datagen::ImageFrame& f) {
    Blade b;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const uint16_t p = f.pixels[size_t(y) * f.width + x];
            if (p == datagen::kKey565) continue;
            const Rgb8 c = Of(p);
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            if (lo > 140 && hi - lo < 45) b.x += x, b.y += y, ++b.n;
        }
    if (b.n) b.x /= b.n, b.y /= b.n;
    return b;
}

// A still frame of the lunge read as a step: the sword stayed raised as in
// the frame before. Each way, the blade shows on the blow's frame and has
// moved well away from where it was wound up, and on again after.
TEST(DemoHeroFigure, TheBladeSwingsThroughTheBlowEachWay) {
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE("way " + std::to_string(d));
        const std::vector<datagen::ImageFrame> f = datagen::DemoHeroSequencePictures(datagen::kDemoHeroAttackAnim + d);
        ASSERT_EQ(f.size(), 3u);
        const Blade up = BladeOf(f[0]), blow = BladeOf(f[1]), after = BladeOf(f[2]);
        ASSERT_GE(blow.n, 6) << "no blade on the blow";
        const auto apart = [](const Blade& a, const Blade& b) { return a.n == 0 || std::hypot(a.x - b.x, a.y - b.y) >= 6; };
        EXPECT_TRUE(apart(up, blow)) << "the blade stays where it was wound up: " << up.x << "," << up.y;
        EXPECT_TRUE(apart(after, blow)) << "the blade stops on the blow: " << after.x << "," << after.y;
    }
}

// The play tests find the hero by his blue tunic (a blue over 150 with red
// under 100 and green under 120): the guard shows none of it in any frame
// of any of his sequences, where the hero shows it in every one.
TEST(DemoHeroFigure, TheRoamingGuardShowsNoneOfTheHerosTunic) {
    const auto tunic = [](const datagen::ImageFrame& f) {
        int n = 0;
        for (uint16_t p : f.pixels) {
            if (p == datagen::kKey565) continue;
            const Rgb8 c = Of(p);
            n += c.b > 150 && c.r < 100 && c.g < 120;
        }
        return n;
    };
    for (int32_t seq = datagen::kDemoHeroStandAnim; seq < datagen::kDemoHeroAttackAnim + 8; ++seq) {
        SCOPED_TRACE("sequence " + std::to_string(seq));
        const std::vector<datagen::ImageFrame> guard = datagen::DemoRoamerSequencePictures(seq);
        const std::vector<datagen::ImageFrame> hero = datagen::DemoHeroSequencePictures(seq);
        ASSERT_EQ(guard.size(), hero.size());
        for (size_t i = 0; i < guard.size(); ++i) {
            EXPECT_EQ(tunic(guard[i]), 0) << "frame " << i;
            EXPECT_GE(tunic(hero[i]), 10) << "frame " << i;
        }
    }
}

} // namespace
