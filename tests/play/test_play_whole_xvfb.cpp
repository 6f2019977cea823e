// The whole path of a new player in the real window under a virtual X
// display, driven with xdotool at points of the 640 x 480 frame: the title,
// a class and a Chinese name, walking by a click and by a held button, the
// stray wolf's fight as a player fights it, with no potion and no key (连射
// from where the hero stands, then the left button held on the wolf until it
// dies; the hero lives) and a gesture's trail, its loot picked up (Z) and
// seen in the bag, the talk with the elder and the
// quest step, the panels, the settings, Enter and a typed line, save and
// quit, quit; then a second start that loads the save from the title's load
// list. Each stage is probed on a screenshot; VANTREL_XPATH_PNG names a
// folder to keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datagen/demo_character.h"
#include "datagen/demo_fighters.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_maps.h"
#include "datagen/demo_save_panels.h"
#include "datagen/demo_settings.h"
#include "datagen/demo_talk.h"
#include "datagen/demo_title.h"
#include "play/test_play_controller_shift.h"
#include "platform/text.h"
#include "roles/role_hooks.h"
#include "support/xgame.h"

namespace play_whole_x {

using vtest::Rgb;
using vtest::RgbImage;
using vtest::WaitFor;

// "中文名" and "你好，长老" (Hello, elder) as xdotool types them.
constexpr char kNameUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D";
constexpr char kLineUtf8[] = "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE9\x95\xBF\xE8\x80\x81";

Rgb Of(const uint8_t (&c)[3]) { return {c[0], c[1], c[2]}; }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class XWholePath : public vtest::XGameTest {
protected:
    // A screenshot that shows `shown` (probes on the frame's points), waited
    // for and kept as `name`.
    bool Stage(vtest::VirtualDisplay& x, const std::string& name, const std::function<bool(const RgbImage&)>& shown,
               int timeoutMs = 20000) {
        std::string why;
        const bool ok = WaitFor([&] { return x.Screenshot(&m_Screen, &why) && shown(m_Screen); }, timeoutMs);
        m_Screen.Save(Dir() + name);
        if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) m_Screen.Save(std::string(keep) + "/" + name);
        if (!ok) ADD_FAILURE() << "stage " << name << ": " << why;
        return ok;
    }
    Rgb At(int fx, int fy) const { return m_Screen.At(FrameX(fx), FrameY(fy)); }
    static bool Near(Rgb a, Rgb b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    // Pixels in a frame rectangle that pass `test`.
    int CountIn(const RgbImage& s, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test) const {
        int n = 0;
        for (int fy = y0; fy < y1; ++fy)
            for (int fx = x0; fx < x1; ++fx) n += test(s.At(FrameX(fx), FrameY(fy)));
        return n;
    }
    // A key held until the game has acted on it (`line` on the debugger
    // output after the press), then released: the keyboard is read once a
    // tick.
    bool Press(vtest::VirtualDisplay& x, const char* key, const std::string& line) {
        const size_t from = Err().size();
        if (!x.Xdotool({"keydown", key})) return false;
        const bool ok = WaitFor([&] { return Err().find(line, from) != std::string::npos; }, 20000);
        return x.Xdotool({"keyup", key}) && ok;
    }
    bool MoveTo(vtest::VirtualDisplay& x, int fx, int fy) {
        return x.Xdotool({"mousemove", std::to_string(FrameX(fx)), std::to_string(FrameY(fy))});
    }
    // The debugger output has `line` after `from`.
    bool Says(const std::string& line, size_t from = 0, int timeoutMs = 20000) {
        return WaitFor([&] { return Err().find(line, from) != std::string::npos; }, timeoutMs);
    }
    // The scene with the hero at the centre, standing: two screenshots in a
    // row agree on nearly every point of a grid (the rain falls on).
    bool Settled(vtest::VirtualDisplay& x, const std::string& name) {
        RgbImage before;
        return Stage(x, name, [&](const RgbImage& s) {
            int same = 0, all = 0;
            for (int fy = 4; before.width && fy < 410; fy += 8)
                for (int fx = 4; fx < 640; fx += 8, ++all) {
                    const Rgb a = s.At(FrameX(fx), FrameY(fy)), b = before.At(FrameX(fx), FrameY(fy));
                    same += a.r == b.r && a.g == b.g && a.b == b.b;
                }
            before = s;
            return all && same * 100 >= all * 97 && play_controller::HeroAtCentreOn(s, &FrameX, &FrameY);
        }, 30000);
    }
    RgbImage m_Screen;
};

TEST_F(XWholePath, FromTheTitleThroughAFightToASaveAndBackFromTheLoadList) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "the whole path runs a minute of real time in a real window; under the sanitizers it would "
                    "cost the CI several minutes, and its stages each have a real-window test of their own";
#endif
    VTEST_XGAME_AT_TITLE(x, game, 1280, 1024);
    ASSERT_TRUE(MoveTo(*x, 100, 440));

    // The title: its body, the Chinese captions on the buttons.
    ASSERT_TRUE(Stage(*x, "01-title.png", [&](const RgbImage&) {
        return Near(At(100, 240), Of(datagen::kDemoTitleRgb), 8) &&
               Near(At(datagen::kDemoTitleButtonX + 4, 224), Rgb{30, 45, 110}, 8);
    }));

