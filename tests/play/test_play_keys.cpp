// Keys in the real executable, headless on the demo data: a key pressed and
// let go between two of the input pass's polls still counts once, on the
// death prompt and on the HUD's panel keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play/play_timeline.h"
#include "support/play.h"

namespace play_keys {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

using KeysPlay = playtl::DemoFolderTest;

// The second portrait's hero walks down the path towards the lone wolf and
// stands there until it kills him (well before 45 s of game time).
std::string DieToTheWolf() {
    return Click(4000, 120, 250) + At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") +
           At(7550, "lup");
}

TEST_F(KeysPlay, AKeyDownAndUpWithinOneTickCountsOnce) {
    // `key` is the down and the up in one pass of the loop, so both fall
    // between two polls of the keyboard.
    struct Case {
        const char* what;
        std::string play;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Escape on the death prompt revives", DieToTheWolf() + At(45000, "key esc") + At(50000, "close"),
         {"JM show 60\n", "prompt: revive request\n", "JM hide 60\n"}},
        {"B opens the bag and B again closes it", At(9000, "key b") + At(10000, "key b") + At(11000, "close"),
         {"JM show 20\n", "JM hide 20\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a new game of the same name: no save stands in its way.
        std::filesystem::remove_all(Dir() + "Save");
        const vtest::GameRun run = Run("step 2\nlimit 600000\n" + StartFromTitle(2000) + c.play);
        ExpectEndsCleanly(run);
        EXPECT_TRUE(vtest::LinesInOrder(run.err, c.lines)) << run.err;
    }
}

} // namespace play_keys
