#pragma once
// The new game's scene as it first shows: the hero at the view's centre;
// the scene's colours under the lights the game casts.
#include <algorithm>
#include <cstdint>

#include "datagen/map_writer.h"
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

// The flash's colour table: red and green x 1.3, blue x 2, clipped.
constexpr double kFlashGain[3] = {1.3, 1.3, 2.0};
// Whether a lightning flash lights the frame's scene: only the flash lifts
// a colour above its picture's, so the grass in view is greener than the
// demo's grass tile at full light. False without grass in view.
inline bool FlashLit(const RgbImage& f, int sceneBottom = 420) {
    static const double tileGreen = [] {
        double sum = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) sum += (datagen::DemoGroundPixel(datagen::kTileGrass, x, y) >> 5 & 63) * 255 / 63;
        return sum / (64 * 32);
    }();
    long green = 0, n = 0;
    for (int y = 0; y < std::min(sceneBottom, f.height); y += 3)
        for (int x = 0; x < f.width; x += 3)
            if (const Rgb c = f.At(x, y); IsGrass(c)) green += c.g, ++n;
    return n >= 200 && green > 1.12 * tileGreen * n;
}
// The frame's scene as the light under the flash shows it (the frame as it
// is when no flash lights it): rules tuned on the day's and the rain's
// light hold in a flash too. Values the flash clipped stay at the top.
inline RgbImage WithoutFlash(const RgbImage& f, int sceneBottom = 420) {
    if (!FlashLit(f, sceneBottom)) return f;
    RgbImage out = f;
    for (int y = 0; y < std::min(sceneBottom, f.height); ++y)
        for (int x = 0; x < f.width; ++x) {
            uint8_t* c = &out.rgb[(size_t(y) * f.width + x) * 3];
            for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(c[k] / kFlashGain[k] + 0.5);
        }
    return out;
}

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
