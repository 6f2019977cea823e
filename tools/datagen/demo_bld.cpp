/*
 * Draws the demo's building pictures pixel by pixel and packs them into library entries, then
 * describes the parts that use them and where they stand on the start map. Pic holds one keyed
 * frame; Shade adds per-pixel grain to a colour; each picture function paints a shape and outlines
 * it. Animation tables and part sub-pictures refer to frames through Id(lib, entry), so every
 * builder needs the same library slot. WriteDemoBuildings finds or adds "bld" in the index, then
 * writes the library, the index, the model and the init file, in that order.
 */
#include "datagen/demo_bld.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "datagen/demo_canvas.h"
#include "datagen/demo_texts.h"
#include "datagen/image_encoder.h"
#include "datagen/lib_writer.h"
#include "datagen/map_writer.h"

namespace datagen {

namespace {

// A picture drawn pixel by pixel; keyed until painted.
struct Pic {
    // Row-major pixels: the pixel at (x, y) sits at y * width + x.
    ImageFrame f;
    Pic(int32_t w, int32_t h, bool rle) {
        f.width = w, f.height = h, f.rle = rle;
        // Every pixel starts as kKey565, so anything a painter skips stays keyed.
        f.pixels.assign(static_cast<size_t>(w) * h, kKey565);
    }
    void Set(int x, int y, uint16_t c) {
        // Writes outside the picture are ignored, so painters can let shapes run past the edges.
        if (x >= 0 && y >= 0 && x < f.width && y < f.height) f.pixels[static_cast<size_t>(y) * f.width + x] = c;
    }
    bool Solid(int x, int y) const {
        return x >= 0 && y >= 0 && x < f.width && y < f.height &&
               f.pixels[static_cast<size_t>(y) * f.width + x] != kKey565;
    }
    // A dark line round what is painted, inside the picture's edge.
    void Outline(uint16_t dark) {
        // The edge tests read this copy, so a pixel is judged by what was painted before any
        // outline pixel was set.
        const std::vector<uint16_t> before = f.pixels;
        const auto solid = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < f.width && y < f.height &&
                   before[static_cast<size_t>(y) * f.width + x] != kKey565;
        };
        // A pixel is outlined when it is painted and any of its four neighbours is keyed or
        // outside the picture; in a fully painted 3 x 3 picture, only the centre keeps its colour.
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (solid(x, y) && (!solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1)))
                    Set(x, y, dark);
    }
};

// A colour scaled by k with a little per-pixel grain.
uint16_t Shade(int r, int g, int b, float k, int x, int y, int seed) {
    // Mixes x, y and seed into one hash, so each picture (its own seed) gets its own grain
    // pattern.
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
                       (static_cast<uint32_t>(seed) * 83492791u);
    // The hash bucket 0..63 maps to a factor from 0.94 (bucket 0) to 1.06 (bucket 63).
    const float grain = 0.94f + 0.12f * static_cast<float>((h ^ (h >> 13)) % 64) / 63.0f;
    // Clamping keeps bright results from wrapping: 250 * 1.1 * 1.06 gives 291, stored as 255.
    const auto c = [&](int v) { return std::clamp(static_cast<int>(static_cast<float>(v) * k * grain), 0, 255); };
    return Rgb16(c(r), c(g), c(b));
}

const uint16_t kDark = Rgb16(40, 28, 20);

// The cell's box under a building: a diamond of paving stones, the corners
// the grass around it (a raw picture has no transparent pixels).
ImageFrame GroundSlab() {
    Pic p(64, 32, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // The diamond's half-width: 2 at rows 0 and 31, 32 at rows 15 and 16; pixels farther
            // than that from column 32 are grass.
            const int half = y < 16 ? 2 + 2 * y : 2 + 2 * (31 - y);
            if (std::abs(x - 32) > half) {
                p.Set(x, y, DemoGroundPixel(kTileGrass, x, y));
                continue;
            }
            // u and v count stones along the two diagonals, six units each; x is halved because
            // the diamond is twice as wide as it is tall.
            const int u = (x / 2 + y) / 6, v = (x / 2 - y + 64) / 6;
            const bool joint = (x / 2 + y) % 6 == 0 || (x / 2 - y + 64) % 6 == 0;
            // Joints are darkened to 0.55; stones vary from 0.85 to 1.05 by (u * 7 + v * 3) % 5.
            const float k = joint ? 0.55f : 0.85f + 0.05f * static_cast<float>((u * 7 + v * 3) % 5);
            // The outermost two pixels of each row form the slab's grey rim.
            p.Set(x, y, std::abs(x - 32) >= half - 1 ? Rgb16(90, 84, 76) : Shade(176, 168, 150, k, x, y, 1));
        }
    return p.f;
}

