#include "datagen/demo_items_ui.h"

#include <algorithm>
#include <cstdlib>

#include "datagen/demo_fighters.h"
#include "datagen/demo_texts.h"
#include "datagen/demo_ui.h"
#include "datagen/demo_world.h"
#include "datagen/frame_paint.h"
#include "datagen/image_encoder.h"
#include "datagen/lib_writer.h"
#include "platform/font.h"

namespace datagen {

namespace {

enum ItemFrameIndex : uint32_t {
    kItemGlint0, kItemGlint1, kItemGlint2, kItemGlint3, kItemIcon0, kItemIcon1, kItemIcon2, kItemIcon3, kItemButtonNormal, kItemButtonPressed, kItemButtonLit, kItemSlot,
    kItemBag, kItemStock, kItemFlash0, kItemFlash1, kItemFlash2, kItemEquip, kItemArrowsIcon, kItemCoinsIcon,
    kItemBuyNormal, kItemBuyPressed, kItemBuyLit, kItemFrameCount
};

// A panel body with a light border and a grid of cols x rows 24-pixel cells.
ImageFrame ItemPanel(int w, int h, int r, int g, int b, int cellX, int cellY, int cols, int rowsN) {
    ImageFrame f = BlankFrame(w, h, Rgb16(r, g, b));
    PaintOutline(f, 0, 0, w, h, 1, Rgb16(r + (255 - r) / 2, g + (255 - g) / 2, b + (255 - b) / 2));
    PaintOutline(f, 1, 1, w - 2, h - 2, 1, Rgb16(r + (255 - r) / 2, g + (255 - g) / 2, b + (255 - b) / 2));
    for (int row = 0; row < rowsN; ++row)
        for (int col = 0; col < cols; ++col) PaintOutline(f, cellX + 24 * col, cellY + 24 * row, 24, 24, 1, Rgb16(20, 20, 30));
    return f;
}

PanelRow* FindItemRow(std::vector<PanelRow>& rows, int id) {
    for (PanelRow& r : rows)
        if (r.id == std::to_string(id)) return &r;
    return nullptr;
}

PanelRow ItemControl(int id, const char* kind, uint32_t picture, int x, int y, int caption = -1) {
    PanelRow r = ShownRow("Item" + std::to_string(id), id, kind, std::to_string(picture), x, y);
    r.centred = "1";
    if (caption >= 0) r.caption = std::to_string(caption);
    return r;
}

// Button captions, tips and messages ("Text.txt"), in GBK.
const struct {
    int id;
    const char* gbk;
} kItemTexts[] = {
    {0, "\xC6\xB7\xBC\xB6"},                    // 品级
    {3, "\xCA\xFD\xC1\xBF"},                    // 数量
    {73, "\xBB\xD6\xB8\xB4\xC9\xFA\xC3\xFC"},  // 恢复生命
    {74, "\xBB\xD6\xB8\xB4\xC4\xDA\xC1\xA6"},  // 恢复内力
    {248, "\xCE\xE4\xC6\xF7"},                  // 武器
    {249, "\xCA\xCE\xC6\xB7"},                  // 饰品
    {12, "\xC9\xFA\xC3\xFC\xBB\xD6\xB8\xB4"},  // 生命恢复
    {13, "\xC4\xDA\xC1\xA6\xBB\xD6\xB8\xB4"},  // 内力恢复
    {15, "\xC9\xFA\xC3\xFC\xC9\xCF\xCF\xDE"},  // 生命上限
    {16, "\xC4\xDA\xC1\xA6\xC9\xCF\xCF\xDE"},  // 内力上限
    {19, "\xCC\xE5\xC1\xA6"},                  // 体力
    {23, "\xD0\xC2\xCE\xEF\xC6\xB7"},          // 新物品
    {24, "\xBE\xC9\xCE\xEF\xC6\xB7"},          // 旧物品
    {25, "\xBC\xDB\xB8\xF1"},                  // 价格
    {26, "\xC2\xF4\xBC\xDB"},                  // 卖价
    {46, "\xB9\xBA\xC2\xF2"},                  // 购买
    {47, "\xBD\xF0\xC7\xAE\xB2\xBB\xD7\xE3"},  // 金钱不足
    {49, "\xCE\xDE\xB7\xA8\xBD\xBB\xD2\xD7"},  // 无法交易
    {65, "\xC5\xAD\xC6\xF8"},                  // 怒气
    {66, "\xB9\xA5\xBB\xF7"},                  // 攻击
    {67, "\xB7\xC0\xD3\xF9"},                  // 防御
    {68, "\xD6\xD8\xBB\xF7"},                  // 重击
    {69, "\xC3\xFC\xD6\xD0"},                  // 命中
    {70, "\xCB\xD9\xB6\xC8"},                  // 速度
    {75, "\xB5\xC8\xBC\xB6"},                  // 等级
    {76, "\xB5\xC8\xBC\xB6\xB2\xBB\xB9\xBB"},  // 等级不够
    {77, "\xB4\xCB\xCE\xEF\xC6\xB7\xB2\xBB\xC4\xDC\xB3\xF6\xCA\xDB"},  // 此物品不能出售
    {79, "\xBE\xC9\xCA\xCE\xC6\xB7"},          // 旧饰品
    {80, "\xD0\xC2\xCA\xCE\xC6\xB7"},          // 新饰品
    {164, "\xB4\xE6\xC8\xEB\xBD\xF0\xC7\xAE"},  // 存入金钱
    {165, "\xC8\xA1\xB3\xF6\xBD\xF0\xC7\xAE"},  // 取出金钱
    {166, "\xB6\xAA\xC6\xFA\xBD\xF0\xC7\xAE"},  // 丢弃金钱
    {167, "\xB4\xE6\xBF\xEE\xA3\xBA"},          // 存款：
    {260, "\xD2\xD1\xD7\xB0\xB1\xB8\xCD\xAC\xC0\xE0\xCE\xEF\xC6\xB7"},  // 已装备同类物品
    {307, "\xC7\xEB\xC9\xD4\xBA\xF2"},          // 请稍候
    {310, "\xCE\xDE\xB7\xA8\xBA\xCF\xB3\xC9"},  // 无法合成
    {311, "\xBA\xCF\xB3\xC9\xCA\xA7\xB0\xDC"},  // 合成失败
    {340, "\xB9\xD8\xB1\xD5"},                  // 关闭
    {341, "\xD7\xB0\xB1\xB8"},                  // 装备
    {342, "\xCA\xCE\xC6\xB7"},                  // 饰品
    {343, "\xBD\xF0\xC7\xAE"},                  // 金钱
    {344, "\xD6\xB1\xBD\xD3\xB9\xBA\xC2\xF2"},  // 直接购买
    {345, "\xB3\xF6\xCA\xDB"},                  // 出售
    // The two toggles' tips say what they do rather than repeat the captions.
    {348, "\xB0\xB4\xCF\xC2\xBA\xF3\xD7\xF3\xBC\xFC\xB9\xBA\xC2\xF2\xB2\xBB\xD4\xD9\xC8\xB7\xC8\xCF"},  // 按下后左键购买不再确认
    {349, "\xC4\xC3\xC6\xF0\xB1\xB3\xB0\xFC\xC0\xEF\xB5\xC4\xCE\xEF\xC6\xB7\xB7\xC5\xBD\xF8\xC9\xCC\xB5\xEA\xB8\xF1\xD7\xD3\xBC\xB4\xBF\xC9\xB3\xF6\xCA\xDB"},  // 拿起背包里的物品放进商店格子即可出售
    {346, "\xBA\xCF\xB3\xC9"},                  // 合成
    {347, "\xC8\xA1\xC7\xAE"},                  // 取钱
    {372, "\xBB\xF0\xBF\xB9"},                  // 火抗
    {373, "\xB6\xBE\xBF\xB9"},                  // 毒抗
    {374, "\xB1\xF9\xBF\xB9"},                  // 冰抗
};

// Each demo item's bag icon (column 5: the bag, the belt and the journal
// draw it) and the journal's text about it (column 16), in GBK.
const struct {
    int id, icon;
    const char* gbk;
} kItemLooks[] = {
    {0, kDemoCoinsIcon, "\xD2\xBB\xB4\xAE\xCD\xAD\xC7\xAE\xA3\xAC\xBF\xC9\xD5\xD2\xB3\xA4\xC0\xCF\xC2\xF2\xB6\xAB\xCE\xF7\xA1\xA3"},  // 一串铜钱，可找长老买东西。
    {1, 0, "\xC6\xF0\xB5\xE3\xC5\xD4\xBC\xF1\xC0\xB4\xB5\xC4\xCA\xF7\xD6\xA6\xA1\xA3"},  // 起点旁捡来的树枝。
    {2, 1, "\xD2\xBB\xC6\xBF\xBA\xEC\xC9\xAB\xB5\xC4\xD2\xA9\xCB\xAE\xA1\xA3"},  // 一瓶红色的药水。
    {3, 2, "\xD2\xBB\xBF\xC5\xC9\xC1\xC1\xC1\xB5\xC4\xC0\xB6\xB1\xA6\xCA\xAF\xA1\xA3"},  // 一颗闪亮的蓝宝石。
    {kDemoPotionId, 1, "\xB7\xFE\xCF\xC2\xBB\xD6\xB8\xB4\xCE\xE5\xCA\xAE\xB5\xE3\xC9\xFA\xC3\xFC\xA1\xA3"},  // 服下恢复五十点生命。
    {20, kDemoArrowsIcon, "\xC1\xAC\xC9\xE4\xCB\xF9\xD3\xC3\xB5\xC4\xD3\xF0\xBC\xFD\xA1\xA3"},  // 连射所用的羽箭。
    {kDemoWeaponId, 0, "\xD2\xBB\xB8\xF9\xBD\xE1\xCA\xB5\xB5\xC4\xC4\xBE\xB9\xF7\xA3\xAC\xD0\xC2\xCA\xD6\xB5\xC4\xB1\xF8\xC6\xF7\xA1\xA3"},  // 一根结实的木棍，新手的兵器。
    {kDemoRewardProp, kDemoTokenIcon, "\xCA\xD8\xCE\xC0\xCD\xD0\xC8\xCB\xCB\xCD\xC0\xB4\xB5\xC4\xC1\xEE\xC5\xC6\xA1\xA3"},  // 守卫托人送来的令牌。
    {kDemoAccessoryId, 2, "\xD2\xBB\xBF\xE9\xD3\xF1\xC5\xE5\xA3\xAC\xB4\xF7\xC9\xCF\xD4\xF6\xBC\xD3\xB7\xC0\xD3\xF9\xA1\xA3"},  // 一块玉佩，戴上增加防御。
};

void SetItemCell(std::vector<std::string>& row, size_t col, const std::string& value) {
    if (row.size() <= col) row.resize(col + 1, " ");
    row[col] = value;
}

} // namespace

std::vector<std::string> BuildDemoItemFrames() {
    std::vector<std::string> f(kItemFrameCount);
    const uint16_t key = kKey565;
    for (int i = 0; i < 4; ++i) {
        ImageFrame g = BlankFrame(24, 24, key);
        const int cx = 4 + 5 * i, cy = 18 - 4 * i;
        PaintRect(g, cx - 2, cy, 5, 1, Rgb16(255, 240, 120));
        PaintRect(g, cx, cy - 2, 1, 5, Rgb16(255, 240, 120));
        f[kItemGlint0 + i] = EncodeFrame(g);
    }
    for (int i = 0; i < 4; ++i) {
        const uint16_t c = Rgb16(kDemoIconRgb[i][0], kDemoIconRgb[i][1], kDemoIconRgb[i][2]);
        ImageFrame icon = BlankFrame(22, 22, key);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                bool on = false;
                if (i == 0) on = std::abs(x - y) <= 2 && x > 2 && x < 20;              // a blade
                // A potion, right of the lower left corner where a pile's count is drawn.
                if (i == 1) on = (y >= 8 && (x - 14) * (x - 14) + (y - 14) * (y - 14) <= 36) || (y < 9 && x >= 12 && x <= 16);
                if (i == 2) on = std::abs(x - 11) + std::abs(y - 11) <= 9;             // a gem
                // A token: an upright plaque with a hole for its cord and a
                // dark mark cut in it.
                if (i == 3) on = (x >= 5 && x <= 16 && y >= 4 && y <= 20 && !(x >= 10 && x <= 11 && y >= 6 && y <= 7) &&
                                  !(x >= 8 && x <= 13 && (y == 11 || y == 15)));
                if (on) icon.pixels[static_cast<size_t>(y) * 22 + x] = c;
            }
        f[kItemIcon0 + i] = EncodeFrame(icon);
    }
    {
        // Two arrows side by side: wooden shafts, steel heads up and to the
        // right, white fletching at the lower left.
        ImageFrame arrows = BlankFrame(22, 22, key);
        const uint16_t shaft = Rgb16(170, 120, 60), head = Rgb16(kDemoArrowHeadRgb[0], kDemoArrowHeadRgb[1], kDemoArrowHeadRgb[2]),
                       feather = Rgb16(245, 245, 245);
        for (int k = 0; k < 2; ++k) {
            const int d = 6 * k;  // the second arrow lies 6 pixels lower
            for (int t = 3; t <= 14; ++t) PaintRect(arrows, t - 1, 20 - t + d - 4, 2, 1, shaft);
            PaintRect(arrows, 14, 3 + d, 4, 2, head);
            PaintRect(arrows, 16, 3 + d, 2, 4, head);
            PaintRect(arrows, 15, 4 + d, 2, 2, head);
            PaintRect(arrows, 1, 14 + d, 1, 4, feather);
            PaintRect(arrows, 2, 17 + d, 3, 1, feather);
        }
        f[kItemArrowsIcon] = EncodeFrame(arrows);
        // Two cash coins, one over the other: gold rings with a square hole.
        ImageFrame coins = BlankFrame(22, 22, key);
        const uint16_t gold = Rgb16(kDemoCoinRgb[0], kDemoCoinRgb[1], kDemoCoinRgb[2]), rim = Rgb16(150, 110, 30);
        for (const auto& [cx, cy] : {std::pair{8, 14}, std::pair{13, 8}})
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 22; ++x) {
                    const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
                    if (d2 > 49) continue;
                    const bool hole = std::abs(dx) <= 1 && std::abs(dy) <= 1;
                    const bool edge = d2 > 36 || (std::abs(dx) <= 2 && std::abs(dy) <= 2 && !hole);
                    coins.pixels[static_cast<size_t>(y) * 22 + x] = hole ? key : edge ? rim : gold;
                }
        f[kItemCoinsIcon] = EncodeFrame(coins);
    }
    // A button's normal, pressed and highlighted pictures, w x 18.
    const auto button = [&f](uint32_t first, int w) {
        ImageFrame normal = BlankFrame(w, 18, Rgb16(60, 90, 160));
        PaintOutline(normal, 0, 0, w, 18, 1, Rgb16(160, 180, 230));
        ImageFrame pressed = BlankFrame(w, 18, Rgb16(30, 50, 110));
        PaintOutline(pressed, 0, 0, w, 18, 1, Rgb16(230, 200, 90));
        ImageFrame lit = BlankFrame(w, 18, Rgb16(90, 130, 210));
        PaintOutline(lit, 0, 0, w, 18, 1, Rgb16(255, 255, 255));
        f[first] = EncodeFrame(normal);
        f[first + 1] = EncodeFrame(pressed);
        f[first + 2] = EncodeFrame(lit);
    };
    button(kItemButtonNormal, 48);
    button(kItemBuyNormal, DemoShopBuyWidth());
    ImageFrame slot = BlankFrame(24, 24, Rgb16(25, 25, 35));
    PaintOutline(slot, 0, 0, 24, 24, 1, Rgb16(150, 150, 170));
    f[kItemSlot] = EncodeFrame(slot);
    f[kItemBag] = EncodeFrame(ItemPanel(280, 200, 40, 40, 60, kDemoBagCellX, kDemoBagCellY, 10, 5));
    f[kItemStock] = EncodeFrame(ItemPanel(kDemoStockW, 320, 60, 50, 40, kDemoStockCellX, kDemoStockCellY, 10, 5));
    {
        // The equipment window: its two rows of slots labelled (weapons
        // above, the other equipment below).
        ImageFrame equip = ItemPanel(280, 170, 40, 40, 60, 0, 0, 0, 0);
        DrawDemoLabel(equip, 12, 20, 25, kDemoEquipLabels[0], 230, 210, 150, false);
        DrawDemoLabel(equip, 12, 20, 75, kDemoEquipLabels[1], 230, 210, 150, false);
        f[kItemEquip] = EncodeFrame(equip);
    }
    for (int i = 0; i < 3; ++i) {
        ImageFrame fl = BlankFrame(28, 28, key);
        PaintOutline(fl, 4 - 2 * i, 4 - 2 * i, 20 + 4 * i, 20 + 4 * i, 1, Rgb16(255, 255 - 60 * i, 120));
        f[kItemFlash0 + i] = EncodeFrame(fl);
    }
    return f;
}

void AddDemoItemAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry) {
    const auto frame = [lib, firstEntry](uint32_t entry) { return LibFrame(lib, firstEntry + entry); };
    const auto put = [&anim](uint32_t id, std::string table) { PutAnim(anim, id, std::move(table)); };
    put(kDemoGlintAnim, BuildAnimTable({{0, {frame(kItemGlint0), frame(kItemGlint1), frame(kItemGlint2), frame(kItemGlint3)}}}));
    put(kDemoItemIconAnim, BuildAnimTable({{0, {frame(kItemIcon0)}}, {0, {frame(kItemIcon1)}}, {0, {frame(kItemIcon2)}},
                                           {0, {frame(kItemIcon3)}}, {0, {frame(kItemArrowsIcon)}}, {0, {frame(kItemCoinsIcon)}}}));
    put(kDemoItemButtonAnim,
        BuildAnimTable({{0, {frame(kItemButtonNormal)}}, {0, {frame(kItemButtonPressed)}}, {0, {frame(kItemButtonLit)}}}));
    put(kDemoShopBuyAnim,
        BuildAnimTable({{0, {frame(kItemBuyNormal)}}, {0, {frame(kItemBuyPressed)}}, {0, {frame(kItemBuyLit)}}}));
    put(kDemoItemSlotAnim, BuildAnimTable({{0, {frame(kItemSlot)}}}));
    put(kDemoBagAnim, BuildAnimTable({{0, {frame(kItemBag)}}}));
    put(kDemoStockAnim, BuildAnimTable({{0, {frame(kItemStock)}}}));
    put(kDemoEquipAnim, BuildAnimTable({{0, {frame(kItemEquip)}}}));
    put(kDemoFlashAnim, BuildAnimTable({{0, {frame(kItemFlash0), frame(kItemFlash1), frame(kItemFlash2)}}}));
}

