/*
 * Draws the title screens' pictures, wraps them in animations and places their panel rows.
 * BuildDemoTitleFrames returns the pictures in the order the Frame enum names: two title-button
 * states, three brightness levels per class card, the credits, two frames per slide, then the
 * title, class-choice and new-game backgrounds. AddDemoTitleAnims expects those pictures in
 * library lib from firstEntry in that order. AddDemoTitleRows points the existing title rows at
 * those animations and appends buttons, class cards, edit boxes and difficulty buttons. Canvas is
 * the fill-and-frame painter that all the pictures share.
 */
#include "datagen/demo_title.h"

#include <algorithm>

#include "datagen/demo_role_sprite.h"
#include "datagen/demo_texts.h"
#include "datagen/image_encoder.h"
#include "platform/font.h"

namespace datagen {

// Ids 396 to 399 caption the difficulty, start and back buttons below, and 399 and 384 also
// caption save-panel buttons.
const DemoText kDemoTitleTexts[29] = {
    {113, "\xD0\xD5\xC3\xFB"},  // 姓名
    {114, "\xC4\xD1\xB6\xC8"},  // 难度
    {115, "\xBC\xF2\xB5\xA5"},  // 简单
    {116, "\xC6\xD5\xCD\xA8"},  // 普通
    {117, "\xC0\xA7\xC4\xD1"},  // 困难
    {118, "\xB5\xD8\xD3\xFC"},  // 地狱
    // 这个名字的存档已经存在
    {119, "\xD5\xE2\xB8\xF6\xC3\xFB\xD7\xD6\xB5\xC4\xB4\xE6\xB5\xB5\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA"},
    // 名字里有不能用的字符
    {187, "\xC3\xFB\xD7\xD6\xC0\xEF\xD3\xD0\xB2\xBB\xC4\xDC\xD3\xC3\xB5\xC4\xD7\xD6\xB7\xFB"},
    {274, "\xC7\xEB\xCA\xE4\xC8\xEB\xC3\xFB\xD7\xD6"},  // 请输入名字
    {334, "\xC9\xFA\xC8\xD5"},                          // 生日
    {335, "\xD4\xC2"},                                  // 月
    {336, "\xC8\xD5"},                                  // 日
    {337, "\xC8\xD5\xC6\xDA\xB2\xBB\xB6\xD4"},          // 日期不对
    {378, "\xC1\xD6\xD2\xDD\xB7\xE7"},                  // 林逸风
    {379, "\xCB\xD5\xC7\xE7"},                          // 苏晴
    {380, "\xD5\xD4\xCC\xFA\xC9\xBD"},                  // 赵铁山
    {381, "\xC1\xF8\xC8\xE7\xD1\xCC"},                  // 柳如烟
    {382, "\xBA\xAB\xC7\xE0"},                          // 韩青
    {383, "\xBF\xAA\xCA\xBC\xD0\xC2\xD3\xCE\xCF\xB7"},  // 开始新游戏
    {384, "\xD3\xCE\xCF\xB7\xC9\xE8\xD6\xC3"},          // 游戏设置
    {385, "\xCD\xCB\xB3\xF6\xD3\xCE\xCF\xB7"},          // 退出游戏
    {386, "\xB6\xC1\xC8\xA1\xBD\xF8\xB6\xC8"},          // 读取进度
    {387, "\xD6\xC6\xD7\xF7\xC8\xCB\xD4\xB1"},          // 制作人员
    {388, "\xBB\xAD\xB2\xE1"},                          // 画册
    {389, "\xD1\xA1\xD4\xF1\xD6\xB0\xD2\xB5"},          // 选择职业
    {396, "<"},
    {397, ">"},
    {398, "\xBF\xAA\xCA\xBC"},  // 开始
    {399, "\xB7\xB5\xBB\xD8"},  // 返回
};

namespace {

struct Canvas {
    ImageFrame f;
    // Starts as a solid w x h picture of one colour, marked for run-length encoding.
    Canvas(int w, int h, int r, int g, int b) {
        f.width = w;
        f.height = h;
        f.rle = true;
        f.pixels.assign(static_cast<size_t>(w) * h, Rgb16(r, g, b));
    }
    // Clips the rectangle to the picture and clamps each component to 0..255, so callers may pass
    // brightened colours or partly off-picture boxes. For example, Rect(-4, 0, 10, 3, ...) fills
    // only columns 0 to 5.
    void Rect(int x, int y, int w, int h, int r, int g, int b) {
        const uint16_t c = Rgb16(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        for (int j = std::max(0, y); j < std::min(f.height, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(f.width, x + w); ++i) f.pixels[static_cast<size_t>(j) * f.width + i] = c;
    }
    // A two-pixel frame in the colour.
    void Frame(int x, int y, int w, int h, int r, int g, int b) {
        // Paints the top, bottom, left and right bands; corners are painted twice, and when w or h
        // is under 4 the bands overlap.
        Rect(x, y, w, 2, r, g, b);
        Rect(x, y + h - 2, w, 2, r, g, b);
        Rect(x, y, 2, h, r, g, b);
        Rect(x + w - 2, y, 2, h, r, g, b);
    }
};

// These are indices into BuildDemoTitleFrames' output and also offsets from firstEntry, so the
// pushes there must follow this order. With five portraits and three slides, kCredits is 17,
// kFirstSlide 18, kTitleFull 24 and kNewGame 26.
enum Frame : uint32_t {
    kTitleButtonNormal, kTitleButtonLit, kFirstPortrait, kCredits = kFirstPortrait + 3 * kDemoPortraitCount, kFirstSlide,
    kTitleFull = kFirstSlide + 2 * kDemoSlideCount, kClassMenu, kNewGame
};

const int kPortraitRgb[kDemoPortraitCount][3] = {
    {200, 60, 50}, {60, 110, 220}, {60, 180, 80}, {150, 70, 200}, {220, 190, 60}};
const int kSlideRgb[kDemoSlideCount][3] = {{180, 90, 40}, {40, 140, 120}, {120, 50, 140}};

// Two lines under each class's name on its card.
const char* const kClassLines[kDemoPortraitCount][2] = {
    {"\xBD\xFC\xD5\xBD\xB5\xB6\xB7\xA8", "\xB9\xA5\xCA\xD8\xBC\xE6\xB1\xB8"},  // 近战刀法 攻守兼备
    {"\xD4\xB6\xB3\xCC\xB9\xAD\xBC\xFD", "\xC9\xED\xB7\xA8\xC1\xE9\xC7\xC9"},  // 远程弓箭 身法灵巧
    {"\xB3\xE0\xCA\xD6\xBF\xD5\xC8\xAD", "\xCC\xE5\xC6\xC7\xC7\xBF\xBD\xA1"},  // 赤手空拳 体魄强健
    {"\xC7\xFD\xCA\xB9\xB7\xA8\xCA\xF5", "\xC4\xDA\xC1\xA6\xC9\xEE\xBA\xF1"},  // 驱使法术 内力深厚
    {"\xD3\xCE\xD7\xDF\xCB\xC4\xB7\xBD", "\xB5\xB6\xB9\xAD\xBD\xD4\xCD\xA8"},  // 游走四方 刀弓皆通
};

// A class's card: the hero's figure (which every class plays with) twice
// its size on a backdrop of the class's colour, its name and two lines on
// what it does; dim while not hovered, brighter when hovered or chosen.
std::string Portrait(int k, int level) {
    // Built once on the first call and shared by every card after it.
    static const ImageFrame figure = DemoHeroStandingFigure();
    const int* c = kPortraitRgb[k];
    // Levels 0, 1 and 2 give 40, 70 and 100 percent. A card coloured {200, 60, 50} at level 0 has
    // r 80, g 24, b 20, and its backdrop is half of that.
    const int scale = 40 + 30 * level;  // percent: dim while not hovered
    Canvas p(kDemoPortraitW, kDemoPortraitH, 25, 25, 30);
    const int r = c[0] * scale / 100, g = c[1] * scale / 100, b = c[2] * scale / 100;
    p.Rect(8, 6, kDemoPortraitW - 16, 76, r / 2, g / 2, b / 2);
    const int figScale = 55 + 15 * level;  // the figure lights up with the card
    for (int y = 0; y < figure.height; ++y)
        for (int x = 0; x < figure.width; ++x) {
            const uint16_t px = figure.pixels[static_cast<size_t>(y) * figure.width + x];
            // Key-coloured pixels are transparent and leave the backdrop showing through.
            if (px == kKey565) continue;
            // Expands the 5-6-5 channels to 0..255, so 31 becomes 255 and 16 becomes 131.
            const int fr = ((px >> 11) & 31) * 255 / 31, fg = ((px >> 5) & 63) * 255 / 63, fb = (px & 31) * 255 / 31;
            // Each figure pixel becomes a 2 x 2 block, starting 48 left of the card's centre and 6
            // above its top (82 - 88). Rows that land above 0 are cut off by Rect's clipping.
            p.Rect(kDemoPortraitW / 2 - 48 + 2 * x, 82 - 88 + 2 * y, 2, 2, fr * figScale / 100, fg * figScale / 100,
                   fb * figScale / 100);
        }
    // At level 2 the first card's border asks for red 280, which Rect clamps to 255.
    p.Frame(0, 0, kDemoPortraitW, kDemoPortraitH, r + 60, g + 60, b + 60);
    // The class's name under the figure, as bright as the figure is lit.
    const int lit = 120 + 45 * level;
    // lit is 120, 165 or 210, so the name's red stays at most 235 and its blue at least 80.
    DrawDemoLabel(p.f, 16, kDemoPortraitW / 2, 84, kDemoClassNames[k], lit + 25, lit + 15, lit - 40, true);
    for (int line = 0; line < 2; ++line)
        DrawDemoLabel(p.f, 12, kDemoPortraitW / 2, 101 + 12 * line, kClassLines[k][line], lit, lit, lit - 10, true);
    return EncodeFrame(p.f);
}

// The credits' lines, top to bottom: a heading (true) and the names under
// it. The names are the demo's own heroes'.
struct CreditLine {
    bool heading;
    const char* gbk;
};
const CreditLine kCreditLines[] = {
    {true, "\xD6\xC6\xD7\xF7\xC8\xCB\xD4\xB1"},  // 制作人员
    {true, "\xB2\xDF\xBB\xAE"},                      // 策划
    {false, "\xC1\xD6\xD2\xDD\xB7\xE7"},           // 林逸风
    {true, "\xB3\xCC\xD0\xF2"},                      // 程序
    {false, "\xCB\xD5\xC7\xE7"},                     // 苏晴
    {false, "\xBA\xAB\xC7\xE0"},                     // 韩青
    {true, "\xC3\xC0\xCA\xF5"},                      // 美术
    {false, "\xC1\xF8\xC8\xE7\xD1\xCC"},           // 柳如烟
    {true, "\xD2\xF4\xC0\xD6"},                      // 音乐
    {false, "\xD5\xD4\xCC\xFA\xC9\xBD"},           // 赵铁山
    {true, "\xB2\xE2\xCA\xD4"},                      // 测试
    {false, "\xBA\xAB\xC7\xE0"},                     // 韩青
    {false, "\xCB\xD5\xC7\xE7"},                     // 苏晴
    {true, "\xC3\xF9\xD0\xBB"},                      // 鸣谢
    {false, "\xB8\xD0\xD0\xBB\xD3\xCE\xCD\xE6"},  // 感谢游玩
};

} // namespace

std::vector<std::string> BuildDemoTitleFrames() {
    std::vector<std::string> out;
    {
        Canvas n(kDemoTitleButtonW, kDemoTitleButtonH, 30, 45, 110);
        n.Frame(0, 0, kDemoTitleButtonW, kDemoTitleButtonH, 120, 140, 210);
        out.push_back(EncodeFrame(n.f));
        Canvas l(kDemoTitleButtonW, kDemoTitleButtonH, kDemoButtonLitRgb[0], kDemoButtonLitRgb[1], kDemoButtonLitRgb[2]);
        l.Frame(0, 0, kDemoTitleButtonW, kDemoTitleButtonH, 255, 240, 180);
        out.push_back(EncodeFrame(l.f));
    }
    // Three consecutive levels per class, matching kFirstPortrait + 3 * k + level in
    // AddDemoTitleAnims.
    for (int k = 0; k < kDemoPortraitCount; ++k)
        for (int level = 0; level < 3; ++level) out.push_back(Portrait(k, level));
    {
        // Credits: headings and the names under them, a gap before each
        // heading, spread over the picture's height.
        Canvas c(320, kDemoCreditsHeight, 10, 10, 20);
        int y = 40;
        for (const CreditLine& line : kCreditLines) {
            // Trace: the first heading is drawn at 40 and moves y to 70. The next line is also a
            // heading, so a gap of 24 puts it at 94 and its name at 124.
            if (line.heading && y > 40) y += 24;
            if (line.heading) DrawDemoLabel(c.f, 20, 160, y, line.gbk, 230, 200, 120, true);
            else DrawDemoLabel(c.f, 16, 160, y, line.gbk, 200, 200, 220, true);
            y += line.heading ? 30 : 24;
        }
        out.push_back(EncodeFrame(c.f));
    }
    for (int s = 0; s < kDemoSlideCount; ++s)
        for (int f = 0; f < 2; ++f) {
            const int* c = kSlideRgb[s];
            Canvas p(480, 360, c[0] / 3, c[1] / 3, c[2] / 3);
            // A sun rising between the two frames over a hill.
            p.Rect(60 + 120 * s, 120 - 30 * f, 80, 80, 250, 220, 120);
            p.Rect(0, 240, 480, 120, c[0], c[1], c[2]);
            // Drawn last so that the border stays on top of the hill.
            p.Frame(0, 0, 480, 360, 220, 220, 220);
            out.push_back(EncodeFrame(p.f));
        }
    {
        // The frame's height makes the bottom margin equal to the side inset,
        // kDemoTitleFrameInset[0], while the top margin is kDemoTitleFrameInset[1].
        Canvas t(640, 480, kDemoTitleRgb[0], kDemoTitleRgb[1], kDemoTitleRgb[2]);
        // The frame stays clear of the strip along the top, where the menu
        // writes the version centred 20 pixels from the right edge.
        t.Frame(kDemoTitleFrameInset[0], kDemoTitleFrameInset[1], 640 - 2 * kDemoTitleFrameInset[0],
                480 - kDemoTitleFrameInset[1] - kDemoTitleFrameInset[0], kDemoTitleFrameRgb[0], kDemoTitleFrameRgb[1],
                kDemoTitleFrameRgb[2]);
        // The name plate and its shadow.
        t.Rect(130, 54, 390, 80, 10, 15, 50);
        // Painted over the shadow drawn at (130, 54); the two share a right edge at 520, so only a
        // 10-pixel strip of shadow shows below the plate.
        t.Rect(120, 44, 400, 80, 200, 160, 60);
        // The inner panel sits 10 pixels inside each edge of the plate, and the name is centred in
        // it.
        t.Rect(130, 54, 380, 60, 120, 30, 30);
        t.Frame(120, 44, 400, 80, 255, 230, 150);
        // The game's name on the plate, with a shadow. Without a font file
        // the plate stays plain.
        const plat::Font font(-40, plat::FW_BOLD, "");
        const std::string name = "\xB7\xB2\xCC\xD8\xB6\xFB\xB4\xAB\xC6\xE6";  // 凡特尔传奇
        // Centres the name in the 380 x 60 inner panel by its measured width and the font's cell
        // height.
        const int tx = 130 + (380 - font.MeasureGbk(name).cx) / 2, ty = 54 + (60 - font.CellHeight()) / 2;
        // The font draws into bytes: a row is 2 * 640 bytes, two per pixel.
        auto* px = reinterpret_cast<uint8_t*>(t.f.pixels.data());
        // The shadow goes first, 2 pixels down and right, so the gold text lands over it.
        font.DrawGbk(px, 2 * 640, 640, 480, tx + 2, ty + 2, name, Rgb16(40, 10, 10));
        font.DrawGbk(px, 2 * 640, 640, 480, tx, ty, name, Rgb16(255, 220, 120));
        out.push_back(EncodeFrame(t.f));
    }
    {
        Canvas m(640, 480, kDemoClassMenuRgb[0], kDemoClassMenuRgb[1], kDemoClassMenuRgb[2]);
        m.Frame(0, 0, 640, 480, 90, 160, 160);
        m.Rect(30, 140, 580, 148, 10, 40, 40);
        DrawDemoLabel(m.f, 28, 320, 70, kDemoClassHeading, 255, 220, 120, true);
        out.push_back(EncodeFrame(m.f));
    }
    {
        Canvas g(640, 480, kDemoNewGameRgb[0], kDemoNewGameRgb[1], kDemoNewGameRgb[2]);
        g.Frame(0, 0, 640, 480, 140, 120, 190);
        // A frame 4 pixels outside the portrait, which row 156's third item places at (60, 120);
        // being 2 pixels thick, it leaves a 2-pixel gap around the portrait.
        g.Frame(56, 116, kDemoPortraitW + 8, kDemoPortraitH + 8, 200, 180, 240);
        for (const int* box : {kDemoNameBox, kDemoMonthBox, kDemoDayBox}) {
            // A lighter rectangle 2 pixels larger on each side, with the dark field drawn over it,
            // leaves a 2-pixel border round each edit box.
            g.Rect(box[0] - 2, box[1] - 2, box[2] + 4, box[3] + 4, 120, 110, 160);
            g.Rect(box[0], box[1], box[2], box[3], 15, 12, 25);
        }
        out.push_back(EncodeFrame(g.f));
    }
    return out;
}

void AddDemoTitleAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry) {
    // Each picture's library entry is firstEntry plus its Frame index, and the second argument is
    // the frame's delay.
    const auto frame = [lib, firstEntry](uint32_t entry, uint32_t delay) { return LibFrame(lib, firstEntry + entry, delay); };
    const auto put = [&anim](uint32_t id, std::string table) { PutAnim(anim, id, std::move(table)); };
    put(kDemoTitleButtonAnim, BuildAnimTable({{0, {frame(kTitleButtonNormal, 4)}}, {0, {frame(kTitleButtonLit, 4)}}}));
    std::vector<AnimSeqSpec> portraits;
    for (uint32_t k = 0; k < kDemoPortraitCount; ++k) {
        AnimSeqSpec s;
        // One sequence per class, holding its three brightness levels in order.
        for (uint32_t level = 0; level < 3; ++level) s.frames.push_back(frame(kFirstPortrait + 3 * k + level, 2));
        portraits.push_back(s);
    }
    put(kDemoPortraitAnim, BuildAnimTable(portraits));
    put(kDemoCreditsAnim, BuildAnimTable({{0, {frame(kCredits, 4)}}}));
    std::vector<AnimSeqSpec> slides;
    for (uint32_t s = 0; s < kDemoSlideCount; ++s)
        slides.push_back({0, {frame(kFirstSlide + 2 * s, 28), frame(kFirstSlide + 2 * s + 1, 28)}});
    put(kDemoSlidesAnim, BuildAnimTable(slides));
    put(kDemoTitleFullAnim, BuildAnimTable({{0, {frame(kTitleFull, 4)}}}));
    put(kDemoClassMenuAnim, BuildAnimTable({{0, {frame(kClassMenu, 4)}}}));
    put(kDemoNewGameAnim, BuildAnimTable({{0, {frame(kNewGame, 4)}}}));
}

// screenWidth matters only for row 25: at any width but 640, that row keeps its own picture and
// place.
void AddDemoTitleRows(std::vector<PanelRow>& rows, int screenWidth) {
    // Turns a row into one full 640 x 480 picture at (0, 0) with anchor 5.
    const auto full = [](PanelRow& r, uint32_t pic) {
        r.picture = std::to_string(pic);
        r.anchor = "5";
        r.x = "0";
        r.y = "0";
        r.width = "640";
        r.height = "480";
    };
    for (PanelRow& r : rows) {
        if (r.id == "25" && screenWidth == 640) full(r, kDemoTitleFullAnim);
        else if (r.id == "26") full(r, kDemoClassMenuAnim);
        else if (r.id == "156") {
            // full's single x and y are then replaced by four-item lists.
            full(r, kDemoNewGameAnim);
            // Items: the panel, the labels' offset from their boxes, the
            // portrait, the difficulty name's offset from its buttons.
            r.x = "0*-70*60*0";
            r.y = "0*3*120*30";
        } else if (r.id == "28") {
            r.picture = std::to_string(kDemoCreditsAnim);
            // Sets anchor 6, y 0 and the credits' height; x stays as the row had it.
            r.anchor = "6";
            r.y = "0";
            r.width = "320";
            r.height = std::to_string(kDemoCreditsHeight);
        } else if (r.id == "166") {
            r.picture = std::to_string(kDemoSlidesAnim);
            r.width = "480";
            r.height = "360";
        }
    }
    // Returns a pointer to the new row. It stays valid only until the next push_back may
    // reallocate rows, so each caller is done with it before another row is added.
    const auto control = [&rows](int id, const char* name, const char* kind, std::string picture, int x, int y) {
        rows.push_back(ShownRow(name, id, kind, std::move(picture), x, y));
        return &rows.back();
    };
    for (const DemoTitleButton& b : kDemoTitleButtons) {
        PanelRow* r = control(b.id, "TitleButton", "3", std::to_string(kDemoTitleButtonAnim), kDemoTitleButtonX, b.y);
        r->caption = std::to_string(b.caption);
        r->font = "4";
        r->centred = "1";
        // Button 167 is added to the rows but hidden.
        if (b.id == 167) r->shown = "0";
    }
    for (int k = 0; k < kDemoPortraitCount; ++k) {
        const DemoClassChoice& c = kDemoClassChoices[k];
        // The picture names the portrait animation and k, the index of this class's sequence in
        // it.
        PanelRow* r = control(c.id, "ClassPortrait", "7", std::to_string(kDemoPortraitAnim) + "*" + std::to_string(k),
                              DemoPortraitX(k), kDemoPortraitY);
        // The extra field carries the class id, and card 226 is added hidden.
        r->extra = {std::to_string(c.classId)};
        if (c.id == 226) r->shown = "0";
    }
    const auto edit = [&](int id, const char* name, const int* box) {
        // Each box array is x, y, width, height; the same arrays place the boxes drawn on the
        // new-game picture.
        PanelRow* r = control(id, name, "11", std::to_string(kDemoCaretAnim), box[0], box[1]);
        r->width = std::to_string(box[2]);
        r->height = std::to_string(box[3]);
        r->font = "2";
    };
    edit(157, "NameBox", kDemoNameBox);
    edit(223, "MonthBox", kDemoMonthBox);
    edit(224, "DayBox", kDemoDayBox);
    const auto button = [&](int id, const char* name, const int* at, int caption) {
        PanelRow* r = control(id, name, "6", std::to_string(kDemoButtonAnim), at[0], at[1]);
        r->caption = std::to_string(caption);
        r->centred = "1";
    };
    // Captions 396 to 399 are texts in kDemoTitleTexts.
    button(159, "PrevDifficulty", kDemoPrevDifficulty, 396);
    button(179, "NextDifficulty", kDemoNextDifficulty, 397);
    button(160, "StartGame", kDemoStartButton, 398);
    button(161, "Back", kDemoBackButton, 399);
}

} // namespace datagen
