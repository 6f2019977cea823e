// The hero's figure in the real window, as a player sees it: walking each
// way with the button held he shows the walk cycle facing his way, a Ctrl
// swing faces where it goes, his blows face the wolf, and when the wolf
// kills him he lies where he fell until Escape revives him. The screenshots
// are told by the art generator's pictures of his sequences
// (`VANTREL_XPATH_PNG` keeps them). Once in the game the test holds the
// game's clock (HoldClock): it looks at each frame the game stands at and
// sends its input between ticks, so no look or press races the game's clock
// on a busy machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datagen/demo_hud.h"
#include "datagen/demo_role_sprite.h"
#include "play/hero_figure.h"
#include "support/xgame.h"

namespace play_figure_x {

using play_figure::FigureSeen;
using play_figure::kCellStep;
using play_figure::kFeet;
using vtest::RgbImage;

class XFigure : public vtest::XGameTest {
protected:
    static const play_figure::HeroFigures& Figures() {
        static const play_figure::HeroFigures figures(play_figure::AllHeroGroups());
        return figures;
    }
    // A frame kept as <name>.png in the test's folder, and as
    // figure_<name>.png in VANTREL_XPATH_PNG's when that is set.
    void Keep(const RgbImage& frame, const std::string& name) {
        frame.Save(Dir() + name + ".png");
        if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) frame.Save(std::string(keep) + "/figure_" + name + ".png");
    }
    // The screen as the frame, kept as <name>.png, and the hero on it.
    // With `wolf`, whether the lone wolf's bar shows among the nearby
    // enemies.
    bool Look(vtest::VirtualDisplay& x, const std::string& name, RgbImage* frame, FigureSeen* seen, bool* wolf = nullptr) {
        RgbImage screen;
        if (!x.Screenshot(&screen)) return false;
        if (wolf) *wolf = NearbyBarShows(screen);
        *frame = FrameOf(screen);
        Keep(*frame, name);
        int fx = 0, fy = 0;
        if (!play_figure::TunicFeet(*frame, 160, 90, 480, 340, &fx, &fy)) return false;
        *seen = Figures().FindNear(*frame, fx, fy, 6);
        return true;
    }
    // Lets the held game run `ticks` ticks; false on failure.
    bool Step(int ticks) { return StepClock(ticks) >= 0; }
    // Presses (down) or releases the left button where the pointer stands,
    // with Ctrl held when `ctrl`, between two ticks of the held game.
    bool Button(vtest::VirtualDisplay& x, bool down, bool ctrl = false) {
        std::vector<std::string> c;
        if (ctrl && down) c = {"keydown", "ctrl"};
        c.insert(c.end(), {down ? "mousedown" : "mouseup", "1"});
        if (ctrl && !down) c.insert(c.end(), {"keyup", "ctrl"});
        return SendHeld(x, c);
    }
    bool PointTo(vtest::VirtualDisplay& x, int fx, int fy) {
        return SendHeld(x, {"mousemove", std::to_string(FrameX(fx)), std::to_string(FrameY(fy))});
    }
    // Back to the free clock and ended by a close, in order.
    void End(vtest::ChildProcess& game) {
        ASSERT_TRUE(RunClock());
        game.Signal(SIGTERM);
        ExpectEndsInOrder(game);
    }
    bool DiedSince(size_t from) { return Err().find("JM show 60\n", from) != std::string::npos; }
    // The hero's health as the HUD's bar shows it, 0 to 1.
    static double HealthOn(const RgbImage& s) {
        const datagen::DemoHudPlace& bar = datagen::kDemoHudHealth;
        const int y = 480 - datagen::kDemoHudHeight + bar.y + datagen::kDemoHudHealthOpaqueRows / 2;
        int red = 0;
        for (int fx = bar.x; fx < bar.x + bar.w; ++fx) {
            const vtest::Rgb c = s.At(FrameX(fx), FrameY(y));
            red += c.r > 150 && c.g < 90 && c.b < 90;
        }
        return static_cast<double>(red) / bar.w;
    }
};

