// The item panels in the running demo, headless: B opens the bag with the
// new game's items and their counts, a potion goes from the bag onto the
// belt, a potion at full pools is refused, a weapon held over an
// equipment slot is compared in the pop-up box, the elder's shop sells and
// his storage takes and gives money, and a minute of random input on the
// open panels with an item on the cursor ends cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "datagen/demo_items_ui.h"
#include "datagen/demo_talk.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/random_input.h"
#include "support/test_env.h"

namespace play_items {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

using ItemsPlay = playtl::DemoFolderTest;

// The game starts at 3500; the elder talks from about 5 s after a click.
constexpr int kInGame = 5000;

using playtl::Key;
std::string RightClick(int ms, int x, int y) {
    return At(ms, "move " + std::to_string(x) + " " + std::to_string(y)) + At(ms + 50, "rdown") + At(ms + 150, "rup");
}
// The centre of bag cell i.
int CellX(int i) { return datagen::kDemoBagX + datagen::kDemoBagCellX + 24 * (i % 10) + 12; }
int CellY(int i) { return datagen::kDemoBagY + datagen::kDemoBagCellY + 24 * (i / 10) + 12; }
// The first belt slot of the HUD (its first shortcut row).
constexpr int kBeltX = 252, kBeltY = 436;
// The elder's talk: a click on him, then his lines (the shop's and the
// storage's) once the hero stands beside him.
constexpr int kElderX = 256, kElderY = 105;

struct LinePos {
    int x = -1, y = -1;
};
// The line of a step in the last layout of the talk window, which prints
// where its lines went ("talk line <step> <x> <y>").
LinePos LineOf(const vtest::GameRun& run, int step) {
    LinePos found;
    for (const std::string& l : run.ErrLines("talk ")) {
        int id = 0, x = 0, y = 0;
        if (l.rfind("talk box ", 0) == 0) found = {};
        else if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &x, &y) == 3 && id == step) found = {x, y};
    }
    EXPECT_GE(found.x, 0) << "no line of step " << step << "\n" << run.err;
    return found;
}
// The elder's business lines: "other business" among his opening lines at
// +2500, then the shop's or the storage's line at +3000. The runs up to the
// open talk are the same every time, so two runs in the folder find both.
struct TradeLines {
    LinePos trade, line;
};
TradeLines FindTradeLine(const std::string& dir, int step) {
    // The same in every folder: found once a process.
    static std::map<int, TradeLines> found;
    if (const auto it = found.find(step); it != found.end()) return it->second;
    const std::string opening =
        "step 2\nlimit 600000\n" + StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY);
    TradeLines out;
    vtest::GameRun run = vtest::RunGame(VANTREL_EXE, dir, opening + At(kInGame + 2450, "close"));
    std::filesystem::remove_all(dir + "Save");
    out.trade = LineOf(run, datagen::kDemoTalkTradeStep);
    run = vtest::RunGame(VANTREL_EXE, dir,
                         opening + Click(kInGame + 2500, out.trade.x, out.trade.y) + At(kInGame + 2950, "close"));
    std::filesystem::remove_all(dir + "Save");
    out.line = LineOf(run, step);
    if (out.trade.x >= 0 && out.line.x >= 0) found[step] = out;
    return out;
}
// A click on the business line at `ms`, then on the found line 500 ms on.
std::string ClickTrade(int ms, const TradeLines& t) {
    return Click(ms, t.trade.x, t.trade.y) + Click(ms + 500, t.line.x, t.line.y);
}

// The close button of the shop and the storage.
constexpr int kStockCloseX = datagen::kDemoStockX + datagen::kDemoStockCloseX + 24, kStockCloseY = datagen::kDemoStockY + 8 + 9;

// Light text pixels where a cell's pile count stands.
int CountPixels(const vtest::RgbImage& im, int cell) {
    return vtest::CountPixelsNear(im, CellX(cell) - 11, CellY(cell) - 1, 10, 12, vtest::Rgb{255, 255, 255}, 40);
}
const vtest::Rgb kPotion{220, 30, 40}, kWeapon{200, 140, 60}, kGem{60, 140, 255};

