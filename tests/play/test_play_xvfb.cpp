// The real window under a virtual X display, driven like a player drives
// it: the window covers the screen, a click at the screen's centre reaches
// the frame's centre, the game's own cursor is drawn there and the
// system's is not, SIGTERM, a window manager's close, a destroyed window
// and a killed X client all end the run in order, and an error box is a
// real modal box that a key dismisses.
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datagen/demo_character.h"
#include "datagen/demo_ui.h"
#include "support/play.h"
#include "support/xgame.h"

namespace {

class XPlay : public vtest::XGameTest {};
class XWindowKills : public vtest::XGameTest {};

// A fresh minimal machine starts the tests with no locale at all: the
// programs they start still type and read UTF-8 (xdotool refused the
// Chinese name, and the whole-path run stopped at its form).
TEST(XLocale, ProgramsATestStartsTypeChineseWhateverTheCallersLocale) {
    struct NoLocale {
        std::vector<std::pair<std::string, std::string>> saved;
        NoLocale() {
            for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE"}) {
                if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
                unsetenv(name);
            }
        }
        ~NoLocale() {
            for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
        }
    } noLocale;
    VTEST_VIRTUAL_DISPLAY(x, 320, 240);
    // "中文名", typed with no window focused: only the text's decoding can fail.
    std::string out;
    EXPECT_TRUE(x->Xdotool({"type", "\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d"}, &out)) << out;
}

TEST_F(XPlay, ScreenSizedWindowTakesAClickAtTheFrameCentreAndEndsOnSigterm) {
    VTEST_VIRTUAL_DISPLAY(x, 1024, 768);
    vtest::ChildProcess game;
    const std::string window = StartGame(*x, game, {"VANTREL_RECORD=" + Dir() + "rec.txt"});
    ASSERT_FALSE(window.empty()) << Err();
    ASSERT_TRUE(WaitForTitle()) << Log();

    std::string geometry;
    ASSERT_TRUE(x->Xdotool({"getwindowgeometry", window}, &geometry));
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Position:"), "Position: %d,%d", &wx, &wy), 2) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Geometry:"), "Geometry: %dx%d", &ww, &wh), 2) << geometry;
    // The window covers the screen; the 640 x 480 title frame fills it with
    // its aspect kept (1.6 times, no bars at 1024 x 768).
    EXPECT_EQ(ww, 1024);
    EXPECT_EQ(wh, 768);
    // The screen point of the frame point, from the window as it is.
    const double scale = std::min(ww / 640.0, wh / 480.0);
    const int left = wx + static_cast<int>((ww - 640 * scale) / 2), top = wy + static_cast<int>((wh - 480 * scale) / 2);
    const int fx = static_cast<int>((512 - left) / scale), fy = static_cast<int>((384 - top) / scale);
    const std::string point = std::to_string(fx) + " " + std::to_string(fy);

    // Held until the input pass has seen it: it polls the button once per
    // logic tick, and a busy machine may run none for a while.
    ASSERT_TRUE(x->Xdotool({"mousemove", "512", "384"}));
    ASSERT_TRUE(x->Xdotool({"mousedown", "1"}));
    EXPECT_TRUE(WaitShown([&] { return Err().find("input: ldown " + point + "\n") != std::string::npos; }))
        << Err();
    ASSERT_TRUE(x->Xdotool({"mouseup", "1"}));
    EXPECT_TRUE(WaitShown([&] { return Err().find("input: lup " + point + "\n") != std::string::npos; }))
        << Err();

    // The game's cursor (a yellow triangle below and right of its point),
    // scaled with the frame, once the game has drawn it there, alone: the
    // server's cursor over the window is blank.
    vtest::RgbImage screen;
    std::string why;
    int systemCursorPixels = -1;
    const auto cursorDrawn = [&] {
        if (!x->ScreenshotWithCursor(&screen, &systemCursorPixels, &why)) return false;
        for (auto [dx, dy] : {std::pair{2, 9}, {4, 11}, {6, 13}}) {
            if (!vtest::PixelNear(screen, left + static_cast<int>((fx + dx + 0.5) * scale),
                                  top + static_cast<int>((fy + dy + 0.5) * scale), vtest::Rgb{255, 200, 0}, 40))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitShown(cursorDrawn)) << why;
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    EXPECT_EQ(systemCursorPixels, 0) << "the system cursor shows beside the game's";

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);

    // What was played by hand replays headless: the click lands on the
    // same point and the close (the signal) ends the replay.
    const std::string rec = ReadFile(Dir() + "rec.txt");
    EXPECT_TRUE(vtest::LinesInOrder(rec, {"seed ", "screen 1024 768\n", " ldown " + point + "\n",
                                          " lup " + point + "\n", " close\n"}));
    const vtest::GameRun replay = vtest::RunGame(VANTREL_EXE, Dir(), rec);
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.ErrLines("input: "),
              (std::vector<std::string>{"input: ldown " + point, "input: lup " + point}));
}

