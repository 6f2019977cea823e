// The timeline forms, the player behind the headless backend, the input
// recorder and the run seed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/png.h"
#include "platform/present.h"
#include "platform/random.h"
#include "platform/recorder.h"
#include "platform/timeline.h"
#include "platform/timeline_player.h"
#include "platform/window.h"
#include "support/test_env.h"
#include "message_pump.h"

namespace {

using K = plat::TimelineEvent::Kind;

// Records a failed parse with the parser's own error text but still returns the timeline, so a
// test reports every bad line instead of stopping at the first.
plat::Timeline Parse(const std::string& text) {
    plat::Timeline t;
    std::string err;
    EXPECT_TRUE(plat::ParseTimeline(text, &t, &err)) << err;
    return t;
}

// Each word is checked twice, directly and inside an "at 5 keydown" line, so the timeline parser
// and ParseKeyName must agree. The cases show that names ignore case and that plain numbers may be
// decimal or 0x hex up to 255.
TEST(TimelineForms, KeyNamesAndNumbers) {
    const struct {
        const char* word;
        int vk;
    } cases[] = {
        {"esc", 0x1B},  {"ENTER", 0x0D}, {"space", 0x20},  {"tab", 0x09},    {"back", 0x08},  {"shift", 0x10},
        {"ctrl", 0x11}, {"alt", 0x12},   {"left", 0x25},   {"up", 0x26},     {"right", 0x27}, {"down", 0x28},
        {"f1", 0x70},   {"F12", 0x7B},   {"a", 0x41},      {"Z", 0x5A},      {"0", 0x30},     {"9", 0x39},
        {"kp0", 0x60},  {"kp9", 0x69},   {"kpplus", 0x6B}, {"kpminus", 0x6D}, {"print", 0x2C}, {"grave", 0xC0},
        {"13", 13},     {"0x41", 0x41},  {"255", 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(plat::ParseKeyName(c.word), c.vk);
        const plat::Timeline t = Parse(std::string("at 5 keydown ") + c.word);
        ASSERT_EQ(t.events.size(), 1u);
        EXPECT_EQ(t.events[0].a, c.vk);
    }
    // 0 means "no key". These are refused: F keys outside 1 to 12, a leading zero ("f01", "00"), a
    // keypad digit past 9, 256 or a negative number, a longer spelling ("escape" where only "esc"
    // is known), and the empty string.
    for (const char* bad : {"f0", "f13", "f01", "kp10", "256", "00", "escape", "-1", ""})
        EXPECT_EQ(plat::ParseKeyName(bad), 0) << bad;
    // The recorder's names read back to their codes; unnamed codes in hex.
    for (int vk = 1; vk < 256; ++vk) EXPECT_EQ(plat::ParseKeyName(plat::KeyName(vk)), vk) << vk;
    // Codes with a name come back in the lower-case form, as 0x70 gives "f1". 0xA0 has no name and
    // is written as "0x" plus upper-case hex digits, which ParseKeyName reads back.
    EXPECT_EQ(plat::KeyName(0x70), "f1");
    EXPECT_EQ(plat::KeyName(0xA0), "0xA0");
}

TEST(TimelineForms, FrameStrokeTickSeedAndTextEscapes) {
    // Traced: the stroke with step 10 becomes moves at 50, 60 and 70. "\x20a\#b\\c\x20" unescapes
    // to " a#b\c ": the escaped '#' is kept, while the unescaped "# the comment" is dropped. The
    // trailing \x20 keeps the final space. "tick 12+7" means tick 12 plus 7 ms.
    const plat::Timeline t = Parse(
        "seed 77\n"
        "at 100 frame shots/title.png\n"
        "tick 40 ldown 5 6\n"
        "tick 12 key esc\n"
        "at 50 stroke 10 1,2 3,4 -5,600\n"
        "tick 12+7 frame t12.png\n"
        "tick 12+3 lup\n"
        "at 60 text \\x20a\\#b\\\\c\\x20  # the comment\n"
        "at 60 text \xE4\xB8\xAD\n");
    EXPECT_TRUE(t.hasSeed);
    EXPECT_EQ(t.seed, 77u);
    // Six at-events: three stroke points, two texts and the frame. The four tick lines go to
    // tickEvents instead.
    ASSERT_EQ(t.events.size(), 6u);
    // Stroke points at 50, 60, 70; the texts at 60 keep their file order
    // after the stroke's point at 60.
    EXPECT_EQ(t.events[0].kind, K::Move);
    EXPECT_EQ(t.events[0].timeMs, 50u);
    EXPECT_EQ(t.events[0].a, 1);
    EXPECT_EQ(t.events[0].b, 2);
    EXPECT_EQ(t.events[1].timeMs, 60u);
    EXPECT_EQ(t.events[1].a, 3);
    EXPECT_EQ(t.events[2].kind, K::Text);
    EXPECT_EQ(t.events[2].text, " a#b\\c ");
    EXPECT_EQ(t.events[3].text, "\xE4\xB8\xAD");
    EXPECT_EQ(t.events[4].timeMs, 70u);
    EXPECT_EQ(t.events[4].a, -5);
    EXPECT_EQ(t.events[4].b, 600);
    EXPECT_EQ(t.events[5].kind, K::Frame);
    EXPECT_EQ(t.events[5].text, "shots/title.png");
    // Sorted by tick, then by the offset within the tick.
    ASSERT_EQ(t.tickEvents.size(), 4u);
    EXPECT_EQ(t.tickEvents[0].tick, 12u);
    EXPECT_EQ(t.tickEvents[0].kind, K::Key);
    EXPECT_EQ(t.tickEvents[1].kind, K::LUp);
    EXPECT_EQ(t.tickEvents[1].tickOffsetMs, 3u);
    EXPECT_EQ(t.tickEvents[2].kind, K::Frame);
    EXPECT_EQ(t.tickEvents[2].tickOffsetMs, 7u);
    EXPECT_EQ(t.tickEvents[3].tick, 40u);
    // "ldown 5 6" names a point, so hasPos is set. A bare "ldown" leaves it clear.
    EXPECT_TRUE(t.tickEvents[3].hasPos);
    // Each event keeps its line in the file (a stroke's points the stroke's)
    // and reads back as that line.
    const struct {
        // References into t: the array is only valid while t lives, which holds within this test.
        const plat::TimelineEvent& e;
        int line;
        const char* text;
    } lines[] = {
        {t.events[0], 5, "at 50 move 1 2"},  {t.events[4], 5, "at 70 move -5 600"},
        {t.events[3], 9, "at 60 text \xE4\xB8\xAD"}, {t.events[5], 2, "at 100 frame shots/title.png"},
        {t.tickEvents[0], 4, "tick 12 key esc"}, {t.tickEvents[2], 6, "tick 12+7 frame t12.png"},
        {t.tickEvents[3], 3, "tick 40 ldown 5 6"},
    };
    for (const auto& l : lines) {
        EXPECT_EQ(l.e.line, l.line) << l.text;
        EXPECT_EQ(plat::FormatTimelineLine(l.e), l.text);
    }
    // With no seed line, hasSeed stays false and seed falls back to kScriptSeed.
    EXPECT_FALSE(Parse("at 1 close\n").hasSeed);
    EXPECT_EQ(Parse("at 1 close\n").seed, plat::kScriptSeed);
}

TEST(TimelineForms, MalformedLinesAreRefusedNamingTheLine) {
    // Among the refusals: absolute frame paths or ones that climb out with "..", strokes in tick
    // lines, an empty or non-numeric tick offset, a negative seed or an extra seed argument,
    // unknown escapes, "\x" with fewer than two hex digits, a lone trailing backslash, and extra
    // words after step.
    const char* bad[] = {
        "at 10 keydown escape", "at 10 key", "at 10 frame", "at 10 frame /etc/x.png", "at 10 frame ../up.png",
        "at 10 frame a/../../b.png", "at 10 stroke", "at 10 stroke 5", "at 10 stroke 5 1,2 3",
        "at 10 stroke 5 1,2 3;4", "at 10 stroke x 1,2", "tick 5 stroke 5 1,2", "tick x close", "tick -1 close",
        "tick 5", "tick 5+ close", "tick 5+x close", "tick +3 close", "tick 5+-1 close", "seed", "seed -1", "seed 1 2", "at 10 text", "at 10 text \\q", "at 10 text ab\\x4",
        "at 10 text \\", "step 2 3", "at 010x close",
    };
    for (const char* text : bad) {
        plat::Timeline t;
        std::string err;
        EXPECT_FALSE(plat::ParseTimeline(std::string("step 2\n# fine\n") + text + "\n", &t, &err)) << text;
        EXPECT_NE(err.find("line 3"), std::string::npos) << text << ": " << err;
    }
}

// Round trip for every event kind. FormatTimelineEvent gives the text after "tick 3 ", and
// FormatTimelineLine on the parsed event must give back the whole line.
TEST(TimelineForms, FormattedEventsReadBackUnchanged) {
    std::vector<plat::TimelineEvent> events;
    auto add = [&](K kind, int a, int b, bool pos, std::string text) {
        plat::TimelineEvent e;
        e.kind = kind;
        e.a = a;
        e.b = b;
        e.hasPos = pos;
        e.text = std::move(text);
        events.push_back(e);
    };
    add(K::KeyDown, 0x1B, 0, false, "");
    add(K::KeyUp, 0xA3, 0, false, "");
    add(K::Key, '7', 0, false, "");
    // Leading and trailing spaces, '#', backslash, tab, 0x01 and 0x7F must all be escaped on
    // output to survive parsing unchanged.
    add(K::Text, 0, 0, false, " lead#and\\trail\t\x01\x7F \xE4\xB8\xAD ");
    add(K::Move, -3, 500, true, "");
    add(K::LDown, 320, 240, true, "");
    add(K::LUp, 0, 0, false, "");
    add(K::RDown, 1, 2, true, "");
    add(K::RUp, 3, 4, true, "");
    add(K::Activate, 0, 0, false, "");
    add(K::Command, 9, 0, false, "");
    add(K::Close, 0, 0, false, "");
    add(K::Jump, 5000, 0, false, "");
    add(K::Frame, 0, 0, false, "f/x.png");
    for (const plat::TimelineEvent& e : events) {
        const std::string line = "tick 3 " + plat::FormatTimelineEvent(e);
        SCOPED_TRACE(line);
        const plat::Timeline t = Parse(line);
        ASSERT_EQ(t.tickEvents.size(), 1u);
        const plat::TimelineEvent& r = t.tickEvents[0];
        EXPECT_EQ(r.kind, e.kind);
        EXPECT_EQ(r.a, e.a);
        EXPECT_EQ(r.b, e.b);
        EXPECT_EQ(r.hasPos, e.hasPos);
        EXPECT_EQ(r.text, e.text);
        EXPECT_EQ(plat::FormatTimelineLine(r), line);
    }
}

// A headless main window with a tick source the test moves.
class PlayTest : public vtest::TempDirTest {
protected:
    // The fake clock starts at 0. Input and the message queue are cleared so nothing from an
    // earlier test leaks in. The tick source reads tick_, so a test moves ticks by assigning it.
    void SetUp() override {
        vtest::TempDirTest::SetUp();
        clock_ = std::make_unique<vtest::FakeClockScope>(0);
        plat::ResetInput();
        plat::ClearMessageQueue();
        plat::SetTickSource([this] { return tick_; });
    }
    // The tick source lambda captures this, so it is cleared before the fixture goes away. The
    // presenter is cleared because some tests point it at a local object.
    void TearDown() override {
        plat::StopRecording();
        plat::DestroyWindow(window_);
        plat::ClearMessageQueue();
        plat::ResetInput();
        plat::SetTickSource(nullptr);
        plat::SetDisplayPresenter(nullptr);
        clock_.reset();
        vtest::TempDirTest::TearDown();
    }
    // The script must be installed before the window is created. The hook logs each message as
    // "message:wParam:lParam" in decimal and reports it handled.
    void Open(const std::string& script) {
        plat::UseHeadlessBackend(script);
        plat::WindowDesc d;
        window_ = plat::CreateMainWindow(d, [this](uint32_t m, uint32_t w, uint32_t l, intptr_t*) {
            seen_.push_back(std::to_string(m) + ":" + std::to_string(w) + ":" + std::to_string(l));
            return true;
        });
        ASSERT_NE(window_, nullptr);
    }
    void Drain() { vtest::DrainMessages(); }
    plat::FakeClock& Clock() { return **clock_; }
    std::unique_ptr<vtest::FakeClockScope> clock_;
    plat::Window* window_ = nullptr;
    int64_t tick_ = 0;
    std::vector<std::string> seen_;
};

TEST_F(PlayTest, TickEventsWaitForTheirTickAndAtEventsForTheirTime) {
    // "ldown" at tick 5 has no point, so it must use the cursor left by "move 7 8".
    Open("tick 3 keydown a\ntick 3 move 7 8\nat 50 keyup a\ntick 5 ldown\n");
    Drain();
    EXPECT_TRUE(seen_.empty());
    tick_ = 2;
    Drain();
    EXPECT_TRUE(seen_.empty());
    tick_ = 4;  // several ticks in one pass: everything up to 4 lands
    Drain();
    // Both tick-3 lines play once tick_ jumps to 4. The key message carries 65 (key a) and lParam
    // 1.
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0], "256:65:1");
    plat::Point p;
    plat::GetCursorPos(&p);
    EXPECT_EQ(p.x, 7);
    // At clock 50 and tick 5 in one pass, the at-line (keyup) is delivered before the tick line
    // (ldown).
    Clock().Set(50);
    tick_ = 5;
    Drain();
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(seen_[2].rfind("257:65:", 0), 0u) << "time events first";
    EXPECT_EQ(seen_[3], "513:0:" + std::to_string(plat::MakeLParam(7, 8))) << "at the cursor";
}

