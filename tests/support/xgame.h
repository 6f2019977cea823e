#pragma once
// The game in a real window on a virtual X display: a demo folder of its
// own, its log and stderr, and waits on what it writes. For test programs
// that define VANTREL_EXE.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "datagen/demo_save_panels.h"
#include "datagen/demo_title.h"
#include "support/demo_sky.h"
#include "support/hero_look.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/process.h"
#include "support/test_env.h"
#include "support/xdisplay.h"

namespace vtest {


// Polls `done` every 50 ms for up to `timeoutMs`.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The talk window's box and its lines' points, as it printed its last
// layout on the debugger output ("talk box x y w h", "talk line id x y").
struct TalkLine {
    int x = 0, y = 0;
};
struct TalkLayout {
    int bx = 0, by = 0, bw = 0, bh = 0;
    std::map<int, TalkLine> lines;
};
inline TalkLayout LastTalkLayout(const std::string& err) {
    TalkLayout out;
    const size_t at = err.rfind("talk box ");
    if (at == std::string::npos) return out;
    std::sscanf(err.c_str() + at, "talk box %d %d %d %d", &out.bx, &out.by, &out.bw, &out.bh);
    for (size_t p = err.find("talk line ", at); p != std::string::npos; p = err.find("talk line ", p + 1)) {
        int id = 0, x = 0, y = 0;
        if (std::sscanf(err.c_str() + p, "talk line %d %d %d", &id, &x, &y) == 3) out.lines[id] = {x, y};
    }
    return out;
}

class XGameTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteDemoFolder(Dir(), &error)) << error;
        // VANTREL_XRAIN: the demo scene's weather held at plain rain, whose
        // lightning flashes then come during the looks.
        if (const char* rain = std::getenv("VANTREL_XRAIN"); rain && *rain && std::string(rain) != "0") {
            ASSERT_TRUE(SetDemoStartSky(Dir(), HoldPlainRain, &error)) << error;
        }
    }
    // A failed run is kept for a look and a replay: its input record (the
    // run's seed first, then each input with the logic tick it came on), the
    // debugger output, the log and the screenshots the test saved, in
    // VANTREL_XFAILED's folder (by default "vantrel-xfailed" in the temporary
    // folder), under the test's name.
    void TearDown() override {
        // How often lightning lit the frames the held clock stood at (the
        // looks of the tests that hold it).
        const std::string err = m_Game ? Err() : std::string();
        int flashes = 0;
        for (size_t at = err.find("weather flash\n"); at != std::string::npos; at = err.find("weather flash\n", at + 1))
            ++flashes;
        if (flashes > 0) {
            std::printf("lightning flashes: %d, held steps that stood in one: %d\n", flashes, m_StepsInFlash);
            RecordProperty("lightning_flashes", flashes);
            RecordProperty("held_steps_in_flash", m_StepsInFlash);
        }
        if (HasFailure()) KeepFailedRun();
        TempDirTest::TearDown();
    }
    void KeepFailedRun() {
        namespace fs = std::filesystem;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        const char* root = std::getenv("VANTREL_XFAILED");
        const fs::path to = (root && *root ? fs::path(root) : fs::temp_directory_path() / "vantrel-xfailed") / name;
        std::error_code ec;
        fs::remove_all(to, ec);
        fs::create_directories(to, ec);
        for (const auto& e : fs::directory_iterator(Dir(), ec)) {
            const std::string file = e.path().filename().string();
            const bool kept = file == "stderr.txt" || file == "BugLog.ini" || e.path().extension() == ".png";
            if (kept && e.is_regular_file()) fs::copy_file(e.path(), to / file, fs::copy_options::overwrite_existing, ec);
        }
        if (!m_Record.empty())
            fs::copy_file(m_Record, to / fs::path(m_Record).filename(), fs::copy_options::overwrite_existing, ec);
        std::printf("kept the failed run in %s (seed and inputs: %s)\n", to.string().c_str(),
                    (to / fs::path(m_Record).filename()).string().c_str());
    }
    std::string Log() { return ReadFile(Dir() + "BugLog.ini"); }
    std::string Err() { return ReadFile(Dir() + "stderr.txt"); }
    // Starts the game on `x` and returns its window ("" on failure).
    // The game records its input (VANTREL_RECORD, "input.rec" unless `env`
    // names a file): each line carries the logic tick the game had run when
    // the input came, the test's view of the game's clock (TickNow). Its
    // sound goes to the null mixer unless `env` says otherwise
    // (ChildEnvironment).
    std::string StartGame(VirtualDisplay& x, ChildProcess& game, std::vector<std::string> env = {}) {
        const auto given = [&](const std::string& name) {
            for (const std::string& e : env)
                if (e.rfind(name + "=", 0) == 0) return e.substr(name.size() + 1);
            return std::string();
        };
        m_Record = given("VANTREL_RECORD");
        if (m_Record.empty()) {
            m_Record = Dir() + "input.rec";
            env.push_back("VANTREL_RECORD=" + m_Record);
        }
        // The clock runs free until a test holds it (HoldClock).
        m_Gate = Dir() + "clock.gate";
        m_GateCommands = 0;
        WriteFile(m_Gate, "");
        env.insert(env.end(), {x.DisplayEnv(), "SDL_VIDEODRIVER=x11", "VANTREL_DEBUG=1", "VANTREL_HOME=" + Dir(),
                               "VANTREL_CLOCK_GATE=" + m_Gate});
        m_SeenDown = 0;  // a new stderr file
        m_InFlash = false;
        m_ErrRead = 0;
        m_Game = &game;
        if (!game.Start({VANTREL_EXE}, ChildEnvironment(env), "/dev/null", Dir() + "stderr.txt")) return "";
        return x.WaitForWindow("^vantrel$", kHangGuardMs);
    }
    // Waits until `done` holds, as long as the game runs (a game that has
    // ended shows nothing more); the guard only ends a hung run.
    bool WaitShown(const std::function<bool()>& done) {
        bool ok = false;
        WaitFor([&] { return (ok = done()) || !m_Game || !m_Game->Running(); }, kHangGuardMs);
        return ok;
    }
    bool WaitForTitle() {
        return WaitShown([&] { return Log().find("End JM_BeginOut()\n") != std::string::npos; });
    }
    // Waits until the scene shows the hero at its centre (a new game's keys
    // act from then on); `screen` holds that look, `why` why a screenshot
    // failed.
    bool WaitHeroShown(VirtualDisplay& x, RgbImage& screen, std::string& why) {
        return WaitShown([&] { return x.Screenshot(&screen, &why) && HeroAtCentreOn(screen, &FrameX, &FrameY); });
    }
    // The logic tick the game has run, as it shows it: the pointer steps to
    // the frame point (fx, fy) or (fx + 8, fy), whichever it is not on, and
    // Pause (a key the game ignores) is tapped; the recorder stamps the key
    // with the tick the game had run when it came. Back once the game has
    // also drawn its cursor at the new point, so a screenshot taken next
    // shows a frame drawn after that tick. -1 on failure. (fx, fy) must lie
    // where the frame has no yellow, by default on the HUD's bar.
    int64_t TickNow(VirtualDisplay& x, int fx = 560, int fy = 452) {
        const bool second = m_TickPointSecond = !m_TickPointSecond;
        const int px = second ? fx + 8 : fx, qx = second ? fx : fx + 8;
        const int64_t tick = StampedTick(x, {"mousemove", std::to_string(FrameX(px)), std::to_string(FrameY(fy))});
        const bool stamped = tick >= 0;
        RgbImage shot;
        const bool drawn = WaitShown([&] {
            return x.Screenshot(&shot) && CursorOn(shot, px, fy) && !CursorOn(shot, qx, fy);
        });
        return stamped && drawn ? tick : -1;
    }
    // The logic tick the game had run when it read a tap of Pause (a key it
    // ignores) that follows the xdotool commands `before`, as its input
    // record stamps it; -1 on failure. Unlike TickNow it waits for no
    // frame, so a pace kept with it overshoots by a tick or two only.
    int64_t StampedTick(VirtualDisplay& x, std::vector<std::string> before = {}) {
        const size_t from = ReadFile(m_Record).size();
        before.insert(before.end(), {"key", "Pause"});
        if (!x.Xdotool(before)) return -1;
        int64_t tick = -1;
        WaitShown([&] {
            const std::string rec = ReadFile(m_Record);
            const size_t at = rec.find(" keyup ", from);
            if (at == std::string::npos) return false;
            const size_t line = rec.rfind('\n', at);
            long long t = -1;
            if (std::sscanf(rec.c_str() + (line == std::string::npos ? 0 : line + 1), "tick %lld", &t) != 1) return false;
            tick = t;
            return true;
        });
        return tick;
    }
    // Waits until the game has run `ticks` more logic ticks (TickNow's
    // point as there).
    bool WaitTicks(VirtualDisplay& x, int64_t ticks, int fx = 560, int fy = 452) {
        const int64_t start = TickNow(x, fx, fy);
        if (start < 0) return false;
        for (;;) {
            const int64_t now = TickNow(x, fx, fy);
            if (now < 0) return false;
            if (now - start >= ticks) return true;
        }
    }
    // The 640 x 480 frame on a 1280 x 1024 display: twice, bars of 32 above
    // and below.
    static int FrameX(int v) { return 2 * v + 1; }
    static int FrameY(int v) { return 32 + 2 * v + 1; }
    // A foe's bar among the nearby bars at the top left of the frame: its
    // red and the dark track beyond it, whatever its length.
    static bool NearbyBarShows(const RgbImage& s) {
        int bar = 0;
        for (int fx = 36; fx < 128; ++fx) {
            const Rgb c = s.At(FrameX(fx), FrameY(16));
            const bool red = c.r > c.g + 60 && c.r > c.b + 60;
            const bool track = std::max({c.r, c.g, c.b}) < 110 && std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 20;
            bar += red || track;
        }
        return bar >= 70;  // the name over it hides a few points
    }
    // The screen read back as the 640 x 480 frame.
    static RgbImage FrameOf(const RgbImage& screen) {
        RgbImage f;
        f.width = 640;
        f.height = 480;
        f.rgb.resize(size_t(640) * 480 * 3);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const Rgb p = screen.At(FrameX(x), FrameY(y));
                uint8_t* d = &f.rgb[(size_t(y) * 640 + size_t(x)) * 3];
                d[0] = p.r;
                d[1] = p.g;
                d[2] = p.b;
            }
        return f;
    }
    // The game has drawn its cursor (a yellow triangle below and right of
    // its point) at the frame point (fx, fy): it has seen the pointer there.
    // Its yellow, also when the brightness setting has darkened it.
    static bool CursorOn(const RgbImage& shot, int fx, int fy) {
        const Rgb c = shot.At(FrameX(fx + 4), FrameY(fy + 11));
        return c.r >= 100 && c.g * 100 >= c.r * 60 && c.g * 100 <= c.r * 90 && c.b * 4 < c.r;
    }
    bool CursorAt(VirtualDisplay& x, int fx, int fy) {
        RgbImage shot;
        return x.Screenshot(&shot) && CursorOn(shot, fx, fy);
    }
    // A press and a release at a frame point on a 1280 x 1024 display. The
    // game reads the pointer and the button once per logic tick, and a busy
    // machine may run none for a while: the pointer goes there and the
    // press waits until the game draws its cursor there; each half is held
    // until the input pass saw it ("input: ldown fx fy", "input: lup" on the
    // debugger output after the last press this test saw). Where the game
    // draws something over its cursor (an item carried on it), `cursorShows`
    // false presses at once: the server hands the game the move before the
    // press, and the input pass reads both in the same pump.
    bool ClickFrame(VirtualDisplay& x, int fx, int fy, bool cursorShows = true) {
        const std::string point = std::to_string(fx) + " " + std::to_string(fy);
        if (!x.Xdotool({"mousemove", std::to_string(FrameX(fx)), std::to_string(FrameY(fy))})) return false;
        if (cursorShows && !WaitShown([&] { return CursorAt(x, fx, fy); })) return false;
        if (!x.Xdotool({"mousedown", "1"})) return false;
        const std::string down = "input: ldown " + point + "\n";
        if (!WaitShown([&] { return Err().find(down, m_SeenDown) != std::string::npos; })) return false;
        m_SeenDown = Err().find(down, m_SeenDown) + 1;
        if (!x.Xdotool({"mouseup", "1"})) return false;
        return WaitShown([&] { return Err().find("input: lup " + point + "\n", m_SeenDown) != std::string::npos; });
    }
    // A click the game sees held for as few logic ticks as this machine
    // allows: where a held button means more than a click (on the ground it
    // walks on towards the cell under the cursor, which slides as the view
    // follows the hero), the time the test takes to release it must not
    // count. The game is stopped (SIGSTOP) the moment its input pass
    // printed the press, the release is given while it stands still, and
    // it runs on (SIGCONT) with the release already queued for its next
    // pump: a stopped game's ticks do not pile up behind the press.
    bool ClickFrameBrief(VirtualDisplay& x, ChildProcess& game, int fx, int fy) {
        const std::string point = std::to_string(fx) + " " + std::to_string(fy);
        if (!x.Xdotool({"mousemove", std::to_string(FrameX(fx)), std::to_string(FrameY(fy))})) return false;
        if (!WaitShown([&] { return CursorAt(x, fx, fy); })) return false;
        const std::string down = "input: ldown " + point + "\n";
        const std::string path = Dir() + "stderr.txt";
        const size_t from = ReadFile(path).size();
        if (!x.Xdotool({"mousedown", "1"})) return false;
        // Polled closely: each poll's delay is a tick the button stays down.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
        bool seen = false;
        while (!seen && game.Running() && std::chrono::steady_clock::now() < guard) {
            seen = ReadFile(path).find(down, from) != std::string::npos;
            if (seen) game.Signal(SIGSTOP);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const bool released = seen && x.Xdotool({"mouseup", "1"});
        game.Signal(SIGCONT);
        if (!released) return false;
        m_SeenDown = ReadFile(path).find(down, from) + 1;
        return WaitShown([&] { return Err().find("input: lup " + point + "\n", m_SeenDown) != std::string::npos; });
    }
    // The game held still (SIGSTOP) while the test looks at the screen and
    // acts on what it saw, as a player's glance that costs a real-time fight
    // no game time however slow this machine is. The X server keeps the last
    // frame for screenshots and queues the pointer and buttons; the game
    // reads them all in its first pump after Run, the move before the press.
    // A stop that outlasts the game's catch-up limit (1.5 s) is dropped from
    // its clock, not caught up: Run(true) keeps the stop that long (a look
    // that led to an act), Run(false) lets the game on at once.
    class GameStill {
    public:
        explicit GameStill(ChildProcess& game) : m_Game(game) {}
        GameStill(const GameStill&) = delete;
        GameStill& operator=(const GameStill&) = delete;
        ~GameStill() { Run(false); }
        void Stop() {
            if (m_Stopped) return;
            m_Game.Signal(SIGSTOP);
            m_Since = std::chrono::steady_clock::now();
            m_Stopped = true;
        }
        void Run(bool dropped) {
            if (!m_Stopped) return;
            if (dropped) std::this_thread::sleep_until(m_Since + std::chrono::milliseconds(kDroppedMs));
            m_Game.Signal(SIGCONT);
            m_Stopped = false;
        }
        bool Stopped() const { return m_Stopped; }

    private:
        static constexpr int kDroppedMs = 1700;  // the catch-up limit and a margin
        ChildProcess& m_Game;
        std::chrono::steady_clock::time_point m_Since;
        bool m_Stopped = false;
    };
    // A click at a frame point, given again (up to `tries` times) until the
    // debugger output shows `line`: a click on a role in a new game's first
    // two seconds is dropped (the hero's first walk to it waits out the
    // path search's 56 ticks), as a player's would be. A click is given up
    // on once the game has run 112 ticks (four seconds) after it without
    // the line, however long that takes on this machine.
    bool ClickUntil(VirtualDisplay& x, int fx, int fy, const std::string& line, int tries = 4) {
        const auto shown = [&] { return Err().find(line) != std::string::npos; };
        for (int k = 0; k < tries; ++k) {
            if (!ClickFrame(x, fx, fy)) return false;
            const int64_t clicked = TickNow(x);
            if (clicked < 0) return false;
            for (int64_t now = clicked; !shown() && now - clicked < 112;) {
                if ((now = TickNow(x)) < 0) return false;
            }
            if (shown()) return true;
        }
        return false;
    }
    // A double click where the pointer stands (a row of the load list): each
    // half held until the game saw it, the next at once; a machine that
    // stalls past the double-click time tries again (the list closes in the
    // tick that reads the second press, before the input pass reads its
    // release). True once the list (row 148) closed. The double-click time
    // is real time, so a loaded machine may miss all tries: a test that
    // must hold on one loads with the list's load button (LoadFirstRow).
    bool DoubleClickUntilTheListCloses(VirtualDisplay& x) {
        const auto half = [&](const char* action, const char* line) {
            if (!x.Xdotool({action, "1"})) return false;
            if (!WaitShown([&] { return Err().find(line, m_SeenDown) != std::string::npos; })) return false;
            m_SeenDown = Err().find(line, m_SeenDown) + 1;
            return true;
        };
        // Every press after the first is the second half of a double click.
        const auto closed = [&] { return Err().find("JM hide 148\n") != std::string::npos; };
        for (int k = 0; k < 6 && !closed(); ++k)
            if (!half("mousedown", "input: ldown") || !half("mouseup", "input: lup")) return false;
        return closed();
    }
    // The first row of the open load list (row 148) loaded as a player on
    // any machine can: a click selects it, a click on the list's load
    // button loads it. True once the list closed.
    bool LoadFirstRow(VirtualDisplay& x) {
        const int listX = datagen::kDemoSaveListX, listY = datagen::kDemoSaveListY;
        const datagen::DemoSaveButton& load = datagen::kDemoSaveButtons[1];
        return ClickFrame(x, listX + datagen::kDemoSaveRow[0] + datagen::kDemoSaveRow[2] - 40,
                          listY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3] / 2) &&
               ClickFrame(x, listX + load.x + 40, listY + datagen::kDemoSaveButtonY + 12) &&
               WaitShown([&] { return Err().find("JM hide 148\n") != std::string::npos; });
    }
    // The talk window's layout once it holds `step`'s line and stands
    // still: the box follows its speaker while the view settles, so it is
    // taken once it has not moved while the game ran 20 ticks.
    // Looks `ticks` apart (the pointer resting at (fx, fy)) until `still`
    // takes one: it gets the look it keeps to compare with (and updates it)
    // and the new frame. The kept look is the answer.
    bool WaitStillLook(VirtualDisplay& x, const std::function<bool(RgbImage& kept, const RgbImage& frame)>& still,
                       RgbImage* out, std::string* why, int64_t ticks = 4, int fx = 560, int fy = 452) {
        RgbImage kept, screen;
        return WaitShown([&] {
                   return WaitTicks(x, ticks, fx, fy) && x.Screenshot(&screen, why) && still(kept, FrameOf(screen));
               }) &&
               (*out = kept, true);
    }
    bool WaitStillTalkLayout(VirtualDisplay& x, int step, TalkLayout* out) {
        return WaitShown([&] {
            const TalkLayout a = LastTalkLayout(Err());
            if (!WaitTicks(x, 20)) return false;
            *out = LastTalkLayout(Err());
            return out->lines.count(step) && a.by == out->by && a.bx == out->bx;
        });
    }
    // The game's clock held by the test: from HoldClock on, the game's time
    // moves only by StepClock, which lets it run that many logic ticks and
    // returns once the game has run them and drawn the last (it says "clock
    // held <n> tick <t>" on its debugger output). A screenshot taken then
    // shows that tick's frame and nothing later, and input sent with
    // SendHeld reaches the tick that follows: however slow the machine, the
    // test sees and acts on the game's ticks, not on real time. The tick
    // the game stands at; -1 on failure.
    int64_t HoldClock() { return GateCommand("hold"); }
    int64_t StepClock(int ticks) { return GateCommand("step " + std::to_string(35 * ticks)); }
    // Lets the clock run free again (the game's shutdown, waits on what the
    // game shows).
    bool RunClock() {
        const std::string line = "run\n";
        ++m_GateCommands;
        return AppendToGate(line);
    }
    // xdotool commands given to the held game, back once the game has read
    // them all (a tap of Pause after them is in its input record).
    bool SendHeld(VirtualDisplay& x, const std::vector<std::string>& commands) {
        return StampedTick(x, commands) >= 0;
    }
    // Where on the debugger output the next click looks for its press.
    size_t m_SeenDown = 0;
    bool AppendToGate(const std::string& line) {
        std::FILE* f = std::fopen(m_Gate.c_str(), "ab");
        if (!f) return false;
        const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        return std::fclose(f) == 0 && ok;
    }
    int64_t GateCommand(const std::string& command) {
        ++m_GateCommands;
        if (!AppendToGate(command + "\n")) return -1;
        const std::string want = "clock held " + std::to_string(m_GateCommands) + " tick ";
        int64_t tick = -1;
        // Polled closely: a step of one tick is a few dozen milliseconds.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
        const std::string path = Dir() + "stderr.txt";
        while (tick < 0 && m_Game && m_Game->Running() && std::chrono::steady_clock::now() < guard) {
            const std::string err = ReadFrom(path, m_ErrRead);
            const size_t at = err.find(want);
            const size_t end = at == std::string::npos ? at : err.find('\n', at);
            if (end == std::string::npos) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            long long t = -1;
            if (std::sscanf(err.c_str() + at + want.size(), "%lld", &t) != 1) return -1;
            // Whether a lightning flash lights the frame it stands at: the
            // last of the weather's flash lines before it says.
            const size_t lit = err.rfind("weather flash\n", at), over = err.rfind("weather flash over\n", at);
            if (lit != std::string::npos || over != std::string::npos)
                m_InFlash = lit != std::string::npos && (over == std::string::npos || lit > over);
            m_StepsInFlash += m_InFlash;
            m_ErrRead += end;
            tick = t;
        }
        return tick;
    }
    // The file's bytes from `offset` on.
    static std::string ReadFrom(const std::string& path, size_t offset) {
        std::string out;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return out;
        if (std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0) {
            char buf[65536];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        }
        std::fclose(f);
        return out;
    }
    std::string m_Gate;
    int m_GateCommands = 0;
    bool m_InFlash = false;
    int m_StepsInFlash = 0;
    size_t m_ErrRead = 0;
    // The game StartGame started, its input record and where TickNow's
    // pointer stands.
    ChildProcess* m_Game = nullptr;
    std::string m_Record;
    bool m_TickPointSecond = false;
    // From the title on the screen into a new game: the new-game button,
    // the second class, the start button on the form; back once the game's
    // world is set up ("BeforeStrategy() End"). `onShown`, when given, runs
    // once the class choice ("class") and once the form ("form") shows, and
    // a false from it stops the entry.
    bool EnterGameFromTitle(VirtualDisplay& x, const std::function<bool(const std::string&)>& onShown = nullptr) {
        const auto shown = [&](const char* line, const char* stage) {
            return WaitShown([&] { return Err().find(line) != std::string::npos; }) &&
                   (!onShown || onShown(stage));
        };
        const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
        return ClickFrame(x, tx, datagen::kDemoTitleButtons[0].y + datagen::kDemoTitleButtonH / 2) &&
               shown("JM show 26\n", "class") &&
               ClickFrame(x, datagen::DemoPortraitX(1) + 48, datagen::kDemoPortraitY + 64) &&
               shown("JM show 156\n", "form") &&
               ClickFrame(x, datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12) &&
               WaitShown([&] { return Log().find("BeforeStrategy() End\n") != std::string::npos; });
    }
    void ExpectEndsInOrder(ChildProcess& game) {
        EXPECT_EQ(game.Wait(kHangGuardMs), 0) << Err();
        const std::string log = Log();
        ASSERT_GE(log.size(), 11u);
        EXPECT_EQ(log.substr(log.size() - 11), "tamiro end\n") << log;
    }
};

}  // namespace vtest

// In the body of an XGameTest's test: `game`, the game started on `x`, a
// new virtual display of `width` x `height`, and shown its title.
#define VTEST_XGAME_AT_TITLE(x, game, width, height)            \
    VTEST_VIRTUAL_DISPLAY(x, width, height);                    \
    ::vtest::ChildProcess game;                                 \
    ASSERT_FALSE(StartGame(*x, game).empty()) << Err();         \
    ASSERT_TRUE(WaitForTitle()) << Log()
// The same on 1280 x 1024 (the 640 x 480 frame twice, bars of 32 above and
// below), gone on from the title into a new game (EnterGameFromTitle).
#define VTEST_XGAME_IN_NEW_GAME(x, game)                        \
    VTEST_XGAME_AT_TITLE(x, game, 1280, 1024);                  \
    ASSERT_TRUE(EnterGameFromTitle(*x)) << Log() << Err()

