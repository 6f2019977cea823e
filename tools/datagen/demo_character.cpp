#include "datagen/demo_character.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "datagen/demo_role_sprite.h"
#include "datagen/demo_texts.h"
#include "datagen/demo_ui.h"
#include "datagen/fixture_game.h"
#include "datagen/frame_paint.h"
#include "datagen/image_encoder.h"
#include "datagen/record_tables.h"

namespace datagen {

// "问候守卫" (greet the guard)
const char* const kDemoJournalQuestName = "\xCE\xCA\xBA\xF2\xCA\xD8\xCE\xC0";

const char* const kDemoRelationTexts[3] = {"\xCF\xE0\xC9\xFA", "\xCF\xE0\xBF\xCB", "\xCE\xDE"};  // 相生, 相克, 无

namespace {

struct CharText {
    int id;
    const char* gbk;
};

// The labels and captions of the three panels.
const CharText kCharTexts[] = {
    {0, "\xB5\xC8\xBC\xB6"},                            // 等级
    {14, "\xBF\xEC\xBD\xDD\xBC\xBC\xC4\xDC"},           // 快捷技能
    {15, "\xC9\xFA\xC3\xFC"},                           // 生命
    {16, "\xC4\xDA\xC1\xA6"},                           // 内力
    {17, "\xC5\xAD\xC6\xF8"},                           // 怒气
    {19, "\xCC\xE5\xC1\xA6"},                           // 体力
    {20, "\xBE\xAD\xD1\xE9"},                           // 经验
    {66, "\xB9\xA5\xBB\xF7"},                           // 攻击
    {67, "\xB7\xC0\xD3\xF9"},                           // 防御
    {69, "\xC3\xFC\xD6\xD0"},                           // 命中
    {70, "\xCB\xD9\xB6\xC8"},                           // 速度
    {102, "\xBC\xBC\xC4\xDC\xB5\xE3"},                  // 技能点
    {104, "\xD0\xC4\xB7\xA8"},                          // 心法
    {105, "\xBB\xF9\xB4\xA1"},                          // 基础
    {106, "\xBD\xF8\xBD\xD7"},                          // 进阶
    {107, "\xBE\xF8\xBC\xBC"},                          // 绝技
    {108, "\xCB\xF9\xD0\xE8\xBC\xBC\xC4\xDC\xB5\xE3"},  // 所需技能点
    {240, "\xBC\xBC\xC4\xDC"},                          // 技能
    {241, "\xBF\xEC\xBD\xDD"},                          // 快捷
    {270, "\xC8\xCE\xCE\xF1"},                          // 任务
    {271, "\xC8\xCB\xCE\xEF"},                          // 人物
    {272, "\xCE\xEF\xC6\xB7"},                          // 物品
    {273, "\xC6\xE4\xCB\xFB"},                          // 其他
};
// Hints kDemoTreeHintText + 4 g + h: "刀诀一" .. "游诀四", the class's word and a number.
const char* const kHintClass[5] = {"\xB5\xB6", "\xB9\xAD", "\xC8\xAD", "\xCA\xF5", "\xD3\xCE"};
const char* const kHintNumber[4] = {"\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4"};
const char* const kHintWord = "\xBE\xF7";
constexpr int kHintTextBase = kDemoTreeHintText;

// 长老托你向东边池塘旁的守卫问好。
const char* const kQuestText =
    "\xB3\xA4\xC0\xCF\xCD\xD0\xC4\xE3\xCF\xF2\xB6\xAB\xB1\xDF\xB3\xD8\xCC\xC1\xC5\xD4\xB5\xC4\xCA\xD8\xCE\xC0"
    "\xCE\xCA\xBA\xC3\xA1\xA3";
// 你已转达了长老的问候。 (one line of the journal's text area: a longer
// wording left its closing stop alone on a second line)
const char* const kQuestDoneText =
    "\xC4\xE3\xD2\xD1\xD7\xAA\xB4\xEF\xC1\xCB\xB3\xA4\xC0\xCF\xB5\xC4\xCE\xCA\xBA\xF2\xA1\xA3";
// 长老 / 村中的长老，知道许多古老的传说。
const char* const kElderName = "\xB3\xA4\xC0\xCF";
const char* const kElderText =
    "\xB4\xE5\xD6\xD0\xB5\xC4\xB3\xA4\xC0\xCF\xA3\xAC\xD6\xAA\xB5\xC0\xD0\xED\xB6\xE0\xB9\xC5\xC0\xCF\xB5\xC4"
    "\xB4\xAB\xCB\xB5\xA1\xA3";
// 守卫给你的信物，凭它可以进出营地。
const char* const kTokenText =
    "\xCA\xD8\xCE\xC0\xB8\xF8\xC4\xE3\xB5\xC4\xD0\xC5\xCE\xEF\xA3\xAC\xC6\xBE\xCB\xFC\xBF\xC9\xD2\xD4\xBD\xF8\xB3\xF6"
    "\xD3\xAA\xB5\xD8\xA1\xA3";

constexpr int kDemoClasses = 5;
// Four groups of three on the page's twelve learning buttons; the four
// buttons below them are the groups' lights, which only show a skill
// learned some other way, so a tree skill placed there never appears.
constexpr int kTreeSlots = 12;

// Frames, in the order BuildDemoCharacterFrames makes them.
enum CharFrame : uint32_t {
    kCharHover0 = 0,
    kCharHover1 = 1,
    kCharSlotFlash0 = 2,    // 8 frames
    kCharGroupFlash0 = 10,  // 8 frames
    kCharIcon0 = 18,        // kDemoCharIconCount frames
    kCharSlotFrame = kCharIcon0 + kDemoCharIconCount,
    kCharSelector0,  // 4 frames
    kCharLight = kCharSelector0 + 4,
    kCharListTrack,
    kCharTextTrack,
    kCharBarThumb,
    kCharElderPortrait,
    kCharFrameCount
};

PanelRow CharControl(int id, const char* kind, uint32_t picture, int x, int y, int w, int h) {
    PanelRow r = ShownRow("Char" + std::to_string(id), id, kind, picture ? std::to_string(picture) : "", x, y);
    if (w > 0) r.width = std::to_string(w);
    if (h > 0) r.height = std::to_string(h);
    return r;
}

// Tab-separated rows as the table writer writes them.
bool ReadCharTable(const std::string& path, Table* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    out->clear();
    size_t i = 0;
    while (i < all.size()) {
        size_t end = all.find('\n', i);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(i, end - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        size_t j = 0;
        for (;;) {
            const size_t t = line.find('\t', j);
            cells.push_back(line.substr(j, t == std::string::npos ? std::string::npos : t - j));
            if (t == std::string::npos) break;
            j = t + 1;
        }
        out->push_back(std::move(cells));
        i = end + 1;
    }
    return true;
}

void CharPut(std::vector<std::string>& row, size_t col, const std::string& v) {
    if (row.size() <= col) row.resize(col + 1);
    row[col] = v;
}

}  // namespace

Table DemoTriggerQuestTable() {
    // The guard's quest: current while it is open, then done under its
    // own title, "已问候守卫" (the guard greeted), in its place.
    Table quests = {{"Name", "Id", "Flag", "Stage", "State"}};
    std::vector<std::string> current = {kDemoJournalQuestName, "1", kDemoErrandFlag, "1", "1"};
    CharPut(current, 16, kQuestText);
    std::vector<std::string> done = {"\xD2\xD1\xCE\xCA\xBA\xF2\xCA\xD8\xCE\xC0", "2", kDemoJournalFlag, "2", "2"};
    CharPut(done, 16, kQuestDoneText);
    quests.push_back(current);
    quests.push_back(done);
    CharPut(quests[0], 16, "Text");
    return quests;
}

Table DemoRoleQuestTable() {
    // The elder, met once a talk with him began, with his own portrait.
    return {{"Name", "Id", "Flag", "Picture", "Text"}, {kElderName, "1", kDemoMetElderFlag, "0", kElderText}};
}

const char* DemoTokenText() { return kTokenText; }

void DemoCharIconRgb(int n, int rgb[3]) {
    static const int kRgb[kDemoCharIconCount][3] = {{200, 60, 60},  {60, 200, 60},  {60, 90, 220},  {220, 200, 60},
                                                    {200, 60, 200}, {60, 200, 200}, {240, 140, 40}, {150, 150, 150}};
    const int i = n >= 0 && n < kDemoCharIconCount ? n : 0;
    for (int k = 0; k < 3; ++k) rgb[k] = kRgb[i][k];
}

// A tree slot in the middle of its 40-pixel place.
constexpr int kSlotInset = (kDemoCharIconSize - kDemoCharSlotSize) / 2;

void DemoSlotOffset(int i, int* x, int* y) {
    if (i < 12) {
        *x = 20 + 110 * (i / 3) + kSlotInset;
        *y = 80 + 70 * (i % 3) + kSlotInset;
    } else {
        *x = 20 + 110 * (i - 12);
        *y = 290;
    }
}

// Past the class's own skills (ids 1 to 12), which the tree must not name;
// the table's ids stay dense (a key reaches at most 20 past its row count).
int DemoSlotSize(int i) { return i < 12 ? kDemoCharSlotSize : kDemoCharIconSize; }

int DemoTreeSkillId(int classIndex, int slot) { return 13 + kTreeSlots * classIndex + slot; }
int DemoTreeBaseId(int classIndex, int slot) { return 500 + 20 * classIndex + slot; }
int DemoTreeIcon(int slot) { return 1 + slot % (kDemoCharIconCount - 1); }

void AddDemoCharacterRows(std::vector<PanelRow>& rows, int screenWidth) {
    (void)screenWidth;
    for (PanelRow& r : rows) {
        if (r.id == "92") {
            // Top right: the hero moves to the left quarter while it is open.
            r.anchor = "1";
            std::string xs = "300", ys = "0";
            for (int k = 1; k <= 10; ++k) {
                const int y = kDemoSheetRowY + kDemoSheetRowStep * (k - 1);
                xs += "*" + std::to_string(kDemoSheetLabelX) + "*" + std::to_string(kDemoSheetValueX);
                ys += "*" + std::to_string(y) + "*" + std::to_string(y);
            }
            r.x = xs;
            r.y = "40" + ys.substr(1);
            r.font = "2";
        } else if (r.id == "99") {
            // Area at (175, 70), line height 20, 5 lines, 225 wide; the title
            // at (175, 44); pictures at (300, 150): the roles' own
            // portraits, item pictures from the items' own.
            r.x = "0*175*175*300";
            r.y = "0*70*44*150";
            r.width = "420*20*225";
            r.height = "320*5";
            r.font = "2";
            r.extra = {std::to_string(kDemoJournalPortraitAnim) + "*14"};
        } else if (r.id == "125") {
            // Items: 1 the shortcut title, 2 the skill points, 3 the grid,
            // 4-7 the group labels.
            r.x = "0*20*200*" + std::to_string(kDemoShortcutGridX) + "*20*130*240*350";
            r.y = "0*36*36*" + std::to_string(kDemoShortcutGridY) + "*58*58*58*58";
            r.font = "2";
            r.extra = {std::to_string(kDemoCharHoverAnim) + "*" + std::to_string(kDemoCharSlotFlashAnim) + "*" +
                       std::to_string(kDemoCharGroupFlashAnim) + "*" + std::to_string(kDemoCharIconAnim)};
        }
    }
    PanelRow close93 = CharControl(93, "6", kDemoButtonAnim, 100, 285, 0, 0);
    close93.caption = "22";
    close93.centred = "1";
    rows.push_back(close93);
    // The journal.
    rows.push_back(CharControl(100, "9", kDemoJournalListBarAnim, 162, 40, kDemoJournalBarW, kDemoJournalListBarH));
    rows.push_back(CharControl(101, "8", 0, 10, 302, 150, 8));
    PanelRow list = CharControl(102, "10", 0, 10, 40, 150, 260);
    list.font = "2";
    rows.push_back(list);
    rows.push_back(CharControl(119, "9", kDemoJournalTextBarAnim, 405, 70, kDemoJournalBarW, kDemoJournalTextBarH));
    for (int t = 0; t < 4; ++t) {
        PanelRow tab = CharControl(120 + t, "6", kDemoButtonAnim, 10 + 82 * t, 8, 0, 0);
        tab.caption = std::to_string(270 + t);
        tab.centred = "1";
        rows.push_back(tab);
    }
    PanelRow close124 = CharControl(124, "6", kDemoButtonAnim, 338, 8, 0, 0);
    close124.caption = "11";
    close124.centred = "1";
    rows.push_back(close124);
    // The character page.
    PanelRow close126 = CharControl(126, "6", kDemoButtonAnim, 390, 8, 0, 0);
    close126.caption = "11";
    close126.centred = "1";
    rows.push_back(close126);
    for (int t = 0; t < 2; ++t) {
        PanelRow tab = CharControl(127 + t, "6", kDemoButtonAnim, 10 + 82 * t, 8, 0, 0);
        tab.caption = std::to_string(240 + t);
        tab.centred = "1";
        rows.push_back(tab);
    }
    for (int k = 0; k < 3; ++k) {
        const std::string x = std::to_string(10 + 44 * k);
        // Only the shortcut tab draws on them (the class's own skills).
        PanelRow b = CharControl(129 + k, "0", 0, 0, 0, 40, 40);
        b.x = x + "*" + x;
        b.y = "300*240";
        rows.push_back(b);
    }
    for (int i = 0; i < 16; ++i) {
        int x = 0, y = 0;
        DemoSlotOffset(i, &x, &y);
        // On the shortcut tab the learned skills sit in four columns at the
        // left and the selectors under the grid.
        const int sx = i < 12 ? 10 + 44 * (i % 4) + kSlotInset : 200 + 50 * (i - 12);
        const int sy = i < 12 ? 80 + 48 * (i / 4) + kSlotInset : 240;
        const int size = DemoSlotSize(i);
        PanelRow b = CharControl(132 + i, "4", i < 12 ? kDemoCharSlotAnim : kDemoCharSelectorAnim, 0, 0, size, size);
        // The lights stand as themselves (the picture's last sequence); the
        // shortcut tab draws the selectors' own sequences over them.
        if (i >= 12) b.picture += "*4";
        b.x = std::to_string(x) + "*" + std::to_string(sx);
        b.y = std::to_string(y) + "*" + std::to_string(sy);
        b.extra = {std::to_string(i)};
        rows.push_back(b);
    }
    // Four hints per class over the group labels.
    for (int h = 0; h < 20; ++h) {
        PanelRow hint = CharControl(227 + h, "0", 0, 20 + 110 * (h % 4), 58, 100, 16);
        hint.tip = std::to_string(kHintTextBase + h);
        rows.push_back(hint);
    }
}

std::vector<std::string> BuildDemoCharacterFrames() {
    std::vector<std::string> out;
    // The hover outline and the slot flash fit a tree slot, the group flash
    // a light.
    for (int k = 0; k < 2; ++k) {
        ImageFrame f = BlankFrame(kDemoCharSlotSize, kDemoCharSlotSize);
        PaintOutline(f, 0, 0, kDemoCharSlotSize, kDemoCharSlotSize, 2, k ? Rgb16(255, 255, 255) : Rgb16(255, 230, 90));
        out.push_back(EncodeFrame(f));
    }
    for (int flash = 0; flash < 2; ++flash)
        for (int k = 0; k < 8; ++k) {
            // A ring opening out from the centre.
            const int size = flash ? kDemoCharIconSize : kDemoCharSlotSize;
            ImageFrame f = BlankFrame(size, size);
            const int s = flash ? 8 + 4 * k : 4 + (size - 4) * k / 7, o = (size - s) / 2;
            PaintOutline(f, o, o, s, s, 3, flash ? Rgb16(90, 230, 255) : Rgb16(255, 160, 40));
            out.push_back(EncodeFrame(f));
        }
    for (int n = 0; n < kDemoCharIconCount; ++n) {
        int rgb[3];
        DemoCharIconRgb(n, rgb);
        ImageFrame f = BlankFrame(kDemoCharIconSize, kDemoCharIconSize);
        PaintRect(f, 4, 4, 32, 32, Rgb16(rgb[0], rgb[1], rgb[2]));
        PaintOutline(f, 4, 4, 32, 32, 2, Rgb16(240, 240, 240));
        // n + 1 marks, so icons differ in shape too.
        for (int m = 0; m <= n && m < 6; ++m) PaintRect(f, 9 + 5 * m, 28, 3, 4, Rgb16(20, 20, 20));
        out.push_back(EncodeFrame(f));
    }
    {
        ImageFrame f = BlankFrame(kDemoCharSlotSize, kDemoCharSlotSize);
        PaintRect(f, 0, 0, kDemoCharSlotSize, kDemoCharSlotSize, Rgb16(20, 25, 45));
        PaintOutline(f, 0, 0, kDemoCharSlotSize, kDemoCharSlotSize, 1, Rgb16(120, 130, 170));
        out.push_back(EncodeFrame(f));
    }
    for (int k = 0; k < 4; ++k) {
        ImageFrame f = BlankFrame(kDemoCharIconSize, kDemoCharIconSize);
        PaintRect(f, 0, 0, kDemoCharIconSize, kDemoCharIconSize, Rgb16(50, 70, 50));
        PaintOutline(f, 0, 0, kDemoCharIconSize, kDemoCharIconSize, 2, Rgb16(160, 220, 160));
        for (int m = 0; m <= k; ++m) PaintRect(f, 8 + 7 * m, 16, 4, 8, Rgb16(230, 250, 230));
        out.push_back(EncodeFrame(f));
    }
    {
        // A group's light, unlit: a dim lamp in the slot's frame.
        ImageFrame f = BlankFrame(kDemoCharIconSize, kDemoCharIconSize);
        PaintRect(f, 0, 0, kDemoCharIconSize, kDemoCharIconSize, Rgb16(20, 25, 45));
        PaintOutline(f, 0, 0, kDemoCharIconSize, kDemoCharIconSize, 1, Rgb16(120, 130, 170));
        PaintRect(f, 14, 14, 12, 12, Rgb16(90, 80, 40));
        out.push_back(EncodeFrame(f));
    }
    // The journal's scroll bars: the list's and the text's tracks, and the
    // thumb they share.
    for (int h : {kDemoJournalListBarH, kDemoJournalTextBarH}) {
        ImageFrame f = BlankFrame(kDemoJournalBarW, h);
        PaintRect(f, 0, 0, kDemoJournalBarW, h, Rgb16(30, 30, 40));
        PaintOutline(f, 0, 0, kDemoJournalBarW, h, 1, Rgb16(110, 110, 130));
        out.push_back(EncodeFrame(f));
    }
    {
        ImageFrame f = BlankFrame(kDemoJournalBarW, kDemoJournalThumbH);
        PaintRect(f, 0, 0, kDemoJournalBarW, kDemoJournalThumbH, Rgb16(200, 190, 150));
        out.push_back(EncodeFrame(f));
    }
    {
        // The elder's portrait: his figure twice its size on a dusky
        // backdrop, his name under it.
        const ImageFrame figure = DemoElderStandingFigure();
        ImageFrame f = BlankFrame(96, 128);
        PaintRect(f, 0, 0, 96, 128, Rgb16(28, 26, 32));
        PaintRect(f, 8, 6, 80, 76, Rgb16(60, 52, 44));
        for (int y = 0; y < figure.height; ++y)
            for (int x = 0; x < figure.width; ++x) {
                const uint16_t px = figure.pixels[static_cast<size_t>(y) * figure.width + x];
                if (px == kKey565) continue;
                for (int k = 0; k < 4; ++k) {
                    const int fx = 48 - 48 + 2 * x + (k & 1), fy = 82 - 88 + 2 * y + (k >> 1);
                    if (fx >= 0 && fx < 96 && fy >= 0 && fy < 128) f.pixels[static_cast<size_t>(fy) * 96 + fx] = px;
                }
            }
        PaintOutline(f, 0, 0, 96, 128, 1, Rgb16(170, 150, 110));
        DrawDemoLabel(f, 16, 48, 90, kElderName, 230, 210, 150, true);
        out.push_back(EncodeFrame(f));
    }
    return out;
}

void AddDemoCharacterAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry) {
    const auto frame = [lib, firstEntry](uint32_t entry, uint32_t delay) { return LibFrame(lib, firstEntry + entry, delay); };
    const auto put = [&anim](uint32_t id, std::string table) { PutAnim(anim, id, std::move(table)); };
    put(kDemoCharHoverAnim, BuildAnimTable({{0, {frame(kCharHover0, 4), frame(kCharHover1, 4)}}}));
    AnimSeqSpec slot, group;
    for (uint32_t k = 0; k < 8; ++k) {
        slot.frames.push_back(frame(kCharSlotFlash0 + k, 1));
        group.frames.push_back(frame(kCharGroupFlash0 + k, 1));
    }
    put(kDemoCharSlotFlashAnim, BuildAnimTable({slot}));
    put(kDemoCharGroupFlashAnim, BuildAnimTable({group}));
    std::vector<AnimSeqSpec> icons;
    for (uint32_t n = 0; n < kDemoCharIconCount; ++n) icons.push_back({0, {frame(kCharIcon0 + n, 4)}});
    put(kDemoCharIconAnim, BuildAnimTable(icons));
    put(kDemoCharSlotAnim, BuildAnimTable({{0, {frame(kCharSlotFrame, 4)}}}));
    std::vector<AnimSeqSpec> selectors;
    for (uint32_t k = 0; k < 4; ++k) selectors.push_back({0, {frame(kCharSelector0 + k, 4)}});
    selectors.push_back({0, {frame(kCharLight, 4)}});
    put(kDemoCharSelectorAnim, BuildAnimTable(selectors));
    put(kDemoJournalListBarAnim, BuildAnimTable({{0, {frame(kCharListTrack, 4)}}, {0, {frame(kCharBarThumb, 4)}}}));
    put(kDemoJournalTextBarAnim, BuildAnimTable({{0, {frame(kCharTextTrack, 4)}}, {0, {frame(kCharBarThumb, 4)}}}));
    put(kDemoJournalPortraitAnim, BuildAnimTable({{0, {frame(kCharElderPortrait, 4)}}}));
}

bool WriteDemoCharacterData(const std::string& root) {
    std::string mb = root;
    if (!mb.empty() && mb.back() != '/') mb += '/';
    mb += "mb/";

    Table text;
    if (!ReadCharTable(mb + "Text.txt", &text)) return false;
    const auto setText = [&text](int id, const std::string& gbk) {
        for (auto& row : text)
            if (!row.empty() && row[0] == std::to_string(id)) {
                CharPut(row, 1, gbk);
                return;
            }
        text.push_back({std::to_string(id), gbk});
    };
    for (const CharText& t : kCharTexts) setText(t.id, t.gbk);
    for (int i = 0; i < 3; ++i) setText(110 + i, kDemoRelationTexts[i]);
    for (int h = 0; h < 20; ++h)
        setText(kHintTextBase + h, std::string(kHintClass[h / 4]) + kHintWord + kHintNumber[h % 4]);
    if (!WriteTable(mb + "Text.txt", text)) return false;

    if (!WriteTable(mb + "TriggerQuest.txt", DemoTriggerQuestTable())) return false;
    if (!WriteTable(mb + "RoleQuest.txt", DemoRoleQuestTable())) return false;

    Table flags;
    if (!ReadCharTable(mb + "trigger/flag.txt", &flags)) return false;
    int nextId = 0;
    for (const auto& row : flags)
        if (!row.empty() && !row[0].empty()) nextId = std::max(nextId, std::atoi(row[0].c_str()) + 1);
    for (const char* name : {kDemoJournalFlag, kDemoErrandFlag, kDemoTokenFlag, kDemoMetElderFlag})
        flags.push_back({std::to_string(nextId++), name});

    // The journal lists an item once its finding set its flag (column 15):
    // the quest's reward token, and every other item under a flag of its
    // own. Money piles (kinds 0-9) are never an item found and set none.
    Table props;
    if (!ReadCharTable(mb + "PropMdl.txt", &props)) return false;
    for (auto& row : props) {
        // Item rows only: not the header, not the padding.
        if (row.size() < 3 || row[1].empty() || row[1][0] < '0' || row[1][0] > '9') continue;
        if (row[1] == "40") {
            CharPut(row, 15, kDemoTokenFlag);
            CharPut(row, 16, kTokenText);
        } else if (row.size() <= 15 || row[15].size() < 2) {
            const int kind = std::atoi(row[2].c_str());
            CharPut(row, 15, kind >= 0 && kind <= 9 ? std::string(kDemoMoneyFlag) : DemoItemFlag(std::atoi(row[1].c_str())));
        }
    }
    if (!WriteTable(mb + "PropMdl.txt", props)) return false;
    // Each flag once in the flag table.
    for (const auto& row : props) {
        if (row.size() <= 15 || row[15].size() < 2) continue;
        if (std::none_of(flags.begin(), flags.end(), [&](const auto& f) { return f.size() > 1 && f[1] == row[15]; }))
            flags.push_back({std::to_string(nextId++), row[15]});
    }
    if (!WriteTable(mb + "trigger/flag.txt", flags)) return false;

    // A skill tree for each class: groups of three in slots 0-11, one more
    // in slot 12; the skill definitions ("Skill.gop") carry the icons.
    Table skills;
    if (!ReadCharTable(mb + "Player/Skill.txt", &skills)) return false;
    Table gop;
    if (!ReadCharTable(mb + "Skill.gop", &gop)) return false;
    // Each tree skill's definition carries its name, which the page's tip
    // shows first: a plain blow like the hero's strike.
    Table defs;
    if (!ReadCharTable(mb + "Skill.ini", &defs)) return false;
    const std::vector<SkillEffectSpec> blow = {{0, 1, 0, 0, 0, 0}, {0, 1, 1, 10, 0, 0}};
    for (int c = 0; c < kDemoClasses; ++c)
        for (int i = 0; i < kTreeSlots; ++i) {
            PlayerSkillSpec s;
            s.name = DemoTreeSkillName(c, i);
            s.id = DemoTreeSkillId(c, i);
            s.baseId = DemoTreeBaseId(c, i);
            s.group = 100 + 4 * c + i / 3;
            s.treeSlot = 16 * c + i;
            s.power = i % 3;
            s.points = i % 3 == 0 ? 0 : 1;
            skills.push_back(BuildPlayerSkillRow(s));
            const std::string base = std::to_string(s.baseId);
            gop.push_back({"7", s.name, std::to_string(DemoTreeIcon(i)), base, "1000", "1", "1", base});
            defs.push_back(SkillRow().ClassWord(4).Name(s.name).Kind(0).Id(s.baseId).Group(s.baseId)
                               .AnimBase(kDemoHeroAttackAnim).Range(64).Scales("1.0", "1.0", "1.0").Effects(blow).Cells());
        }
    return WriteTable(mb + "Player/Skill.txt", skills) && WriteTable(mb + "Skill.gop", gop) &&
           WriteTable(mb + "Skill.ini", defs);
}

}  // namespace datagen
