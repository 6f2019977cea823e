#pragma once
// The demo's item panels: the bag (row 20), the equipment (62) and
// accessory (91) windows, the shop (86), the storage (180) and the exchange
// (61) with their buttons and slots; the item icons, the glint and the
// equip flash; the texts they show; and the demo items a new game's bag
// holds (a potion, a weapon and an accessory).
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/panel_table_writer.h"
#include "datagen/table_writer.h"

namespace datagen {

// Animation ids in library 0.
constexpr uint32_t kDemoGlintAnim = 13;        // 4 frames
constexpr uint32_t kDemoItemIconAnim = 730;     // sequence n: the icon of item picture n
constexpr uint32_t kDemoItemButtonAnim = 731;   // normal, pressed, highlighted
constexpr uint32_t kDemoItemSlotAnim = 732;     // an empty 24 x 24 slot
constexpr uint32_t kDemoBagAnim = 733;          // the bag with its 10 x 5 cells
constexpr uint32_t kDemoStockAnim = 734;        // shop and storage, with their cells
constexpr uint32_t kDemoEquipAnim = 735;        // the equipment window with its labels
constexpr uint32_t kDemoShopBuyAnim = 736;      // the shop's 直接购买, as kDemoItemButtonAnim
constexpr uint32_t kDemoFlashAnim = 1196;

// The bag: 280 x 200 at (330, 200) on a 640 x 480 screen; cell i at
// (kDemoBagX + kDemoBagCellX + 24 (i % 10), kDemoBagY + kDemoBagCellY +
// 24 (i / 10)); the purse at (+20, +170).
constexpr int kDemoBagX = 330, kDemoBagY = 200, kDemoBagCellX = 20, kDemoBagCellY = 40;
// The item icons' colours (RGB), for probes: 0 the weapon, 1 the potion,
// 2 the gem.
constexpr uint8_t kDemoIconRgb[4][3] = {{200, 140, 60}, {220, 30, 40}, {60, 140, 255}, {230, 190, 70}};
// Sequences of kDemoItemIconAnim: the quest's reward token's icon, the
// arrows' and the coins'.
constexpr int kDemoTokenIcon = 3, kDemoArrowsIcon = 4, kDemoCoinsIcon = 5;
// Their colours (RGB), for probes: the arrows' steel heads, the coins' gold.
constexpr uint8_t kDemoArrowHeadRgb[3] = {215, 220, 230};
constexpr uint8_t kDemoCoinRgb[3] = {235, 195, 60};
// The equipment window at (330, 20); slot row r - 73 at (20 + 40 (k % 6),
// 40 + 50 (k / 6)).
constexpr int kDemoEquipX = 330, kDemoEquipY = 20;
// The shop and storage, 320 x 320 at (10, 40), cells from (+50, +60): a
// description is centred on the shop's cell's left edge (the storage's, 12
// pixels right of it), so the first column keeps 50 pixels of panel to its
// left and the last 30 to its right. The close button at (+264, +8).
constexpr int kDemoStockX = 10, kDemoStockY = 40, kDemoStockCellX = 50, kDemoStockCellY = 60;
constexpr int kDemoStockW = 320, kDemoStockCloseX = 264;
// The shop's buttons, 18 high: 直接购买 at (+kDemoShopBuyX, +y), as wide as
// its caption drawn in the panels' first font with a margin each side (so
// the caption keeps off the button's border); 出售 (48 wide) at
// (+DemoShopSellX(), +y), 12 pixels to its right.
constexpr int kDemoShopButtonY = 262, kDemoShopBuyX = 30;
int DemoShopBuyWidth();
int DemoShopSellX();

// The demo items: a potion (id 10, three in the bag), a weapon (id 30) and
// an accessory (id 25).
constexpr int kDemoPotionId = 10, kDemoWeaponId = 30, kDemoAccessoryId = 25;
// The elder's stock: this many herbs in its first cells, then the weapon
// and the accessory.
constexpr int kDemoShopHerbs = 5;

// Rows 20, 62, 91, 86, 180 and 61 rewritten, their controls added.
void AddDemoItemRows(std::vector<PanelRow>& rows, int screenWidth);
void AddDemoItemAnims(std::vector<std::string>& animEntries, uint32_t lib, uint32_t firstEntry);
std::vector<std::string> BuildDemoItemFrames();
// The item panels' share of a demo table ("Text.txt", "PropMdl.txt",
// "Player/init.txt" by their path under mb/); other tables stay as they are.
void AddDemoItemData(const std::string& tablePath, Table& rows);

} // namespace datagen