    // A class and a Chinese name: the default name (two characters) goes,
    // three typed ones come, each a glyph in the name box.
    const int bx = datagen::kDemoNameBox[0], by = datagen::kDemoNameBox[1];
    const auto glyphs = [&](const RgbImage& s, int x0, int x1) {
        return CountIn(s, x0, by + 2, x1, by + datagen::kDemoNameBox[3],
                       [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    };
    const auto onShown = [&](const std::string& stage) {
        if (stage == "class")
            return Stage(*x, "02-class.png",
                         [&](const RgbImage&) { return Near(At(20, 460), Of(datagen::kDemoClassMenuRgb), 8); });
        if (!Stage(*x, "03-form.png", [&](const RgbImage& s) {
                return Near(At(20, 460), Of(datagen::kDemoNewGameRgb), 8) && glyphs(s, bx + 2, bx + 34) > 30;
            }))
            return false;
        if (!x->Xdotool({"key", "--delay", "100", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}) ||
            !x->Type(kNameUtf8, 150))
            return false;
        return Stage(*x, "04-name.png", [&](const RgbImage& s) {
            for (int k = 0; k < 3; ++k)
                if (glyphs(s, bx + 2 + 16 * k, bx + 2 + 16 * k + 15) <= 15) return false;
            return glyphs(s, bx + 2 + 51, bx + 150) == 0;
        });
    };
    ASSERT_TRUE(EnterGameFromTitle(*x, onShown)) << Log() << Err();
    EXPECT_NE(Err().find("host new character class 30\n"), std::string::npos) << Err();

    // The scene: the hero at the centre, the HUD along the bottom.
    ASSERT_TRUE(MoveTo(*x, 630, 470));
    ASSERT_TRUE(Settled(*x, "05-scene.png")) << Err();
    EXPECT_TRUE(Near(At(20, 450), Of(datagen::kDemoHudRgb), 24));

    // Walking by a click: the walk leaves as command 1 and the hero goes
    // there (the view follows, so the scene slides under the hero). Away
    // from the stray wolf first: the hero stands still under its bites, and
    // with the wolf in view the scene's slide is no longer measured.
    const RgbImage beforeWalk = FrameOf(m_Screen);
    const size_t walks = Count(Err(), "CMD 1 ");
    const int gx = 480, gy = 150;
    // Released before the game's next tick: a press the game saw held for
    // a few ticks (a release late on a loaded machine) walks on after the
    // ground that slides under the still pointer, past the clicked cell.
    ASSERT_TRUE(ClickFrameBrief(*x, game, gx, gy)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Count(Err(), "CMD 1 ") > walks; }, 20000)) << Err();
    EXPECT_TRUE(Stage(*x, "06-walked.png", [&](const RgbImage& s) {
        const RgbImage f = FrameOf(s);
        return play_controller::HeroAtCentre(f) &&
               play_controller::ShiftIsWalkTo(play_controller::SceneShift(beforeWalk, f), gx, gy);
    }, 30000));

    // Walking by a held button: a walk every tick of the hold.
    ASSERT_TRUE(MoveTo(*x, 200, 300));
    ASSERT_TRUE(WaitFor([&] { return CursorAt(*x, 200, 300); }, 20000));
    const size_t held = Count(Err(), "CMD 1 ");
    ASSERT_TRUE(x->Xdotool({"mousedown", "1"}));
    const bool kept = WaitFor([&] { return Count(Err(), "CMD 1 ") >= held + 6; }, 20000);
    ASSERT_TRUE(x->Xdotool({"mouseup", "1"}));
    EXPECT_TRUE(kept) << Err();
    ASSERT_TRUE(MoveTo(*x, 630, 470));
    ASSERT_TRUE(Settled(*x, "07-walked-held.png")) << Err();

    // The hero's cell: where its last walk went, at first the "NULL" portal
    // (22, 26) where a new game puts him.
    const auto heroCell = [&](int* cx, int* cy) {
        const std::string err = Err();
        const size_t at = err.rfind("CMD 1 ");
        *cx = 22;
        *cy = 26;
        return at == std::string::npos || std::sscanf(err.c_str() + at, "CMD 1 %d %d", cx, cy) == 2;
    };
    // A cell's offset on the frame: x (32, 16), y (-32, 16).
    const auto cellX = [](int dx, int dy) { return 32 * (dx - dy); };
    const auto cellY = [](int dx, int dy) { return 16 * (dx + dy); };
    // A click towards a cell, kept inside the scene; its walk left.
    const auto walkTowards = [&](int tx, int ty) {
        int cx = 0, cy = 0;
        if (!heroCell(&cx, &cy)) return false;
        const double px = cellX(tx - cx, ty - cy), py = cellY(tx - cx, ty - cy);
        const double k = std::min({1.0, 280.0 / std::max(1.0, std::abs(px)), 170.0 / std::max(1.0, std::abs(py))});
        const size_t before = Count(Err(), "CMD 1 "), blows = Count(Err(), "CMD 11 ");
        // The wolf may already stand under the point: the click strikes it.
        return ClickFrame(*x, 320 + static_cast<int>(px * k), 214 + static_cast<int>(py * k)) &&
               WaitFor([&] { return Count(Err(), "CMD 1 ") > before || Count(Err(), "CMD 11 ") > blows; }, 20000) &&
               MoveTo(*x, 630, 470);
    };

