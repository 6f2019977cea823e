#include "datagen/map_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datagen/bytes.h"
#include "datagen/image_encoder.h"
#include "datagen/lib_writer.h"

namespace datagen {

std::string BuildMap(const MapSpec& spec) {
    Bytes b;
    b.Fixed(spec.badMagic ? "QuorMap1.49" : "QuorMap1.50", 16).U16(spec.width).U16(spec.height).Fixed("", 48);
    b.Fixed("", 16);
    if (spec.libName.size() >= 256)
        b.Raw(std::string_view(spec.libName).substr(0, 256));
    else
        b.Fixed(spec.libName, 256);
    b.U16(static_cast<uint16_t>(spec.ids.size())).Fixed("", 4);
    for (uint16_t id : spec.ids) b.U16(id);
    for (const MapCellSpec& c : spec.cells)
        b.U16(c.tile0).U16(c.tile1).U8(c.walkable).U8(c.special).U8(c.terrain).U8(c.surface).U16(c.word);
    std::string out = b.str();
    if (spec.truncateAt < out.size()) out.resize(spec.truncateAt);
    return out;
}

bool WriteMap(const std::string& nativePath, const MapSpec& spec) { return WriteBytes(nativePath, BuildMap(spec)); }

MapSpec BuildMapFromAscii(const std::vector<std::string>& rows, const std::string& libName) {
    MapSpec m;
    m.height = static_cast<uint16_t>(rows.size());
    m.width = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    m.libName = libName;
    m.ids = {0, 1, 2, 3};
    for (const std::string& row : rows)
        for (size_t x = 0; x < m.width; ++x) {
            const char ch = x < row.size() ? row[x] : '.';
            MapCellSpec c;
            c.tile0 = kTileGrass;
            switch (ch) {
                case ',': c.tile0 = kTileRoad; break;
                case '~': c.tile0 = kTileWater; c.walkable = 0; c.surface = 4; break;
                case ':': c.surface = 3; break;
                case '#': c.tile0 = kTileWall; c.walkable = 0; break;
                case 'a': case 'b': case 'c':
                case 'A': case 'B': case 'C': {
                    const bool walk = ch <= 'C';
                    c.tile0 = kTileWater;
                    c.walkable = walk ? 1 : 0;
                    c.terrain = static_cast<uint8_t>(12 + 2 * ((walk ? ch - 'A' : ch - 'a')));
                    break;
                }
                default:
                    if (ch >= '2' && ch <= '9') {
                        c.tile0 = kTileWall;
                        c.walkable = 0;
                        c.terrain = static_cast<uint8_t>(ch - '0');
                    }
                    break;
            }
            m.cells.push_back(c);
        }
    return m;
}

namespace {

uint32_t Hash(int x, int y, int k) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(k) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Diamond coordinates of tile pixel (x, y): p grows towards the lower-right
// edge, q towards the lower-left one, each -0.5 .. 0.5 inside the diamond.
// Patterns periodic in p and q tile without seams.
struct Diag {
    float p, q;
};
Diag DiagAt(int x, int y) {
    const float fx = (static_cast<float>(x) + 0.5f - 32) / 64, fy = (static_cast<float>(y) + 0.5f - 16) / 32;
    return {fx + fy, fy - fx};
}

bool InDiamond(int x, int y) { return std::abs(x - 32) <= (y < 16 ? 2 + 2 * y : 2 + 2 * (31 - y)); }

// Smooth noise 0 .. 1 periodic over the tile: a lattice of n x n values in
// diamond coordinates, bilinear between them.
float Noise(Diag d, int n, int seed) {
    const float u = (d.p + 0.5f) * static_cast<float>(n), v = (d.q + 0.5f) * static_cast<float>(n);
    const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
    const float fu = u - static_cast<float>(iu), fv = v - static_cast<float>(iv);
    const auto at = [&](int a, int b) {
        return static_cast<float>(Hash(((a % n) + n) % n, ((b % n) + n) % n, seed) % 1024) / 1023.0f;
    };
    const float su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
    const float top = at(iu, iv) + (at(iu + 1, iv) - at(iu, iv)) * su;
    const float bottom = at(iu, iv + 1) + (at(iu + 1, iv + 1) - at(iu, iv + 1)) * su;
    return top + (bottom - top) * sv;
}

uint16_t Mix(int r, int g, int b, float k) {
    const auto c = [&](int v) { return std::clamp(static_cast<int>(static_cast<float>(v) * k), 0, 255); };
    return Rgb16(c(r), c(g), c(b));
}

// The ground kinds' pixels at tile pixel (x, y).
uint16_t GroundPixel(int kind, int x, int y) {
    const Diag d = DiagAt(x, y);
    const float big = Noise(d, 4, kind * 7 + 1), mid = Noise(d, 8, kind * 7 + 2), fine = Noise(d, 32, kind * 7 + 3);
    switch (kind) {
    case kTileGrass: {
        // Patches of lighter and darker grass, then blades: short strokes
        // of a lit tip over a dark root.
        float k = 0.80f + 0.25f * big + 0.12f * mid;
        const uint32_t h = Hash(((x + 64) % 64) / 2, (y + 2 * ((x / 64) % 2)) % 32, 91);
        if (h % 9 == 0) k *= 1.22f;
        else if (h % 9 == 1) k *= 0.74f;
        k += (fine - 0.5f) * 0.12f;
        const float yellow = std::max(0.0f, big - 0.65f) * 80;
        return Mix(62 + static_cast<int>(yellow), 138, 48, k);
    }
    case kTileRoad: {
        // Packed earth, ruts along the way and pebbles.
        float k = 0.88f + 0.16f * big + 0.10f * (fine - 0.5f);
        const float rut = std::abs(std::sin(d.p * 6.2832f * 3));
        if (rut < 0.10f) k *= 0.86f;
        const float peb = Noise(d, 16, 77);
        if (peb > 0.80f) return Mix(170, 160, 146, 0.9f + (peb - 0.8f) * 1.5f);
        if (peb < 0.12f) return Mix(120, 92, 62, 0.9f);
        return Mix(166, 128, 84, k);
    }
    case kTileWater: {
        // Deep blue with a lighter swell and bright ripple crests.
        const float swell = 0.5f * big + 0.5f * mid;
        // Ripples lie across the view (p + q grows downwards), bent by the
        // swell and broken into short crests.
        const float wave = std::sin((d.p + d.q) * 6.2832f * 6 + swell * 8.0f);
        if (wave > 0.90f && fine > 0.45f) return Mix(170, 210, 250, 1.0f);
        return Mix(36, 86 + static_cast<int>(swell * 40), 168 + static_cast<int>(swell * 40), 0.85f + 0.15f * mid);
    }
    default: {
        // Flagstones: a 4 x 4 lattice in diamond coordinates, each stone
        // its own shade, dark mortar between and a lit upper edge.
        const float u = (d.p + 0.5f) * 4, v = (d.q + 0.5f) * 4;
        const float fu = u - std::floor(u), fv = v - std::floor(v);
        const int su = static_cast<int>(std::floor(u)), sv = static_cast<int>(std::floor(v));
        if (fu < 0.07f || fv < 0.07f) return Mix(64, 62, 58, 1.0f);
        const float shade = 0.80f + 0.25f * static_cast<float>(Hash((su + 4) % 4, (sv + 4) % 4, 5) % 100) / 100.0f;
        const float edge = (fu < 0.16f || fv < 0.16f) ? 1.15f : (fu > 0.90f || fv > 0.90f) ? 0.85f : 1.0f;
        return Mix(150, 146, 136, shade * edge * (0.94f + 0.12f * fine));
    }
    }
}

// A 64 x 32 diamond of one ground kind: row r is inside for |x - 32| up to
// its half-width (2 + 2r in the upper half, mirrored below); the rest is the
// colour key.
ImageFrame Diamond(int kind) {
    ImageFrame f;
    f.width = 64;
    f.height = 32;
    f.rle = true;
    f.pixels.assign(64 * 32, kKey565);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (InDiamond(x, y)) f.pixels[size_t(y) * 64 + size_t(x)] = GroundPixel(kind, x, y);
    return f;
}

// Grass reaching over the edges of a cell of another kind: the edges of
// `mask` (kEdge*) get a ragged band of grass, with a rim of the kind's own
// border colour (a dark earth line, a wet bank) between; the rest is keyed,
// so the cell's own tile shows through.
ImageFrame Fringe(int kind, int mask) {
    ImageFrame f;
    f.width = 64;
    f.height = 32;
    f.rle = true;
    f.pixels.assign(64 * 32, kKey565);
    const float reach = kind == kTileWater ? 0.16f : 0.12f, rim = kind == kTileWater ? 0.07f : 0.035f;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            if (!InDiamond(x, y)) continue;
            const Diag d = DiagAt(x, y);
            // Distance to each edge of the mask; the band's width wanders
            // along the edge (noise along that edge only, so it meets the
            // next cell's band where the edges join).
            float best = 1.0f, along = 0;
            const struct {
                int bit;
                float dist, pos;
            } edges[] = {{kEdgeUpperRight, d.q + 0.5f, d.p}, {kEdgeLowerRight, 0.5f - d.p, d.q},
                         {kEdgeLowerLeft, 0.5f - d.q, d.p}, {kEdgeUpperLeft, d.p + 0.5f, d.q}};
            for (const auto& e : edges)
                if ((mask & e.bit) && e.dist < best) best = e.dist, along = e.pos;
            if (best >= 1.0f) continue;
            const float wobble = Noise({along, 0.37f * static_cast<float>(mask)}, 8, 40 + kind) - 0.5f;
            const float edge = reach + wobble * 0.10f;
            if (best < edge) f.pixels[size_t(y) * 64 + size_t(x)] = GroundPixel(kTileGrass, x, y);
            else if (best < edge + rim)
                f.pixels[size_t(y) * 64 + size_t(x)] =
                    kind == kTileWater ? Mix(120, 104, 70, 0.9f + 0.2f * Noise(d, 32, 9)) : Mix(70, 60, 40, 1.0f);
        }
    return f;
}

} // namespace

