// The hero's figure in the running demo, headless: walking in each of the
// eight directions he shows the walk cycle facing his way, a swing faces
// where it goes and his blows face the wolf, and when the wolf kills him he
// falls and lies where he fell until Escape revives him. What the frames
// show is told by the art generator's own pictures of his sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "datagen/demo_role_sprite.h"
#include "play/hero_figure.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"

namespace play_figure {

using playtl::At;
using playtl::StartFromTitle;

class FigurePlay : public playtl::DemoFolderTest {
protected:
    static const HeroFigures& Figures() {
        static const HeroFigures figures(AllHeroGroups());
        return figures;
    }
    // What the frame shows of the hero round his tunic (false when it
    // shows no tunic there).
    bool Seen(const std::string& name, FigureSeen* out, int x0 = 160, int y0 = 90, int x1 = 480, int y1 = 340) {
        const vtest::RgbImage f = Frame(name);
        int fx = 0, fy = 0;
        if (!TunicFeet(f, x0, y0, x1, y1, &fx, &fy)) return false;
        *out = Figures().FindNear(f, fx, fy, 6);
        return true;
    }
};

// The game starts at 3500.
constexpr int kInGame = 5000;
// A frame each logic tick from `from` for `span` ms, named <prefix><ms>.png.
std::string Frames(const std::string& prefix, int from, int span) {
    std::string t;
    for (int ms = from; ms < from + span; ms += 35) t += At(ms, "frame " + prefix + std::to_string(ms) + ".png");
    return t;
}

// Three cells along each way in turn, round a loop from the arrival that
// keeps clear of the gate behind it, the crates and trees and the lone
// wolf's sight.
constexpr int kLegs[8] = {7, 3, 6, 2, 5, 0, 4, 1};
constexpr int kLegMs = 1500;

TEST_F(FigurePlay, WalkingEachWayHeShowsTheWalkCycleFacingHisWay) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    for (int i = 0; i < 8; ++i) {
        const int ms = kInGame + i * kLegMs, d = kLegs[i];
        t += playtl::Click(ms, kFeet[0] + 3 * kCellStep[d][0], kFeet[1] + 3 * kCellStep[d][1], 30);
        t += Frames("walk" + std::to_string(i) + "_", ms + 100, 1000);
    }
    t += At(kInGame + 8 * kLegMs, "close");
    const vtest::GameRun run = Run(t);
    ExpectEndsCleanly(run);

    int cycle = 0;  // the walk cycle's frames seen
    for (int i = 0; i < 8; ++i) {
        const int d = kLegs[i], ms = kInGame + i * kLegMs;
        SCOPED_TRACE("way " + std::to_string(d));
        // He turns a direction a tick into his way as he sets off (three
        // cells take him a few ticks), walks, and stands.
        std::vector<FigureSeen> leg;
        std::string shown;
        for (int k = ms + 100; k < ms + 1100; k += 35) {
            FigureSeen s;
            ASSERT_TRUE(Seen("walk" + std::to_string(i) + "_" + std::to_string(k) + ".png", &s)) << k;
            leg.push_back(s);
            shown += std::to_string(s.seq) + "/" + std::to_string(s.frame) + " ";
        }
        SCOPED_TRACE("shown: " + shown);
        size_t first = 0;
        while (first < leg.size() && !(IsWalking(leg[first]) && leg[first].Facing() == d)) ++first;
        ASSERT_LT(first, leg.size()) << "never the walk cycle facing his way";
        size_t last = first;
        for (size_t k = first; k < leg.size(); ++k) {
            if (IsWalking(leg[k])) last = k;
            EXPECT_EQ(leg[k].Facing(), d) << leg[k].Describe();
        }
        // Every tick from his first step his way to his last shows a step.
        int strides = 0;
        for (size_t k = first; k <= last; ++k) {
            EXPECT_TRUE(IsWalking(leg[k])) << leg[k].Describe();
            strides += IsWalking(leg[k]);
            cycle |= 1 << leg[k].frame;
        }
        EXPECT_GE(strides, 2);
        // Then he stands, still facing his way.
        EXPECT_TRUE(IsStanding(leg.back())) << leg.back().Describe();
    }
    EXPECT_GE(__builtin_popcount(cycle), 2) << "the walk cycle never moved on";
}

