#include "datagen/demo_maps.h"

#include <algorithm>
#include <cmath>

#include "datagen/demo_texts.h"
#include "datagen/demo_world.h"
#include "datagen/frame_paint.h"
#include "datagen/image_encoder.h"
#include "datagen/lib_writer.h"
#include "datagen/map_writer.h"

namespace datagen {

const DemoText kDemoMapTexts[5] = {
    {kDemoStartNameText, "\xC7\xE0\xCA\xAF\xD5\xF2"},        // 青石镇
    {kDemoFieldNameText, "\xB3\xC7\xCD\xE2\xCC\xEF\xD2\xB0"},  // 城外田野
    {kDemoRegionText, "\xB6\xAB\xBE\xB3"},                    // 东境
    {kDemoRegionText + 1, "\xD6\xD0\xD4\xAD"},                // 中原
    {kDemoRegionText + 2, "\xCE\xF7\xDA\xEF"},                // 西陲
};

// The other regions' places, in their bands: 东境 海港 (harbour), 渔村
// (fishing village), 盐场 (salt works) by the sea; 西陲 沙城 (sand town),
// 驿站 (relay post), 石堡 (stone fort) round an oasis.
const DemoTravelSketch kDemoTravelSketches[2] = {
    {DemoTravelBand(0),
     {{110, 90, "\xBA\xA3\xB8\xDB"}, {250, 200, "\xD3\xE6\xB4\xE5"}, {390, 110, "\xD1\xCE\xB3\xA1"}},
     {420, 260}},
    {DemoTravelBand(2),
     {{90, 220, "\xC9\xB3\xB3\xC7"}, {230, 120, "\xE6\xE4\xD5\xBE"}, {380, 210, "\xCA\xAF\xB1\xA4"}},
     {230, 260}},
};

namespace {

// The demo's only act; its tab is 104 + act.
constexpr int kDemoMapAct = 1;

uint16_t MapRgb(const uint8_t (&c)[3]) { return Rgb16(c[0], c[1], c[2]); }

int MapFloorDiv2(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

uint16_t MapCellColour(char c) {
    switch (c) {
    case '.': case ':': case 'A': case 'B': case 'C': return MapRgb(kDemoMiniMapGrassRgb);
    case ',': return Rgb16(176, 150, 96);
    case '~': return Rgb16(48, 92, 190);
    case '#': return Rgb16(120, 120, 128);
    default: return Rgb16(34, 74, 30);
    }
}

// A keyed frame with a two-pixel border.
ImageFrame MapBorder(int w, int h, uint16_t edge) {
    ImageFrame f = BlankFrame(w, h);
    PaintOutline(f, 0, 0, w, h, 2, edge);
    return f;
}

// A round glow with an alpha plane (drawn blended), radius r, growing
// brightness at the rim by `phase`.
ImageFrame MapGlow(int r, int phase) {
    const int d = 2 * r + 1;
    ImageFrame f = BlankFrame(d, d, Rgb16(255, 230, 120), false);
    // Only run-length frames with a compressed alpha plane draw blended.
    f.rle = true;
    f.compressAlpha = true;
    f.alpha.assign(f.pixels.size(), 0);
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            const double dist = std::hypot(x - r, y - r);
            const double ring = std::abs(dist - (2 + phase * (r - 2) / 11.0));
            if (dist <= r && ring < 2.5) f.alpha[static_cast<size_t>(y) * d + x] = static_cast<uint8_t>(220 - ring * 80);
        }
    return f;
}

// Frames of BuildDemoMapFrames, in this order.
enum DemoMapFrame : uint32_t {
    kMapStartPicture, kMapFieldPicture, kMapMiniFrame, kMapIcon1, kMapIcon2, kMapIcon3, kMapIcon4, kMapIcon5, kMapIcon6, kMapTravelMap,
    kMapTravelFrame, kMapTabNormal, kMapTabPressed, kMapTabLit, kMapPlace, kMapGlow0, kMapFrameCount = kMapGlow0 + 12
};

ImageFrame MapFromPicture(const MiniMapPicture& p) {
    ImageFrame f;
    f.width = p.width;
    f.height = p.height;
    f.pixels = p.pixels;
    return f;
}

ImageFrame MapIcon(int kind) {
    const int size = kind == 6 ? 7 : 5;
    ImageFrame f = BlankFrame(size, size, Rgb16(kDemoMarkerRgb[kind][0], kDemoMarkerRgb[kind][1], kDemoMarkerRgb[kind][2]));
    // A dark rim keeps the icon readable on grass and road alike.
    const uint16_t rim = Rgb16(0, 0, 0);
    PaintOutline(f, 0, 0, size, size, 1, rim);
    // Round the corners off.
    for (int i : {0, size - 1})
        for (int j : {0, size - 1}) f.pixels[static_cast<size_t>(i) * size + j] = kKey565;
    return f;
}

// The travel map: one parchment of three bands, one per region tab, each as
// tall as the map area; a tab scrolls the map to its own band (its column
// 19). 中原 (the act's region, at the top): the town, the field and the
// road between. 东境 and 西陲: their own towns, roads and waters drawn on
// the parchment; the demo has no scenes there, so they have no
// destination buttons.
ImageFrame MapTravelPicture() {
    const int band = kDemoTravelH - kDemoTravelMapTop;
    const int h = band * 3;
    ImageFrame f = BlankFrame(kDemoTravelW, h, Rgb16(214, 196, 150), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < kDemoTravelW; ++x)
            if ((x * 7 + y * 13) % 29 == 0) f.pixels[static_cast<size_t>(y) * kDemoTravelW + x] = Rgb16(196, 176, 130);
    const auto blob = [&](int cx, int cy, int rx, int ry, uint16_t c) {
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
                if (dx * dx + dy * dy <= 1.0 && x >= 0 && y >= 0 && x < f.width && y < f.height)
                    f.pixels[static_cast<size_t>(y) * f.width + x] = c;
            }
    };
    const auto road = [&](int x0, int y0, int x1, int y1) {
        for (int i = 0; i <= 100; ++i) {
            const int x = x0 + (x1 - x0) * i / 100, y = y0 + (y1 - y0) * i / 100;
            PaintRect(f, x - 2, y - 2, 5, 5, Rgb16(150, 110, 70));
        }
    };
    const int sx = kDemoTravelStart[0] + kDemoTravelPlaceW / 2, sy = kDemoTravelStart[1] + kDemoTravelPlaceH / 2;
    const int fx = kDemoTravelField[0] + kDemoTravelPlaceW / 2, fy = kDemoTravelField[1] + kDemoTravelPlaceH / 2;
    blob(sx, sy, 70, 50, Rgb16(150, 170, 110));
    blob(fx, fy, 90, 60, Rgb16(110, 160, 80));
    blob(400, 260, 50, 30, Rgb16(80, 120, 190));  // a lake
    road(sx, sy, fx, fy);
    // The places' names under their houses.
    DrawDemoLabel(f, 14, sx, sy + 14, kDemoMapTexts[0].gbk, 80, 40, 20, true);
    DrawDemoLabel(f, 14, fx, fy + 14, kDemoMapTexts[1].gbk, 80, 40, 20, true);
    // The other regions' places: a house drawn in the map (no destination
    // buttons there) over its name.
    const auto house = [&](int cx, int cy, const char* gbk) {
        PaintRect(f, cx - 9, cy - 4, 18, 10, Rgb16(170, 120, 80));
        for (int k = 0; k < 7; ++k) PaintRect(f, cx - 11 + k, cy - 5 - k, 22 - 2 * k, 1, Rgb16(150, 50, 40));
        PaintRect(f, cx - 2, cy + 1, 4, 5, Rgb16(90, 60, 40));
        DrawDemoLabel(f, 14, cx, cy + 14, gbk, 80, 40, 20, true);
    };
    for (const DemoTravelSketch& region : kDemoTravelSketches) {
        const int top = band * region.band;
        blob(region.water[0], top + region.water[1], 60, 35, Rgb16(80, 120, 190));
        for (int k = 0; k + 1 < 3; ++k)
            road(region.places[k].x, top + region.places[k].y, region.places[k + 1].x, top + region.places[k + 1].y);
        for (const auto& place : region.places) {
            blob(place.x, top + place.y, 55, 38, Rgb16(150, 170, 110));
            house(place.x, top + place.y, place.gbk);
        }
    }
    return f;
}

} // namespace