std::vector<std::string> DemoTileEntries() {
    std::vector<std::string> entries;
    for (int k = 0; k < kDemoTileCount; ++k) entries.push_back(EncodeFrame(Diamond(k)));
    return entries;
}

uint16_t DemoGroundPixel(int kind, int x, int y) {
    x = ((x % 64) + 64) % 64, y = ((y % 32) + 32) % 32;
    if (!InDiamond(x, y)) x = (x + 32) % 64, y = (y + 16) % 32;
    return GroundPixel(kind, x, y);
}

std::vector<std::string> DemoMapTileEntries() {
    std::vector<std::string> entries = DemoTileEntries();
    for (int k = kTileRoad; k < kDemoTileCount; ++k)
        for (int mask = 1; mask < 16; ++mask) entries.push_back(EncodeFrame(Fringe(k, mask)));
    return entries;
}

void AddDemoTileBlends(MapSpec* map) {
    while (map->ids.size() < static_cast<size_t>(kDemoMapTileCount))
        map->ids.push_back(static_cast<uint16_t>(map->ids.size()));
    const int w = map->width, h = map->height;
    const auto tile = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h) return -1;
        return map->cells[size_t(y) * w + x].tile0;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            MapCellSpec& c = map->cells[size_t(y) * w + x];
            if (c.tile0 == kTileGrass || c.tile0 >= kDemoTileCount) continue;
            const int mask = (tile(x, y - 1) == kTileGrass ? kEdgeUpperRight : 0) |
                             (tile(x + 1, y) == kTileGrass ? kEdgeLowerRight : 0) |
                             (tile(x, y + 1) == kTileGrass ? kEdgeLowerLeft : 0) |
                             (tile(x - 1, y) == kTileGrass ? kEdgeUpperLeft : 0);
            if (mask) c.tile1 = static_cast<uint16_t>(DemoFringeTile(c.tile0, mask));
        }
}

