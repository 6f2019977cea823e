#pragma once
// The game in a real window on a virtual X display: a demo folder of its
// own, its log and stderr, and waits on what it writes. For test programs
// that define VANTREL_EXE.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "datagen/demo_title.h"
#include "support/image_check.h"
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
    }
    std::string Log() { return ReadFile(Dir() + "BugLog.ini"); }
    std::string Err() { return ReadFile(Dir() + "stderr.txt"); }
    // Starts the game on `x` and returns its window ("" on failure).
    std::string StartGame(VirtualDisplay& x, ChildProcess& game, std::vector<std::string> env = {}) {
        env.insert(env.end(), {x.DisplayEnv(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VANTREL_AUDIO=null",
                               "VANTREL_DEBUG=1", "VANTREL_HOME=" + Dir()});
        m_SeenDown = 0;  // a new stderr file
        if (!game.Start({VANTREL_EXE}, ChildEnvironment(env), "/dev/null", Dir() + "stderr.txt")) return "";
        return x.WaitForWindow("^vantrel$", 30000);
    }
    bool WaitForTitle() {
        return WaitFor([&] { return Log().find("End JM_BeginOut()\n") != std::string::npos; }, 30000);
    }
    // The 640 x 480 frame on a 1280 x 1024 display: twice, bars of 32 above
    // and below.
    static int FrameX(int v) { return 2 * v + 1; }
    static int FrameY(int v) { return 32 + 2 * v + 1; }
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
    bool CursorAt(VirtualDisplay& x, int fx, int fy) {
        RgbImage shot;
        if (!x.Screenshot(&shot)) return false;
        const Rgb c = shot.At(FrameX(fx + 4), FrameY(fy + 11));
        return c.r >= 100 && c.g * 100 >= c.r * 60 && c.g * 100 <= c.r * 90 && c.b * 4 < c.r;
    }
    // A press and a release at a frame point on a 1280 x 1024 display. The
    // game reads the pointer and the button once per logic tick, and a busy
    // machine may run none for a while: the pointer goes there and the
    // press waits until the game draws its cursor there; each half is held
    // until the input pass saw it ("input: ldown fx fy", "input: lup" on the
    // debugger output after the last press this test saw). Where the game
    // draws something over its cursor (an item carried on it), `cursorShows`
    // false waits a moment instead.
    bool ClickFrame(VirtualDisplay& x, int fx, int fy, bool cursorShows = true) {
        const std::string point = std::to_string(fx) + " " + std::to_string(fy);
        if (!x.Xdotool({"mousemove", std::to_string(FrameX(fx)), std::to_string(FrameY(fy))})) return false;
        if (!cursorShows) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (cursorShows && !WaitFor([&] { return CursorAt(x, fx, fy); }, 20000)) return false;
        if (!x.Xdotool({"mousedown", "1"})) return false;
        const std::string down = "input: ldown " + point + "\n";
        if (!WaitFor([&] { return Err().find(down, m_SeenDown) != std::string::npos; }, 20000)) return false;
        m_SeenDown = Err().find(down, m_SeenDown) + 1;
        if (!x.Xdotool({"mouseup", "1"})) return false;
        return WaitFor([&] { return Err().find("input: lup " + point + "\n", m_SeenDown) != std::string::npos; },
                       20000);
    }
    // A click at a frame point, given again (up to `tries` times) until the
    // debugger output shows `line`: a click on a role in a new game's first
    // two seconds is dropped (the hero's first walk to it waits out the
    // path search's 56 ticks), as a player's would be.
    bool ClickUntil(VirtualDisplay& x, int fx, int fy, const std::string& line, int tries = 4) {
        for (int k = 0; k < tries; ++k) {
            if (!ClickFrame(x, fx, fy)) return false;
            if (WaitFor([&] { return Err().find(line) != std::string::npos; }, 4000)) return true;
        }
        return false;
    }
    // A double click where the pointer stands (a row of the load list): each
    // half held until the game saw it, the next at once; a machine that
    // stalls past the double-click time tries again. True once the list
    // (row 148) closed.
    bool DoubleClickUntilTheListCloses(VirtualDisplay& x) {
        const auto half = [&](const char* action, const char* line) {
            if (!x.Xdotool({action, "1"})) return false;
            if (!WaitFor([&] { return Err().find(line, m_SeenDown) != std::string::npos; }, 20000)) return false;
            m_SeenDown = Err().find(line, m_SeenDown) + 1;
            return true;
        };
        for (int attempt = 0; attempt < 3 && Err().find("JM hide 148\n") == std::string::npos; ++attempt) {
            for (int k = 0; k < 2; ++k)
                if (!half("mousedown", "input: ldown") || !half("mouseup", "input: lup")) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return Err().find("JM hide 148\n") != std::string::npos;
    }
    // Where on the debugger output the next click looks for its press.
    size_t m_SeenDown = 0;
    // From the title on the screen into a new game: the new-game button,
    // the second class, the start button on the form; back once the game's
    // world is set up ("BeforeStrategy() End"). `onShown`, when given, runs
    // once the class choice ("class") and once the form ("form") shows, and
    // a false from it stops the entry.
    bool EnterGameFromTitle(VirtualDisplay& x, const std::function<bool(const std::string&)>& onShown = nullptr) {
        const auto shown = [&](const char* line, const char* stage) {
            return WaitFor([&] { return Err().find(line) != std::string::npos; }, 20000) &&
                   (!onShown || onShown(stage));
        };
        const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
        return ClickFrame(x, tx, datagen::kDemoTitleButtons[0].y + datagen::kDemoTitleButtonH / 2) &&
               shown("JM show 26\n", "class") &&
               ClickFrame(x, datagen::DemoPortraitX(1) + 48, datagen::kDemoPortraitY + 64) &&
               shown("JM show 156\n", "form") &&
               ClickFrame(x, datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12) &&
               WaitFor([&] { return Log().find("BeforeStrategy() End\n") != std::string::npos; }, 30000);
    }
    void ExpectEndsInOrder(ChildProcess& game) {
        EXPECT_EQ(game.Wait(30000), 0) << Err();
        const std::string log = Log();
        ASSERT_GE(log.size(), 11u);
        EXPECT_EQ(log.substr(log.size() - 11), "tamiro end\n") << log;
    }
};

}  // namespace vtest