// The headless test's loop of ways, each walked with the button held for a
// few ticks: away from where the lone wolf waits. It roams on the game's
// time-seeded draws, though, and a hero it comes for faces it as he backs
// away: a leg walked while its bar shows among the nearby enemies tells
// nothing of his way and is not counted.
constexpr int kLegs[8] = {7, 3, 6, 2, 5, 0, 4, 1};
// A match costing this much is not the hero: his own pictures cost 600 to
// 1,300 where he shows, lit by a lightning flash too.
constexpr long kHiddenCost = 3000;

TEST_F(XFigure, WalkingEachWayWithTheButtonHeldHeShowsTheWalkCycleFacingHisWay) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "real-time play in a real window";
#endif
    VTEST_XGAME_IN_NEW_GAME(x, game);
    RgbImage screen;
    std::string why;
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why;
    ASSERT_GE(HoldClock(), 0) << Err();
    int cycle = 0, legs = 0;
    for (int i = 0; i < 8; ++i) {
        const int d = kLegs[i];
        SCOPED_TRACE("way " + std::to_string(d));
        const int px = kFeet[0] + 3 * kCellStep[d][0], py = kFeet[1] + 3 * kCellStep[d][1];
        ASSERT_TRUE(PointTo(*x, px, py));
        ASSERT_TRUE(Step(1));
        ASSERT_TRUE(Button(*x, true));
        // Past the turn (a direction a tick) he walks on while the button is
        // down: a look at every tick until he is seen walking his way (the
        // command and the turn take a few ticks, and his first steps may
        // come while he still turns), then at the next ticks, where the
        // cycle moves on; the button is released there.
        constexpr int kWalkLooks = 4;
        int walking = 0;
        bool wolf = false, turned = false;
        FigureSeen last;
        for (int look = 0; look < 16 && walking < kWalkLooks; ++look) {
            ASSERT_TRUE(Step(look == 0 ? 3 : 1)) << Err();
            RgbImage f;
            FigureSeen s;
            bool near = false;
            ASSERT_TRUE(Look(*x, "walk" + std::to_string(i), &f, &s, &near)) << "the hero is not in the frame";
            last = s;
            if (near) {
                wolf = true;
                walking = kWalkLooks;
            }
            if (walking && !play_figure::IsWalking(s)) walking = kWalkLooks;  // arrived
            if (!wolf && !play_figure::IsWalking(s) && s.Facing() == d) turned = true;
            if (!wolf && play_figure::IsWalking(s) && s.Facing() == d) {
                cycle |= 1 << s.frame;
                ++walking;
            }
        }
        ASSERT_TRUE(Button(*x, false));
        // A leg whose cell is taken (a building's foot, a role) turns him
        // his way without a walk: not counted either.
        const bool walked = wolf || walking > 0 || turned;
        legs += walking > 0;
        EXPECT_TRUE(walked) << "never seen walking or turned his way while the button was down; last " << last.Describe();
        ASSERT_TRUE(Step(20)) << Err();
        RgbImage f;
        FigureSeen s;
        // He stops and stands. Which way he then faces is the headless
        // test's to check: his last step into the cell he stops on, or a
        // glimpse of the wolf (an alerted hero turns to it), may turn him.
        bool near = false;
        ASSERT_TRUE(Look(*x, "stood" + std::to_string(i), &f, &s, &near)) << "the hero is not in the frame";
        // He walks on to the cell the button left him, round whatever stands
        // in his way (the roaming wolf, the guard): looked at again until
        // he is there.
        for (int again = 0; again < 6 && !near && play_figure::IsWalking(s); ++again) {
            ASSERT_TRUE(Step(10)) << Err();
            ASSERT_TRUE(Look(*x, "stood" + std::to_string(i), &f, &s, &near)) << "the hero is not in the frame";
        }
        // A figure matched as poorly as no picture of him (behind a tree or
        // a house) is not judged.
        if (!near && s.cost < kHiddenCost) {
            EXPECT_TRUE(play_figure::IsStanding(s)) << s.Describe();
        }
    }
    EXPECT_GE(legs, 3) << "too few legs walked: the wolf came at once, or the ways were blocked";
    EXPECT_GE(__builtin_popcount(cycle), 2) << "the walk cycle never moved on";
    End(game);
}