TEST_F(PlayTest, TickOffsetsCountFromTheFirstPassThatSawTheTick) {
    // Tick 2 is first seen at clock 100, so "2+10" is due at 110 and "2+30" at 130.
    Open("tick 2+10 keydown a\ntick 2+30 keydown b\ntick 3+5 keydown c\n");
    ASSERT_TRUE(plat::StartRecording(Dir() + "rec.txt"));
    Clock().Set(100);
    tick_ = 2;
    Drain();
    Clock().Set(109);
    Drain();
    EXPECT_TRUE(seen_.empty());
    Clock().Set(110);
    Drain();
    ASSERT_EQ(seen_.size(), 1u);
    // Tick 3 arrives before 130: b is played at once, while c's 5 ms count from this pass at clock
    // 110, so c is due at 115.
    tick_ = 3;  // the next tick came first: b is late, c waits its offset
    Drain();
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1], "256:66:1");
    Clock().Set(115);
    Drain();
    EXPECT_EQ(seen_.size(), 3u);

    plat::StopRecording();
    // Offsets are written from the pass that first saw the tick: a at 110 minus 100 = 10. b,
    // played late, is recorded as plain "tick 3".
    EXPECT_NE(ReadFile(Dir() + "rec.txt").find("tick 2+10 keydown a\ntick 3 keydown b\ntick 3+5 keydown c\n"),
              std::string::npos)
        << "the recorder writes the same form:\n" << ReadFile(Dir() + "rec.txt");
}