TEST_F(XPlay, AMissingTextTableShowsAModalBoxThatAKeyDismissesThenAWindowManagerCloseEnds) {
    VTEST_VIRTUAL_DISPLAY(x, 1024, 768);
    std::filesystem::remove(Dir() + "mb/Text.txt");
    vtest::ChildProcess game;
    const std::string window = StartGame(*x, game);
    ASSERT_FALSE(window.empty()) << Err();
    const std::string box = x->WaitForTransient(window, vtest::kHangGuardMs);
    ASSERT_FALSE(box.empty()) << Err();
    // Its one button reads 确定, the system's own: a label of two full-width
    // glyphs, wider and taller than "OK" (in SDL's box colours: the button's
    // face, the text on it).
    std::string geometry;
    ASSERT_TRUE(x->Xdotool({"getwindowgeometry", box}, &geometry));
    int bx = 0, by = 0, bw = 0, bh = 0;
    ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Position:"), "Position: %d,%d", &bx, &by), 2) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Geometry:"), "Geometry: %dx%d", &bw, &bh), 2) << geometry;
    vtest::RgbImage screen;
    std::string why;
    const auto bounds = [&](int x0, int y0, int x1, int y1, vtest::Rgb colour, int tolerance, int* out) {
        out[0] = x1, out[1] = y1, out[2] = x0 - 1, out[3] = y0 - 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (const vtest::Rgb c = screen.At(x, y); std::abs(c.r - colour.r) <= tolerance &&
                                                          std::abs(c.g - colour.g) <= tolerance &&
                                                          std::abs(c.b - colour.b) <= tolerance) {
                    out[0] = std::min(out[0], x), out[1] = std::min(out[1], y);
                    out[2] = std::max(out[2], x), out[3] = std::max(out[3], y);
                }
        return out[2] >= out[0];
    };
    int face[4] = {}, label[4] = {};
    const auto labelShown = [&] {
        return x->Screenshot(&screen, &why) && bounds(bx, by, bx + bw - 1, by + bh - 1, {105, 102, 99}, 4, face) &&
               bounds(face[0], face[1], face[2], face[3], {209, 207, 205}, 40, label);
    };
    ASSERT_TRUE(WaitShown(labelShown)) << why;
    if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) screen.Save(std::string(keep) + "/box.png");
    EXPECT_GE(label[2] - label[0] + 1, 24) << "the label is as narrow as \"OK\"";
    EXPECT_GE(label[3] - label[1] + 1, 14) << "the label is as low as \"OK\"";
    // The box holds the start-up until it is answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Log().find("StartAppEnd"), std::string::npos) << Log();
    EXPECT_NE(Err().find(Dir() + "mb/Text.txt\n"), std::string::npos) << Err();
    ASSERT_TRUE(x->Xdotool({"windowfocus", box, "key", "Return"}));
    ASSERT_TRUE(WaitForTitle()) << Log();
    // The box gave the focus back to the game as it closed (with no window
    // manager nobody else does, and the game sat inactive, drawing nothing
    // and taking no input, until it was clicked into focus).
    const auto focused = [&] {
        std::string out;
        return x->Xdotool({"getwindowfocus"}, &out) && out.substr(0, out.find('\n')) == window;
    };
    EXPECT_TRUE(WaitShown(focused)) << "the game's window did not get the focus back";

    ASSERT_TRUE(x->CloseLikeWindowManager(window));
    ExpectEndsInOrder(game);
    EXPECT_TRUE(vtest::LinesInOrder(Log(), {"  StartAppEnd()\n", "End JM_BeginOut()\n", "  Other.ClearUp\n"}));
}