std::vector<std::string> DemoMapArt() {
    std::vector<std::string> rows(64, std::string(64, '.'));
    // A road cross through the middle.
    for (int i = 1; i < 63; ++i) {
        rows[32][size_t(i)] = ',';
        rows[size_t(i)][32] = ',';
    }
    // A pond in the upper right.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 46, dy = y - 16;
            if (dx * dx + dy * dy <= 40) rows[size_t(y)][size_t(x)] = '~';
        }
    // A walled yard in the lower left, its gate on the road side.
    for (int i = 10; i <= 26; ++i) {
        rows[40][size_t(i)] = rows[56][size_t(i)] = '#';
        rows[size_t(i + 30)][10] = rows[size_t(i + 30)][26] = '#';
    }
    rows[40][17] = rows[40][18] = rows[40][19] = '.';
    return rows;
}

bool WriteDemoMap(const std::string& nativeFolder) {
    const std::string root = nativeFolder + (nativeFolder.empty() || nativeFolder.back() == '/' ? "" : "/");
    MapSpec map = BuildMapFromAscii(DemoMapArt());
    AddDemoTileBlends(&map);
    return WriteLib(root + "Zy/maptile.lib", DemoMapTileEntries()) && WriteMap(root + "cj/Start.map", map);
}

} // namespace datagen
