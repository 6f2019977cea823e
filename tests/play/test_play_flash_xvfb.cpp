// A building that flashes when the hero uses it, in the real window under a
// virtual X display: the demo's offering box (part kind 128) south-east of the
// arrival. The hero walks up beside it (a click on the ground), the player
// clicks the box (the left skill on it: the hero strikes it open) and moves
// the pointer off it; the box's lid then fades through several looks it
// had neither before the blow nor once it is open.
//
// The flash lasts well under two seconds: the game is let run in short
// slices and stopped (SIGSTOP) while each screenshot is taken, each stop
// longer than the game's catch-up limit, so a loaded machine cannot make
// the test look past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datagen/demo_bld.h"
#include "play/test_play_controller_shift.h"
#include "support/hero_look.h"
#include "support/image_check.h"
#include "support/process.h"
#include "support/test_env.h"
#include "support/xdisplay.h"
#include "support/xgame.h"

namespace play_flash_x {

using play_controller::HeroAtCentre;
using play_controller::SceneShift;
using play_controller::HeroSceneStill;
using play_controller::Shift;

class XFlash : public vtest::XGameTest {};

// The hero's first walk ends on the cell west of the box, the box then one
// cell east of him: its lid stands at (340-364, 200-230) of the frame, down
// and right of the hero, whose swing stays left of (344, 206)-(362, 228),
// the part of the lid that is looked at.
// (25,28) from the arrival (22,26): three cells east and two south.
constexpr int kWestX = 352, kWestY = 310;
constexpr int kLidX0 = 344, kLidY0 = 206, kLidX1 = 362, kLidY1 = 228;
constexpr int kBoxX = 352, kBoxY = 222;
// Grass below the box, right of the tree: a look at the light on the scene
// as a whole (the day's and the weather's; the flash lights the building
// alone). It lies outside the light of the house north-east of the box,
// whose lamp swaps between two spots every 6 ticks: grass in it changes
// its look with them while the lid does not.
constexpr int kGrassX0 = 420, kGrassY0 = 260, kGrassX1 = 450, kGrassY1 = 274;
// Where the pointer rests off the box (the HUD's bar).
constexpr int kRestX = 560, kRestY = 452;

// An area's median brightness (summed channels: rain streaks, a few
// pixels, leave it where it is) and its counts of wood and grass pixels.
struct Look {
    int sum = 0, wood = 0, grass = 0;
};
Look AreaLook(const vtest::RgbImage& frame, int x0, int y0, int x1, int y1) {
    Look l;
    std::vector<int> sums;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const vtest::Rgb c = frame.At(x, y);
            sums.push_back(c.r + c.g + c.b);
            l.wood += c.r > c.g + 20 && c.g > c.b + 10;
            l.grass += vtest::IsGrass(c);
        }
    std::nth_element(sums.begin(), sums.begin() + sums.size() / 2, sums.end());
    l.sum = sums[sums.size() / 2];
    return l;
}
Look LidLook(const vtest::RgbImage& frame) { return AreaLook(frame, kLidX0, kLidY0, kLidX1, kLidY1); }
int GrassSum(const vtest::RgbImage& frame) { return AreaLook(frame, kGrassX0, kGrassY0, kGrassX1, kGrassY1).sum; }

