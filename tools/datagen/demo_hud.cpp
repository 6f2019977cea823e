#include "datagen/demo_hud.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datagen/demo_creatures.h"
#include "datagen/demo_role_sprite.h"
#include "datagen/demo_texts.h"
#include "datagen/fixture_game.h"
#include "datagen/frame_paint.h"
#include "datagen/image_encoder.h"
#include "datagen/record_tables.h"

namespace datagen {

namespace {

uint16_t HudPx(int r, int g, int b) { return Rgb16(r, g, b); }

ImageFrame HudSolid(int w, int h, int r, int g, int b) { return BorderedFrame(w, h, HudPx(r, g, b), HudPx(r, g, b), 0); }

// Lighter border, as the other panels.
ImageFrame HudFramed(int w, int h, int r, int g, int b) {
    return BorderedFrame(w, h, HudPx(r, g, b), HudPx(r + (255 - r) / 2, g + (255 - g) / 2, b + (255 - b) / 2), 2);
}

// Skill icons: a symbol of what the skill does on a coloured square,
// drawn in the colours of the demo's pictures (the hero's sword, the
// arrows he looses): 1 劈砍's sword, 2 连射's arrows, 3 旋风's whirl, the
// tree skills' others a fist, a shield, a flame, a star and a drop.
struct IconPen {
    ImageFrame& f;
    void Dot(int x, int y, uint16_t c) const {
        if (x >= 2 && y >= 2 && x < f.width - 2 && y < f.height - 2) f.pixels[static_cast<size_t>(y) * f.width + x] = c;
    }
    void Line(float x0, float y0, float x1, float y1, float r, uint16_t c) const {
        const int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
        for (int k = 0; k <= n; ++k) Disc(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n, r, c);
    }
    void Disc(float cx, float cy, float r, uint16_t c) const {
        for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Dot(x, y, c);
    }
};

ImageFrame HudIcon(int i) {
    const int r = 60 + (i * 70) % 190, g = 200 - (i * 45) % 160, b = 80 + (i * 110) % 170;
    ImageFrame f = HudFramed(kDemoSkillIconSize, kDemoSkillIconSize, r / 2, g / 2, b / 2);
    const IconPen pen{f};
    const uint16_t steel = HudPx(214, 220, 232), hilt = HudPx(200, 160, 60), wood = HudPx(150, 100, 50),
                   light = HudPx(250, 250, 250), skin = HudPx(232, 186, 140);
    const float c = kDemoSkillIconSize / 2.0f;
    switch (i) {
    case 1:  // the sword
        pen.Line(6, 18, 18, 5, 1.2f, steel);
        pen.Line(5, 14, 10, 19, 1.0f, hilt);
        pen.Line(4, 20, 7, 17, 1.2f, wood);
        break;
    case 2:  // two arrows
        for (int k = 0; k < 2; ++k) {
            const float d = 6.0f * k;
            pen.Line(3 + d, 18, 14 + d, 7, 0.9f, HudPx(210, 160, 90));
            pen.Line(15 + d, 5, 11 + d, 6, 1.0f, steel);
            pen.Line(15 + d, 5, 14 + d, 9, 1.0f, steel);
            pen.Line(3 + d, 18, 3 + d, 14, 0.8f, light);
            pen.Line(3 + d, 18, 7 + d, 18, 0.8f, light);
        }
        break;
    case 3:  // a whirl
        for (int k = 0; k < 60; ++k) {
            const float a = k * 0.21f, rad = 2.0f + k * 0.14f;
            pen.Disc(c + rad * std::cos(a), c + rad * std::sin(a), 0.8f, light);
        }
        break;
    case 4:  // a fist
        pen.Disc(c, c + 1, 5.5f, skin);
        for (int k = 0; k < 4; ++k) pen.Line(c - 4.5f + 3 * k, c - 3, c - 4.5f + 3 * k, c - 1, 0.5f, HudPx(150, 110, 80));
        break;
    case 5:  // a shield
        pen.Line(c, 5, c, 19, 5.0f, steel);
        pen.Line(c, 7, c, 17, 1.0f, hilt);
        break;
    case 6:  // a flame
        pen.Disc(c, c + 3, 5.0f, HudPx(240, 120, 30));
        pen.Line(c, c + 3, c + 1, 4, 2.5f, HudPx(250, 200, 60));
        break;
    case 7:  // a star
        for (int k = 0; k < 4; ++k) {
            const float a = k * 0.785f;
            pen.Line(c - 8 * std::cos(a), c - 8 * std::sin(a), c + 8 * std::cos(a), c + 8 * std::sin(a), 0.8f, light);
        }
        break;
    default:  // a drop
        pen.Disc(c, c + 3, 5.0f, HudPx(120, 180, 250));
        pen.Line(c, c + 3, c, 4, 1.5f, HudPx(120, 180, 250));
        break;
    }
    return f;
}

// A nearby bar's portrait: a head on a dusky ground, in the colours of the
// role's figure (the wolf's fur, muzzle and yellow eyes; the guard's skin
// and steel helmet; a person's skin and grey hair).
ImageFrame NearbyPortrait(int which) {
    const int n = kDemoNearbyPortraitSize;
    ImageFrame f = HudFramed(n, n, 40, 44, 56);
    // Drawn inside the 2-pixel border.
    const IconPen pen{f};
    const float c = n / 2.0f;
    const uint16_t dark = HudPx(40, 34, 30), skin = HudPx(225, 182, 140);
    if (which == kDemoWolfPortrait) {
        const uint16_t fur = HudPx(130, 118, 104), belly = HudPx(170, 160, 140), eye = HudPx(250, 210, 60);
        // Pointed ears, a broad head narrowing to the muzzle.
        for (const float side : {-1.0f, 1.0f})
            for (int k = 0; k <= 4; ++k) pen.Line(c + side * (2.0f + k), 7.0f, c + side * 5.5f, 2.5f, 0.6f, fur);
        pen.Disc(c, c - 0.5f, 5.5f, fur);
        pen.Line(c, c + 1.0f, c, c + 4.5f, 3.0f, belly);  // muzzle
        pen.Disc(c, c + 5.0f, 1.3f, dark);                 // nose
        for (const float side : {-1.0f, 1.0f}) pen.Disc(c + side * 2.8f, c - 1.5f, 0.9f, eye);
    } else if (which == kDemoGuardPortrait) {
        const uint16_t helm = HudPx(175, 178, 190), steel = HudPx(215, 220, 230), mail = HudPx(150, 152, 165);
        pen.Disc(c, c + 7.0f, 6.0f, mail);   // shoulders
        pen.Disc(c, c + 1.5f, 5.0f, skin);   // face
        pen.Disc(c, c - 2.5f, 5.5f, helm);   // helmet
        pen.Line(c - 6.0f, c - 0.5f, c + 6.0f, c - 0.5f, 0.7f, steel);  // its rim
        pen.Line(c, c - 0.5f, c, c + 3.0f, 0.6f, steel);                // nose guard
        for (const float side : {-1.0f, 1.0f}) pen.Dot(static_cast<int>(c + side * 2.5f), static_cast<int>(c + 1.5f), dark);
    } else {
        const uint16_t hair = HudPx(200, 200, 205), robe = HudPx(110, 80, 60);
        pen.Disc(c, c + 7.0f, 6.0f, robe);
        pen.Disc(c, c - 1.0f, 5.5f, hair);
        pen.Disc(c, c + 0.5f, 4.5f, skin);
        for (const float side : {-1.0f, 1.0f}) pen.Dot(static_cast<int>(c + side * 2.0f), static_cast<int>(c), dark);
    }
    return f;
}

// The panel buttons' signs, by button (rows 9-14): a folded map with a
// dotted route to a cross, an open book with its lines, a sheet with bars
// in the pools' colours, a gear, a figure and a tied bag. A letter is an
// ink of kSignInks, '.' leaves the face; every sign gets a dark outline,
// so it reads on the dark pressed face and on the gold lit one alike.
constexpr int kSignRows = 10;
const char* const kButtonSigns[kDemoHudButtonCount][kSignRows] = {
    {"PPPPPQQQQPPPPP", "PPPPPQQQQPRPRP", "PPPPPQQQQPPRPP", "PPPPPQQQQPRPRP", "PPPPPQQRQPPPPP",
     "PPPPPQRQQPPPPP", "PPPPPRQQQPPPPP", "PPPRPQQQQPPPPP", "PRPPPQQQQPPPPP", "PPPPPQQQQPPPPP"},
    {"WWWW......WWWW", "WWWWWW..WWWWWW", "WkkkWWppWWkkkW", "WWWWWWppWWWWWW", "WkkkkWppWkkkkW",
     "WWWWWWppWWWWWW", "WkkkWWppWWkkkW", "WWWWWWppWWWWWW", "BBBBBBBBBBBBBB", "......BB......"},
    {"WWWWWWWWW.", "WkkkkkWWWW", "WWWWWWWWWW", "WRRRRRRRWW", "WWWWWWWWWW",
     "WBBBBBWWWW", "WWWWWWWWWW", "WGGGGGGWWW", "WWWWWWWWWW", "WWWWWWWWWW"},
    {"....SS....", ".SS.SS.SS.", ".SSSSSSSS.", "..SSSSSS..", "SSSS..SSSS",
     "SSSS..SSSS", "..SSSSSS..", ".SSSSSSSS.", ".SS.SS.SS.", "....SS...."},
    {"...HHHH...", "..HKKKKH..", "..KKKKKK..", "...KKKK...", ".TTTTTTTT.",
     "TTTTTTTTTT", "TT.TTTT.TT", "KK.TTTT.KK", "..DDDDDD..", "..DD..DD.."},
    {"..O.OO.O..", "...OOOO...", "....NN....", "...OOOO...", "..OOOOOO..",
     ".OlOOOOOO.", "OOlOOOOOOO", "OOOOOOOOOO", ".OOOOOOOO.", "..OOOOOO.."},
};
struct SignInk {
    char key;
    int r, g, b;
};
constexpr SignInk kSignInks[] = {
    {'P', 236, 216, 160}, {'Q', 200, 178, 120}, {'R', 210, 40, 30},  {'B', 60, 110, 210}, {'D', 30, 60, 140},
    {'p', 215, 205, 185}, {'W', 245, 242, 230}, {'k', 90, 90, 90},   {'G', 60, 200, 80},  {'S', 205, 210, 222},
    {'K', 236, 190, 145}, {'T', 70, 200, 190},  {'H', 60, 40, 30},   {'O', 225, 150, 60}, {'N', 120, 70, 30},
    {'l', 252, 205, 130},
};

// Button k in state 0 normal, 1 pressed, 2 lit. The sign sits in a 16 x 12
// box one pixel inside the border; pressed, it sinks a pixel right and
// down, as a caption does.
ImageFrame HudButton(int k, int state) {
    const uint8_t* face = kDemoHudButtonRgb[state];
    ImageFrame f = HudFramed(kDemoHudButtonW, kDemoHudButtonH, face[0], face[1], face[2]);
    const char* const* sign = kButtonSigns[k];
    const int w = static_cast<int>(std::strlen(sign[0]));
    const int x0 = 4 + (14 - w) / 2 + (state == 1), y0 = 4 + (state == 1);
    const auto ink = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < kSignRows && sign[y][x] != '.' ? sign[y][x] : '\0';
    };
    const uint16_t outline = HudPx(25, 18, 10);
    for (int y = -1; y <= kSignRows; ++y)
        for (int x = -1; x <= w; ++x) {
            uint16_t& px = f.pixels[static_cast<size_t>(y0 + y) * f.width + (x0 + x)];
            if (const char c = ink(x, y)) {
                for (const SignInk& i : kSignInks)
                    if (i.key == c) px = HudPx(i.r, i.g, i.b);
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (ink(x + dx, y + dy)) px = outline;
        }
    return f;
}

// A digit picture: a bar whose height grows with the digit (10: a plus).
ImageFrame HudDigit(int d, int r, int g, int b) {
    ImageFrame f = BorderedFrame(14, 20, kKey565, kKey565, 0);
    const int top = d == 10 ? 8 : 18 - d * 18 / 9;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 14; ++x) {
            const bool on = d == 10 ? (x >= 5 && x <= 8) || (y >= 8 && y <= 11) : (y >= top && x >= 3 && x <= 10);
            if (on) f.pixels[static_cast<size_t>(y) * 14 + x] = HudPx(r, g, b);
        }
    return f;
}

enum HudFrame : uint32_t {
    kHfHudBar, kHfMarker, kHfSceneSign, kHfFlash0, kHfFlash1, kHfFlash2, kHfHealth, kHfQi, kHfExp, kHfRun, kHfGauge,
    kHfRage0, kHfButton0 = kHfRage0 + 10, kHfIcon0 = kHfButton0 + 3 * kDemoHudButtonCount, kHfDigit0 = kHfIcon0 + kDemoSkillIconCount,
    kHfPortrait0 = kHfDigit0 + 22, kHfNearBar0 = kHfPortrait0 + kDemoPortraitFrames
};

} // namespace