int DemoShopBuyWidth() {
    // The caption as the game draws it: the panels' font 0 (Font.txt's
    // first row, 9 points: 12 pixels), a pixel more for its shadow; without
    // a font file, 12 pixels a character.
    std::string caption;
    for (const auto& t : kItemTexts)
        if (t.id == 344) caption = t.gbk;
    const plat::Font font(-12, plat::FW_NORMAL, DemoFontRows().at(0).face);
    const int text = font.IsUsable() ? font.MeasureGbk(caption).cx + 1 : 12 * static_cast<int>(caption.size() / 2);
    return std::max(48, text + 2 * 8);
}

int DemoShopSellX() { return kDemoShopBuyX + DemoShopBuyWidth() + 12; }

void AddDemoItemRows(std::vector<PanelRow>& rows, int) {
    if (PanelRow* bag = FindItemRow(rows, 20)) {
        bag->picture = std::to_string(kDemoBagAnim) + "*" + std::to_string(kDemoItemIconAnim);
        bag->x = std::to_string(kDemoBagX) + "*" + std::to_string(kDemoBagCellX) + "*20";
        bag->y = std::to_string(kDemoBagY) + "*" + std::to_string(kDemoBagCellY) + "*170";
        bag->width = "280";
        bag->height = "200";
    }
    rows.push_back(ItemControl(21, "6", kDemoItemButtonAnim, 224, 8, 340));
    rows.push_back(ItemControl(22, "6", kDemoItemButtonAnim, 100, 166, 343));
    rows.push_back(ItemControl(23, "6", kDemoItemButtonAnim, 20, 8, 341));
    rows.push_back(ItemControl(90, "6", kDemoItemButtonAnim, 74, 8, 342));
    rows.back().shown = "0";
    if (PanelRow* equip = FindItemRow(rows, 62)) {
        equip->x = std::to_string(kDemoEquipX) + "*20";
        equip->y = std::to_string(kDemoEquipY) + "*150";
        equip->height = "170";
        equip->picture = std::to_string(kDemoEquipAnim);
    }
    rows.push_back(ItemControl(72, "6", kDemoItemButtonAnim, 224, 8, 340));
    for (int k = 0; k < 12; ++k)
        rows.push_back(ItemControl(73 + k, "7", kDemoItemSlotAnim, 20 + 40 * (k % 6), 40 + 50 * (k / 6)));
    if (PanelRow* acc = FindItemRow(rows, 91)) {
        acc->x = "120";
        acc->y = "200";
        acc->height = "100";
    }
    for (int k = 0; k < 5; ++k) rows.push_back(ItemControl(94 + k, "7", kDemoItemSlotAnim, 20 + 36 * k, 40));
    for (int id : {86, 180})
        if (PanelRow* stock = FindItemRow(rows, id)) {
            stock->picture = std::to_string(kDemoStockAnim);
            stock->width = std::to_string(kDemoStockW);
            stock->x = std::to_string(kDemoStockX) + "*" + std::to_string(kDemoStockCellX) + "*30";
            stock->y = std::to_string(kDemoStockY) + "*" + std::to_string(kDemoStockCellY) + "*200";
        }
    // The shop's buttons lie under its cells: an item's description shows
    // above the cell under the cursor and would hide them above the cells.
    rows.push_back(ItemControl(87, "6", kDemoShopBuyAnim, kDemoShopBuyX, kDemoShopButtonY, 344));
    rows.back().tip = "348";
    rows.push_back(ItemControl(88, "6", kDemoItemButtonAnim, DemoShopSellX(), kDemoShopButtonY, 345));
    rows.back().tip = "349";
    rows.push_back(ItemControl(89, "6", kDemoItemButtonAnim, kDemoStockCloseX, 8, 340));
    rows.push_back(ItemControl(181, "6", kDemoItemButtonAnim, kDemoStockCloseX, 8, 340));
    rows.push_back(ItemControl(182, "6", kDemoItemButtonAnim, 30, 230, 347));
    rows.push_back(ItemControl(63, "6", kDemoItemButtonAnim, 264, 8, 340));
    rows.push_back(ItemControl(64, "6", kDemoItemButtonAnim, 136, 190, 346));
    for (int k = 0; k < 7; ++k) rows.push_back(ItemControl(65 + k, "7", kDemoItemSlotAnim, 20 + 40 * k, 90));
}