TEST_F(XFlash, TheOfferingBoxFlashesWhenTheHeroStrikesIt) {
    VTEST_VIRTUAL_DISPLAY(x, 1280, 1024);
    vtest::ChildProcess game;
    ASSERT_FALSE(StartGame(*x, game).empty()) << Err();
    ASSERT_TRUE(WaitForTitle()) << Log();
    ASSERT_TRUE(EnterGameFromTitle(*x)) << Log() << Err();

    // The scene settled with the hero at the centre: two looks four ticks
    // apart show it at the same place (the pointer on the HUD meanwhile).
    vtest::RgbImage screen;
    std::string why;
    const auto settled = [&](vtest::RgbImage* out) { return WaitStillLook(*x, HeroSceneStill, out, &why, 4, kRestX, kRestY); };
    vtest::RgbImage start;
    ASSERT_TRUE(settled(&start)) << why << Err();

    // Beside the box.
    const std::string west = "CMD 1 " + std::to_string(datagen::kDemoShrineCell[0] - 1) + " " +
                             std::to_string(datagen::kDemoShrineCell[1]) + " ";
    ASSERT_TRUE(ClickFrameBrief(*x, game, kWestX, kWestY)) << Err();
    ASSERT_NE(Err().find(west), std::string::npos) << Err();
    ASSERT_TRUE(WaitShown([&] {
        return x->Screenshot(&screen, &why) && SceneShift(start, FrameOf(screen)).dx != 0;
    })) << why << Err();
    // The look before the blow, on a frame no lightning lights.
    vtest::RgbImage before;
    ASSERT_TRUE(WaitStillLook(
        *x, [](vtest::RgbImage& kept, const vtest::RgbImage& f) { return !vtest::FlashLit(f) && HeroSceneStill(kept, f); },
        &before, &why, 4, kRestX, kRestY))
        << why << Err();
    ASSERT_TRUE(before.Save(Dir() + "flash-before.png"));
    if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) before.Save(std::string(keep) + "/flash-before.png");
    const Look was = LidLook(before);
    const int grass = GrassSum(before);
    ASSERT_GT(was.wood * 2, (kLidX1 - kLidX0) * (kLidY1 - kLidY0)) << "the box's lid is not where it should be";
    ASSERT_GT(AreaLook(before, kGrassX0, kGrassY0, kGrassX1, kGrassY1).grass * 2, (kGrassX1 - kGrassX0) * (kGrassY1 - kGrassY0)) << "no grass where the light is looked at";

    // The click on the box: the left skill on it (order 11). The game is
    // stopped the moment the order shows, before the hero's swing lands,
    // and the pointer goes off the box meanwhile (a hovered building is
    // drawn lit up).
    const size_t from = Err().size();
    ASSERT_TRUE(ClickFrame(*x, kBoxX, kBoxY)) << Err();
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(vtest::kHangGuardMs);
        bool ordered = false;
        while (!ordered && game.Running() && std::chrono::steady_clock::now() < guard) {
            ordered = Err().find("CMD 11 1 ", from) != std::string::npos;
            if (ordered) game.Signal(SIGSTOP);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ordered) << Err();
    }
    auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(FrameX(kRestX)), std::to_string(FrameY(kRestY))}));

    // Slices of the game's run, a look at each stop. A game stopped for
    // more than a second and a half does not run the ticks it missed
    // (its catch-up limit): each stop lasts longer than that, so a slice
    // of 100 ms runs a few ticks however long the screenshot took, and the
    // flash (a step every 3 ticks, 15 steps) is seen step by step. Each
    // slice's tick is the stamp the input record puts on Pause (a key the
    // game ignores) tapped while the game stood still. A look is the lid's
    // brightness over the grass below it (the day's light may change
    // meanwhile), taken on frames no lightning lights (lightning lights the
    // scene through a table of its own, not the day's). The looks are
    // gathered from the moment the game has drawn its cursor off the box
    // until 60 ticks after the lid is first seen well away from its look
    // before the blow (more than 20), which is within the flash's 45
    // ticks: the flash is over by then. 400 ticks without it end the run
    // (the blow did not land).
    const int wasRel = was.sum - grass + 1000;
    bool away = false;
    struct Seen {
        int64_t tick;
        int sum;
        vtest::RgbImage frame;
    };
    std::vector<Seen> seen;
    int64_t tick = -1, firstTick = -1, leftAt = -1;
    std::string lit;
    size_t recFrom = ReadFile(m_Record).size();
    vtest::RgbImage shot;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(vtest::kHangGuardMs);
    while (game.Running() && std::chrono::steady_clock::now() < guard) {
        if (leftAt >= 0 ? tick >= leftAt + 60 : firstTick >= 0 && tick >= firstTick + 400) break;
        std::this_thread::sleep_until(stopped + std::chrono::milliseconds(1600));
        if (!x->Xdotool({"key", "Pause"})) break;
        game.Signal(SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        game.Signal(SIGSTOP);
        stopped = std::chrono::steady_clock::now();
        // The last Pause the game has read: the tick it had run then.
        const std::string rec = ReadFile(m_Record);
        const size_t up = rec.rfind(" keyup ");
        if (up == std::string::npos || up < recFrom) continue;
        const size_t line = rec.rfind('\n', up);
        long long t = -1;
        if (std::sscanf(rec.c_str() + (line == std::string::npos ? 0 : line + 1), "tick %lld", &t) != 1) continue;
        tick = t;
        if (!x->Screenshot(&shot, &why)) break;
        // Once the game has drawn its cursor off the box, the box is no
        // longer drawn as hovered.
        if (!away && !CursorOn(shot, kRestX, kRestY)) continue;
        away = true;
        if (firstTick < 0) firstTick = tick;
        const vtest::RgbImage f = FrameOf(shot);
        if (vtest::FlashLit(f)) {
            lit += " " + std::to_string(tick);
            continue;
        }
        const int g = GrassSum(f);
        const int sum = LidLook(f).sum - g + 1000;
        if (leftAt < 0 && std::abs(sum - wasRel) > 20) leftAt = tick;
        seen.push_back({tick, sum, f});
    }
    game.Signal(SIGCONT);
    std::string looks;
    for (const Seen& s : seen) looks += " " + std::to_string(s.tick) + ":" + std::to_string(s.sum);
    const std::string report = "the lid's looks (tick:look, before " + std::to_string(wasRel) + "):" + looks +
                               "; left out, lit by lightning:" + lit;
    std::printf("%s\n", report.c_str());
    ASSERT_GE(leftAt, 0) << "the lid never left its look: " << report << "\n" << why << Err();
    ASSERT_GE(tick, leftAt + 60) << report << "\n" << why << Err();

    // The lid's look at the end: the median of the looks 48 ticks or more
    // after that (the open lid looks brighter than the closed one in some
    // runs, as the closed one in others). The flash: the looks meanwhile
    // that are neither the look before the blow nor the end, told apart in
    // steps of 4, and fading well away from the look before (darker in
    // some runs, brighter in others).
    std::vector<int> ends;
    for (const Seen& s : seen)
        if (s.tick >= leftAt + 48) ends.push_back(s.sum);
    ASSERT_FALSE(ends.empty()) << report;
    std::nth_element(ends.begin(), ends.begin() + ends.size() / 2, ends.end());
    const int end = ends[ends.size() / 2];
    std::set<int> between;
    int farthest = 0;
    const vtest::RgbImage* flashing = nullptr;
    for (const Seen& s : seen)
        if (s.tick < leftAt + 48 && std::abs(s.sum - wasRel) > 10 && std::abs(s.sum - end) > 10) {
            if (between.insert(s.sum / 4).second && between.size() == 2) flashing = &s.frame;
            farthest = std::max(farthest, std::abs(s.sum - wasRel));
        }
    if (flashing) {
        flashing->Save(Dir() + "flash-while.png");
        if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) flashing->Save(std::string(keep) + "/flash-while.png");
    }
    EXPECT_GE(between.size(), 3u) << report << " (end " << end << ")";
    EXPECT_GT(farthest, 20) << report << " (end " << end << ")";

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_flash_x