MiniMapCellPixel DemoMiniMapCellPixel(int32_t artWidth, int32_t x, int32_t y) {
    const int half = artWidth / 2;
    // Cell (x, y) lies in staggered column floor((half + x - y) / 2) and row
    // half + x + y + 1, whose box starts at (64 col - 32 (row odd), 16 row
    // - 16); at 1/16 that is a 4 x 2 box, and rows lie 1 pixel apart.
    const int col = MapFloorDiv2(half + x - y), row = half + x + y + 1;
    return {(64 * col - ((row & 1) ? 32 : 0)) / 16, (16 * row - 16) / 16 + 1};
}

MiniMapPicture BuildMiniMapPicture(const std::vector<std::string>& art, int32_t minW, int32_t minH) {
    MiniMapPicture p;
    const int h = static_cast<int>(art.size());
    const int w = h > 0 ? static_cast<int>(art[0].size()) : 0;
    struct Strip {
        int x, y;
        uint16_t c;
    };
    std::vector<Strip> strips;
    p.width = minW;
    p.height = minH;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w && x < static_cast<int>(art[size_t(y)].size()); ++x) {
            const MiniMapCellPixel at = DemoMiniMapCellPixel(w, x, y);
            const int px = at.x, py = at.y;
            strips.push_back({px, py, MapCellColour(art[size_t(y)][size_t(x)])});
            p.width = std::max(p.width, px + 4);
            p.height = std::max(p.height, py + 2);
        }
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, MapRgb(kDemoMiniMapOutsideRgb));
    for (const Strip& s : strips)
        for (int i = 0; i < 4; ++i)
            if (s.x + i >= 0 && s.y >= 0) p.pixels[static_cast<size_t>(s.y) * p.width + s.x + i] = s.c;
    return p;
}