    // The wolf: once its bar shows among the nearby bars at the top left,
    // the thick patch near the hero where the scene changed since the hero
    // stood still (the rain's thin streaks and the hero left out), nearest
    // the hero: it comes and bites. Its colours change with the daylight.
    // The bar: its red and the dark track beyond it, whatever its length.
    const auto barShows = [&](const RgbImage& s) { return NearbyBarShows(s); };
    RgbImage still;  // the frame while the hero stood, before the wolf came
    int wolfX = 0, wolfY = 0;
    const auto wolfNear = [&](const RgbImage& s) {
        if (!still.width || !barShows(s)) return false;
        const RgbImage f = FrameOf(s);
        std::vector<std::pair<int, int>> thick;
        for (int by = 90; by < 320; by += 8)
            for (int bx = 160; bx < 480; bx += 8) {
                int n = 0;
                for (int y = by; y < by + 8; y += 2)
                    for (int x = bx; x < bx + 8; x += 2) {
                        if (x > 306 && x < 334 && y > 166 && y < 218) continue;
                        const Rgb a = f.At(x, y), b = still.At(x, y);
                        n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
                    }
                const bool hero = bx + 4 > 300 && bx + 4 < 340 && by + 4 > 160 && by + 4 < 222;
                if (n >= 8 && !hero) thick.push_back({bx + 4, by + 4});
            }
        const auto away = [](int ax, int ay, int bx, int by) { return std::hypot(double(ax - bx), double(ay - by)); };
        const std::pair<int, int>* first = nullptr;
        for (const auto& t : thick)
            if (away(t.first, t.second, 320, 195) < 130 &&
                (!first || away(t.first, t.second, 320, 195) < away(first->first, first->second, 320, 195)))
                first = &t;
        if (!first) return false;
        int sx = 0, sy = 0, n = 0;
        for (const auto& t : thick)
            if (away(t.first, t.second, first->first, first->second) < 48) {
                sx += t.first;
                sy += t.second;
                ++n;
            }
        if (n < 3) return false;
        wolfX = sx / n;
        wolfY = sy / n;
        return true;
    };
    // Walks towards its cell bring the hero within its sight and it comes;
    // each leg is measured from where the last one ended.
    // Share of a grid of points two frames agree on.
    const auto same = [&](const RgbImage& a, const RgbImage& b) {
        int n = 0, all = 0;
        for (int fy = 4; fy < 410; fy += 8)
            for (int fx = 4; fx < 640; fx += 8, ++all) {
                const Rgb p = a.At(fx, fy), q = b.At(fx, fy);
                n += p.r == q.r && p.g == q.g && p.b == q.b;
            }
        return all ? n * 100 / all : 0;
    };
    // The wolf's grey-brown fur next to the hero (a biting wolf stands
    // within about 70 pixels across and 40 down or up of the hero's feet):
    // grey with more red than blue, neither grass, road, rain nor tunic
    // (a lightning flash taken off the frame first).
    const auto furNearHero = [&](const RgbImage& s) {
        const RgbImage f = vtest::WithoutFlash(FrameOf(s));
        int sx = 0, sy = 0, n = 0;
        for (int y = 140; y < 250; y += 2)
            for (int x = 220; x < 420; x += 2) {
                if (x > 306 && x < 334 && y > 166 && y < 218) continue;
                const Rgb c = f.At(x, y);
                const bool fur = c.r >= 50 && c.r <= 210 && std::abs(c.r - c.g) <= 18 && c.r - c.b >= 8 &&
                                 c.r - c.b <= 50 && c.g - c.b >= 4;
                if (fur) sx += x, sy += y, ++n;
            }
        if (n < 25) return false;
        wolfX = sx / n;
        wolfY = sy / n;
        return true;
    };
    // Two looks 300 ms apart while the view stands: the wolf is its fur by
    // the hero, else where they differ (it moves or bites), `still` the
    // first of them. Once the wolf's bar shows, each look is taken with the
    // game held still, and a look that finds the wolf leaves it so: the
    // caller acts on it (points, presses) and lets the game on with
    // look.Run(true). However long this machine takes to look, the wolf
    // gets no bite in meanwhile.
    GameStill look(game);
    const auto looksAtWolf = [&] {
        RgbImage a;
        if (!look.Stopped()) {
            if (!x->Screenshot(&a)) return false;
            if (!barShows(a) && !furNearHero(a)) {
                m_Screen = a;
                return false;
            }
            look.Stop();
        }
        if (!x->Screenshot(&a)) return look.Run(false), false;
        if (furNearHero(a)) {
            m_Screen = a;
            return true;
        }
        if (!barShows(a)) {
            m_Screen = a;
            return look.Run(false), false;
        }
        look.Run(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        look.Stop();
        if (!x->Screenshot(&m_Screen)) return look.Run(false), false;
        const RgbImage fa = FrameOf(a);
        // The view moves with the hero.
        if (same(fa, FrameOf(m_Screen)) < 85) return look.Run(false), false;
        still = fa;
        if (wolfNear(m_Screen)) return true;
        return look.Run(false), false;
    };
    // A leg ends when the wolf shows near the hero or the view stands still
    // without it (the wolf bites at once: no waiting for a still screen).
    bool comes = false;
    for (int leg = 0; !comes && leg < 5; ++leg) {
        ASSERT_TRUE(walkTowards(datagen::kDemoStrayWolfCell[0] + 3, datagen::kDemoStrayWolfCell[1] - 3)) << Err();
        RgbImage before;
        ASSERT_TRUE(WaitFor([&] {
            if (looksAtWolf()) return comes = true;
            if (barShows(m_Screen)) return false;
            const RgbImage f = FrameOf(m_Screen);
            const bool stands = before.width && same(before, f) >= 97 && play_controller::HeroAtCentre(f);
            before = f;
            return stands;
        }, 30000)) << Err();
        m_Screen.Save(Dir() + "08-leg-" + std::to_string(leg) + ".png");
    }
    ASSERT_TRUE(comes) << Err();
    ASSERT_TRUE(Stage(*x, "08-wolf-comes.png", [&](const RgbImage&) { return true; })) << Err();

    // The fight as a player fights it, with no potion and no key. The
    // wolf's health: the red of its bar among the nearby bars.
    const auto wolfRed = [&](const RgbImage& s) {
        int n = 0;
        for (int fx = 36; fx < 128; ++fx) {
            const Rgb c = s.At(FrameX(fx), FrameY(16));
            n += c.r > c.g + 60 && c.r > c.b + 60;
        }
        return n;
    };
    // The right skill 连射 on the wolf: a right click on it looses an arrow
    // where the hero stands (order 9 with skill 11), and the wolf's bar
    // shortens before any blow of the left skill. A right click while the
    // wolf's bite staggers the hero is not taken (he acts again once he
    // stands): the player clicks again.
    // The wolf's whole bar, read from a screen that shows it (the last look
    // may have found the wolf before its bar came up).
    int fullBar = barShows(m_Screen) ? wolfRed(m_Screen) : 0;
    if (fullBar == 0) {
        look.Run(false);
        WaitFor([&] {
            RgbImage s;
            if (!x->Screenshot(&s) || !barShows(s)) return false;
            fullBar = wolfRed(s);
            return true;
        }, vtest::kHangGuardMs);
    }
    const size_t beforeVolley = Err().size();
    bool volleyHit = false;
    // A few tries only: the wolf bites meanwhile. The press goes where the
    // still game shows the wolf. An arrow that flies hurts the wolf within
    // a quarter of a second; a click the game did not take (the hero
    // staggered by a bite, the wolf just off the pointer) is clicked again
    // after a second and a half.
    for (int attempt = 0; attempt < 8 && !volleyHit; ++attempt) {
        if (!WaitFor(looksAtWolf, 5000)) continue;
        const size_t from = Err().size();
        ASSERT_TRUE(MoveTo(*x, wolfX, wolfY) && x->Xdotool({"mousedown", "3"}));
        look.Run(true);
        ASSERT_TRUE(Says("input: rdown", from) && x->Xdotool({"mouseup", "3"}) && Says("input: rup", from)) << Err();
        // On the wolf (order 9) or, just beside it, at the point (order 10):
        // the arrow flies that way either way.
        if (!Says("CMD 9 11 ", from, 2000) && Err().find("CMD 10 11 ", from) == std::string::npos) continue;
        // Its flight, counted in the game's ticks however long they take here.
        const int64_t loosed = TickNow(*x);
        for (int64_t now = loosed; now >= 0 && now - loosed < 42 && !volleyHit; now = TickNow(*x)) {
            RgbImage s;
            if (x->Screenshot(&s) && barShows(s) && wolfRed(s) < fullBar - 3) {
                m_Screen = s;
                volleyHit = true;
            }
        }
    }
    m_Screen.Save(Dir() + "09-volley-hit.png");
    if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) m_Screen.Save(std::string(keep) + "/09-volley-hit.png");
    EXPECT_TRUE(volleyHit) << "the arrow did not hurt the wolf (its bar " << fullBar << ")\n" << Err();
    EXPECT_EQ(Err().find("CMD 11 ", beforeVolley), std::string::npos) << "a blow before the arrow";
    ASSERT_TRUE(MoveTo(*x, 630, 470));