// A timbered wall seen from the front right: the lit front with a doorway
// and a window, the side in shadow, a stone footing.
ImageFrame Wall() {
    Pic p(48, 40, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            // Columns 38 to 47 are the side face, whose foot rises one row every two columns: row
            // 39 at x 38, row 34 at x 47.
            const bool side = x >= 38;
            const int bottom = side ? 39 - (x - 37) / 2 : 39;
            if (y > bottom) continue;
            const float k = side ? 0.62f : 1.0f;
            uint16_t c = Shade(226, 206, 168, k, x, y, 2);
            // The five rows above the foot are stone, with a darker joint every sixth column,
            // shifted by three columns each third row.
            if (bottom - y < 5) c = Shade(138, 132, 124, k * ((x + (y / 3) * 3) % 6 == 0 ? 0.6f : 1.0f), x, y, 3);
            else if (x <= 1 || (x >= 36 && x <= 37) || x >= 46 || y <= 1 || y == 17 || y == 18)
                c = Shade(104, 68, 40, k, x, y, 4);
            else if (!side && (x - y + 40) % 16 == 0 && y < 17 && (x < 14 || x > 33))
                c = Shade(104, 68, 40, k, x, y, 4);
            // The doorway: an arch of dark inside, a lintel over it.
            if (x >= 15 && x <= 32 && y >= 20 && bottom - y >= 0) {
                // An ellipse of radii 9 and 5 around (23.5, 24) rounds the arch top; every row
                // from 24 down is filled, and rows above 23 get the near-black colour.
                const float dx = (static_cast<float>(x) - 23.5f) / 9.0f, dy = (static_cast<float>(y) - 24.0f) / 5.0f;
                if (y >= 24 || dx * dx + dy * dy <= 1.0f) c = y < 23 ? Rgb16(30, 22, 16) : Shade(52, 38, 28, 1, x, y, 5);
            }
            // A window with a cross bar, lit glass.
            if (x >= 4 && x <= 11 && y >= 7 && y <= 14)
                c = (x == 4 || x == 11 || y == 7 || y == 14 || x == 8 || y == 10) ? Rgb16(90, 58, 34)
                                                                               : Rgb16(170 + 4 * y, 200, 230);
            // Written last, after the doorway and window have overridden the wall colour.
            p.Set(x, y, c);
        }
    p.Outline(kDark);
    return p.f;
}

// A tiled roof: the front slope lit, rows of tiles, the hipped end in shade.
ImageFrame Roof() {
    Pic p(56, 20, true);
    for (int y = 0; y < 20; ++y) {
        // The left edge moves from 6 to 0 and the right from 47 to 55 as y grows, so the roof
        // widens toward its eaves.
        const int left = std::max(0, 6 - y / 3), right = 55 - std::max(0, 8 - y / 2);
        for (int x = left; x <= right; ++x) {
            // The hip starts at column 38 on row 0 and at 44 on row 19.
            const bool hip = x > 44 - (19 - y) / 3;
            const bool row = (y % 4) == 3;
            const bool seam = ((x + (y / 4) * 3) % 6) == 0;
            // The front slope darkens toward the ridge: 0.772 on row 0, 1.0 on row 19.
            float k = hip ? 0.62f : 1.0f - 0.012f * static_cast<float>(19 - y);
            if (row) k *= 0.7f;
            else if (seam) k *= 0.85f;
            p.Set(x, y, y == 0 ? Rgb16(120, 40, 30) : Shade(190, 70, 50, k, x, y, 6));
        }
    }
    p.Outline(Rgb16(70, 22, 16));
    return p.f;
}