// The limit's close says where the replay stood: the line played last (in
// the order played, at lines before tick lines in one pass) and the first
// line in the file that still waits.
TEST_F(PlayTest, TheLimitNamesTheLastLinePlayedAndTheFirstWaiting) {
    const struct {
        const char* script;
        int64_t tick;
        const char* report;
    } cases[] = {
        {"limit 100\n\ntick 1 keydown a\n# a comment\nat 20 key b\ntick 3+5 keyup a\ntick 9 close\n", 3,
         "timeline: limit 100 ms reached at tick 3; last line played: 3 (tick 1 keydown a); 2 events still waiting, "
         "from line 6 (tick 3+5 keyup a)\n"},
        {"step 2\nat 10 key a\nlimit 100\n", 0,
         "timeline: limit 100 ms reached at tick 0; last line played: 2 (at 10 key a); nothing waits\n"},
        {"limit 100\nat 50 stroke 40 1,2 3,4 5,6\n", 7,
         "timeline: limit 100 ms reached at tick 7; last line played: 2 (at 90 move 3 4); 1 event still waiting, "
         "from line 2 (at 130 move 5 6)\n"},
        {"limit 100\ntick 200 close\nat 300 close\n", -1,
         "timeline: limit 100 ms reached; no line played; 2 events still waiting, from line 2 (tick 200 close)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A negative tick runs the case without a tick source, so the report names no tick and
        // tick lines never play.
        if (c.tick < 0) plat::SetTickSource(nullptr);
        Open(c.script);
        tick_ = c.tick;
        // The pass at 99 plays everything due. Clearing the capture then leaves only the limit's
        // report from the pass at 100.
        Clock().Set(99);
        Drain();
        plat::ClearDebugCapture();
        Clock().Set(100);
        Drain();
        EXPECT_EQ(plat::DebugCaptured(), std::vector<std::string>{c.report});
        ASSERT_FALSE(seen_.empty());
        EXPECT_EQ(seen_.back().rfind("16:", 0), 0u) << "the window is closed";
        plat::DestroyWindow(window_);
        window_ = nullptr;
        seen_.clear();
        Clock().Set(0);
    }
}

TEST_F(PlayTest, KeyDownOfAHeldKeyIsARepeat) {
    // The second keydown finds space already down. Its lParam 0x40000001 keeps the repeat count 1
    // and adds the 0x40000000 bit that the first press lacks.
    Open("at 0 keydown space\nat 1 keydown space\n");
    Drain();
    Clock().Set(1);
    Drain();
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0], "256:32:1");
    EXPECT_EQ(seen_[1], "256:32:" + std::to_string(0x40000001u));
}