std::vector<std::string> BuildDemoHudFrames() {
    std::vector<ImageFrame> f;
    {
        // The twelve shortcut slots as sunken cells in the bar: the engine
        // draws only the items that are there, so an empty slot shows its
        // empty cell.
        ImageFrame bar = HudFramed(640, kDemoHudHeight, kDemoHudRgb[0], kDemoHudRgb[1], kDemoHudRgb[2]);
        for (const DemoHudPlace& row : {kDemoHudSlots1, kDemoHudSlots2})
            for (int k = 0; k < 6; ++k) {
                const int x = row.x + row.w * k;
                PaintRect(bar, x, row.y, row.w, row.h, HudPx(kDemoHudSlotRgb[0][0], kDemoHudSlotRgb[0][1], kDemoHudSlotRgb[0][2]));
                PaintRect(bar, x + 1, row.y + 1, row.w - 2, row.h - 2,
                          HudPx(kDemoHudSlotRgb[1][0], kDemoHudSlotRgb[1][1], kDemoHudSlotRgb[1][2]));
            }
        f.push_back(bar);
    }
    f.push_back(BorderedFrame(kDemoHudSlots1.w + 2, kDemoHudSlots1.h + 2, kKey565, HudPx(255, 255, 80), 1));
    {
        // The sign of a scene of type 1, where a death costs no money:
        // "安全" (safe) in the HUD's corner.
        ImageFrame sign = HudFramed(34, 16, 40, 160, 60);
        DrawDemoLabel(sign, 12, 17, 1, "\xB0\xB2\xC8\xAB", 240, 255, 220, true);
        f.push_back(sign);
    }
    for (int i = 0; i < 3; ++i) f.push_back(HudFramed(24, 24, 255, 255 - 40 * i, 120));
    ImageFrame health = HudSolid(kDemoHudHealth.w, kDemoHudHealth.h, kDemoHudHealthRgb[0], kDemoHudHealthRgb[1],
                              kDemoHudHealthRgb[2]);
    for (size_t p = static_cast<size_t>(kDemoHudHealthOpaqueRows) * kDemoHudHealth.w; p < health.pixels.size(); ++p)
        health.pixels[p] = kKey565;
    f.push_back(health);
    f.push_back(HudSolid(kDemoHudQi.w, kDemoHudQi.h, kDemoHudQiRgb[0], kDemoHudQiRgb[1], kDemoHudQiRgb[2]));
    f.push_back(HudSolid(kDemoHudExp.w, kDemoHudExp.h, 220, 220, 60));
    f.push_back(HudSolid(kDemoHudRun.w, kDemoHudRun.h, 60, 200, 80));
    f.push_back(HudSolid(94, 94, 240, 140, 30));
    for (int i = 0; i < 10; ++i) f.push_back(HudFramed(24, 24, 120 + 13 * i, 60, 40));
    for (int k = 0; k < kDemoHudButtonCount; ++k)
        for (int state = 0; state < 3; ++state) f.push_back(HudButton(k, state));
    for (int i = 0; i < kDemoSkillIconCount; ++i) f.push_back(HudIcon(i));
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d <= 10; ++d) f.push_back(s == 0 ? HudDigit(d, 255, 220, 60) : HudDigit(d, 160, 160, 160));
    for (int p = 0; p < kDemoPortraitFrames; ++p) f.push_back(NearbyPortrait(p));
    f.push_back(HudSolid(100, 6, 70, 70, 70));
    f.push_back(HudSolid(100, 6, 220, 40, 40));
    f.push_back(HudSolid(100, 6, 230, 140, 30));
    f.push_back(HudSolid(100, 6, 230, 220, 40));
    std::vector<std::string> out;
    for (const ImageFrame& i : f) out.push_back(EncodeFrame(i));
    return out;
}

void AddDemoHudAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry) {
    const auto frame = [lib, firstEntry](uint32_t entry) { return LibFrame(lib, firstEntry + entry); };
    const auto one = [&](uint32_t entry) { return AnimSeqSpec{0, {frame(entry)}}; };
    const auto put = [&anim](uint32_t id, std::string table) { PutAnim(anim, id, std::move(table)); };
    put(kDemoHudAnim, BuildAnimTable({one(kHfHudBar), one(kHfHudBar), one(kHfHudBar), one(kHfHudBar), one(kHfHudBar), one(kHfMarker), one(kHfSceneSign)}));
    put(kDemoHudFlashAnim, BuildAnimTable({{0, {frame(kHfFlash0), frame(kHfFlash1), frame(kHfFlash2)}}}));
    // Three bursts each: the combo counter plays them in turn.
    const AnimSeqSpec burst{0, {frame(kHfFlash0), frame(kHfFlash1)}};
    const AnimSeqSpec bigBurst{0, {frame(kHfFlash0), frame(kHfFlash1), frame(kHfFlash2)}};
    put(kDemoComboBurstAnim, BuildAnimTable({burst, burst, burst}));
    put(kDemoComboBigBurstAnim, BuildAnimTable({bigBurst, bigBurst, bigBurst}));
    put(kDemoHudHealthAnim, BuildAnimTable({one(kHfHealth)}));
    put(kDemoHudQiAnim, BuildAnimTable({one(kHfQi)}));
    put(kDemoHudExpAnim, BuildAnimTable({one(kHfExp)}));
    put(kDemoHudRunAnim, BuildAnimTable({one(kHfRun)}));
    put(kDemoHudGaugeAnim, BuildAnimTable({one(kHfGauge)}));
    std::vector<AnimSeqSpec> rage;
    for (uint32_t i = 0; i < 10; ++i) rage.push_back(one(kHfRage0 + i));
    put(kDemoHudRageAnim, BuildAnimTable(rage));
    for (uint32_t k = 0; k < kDemoHudButtonCount; ++k) {
        const uint32_t b = kHfButton0 + 3 * k;
        put(kDemoHudButtonAnim + k, BuildAnimTable({one(b), one(b + 1), one(b + 2)}));
    }
    std::vector<AnimSeqSpec> icons;
    for (uint32_t i = 0; i < kDemoSkillIconCount; ++i) icons.push_back(one(kHfIcon0 + i));
    put(kDemoSkillIconAnim, BuildAnimTable(icons));
    std::vector<AnimSeqSpec> digits(2);
    for (uint32_t s = 0; s < 2; ++s)
        for (uint32_t d = 0; d <= 10; ++d) digits[s].frames.push_back(frame(kHfDigit0 + 11 * s + d));
    put(kDemoComboAnim, BuildAnimTable(digits));
    AnimSeqSpec portraits{0, {}};
    for (uint32_t p = 0; p < kDemoPortraitFrames; ++p) portraits.frames.push_back(frame(kHfPortrait0 + p));
    put(kDemoNearbyAnim, BuildAnimTable({portraits}));
    put(kDemoNearbyBarAnim,
        BuildAnimTable({{0, {frame(kHfNearBar0), frame(kHfNearBar0 + 1), frame(kHfNearBar0 + 2), frame(kHfNearBar0 + 3)}}}));
}

