// The stray wolf's fight in the real window, as a new player fights it: a
// new game of the first class card, started from the form as it opens (its
// name and difficulty), in the starting gear, with no potion and no key. A
// player who clicks the wolf about once a second wins with most of his
// health, one who clicks it only once in two seconds (a loaded machine's
// pace) with a third of it or more, and the kill fills his experience bar.
// A death beside the wolf, and the revive: the hero lures the wolf to where a
// revive brings him back, stands there under its bites until he falls, and
// Escape brings him back on that spot beside it; from there a player who
// walks away outpaces it (it runs slower than he walks), and one who clicks
// the wolf about once a second kills it and lives. The game seeds from the
// time, so the wolf and the guard are where the run's draws put them: each
// test asserts only what holds for every draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "datagen/demo_fighters.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_title.h"
#include "support/xgame.h"

namespace play_fight_x {

// In the body of an XFight test: `game` started on a new 1280 x 1024
// display `x`, gone on from the title into a new player's game.
#define XFIGHT_IN_A_NEW_PLAYERS_GAME(x, game)     \
    VTEST_XGAME_AT_TITLE(x, game, 1280, 1024);    \
    ASSERT_TRUE(EnterAsANewPlayer(*x)) << Log() << Err()

using vtest::Rgb;
using vtest::RgbImage;

// Where the arriving hero stands, and where a revive in "Start" puts him.
constexpr int kArrival[2] = {22, 26};
constexpr int kRevive[2] = {24, 28};

class XFight : public vtest::XGameTest {
protected:
    // From the title into a new game as a new player goes: 开始新游戏, the
    // first class card, 开始 on the form as it opens. Back once the game's
    // world is set up, having taken that card's class and the form's first
    // difficulty (1: no story finished in this folder).
    bool EnterAsANewPlayer(vtest::VirtualDisplay& x) {
        const auto shown = [&](const char* line) {
            return WaitShown([&] { return Err().find(line) != std::string::npos; });
        };
        const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
        const int firstClass = datagen::kDemoClassChoices[0].classId;
        return ClickFrame(x, tx, datagen::kDemoTitleButtons[0].y + datagen::kDemoTitleButtonH / 2) &&
               shown("JM show 26\n") &&
               ClickFrame(x, datagen::DemoPortraitX(0) + datagen::kDemoPortraitW / 2,
                          datagen::kDemoPortraitY + datagen::kDemoPortraitH / 2) &&
               shown("JM show 156\n") &&
               ClickFrame(x, datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12) &&
               WaitShown([&] { return Log().find("BeforeStrategy() End\n") != std::string::npos; }) &&
               Err().find("JM new game difficulty 1\n") != std::string::npos &&
               Err().find("host new character class " + std::to_string(firstClass) + "\n") != std::string::npos;
    }
    // The wolf by the hero, where a biting wolf stands: the thickest patch
    // of its dull grey-brown (neither grass, road, snow nor the hero's
    // tunic, whatever the daylight and the weather, a lightning flash taken
    // off the frame first; the elder stands farther off). Its frame point.
    bool WolfOn(const RgbImage& screen, int* wx, int* wy) const {
        const RgbImage f = vtest::WithoutFlash(FrameOf(screen));
        const auto beast = [&](int x, int y) {
            if (x > 306 && x < 334 && y > 166 && y < 218) return false;  // the hero
            const Rgb c = f.At(x, y);
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            return !vtest::IsGrass(c) && hi - lo <= 40 && hi >= 50 && hi <= 200;
        };
        int best = 0, bx = 0, by = 0;
        for (int y0 = 140; y0 < 250; y0 += 8)
            for (int x0 = 220; x0 < 420; x0 += 8) {
                int n = 0;
                for (int y = y0; y < y0 + 8; y += 2)
                    for (int x = x0; x < x0 + 8; x += 2) n += beast(x, y);
                if (n > best) best = n, bx = x0 + 4, by = y0 + 4;
            }
        if (best < 10) return false;
        int sx = 0, sy = 0, n = 0;
        for (int y = by - 24; y < by + 24; y += 2)
            for (int x = bx - 36; x < bx + 36; x += 2)
                if (beast(x, y)) sx += x, sy += y, ++n;
        *wx = sx / n;
        *wy = sy / n;
        return true;
    }
    // The hero's cell as his last walk order named it (at first the arrival).
    void HeroCell(int* cx, int* cy) {
        const std::string err = Err();
        const size_t at = err.rfind("CMD 1 ");
        *cx = kArrival[0];
        *cy = kArrival[1];
        if (at != std::string::npos) std::sscanf(err.c_str() + at, "CMD 1 %d %d", cx, cy);
    }
    // The frame point of the ground towards a cell, kept inside the scene.
    void PointTowards(int tx, int ty, int* fx, int* fy) {
        int cx = 0, cy = 0;
        HeroCell(&cx, &cy);
        const double px = 32 * ((tx - cx) - (ty - cy)), py = 16 * ((tx - cx) + (ty - cy));
        const double k = std::min({1.0, 280.0 / std::max(1.0, std::abs(px)), 170.0 / std::max(1.0, std::abs(py))});
        *fx = 320 + static_cast<int>(px * k);
        *fy = 214 + static_cast<int>(py * k);
    }
    // A brief click on the ground towards a cell.
    bool WalkTowards(vtest::VirtualDisplay& x, vtest::ChildProcess& game, int tx, int ty) {
        int fx = 0, fy = 0;
        PointTowards(tx, ty, &fx, &fy);
        return ClickFrameBrief(x, game, fx, fy) &&
               x.Xdotool({"mousemove", std::to_string(FrameX(630)), std::to_string(FrameY(470))});
    }
    // On the held clock (HoldClock): a click at a frame point held down for
    // one tick of the game's, the pointer then rests on the HUD.
    bool ClickHeld(vtest::VirtualDisplay& x, int fx, int fy) {
        return SendHeld(x, {"mousemove", std::to_string(FrameX(fx)), std::to_string(FrameY(fy)), "mousedown", "1"}) &&
               StepClock(1) >= 0 &&
               SendHeld(x, {"mouseup", "1", "mousemove", std::to_string(FrameX(630)), std::to_string(FrameY(470))});
    }
    // The hero lures the wolf to the revive point and stands there under
    // its bites until he falls; Escape on the death prompt revives him
    // there. The debugger output's size after the revive.
    size_t DieBesideTheWolfAndRevive(vtest::VirtualDisplay& x, vtest::ChildProcess& game) {
        RgbImage s;
        EXPECT_TRUE(MeetTheWolf(x, game)) << Err();
        // Its bar shows once it is in view; it has seen him once it bites
        // (a grey patch by the hero may be the road). The clock runs free
        // here: on a loaded machine several bites may land before a look,
        // so a bite is told from a new hero's full health.
        EXPECT_TRUE(WaitShown([&] { return x.Screenshot(&s) && HealthOn(s) < 0.98; })) << Err();
        // Back to the revive point, the wolf behind, and stand there until
        // he falls (within half a minute of game time; a minute and a half
        // is the most this waits).
        EXPECT_TRUE(WalkTowards(x, game, kRevive[0], kRevive[1])) << Err();
        const int64_t stood = StampedTick(x);
        for (int64_t t = stood; t >= 0 && t - stood < 90 * 28 && !DiedSince(0);) t = StampedTick(x);
        EXPECT_TRUE(DiedSince(0)) << "the wolf's bites never felled him\n" << Err();
        int cx = 0, cy = 0;
        HeroCell(&cx, &cy);
        EXPECT_LE(std::max(std::abs(cx - kRevive[0]), std::abs(cy - kRevive[1])), 1) << "he fell away from there";
        EXPECT_TRUE(x.Screenshot(&s));
        s.Save(Dir() + "fallen.png");
        const size_t from = Err().size();
        EXPECT_TRUE(x.Xdotool({"keydown", "Escape"}));
        EXPECT_TRUE(WaitShown([&] { return Err().find("prompt: revive request\n", from) != std::string::npos; }));
        EXPECT_TRUE(x.Xdotool({"keyup", "Escape"}));
        // Back where he fell, drawn again a second later.
        EXPECT_TRUE(WaitTicks(x, 28));
        EXPECT_TRUE(WaitShown([&] { return x.Screenshot(&s) && vtest::HeroAtCentreOn(s, &FrameX, &FrameY); }));
        s.Save(Dir() + "revived.png");
        return Err().size();
    }
    bool DiedSince(size_t from) { return Err().find("JM show 60\n", from) != std::string::npos; }
    // The hero's health as the HUD's bar shows it, 0 to 1.
    double HealthOn(const RgbImage& s) const {
        const datagen::DemoHudPlace& bar = datagen::kDemoHudHealth;
        const int y = 480 - datagen::kDemoHudHeight + bar.y + datagen::kDemoHudHealthOpaqueRows / 2;
        int red = 0;
        for (int fx = bar.x; fx < bar.x + bar.w; ++fx) {
            const Rgb c = s.At(FrameX(fx), FrameY(y));
            red += c.r > 150 && c.g < 90 && c.b < 90;
        }
        return static_cast<double>(red) / bar.w;
    }
    // The columns of the HUD's experience bar that show its yellow.
    int ExpColumnsOn(const RgbImage& s) const {
        const datagen::DemoHudPlace& bar = datagen::kDemoHudExp;
        const int y = 480 - datagen::kDemoHudHeight + bar.y + bar.h / 2;
        int n = 0;
        for (int fx = bar.x; fx < bar.x + bar.w; ++fx) {
            const Rgb c = s.At(FrameX(fx), FrameY(y));
            n += c.r > 180 && c.g > 180 && c.b < 110;
        }
        return n;
    }
    // A player's clicks on the wolf, one each `pace` ticks of the game's,
    // with the game's clock held (HoldClock): a look at the frame the game
    // stands at, and where the wolf shows, a click there held for one tick;
    // where it does not, looked for again a quarter of a second later. So
    // the pace is the game's however slow this machine is. Until its bar
    // has gone for good or the hero fell (after `from` on the debugger
    // output). Whether the wolf died, the clicks that struck at it, and the
    // hero's health on the first look without the wolf's bar.
    struct Outcome {
        bool won = false;
        int blows = 0;
        double health = 0;
    };
    Outcome ClickTheWolf(vtest::VirtualDisplay& x, int pace, size_t from) {
        Outcome out;
        int gone = 0;
        RgbImage s;
        bool ok = HoldClock() >= 0;
        for (int k = 0; ok && k < 600 && gone < 3 && !DiedSince(from); ++k) {
            if (!x.Screenshot(&s)) break;
            int wx = 0, wy = 0;
            const bool bar = NearbyBarShows(s);
            if (!bar && gone++ == 0) out.health = HealthOn(s);
            if (bar) gone = 0;
            int ticks = bar ? 7 : pace;
            if (bar && WolfOn(s, &wx, &wy)) {
                const size_t clicked = Err().size();
                ok = ClickHeld(x, wx, wy);
                out.blows += Err().find("CMD 11 1 ", clicked) != std::string::npos;
                ticks = pace - 1;
            }
            ok = ok && StepClock(ticks) >= 0;
        }
        EXPECT_TRUE(ok) << "the held game did not step";
        EXPECT_TRUE(RunClock());
        out.won = gone >= 3 && !DiedSince(from);
        if (x.Screenshot(&s)) s.Save(Dir() + "after.png");
        return out;
    }
    // Towards the wolf until it comes (its bar shows).
    bool MeetTheWolf(vtest::VirtualDisplay& x, vtest::ChildProcess& game) {
        RgbImage s;
        for (int leg = 0; leg < 4; ++leg) {
            if (!WalkTowards(x, game, 16, 30)) return false;
            if (WaitShown([&] { return x.Screenshot(&s) && NearbyBarShows(s); })) return true;
        }
        return false;
    }
};

// Revived beside the wolf, he walks away east along the road to the guard
// at his post by the pond, a click on the ground every half second of the
// game's: he walks faster than it runs, so once he is on his feet its bites
// no longer reach him, and where he stands by the guard it cannot follow
// unseen. The guard, who holds his post, spears a wolf that comes within
// his sight (8 cells); one that gave up the chase (at three times its own
// sight) stays away: either way he lives on, and its bar goes for good. A
// walk that stops short of the guard gives no such end: the wolf follows
// his trail and bites again where he stops. The pond's fight is over first,
// so the lone wolf is the only foe about and the guard stands at his post.
TEST_F(XFight, AHeroRevivedBesideTheWolfWalksToTheGuardAndLives) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "a real-time fight in a real window";
#endif
    XFIGHT_IN_A_NEW_PLAYERS_GAME(x, game);
    // "狼群已被消灭".
    ASSERT_TRUE(WaitShown([&] {
        return Err().find("notice: \xE7\x8B\xBC\xE7\xBE\xA4\xE5\xB7\xB2\xE8\xA2\xAB\xE6\xB6\x88\xE7\x81\xAD") !=
               std::string::npos;
    })) << "the pond's fight never ended\n" << Err();
    const size_t revived = DieBesideTheWolfAndRevive(*x, game);
    ASSERT_FALSE(HasFailure()) << Err();
    ASSERT_GE(HoldClock(), 0);
    RgbImage s;
    ASSERT_TRUE(x->Screenshot(&s));
    const double before = HealthOn(s);
    // Up to twelve seconds of the game's (he may still lie up to three
    // after the revive) until his walk order ends beside the guard.
    double lowest = before;
    bool there = false;
    for (int ticks = 0; ticks < 12 * 28 && !there && !DiedSince(revived); ticks += 14) {
        int fx = 0, fy = 0;
        PointTowards(datagen::kDemoGuardCell[0] - 1, datagen::kDemoGuardCell[1] - 1, &fx, &fy);
        ASSERT_TRUE(ClickHeld(*x, fx, fy)) << Err();
        ASSERT_GE(StepClock(13), 0) << Err();
        ASSERT_TRUE(x->Screenshot(&s));
        lowest = std::min(lowest, HealthOn(s));
        int cx = 0, cy = 0;
        HeroCell(&cx, &cy);
        there = std::max(std::abs(cx - datagen::kDemoGuardCell[0]), std::abs(cy - datagen::kDemoGuardCell[1])) <= 2;
    }
    ASSERT_TRUE(there) << "his walks did not reach the guard\n" << Err();
    s.Save(Dir() + "at-the-guard.png");
    EXPECT_FALSE(DiedSince(revived)) << "he fell on his way\n" << Err();
    // A bite on its way as he got up may still land: two at the most.
    EXPECT_GE(lowest, before - 0.1) << "its bites reached him as he walked";
    // By the guard, twenty seconds of the game's: the wolf's bar goes for
    // good (three looks a second apart at the end) and he lives.
    int gone = 0;
    for (int ticks = 0; ticks < 20 * 28; ticks += 28) {
        ASSERT_GE(StepClock(28), 0) << Err();
        ASSERT_TRUE(x->Screenshot(&s));
        gone = NearbyBarShows(s) ? 0 : gone + 1;
    }
    s.Save(Dir() + "safe.png");
    EXPECT_FALSE(DiedSince(revived)) << "he fell by the guard\n" << Err();
    EXPECT_GE(gone, 3) << "the wolf is still by him\n" << Err();
    ASSERT_TRUE(RunClock());
    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

// A new player's fight at a click on the wolf every `pace` ticks of the
// game's: he wins with at least `floor` of his health, and the kill's
// reward fills his experience bar. Both paces are kept with their figures.
struct Pace {
    const char* name;
    int pace;
    double floor;
};
void PrintTo(const Pace& p, std::ostream* os) { *os << p.name << " (" << p.pace << " ticks)"; }

class XFightPace : public XFight, public ::testing::WithParamInterface<Pace> {};

TEST_P(XFightPace, AtAClickOnTheWolfEachPaceTheHeroWinsWithHisHealthFloor) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "a real-time fight in a real window";
#endif
    const Pace& p = GetParam();
    XFIGHT_IN_A_NEW_PLAYERS_GAME(x, game);
    ASSERT_TRUE(MeetTheWolf(*x, game)) << Err();
    RgbImage s;
    ASSERT_TRUE(x->Screenshot(&s));
    EXPECT_EQ(ExpColumnsOn(s), 0) << "a new hero's experience bar is empty";
    const Outcome o = ClickTheWolf(*x, p.pace, 0);
    EXPECT_TRUE(o.won) << "the wolf lives after " << o.blows << " clicks on it, or the hero fell\n" << Err();
    EXPECT_GE(o.health, p.floor) << "health left";
    RecordProperty("health_left_percent", static_cast<int>(o.health * 100));
    RecordProperty("clicks", o.blows);
    // The kill's reward: the experience bar holds the wolf's share of the
    // 600 that level 2 needs.
    const int reward = datagen::kDemoHudExp.w * (datagen::kDemoStrayWolfExp * 100 / 600) / 100;
    int columns = 0;
    EXPECT_TRUE(WaitShown([&] { return x->Screenshot(&s) && (columns = ExpColumnsOn(s)) >= reward - 2; }))
        << "experience bar columns " << columns << ", not " << reward << "\n"
        << Err();
    EXPECT_LE(columns, reward + 2);
    s.Save(Dir() + "rewarded.png");
    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

// About once a second he keeps most of his health; only once in two
// seconds (a loaded machine's pace), a third of it or more.
INSTANTIATE_TEST_SUITE_P(Paces, XFightPace,
                         ::testing::Values(Pace{"EverySecondMostOfHisHealth", 28, 0.5},
                                           Pace{"EveryTwoSecondsAThirdOfHisHealth", 2 * 28, 1.0 / 3.0}),
                         [](const ::testing::TestParamInfo<Pace>& i) { return std::string(i.param.name); });

TEST_F(XFight, AHeroRevivedBesideTheWolfClicksItAboutOnceASecondAndWins) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "a real-time fight in a real window";
#endif
    XFIGHT_IN_A_NEW_PLAYERS_GAME(x, game);
    const size_t revived = DieBesideTheWolfAndRevive(*x, game);
    ASSERT_FALSE(HasFailure()) << Err();
    const Outcome o = ClickTheWolf(*x, 28, revived);
    EXPECT_TRUE(o.won) << "the wolf lives after " << o.blows << " clicks on it, or the hero fell again\n" << Err();
    EXPECT_LT(o.health, 0.97) << "the wolf never bit him after the revive";
    RecordProperty("health_left_percent", static_cast<int>(o.health * 100));
    RecordProperty("clicks", o.blows);
    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_fight_x