TEST_F(PlayTest, FrameEventsWriteTheShownFrameUnderTheProgramFolder) {
    // Nothing is written until a frame has been presented, which is why early.png never appears.
    plat::HeadlessPresenter presenter("");
    plat::SetDisplayPresenter(&presenter);
    Open("at 0 frame early.png\nat 10 frame shots/a.png\ntick 1 frame b.png\n");
    Drain();
    EXPECT_FALSE(plat::PathExists(Dir() + "early.png")) << "nothing shown yet";
    const uint16_t pixels[2] = {0xF800, 0x001F};  // red, blue in 565
    plat::Frame f;
    f.width = 2;
    f.height = 1;
    // Two 16-bit pixels make one row, so the pitch is 4 bytes. Read back, 0xF800 gives 255,0,0 and
    // 0x001F gives 0,0,255.
    f.pitch = 4;
    f.pixels = reinterpret_cast<const uint8_t*>(pixels);
    ASSERT_TRUE(presenter.Present(f));
    Clock().Set(10);
    Drain();
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(plat::ReadPngRgb(Dir() + "shots/a.png", &w, &h, &rgb));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
    EXPECT_FALSE(plat::PathExists(Dir() + "b.png"));
    tick_ = 1;
    Drain();
    EXPECT_TRUE(plat::PathExists(Dir() + "b.png"));
}

