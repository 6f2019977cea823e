// A revive in the real executable, headless on the demo data: the lone wolf
// kills the hero in "Start", Escape on the death prompt brings him back, the
// save made as he arrives again succeeds, and the title's load list loads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datagen/demo_save_panels.h"
#include "play/play_timeline.h"
#include "support/play.h"

namespace play_revive {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;
using playtl::TitleButtonY;

using RevivePlay = playtl::DemoFolderTest;

// The demo's default name of the second portrait: 苏晴.
const std::string kHeroName = "\xCB\xD5\xC7\xE7";

TEST_F(RevivePlay, TheArrivalAfterAReviveSavesAndTheSaveLoadsBack) {
    // Down the path towards the wolf, idle until it kills him (well before
    // 45 s of game time), then Escape on the prompt.
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(4000, 120, 250) + At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") +
         At(7550, "lup") + At(45000, "keydown esc") + At(45100, "keyup esc") + At(50000, "close");
    const vtest::GameRun died = Run(t);
    ExpectEndsCleanly(died);
    EXPECT_TRUE(vtest::LinesInOrder(died.err, {"JM show 60\n", "prompt: revive request\n"})) << died.err;
    EXPECT_TRUE(died.ErrLines("save: ").empty()) << died.err;
    // The first arrival's slot and the revived arrival's.
    EXPECT_TRUE(std::filesystem::exists(Dir() + "Save/" + kHeroName + ".002"));

    // The title's load button, then a double click on row 0 of the list.
    constexpr int kListX = (640 - datagen::kDemoSaveListW) / 2, kListY = (480 - datagen::kDemoSaveListH) / 2;
    const int rowX = kListX + datagen::kDemoSaveRow[0] + datagen::kDemoSaveRow[2] - 40;
    const int rowY = kListY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3] / 2;
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    t = "step 2\nlimit 600000\n" + Click(2500, tx, TitleButtonY(34)) +
        At(3100, "move " + std::to_string(rowX) + " " + std::to_string(rowY)) + At(3500, "ldown") + At(3530, "lup") +
        At(3560, "ldown") + At(3590, "lup") + At(12000, "close");
    const vtest::GameRun loaded = Run(t);
    ExpectEndsCleanly(loaded);
    EXPECT_EQ(loaded.log.find("LoadSavedGame"), std::string::npos) << loaded.log;
    EXPECT_TRUE(loaded.ErrLines("save: ").empty()) << loaded.err;
    EXPECT_TRUE(vtest::LinesInOrder(loaded.err, {"JM hide 148\n", "JM show 3\n"})) << loaded.err;
    EXPECT_EQ(loaded.err.find("JM show 60\n"), std::string::npos) << "loaded alive";
}

// A revive lays the hero down and he gets up: the fall must not leave him
// beyond harm. He leads the wolf to the revive point, dies there, comes back
// beside it and stands: its bites fell him again.
TEST_F(RevivePlay, ARevivedHeroCanBeHurtAgain) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    // Towards the wolf until it comes, back to the revive point (24, 28),
    // Escape once he fell, and stand.
    t += Click(4000, 40, 186) + Click(9000, 576, 310) + At(45000, "keydown esc") + At(45100, "keyup esc") +
         At(110000, "close");
    const vtest::GameRun run = Run(t);
    ExpectEndsCleanly(run);
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 60\n", "prompt: revive request\n", "JM show 60\n"}))
        << "he was not felled again after the revive\n"
        << run.err;
}

} // namespace play_revive
