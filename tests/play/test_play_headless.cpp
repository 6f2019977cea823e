// The play harness on the real executable, headless: frame captures,
// the input trace, recording and replaying a run, and random input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/random_input.h"
#include "support/test_env.h"

namespace {

using PlayRun = playtl::DemoFolderTest;

// The demo cursor's shape 1: a 16 x 16 right triangle of orange-yellow
// below and right of its hot-spot.
const vtest::Rgb kCursorFill{255, 200, 0};

TEST_F(PlayRun, FramesAtTheirTimesShowTheCursorWhereItWas) {
    const vtest::GameRun run = Run("step 2\nlimit 600000\n"
                                   "at 2000 move 200 150\nat 2100 frame shots/first.png\n"
                                   "at 2200 stroke 20 250,150 300,150 421,307\n"
                                   "at 2400 frame second.png\nat 2500 close\n");
    // Both frames are checked for the cursor fill; ExpectEndsCleanly comes first so a crashed run
    // fails before any image is read.
    ExpectEndsCleanly(run);
    ASSERT_EQ(run.pngs, (std::vector<std::string>{"second.png", "shots/first.png"}));
    const std::string first = Dir() + "shots/first.png", second = Dir() + "second.png";
    // Three points below and right of the hot-spot; in the first frame the hot-spot is the move's
    // point (200, 150), in the second it is the stroke's last point (421, 307), which the stroke
    // reached before the 2400 capture.
    for (auto [dx, dy] : {std::pair{1, 5}, {3, 10}, {7, 12}}) {
        vtest::ExpectPixelNear(first, 200 + dx, 150 + dy, kCursorFill, 24);
        vtest::ExpectPixelNear(second, 421 + dx, 307 + dy, kCursorFill, 24);
    }
    vtest::RgbImage image;
    ASSERT_TRUE(image.Load(second));
    // The 32 x 32 crop starts 10 pixels up and left of (421, 307), so it holds the cursor with
    // some background around it.
    EXPECT_TRUE(vtest::MatchesGolden(image, 411, 297, 32, 32, "title_cursor", {8, 0}));
}

TEST_F(PlayRun, TheInputPassTracesButtonEdgesWithTheirPoints) {
    const vtest::GameRun run = Run("step 2\nlimit 600000\n"
                                   "at 2000 move 320 240\nat 2000 ldown\nat 2100 lup\n"
                                   "at 2200 rdown 10 470\nat 2300 rup 12 471\n"
                                   "at 2500 close\n");
    ExpectEndsCleanly(run);
    // ldown and lup carry no point in the script, so they are traced at the last move's point
    // (320, 240); rdown and rup are traced at the points they give.
    EXPECT_EQ(run.ErrLines("input: "), (std::vector<std::string>{"input: ldown 320 240", "input: lup 320 240",
                                                                 "input: rdown 10 470", "input: rup 12 471"}));
}

TEST_F(PlayRun, ARecordedRunReplaysToTheSameLogAndLastFrame) {
    // The script holds every kind of input line the harness takes (moves, keys, text with an
    // escape and non-ASCII bytes, a stroke, buttons with and without points, activation, a key
    // tap), so that the recording is checked against each kind.
    const std::string script = "step 3\nlimit 600000\n"
                               "at 1900 move 100 100\nat 2000 keydown esc\nat 2050 keyup esc\n"
                               "at 2100 text ab\\#\xE4\xB8\xAD\nat 2200 stroke 40 110,100 140,120 180,200\n"
                               "at 2300 ldown\nat 2400 lup\nat 2450 rdown 600 20\nat 2480 rup\n"
                               "at 2500 activate 0\nat 2600 activate 1\nat 2700 key f1\nat 2800 move 333 222\n"
                               "at 3000 close\n";
    // VANTREL_RECORD writes the run's input as a record; VANTREL_FRAME_PNG saves its last frame
    // for the byte comparison below.
    const vtest::GameRun first = Run(script, {{"VANTREL_RECORD=" + Dir() + "rec.txt",
                                               "VANTREL_FRAME_PNG=" + Dir() + "first.png"}});
    ExpectEndsCleanly(first);
    const std::string rec = ReadFile(Dir() + "rec.txt");
    // The record begins with the seed, the step and the screen size. The ldown at 2300 has no
    // point of its own, so it is recorded at the stroke's end (180, 200).
    ASSERT_TRUE(vtest::LinesInOrder(rec, {"seed 20061\n", "step 3\n", "screen 1024 768\n", " keydown esc\n",
                                          " keyup esc\n", " text ab\\#\xE4\xB8\xAD\n", " ldown 180 200\n",
                                          " rdown 600 20\n", " activate 0\n", " keydown f1\n", " move 333 222\n",
                                          " close\n"}));
    // Each recorded line is stamped with a tick, so the record keeps no "at" lines from the
    // script.
    EXPECT_EQ(rec.find("\nat "), std::string::npos) << "tick lines only:\n" << rec;

    // The record is fed back in as the script, with no VANTREL_RECORD this time.
    const vtest::GameRun replay = Run(rec, {{"VANTREL_FRAME_PNG=" + Dir() + "replay.png"}});
    ExpectEndsCleanly(replay);
    EXPECT_EQ(replay.log, first.log);
    EXPECT_EQ(replay.ErrLines("input: "), first.ErrLines("input: "));
    const std::string a = ReadFile(Dir() + "first.png"), b = ReadFile(Dir() + "replay.png");
    ASSERT_FALSE(a.empty());
    // The two last frames are compared as PNG file bytes, so even one differing pixel fails the
    // test.
    EXPECT_TRUE(a == b) << "the last frames differ";
}

TEST_F(PlayRun, RandomInputAtTheTitleForAMinuteEndsCleanly) {
    vtest::RandomInputOptions o;
    // A fixed seed makes the random timeline the same on every run; it covers 1500 to 61500 ms,
    // and close comes 100 ms after that.
    o.seed = 21;
    o.startMs = 1500;
    o.durationMs = 60000;
    const std::string input = vtest::RandomInputTimeline(o);
    const vtest::GameRun run = Run("step 5\nlimit 600000\n" + input + "at 61600 close\n");
    ExpectEndsCleanly(run);
    EXPECT_TRUE(vtest::LinesInOrder(run.log, {"  StartAppEnd()\n", "End JM_BeginOut()\n", "  Other.ClearUp\n"}));
    EXPECT_FALSE(run.ErrLines("input: ldown").empty()) << "clicks reached the game";
}

TEST_F(PlayRun, AMissingTextTableIsReportedInARecordedBoxAndTheRunGoesOn) {
    // The text table is removed from the demo folder before the run starts.
    std::filesystem::remove(Dir() + "mb/Text.txt");
    const vtest::GameRun run = Run("step 5\nlimit 600000\nat 3000 close\n");
    ExpectEndsCleanly(run);
    // The missing file's full path appears in the error output.
    EXPECT_NE(run.err.find(Dir() + "mb/Text.txt\n"), std::string::npos) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.log, {"  StartAppEnd()\n", "End JM_BeginOut()\n", "  Other.ClearUp\n"}));
}

// Two minutes of a new game with the debugger output on: the title tune,
// the town's and the hero's walk play, and FFmpeg's own log says nothing
// below errors (its MP3 decoder warned once per sound played).
TEST_F(PlayRun, ANewGamesTwoMinutesPrintNoFfmpegWarning) {
    // The limit of 900000 lies well above the 125000 ms close, so the close is what ends the run.
    const vtest::GameRun run = Run("step 5\nlimit 900000\n" + playtl::StartFromTitle(2000) +
                                   playtl::Click(5000, 150, 200) + playtl::Click(20000, 500, 300) +
                                   playtl::At(125000, "close"));
    ExpectEndsCleanly(run);
    EXPECT_NE(run.log.find("BeforeStrategy() End\n"), std::string::npos) << run.log;
    EXPECT_NE(run.err.find("media: sound resampled from "), std::string::npos) << "no tune decoded";
    // Neither of these strings is the MP3 decoder's usual warning text.
    EXPECT_EQ(run.err.find("Could not update timestamps"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[mp3"), std::string::npos) << run.err;
}

} // namespace