void AddDemoHudRows(std::vector<PanelRow>& rows, int) {
    for (PanelRow& r : rows) {
        if (r.id == "3") {
            r.picture = std::to_string(kDemoHudAnim) + "*" + std::to_string(kDemoHudFlashAnim);
            r.width = "640";
            r.height = std::to_string(kDemoHudHeight);
        } else if (r.id == "44") {
            r.picture = std::to_string(kDemoSkillIconAnim);
            r.x = r.y = "0";
            r.width = r.height = std::to_string(kDemoSkillIconSize);
        } else if (r.id == "0") {
            // Shown in play; it draws only while a combo runs.
            r.picture = std::to_string(kDemoComboAnim);
            r.shown = "1";
        } else if (r.id == "2") {
            r.shown = "1";
            r.picture = std::to_string(kDemoNearbyAnim) + "*" + std::to_string(kDemoNearbyBarAnim);
            r.y = "8*0";
            r.x = "8*0";
        } else if (r.id == "60") {
            // The death prompt draws only its text, centred on its
            // position: mid-screen (anchor 5 puts a 300-wide box's left
            // edge 150 left of the centre).
            r.tip = std::to_string(kDemoHudPromptText);
            r.picture.clear();
            r.x = "150";
        }
    }
    auto child = [&rows](int id, const char* kind, uint32_t picture, int x, int y, int w, int h, int tip, bool shown) {
        PanelRow r = ShownRow("Hud" + std::to_string(id), id, kind, picture ? std::to_string(picture) : "", x, y);
        r.width = std::to_string(w);
        r.height = std::to_string(h);
        r.shown = shown ? "1" : "0";
        if (tip) r.tip = std::to_string(tip);
        rows.push_back(r);
    };
    const DemoHudPlace bars[4] = {kDemoHudHealth, kDemoHudQi, kDemoHudExp, kDemoHudRun};
    const uint32_t barAnims[4] = {kDemoHudHealthAnim, kDemoHudQiAnim, kDemoHudExpAnim, kDemoHudRunAnim};
    const int barTexts[4] = {kDemoHudHealthText, kDemoHudHealthText + 2, kDemoHudHealthText + 1, kDemoHudHealthText + 4};
    for (int i = 0; i < 4; ++i) child(bars[i].id, "1", barAnims[i], bars[i].x, bars[i].y, bars[i].w, bars[i].h, barTexts[i], true);
    child(7, "0", kDemoHudGaugeAnim, 250, -56, 94, 94, kDemoHudHealthText + 3, true);
    child(8, "7", kDemoHudRageAnim, 350, 8, 24, 24, 0, false);
    for (int k = 0; k < kDemoHudButtonCount; ++k)
        child(9 + k, "6", kDemoHudButtonAnim + static_cast<uint32_t>(k), kDemoHudButtonX + kDemoHudButtonStep * k,
              kDemoHudButtonY, kDemoHudButtonW, kDemoHudButtonH, kDemoHudButtonText + k, true);
    for (const DemoHudPlace& p : {kDemoHudLeftIcon, kDemoHudRightIcon, kDemoHudSlots1, kDemoHudSlots2})
        child(p.id, "0", 0, p.x, p.y, p.w, p.h, 0, true);
    child(17, "0", 0, 0, 0, 1, 1, 0, false);
}