// Ctrl with the left button two cells away along each way swings the first
// skill there. The blow's thrust lasts three ticks: a look at every tick of
// the swing sees it.
TEST_F(XFigure, EachCtrlSwingFacesWhereItGoes) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "real-time play in a real window";
#endif
    VTEST_XGAME_IN_NEW_GAME(x, game);
    RgbImage screen;
    std::string why;
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why;
    ASSERT_GE(HoldClock(), 0) << Err();
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE("way " + std::to_string(d));
        const int px = kFeet[0] + 2 * kCellStep[d][0], py = kFeet[1] + 2 * kCellStep[d][1];
        ASSERT_TRUE(Step(28)) << Err();  // the last swing has ended
        ASSERT_TRUE(PointTo(*x, px, py));
        ASSERT_TRUE(Step(1));
        ASSERT_TRUE(Button(*x, true, true));
        ASSERT_TRUE(Step(1));
        ASSERT_TRUE(Button(*x, false, true));
        int thrusts = 0;
        for (int k = 0; k < 20; ++k) {
            ASSERT_TRUE(Step(1));
            ASSERT_TRUE(x->Screenshot(&screen));
            const RgbImage f = FrameOf(screen);
            int fx = 0, fy = 0;
            if (!play_figure::TunicFeet(f, 160, 90, 480, 340, &fx, &fy)) continue;
            const FigureSeen s = Figures().FindNear(f, fx, fy, 6);
            if (!play_figure::IsThrust(s)) continue;
            ++thrusts;
            Keep(f, "swing" + std::to_string(d));
            EXPECT_EQ(s.Facing(), d) << s.Describe();
        }
        EXPECT_GT(thrusts, 0) << "no look caught a thrust in the swing";
    }
    End(game);
}

// Where the arriving hero stands, and where a revive in "Start" puts him.
constexpr int kArrival[2] = {22, 26};
constexpr int kRevive[2] = {24, 28};

