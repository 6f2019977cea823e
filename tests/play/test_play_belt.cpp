// The head-up display's belt in the headless demo: the new hero's potions
// show in their bag picture with their key labels whole, and each of the
// keys 1 to 6 drinks from its own slot while the lone wolf bites the hero
// (his health rises at each drink; three drinks empty the slot's pile of
// three). With fewer herbs, an empty slot shows only its empty cell.
#include <gtest/gtest.h>

#include <fstream>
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

// A hero who carries two piles of herbs: they fill belt slots 1 and 2, and
// slots 3 to 6 are empty. An empty slot shows its empty cell (no potion,
// no key label); a filled one its potion and its key. The special row
// likewise: F1 holds the arrows, F2 to F6 are empty cells.
TEST_F(BeltPlay, AnEmptySlotShowsItsEmptyCellAndAFilledOneItsItemAndKey) {
    const std::string init = Dir() + "mb/Player/init.txt";
    std::string table = vtest::ReadWholeFile(init);
    const std::string sevenPiles = "10*3*10*3*10*3*10*3*10*3*10*3*10*3*";
    size_t at = 0;
    int changed = 0;
    while ((at = table.find(sevenPiles, at)) != std::string::npos) {
        table.replace(at, sevenPiles.size(), "10*3*");
        at += 5;
        ++changed;
    }
    ASSERT_GT(changed, 0) << "the demo's classes carry seven more piles of herbs";
    {
        std::ofstream out(init, std::ios::binary | std::ios::trunc);
        out << table;
    }
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(5000, "move 320 200") + At(5200, "frame belt.png") + At(5300, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const vtest::RgbImage belt = Frame("belt.png");
    const vtest::Rgb edge = playtl::Of(datagen::kDemoHudSlotRgb[0]), inside = playtl::Of(datagen::kDemoHudSlotRgb[1]);
    // Slot k: 0-5 the belt, 6-11 the special row.
    const auto slotX = [](int k) { return datagen::kDemoHudSlots1.x + datagen::kDemoHudSlots1.w * (k % 6); };
    const auto slotY = [](int k) { return kHudY + (k < 6 ? datagen::kDemoHudSlots1.y : datagen::kDemoHudSlots2.y); };
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const int x = slotX(k), y = slotY(k);
        // The key label of the slot before reaches over this one's left
        // part: look right of it.
        const int inner = vtest::CountPixelsNear(belt, x + 6, y + 1, 17, 22, inside, 10);
        const int label = vtest::CountPixelsNear(belt, x + 6, y, 18, 24, kLabel, 30);
        const bool filled = k < 2 || k == 6;
        if (filled) {
            EXPECT_GT(vtest::CountPixelsNear(belt, x + 21, y, 10, 16, kLabel, 30), 4) << "its key";
            if (k < 2) {
                EXPECT_GT(PotionPixels(belt, k), 40);
            } else {
                EXPECT_LT(inner, 17 * 22 - 40) << "the arrows";
            }
        } else {
            if (k < 6) {
                EXPECT_EQ(PotionPixels(belt, k), 0);
            }
            EXPECT_EQ(label, 0) << "an empty slot has no key label";
            EXPECT_EQ(inner, 17 * 22) << "the empty cell's inside";
            EXPECT_EQ(vtest::CountPixelsNear(belt, x + 6, y, 17, 1, edge, 10), 17) << "its edge";
        }
    }
}

}  // namespace play_belt