TEST_F(ItemsPlay, BOpensTheBagWithIconsAndCountsAndAPotionGoesOntoTheBelt) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Key(kInGame, "b") + At(kInGame + 200, "move 100 300") + At(kInGame + 400, "frame bag.png");
    // A right click on a potion while the pools are full: refused.
    t += RightClick(kInGame + 500, CellX(0), CellY(0)) + At(kInGame + 800, "move 100 300") +
         At(kInGame + 1000, "frame refused.png");
    // The second pile onto the cursor, over the first belt slot, down.
    t += Click(kInGame + 1100, CellX(1), CellY(1)) + At(kInGame + 1400, "move " + std::to_string(kBeltX) + " " +
                                                        std::to_string(kBeltY)) +
         At(kInGame + 1600, "frame carried.png") + At(kInGame + 1700, "ldown") + At(kInGame + 1800, "lup") +
         At(kInGame + 1900, "move 100 300") + At(kInGame + 2100, "frame belt.png") + At(kInGame + 2300, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("JM show 20\n"), std::string::npos);

    const vtest::RgbImage bag = Frame("bag.png");
    // Two piles of three potions (the six belt slots took the others), the
    // glinting weapon, the gem; counts of 3, none on single items.
    EXPECT_TRUE(vtest::PixelNear(bag, CellX(0) - 1, CellY(0) + 4, kPotion, 24));
    EXPECT_TRUE(vtest::PixelNear(bag, CellX(1) - 1, CellY(1) + 4, kPotion, 24));
    EXPECT_TRUE(vtest::PixelNear(bag, CellX(2) - 2, CellY(2) - 2, kWeapon, 24));
    EXPECT_TRUE(vtest::PixelNear(bag, CellX(3) - 1, CellY(3) - 1, kGem, 24));
    EXPECT_GT(CountPixels(bag, 0), 5);
    EXPECT_GT(CountPixels(bag, 1), 5);
    EXPECT_EQ(CountPixels(bag, 2), 0);
    EXPECT_EQ(CountPixels(bag, 3), 0);
    EXPECT_TRUE(vtest::MatchesGolden(bag, datagen::kDemoBagX, datagen::kDemoBagY, 280, 200, "items_bag"));

    // Refused: the first pile is as it was, count and all.
    const vtest::RgbImage refused = Frame("refused.png");
    EXPECT_EQ(vtest::CountDifferingPixels(bag.Crop(CellX(0) - 12, CellY(0) - 12, 24, 24),
                                          refused.Crop(CellX(0) - 12, CellY(0) - 12, 24, 24), 8),
              0);

    // Carried: the potion's picture rides on the cursor, its cell is empty.
    const vtest::RgbImage carried = Frame("carried.png");
    EXPECT_GT(vtest::CountPixelsNear(carried, kBeltX - 12, kBeltY - 12, 24, 24, kPotion, 24), 20);
    EXPECT_EQ(vtest::CountPixelsNear(carried, CellX(1) - 12, CellY(1) - 12, 24, 24, kPotion, 24), 0);
    // Put down on the belt: nothing on the cursor any more, the cell stays
    // empty and the first pile is still in the bag.
    const vtest::RgbImage belt = Frame("belt.png");
    EXPECT_EQ(vtest::CountPixelsNear(belt, 100 - 16, 300 - 16, 32, 32, kPotion, 24), 0);
    EXPECT_EQ(vtest::CountPixelsNear(belt, CellX(1) - 12, CellY(1) - 12, 24, 24, kPotion, 24), 0);
    EXPECT_GT(vtest::CountPixelsNear(belt, CellX(0) - 12, CellY(0) - 12, 24, 24, kPotion, 24), 20);
}