TEST_F(XPlay, AWindowDestroyedOrAClientKilledFromOutsideEndsInOrder) {
    VTEST_VIRTUAL_DISPLAY(x, 1024, 768);
    // windowclose destroys the window; windowkill cuts the game's X
    // connection, as xkill does.
    const struct {
        const char* command;
        const char* says;
    } cases[] = {{"windowclose", "the window was destroyed from outside; closing\n"},
                 {"windowkill", "vantrel: the connection to the X display was lost; closing\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        vtest::ChildProcess game;
        const std::string window = StartGame(*x, game);
        ASSERT_FALSE(window.empty()) << Err();
        ASSERT_TRUE(WaitForTitle()) << Log();
        ASSERT_TRUE(x->Xdotool({c.command, window}));
        ExpectEndsInOrder(game);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
        EXPECT_EQ(Err().find("XIO"), std::string::npos) << Err();
        std::filesystem::remove(Dir() + "BugLog.ini");
    }
}

// Without the focus the game is inactive and draws nothing. Another
// program's window that takes the focus and is then moved over the game and
// hidden must leave the game's last frame on the screen (the game showed
// the other window's leftovers, or an older picture, until it got the focus
// back); with the focus back it draws on. The clicks on the inactive game
// mark what it has read: each lands in its input record, after the
// uncovering it read before them.
TEST_F(XPlay, AWindowDrawnOverWhileInactiveKeepsShowingItsLastFrame) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    vtest::RgbImage screen;
    std::string why;
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why << Err();
    const auto recorded = [&](const std::string& line) {
        return WaitShown([&] { return ReadFile(m_Record).find(line) != std::string::npos; });
    };
    const auto clickInactive = [&](int fx, int fy) {
        return x->Xdotool({"mousemove", std::to_string(FrameX(fx)), std::to_string(FrameY(fy)), "click", "1"}) &&
               recorded(" lup " + std::to_string(fx) + " " + std::to_string(fy) + "\n");
    };
    const auto differing = [](const vtest::RgbImage& a, const vtest::RgbImage& b) {
        int n = 0;
        for (size_t k = 0; k < a.rgb.size(); k += 3) n += std::memcmp(&a.rgb[k], &b.rgb[k], 3) != 0;
        return n;
    };

    // It takes the focus from the bar above the frame, covering nothing.
    ASSERT_TRUE(x->ShowOtherWindow(0, 0, 64, 16));
    ASSERT_TRUE(recorded(" activate 0\n")) << ReadFile(m_Record);
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    const vtest::RgbImage last = FrameOf(screen);
    ASSERT_TRUE(clickInactive(560, 452)) << ReadFile(m_Record);
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    EXPECT_EQ(differing(last, FrameOf(screen)), 0) << "the inactive game drew (its cursor moved)";

    // Over the scene and the HUD's left half, then hidden.
    ASSERT_TRUE(x->ShowOtherWindow(FrameX(100), FrameY(100), 2 * 300, 2 * 360));
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    ASSERT_TRUE(vtest::PixelNear(screen, FrameX(250), FrameY(250), {255, 255, 255}, 0)) << "not drawn over";
    ASSERT_TRUE(x->HideOtherWindow());
    ASSERT_TRUE(clickInactive(568, 452)) << ReadFile(m_Record);
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    EXPECT_EQ(differing(last, FrameOf(screen)), 0) << "the uncovered window does not show the last frame";
    if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) {
        last.Save(std::string(keep) + "/inactive-last.png");
        FrameOf(screen).Save(std::string(keep) + "/inactive-uncovered.png");
    }

    // The focus back: the game draws its cursor where the pointer is. (A
    // game in play names its window so.)
    const std::string window = x->WaitForWindow("^VantrelServer$", vtest::kHangGuardMs);
    ASSERT_TRUE(x->Xdotool({"windowfocus", window}));
    ASSERT_TRUE(recorded(" activate 1\n")) << ReadFile(m_Record);
    EXPECT_TRUE(WaitShown([&] { return CursorAt(*x, 568, 452); })) << "no frame after the focus came back";
}