// A plank door: `w` wide (narrower as it swings open), iron bands.
ImageFrame DoorLeaf(int w) {
    Pic p(w, 32, true);
    // Narrower frames are drawn darker: width 24 at 1.0, 16 at 0.78, 6 at 0.55.
    const float k = w >= 24 ? 1.0f : w >= 16 ? 0.78f : 0.55f;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < w; ++x) {
            // On leaves 16 or wider, the top three rows lose their corners diagonally: row 0 skips
            // x < 3 and x > w - 4.
            if (y < 3 && (x < 3 - y || x > w - 4 + y) && w >= 16) continue;
            uint16_t c = Shade(132, 84, 44, k * (x % 5 == 0 ? 0.7f : 1.0f), x, y, 7);
            if (y == 6 || y == 7 || y == 24 || y == 25) c = Shade(70, 70, 76, k, x, y, 8);
            // The handle, three pixels at column w - 5, appears only on leaves 16 or wider.
            if (w >= 16 && x == w - 5 && y >= 15 && y <= 17) c = Rgb16(220, 190, 90);
            p.Set(x, y, c);
        }
    p.Outline(kDark);
    return p.f;
}

// A lamp flame: a teardrop from yellow-white to orange.
ImageFrame Flame(int lean) {
    Pic p(8, 10, true);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x) {
            // The centre shifts by lean * (9 - y) / 18: half of lean at the top row, none at the
            // bottom.
            const float cx = 3.5f + static_cast<float>(lean) * (9 - y) / 18.0f;
            // The radius grows 0.4, 1.0, 1.6 over rows 0 to 2, then shrinks from 3.2 by 0.075 a
            // row (2.75 at row 9).
            const float r = y < 3 ? 0.6f * static_cast<float>(y) + 0.4f : 3.2f - 0.25f * static_cast<float>(y - 3) * 0.3f;
            const float d = std::abs(static_cast<float>(x) - cx);
            if (d > r) continue;
            // t is the distance as a share of the radius; the white core appears only below row 3
            // and inside 0.4.
            const float t = d / r;
            p.Set(x, y, t < 0.4f && y > 3 ? Rgb16(255, 250, 200) : t < 0.75f ? Rgb16(255, 210, 80) : Rgb16(240, 120, 20));
        }
    // No outline, unlike the other frames.
    return p.f;
}

// An iron lamp post with a lantern on top.
ImageFrame LampPost() {
    Pic p(16, 40, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 16; ++x) {
            // The lantern's top row is trimmed to columns 5 to 10.
            const bool lantern = y <= 9 && x >= 3 && x <= 12 && !(y == 0 && (x < 5 || x > 10));
            const bool post = y > 9 && x >= 7 && x <= 8;
            const bool foot = y >= 36 && x >= 5 && x <= 10;
            if (!lantern && !post && !foot) continue;
            uint16_t c = Shade(60, 60, 68, x < 8 ? 1.1f : 0.8f, x, y, 9);
            // The lantern glass, greener at the top: 220 on row 2 down to 184 on row 8.
            if (lantern && y >= 2 && y <= 8 && x >= 5 && x <= 10) c = Rgb16(255, 220 - 6 * (y - 2), 120);
            p.Set(x, y, c);
        }
    p.Outline(Rgb16(24, 24, 28));
    return p.f;
}

// A hanging sign board on a post.
ImageFrame SignBoard() {
    Pic p(24, 32, true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool board = y >= 2 && y <= 14;
            const bool post = x >= 11 && x <= 12;
            if (!board && !post) continue;
            uint16_t c = Shade(150, 100, 56, post && !board ? 0.75f : (y % 4 == 0 ? 0.8f : 1.0f), x, y, 10);
            // Dark lettering in rows 6 to 10, columns 4 to 19, skipping every third column; rows
            // 6, 8 and 10 are full strokes, the others only columns where x % 5 == 1.
            if (board && y >= 6 && y <= 10 && x >= 4 && x <= 19 && (x % 3 != 0) && (y == 6 || y == 8 || y == 10 || x % 5 == 1))
                c = Rgb16(60, 36, 20);
            p.Set(x, y, c);
        }
    p.Outline(kDark);
    return p.f;
}

