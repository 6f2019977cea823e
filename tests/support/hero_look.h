#pragma once
// The new game's scene as it first shows: the hero at the view's centre.
#include "support/image_check.h"

namespace vtest {

// Colours of the scene as the game draws them under any light it casts:
// every lit pixel goes through one colour table, which scales each channel
// (the hour's and the rain's dimming scale red and green or green and
// blue by 0.65 to 1, a lamp lifts the level back up, a lightning flash
// takes red and green times 1.3 and blue times 2, clipped at full). So a
// colour is told by how its channels stand to each other, not by its
// values. The lights are tried on the demo's art in test_play_figure_light.

// The hero's blue tunic: blue well above green (a grey roof or the pond,
// flashed, comes near), green above red.
inline bool IsTunic(Rgb c) { return c.b >= 90 && 5 * c.b >= 9 * c.g && 4 * c.g >= 5 * c.r; }
// Grass: green well above red and blue.
inline bool IsGrass(Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }

// Grass in a corner and the hero's blue tunic around the centre of the
// 640 x 480 frame, its points placed on the picture by `sx` and `sy` (a
// screenshot of the scaled window).
template <class MapX, class MapY>
inline bool HeroAtCentreOn(const RgbImage& image, MapX sx, MapY sy) {
    // The corners may hold a tree: grass in one of them will do.
    const bool grass = IsGrass(image.At(sx(40), sy(40))) || IsGrass(image.At(sx(600), sy(40))) ||
                       IsGrass(image.At(sx(40), sy(380))) || IsGrass(image.At(sx(600), sy(380)));
    int tunic = 0;
    for (int y = 180; y < 215; ++y)
        for (int x = 305; x < 335; ++x) tunic += IsTunic(image.At(sx(x), sy(y)));
    return grass && tunic >= 10;
}
inline bool HeroAtCentre(const RgbImage& frame) {
    return HeroAtCentreOn(frame, [](int v) { return v; }, [](int v) { return v; });
}

} // namespace vtest
