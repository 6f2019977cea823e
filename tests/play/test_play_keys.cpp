// Keys in the real executable, headless on the demo data: a key pressed and
// let go between two of the input pass's polls still counts once, on the
// death prompt and on the HUD's panel keys; keys typed into the open text
// line are the line's, not the game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datagen/demo_talk.h"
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

// Without a window manager the game still receives the keys pressed while
// it has no focus. Once the focus is back, neither such a key (N, the
// journal's) nor one held down across the change acts; an N pressed from
// then on opens the journal, once.
TEST_F(KeysPlay, KeysPressedWithoutTheFocusDoNotActWhenItComesBack) {
    struct Case {
        const char* what;
        std::string whileInactive;  // between losing the focus (5000) and gaining it (5600)
        std::string afterwards;     // once the focus is back
    };
    const Case cases[] = {
        {"tapped", playtl::Key(5200, "n"), ""},
        {"held across the change", At(5200, "keydown n"), At(6200, "keyup n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Dir() + "Save");
        const vtest::GameRun run = Run("step 2\nlimit 600000\n" + StartFromTitle(2000) + At(5000, "activate 0") +
                                       c.whileInactive + At(5600, "activate 1") + c.afterwards +
                                       playtl::Key(7000, "n") + At(8000, "close"));
        ExpectEndsCleanly(run);
        EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 99\n"})) << run.err;
        EXPECT_EQ(run.err.find("JM hide 99\n"), std::string::npos) << "the journal opened by itself";
    }
}

// A key typed as a window delivers it: its down, its character, its up.
std::string Typed(int ms, const std::string& key, const std::string& text) {
    return At(ms, "keydown " + key) + At(ms, "text " + text) + At(ms + 60, "keyup " + key);
}

TEST_F(KeysPlay, KeysTypedIntoTheOpenTextLineDoNotActInTheGame) {
    // "a z": space is the dodge key, Z the game's other plain key.
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000) + At(6200, "move 630 300") + playtl::Key(6300, "enter") +
                    Typed(6600, "a", "a") + Typed(6800, "space", "\\x20") + Typed(7000, "z", "z") + playtl::Key(7300, "enter");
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

TEST_F(KeysPlay, ADeveloperKeyTypedIntoTheOpenTextLineDoesNotActInTheGame) {
    // The developer word on; then, with the pointer on the elder, a "q"
    // typed into the line. Q alone is the developer key that makes the
    // role under the pointer the player's.
    const auto line = [](int ms, const std::string& text) {
        return playtl::Key(ms, "enter") + At(ms + 200, "text " + text) + playtl::Key(ms + 400, "enter");
    };
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000) + line(4000, std::string("`") + datagen::kDemoHiddenWord);
    t += At(4700, "move 256 100") + At(4900, "frame before.png") + playtl::Key(5000, "enter") + Typed(5300, "q", "q") +
         playtl::Key(5600, "enter") + At(6000, "frame after.png") + At(6200, "close");
    const vtest::GameRun run = Run(t);
    ExpectEndsCleanly(run);
    ASSERT_TRUE(vtest::LinesInOrder(run.err, {"JM focus 18\n", "JM focus -\n", "JM focus 18\n", "notice: q\n"})) << run.err;
    // The hero stays the player's: the view stays on him (the house by him
    // is where it was) and his record is saved at the end.
    const vtest::RgbImage before = Frame("before.png"), after = Frame("after.png");
    EXPECT_LT(vtest::CountDifferingPixels(before.Crop(325, 92, 52, 44), after.Crop(325, 92, 52, 44), 16), 20);
    EXPECT_EQ(run.err.find("no role data record"), std::string::npos) << run.err;
}

} // namespace play_keys