// A small chest: lid closed, ajar, or open showing its gold.
ImageFrame Chest(int open) {
    Pic p(24, 30, true);
    for (int y = 12; y < 30; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool side = x >= 18;
            // The side face's top and bottom edges drop one row every two columns, giving it a
            // slant.
            if (side && y < 12 + (x - 18) / 2) continue;
            if (side && y > 29 - (x - 18) / 2) continue;
            uint16_t c = Shade(150, 96, 48, side ? 0.6f : (y % 5 == 0 ? 0.78f : 1.0f), x, y, 11);
            if (x == 2 || x == 15 || y == 13) c = Shade(200, 170, 80, side ? 0.6f : 1.0f, x, y, 12);
            p.Set(x, y, c);
        }
    // The closed lid starts at row 4; ajar and open start at row 0.
    const int lidTop = open == 0 ? 4 : open == 1 ? 0 : 0;
    for (int y = lidTop; y < 12; ++y)
        for (int x = 0; x < 24; ++x) {
            // Gold fills rows 8 to 11 over columns 0 to 17; the raised lid fills rows 0 to 7.
            if (open == 2) {  // the lid stands up behind, gold shows in front
                if (y >= 8 && x <= 17) p.Set(x, y, Shade(250, 210, 70, 1.0f + 0.1f * (x % 3 == 0), x, y, 13));
                else if (y < 8 && x >= 1 && x <= 18) p.Set(x, y, Shade(120, 76, 38, 0.8f, x, y, 14));
                continue;
            }
            const int slope = open == 1 ? 2 : 0;
            // The ajar lid is sheared: on row 0 pixels past column 15 are skipped (x + 8 > 23);
            // the side's top is slanted as on the body.
            if (x + slope * (12 - y) / 3 > 23 || (x >= 18 && y < lidTop + (x - 18) / 2)) continue;
            p.Set(x, y, Shade(170, 110, 56, x >= 18 ? 0.62f : 1.05f, x, y, 15));
        }
    p.Outline(kDark);
    return p.f;
}

// A tree by the figure renderer: a trunk and a crown of shaded balls, a
// broad leafy one or a pine of stacked tiers.
ImageFrame Tree(bool pine, int w, int h) {
    FigureCanvas c(0, w, h, w / 2, h - 4);
    const FigureRgb bark{110, 76, 48}, leaf{70, 140, 60}, dark{44, 104, 52}, needles{40, 110, 70};
    c.Limb({0, 0, 0}, {0, 0, pine ? 20.0f : 26.0f}, 2.6f, bark);
    if (pine) {
        for (int tier = 0; tier < 5; ++tier) {
            // Tier 0 sits at z 18 with radius 15, tier 4 at z 54 with radius 4.6.
            const float z = 18 + 9.0f * static_cast<float>(tier), r = 15 - 2.6f * static_cast<float>(tier);
            for (int i = 0; i < 8; ++i) {
                // Eight balls an eighth of a turn apart, with each tier's ring turned 0.4 further;
                // the colours alternate by tier.
                const float a = static_cast<float>(i) * 0.785f + static_cast<float>(tier) * 0.4f;
                c.Ball({std::cos(a) * r * 0.7f, std::sin(a) * r * 0.7f, z}, r * 0.45f + 1, tier % 2 ? needles : dark);
            }
            c.Ball({0, 0, z + 2}, r * 0.55f, needles);
        }
        c.Ball({0, 0, 62}, 2.5f, needles);
    } else {
        // Each row is x, y, z, radius; only the radius-13 centre ball is over 10 and takes the
        // dark colour.
        const float balls[][4] = {{0, 0, 34, 13},  {-7, 5, 30, 9}, {7, -5, 31, 9}, {5, 7, 38, 9},
                                  {-6, -6, 40, 9}, {0, 0, 46, 9},  {8, 2, 27, 7},  {-8, -2, 26, 7}};
        for (const auto& b : balls) c.Ball({b[0], b[1], b[2]}, b[3], b[3] > 10 ? dark : leaf);
    }
    return c.Finish();
}