void AddDemoHudTexts(Table& text) {
    const std::pair<int, const char*> texts[] = {
        {kDemoHudHealthText, "\xC9\xFA\xC3\xFC"},      // health
        {kDemoHudHealthText + 1, "\xBE\xAD\xD1\xE9"},  // experience
        {kDemoHudHealthText + 2, "\xC4\xDA\xC1\xA6"},  // inner power
        {kDemoHudHealthText + 3, "\xC5\xAD\xC6\xF8"},  // rage
        {kDemoHudHealthText + 4, "\xCC\xE5\xC1\xA6"},  // running
        {kDemoHudPromptText, "\xB0\xB4" "Esc" "\xBC\xFC\xB8\xB4\xBB\xEE"},  // press Esc to revive
        // The buttons' tips: what each opens and its key. Not 人物 and 物品
        // for the character page and the bag: the journal's tabs name the
        // people met and the items found so.
        {kDemoHudButtonText, "\xD0\xA1\xB5\xD8\xCD\xBC (Tab)"},          // 小地图 (Tab)
        {kDemoHudButtonText + 1, "\xC8\xD5\xD6\xBE (N)"},                  // 日志 (N)
        {kDemoHudButtonText + 2, "\xCA\xF4\xD0\xD4 (C)"},                  // 属性 (C)
        {kDemoHudButtonText + 3, "\xCF\xB5\xCD\xB3\xB2\xCB\xB5\xA5 (Esc)"},  // 系统菜单 (Esc)
        {kDemoHudButtonText + 4, "\xBD\xC7\xC9\xAB (V)"},                  // 角色 (V)
        {kDemoHudButtonText + 5, "\xB1\xB3\xB0\xFC (B)"},                  // 背包 (B)
    };
    for (const auto& [id, gbk] : texts)
        if (static_cast<size_t>(id) < text.size() && text[static_cast<size_t>(id)].size() > 1) text[static_cast<size_t>(id)][1] = gbk;
}

