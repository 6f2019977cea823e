// The head-up display's belt in the headless demo: the new hero's potions
// show in their bag picture with their key labels whole, and each of the
// keys 1 to 6 drinks from its own slot (a hurt hero's health rises; three
// drinks empty the slot's pile of three).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datagen/demo_hud.h"
#include "datagen/demo_talk.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_belt {

using playtl::At;
using playtl::StartFromTitle;

using BeltPlay = playtl::DemoFolderTest;

constexpr int kInGame = 5000;
constexpr int kHudY = 480 - datagen::kDemoHudHeight;
const vtest::Rgb kPotion{220, 30, 40}, kLabel{255, 255, 80};

using playtl::Key;
// A line typed into the input line.
std::string Line(int ms, const std::string& text) {
    return Key(ms, "enter") + At(ms + 200, "text " + text) + Key(ms + 400, "enter");
}

// Belt slot k (0-5) of the first row.
int SlotX(int k) { return datagen::kDemoHudSlots1.x + datagen::kDemoHudSlots1.w * k; }
constexpr int kSlotY = kHudY + datagen::kDemoHudSlots1.y;
int PotionPixels(const vtest::RgbImage& im, int k) { return vtest::CountPixelsNear(im, SlotX(k), kSlotY, 24, 24, kPotion, 24); }
// The filled columns of the health bar.
int Health(const vtest::RgbImage& im) {
    const vtest::Rgb red{datagen::kDemoHudHealthRgb[0], datagen::kDemoHudHealthRgb[1], datagen::kDemoHudHealthRgb[2]};
    return vtest::CountPixelsNear(im, datagen::kDemoHudHealth.x, kHudY + datagen::kDemoHudHealth.y + 2, datagen::kDemoHudHealth.w, 1, red, 16);
}

TEST_F(BeltPlay, ThePotionsShowWithWholeLabelsAndEachKeyDrinksFromItsSlot) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(kInGame, "move 320 200") + At(kInGame + 200, "frame belt.png");
    t += Line(kInGame + 300, std::string("`") + datagen::kDemoHiddenWord);
    int ms = kInGame + 1000;
    for (int k = 1; k <= 6; ++k) {
        for (int j = 0; j < 3; ++j) {
            t += Line(ms, "`ATB HP -50%");
            if (k == 1 && j == 0) t += At(ms + 500, "frame hurt.png");
            t += Key(ms + 600, std::to_string(k));
            if (k == 1 && j == 0) t += At(ms + 800, "frame drunk.png");
            ms += 1000;
        }
        t += At(ms, "frame emptied" + std::to_string(k) + ".png");
        ms += 100;
    }
    t += At(ms + 100, "close");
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

    // Key 1 drinks: the hurt hero's health rises. (Later drinks overlap the
    // earlier ones' health coming in, and the wolves' fight, won meanwhile,
    // heals him at his new level.)
    const int hurt = Health(Frame("hurt.png"));
    EXPECT_LT(hurt, datagen::kDemoHudHealth.w);
    EXPECT_GT(Health(Frame("drunk.png")), hurt);
    // Three drinks empty a slot's pile: the bag's two piles fill the first
    // two slots so emptied, and from key 3 on the slot stays empty.
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const vtest::RgbImage im = Frame("emptied" + std::to_string(k) + ".png");
        for (int s = 0; s < 6; ++s) {
            if (s >= 2 && s < k) EXPECT_EQ(PotionPixels(im, s), 0) << "slot " << s;
            else EXPECT_GT(PotionPixels(im, s), 40) << "slot " << s;
        }
    }
}

}  // namespace play_belt