// The library index goes above bit 20 and the entry fills the bits below; lib 2, entry 5 gives
// 0x200005.
uint32_t Id(uint32_t lib, uint32_t entry) { return (lib << 20) | entry; }

AnimFrameSpec Frame(uint32_t lib, uint32_t entry, uint32_t delay) {
    AnimFrameSpec f;
    f.delay = delay;
    f.resId = Id(lib, entry);
    return f;
}

// Defaults to a 3 x 3 footprint anchored at (1, 1), with the label enabled and an 80 x 90
// rectangle; callers override what differs.
BldPartSpec Part(uint16_t id, uint16_t kind, const char* name) {
    BldPartSpec p;
    p.name = BldNameField(name);
    p.partId = id;
    p.partKind = kind;
    p.labelEnable = 1;
    p.anchorX = 1, p.anchorY = 1;
    p.gridW = 3;
    p.gridH = 3;
    p.rectX = -40, p.rectY = -70, p.rectW = 80, p.rectH = 90;
    return p;
}

} // namespace

std::vector<std::string> BuildBldLibEntries(uint32_t lib) {
    // Sized to kDemoBldLibEntries, one slot for each entry set below.
    std::vector<std::string> e(kDemoBldLibEntries);
    e[0] = EncodeFrame(GroundSlab());
    e[1] = EncodeFrame(Wall());
    // Three sequences for the door: closed (4), opening (4, 5, 6), open (6).
    e[2] = BuildAnimTable({{0, {Frame(lib, 4, 4)}}, {0, {Frame(lib, 4, 3), Frame(lib, 5, 3), Frame(lib, 6, 3)}},
                           {0, {Frame(lib, 6, 4)}}});
    ImageFrame roof = Roof();
    // Drawn through its alpha plane (the top layer's additive pictures):
    // opaque tiles, the keyed pixels clear.
    roof.compressAlpha = true;
    // Every pixel starts fully opaque; keyed pixels are then made clear, so the roof's shape
    // survives without the key colour.
    roof.alpha.assign(roof.pixels.size(), 0xFF);
    for (size_t i = 0; i < roof.pixels.size(); ++i)
        if (roof.pixels[i] == kKey565) roof.alpha[i] = 0;
    e[3] = EncodeFrame(roof);
    e[4] = EncodeFrame(DoorLeaf(24));
    e[5] = EncodeFrame(DoorLeaf(16));
    e[6] = EncodeFrame(DoorLeaf(6));
    e[7] = BuildAnimTable({{0, {Frame(lib, 8, 3), Frame(lib, 9, 3)}}});
    e[8] = EncodeFrame(Flame(-1));
    e[9] = EncodeFrame(Flame(1));
    e[10] = EncodeFrame(LampPost());
    e[11] = EncodeFrame(SignBoard());
    e[12] = EncodeFrame(Chest(0));
    e[13] = EncodeFrame(Chest(1));
    e[14] = EncodeFrame(Chest(2));
    e[15] = BuildAnimTable({{0, {Frame(lib, 12, 4)}}, {0, {Frame(lib, 12, 3), Frame(lib, 13, 3), Frame(lib, 14, 3)}},
                            {0, {Frame(lib, 14, 4)}}});
    e[16] = EncodeFrame(Tree(false, kDemoTreeW, kDemoTreeH));
    e[17] = EncodeFrame(Tree(true, kDemoTreeW, kDemoTreeH));
    return e;
}