    // The left skill until the wolf dies, the button held as a player holds
    // it: pressed on the wolf (order 11: the hero walks up to it and
    // strikes), then kept down with the pointer on the wolf, which strikes
    // again each time the hero can (a press that began on a foe never
    // walks). The wolf is where the view changed between two looks while
    // the view stood (the hero standing); the pointer follows it there.
    // Its bar leaves the nearby bars and stays away.
    const auto gone = [&] {
        for (int k = 0; k < 4; ++k) {
            if (!x->Screenshot(&m_Screen) || barShows(m_Screen)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return true;
    };
    // The first order a press gives: 11 on the wolf, 1 a walk (-1: none yet).
    const auto firstOrder = [&](size_t from) {
        const std::string err = Err();
        const size_t walk = err.find("CMD 1 ", from), blow = err.find("CMD 11 1 ", from);
        if (blow != std::string::npos && (walk == std::string::npos || blow < walk)) return 11;
        return walk != std::string::npos ? 1 : -1;
    };
    // A press on the wolf, held; one that walked is let go at once.
    size_t pressed = 0;
    bool holding = false;
    const auto pressOnWolf = [&] {
        WaitFor(looksAtWolf, 5000);  // else where it was last seen
        pressed = Err().size();
        const bool down = MoveTo(*x, wolfX, wolfY) && x->Xdotool({"mousedown", "1"});
        look.Run(true);
        if (!down || !Says("input: ldown", pressed)) return false;
        WaitFor([&] { return firstOrder(pressed) != -1; }, 2000);
        holding = firstOrder(pressed) == 11;
        if (holding) return true;
        const size_t up = Err().size();
        x->Xdotool({"mouseup", "1"}) && Says("input: lup", up);
        return false;
    };
    // As a player does: press on the wolf again until a press lands on it
    // (on a loaded machine the wolf can leave the pointer before the game
    // sees a press, and that press walks); only a hung game ends it.
    const auto pressGuard = std::chrono::steady_clock::now() + std::chrono::milliseconds(vtest::kHangGuardMs);
    while (!pressOnWolf() && std::chrono::steady_clock::now() < pressGuard) {
    }
    ASSERT_TRUE(holding) << Err();
    ASSERT_TRUE(Stage(*x, "09-fight-left.png", barShows)) << Err();
    const bool killed = WaitFor([&] {
        RgbImage a;
        if (!x->Screenshot(&a)) return false;
        if (!barShows(a)) return gone();
        // The hold began to walk (the wolf left the pointer before the
        // press was seen): let go and press on the wolf again.
        if (holding && Err().find("CMD 1 ", pressed) != std::string::npos) {
            const size_t up = Err().size();
            x->Xdotool({"mouseup", "1"}) && Says("input: lup", up);
            holding = false;
        }
        if (!holding) {
            pressOnWolf();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!x->Screenshot(&m_Screen)) return false;
        const RgbImage fa = FrameOf(a);
        if (same(fa, FrameOf(m_Screen)) < 85) return false;  // the view moves with the hero
        still = fa;
        if (furNearHero(m_Screen) || wolfNear(m_Screen)) MoveTo(*x, wolfX, wolfY);
        return false;
    }, vtest::kHangGuardMs);
    if (holding) {
        const size_t released = Err().size();
        ASSERT_TRUE(x->Xdotool({"mouseup", "1"}));
        ASSERT_TRUE(Says("input: lup", released)) << Err();
    }
    ASSERT_TRUE(killed) << Err();
    EXPECT_EQ(Err().find("JM show 60\n"), std::string::npos) << "the hero died";
    // Then a gesture: the strike's pattern, a rightward stroke, drawn with Ctrl
    // (held a moment first: the keyboard is read once a tick). The stroke
    // keeps its first point under a second: it starts once the game drew
    // its cursor a little right of the press, then goes to its end in one
    // move, shows its trail (light dots along the stroke) and is let go. A
    // machine that lost its points draws it again.
    // A lightning flash lights the rain's streaks as light as the dots: a
    // look in one is not counted (-1).
    const auto trailDots = [&](const RgbImage& s) {
        if (vtest::FlashLit(FrameOf(s))) return -1;
        return CountIn(s, 250, 292, 430, 308, [](Rgb c) {
            return c.r > 150 && c.g > 150 && c.b > 150 && std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 24;
        });
    };
    size_t from = Err().size();
    bool trail = false;
    for (int attempt = 0; attempt < 4 && Err().find("gesture 1\n", from) == std::string::npos; ++attempt) {
        ASSERT_TRUE(MoveTo(*x, 200, 300));
        ASSERT_TRUE(WaitFor([&] { return CursorAt(*x, 200, 300); }, 20000));
        RgbImage plain;
        int dotsBefore = -1;
        ASSERT_TRUE(WaitFor([&] { return x->Screenshot(&plain) && (dotsBefore = trailDots(plain)) >= 0; }, 20000));
        ASSERT_TRUE(x->Xdotool({"keydown", "ctrl"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        from = Err().size();
        ASSERT_TRUE(x->Xdotool({"mousedown", "1"}));
        ASSERT_TRUE(Says("input: ldown", from)) << Err();
        ASSERT_TRUE(MoveTo(*x, 240, 300));
        ASSERT_TRUE(WaitFor([&] { return CursorAt(*x, 240, 300); }, 20000));
        ASSERT_TRUE(MoveTo(*x, 440, 300));
        trail = trail || WaitFor([&] {
            RgbImage s;
            if (!x->Screenshot(&s) || trailDots(s) < dotsBefore + 12) return false;
            s.Save(Dir() + "09-gesture-trail.png");
            if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) s.Save(std::string(keep) + "/09-gesture-trail.png");
            return true;
        }, 3000);
        ASSERT_TRUE(x->Xdotool({"mouseup", "1"}));
        ASSERT_TRUE(Says("input: lup", from)) << Err();
        ASSERT_TRUE(x->Xdotool({"keyup", "ctrl"}));
        ASSERT_TRUE(Says("gesture ", from)) << Err();
    }
    EXPECT_TRUE(Says("gesture 1\n", from, 0)) << Err();
    EXPECT_TRUE(trail) << "no trail along the stroke";
    ASSERT_TRUE(MoveTo(*x, 630, 470));

    ASSERT_TRUE(Stage(*x, "10-wolf-dead.png", [&](const RgbImage& s) { return !barShows(s); })) << Err();

    // Its loot: Z picks up what lies near the hero; the bag (B) holds the
    // new hero's items and the loot beside them.
    const auto filled = [&](const RgbImage& s) {
        int n = 0;
        for (int i = 0; i < 10; ++i) {
            const int cx = datagen::kDemoBagX + datagen::kDemoBagCellX + 24 * i + 4;
            const int cy = datagen::kDemoBagY + datagen::kDemoBagCellY + 4;
            n += CountIn(s, cx, cy, cx + 16, cy + 16, [](Rgb c) { return c.r > 150 || c.b > 150; }) > 10;
        }
        return n;
    };
    ASSERT_TRUE(Press(*x, "z", "CMD 22 0 0 0\n")) << Err();
    ASSERT_TRUE(Press(*x, "b", "JM show 20\n")) << Err();
    EXPECT_TRUE(Stage(*x, "11-bag-loot.png", [&](const RgbImage& s) {
        return Near(At(datagen::kDemoBagX + 100, datagen::kDemoBagY + 100), Rgb{40, 40, 60}, 16) && filled(s) >= 4;
    }));
    ASSERT_TRUE(Press(*x, "Escape", "JM hide 20\n")) << Err();

    // Back to the arrival, where the elder stands up and left of the hero.
    for (int leg = 0; leg < 6; ++leg) {
        int cx = 0, cy = 0;
        ASSERT_TRUE(heroCell(&cx, &cy)) << Err();
        if (std::max(std::abs(22 - cx), std::abs(26 - cy)) <= 1 && leg) break;
        ASSERT_TRUE(walkTowards(22, 26)) << Err();
        ASSERT_TRUE(Settled(*x, "12-back-" + std::to_string(leg) + ".png")) << Err();
    }
    int cx = 0, cy = 0;
    ASSERT_TRUE(heroCell(&cx, &cy)) << Err();
    const int elderX = 320 + cellX(18 - cx, 24 - cy), elderY = 204 + cellY(18 - cx, 24 - cy);

    // The talk and the quest step: the elder opens its lines; the village question leads to the wolves' line and the
    // way back; goodbye closes the box. The quest's first notice is out.
    ASSERT_TRUE(ClickUntil(*x, elderX, elderY, "JM show 40\n")) << Err();
    EXPECT_NE(Err().find("CMD 19 "), std::string::npos) << Err();
    // Each step's lines, once the box stands still (it follows the elder
    // while the view settles).
    const auto linesOf = [&](int step) {
        vtest::TalkLayout now;
        WaitFor([&] {
            const vtest::TalkLayout a = vtest::LastTalkLayout(Err());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            now = vtest::LastTalkLayout(Err());
            return now.lines.count(step) && a.bx == now.bx && a.by == now.by;
        }, 20000);
        return now;
    };
    // The box stands over the talker's head and follows him: with the elder
    // high on the screen (the hero south-east of him) its top lines lie
    // above the frame. What lies on the frame must show; the yellow title
    // (line -1) whenever it is there.
    const auto talkText = [&](const vtest::TalkLayout& box) {
        return [&, box](const RgbImage& s) {
            const int top = std::max(box.by, 0);
            const int yellow = CountIn(s, box.bx, top, box.bx + box.bw, box.by + box.bh,
                                       [](Rgb c) { return c.r > 220 && c.g > 220 && c.b < 120; });
            const int white = CountIn(s, box.bx, top, box.bx + box.bw, box.by + box.bh,
                                      [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; });
            const auto title = box.lines.find(-1);
            const bool titleOnFrame = title != box.lines.end() && title->second.y >= 12;
            return (yellow > 40 || !titleOnFrame) && white > 80;
        };
    };
    const vtest::TalkLayout opening = linesOf(datagen::kDemoTalkGroupStep);
    ASSERT_TRUE(opening.lines.count(datagen::kDemoTalkGroupStep)) << Err();
    ASSERT_TRUE(MoveTo(*x, 630, 300));
    ASSERT_TRUE(Stage(*x, "13-talk.png", talkText(opening))) << Err();
    const vtest::TalkLine ask = opening.lines.at(datagen::kDemoTalkGroupStep);
    ASSERT_TRUE(ClickFrame(*x, ask.x, ask.y)) << Err();
    const vtest::TalkLayout group = linesOf(datagen::kDemoTalkBackStep);
    ASSERT_TRUE(group.lines.count(datagen::kDemoTalkWolvesStep)) << Err();
    ASSERT_TRUE(MoveTo(*x, 630, 300));
    ASSERT_TRUE(Stage(*x, "14-talk-wolves.png", talkText(group))) << Err();
    const vtest::TalkLine back = group.lines.at(datagen::kDemoTalkBackStep);
    ASSERT_TRUE(ClickFrame(*x, back.x, back.y)) << Err();
    const vtest::TalkLine bye = linesOf(datagen::kDemoTalkByeStep).lines[datagen::kDemoTalkByeStep];
    ASSERT_GT(bye.x, 0) << Err();
    ASSERT_TRUE(ClickFrame(*x, bye.x, bye.y)) << Err();
    ASSERT_TRUE(Says("JM hide 40\n")) << Err();
    EXPECT_NE(Err().find(plat::GbkToUtf8(std::string(kRoleNoticePrefix) + datagen::kDemoQuestTexts[0])),
              std::string::npos)
        << "the quest's first notice\n" << Err();

    ASSERT_TRUE(MoveTo(*x, 630, 470));
    ASSERT_TRUE(Settled(*x, "15-after-talk.png")) << Err();

    // The panels (the bag was opened on the loot): each opens on its key (the skill list on the right-skill
    // icon) and Escape closes it.
    struct Panel {
        const char* key;  // null: the right-skill icon
        int row;
        int px, py;  // a point of the panel's body
        Rgb body;
        const char* shot;
    };
    const int hudY = 480 - datagen::kDemoHudHeight;
    const int s = datagen::kDemoSkillIconSize;
    const Panel panels[] = {
        {"v", 125, datagen::kDemoCharPageX + 4, datagen::kDemoCharPageY + 200, {30, 40, 70}, "16-page.png"},
        {nullptr, 44, 640 - 2 * s + s / 2, 480 - 102 - 3 * s + s / 2, {0, 0, 0}, "17-skills.png"},
        {"c", 92, datagen::kDemoSheetX + 4, datagen::kDemoSheetY + 200, {0, 0, 0}, "18-sheet.png"},
        {"n", 99, datagen::kDemoJournalX + 4, datagen::kDemoJournalY + 300, {60, 50, 30}, "19-journal.png"},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.shot);
        const std::string row = std::to_string(p.row);
        const RgbImage before = m_Screen;
        if (p.key) {
            ASSERT_TRUE(Press(*x, p.key, "JM show " + row + "\n")) << Err();
        } else {
            ASSERT_TRUE(ClickFrame(*x, datagen::kDemoHudRightIcon.x + 12, hudY + datagen::kDemoHudRightIcon.y + 12))
                << Err();
            ASSERT_TRUE(Says("JM show " + row + "\n")) << Err();
            ASSERT_TRUE(MoveTo(*x, 630, 10));
        }
        // Its body where the scene was.
        const Rgb was = before.At(FrameX(p.px), FrameY(p.py));
        EXPECT_TRUE(Stage(*x, p.shot, [&](const RgbImage&) {
            return p.body.r || p.body.g || p.body.b ? Near(At(p.px, p.py), p.body, 16) : !Near(At(p.px, p.py), was, 16);
        }));
        ASSERT_TRUE(Press(*x, "Escape", "JM hide " + row + "\n")) << Err();
        ASSERT_TRUE(MoveTo(*x, 630, 470));
        ASSERT_TRUE(Settled(*x, std::string("closed-") + p.shot)) << Err();
    }
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos) << "Escape closed the panels, not opened the system menu";

    // The minimap: Tab shows it at the top right, Tab again hides it.
    const int left = 640 - datagen::kDemoMiniMapW;
    const auto miniMap = [&](const RgbImage&) {
        return Near(At(left, 60), Rgb{200, 170, 90}, 24) && Near(At(left + 6, datagen::kDemoMiniMapH - 6), Rgb{30, 26, 20}, 24);
    };
    ASSERT_TRUE(Press(*x, "Tab", "JM show 1\n")) << Err();
    EXPECT_TRUE(Stage(*x, "20-minimap.png", miniMap));
    ASSERT_TRUE(Press(*x, "Tab", "JM hide 1\n")) << Err();
    EXPECT_TRUE(Stage(*x, "21-minimap-hidden.png", [&](const RgbImage& s) { return !miniMap(s); }));

    // The settings from the system menu: the music and the brightness
    // dragged down; the window darkens at once.
    ASSERT_TRUE(Press(*x, "Escape", "JM show 45\n")) << Err();
    const int menuX = (640 - 200) / 2, menuY = (480 - 240) / 2;
    const datagen::DemoMenuButton settings = datagen::kDemoMenuButtons[2];
    ASSERT_TRUE(ClickFrame(*x, menuX + settings.x + 40, menuY + settings.y + 12)) << Err();
    ASSERT_TRUE(Says("JM show 170\n")) << Err();
    const Rgb body = Of(datagen::kDemoSettingsRgb);
    ASSERT_TRUE(MoveTo(*x, 20, 460));
    ASSERT_TRUE(Stage(*x, "22-settings.png", [&](const RgbImage&) { return Near(At(100, 440), body, 8); }));
    const int thumbHalf = datagen::kDemoThumbWidth / 2, free = datagen::kDemoTrackWidth - datagen::kDemoThumbWidth;
    const auto drag = [&](int fx, int fy, int dx) {
        if (!MoveTo(*x, fx, fy) || !WaitFor([&] { return CursorAt(*x, fx, fy); }, 20000)) return false;
        const size_t from = Err().size();
        if (!x->Xdotool({"mousedown", "1"}) || !Says("input: ldown", from)) return false;
        for (int k = 1; k <= 4; ++k) {
            if (!MoveTo(*x, fx - dx * k / 4, fy)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return WaitFor([&] { return CursorAt(*x, fx - dx, fy); }, 20000) && x->Xdotool({"mouseup", "1"}) &&
               Says("input: lup", from);
    };
    ASSERT_TRUE(drag(datagen::kDemoSliderX + free + thumbHalf, datagen::kDemoSliderY + 50 + 8, 160)) << Err();
    const int brightX = datagen::kDemoSliderX + free / 2 + thumbHalf, brightY = datagen::kDemoSliderY + 100 + 8;
    ASSERT_TRUE(drag(brightX, brightY, 90)) << Err();
    ASSERT_TRUE(MoveTo(*x, 20, 460));
    EXPECT_TRUE(Stage(*x, "23-settings-darker.png", [&](const RgbImage&) {
        const Rgb now = At(100, 440);
        return now.r < body.r - 4 && now.g < body.g - 4 && now.b < body.b - 4;
    }));
    // Back up where it was, so that the later stages' probes hold.
    ASSERT_TRUE(drag(brightX - 90, brightY, -90)) << Err();
    ASSERT_TRUE(MoveTo(*x, 20, 460));
    EXPECT_TRUE(Stage(*x, "24-settings-bright-again.png", [&](const RgbImage&) { return Near(At(100, 440), body, 8); }));
    ASSERT_TRUE(Press(*x, "Escape", "JM hide 170\n")) << Err();

    // Enter and a typed Chinese line: the input line shows it, Enter again
    // sends it (a centre notice). Typed while the game stands still, as a
    // loaded machine's game reads its keys late: each still comes as typed.
    ASSERT_TRUE(Press(*x, "Return", "JM show 18\n")) << Err();
    ASSERT_TRUE(Says("JM focus 18\n")) << Err();
    std::string why;
    look.Stop();
    const bool typed = x->Type(kLineUtf8, 150, &why);
    look.Run(false);
    ASSERT_TRUE(typed) << why;
    EXPECT_TRUE(Stage(*x, "25-typed.png", [&](const RgbImage& s) {
        return CountIn(s, 0, 390, 200, 414, [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; }) > 30;
    }));
    ASSERT_TRUE(Press(*x, "Return", "JM hide 18\n")) << Err();
    EXPECT_TRUE(Says(std::string("notice: ") + kLineUtf8 + "\n")) << Err();

    // Save and quit from the system menu: back on the title; its quit
    // button ends the game, in order, the save and the settings written.
    const size_t titles = Count(Log(), "End JM_BeginOut()\n");
    ASSERT_TRUE(MoveTo(*x, 630, 470));
    ASSERT_TRUE(Settled(*x, "30-before-save.png")) << Err();
    ASSERT_TRUE(Press(*x, "Escape", "JM show 45\n")) << Err();
    const datagen::DemoMenuButton quit = datagen::kDemoMenuButtons[1];
    ASSERT_TRUE(ClickFrame(*x, menuX + quit.x + 40, menuY + quit.y + 12)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "End JM_BeginOut()\n") > titles; }, 30000)) << Log();
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    ASSERT_TRUE(MoveTo(*x, 100, 440));
    ASSERT_TRUE(Stage(*x, "31-title-again.png", [&](const RgbImage&) { return At(100, 240).g > 0; }));
    ASSERT_TRUE(ClickFrame(*x, tx, datagen::kDemoTitleButtons[4].y + datagen::kDemoTitleButtonH / 2)) << Err();
    ExpectEndsInOrder(game);
    const std::string nameGbk = plat::Utf8ToGbk(kNameUtf8);
    EXPECT_TRUE(std::filesystem::exists(Dir() + "Save/" + nameGbk + ".sav")) << "the save of the typed name";
    const std::string set = ReadFile(Dir() + "set.ini");
    EXPECT_EQ(set.substr(0, 5), "?=4\r\n") << set;

    // Started again: the title's load list shows the save; a double click
    // on its row brings the game back.
    vtest::ChildProcess again;
    const std::string window = StartGame(*x, again);
    ASSERT_FALSE(window.empty()) << Err();
    // A new log.
    ASSERT_TRUE(WaitForTitle()) << Log();
    ASSERT_TRUE(ClickFrame(*x, tx, datagen::kDemoTitleButtons[1].y + datagen::kDemoTitleButtonH / 2)) << Err();
    ASSERT_TRUE(Says("JM show 148\n")) << Err();
    const int listX = (640 - datagen::kDemoSaveListW) / 2, listY = (480 - datagen::kDemoSaveListH) / 2;
    const int rowX = listX + datagen::kDemoSaveRow[0] + datagen::kDemoSaveRow[2] - 40;
    const int rowY = listY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3] / 2;
    ASSERT_TRUE(MoveTo(*x, rowX, rowY));
    ASSERT_TRUE(Stage(*x, "32-load-list.png", [&](const RgbImage& s) {
        return Near(At(listX + 10, listY + 300), Rgb{40, 40, 80}, 8) &&
               CountIn(s, listX + datagen::kDemoSaveRow[0], listY + datagen::kDemoSaveRow[1],
                       listX + datagen::kDemoSaveRow[0] + datagen::kDemoSaveRow[2],
                       listY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3],
                       [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }) > 30;
    }));
    ASSERT_TRUE(WaitFor([&] { return CursorAt(*x, rowX, rowY); }, 20000));
    ASSERT_TRUE(DoubleClickUntilTheListCloses(*x)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Log().find("BeforeStrategy() End\n") != std::string::npos; }, 30000)) << Log() << Err();
    ASSERT_TRUE(MoveTo(*x, 630, 470));
    EXPECT_TRUE(Settled(*x, "33-loaded.png")) << Err();

    // Quit: the window's close.
    ASSERT_TRUE(x->CloseLikeWindowManager(window));
    ExpectEndsInOrder(again);
}

} // namespace play_whole_x