std::vector<std::string> BuildDemoMapFrames() {
    std::vector<std::string> f(kMapFrameCount);
    f[kMapStartPicture] = EncodeFrame(MapFromPicture(BuildMiniMapPicture(DemoMapArt(), kDemoMiniMapW, kDemoMiniMapH)));
    f[kMapFieldPicture] = EncodeFrame(MapFromPicture(BuildMiniMapPicture(DemoFieldArt(), kDemoMiniMapW, kDemoMiniMapH)));
    ImageFrame frame = MapBorder(kDemoMiniMapW, kDemoMiniMapH, Rgb16(200, 170, 90));
    PaintRect(frame, 2, kDemoMiniMapH - 20, kDemoMiniMapW - 4, 18, Rgb16(30, 26, 20));
    PaintRect(frame, 2, kDemoMiniMapH - 21, kDemoMiniMapW - 4, 1, Rgb16(200, 170, 90));
    f[kMapMiniFrame] = EncodeFrame(frame);
    for (int k = 1; k <= 6; ++k) f[kMapIcon1 + k - 1] = EncodeFrame(MapIcon(k));
    f[kMapTravelMap] = EncodeFrame(MapTravelPicture());
    ImageFrame tf = MapBorder(kDemoTravelW, kDemoTravelH, Rgb16(120, 80, 40));
    PaintRect(tf, 2, 2, kDemoTravelW - 4, kDemoTravelMapTop - 2, Rgb16(70, 46, 26));
    f[kMapTravelFrame] = EncodeFrame(tf);
    const auto tab = [](int r, int g, int b) {
        ImageFrame t = BlankFrame(kDemoTravelTabW, kDemoTravelTabH, Rgb16(r, g, b), false);
        PaintRect(t, 0, kDemoTravelTabH - 2, kDemoTravelTabW, 2, Rgb16(230, 200, 120));
        return t;
    };
    f[kMapTabNormal] = EncodeFrame(tab(110, 76, 40));
    f[kMapTabPressed] = EncodeFrame(tab(190, 140, 60));
    f[kMapTabLit] = EncodeFrame(tab(150, 110, 50));
    // A house with a red roof.
    ImageFrame place = BlankFrame(kDemoTravelPlaceW, kDemoTravelPlaceH, kKey565, false);
    place.rle = true;
    PaintRect(place, 8, 10, 24, 14, Rgb16(230, 220, 200));
    PaintRect(place, 18, 16, 5, 8, Rgb16(90, 60, 30));
    for (int y = 0; y < 10; ++y) PaintRect(place, 20 - 2 * y, y, 4 * y + 1, 1, Rgb16(190, 40, 30));
    f[kMapPlace] = EncodeFrame(place);
    for (int i = 0; i < 12; ++i) f[kMapGlow0 + i] = EncodeFrame(MapGlow(14, i));
    return f;
}

void AddDemoMapAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry) {
    const auto frame = [lib, firstEntry](uint32_t entry, int hot = 0, uint32_t delay = 4) {
        AnimFrameSpec s = LibFrame(lib, firstEntry + entry, delay);
        s.hotX = hot;
        s.hotY = hot;
        return s;
    };
    const auto put = [&anim](uint32_t id, std::string table) { PutAnim(anim, id, std::move(table)); };
    put(kDemoMiniMapAnim, BuildAnimTable({{0, {frame(kMapStartPicture)}}, {0, {frame(kMapFieldPicture)}}}));
    std::vector<AnimSeqSpec> icons = {{0, {frame(kMapMiniFrame)}}};
    for (int k = 1; k <= 6; ++k) icons.push_back({0, {frame(kMapIcon1 + k - 1, k == 6 ? 3 : 2)}});
    put(kDemoMiniMapIconsAnim, BuildAnimTable(icons));
    put(kDemoTravelMapAnim, BuildAnimTable({{0, {frame(kMapTravelMap)}}, {0, {frame(kMapTravelFrame)}}}));
    put(kDemoTravelTabAnim, BuildAnimTable({{0, {frame(kMapTabNormal)}}, {0, {frame(kMapTabPressed)}}, {0, {frame(kMapTabLit)}}}));
    put(kDemoTravelPlaceAnim, BuildAnimTable({{0, {frame(kMapPlace)}}}));
    AnimSeqSpec glow;
    for (uint32_t i = 0; i < 12; ++i) glow.frames.push_back(frame(kMapGlow0 + i, 14, 2));
    put(kDemoTravelMarkerAnim, BuildAnimTable({glow}));
}

void AddDemoMapRows(std::vector<PanelRow>& rows, int) {
    const std::string mapTop = std::to_string(kDemoTravelMapTop);
    for (PanelRow& r : rows) {
        if (r.id == "1") {
            r.picture = std::to_string(kDemoMiniMapAnim) + "*" + std::to_string(kDemoMiniMapIconsAnim);
            r.anchor = "1";
            // Items 1 and 2 of columns 5 and 6: the map area's and the
            // name's places in the panel.
            r.x = std::to_string(kDemoMiniMapW) + "*0*" + std::to_string(kDemoMiniMapW / 2);
            r.y = "0*0*" + std::to_string(kDemoMiniMapNameY);
            r.width = std::to_string(kDemoMiniMapW);
            r.height = std::to_string(kDemoMiniMapH);
            r.font = "2";
            r.input = "0";
        } else if (r.id == "103") {
            r.picture = std::to_string(kDemoTravelMapAnim);
            r.anchor = "5";
            r.x = "0";
            r.y = "0*" + mapTop;
            r.width = std::to_string(kDemoTravelW);
            r.height = std::to_string(kDemoTravelH);
            r.font = "2";
        }
    }
    const auto control = [](int id, const std::string& kind, uint32_t picture, int x, int y) {
        PanelRow r = ShownRow("Travel" + std::to_string(id), id, kind, std::to_string(picture), x, y);
        r.font = "2";
        r.centred = "1";
        return r;
    };
    // Region tabs; column 19 the scroll of their region: the act's region's
    // band first, the other two below it.
    for (int i = 0; i < 3; ++i) {
        PanelRow tab = control(104 + i, "3", kDemoTravelTabAnim, 10 + 110 * i, 3);
        tab.caption = std::to_string(kDemoRegionText + i);
        tab.extra = {std::to_string(DemoTravelBandTop(i))};
        rows.push_back(tab);
    }
    PanelRow close = control(107, "6", kDemoButtonAnim, kDemoTravelClose[0], kDemoTravelClose[1]);
    close.caption = "11";
    rows.push_back(close);
    // Destinations: column 19 the scene id and the act; items 1 of columns
    // 5 and 6 the glow's place over the house.
    const auto place = [&](int id, const int (&at)[2], int scene) {
        PanelRow d = control(id, "5", kDemoTravelPlaceAnim, at[0], at[1]);
        d.shown = "0";
        d.x += "*" + std::to_string(at[0] + kDemoTravelPlaceW / 2);
        d.y += "*" + std::to_string(at[1] + kDemoTravelPlaceH / 2);
        d.extra = {std::to_string(scene) + "*" + std::to_string(kDemoMapAct)};
        rows.push_back(d);
    };
    place(183, kDemoTravelStart, 1);
    place(184, kDemoTravelField, 2);
}

} // namespace datagen