// Without a window manager the game still receives keys while it has no
// focus: another program's window took the focus and went, the focus fell
// back to the screen, and the screen's keys go to the window under the
// pointer. An N pressed then does not open the journal once the game has
// the focus again (it opened by itself). Nor does an N pressed while another
// window has the focus and held while the game gets it back (X's autorepeat
// of it then reaches the game as a fresh press, and it opened at once); once
// released, an N pressed with the focus does.
TEST_F(XPlay, AKeyPressedWithoutTheFocusDoesNotActWhenTheFocusComesBack) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    vtest::RgbImage screen;
    std::string why;
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why << Err();
    size_t from = 0;
    const auto recorded = [&](const std::string& line) {
        const bool seen = WaitShown([&] { return ReadFile(m_Record).find(line, from) != std::string::npos; });
        if (seen) from = ReadFile(m_Record).find(line, from) + line.size();
        return seen;
    };
    const int jx = FrameX(datagen::kDemoJournalX + 4), jy = FrameY(datagen::kDemoJournalY + 300);
    const vtest::Rgb journalBody{60, 50, 30};
    const auto keep = [&](const char* name) {
        if (const char* dir = std::getenv("VANTREL_XPATH_PNG")) screen.Save(std::string(dir) + "/" + name);
    };

    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(FrameX(560)), std::to_string(FrameY(452))}));
    from = ReadFile(m_Record).size();
    ASSERT_TRUE(x->ShowOtherWindow(0, 0, 64, 16));
    ASSERT_TRUE(recorded(" activate 0\n")) << ReadFile(m_Record);
    ASSERT_TRUE(x->HideOtherWindow());
    ASSERT_TRUE(x->Xdotool({"key", "n"}));
    ASSERT_TRUE(recorded(" keyup n\n")) << "the game did not receive the key: " << ReadFile(m_Record);

    const std::string window = x->WaitForWindow("^VantrelServer$", vtest::kHangGuardMs);
    ASSERT_TRUE(x->Xdotool({"windowfocus", window}));
    ASSERT_TRUE(recorded(" activate 1\n")) << ReadFile(m_Record);
    // A second of the game's time with the focus: the journal stays shut.
    ASSERT_TRUE(WaitTicks(*x, 28)) << Err();
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    keep("focus-back.png");
    ASSERT_EQ(Err().find("JM show 99\n"), std::string::npos) << "the journal opened by itself";
    ASSERT_FALSE(vtest::PixelNear(screen, jx, jy, journalBody, 16)) << "the journal shows";

    // N goes down while the other window has the focus (its press goes
    // there) and is held while the game gets the focus back.
    ASSERT_TRUE(x->ShowOtherWindow(0, 0, 64, 16));
    ASSERT_TRUE(recorded(" activate 0\n")) << ReadFile(m_Record);
    ASSERT_TRUE(x->Xdotool({"keydown", "n"}));
    ASSERT_TRUE(x->Xdotool({"windowfocus", window}));
    ASSERT_TRUE(recorded(" activate 1\n")) << ReadFile(m_Record);
    // Its autorepeat reached the game: the game says it was no press (or
    // took it for one).
    const std::string held = "input: key 78 held since before the focus came back: not a press\n";
    ASSERT_TRUE(WaitShown([&] {
        const std::string err = Err();
        return err.find(held) != std::string::npos || err.find("JM show 99\n") != std::string::npos;
    })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "n"}));
    ASSERT_TRUE(recorded(" keyup n\n")) << ReadFile(m_Record);
    ASSERT_TRUE(x->HideOtherWindow());
    // A second of the game's time after the release: the journal stays shut.
    ASSERT_TRUE(WaitTicks(*x, 28)) << Err();
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    keep("focus-held.png");
    ASSERT_EQ(Err().find("JM show 99\n"), std::string::npos) << "the held key opened the journal";
    ASSERT_FALSE(vtest::PixelNear(screen, jx, jy, journalBody, 16)) << "the journal shows";

    // N pressed with the focus, held until the game acted on it.
    ASSERT_TRUE(x->Xdotool({"keydown", "n"}));
    EXPECT_TRUE(WaitShown([&] { return Err().find("JM show 99\n") != std::string::npos; })) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "n"}));
    EXPECT_TRUE(WaitShown([&] { return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, jx, jy, journalBody, 16); }))
        << why;
    keep("focus-journal.png");
    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

