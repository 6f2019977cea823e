#pragma once
// How far the scene slid between two 640 x 480 frames of the game. The view
// follows the hero, so a walk shows as the scene sliding under the hero,
// who stays at the frame's centre.
#include <climits>
#include <cstdlib>

#include "support/hero_look.h"
#include "support/image_check.h"

namespace play_controller {

struct Shift {
    int dx = 0;
    int dy = 0;
};

// The shift of the scene from `before` to `after`: the offset that makes
// the scene area of the two frames agree best, sampled on a grid, the
// hero's square at the centre and the message line left out.
inline Shift SceneShift(const vtest::RgbImage& before, const vtest::RgbImage& after) {
    Shift best;
    long bestCost = LONG_MAX;
    for (int dy = -40; dy <= 160; dy += 2)
        for (int dx = -240; dx <= 40; dx += 2) {
            long cost = 0;
            int n = 0;
            for (int y = 4; y < 340; y += 6)
                for (int x = 4; x < 636; x += 6) {
                    const int ax = x + dx, ay = y + dy;
                    if (ax < 0 || ay < 0 || ax >= 640 || ay >= 340) continue;
                    if ((x > 280 && x < 360 && y > 160 && y < 240) || (ax > 280 && ax < 360 && ay > 160 && ay < 240))
                        continue;
                    const vtest::Rgb a = before.At(x, y), b = after.At(ax, ay);
                    cost += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                    ++n;
                }
            if (n < 500) continue;
            cost = cost * 1000 / n;
            if (cost < bestCost) {
                bestCost = cost;
                best = {dx, dy};
            }
        }
    return best;
}

using vtest::HeroAtCentre;
using vtest::HeroAtCentreOn;

// A walk to the ground under (x, y) ends with that ground at about the
// hero's feet (320, 214), within half a cell: the walk ends at the cell's
// centre.
inline bool ShiftIsWalkTo(const Shift& s, int x, int y) {
    return std::abs(s.dx - (320 - x)) <= 32 && std::abs(s.dy - (214 - y)) <= 24;
}

// A step of waiting for the scene to stand still around the hero: the hero
// at the centre and the scene where the kept look had it.
inline bool HeroSceneStill(vtest::RgbImage& kept, const vtest::RgbImage& f) {
    if (!HeroAtCentre(f)) return false;
    const Shift s = kept.width ? SceneShift(kept, f) : Shift{99, 99};
    kept = f;
    return s.dx == 0 && s.dy == 0;
}

} // namespace play_controller