TEST_F(PlayTest, RecorderWritesTickLinesWithOneMovePerTick) {
    // The header comes out as the script's seed 99, since a scripted run's seed wins over
    // RunSeed's argument, followed by the default screen 1024 768. The clock stays at 0, so the
    // closing limit is 60000.
    Open("step 4\nseed 99\n"
         "tick 0 activate 1\n"
         "tick 1 move 1 1\ntick 1 move 2 2\ntick 1 keydown a\ntick 1 move 3 3\n"  // the last point only
         "tick 2 move 5 5\ntick 2 ldown 6 6\n"  // the button carries its point
         "tick 3 text \\#\\\\x\ntick 3 keyup a\ntick 3 move 6 6\n"  // no move to where it is
         "tick 4 rdown\ntick 4 rup 9 9\ntick 4 move 10 10\n"
         "tick 6 close\n");
    plat::SRand(plat::RunSeed(5));
    const std::string file = Dir() + "rec.txt";
    ASSERT_TRUE(plat::StartRecording(file));
    // One drain per tick, 0 to 6. Tick 5 has nothing, and tick 4's bare "rdown" is recorded at the
    // cursor 6 6.
    for (tick_ = 0; tick_ <= 6; ++tick_) Drain();
    plat::StopRecording();
    EXPECT_EQ(ReadFile(file),
              "seed 99\nscreen 1024 768\n"
              "tick 0 activate 1\n"
              "tick 1 keydown a\ntick 1 move 3 3\n"
              "tick 2 ldown 6 6\n"
              "tick 3 text \\#\\\\x\ntick 3 keyup a\n"
              "tick 4 rdown 6 6\ntick 4 rup 9 9\ntick 4 move 10 10\n"
              "tick 6 close\n"
              "limit 60000\n");
}