BldModelSpec BuildDemoBldModel(uint32_t lib) {
    // Every mask value carries 128; pick also carries solid's bit 1.
    const uint16_t solid = 128 | 1, entrance = 128 | 2, pick = 128 | 8 | 1;
    BldModelSpec m;

    BldPartSpec portal = Part(kDemoPortalPart, 130, "portal");
    portal.gridW = portal.gridH = 1;
    portal.anchorX = portal.anchorY = 0;
    portal.mask = {entrance};
    // A sub's second value is 1 exactly where its entry is an animation table (entries 2, 7 and
    // 15).
    portal.subs = {{"base", 0, Id(lib, 0), -32, -16}, {"gate", 1, Id(lib, 2), -12, -40}};
    portal.middleStart = 1;
    portal.lightKind = 3;

    BldPartSpec house = Part(kDemoHousePart, 11, "house");
    // Nine values, one for each cell of the 3 x 3 footprint.
    house.mask = {solid, solid, solid, solid, pick, solid, 128, entrance, 128};
    house.subs = {{"ground", 0, Id(lib, 0), -32, -16}, {"wall", 0, Id(lib, 1), -24, -50}, {"roof", 0, Id(lib, 3), -28, -70}};
    house.middleStart = 1;
    house.topCount = 1;
    house.lineDx = 0, house.lineDy = 1;
    house.labelColour = 1;

    BldPartSpec chest = Part(kDemoChestPart, 132, "chest");
    chest.gridW = chest.gridH = 1;
    chest.anchorX = chest.anchorY = 0;
    chest.mask = {pick};
    chest.subs = {{"lid", 1, Id(lib, 15), -12, -30}};
    chest.useSound = 5;

    BldPartSpec door = Part(kDemoDoorPart, 131, "door");
    door.gridW = 3, door.gridH = 1;
    door.anchorY = 0;
    door.mask = {solid, pick, solid};
    door.subs = {{"frame", 0, Id(lib, 1), -24, -40}, {"leaf", 1, Id(lib, 2), -12, -32}};
    door.middleStart = 1;

    BldPartSpec lamp = Part(kDemoLampPart, 11, "lamp");
    lamp.gridW = lamp.gridH = 1;
    lamp.anchorX = lamp.anchorY = 0;
    lamp.mask = {solid};
    lamp.subs = {{"post", 0, Id(lib, 10), -8, -40}, {"flame", 1, Id(lib, 7), -4, -50}};
    lamp.middleStart = 1;
    lamp.lightKind = 2;
    lamp.lightX = 0, lamp.lightY = 0;

    BldPartSpec sign = Part(kDemoSignPart, 11, "sign");
    sign.gridW = sign.gridH = 1;
    sign.anchorX = sign.anchorY = 0;
    sign.mask = {pick};
    sign.nameTextId = kDemoInnLabelText;
    sign.subs = {{"board", 0, Id(lib, 11), -12, -32}};
    sign.labelColour = 0;

    // Trees: one cell, drawn standing (sorted with the roles).
    const auto tree = [&](uint16_t id, uint32_t entry) {
        BldPartSpec t = Part(id, 11, "tree");
        t.gridW = t.gridH = 1;
        t.anchorX = t.anchorY = 0;
        t.mask = {solid};
        // The sub and the rectangle both put the picture's point (w / 2, h - 4) on the cell
        // centre, the point Tree stands the trunk on.
        t.subs = {{"crown", 0, Id(lib, entry), -kDemoTreeW / 2, -(kDemoTreeH - 4)}};
        t.rectX = -kDemoTreeW / 2, t.rectY = -(kDemoTreeH - 4), t.rectW = kDemoTreeW, t.rectH = kDemoTreeH;
        return t;
    };
    BldPartSpec oak = tree(kDemoOakPart, 16), pine = tree(kDemoPinePart, 17);

    // The field's way home: a door in a wall. Its leaf opens while the
    // player uses it and stays open, so that it can be used again.
    BldPartSpec gate = Part(kDemoGatePart, 150, "gate");
    gate.gridW = 3, gate.gridH = 1;
    gate.anchorY = 0;
    gate.mask = {solid, pick, solid};
    gate.subs = {{"frame", 0, Id(lib, 1), -24, -40}, {"leaf", 1, Id(lib, 2), -12, -32}};
    gate.middleStart = 1;
    gate.nameTextId = kDemoWayHomeLabelText;
    gate.labelColour = 0;

    // The chest's lid on paving, used as a chest is (kind 128: it flashes
    // as it opens).
    BldPartSpec shrine = chest;
    shrine.name = BldNameField("shrine");
    shrine.partId = kDemoShrinePart;
    shrine.partKind = 128;
    // The paving slab goes first so the lid draws over it; the lid becomes the second sub.
    shrine.subs.insert(shrine.subs.begin(), {"base", 0, Id(lib, 0), -32, -16});
    shrine.middleStart = 1;

    // The offsets above are from the record cell's diamond centre; a
    // building draws from the top-left of the cell's 64 x 32 box, half a
    // diamond up and left of that centre.
    for (BldPartSpec* p : {&portal, &house, &chest, &door, &lamp, &sign, &oak, &pine, &gate, &shrine}) {
        // Runs once for every part: house's ground at (-32, -16) becomes (0, 0), the top-left of
        // the cell's box.
        for (BldSubSpec& sub : p->subs) sub.x += 32, sub.y += 16;
        p->rectX += 32, p->rectY += 16;
    }
    // Eleven records, the fourth an empty one of type 1, between chest and door.
    m.records = {{3, portal}, {3, house}, {3, chest}, {1, {}}, {3, door}, {3, lamp}, {3, sign}, {3, oak}, {3, pine}, {3, gate},
                 {3, shrine}};
    return m;
}

