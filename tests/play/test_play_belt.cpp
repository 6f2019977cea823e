// The head-up display's belt in the headless demo: the new hero's potions
// show in their bag picture with their key labels whole, and each of the
// keys 1 to 6 drinks from its own slot while the lone wolf bites the hero
// (his health rises at each drink; three drinks empty the slot's pile of
// three).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datagen/demo_hud.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_belt {

using playtl::At;
using playtl::StartFromTitle;

using BeltPlay = playtl::DemoFolderTest;

constexpr int kHudY = 480 - datagen::kDemoHudHeight;
const vtest::Rgb kPotion{220, 30, 40}, kLabel{255, 255, 80};

using playtl::Click;
using playtl::Key;

// Belt slot k (0-5) of the first row.
int SlotX(int k) { return datagen::kDemoHudSlots1.x + datagen::kDemoHudSlots1.w * k; }
constexpr int kSlotY = kHudY + datagen::kDemoHudSlots1.y;
int PotionPixels(const vtest::RgbImage& im, int k) { return vtest::CountPixelsNear(im, SlotX(k), kSlotY, 24, 24, kPotion, 24); }
// The filled columns of the health bar.
int Health(const vtest::RgbImage& im) {
    const vtest::Rgb red{datagen::kDemoHudHealthRgb[0], datagen::kDemoHudHealthRgb[1], datagen::kDemoHudHealthRgb[2]};
    return vtest::CountPixelsNear(im, datagen::kDemoHudHealth.x, kHudY + datagen::kDemoHudHealth.y + 2, datagen::kDemoHudHealth.w, 1, red, 16);
}

TEST_F(BeltPlay, ThePotionsShowWithWholeLabelsAndEachKeyDrinksFromItsSlotWhileTheWolfBites) {
    // A click down the path and the button held towards the lone wolf; he
    // stands where the walk ends and the wolf comes and bites. From 24 s
    // on the run's clock, bitten below half, he drinks every 3 s: three
    // times with key 1, then three with key 2, and so on to key 6.
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(4000, 120, 250) + At(5200, "frame belt.png");
    t += At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") + At(7550, "lup");
    constexpr int kFirstDrink = 24000, kDrinkEvery = 3000, kDrinks = 18;
    for (int i = 0; i < kDrinks; ++i) {
        const int ms = kFirstDrink + i * kDrinkEvery;
        t += At(ms - 40, "frame before" + std::to_string(i) + ".png");
        t += Key(ms, std::to_string(1 + i / 3));
        t += At(ms + 300, "frame after" + std::to_string(i) + ".png");
    }
    const int end = kFirstDrink + kDrinks * kDrinkEvery;
    t += At(end, "frame end.png") + At(end + 100, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Each of the six slots shows the potion's bag picture, and its label
    // stands whole over the next slot's picture: part of each of the first
    // five labels lies inside the next slot.
    const vtest::RgbImage belt = Frame("belt.png");
    int reaching = 0;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(PotionPixels(belt, k), 40);
        EXPECT_GT(vtest::CountPixelsNear(belt, SlotX(k) + 21, kSlotY, 10, 16, kLabel, 30), 4) << "its label";
        if (k < 5) reaching += vtest::CountPixelsNear(belt, SlotX(k + 1), kSlotY, 8, 16, kLabel, 30);
    }
    EXPECT_GT(reaching, 0) << "the labels' right parts lie over the next slots";
    EXPECT_EQ(Health(belt), datagen::kDemoHudHealth.w) << "unhurt before the wolf";

    // The wolf's bites took more than half his health before the first
    // drink, and its health bar shows among the nearby bars as it fights.
    const vtest::RgbImage hurt = Frame("before0.png");
    EXPECT_LT(Health(hurt), datagen::kDemoHudHealth.w / 2);
    int wolfBar = 0;
    for (int y = 8; y < 30; ++y)
        for (int x = 30; x < 140; ++x) {
            const vtest::Rgb c = hurt.At(x, y);
            wolfBar += c.r > 180 && c.g < 80 && c.b < 80;
        }
    EXPECT_GT(wolfBar, 40) << "the wolf's health bar";
    // Every drink raises the bitten hero's health; three drinks empty a
    // slot's pile: the bag's two piles fill the first two slots so emptied,
    // and from key 3 on the slot stays empty.
    for (int i = 0; i < kDrinks; ++i) {
        SCOPED_TRACE("drink " + std::to_string(i) + ", key " + std::to_string(1 + i / 3));
        const int before = Health(Frame("before" + std::to_string(i) + ".png"));
        const vtest::RgbImage after = Frame("after" + std::to_string(i) + ".png");
        EXPECT_LT(before, datagen::kDemoHudHealth.w) << "bitten since the last drink";
        EXPECT_GT(Health(after), before);
        if (i % 3 != 2) continue;
        const int k = 1 + i / 3;
        for (int s = 0; s < 6; ++s) {
            if (s >= 2 && s < k) EXPECT_EQ(PotionPixels(after, s), 0) << "slot " << s;
            else EXPECT_GT(PotionPixels(after, s), 40) << "slot " << s;
        }
    }
    // He lives through it all: no death notice, and health on the bar.
    EXPECT_EQ(run.err.find("JM show 60\n"), std::string::npos) << run.err;
    EXPECT_GT(Health(Frame("end.png")), 0);
}

}  // namespace play_belt