TEST_F(ItemsPlay, AHurtHeroDrinksAPotionFromTheBagWithARightClick) {
    // The developer word, then half the hero's HP taken through the input
    // line's script actions; then the bag, a right click on the first pile.
    const auto line = [](int ms, const std::string& text) {
        return Key(ms, "enter") + At(ms + 200, "text " + text) + Key(ms + 400, "enter");
    };
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += line(kInGame, std::string("`") + datagen::kDemoHiddenWord) + line(kInGame + 700, "`ATB HP -50%");
    t += Key(kInGame + 1400, "b") + At(kInGame + 1600, "move 100 300") + At(kInGame + 1800, "frame bag.png");
    t += RightClick(kInGame + 1900, CellX(0), CellY(0)) + At(kInGame + 2200, "move 100 300") +
         At(kInGame + 2400, "frame drunk.png") + At(kInGame + 2600, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One potion of the first pile is gone: its count is drawn anew.
    const vtest::RgbImage bag = Frame("bag.png"), drunk = Frame("drunk.png");
    EXPECT_TRUE(vtest::PixelNear(drunk, CellX(0) - 1, CellY(0) + 4, kPotion, 24)) << "two are left";
    EXPECT_GT(vtest::CountDifferingPixels(bag.Crop(CellX(0) - 12, CellY(0) - 12, 24, 24),
                                          drunk.Crop(CellX(0) - 12, CellY(0) - 12, 24, 24), 8),
              0)
        << run.err;
}

TEST_F(ItemsPlay, AWeaponOverAnEquipmentSlotOpensTheComparisonInItsColours) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Key(kInGame, "b") + Click(kInGame + 200, CellX(2), CellY(2));
    // The bag's equipment button, then the first weapon slot (row 73).
    t += Click(kInGame + 500, datagen::kDemoBagX + 44, datagen::kDemoBagY + 17);
    t += Click(kInGame + 800, datagen::kDemoEquipX + 32, datagen::kDemoEquipY + 52);
    t += At(kInGame + 1100, "frame compare.png") + At(kInGame + 1300, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 20\n", "JM show 62\n", "JM show 85\n"})) << run.err;
    const vtest::RgbImage im = Frame("compare.png");
    // The box over the slot: its header in the plain yellow, the level and
    // fee lines in "$W" white, the gains (attack, smash, hit) in "$B" blue.
    const int x0 = 300, y0 = 0, w = 140, h = 180;
    EXPECT_GT(vtest::CountPixelsNear(im, x0, y0, w, h, vtest::Rgb{255, 255, 80}, 30), 30);
    EXPECT_GT(vtest::CountPixelsNear(im, x0, y0, w, h, vtest::Rgb{255, 255, 255}, 20), 30);
    EXPECT_GT(vtest::CountPixelsNear(im, x0, y0, w, h, vtest::Rgb{120, 120, 255}, 30), 60);
    EXPECT_EQ(vtest::CountPixelsNear(im, x0, y0, w, h, vtest::Rgb{255, 50, 50}, 20), 0) << "no losses against an empty slot";
    EXPECT_TRUE(vtest::MatchesGolden(im, x0, y0, w, h, "items_compare"));
}

TEST_F(ItemsPlay, TheEldersShopSellsOneOfItsHerbsAndHisStorageTakesAndGivesMoney) {
    const TradeLines shop = FindTradeLine(Dir(), datagen::kDemoTalkShopStep);
    const TradeLines storage = FindTradeLine(Dir(), datagen::kDemoTalkStorageStep);
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(kInGame + 100, kElderX, kElderY) + ClickTrade(kInGame + 2500, shop);
    t += At(kInGame + 3400, "move 200 300") + At(kInGame + 3500, "frame shop.png");
    // A right click on the first stock cell buys it without asking.
    const int stockX = datagen::kDemoStockX + datagen::kDemoStockCellX + 12;
    const int stockY = datagen::kDemoStockY + datagen::kDemoStockCellY + 12;
    t += RightClick(kInGame + 3600, stockX, stockY) + At(kInGame + 3900, "move 200 300") +
         At(kInGame + 4000, "frame bought.png");
    t += Click(kInGame + 4100, kStockCloseX, kStockCloseY);
    // The storage: the purse in through the bag's money button, then out.
    t += Click(kInGame + 4600, kElderX, 168) + ClickTrade(kInGame + 7000, storage);
    t += Key(kInGame + 7900, "b") + Click(kInGame + 8400, datagen::kDemoBagX + 124, datagen::kDemoBagY + 175);
    t += Key(kInGame + 8800, "enter") + At(kInGame + 9100, "move 200 400") + At(kInGame + 9200, "frame stored.png");
    t += Click(kInGame + 9300, datagen::kDemoStockX + 30 + 24, datagen::kDemoStockY + 230 + 9) + Key(kInGame + 9600, "enter");
    t += At(kInGame + 9900, "move 200 400") + At(kInGame + 10000, "frame taken.png") + At(kInGame + 10200, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 40\n", "JM show 86\n", "JM hide 40\n", "JM hide 86\n",
                                              "JM show 40\n", "JM show 180\n", "JM hide 40\n", "JM show 20\n",
                                              "JM show 152\n", "JM hide 152\n", "JM show 152\n", "JM hide 152\n"}))
        << run.err;
    // The stock's first cells hold potions; the first bought is empty, the
    // others still hold theirs.
    for (int i = 0; i < datagen::kDemoShopHerbs; ++i)
        EXPECT_GT(vtest::CountPixelsNear(Frame("shop.png"), stockX - 12 + 24 * i, stockY - 12, 24, 24, kPotion, 24), 20)
            << "cell " << i;
    EXPECT_EQ(vtest::CountPixelsNear(Frame("bought.png"), stockX - 12, stockY - 12, 24, 24, kPotion, 24), 0);
    EXPECT_GT(vtest::CountPixelsNear(Frame("bought.png"), stockX + 12, stockY - 12, 24, 24, kPotion, 24), 20);
    // The bought potion in the bag's first free cell, a single one.
    const vtest::RgbImage stored = Frame("stored.png");
    EXPECT_GT(vtest::CountPixelsNear(stored, CellX(4) - 12, CellY(4) - 12, 24, 24, kPotion, 24), 20);
    EXPECT_EQ(CountPixels(stored, 4), 0);
    // Stored: the purse shows "0" and the storage the money; taken out:
    // the other way round.
    const vtest::RgbImage taken = Frame("taken.png");
    const vtest::Rgb light{255, 255, 255};
    const int purseX = datagen::kDemoBagX + 20, purseY = datagen::kDemoBagY + 170;
    const int bankX = datagen::kDemoStockX + 30, bankY = datagen::kDemoStockY + 200;
    EXPECT_LT(vtest::CountPixelsNear(stored, purseX, purseY, 40, 14, light, 40), vtest::CountPixelsNear(taken, purseX, purseY, 40, 14, light, 40));
    EXPECT_GT(vtest::CountPixelsNear(stored, bankX, bankY, 40, 14, light, 40), vtest::CountPixelsNear(taken, bankX, bankY, 40, 14, light, 40));
}

