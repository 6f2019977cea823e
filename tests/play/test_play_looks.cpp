// How the running demo looks to a new player, headless: a pile's count in
// the bag stands clear of the item's picture, and the wolf's portrait
// beside its bar among the nearby bars is a wolf's head.
#include <gtest/gtest.h>

#include <string>

#include "datagen/demo_hud.h"
#include "datagen/demo_items_ui.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"

namespace play_looks {

using playtl::At;
using playtl::StartFromTitle;

class LooksPlay : public playtl::DemoFolderTest {};

// The game starts at 3500.
constexpr int kInGame = 5000;

// The top left corner of bag cell i.
int CellLeft(int i) { return datagen::kDemoBagX + datagen::kDemoBagCellX + 24 * (i % 10); }
int CellTop(int i) { return datagen::kDemoBagY + datagen::kDemoBagCellY + 24 * (i / 10); }

TEST_F(LooksPlay, APilesCountInTheBagIsNotCoveredByItsPicture) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(kInGame, "keydown b") + At(kInGame + 80, "keyup b") + At(kInGame + 200, "move 100 300") +
         At(kInGame + 400, "frame bag.png") + At(kInGame + 500, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    vtest::RgbImage bag;
    ASSERT_TRUE(bag.Load(Dir() + "bag.png"));
    const vtest::Rgb potion{datagen::kDemoIconRgb[1][0], datagen::kDemoIconRgb[1][1], datagen::kDemoIconRgb[1][2]};
    // Cells 0 and 1 hold piles of three potions. The "3" is drawn at
    // (cell + 1, cell + 11) in a 12 px font: its glyph is one advance wide
    // and lies on the rows down to the cell's bottom line.
    for (int cell : {0, 1}) {
        const int x0 = CellLeft(cell) + 1, y0 = CellTop(cell) + 11;
        int ink = 0, red = 0;
        for (int y = y0; y < y0 + 12; ++y)
            for (int x = x0; x < x0 + 6; ++x) {
                ink += vtest::PixelNear(bag, x, y, vtest::Rgb{255, 255, 255}, 40);
                red += vtest::PixelNear(bag, x, y, potion, 24);
            }
        EXPECT_GT(ink, 8) << "cell " << cell << ": the count is drawn";
        EXPECT_EQ(red, 0) << "cell " << cell << ": the potion's picture runs under the count";
        // The potion is still in its cell.
        EXPECT_TRUE(vtest::PixelNear(bag, CellLeft(cell) + 14, CellTop(cell) + 14, potion, 24)) << cell;
    }
}

// The lone wolf comes and bites a hero who walked towards it: its portrait
// beside its bar in the nearby bars (top left) is a wolf's head, in the
// wolf's fur with its yellow eyes, not a plain square.
TEST_F(LooksPlay, TheWolfsPortraitAmongTheNearbyBarsIsAWolfsHead) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += playtl::Click(4000, 120, 250) + At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") +
         At(7550, "lup");
    constexpr int kFrames = 8;
    for (int i = 0; i < kFrames; ++i) t += At(12000 + 2000 * i, "frame near" + std::to_string(i) + ".png");
    t += At(12000 + 2000 * kFrames, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first slot's portrait stands at (8, 8), its bar to the right.
    constexpr int kSize = datagen::kDemoNearbyPortraitSize;
    const vtest::Rgb fur{130, 118, 104}, eye{250, 210, 60}, bar{220, 40, 40};
    int seen = 0;
    for (int i = 0; i < kFrames; ++i) {
        vtest::RgbImage near;
        ASSERT_TRUE(near.Load(Dir() + "near" + std::to_string(i) + ".png"));
        if (vtest::CountPixelsNear(near, 8 + 25, 8 + 8, 100, 6, bar, 30) < 20) continue;  // no wolf near yet
        ++seen;
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_GT(vtest::CountPixelsNear(near, 8, 8, kSize, kSize, fur, 12), 60) << "the wolf's fur";
        EXPECT_GE(vtest::CountPixelsNear(near, 8, 8, kSize, kSize, eye, 20), 2) << "its eyes";
    }
    EXPECT_GT(seen, 0) << "the wolf never showed among the nearby bars";
}

} // namespace play_looks
