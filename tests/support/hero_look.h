#pragma once
// The new game's scene as it first shows: the hero at the view's centre.
#include "support/image_check.h"

namespace vtest {

// Grass in a corner and the hero's blue tunic around the centre of the
// 640 x 480 frame, its points placed on the picture by `sx` and `sy` (a
// screenshot of the scaled window).
template <class MapX, class MapY>
inline bool HeroAtCentreOn(const RgbImage& image, MapX sx, MapY sy) {
    // The corners may hold a tree: grass in one of them will do.
    const auto isGrass = [](Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; };
    const bool grass = isGrass(image.At(sx(40), sy(40))) || isGrass(image.At(sx(600), sy(40))) ||
                       isGrass(image.At(sx(40), sy(380))) || isGrass(image.At(sx(600), sy(380)));
    int tunic = 0;
    for (int y = 180; y < 215; ++y)
        for (int x = 305; x < 335; ++x) {
            const Rgb c = image.At(sx(x), sy(y));
            tunic += c.b > 150 && c.r < 100 && c.g < 120;
        }
    return grass && tunic >= 10;
}
inline bool HeroAtCentre(const RgbImage& frame) {
    return HeroAtCentreOn(frame, [](int v) { return v; }, [](int v) { return v; });
}

} // namespace vtest
