// What a newcomer meets in the demo, headless on the real executable: two
// minutes of a new game that wears the stick name no missing file, in no
// box and on no line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datagen/demo_items_ui.h"
#include "play/play_timeline.h"
#include "support/play.h"

namespace play_newcomer {

using playtl::At;
using playtl::Click;
using playtl::Key;
using playtl::StartFromTitle;

using NewcomerPlay = playtl::DemoFolderTest;

// The game starts at 3500 after StartFromTitle(2000).
constexpr int kInGame = 5000;

// The message boxes of a run: stderr lines "[caption] text" (FFmpeg's own
// lines, "[mp3float @ 0x...] ...", are not boxes).
std::vector<std::string> Boxes(const vtest::GameRun& run) {
    std::vector<std::string> boxes;
    for (const std::string& line : run.ErrLines("["))
        if (line.find(" @ 0x") == std::string::npos) boxes.push_back(line);
    return boxes;
}

// The stick (bag cell 2) onto the first weapon slot, confirmed.
std::string WearTheStick(int ms) {
    const int cellX = datagen::kDemoBagX + datagen::kDemoBagCellX + 24 * 2 + 12;
    const int cellY = datagen::kDemoBagY + datagen::kDemoBagCellY + 12;
    const int slotX = datagen::kDemoEquipX + 32, slotY = datagen::kDemoEquipY + 52, yesY = 128;
    return Key(ms, "b") + Click(ms + 300, cellX, cellY) +
           Click(ms + 600, datagen::kDemoBagX + 44, datagen::kDemoBagY + 17) + Click(ms + 900, slotX, slotY) +
           Click(ms + 1300, slotX, yesY) + Key(ms + 1700, "b");
}

TEST_F(NewcomerPlay, TwoMinutesOfANewGameThatWearsTheStickNameNoMissingFile) {
    std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000) + WearTheStick(kInGame);
    t += At(3500 + 120000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 85\n", "JM hide 85\n"})) << "the stick was worn\n" << run.err;
    EXPECT_EQ(Boxes(run), std::vector<std::string>{}) << run.err;
    EXPECT_EQ(run.err.find("cannot open"), std::string::npos) << run.err;
    EXPECT_EQ(run.log.find("cannot open"), std::string::npos) << run.log;
}

} // namespace play_newcomer