TEST_F(PlayTest, RecordingReplaysToTheSameInput) {
    // Without a tick source the recorder stamps the clock's time.
    plat::SetTickSource(nullptr);
    // The stroke at 9 with step 2 has points at 9, 11 and 13. The recording keeps the last one as
    // "at 13 move 13 23".
    const std::string script =
        "at 3 move 10 20\nat 3 keydown shift\nat 4 text Hi \xE4\xB8\xAD\nat 6 ldown\nat 9 stroke 2 11,21 12,22 13,23\n"
        "at 20 lup\nat 20 keyup shift\nat 21 activate 0\nat 22 key f5\nat 30 close\n";
    // What the game can tell apart: the messages other than cursor moves,
    // and the input state after each pass.
    std::vector<std::vector<std::string>> runs;
    for (int round = 0; round < 2; ++round) {
        const std::string rec = Dir() + "rec" + std::to_string(round) + ".txt";
        // Round 0 plays the script and records rec0. Round 1 plays rec0 and records rec1.
        Open(round == 0 ? script : ReadFile(Dir() + "rec0.txt"));
        Clock().Set(0);
        ASSERT_TRUE(plat::StartRecording(rec));
        seen_.clear();
        // One pass per millisecond, logging the cursor and all 256 key states after each pass.
        for (uint32_t t = 0; t <= 30; ++t) {
            Clock().Set(t);
            Drain();
            plat::Point p;
            plat::GetCursorPos(&p);
            uint8_t keys[256];
            plat::GetKeyboardState(keys);
            seen_.push_back(std::to_string(t) + ": " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                            std::string(reinterpret_cast<const char*>(keys), 256));
        }
        std::erase_if(seen_, [](const std::string& s) { return s.rfind("512:", 0) == 0; });
        plat::StopRecording();
        plat::DestroyWindow(window_);
        window_ = nullptr;
        runs.push_back(seen_);
        // Input is reset so the replay starts from the same state as the first round.
        plat::ResetInput();
    }
    EXPECT_EQ(runs[0], runs[1]);
    // A recording of the replay is the recording itself.
    EXPECT_EQ(ReadFile(Dir() + "rec1.txt"), ReadFile(Dir() + "rec0.txt"));
    EXPECT_NE(ReadFile(Dir() + "rec0.txt").find("at 13 move 13 23\n"), std::string::npos)
        << ReadFile(Dir() + "rec0.txt");
}