TEST_F(ItemsPlay, AnItemsDescriptionInTheShopLeavesItsButtonsInSight) {
    const TradeLines shop = FindTradeLine(Dir(), datagen::kDemoTalkShopStep);
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(kInGame + 100, kElderX, kElderY) + ClickTrade(kInGame + 2500, shop);
    // The cursor over the stock's first cell: its description shows above it.
    const int cellX = datagen::kDemoStockX + datagen::kDemoStockCellX + 12;
    const int cellY = datagen::kDemoStockY + datagen::kDemoStockCellY + 12;
    t += At(kInGame + 3400, "move 200 400") + At(kInGame + 3500, "frame plain.png");
    t += At(kInGame + 3600, "move " + std::to_string(cellX) + " " + std::to_string(cellY)) +
         At(kInGame + 3800, "frame described.png") + At(kInGame + 3900, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 86\n"})) << run.err;
    const vtest::RgbImage plain = Frame("plain.png"), im = Frame("described.png");
    // The description's white text above the cell.
    EXPECT_GT(vtest::CountPixelsNear(im, datagen::kDemoStockX, cellY - 60, 200, 48, vtest::Rgb{255, 255, 255}, 30), 20);
    // 直接购买 and 出售 look the same with and without it.
    for (const auto& [bx, bw] : {std::pair{datagen::kDemoShopBuyX, datagen::DemoShopBuyWidth()}, std::pair{datagen::DemoShopSellX(), 48}}) {
        SCOPED_TRACE(bx);
        const int x0 = datagen::kDemoStockX + bx, y0 = datagen::kDemoStockY + datagen::kDemoShopButtonY;
        int changed = 0;
        for (int y = y0; y < y0 + 18; ++y)
            for (int x = x0; x < x0 + bw; ++x) {
                const vtest::Rgb p = plain.At(x, y), q = im.At(x, y);
                changed += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
            }
        EXPECT_EQ(changed, 0);
    }
}

TEST_F(ItemsPlay, TheShopsCaptionsKeepOffTheirButtonsBorders) {
    // 直接购买 filled its button: its first character lay over the button's
    // left border. Each caption's glyphs (whatever is neither the button's
    // face nor its outline) keep a margin inside the outline on both sides.
    const TradeLines shop = FindTradeLine(Dir(), datagen::kDemoTalkShopStep);
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(kInGame + 100, kElderX, kElderY) + ClickTrade(kInGame + 2500, shop);
    t += At(kInGame + 3400, "move 200 400") + At(kInGame + 3500, "frame shop.png") + At(kInGame + 3600, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(vtest::LinesInOrder(run.err, {"JM show 86\n"})) << run.err;
    const vtest::RgbImage im = Frame("shop.png");
    const vtest::Rgb face{60, 90, 160}, outline{160, 180, 230};
    for (const auto& [bx, bw] : {std::pair{datagen::kDemoShopBuyX, datagen::DemoShopBuyWidth()}, std::pair{datagen::DemoShopSellX(), 48}}) {
        SCOPED_TRACE(bx);
        const int x0 = datagen::kDemoStockX + bx, y0 = datagen::kDemoStockY + datagen::kDemoShopButtonY;
        int borderCovered = 0;
        for (int y = y0; y < y0 + 18; ++y)
            for (const int x : {x0, x0 + bw - 1}) borderCovered += !vtest::PixelNear(im, x, y, outline, 12);
        EXPECT_EQ(borderCovered, 0) << "the caption lies over the button's left or right border";
        int left = x0 + bw, right = x0 - 1;
        for (int y = y0 + 1; y < y0 + 17; ++y)
            for (int x = x0 + 1; x < x0 + bw - 1; ++x)
                if (!vtest::PixelNear(im, x, y, face, 12)) left = std::min(left, x), right = std::max(right, x);
        ASSERT_GE(right, left) << "no caption";
        EXPECT_GE(left - x0, 3);
        EXPECT_GE(x0 + bw - 1 - right, 3);
    }
}

TEST_F(ItemsPlay, TheDescriptionOfTheShopsFirstColumnStaysInsideThePanel) {
    // A stock item's description is centred on its cell's left edge: over
    // the first column it must still lie on the panel, not reach out over
    // the scene past the panel's left edge. The potion's is the widest.
    const TradeLines shop = FindTradeLine(Dir(), datagen::kDemoTalkShopStep);
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(kInGame + 100, kElderX, kElderY) + ClickTrade(kInGame + 2500, shop);
    const int cellX = datagen::kDemoStockX + datagen::kDemoStockCellX + 12;
    const int cellY = datagen::kDemoStockY + datagen::kDemoStockCellY + 12;
    t += At(kInGame + 3600, "move " + std::to_string(cellX) + " " + std::to_string(cellY)) +
         At(kInGame + 3800, "frame described.png") + At(kInGame + 3900, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const vtest::RgbImage im = Frame("described.png");
    // The description's white glyphs in the band above the cells, and the
    // leftmost of them.
    int left = 640, count = 0;
    for (int y = datagen::kDemoStockY + 2; y < cellY - 12; ++y)
        for (int x = 0; x < 200; ++x)
            if (vtest::PixelNear(im, x, y, vtest::Rgb{255, 255, 255}, 30)) ++count, left = std::min(left, x);
    ASSERT_GT(count, 40) << "no description";
    // Inside the panel's two-pixel outline.
    EXPECT_GE(left, datagen::kDemoStockX + 2);
}

TEST_F(ItemsPlay, TheShopTogglesTipsSayWhatTheyDoAboveThePanel) {
    // The tip of a toggle stands 20 pixels above the panel's top centre, in
    // a dim box; it tells what the toggle does, longer than the caption.
    const TradeLines shop = FindTradeLine(Dir(), datagen::kDemoTalkShopStep);
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Click(kInGame + 100, kElderX, kElderY) + ClickTrade(kInGame + 2500, shop);
    const int y = datagen::kDemoStockY + datagen::kDemoShopButtonY + 9;
    const int buttons[2] = {datagen::kDemoShopBuyX, datagen::DemoShopSellX()};
    for (const int bx : buttons) {
        const int ms = kInGame + 3400 + (bx == buttons[0] ? 600 : 1800);
        t += At(ms, "move " + std::to_string(datagen::kDemoStockX + bx + 24) + " " + std::to_string(y)) +
             At(ms + 300, "frame tip" + std::to_string(bx) + ".png");
    }
    t += At(kInGame + 5800, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 86\n"})) << run.err;
    for (const int bx : buttons) {
        SCOPED_TRACE(bx);
        const vtest::RgbImage im = Frame("tip" + std::to_string(bx) + ".png");
        // The light text's columns in the band above the panel.
        int left = 640, right = -1;
        for (int yy = 0; yy < datagen::kDemoStockY; ++yy)
            for (int x = 0; x < 640; ++x)
                if (vtest::PixelNear(im, x, yy, vtest::Rgb{255, 255, 255}, 30)) left = std::min(left, x), right = std::max(right, x);
        ASSERT_GE(right, 0) << "no tip above the panel";
        EXPECT_GT(right - left, 120) << "the tip only repeats the caption";
        EXPECT_NEAR((left + right) / 2, datagen::kDemoStockX + datagen::kDemoStockW / 2, 8) << "centred over the panel";
    }
}

TEST_F(ItemsPlay, AWeaponIsWornAfterConfirmingAndASecondOfItsKindIsRefusedWithText260) {
    const TradeLines shop = FindTradeLine(Dir(), datagen::kDemoTalkShopStep);
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    // A second weapon from the elder's stock (the cell after the herbs).
    t += Click(kInGame + 100, kElderX, kElderY) + ClickTrade(kInGame + 2500, shop);
    t += RightClick(kInGame + 3400, datagen::kDemoStockX + datagen::kDemoStockCellX + 24 * datagen::kDemoShopHerbs + 12,
                    datagen::kDemoStockY + datagen::kDemoStockCellY + 12) +
         Click(kInGame + 3700, kStockCloseX, kStockCloseY);
    // The first weapon onto the first weapon slot, confirmed with the box's
    // yes line.
    const int slotX = datagen::kDemoEquipX + 32, slotY = datagen::kDemoEquipY + 52, yesY = 128;
    t += Key(kInGame + 4000, "b") + Click(kInGame + 4300, CellX(2), CellY(2));
    t += Click(kInGame + 4600, datagen::kDemoBagX + 44, datagen::kDemoBagY + 17) + Click(kInGame + 4900, slotX, slotY);
    t += Click(kInGame + 5300, slotX, yesY) + At(kInGame + 5500, "move 100 300") + At(kInGame + 5600, "frame worn.png");
    // The bought one (the bag's first free cell) onto the second slot.
    t += Click(kInGame + 5800, CellX(4), CellY(4)) + Click(kInGame + 6100, slotX + 40, slotY);
    t += Click(kInGame + 6400, slotX + 40, yesY) + At(kInGame + 6800, "frame refused.png") + At(kInGame + 7000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 86\n", "JM hide 86\n", "JM show 62\n", "JM show 85\n",
                                              "JM hide 85\n", "JM show 85\n", "JM hide 85\n", "JM show 85\n"}))
        << run.err;
    // Worn: the weapon in the first slot, its cell in the bag empty.
    const vtest::RgbImage worn = Frame("worn.png");
    EXPECT_GT(vtest::CountPixelsNear(worn, slotX - 12, slotY - 12, 24, 24, kWeapon, 24), 10);
    EXPECT_EQ(vtest::CountPixelsNear(worn, CellX(2) - 12, CellY(2) - 12, 24, 24, kWeapon, 24), 0);
    // Refused: the red result over the second slot; the second slot stays
    // empty and the weapon stays on the cursor.
    const vtest::RgbImage refused = Frame("refused.png");
    EXPECT_GT(vtest::CountPixelsNear(refused, slotX - 10, slotY + 30, 120, 30, vtest::Rgb{255, 60, 60}, 30), 20);
    EXPECT_GT(vtest::CountPixelsNear(refused, slotX - 12, slotY - 12, 24, 24, kWeapon, 24), 10);
    EXPECT_EQ(vtest::CountPixelsNear(refused, slotX + 40 - 12, slotY - 12, 24, 24, kWeapon, 24), 0);
    EXPECT_GT(vtest::CountPixelsNear(refused, slotX + 40 - 12, yesY - 12, 24, 24, kWeapon, 24), 5);
}

// Pixels that differ between two frames inside a rectangle.
int Differ(const vtest::RgbImage& a, const vtest::RgbImage& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const vtest::Rgb p = a.At(x, y), q = b.At(x, y);
            n += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
        }
    return n;
}

TEST_F(ItemsPlay, ANewHeroWearsTheStickAndTheAttributeSheetShowsItsAttack) {
    // A new hero's purse pays the equipment window's fee; no shop, no talk.
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Key(kInGame, "c") + At(kInGame + 200, "move 100 300") + At(kInGame + 400, "frame before.png");
    t += Key(kInGame + 500, "c") + Key(kInGame + 700, "b") + Click(kInGame + 900, CellX(2), CellY(2));
    const int slotX = datagen::kDemoEquipX + 32, slotY = datagen::kDemoEquipY + 52, yesY = 128;
    t += Click(kInGame + 1200, datagen::kDemoBagX + 44, datagen::kDemoBagY + 17) + Click(kInGame + 1500, slotX, slotY);
    t += Click(kInGame + 1900, slotX, yesY) + At(kInGame + 2100, "move 100 300") + At(kInGame + 2200, "frame worn.png");
    t += Key(kInGame + 2300, "b") + Key(kInGame + 2500, "c") + At(kInGame + 2700, "move 100 300") +
         At(kInGame + 2800, "frame after.png") + At(kInGame + 3000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 92\n", "JM hide 92\n", "JM show 20\n", "JM show 62\n",
                                              "JM show 85\n", "JM hide 85\n", "JM show 92\n"}))
        << run.err;
    const vtest::RgbImage worn = Frame("worn.png");
    EXPECT_GT(vtest::CountPixelsNear(worn, slotX - 12, slotY - 12, 24, 24, kWeapon, 24), 10) << "the stick in the weapon slot";
    // On the sheet the attack (11 to 19) and the hit rate change, the
    // defence stays.
    const vtest::RgbImage before = Frame("before.png"), after = Frame("after.png");
    EXPECT_GT(Differ(before, after, 465, 226, 60, 18), 10) << "attack";
    EXPECT_GT(Differ(before, after, 465, 278, 60, 18), 10) << "hit rate";
    EXPECT_EQ(Differ(before, after, 465, 252, 60, 18), 0) << "defence";
}