void AddDemoItemData(const std::string& path, Table& rows) {
    if (path == "Text.txt") {
        for (const auto& t : kItemTexts)
            for (auto& row : rows)
                if (!row.empty() && row[0] == std::to_string(t.id)) SetItemCell(row, 1, t.gbk);
    } else if (path == "PropMdl.txt") {
        bool haveAccessory = false;
        for (auto& row : rows) {
            if (row.size() < 2) continue;
            for (const DemoItemName& n : kDemoItemNames)
                if (row[1] == std::to_string(n.id)) SetItemCell(row, 0, n.gbk);
            if (row[1] == std::to_string(kDemoPotionId)) {
                SetItemCell(row, 0, "\xB2\xDD\xD2\xA9");  // 草药 (herb)
                SetItemCell(row, 10, "ATB HP 50");
            } else if (row[1] == std::to_string(kDemoWeaponId)) {
                SetItemCell(row, 9, "F");  // its upgrade key
                SetItemCell(row, 10, "ATB AP 8 8*ATB HR 2 2");
                // Level 0: its roll adds at most 1, so a new hero wears it.
                SetItemCell(row, 11, "0");
                SetItemCell(row, 12, "1");  // glints
            }
        }
        // 玉佩 (jade pendant): kind 50, picture 2 (the gem).
        std::vector<std::string> jade = {"\xD3\xF1\xC5\xE5", std::to_string(kDemoAccessoryId), "50", " ", " ", "2",
                                         "0",                "30",                             "1",  " ", "ATB DP 3",
                                         "2"};
        // It takes the row of its id, else a spare row (the table's padding
        // keeps the ids indexed), else a new one.
        for (auto& row : rows)
            if (!haveAccessory && row.size() >= 2 && row[1] == std::to_string(kDemoAccessoryId)) {
                row = jade;
                haveAccessory = true;
            }
        for (auto& row : rows)
            if (!haveAccessory && !row.empty() && row[0] == "Spare") {
                row = jade;
                haveAccessory = true;
            }
        if (!haveAccessory) rows.push_back(jade);
        for (auto& row : rows)
            for (const auto& look : kItemLooks)
                if (row.size() >= 2 && row[1] == std::to_string(look.id)) {
                    SetItemCell(row, 5, std::to_string(look.icon));
                    SetItemCell(row, 16, look.gbk);
                }
    } else if (path == "Player/init.txt") {
        // Column 30: seven piles of three potions (a new character's
        // potions fill the six belt slots first, so the last pile is the
        // bag's), the weapon and the accessory, after what the class rows
        // give already.
        std::string items;
        for (int k = 0; k < 7; ++k) items += std::to_string(kDemoPotionId) + "*3*";
        items += std::to_string(kDemoWeaponId) + "*1*" + std::to_string(kDemoAccessoryId) + "*1";
        for (size_t i = 1; i < rows.size(); ++i) {
            const std::string had = rows[i].size() > 30 ? rows[i][30] : std::string();
            const bool empty = had.find_first_not_of(' ') == std::string::npos;
            SetItemCell(rows[i], 30, empty ? items : had + "*" + items);
        }
    } else if (path == "randprop.txt") {
        // The merchants of the elder's model sell potions, the weapon and
        // the accessory: columns 17 and 18 are the fixed stock, one item a
        // listed id. A herb is bought often, so it is listed several times.
        for (auto& row : rows)
            if (row.size() >= 2 && row[1] == std::to_string(kDemoElderModel)) {
                std::string ids;
                for (int i = 0; i < kDemoShopHerbs; ++i) ids += std::to_string(kDemoPotionId) + "*";
                SetItemCell(row, 17, ids + std::to_string(kDemoWeaponId) + "*" + std::to_string(kDemoAccessoryId));
                SetItemCell(row, 18, std::to_string(kDemoShopHerbs + 2));
            }
    }
}

} // namespace datagen