// The recording ends with a limit a minute after its last input, on the
// replay's clock: a fake clock's own times, a real clock's counted from
// the recording's start.
TEST_F(PlayTest, TheRecordingEndsAMinuteAfterItsLastInput) {
    Open("");
    const std::string file = Dir() + "rec.txt";
    // The last input comes at 4000 on the fake clock, so the limit is 4000 + 60000 = 64000. The
    // start time of 700 is not subtracted.
    Clock().Set(700);
    ASSERT_TRUE(plat::StartRecording(file));
    Clock().Set(4000);
    plat::detail::RecordMove(5, 5);  // written at the stop, stamped when it came
    Clock().Set(9000);
    plat::StopRecording();
    const std::string fake = ReadFile(file);
    EXPECT_NE(fake.find("move 5 5\nlimit 64000\n"), std::string::npos) << fake;

    // Dropping the fake clock leaves the real one. With no input, the limit is 60000 plus the
    // short time the recording was open.
    clock_.reset();
    ASSERT_TRUE(plat::StartRecording(file));
    plat::StopRecording();
    const std::string real = ReadFile(file);
    const size_t at = real.find("\nlimit ");
    ASSERT_NE(at, std::string::npos) << real;
    const long limit = std::stol(real.substr(at + 7));
    EXPECT_GE(limit, 60000);
    EXPECT_LT(limit, 120000) << "counted from the recording's start";
}

TEST_F(PlayTest, ASignalCloseIsRecorded) {
    Open("");
    const std::string file = Dir() + "rec.txt";
    ASSERT_TRUE(plat::StartRecording(file));
    // The signal's close is recorded at the tick current when it is delivered, here 8.
    tick_ = 8;
    ASSERT_EQ(std::raise(SIGTERM), 0);
    Drain();
    // Puts the quit handlers back, as the window tests do after raising a signal.
    plat::InstallQuitSignals();
    plat::StopRecording();
    EXPECT_NE(ReadFile(file).find("tick 8 close\n"), std::string::npos) << ReadFile(file);
}

TEST(RunSeed, ScriptedRunsRepeatUnscriptedRunsTakeTheirOwn) {
    // A script without a seed line gives kScriptSeed. A seed line gives its value, which may
    // exceed the signed 32-bit range. Without a script, RunSeed returns its argument.
    plat::UseHeadlessBackend("at 1 close\n");
    EXPECT_EQ(plat::RunSeed(123), plat::kScriptSeed);
    plat::UseHeadlessBackend("seed 4000000000\n");
    EXPECT_EQ(plat::RunSeed(123), 4000000000u);
    plat::UseHeadlessBackend();
    EXPECT_EQ(plat::RunSeed(123), 123u);
}

TEST(SystemCursor, ShowCursorKeepsADisplayCount) {
    // The count starts at 0. Each hide lowers it and each show raises it, and the cursor counts as
    // shown only at 0 or above. The test ends back at 0.
    EXPECT_TRUE(plat::SystemCursorShown());
    EXPECT_EQ(plat::ShowCursor(false), -1);
    EXPECT_FALSE(plat::SystemCursorShown());
    EXPECT_EQ(plat::ShowCursor(false), -2);
    EXPECT_EQ(plat::ShowCursor(true), -1);
    EXPECT_FALSE(plat::SystemCursorShown());
    EXPECT_EQ(plat::ShowCursor(true), 0);
    EXPECT_TRUE(plat::SystemCursorShown());
}

} // namespace