namespace {
const char kStrikeName[] = "\xC5\xFC\xBF\xB3";
const char kVolleyName[] = "\xC1\xAC\xC9\xE4";
const char kWhirlwindName[] = "\xD0\xFD\xB7\xE7";
} // namespace

void AdjustDemoHudTable(const std::string& path, Table& rows) {
    if (path == "Player/init.txt") {
        std::vector<PlayerInitSpec> classes = DefaultClassRows();
        // The demo's fights were sized with the archer (30): no class
        // starts weaker in attack or health. The generic rows step both up
        // card by card, which left the first card (刀客), the class a new
        // player takes, the weakest: at a click in two seconds the lone
        // wolf took six of his blows and left him 32-55 % of his health.
        const PlayerInitSpec archer = *std::find_if(classes.begin(), classes.end(),
                                                    [](const PlayerInitSpec& c) { return c.classId == 30; });
        for (PlayerInitSpec& c : classes) {
            c.ap = std::max(c.ap, archer.ap);
            c.maxHP = std::max(c.maxHP, archer.maxHP);
            c.leftSkill = 1;
            c.rightSkills = std::to_string(kDemoLeftGroup2) + "*" + std::to_string(kDemoRightGroup);
            // Herbs on the first belt slot, arrows (with a skill) on slot 56.
            c.items = "10*3*20*5";
        }
        rows = PlayerInitTable(classes);
    } else if (path == "Player/Skill.txt") {
        // The names the skill list's tips show: 劈砍 (strike), 连射
        // (volley), 旋风 (whirlwind).
        for (auto& r : rows)
            if (!r.empty() && r[0] == "Strike") r[0] = kStrikeName;
        for (int id : {kDemoLeftGroup2, kDemoRightGroup}) {
            PlayerSkillSpec s;
            s.name = id == kDemoRightGroup ? kWhirlwindName : kVolleyName;
            s.id = s.baseId = s.group = id;
            rows.push_back(BuildPlayerSkillRow(s));
        }
        // Columns 8-10 scale the skill's hit rate, damage and third value
        // for the player: empty reads 0, and the hero's blows would miss
        // and hurt nothing.
        for (size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].size() < 11) rows[i].resize(11);
            for (size_t c = 8; c <= 10; ++c)
                if (rows[i][c].empty()) rows[i][c] = "1.0";
        }
    } else if (path == "Role.rmd") {
        for (auto& r : rows)
            if (!r.empty() && r[0] == "1")
                r = RoleSkillListRow().Id(1).Skills({1, kDemoLeftGroup2, kDemoRightGroup}).Cells();
    } else if (path == "Skill.ini") {
        // A HUD skill fires through the first child of one of the hero's
        // groups whose trigger (column 31) is that skill: each group has
        // its own child of the same id. All at plain scale (an empty scale
        // reads 65535).
        //
        // The strike hits the role ahead on frame 1. Its range of 64 (a
        // reach of 48 beyond both bodies) is a melee blow's: a click on a
        // foe farther off walks the hero up to it first, and a click during
        // a combination chases too (a base skill below 97 pixels does). A
        // wolf biting from its own reach (the same 48) stands inside it.
        const std::vector<SkillEffectSpec> blow = {{0, 1, 0, 0, 0, 0}, {0, 1, 1, 10, 0, 0}};
        for (auto& r : rows)
            if (r.size() > 3 && r[3] == "1") {
                SkillRow strike;
                for (size_t c = 0; c < r.size(); ++c) strike.Set(static_cast<int>(c), r[c]);
                // Named as the player's row: the skill list's tip reads it.
                r = strike.Name(kStrikeName).AnimBase(kDemoHeroAttackAnim).Range(64).Set(31, 1).Scales("1.0", "1.0", "1.0").Effects(blow).Cells();
            }
        // 连射 looses an arrow (the flying child kDemoVolleyArrow) on
        // frame 1 towards the foe: its aim point lies at the range, 5 cells
        // out, and it flies all the way there, so a foe coming in on that
        // line meets it. The whirlwind sweeps round the hero out to 2 cells.
        const std::vector<SkillEffectSpec> loose = {{0, 1, 2, kDemoVolleyArrow, 0, 0}, {0, 1, 1, 10, 0, 0}};
        rows.push_back(SkillRow().ClassWord(4).Name(kVolleyName).Kind(0).Id(kDemoLeftGroup2).Group(kDemoLeftGroup2)
                           .AnimBase(kDemoHeroAttackAnim).Range(320).Scales("1.0", "1.0", "1.0").Set(31, kDemoLeftGroup2)
                           .Effects(loose).Cells());
        rows.push_back(SkillRow().ClassWord(4).Name(kWhirlwindName).Kind(0).Id(kDemoRightGroup).Group(kDemoRightGroup)
                           .AnimBase(kDemoHeroAttackAnim).Range(128).Scales("1.0", "1.0", "1.0").Set(31, kDemoRightGroup)
                           .Effects(blow).Cells());
    } else if (path == "SkillChild.ini") {
        // 连射's arrow: the scene's arrow picture and shadow (kind 201,
        // sub-kind 1: height 40, speed 12). Every tick of its flight it
        // hits the first foe within 48 pixels of it (its own sweep looks
        // only once every cell it crosses, and a foe running at the hero
        // slips between two looks), with a sound; a hit ends its flight.
        rows.push_back(SkillChildRow().ClassWord(5).Name("Volley").Kind(201).Id(kDemoVolleyArrow).Anim(kDemoArrowAnim)
                           .ShadowAnim(kDemoArrowShadowAnim).Params(1, 0, 0).Bytes({0, 40, 0, 12, 0, 0})
                           .Effects({{6, 1, 0, 2, 48, 0}, {1, 1, 1, 10, 0, 0}, {1, 1, 10, 0, 0, 0}})
                           .Cells());
    } else if (path == "Skill.gop") {
        rows.push_back(SkillGopRow().ClassWord(7).Name(kVolleyName).Picture(2).Id(kDemoLeftGroup2).TimeMs(1000).Category(1)
                           .Values({kDemoLeftGroup2}).Cells());
        rows.push_back(SkillGopRow().ClassWord(7).Name(kWhirlwindName).Picture(3).Id(kDemoRightGroup).TimeMs(2000)
                           .Category(0).Values({kDemoRightGroup}).Cells());
    } else if (path == "PropMdl.txt") {
        for (auto& r : rows) {
            if (r.size() < 2 || (r[1] != "10" && r[1] != "20")) continue;
            if (r.size() < 11) r.resize(11);
            // The arrows' skill: the strike.
            if (r[1] == "20") r[10] = "1";
        }
    }
}

} // namespace datagen