TEST_F(ItemsPlay, RandomInputOnTheOpenBagShopAndStorageWithAnItemOnTheCursorEndsCleanly) {
    // Half a minute each on the shop and on the storage, both with the bag
    // open and an item on the cursor, each from a new game.
    const struct {
        TradeLines line;
        const char* shown;
        int cell;
        uint32_t seed;
    } runs[] = {{FindTradeLine(Dir(), datagen::kDemoTalkShopStep), "JM show 86\n", 2, 66},
                {FindTradeLine(Dir(), datagen::kDemoTalkStorageStep), "JM show 180\n", 3, 67}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.shown);
        std::string t = "step 5\nlimit 600000\n" + StartFromTitle(2000);
        t += Click(kInGame + 100, kElderX, kElderY) + ClickTrade(kInGame + 2500, r.line);
        t += Key(kInGame + 3400, "b") + Click(kInGame + 3700, CellX(r.cell), CellY(r.cell));
        vtest::RandomInputOptions o;
        o.seed = r.seed;
        o.startMs = kInGame + 4000;
        o.durationMs = 30000;
        t += vtest::RandomInputTimeline(o) + At(kInGame + 34500, "close");
        const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(r.shown), std::string::npos);
        // The new game's save: the next new game of that name would be
        // refused.
        std::filesystem::remove_all(Dir() + "Save");
    }
}

} // namespace play_items
