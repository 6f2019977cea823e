// How the running demo looks to a new player, headless: a pile's count in
// the bag stands clear of the item's picture.
#include <gtest/gtest.h>

#include <string>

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

} // namespace play_looks
