#pragma once
// How far the scene slid between two 640 x 480 frames of the game. The view
// follows the hero, so a walk shows as the scene sliding under the hero,
// who stays at the frame's centre.
#include <climits>
#include <cstdlib>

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

// Grass in a corner and the hero's blue tunic around the centre of the
// 640 x 480 frame, its points placed on the picture by `sx` and `sy` (a
// screenshot of the scaled window).
template <class MapX, class MapY>
inline bool HeroAtCentreOn(const vtest::RgbImage& image, MapX sx, MapY sy) {
    // The corners may hold a tree: grass in one of them will do.
    const auto isGrass = [](vtest::Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; };
    const bool grass = isGrass(image.At(sx(40), sy(40))) || isGrass(image.At(sx(600), sy(40))) ||
                       isGrass(image.At(sx(40), sy(380))) || isGrass(image.At(sx(600), sy(380)));
    int tunic = 0;
    for (int y = 180; y < 215; ++y)
        for (int x = 305; x < 335; ++x) {
            const vtest::Rgb c = image.At(sx(x), sy(y));
            tunic += c.b > 150 && c.r < 100 && c.g < 120;
        }
    return grass && tunic >= 10;
}
inline bool HeroAtCentre(const vtest::RgbImage& frame) {
    return HeroAtCentreOn(frame, [](int v) { return v; }, [](int v) { return v; });
}

// A walk to the ground under (x, y) ends with that ground at about the
// hero's feet (320, 214), within half a cell: the walk ends at the cell's
// centre.
inline bool ShiftIsWalkTo(const Shift& s, int x, int y) {
    return std::abs(s.dx - (320 - x)) <= 32 && std::abs(s.dy - (214 - y)) <= 24;
}

} // namespace play_controller
