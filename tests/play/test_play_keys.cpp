// Keys in the real executable, headless on the demo data: a key pressed and
// let go between two of the input pass's polls still counts once, on the
// death prompt and on the HUD's panel keys; keys typed into the open text
// line are the line's, not the game's.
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

TEST_F(KeysPlay, KeysTypedIntoTheOpenTextLineDoNotActInTheGame) {
    // "a z" typed as a window delivers it: each key's down, its character,
    // its up. Space is the dodge key, Z the game's other plain key.
    auto typed = [](int ms, const std::string& key, const std::string& text) {
        return At(ms, "keydown " + key) + At(ms, "text " + text) + At(ms + 60, "keyup " + key);
    };
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000) + At(6200, "move 630 300") + playtl::Key(6300, "enter") +
                    typed(6600, "a", "a") + typed(6800, "space", "\\x20") + typed(7000, "z", "z") + playtl::Key(7300, "enter");
    // The line closed, the same keys are the game's again.
    t += playtl::Key(7800, "space") + playtl::Key(8200, "z") + At(8600, "close");
    const vtest::GameRun run = Run(t);
    ExpectEndsCleanly(run);
    ASSERT_TRUE(vtest::LinesInOrder(run.err, {"JM focus 18\n", "notice: a z\n", "JM focus -\n", "CMD 17 ", "CMD 22 "}))
        << run.err;
    const size_t open = run.err.find("JM focus 18\n"), closed = run.err.find("JM focus -\n");
    const std::string whileOpen = run.err.substr(open, closed - open);
    EXPECT_EQ(whileOpen.find("CMD 17 "), std::string::npos) << whileOpen;
    EXPECT_EQ(whileOpen.find("CMD 22 "), std::string::npos) << whileOpen;
}

} // namespace play_keys