// Towards the lone wolf until its bar shows, and back to the revive point
// with it behind him; he stands there under its bites until he falls: he
// lies where he stood, facing as he stood, until Escape revives him there,
// where he gets up. Then the button held on the wolf: he strikes again and
// again, each thrust towards it.
TEST_F(XFigure, KilledHeLiesWhereHeFellAndRevivedHisBlowsFaceTheWolf) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "a real-time fight in a real window";
#endif
    VTEST_XGAME_IN_NEW_GAME(x, game);
    RgbImage screen;
    {
        std::string why;
        ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why;
    }
    ASSERT_GE(HoldClock(), 0) << Err();
    // A click on the ground towards a cell, from the cell his last walk
    // order named, kept inside the scene: pressed for one tick.
    const auto walkTowards = [&](int tx, int ty) {
        const std::string err = Err();
        const size_t at = err.rfind("CMD 1 ");
        int cx = kArrival[0], cy = kArrival[1];
        if (at != std::string::npos) std::sscanf(err.c_str() + at, "CMD 1 %d %d", &cx, &cy);
        const double px = 32 * ((tx - cx) - (ty - cy)), py = 16 * ((tx - cx) + (ty - cy));
        const double k = std::min({1.0, 280.0 / std::max(1.0, std::abs(px)), 170.0 / std::max(1.0, std::abs(py))});
        return PointTo(*x, 320 + static_cast<int>(px * k), 214 + static_cast<int>(py * k)) && Step(1) &&
               Button(*x, true) && Step(1) && Button(*x, false) && PointTo(*x, 630, 470);
    };
    // Steps of `ticks` until `done` holds for the frame the game stands at,
    // up to `most` ticks.
    const auto stepUntil = [&](int ticks, int most, const std::function<bool(const RgbImage&)>& done) {
        for (int t = 0; t < most; t += ticks) {
            if (!Step(ticks) || !x->Screenshot(&screen)) return false;
            if (done(screen)) return true;
        }
        return false;
    };
    bool met = false;
    for (int leg = 0; leg < 4 && !met; ++leg) {
        ASSERT_TRUE(walkTowards(16, 30)) << Err();
        met = stepUntil(7, 30 * 28, [](const RgbImage& s) { return NearbyBarShows(s); });
    }
    ASSERT_TRUE(met) << "the wolf never came\n" << Err();
    // It has seen him once it bites.
    double full = 0;
    ASSERT_TRUE(stepUntil(1, 28, [&](const RgbImage& s) { return (full = HealthOn(s)) > 0.9; }));
    ASSERT_TRUE(stepUntil(2, 60 * 28, [&](const RgbImage& s) { return HealthOn(s) < full - 0.02; })) << Err();
    ASSERT_TRUE(walkTowards(kRevive[0], kRevive[1])) << Err();

    // He stands under its bites: a look at each tick once his health runs
    // low (every half second before) until the death prompt, the last one
    // before it where and how he stood. The prompt may come a few ticks
    // into his fall: a look at the fall, or one that matches none of his
    // pictures, does not say how he stood.
    FigureSeen alive;
    for (int t = 0; t < 90 * 28 && !DiedSince(0);) {
        RgbImage f;
        FigureSeen s;
        const bool seen = Look(*x, "standing", &f, &s);
        const bool falling = s.Group() == datagen::kDemoRoleDeathSeq || s.Group() == datagen::kDemoRoleDeathSeq + 8;
        if (seen && !falling && s.cost < kHiddenCost) alive = s;
        const int ticks = HealthOn(screen) < 0.3 ? 1 : 14;
        ASSERT_TRUE(Step(ticks)) << Err();
        t += ticks;
        if (!DiedSince(0)) {
            ASSERT_TRUE(x->Screenshot(&screen));
        }
    }
    ASSERT_TRUE(DiedSince(0)) << "the wolf's bites never felled him\n" << Err();
    ASSERT_GE(alive.seq, 0);
    SCOPED_TRACE("last seen standing: " + alive.Describe());
    // The fall takes under a second; then he lies there while the prompt shows.
    ASSERT_TRUE(Step(42)) << Err();
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(x->Screenshot(&screen));
        const RgbImage f = FrameOf(screen);
        Keep(f, "fallen" + std::to_string(k));
        const FigureSeen s = Figures().FindNear(f, alive.x, alive.y, 8);
        // Lying, or the fall's last frame, the same pose.
        EXPECT_TRUE(s.Group() == datagen::kDemoRoleDeathSeq + 8 || (s.Group() == datagen::kDemoRoleDeathSeq && s.frame == 5))
            << s.Describe();
        EXPECT_EQ(s.Facing(), alive.Facing()) << s.Describe();
        EXPECT_LE(std::abs(s.x - alive.x), 4) << s.Describe();
        EXPECT_LE(std::abs(s.y - alive.y), 4) << s.Describe();
        ASSERT_TRUE(Step(28)) << Err();
    }
    // Escape revives him as before: he lands at the revive point and stands.
    const size_t revived = Err().size();
    ASSERT_TRUE(SendHeld(*x, {"keydown", "Escape"}));
    for (int k = 0; k < 8 && Err().find("prompt: revive request\n", revived) == std::string::npos; ++k) {
        ASSERT_TRUE(Step(1));
    }
    ASSERT_TRUE(SendHeld(*x, {"keyup", "Escape"}));
    ASSERT_NE(Err().find("prompt: revive request\n", revived), std::string::npos) << "Escape did not ask to revive";
    // He arrives thrown, lands after two seconds, lies 14 to 41 ticks and
    // gets up.
    {
        RgbImage f;
        FigureSeen up;
        bool stands = false;
        for (int k = 0; k < 40 && !stands; ++k) {
            ASSERT_TRUE(Step(7)) << Err();
            stands = Look(*x, "revived", &f, &up) && play_figure::IsStanding(up) && vtest::HeroAtCentre(f);
        }
        EXPECT_TRUE(stands) << "he did not get up after the revive: " << up.Describe();
    }

    // The button held on the wolf beside him (a hovered wolf is drawn
    // lighter: it is looked for before the press), a look at each tick: a
    // thrust's facing is checked against the biting wolf by him.
    int thrusts = 0;
    {
        RgbImage f;
        FigureSeen s;
        int wx = 0, wy = 0;
        // The wolf may have stepped off as he was thrown: it comes back to
        // bite him.
        bool by = false;
        for (int k = 0; k < 20 && !by && !DiedSince(revived); ++k) {
            if (k) {
                ASSERT_TRUE(Step(7)) << Err();
            }
            ASSERT_TRUE(Look(*x, "blow", &f, &s));
            by = play_figure::WolfFeet(f, s.x, s.y, &wx, &wy) && std::abs(wx - s.x) <= 60 && std::abs(wy - s.y) <= 40;
        }
        ASSERT_TRUE(by) << "no wolf by him within five seconds of the revive";
        SCOPED_TRACE("the wolf at " + std::to_string(wx) + "," + std::to_string(wy));
        // The pointer on it a few ticks before the press, as a player's.
        ASSERT_TRUE(PointTo(*x, wx, wy - 8));
        ASSERT_TRUE(Step(2)) << Err();
        const size_t pressed = Err().size();
        ASSERT_TRUE(Button(*x, true));
        ASSERT_TRUE(x->Screenshot(&screen));
        // Up to 6 s: the press may come as he still flies from the revive's
        // throw (drawn standing some 20 pixels above the ground, where he
        // was seen standing above), lands up to two seconds after the
        // revive and lies up to 41 ticks before he walks up and swings (his
        // first thrust came 45 to 57 ticks after the press in such runs).
        // So he is looked for where he is at each look, and each thrust's
        // aim is taken from where he thrusts. Each look's figure is kept for
        // a run that sees too few thrusts.
        std::vector<std::pair<std::string, RgbImage>> looks;
        for (int k = 0; k < 168 && thrusts < 3 && !DiedSince(revived) && NearbyBarShows(screen); ++k) {
            ASSERT_TRUE(Step(1)) << Err();
            ASSERT_TRUE(x->Screenshot(&screen));
            f = FrameOf(screen);
            looks.emplace_back("press+" + std::to_string(k + 1), f.Crop(s.x - 120, s.y - 100, 240, 160));
            int fx = 0, fy = 0;
            if (!play_figure::TunicFeet(f, s.x - 40, s.y - 40, s.x + 40, s.y + 40, &fx, &fy)) continue;
            const FigureSeen b = Figures().FindNear(f, fx, fy, 6);
            if (!play_figure::IsThrust(b)) continue;
            ++thrusts;
            Keep(f, "blow" + std::to_string(thrusts));
            const int toWolf = play_figure::DirectionOnScreen(b.x, b.y, wx, wy);
            const int off = (b.Facing() - toWolf + 8) % 8;
            EXPECT_TRUE(off == 0 || off == 1 || off == 7) << b.Describe() << ", the wolf towards " << toWolf;
        }
        EXPECT_NE(Err().find("CMD 11 ", pressed), std::string::npos) << "no blow went at the wolf";
        ASSERT_TRUE(Button(*x, false));
        if (thrusts < 2) {
            for (const auto& [name, look] : looks) Keep(look, name);
            Keep(FrameOf(screen), "blows-end");
        }
    }
    EXPECT_GE(thrusts, 2) << "less than two looks at his thrusts\n" << Err();
    End(game);
}

} // namespace play_figure_x