BldInitSpec BuildDemoBldInit(const std::string& modelFile, int32_t cx, int32_t cy) {
    BldInitSpec s;
    s.modelFile = modelFile;
    // Around (20, 20): house at (17, 17), chest at (22, 18), door at (20, 23), lamp at (23, 21),
    // sign at (18, 22) as a type-4 record with its text, portal at (24, 24).
    s.records = {{3, kDemoHousePart, cx - 3, cy - 3, 0, "", -1, ""},
                 {3, kDemoChestPart, cx + 2, cy - 2, 0, std::string("\x01\x00" "5", 3), -1, ""},
                 {3, kDemoDoorPart, cx, cy + 3, 0, "", -1, ""},
                 {3, kDemoLampPart, cx + 3, cy + 1, 0, "", -1, ""},
                 {4, kDemoSignPart, cx - 2, cy + 2, 0, "", -1, "Inn"},
                 {3, kDemoPortalPart, cx + 4, cy + 4, 0, "", -1, ""}};
    return s;
}

void AddDemoTrees(BldInitSpec* s) {
    for (const auto& t : kDemoTreeCells)
        s->records.push_back({3, t[2] ? kDemoPinePart : kDemoOakPart, t[0], t[1], 0, "", -1, ""});
}

bool WriteDemoBuildings(const std::string& nativeFolder, bool rectsUnset) {
    // Adds a slash only when needed: "data" becomes "data/"; "" and "data/" stay as they are.
    const std::string root = nativeFolder + (nativeFolder.empty() || nativeFolder.back() == '/' ? "" : "/");
    const std::string idx = root + "Zy/idx.lib";
    std::vector<std::string> names;
    {
        // When idx.lib is missing, the stream reads nothing and names stays empty, so "bld" lands
        // in slot 0.
        std::ifstream in(idx, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            // Drops a trailing carriage return so CRLF files match too.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("name=", 0) == 0) names.push_back(line.substr(5));
        }
    }
    size_t slot = 0;
    while (slot < names.size() && names[slot] != "bld") ++slot;
    if (slot == names.size()) names.push_back("bld");
    // Slots above 15 stop here, before any file is written.
    if (slot > 15) return false;
    const uint32_t lib = static_cast<uint32_t>(slot);
    BldInitSpec init = BuildDemoBldInit(kDemoBldModelFile, 20, 20);
    AddDemoTrees(&init);
    init.records.push_back({3, kDemoShrinePart, kDemoShrineCell[0], kDemoShrineCell[1], 0, "", -1, ""});
    BldModelSpec model = BuildDemoBldModel(lib);
    // Zeroes the rectangle of every record, the empty one included.
    if (rectsUnset)
        for (BldModelRecord& r : model.records) r.part.rectX = r.part.rectY = r.part.rectW = r.part.rectH = 0;
    // Files are written in order and the first failure skips the rest; idx.lib is rewritten with
    // "bld" if it was added.
    return WriteLib(root + "Zy/bld.lib", BuildBldLibEntries(lib)) && WriteIdxLib(idx, names) &&
           WriteBldModel(root + "mb/" + kDemoBldModelFile, model) &&
           WriteBldInit(root + "cj/Start.int", init);
}

} // namespace datagen