// Ctrl with the left button swings the hero's first skill towards the
// pointer: a swing two cells away along each of the eight ways.
TEST_F(FigurePlay, EachSwingFacesWhereItGoes) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    for (int d = 0; d < 8; ++d) {
        const int ms = kInGame + d * kLegMs;
        const int x = kFeet[0] + 2 * kCellStep[d][0], y = kFeet[1] + 2 * kCellStep[d][1];
        t += At(ms, "move " + std::to_string(x) + " " + std::to_string(y)) + At(ms + 20, "keydown ctrl") +
             At(ms + 60, "ldown") + At(ms + 100, "lup") + At(ms + 140, "keyup ctrl");
        t += Frames("swing" + std::to_string(d) + "_", ms + 60, 700);
    }
    t += At(kInGame + 8 * kLegMs, "close");
    const vtest::GameRun run = Run(t);
    ExpectEndsCleanly(run);

    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE("way " + std::to_string(d));
        const int ms = kInGame + d * kLegMs;
        int thrusts = 0;
        for (int k = ms + 60; k < ms + 760; k += 35) {
            FigureSeen s;
            ASSERT_TRUE(Seen("swing" + std::to_string(d) + "_" + std::to_string(k) + ".png", &s)) << k;
            if (!IsThrust(s)) continue;
            ++thrusts;
            EXPECT_EQ(s.Facing(), d) << s.Describe();
        }
        // The thrust frame lasts three ticks.
        EXPECT_GE(thrusts, 2) << "no blow";
    }
}

// Down the path towards the lone wolf until it comes and bites; then the
// left button held on it strikes at it again and again. A first run finds
// when and where it first stands by him (it roams on the run's random
// draws); the second (the same run on the script's clock) holds the button
// there.
TEST_F(FigurePlay, HisBlowsFaceTheWolf) {
    const std::string walk = "step 2\nlimit 600000\n" + StartFromTitle(2000) + playtl::Click(4000, 120, 250) +
                             At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") + At(7550, "lup");
    std::string look = walk;
    for (int ms = 9000; ms <= 30000; ms += 500) look += At(ms, "frame bitten" + std::to_string(ms) + ".png");
    vtest::GameRun run = Run(look + At(30100, "close"));
    ExpectEndsCleanly(run);
    int hold = -1, wx = 0, wy = 0;
    for (int ms = 9000; ms <= 30000 && hold < 0; ms += 500) {
        const vtest::RgbImage bitten = Frame("bitten" + std::to_string(ms) + ".png");
        int hx = 0, hy = 0;
        if (TunicFeet(bitten, 160, 90, 480, 340, &hx, &hy) && WolfFeet(bitten, hx, hy, &wx, &wy) &&
            std::abs(wx - hx) <= 60 && std::abs(wy - hy) <= 40) {
            hold = ms;
        }
    }
    ASSERT_GE(hold, 0) << "no wolf by the hero in 30 seconds";

    std::string t = walk + At(hold, "move " + std::to_string(wx) + " " + std::to_string(wy - 8)) + At(hold + 150, "ldown") +
                    Frames("blow", hold + 100, 3000) + At(hold + 3100, "lup") + At(hold + 3200, "close");
    // A folder of its own: the first run's hero is saved under the name
    // the new game would take.
    const std::string second = Dir() + "again/";
    std::string error;
    ASSERT_TRUE(vtest::WriteDemoFolder(second, &error)) << error;
    run = vtest::RunGame(VANTREL_EXE, second, t);
    ExpectEndsCleanly(run);
    EXPECT_FALSE(run.ErrLines("CMD 11 ").empty()) << "no blow at the wolf\n" << run.err;
    int thrusts = 0;
    for (int ms = hold + 100; ms < hold + 3100; ms += 35) {
        const std::string name = "again/blow" + std::to_string(ms) + ".png";
        FigureSeen s;
        ASSERT_TRUE(Seen(name, &s)) << name;
        if (!IsThrust(s)) continue;
        ++thrusts;
        const vtest::RgbImage f = Frame(name);
        ASSERT_TRUE(WolfFeet(f, s.x, s.y, &wx, &wy)) << name;
        const int toWolf = DirectionOnScreen(s.x, s.y, wx, wy);
        const int off = (s.Facing() - toWolf + 8) % 8;
        EXPECT_TRUE(off == 0 || off == 1 || off == 7) << name << ": " << s.Describe() << ", the wolf at " << wx << ","
                                                      << wy << " lies towards " << toWolf;
    }
    EXPECT_GE(thrusts, 4) << "he struck less than twice";
}