// With no sound device at all the game plays its title music through the
// silent device, which drains the mixer on the wall clock: the music is
// decoded and resampled as with a real device (the resampler's channel
// layouts once aborted the game right there, in a real window only).
TEST_F(XPlay, TheTitleMusicStartsAndTheGameRunsOnWithNoSoundDevice) {
    // 1280 x 960: the 640 x 480 frame twice.
    VTEST_VIRTUAL_DISPLAY(x, 1280, 960);
    vtest::ChildProcess game;
    // No usable SDL audio driver, and the game's own device choice (the
    // null mixer only with VANTREL_AUDIO=null; any other value is ignored).
    ASSERT_FALSE(StartGame(*x, game, {"SDL_AUDIODRIVER=vantrel-no-such-driver", "VANTREL_AUDIO=device"}).empty())
        << Err();
    ASSERT_TRUE(WaitForTitle()) << Log() << Err();
    EXPECT_NE(Err().find("vantrel: no sound device ("), std::string::npos) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("media: sound resampled from ") != std::string::npos; })) << Err();
    // Two seconds of the game's time on: still running, the title on the
    // screen. (TickNow's pointer on the title's body, away from its yellow.)
    ASSERT_TRUE(WaitTicks(*x, 56, 100, 400)) << Err();
    ASSERT_TRUE(game.Running()) << Err();
    vtest::RgbImage screen;
    std::string why;
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    vtest::ExpectPixelNear(screen, 2 * 100, 2 * 240,
                           {datagen::kDemoTitleRgb[0], datagen::kDemoTitleRgb[1], datagen::kDemoTitleRgb[2]}, 8);
    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

// A cut X connection at any moment of the title's drawing ends the game in
// order: a hundred kills, each at another moment after the title shows. A
// GL that rasterised on threads of its own crashed the game in about one
// kill in ten. Minutes of real time: a CTest entry of its own
// (test_play_kills), which the sanitizer pass leaves out.
TEST_F(XWindowKills, AHundredKilledClientsAllEndInOrder) {
    VTEST_VIRTUAL_DISPLAY(x, 1024, 768);
    int kills = 100;
    if (const char* env = std::getenv("VANTREL_WINDOW_KILLS")) kills = std::max(1, std::atoi(env));
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> after(0, 400);
    int failed = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int k = 0; k < kills && failed < 3; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        std::filesystem::remove(Dir() + "BugLog.ini");
        vtest::ChildProcess game;
        const std::string window = StartGame(*x, game);
        ASSERT_FALSE(window.empty()) << Err();
        ASSERT_TRUE(WaitForTitle()) << Log();
        // The pointer moves, so the game draws and presents frames, and the
        // connection is cut a moment later, in one run of xdotool. The
        // moments only spread the kills over the frames' work: every one
        // must end the same way.
        std::this_thread::sleep_for(std::chrono::milliseconds(after(rng)));
        char pause[16];
        std::snprintf(pause, sizeof pause, "0.%03d", after(rng) / 8);
        ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(100 + k * 7 % 800), std::to_string(100 + k * 13 % 500),
                                "mousemove", "512", "384", "sleep", pause, "windowkill", window}));
        const int code = game.Wait(vtest::kHangGuardMs);
        const std::string log = Log(), err = Err();
        const bool inOrder = code == 0 && log.size() >= 11 && log.substr(log.size() - 11) == "tamiro end\n" &&
                             err.find("vantrel: the connection to the X display was lost; closing\n") != std::string::npos;
        if (!inOrder) {
            ++failed;
            ADD_FAILURE() << "exit " << code << "\n" << err << log;
        }
    }
    std::printf("[ kills    ] %d window kills in %.0f s, %d not in order\n", kills,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), failed);
}

} // namespace