// Down the path until the wolf comes, then he stands under its bites until
// he falls (well before 45 s); Escape on the death prompt at 45 s.
TEST_F(FigurePlay, KilledHeFallsAndLiesWhereHeFellUntilTheRevive) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += playtl::Click(4000, 120, 250) + At(5500, "move 150 200") + At(5550, "ldown") + At(7500, "move 600 60") +
         At(7550, "lup");
    constexpr int kStep = 280;  // eight ticks
    for (int ms = 10000; ms < 45000; ms += kStep) t += At(ms, "frame die" + std::to_string(ms) + ".png");
    t += At(45000, "keydown esc") + At(45100, "keyup esc");
    for (int ms = 46000; ms < 52000; ms += 1000) t += At(ms, "frame rev" + std::to_string(ms) + ".png");
    t += At(52000, "close");
    const vtest::GameRun run = Run(t);
    ExpectEndsCleanly(run);
    ASSERT_TRUE(vtest::LinesInOrder(run.err, {"JM show 60\n", "prompt: revive request\n"})) << run.err;

    // The prompt's red words over where he fell.
    FigureSeen alive;
    int died = -1;
    for (int ms = 10000; ms < 45000 && died < 0; ms += kStep) {
        const std::string name = "die" + std::to_string(ms) + ".png";
        const vtest::RgbImage f = Frame(name);
        if (alive.seq >= 0 && vtest::CountPixelsNear(f, alive.x - 60, alive.y - 70, 120, 50, {255, 50, 50}, 40) >= 30)
            died = ms;
        else
            ASSERT_TRUE(Seen(name, &alive)) << name;
    }
    ASSERT_GE(died, 0) << "never the death prompt";
    SCOPED_TRACE("last seen alive: " + alive.Describe());
    // From the prompt on, the figure where he last stood: his fall onto his
    // back along the way he faced, and then he lies there.
    bool fell = false;
    int lying = 0;
    for (int ms = died; ms < 45000; ms += kStep) {
        const std::string name = "die" + std::to_string(ms) + ".png";
        const FigureSeen s = Figures().FindNear(Frame(name), alive.x, alive.y, 8);
        SCOPED_TRACE(name + ": " + s.Describe());
        EXPECT_LE(std::abs(s.x - alive.x), 4);
        EXPECT_LE(std::abs(s.y - alive.y), 4);
        EXPECT_EQ(s.Facing(), alive.Facing());
        // The fall holds its first frame, the standing pose, a moment.
        const bool held = !fell && lying == 0 && s.Group() == datagen::kDemoHeroStandAnim && s.frame == 0;
        EXPECT_TRUE(held || s.Group() == datagen::kDemoRoleDeathSeq || s.Group() == datagen::kDemoRoleDeathSeq + 8);
        fell |= s.Group() == datagen::kDemoRoleDeathSeq && s.frame > 0;
        lying += s.Group() == datagen::kDemoRoleDeathSeq + 8;
    }
    EXPECT_TRUE(fell || died - kStep < 10000) << "the fall did not show";
    EXPECT_GE(lying, 3) << "he did not lie";
    // Revived at the revive point, he lands and stands up in the view's middle.
    FigureSeen up;
    ASSERT_TRUE(Seen("rev51000.png", &up));
    EXPECT_TRUE(IsStanding(up)) << up.Describe();
}

// The roaming guard south-east of the arrival wore the hero's own look, and
// a new player could not tell who he was. Walked down towards him, each
// frame that shows the guard's red tabard shows him in his own look (his
// pictures match him better than the hero's do), and the hero's blue
// tunic is found on the hero alone, where the view keeps his feet.
TEST_F(FigurePlay, TheRoamingGuardWearsALookOfHisOwn) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += playtl::Click(kInGame, 400, 400) + playtl::Click(kInGame + 3000, 400, 400);
    constexpr int kFrom = kInGame + 5000, kStep = 350, kCount = 12;
    for (int i = 0; i < kCount; ++i) t += At(kFrom + i * kStep, "frame guard" + std::to_string(i) + ".png");
    t += At(kFrom + kCount * kStep, "close");
    const vtest::GameRun run = Run(t);
    ExpectEndsCleanly(run);

    static const HeroFigures roamer(AllHeroGroups(), datagen::DemoRoamerSequencePictures);
    int seen = 0;
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const vtest::RgbImage f = Frame("guard" + std::to_string(i) + ".png");
        int hx = 0, hy = 0;
        ASSERT_TRUE(TunicFeet(f, 160, 90, 480, 340, &hx, &hy));
        EXPECT_NEAR(hx, kFeet[0], 10) << "the tunic's middle is not the hero's";
        EXPECT_NEAR(hy, kFeet[1], 10) << "the tunic's middle is not the hero's";
        int gx = 0, gy = 0;
        if (!TabardFeet(f, &gx, &gy)) continue;
        ++seen;
        const FigureSeen asGuard = roamer.FindNear(f, gx, gy, 8), asHero = Figures().FindNear(f, gx, gy, 8);
        EXPECT_LT(asGuard.cost, asHero.cost) << "as the guard: " << asGuard.Describe() << "; as the hero: " << asHero.Describe();
    }
    EXPECT_GE(seen, kCount / 2) << "the guard was not in sight";
}

} // namespace play_figure
