#pragma once
// The demo's character page, attribute sheet and journal: their panel rows
// and controls, their pictures (flashes, skill icons, slot and selector
// frames), a skill tree for each demo class, the Chinese texts they show,
// and the journal's quest, role and item rows with the flags that reveal
// them. The quest is the elder's errand: greeting the guard for him. His
// talk's step that takes the errand sets kDemoJournalFlag to 1.
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/panel_table_writer.h"
#include "datagen/table_writer.h"

namespace datagen {

// Pictures (library 0 animation ids).
constexpr uint32_t kDemoCharHoverAnim = 780;  // 2 frames, a bright outline
constexpr uint32_t kDemoCharSlotFlashAnim = 781;
constexpr uint32_t kDemoCharGroupFlashAnim = 782;
constexpr uint32_t kDemoCharIconAnim = 783;      // sequence n: skill icon n
constexpr uint32_t kDemoCharSlotAnim = 784;      // a slot's frame
constexpr uint32_t kDemoCharSelectorAnim = 785;  // the shortcut lists' selectors
// The journal's scroll bars (rows 100 and 119): track, then thumb.
constexpr uint32_t kDemoJournalListBarAnim = 786;
constexpr uint32_t kDemoJournalTextBarAnim = 787;
// The journal's role portraits (panel row 99, column 19): sequence 0 the
// elder.
constexpr uint32_t kDemoJournalPortraitAnim = 788;
constexpr int kDemoJournalBarW = 8, kDemoJournalListBarH = 260, kDemoJournalTextBarH = 100, kDemoJournalThumbH = 20;
constexpr int kDemoCharIconCount = 8;
constexpr int kDemoCharIconSize = 40;
// Icon n's body colour (RGB).
void DemoCharIconRgb(int n, int rgb[3]);

// Panel placements on the 640 x 480 screen: the page is centred (80, 60);
// slot button i of the skill tab sits at page + DemoSlotOffset(i). The
// page draws its skill icons with the skill list's pictures, at a slot's
// corner, so the tree's slots (0-11) are those icons' size, each in the
// middle of its 40-pixel place; the group lights (12-15) fill theirs.
constexpr int kDemoCharPageX = 80, kDemoCharPageY = 60;
constexpr int kDemoCharSlotSize = 24;  // the skill list's icon size
void DemoSlotOffset(int i, int* x, int* y);
int DemoSlotSize(int i);
// The shortcut grid's first cell, from the page corner.
constexpr int kDemoShortcutGridX = 200, kDemoShortcutGridY = 80;
// The attribute sheet: top right, 280 wide; labels at x + 20, values at
// x + 130, row k (1-10) at y + 30 + 26 (k - 1).
constexpr int kDemoSheetX = 340, kDemoSheetY = 40;
constexpr int kDemoSheetLabelX = 20, kDemoSheetValueX = 130, kDemoSheetRowY = 30, kDemoSheetRowStep = 26;
// The journal: centred (110, 80), 420 x 320.
constexpr int kDemoJournalX = 110, kDemoJournalY = 80;

// The errand: 0 before the elder gives it, 1 while it is open, 2 once done;
// "TriggerQuest.txt" key 2 (stage 2, done) lists on it.
inline constexpr char kDemoJournalFlag[] = "greet1";
// 1 only while the errand is open: key 1 (the current stage) lists on it. A
// stage lists for every value from its own up, so on greet1 the open line
// stayed beside the done one.
inline constexpr char kDemoErrandFlag[] = "errand1";
// Set by the first step of every talk with the elder: his journal role shows
// once the player has spoken with him. No quest row names it, so setting it
// opens no journal.
inline constexpr char kDemoMetElderFlag[] = "elder1";
inline constexpr char kDemoTokenFlag[] = "i_token";
// The found-flag of every other item, "i_<id>"; money piles carry one that
// nothing sets, so the journal never lists them.
inline std::string DemoItemFlag(int propId) { return "i_" + std::to_string(propId); }
inline constexpr char kDemoMoneyFlag[] = "i_money";
extern const char* const kDemoJournalQuestName;  // GBK
// "Text.txt" 110-112, the relation texts (GBK).
extern const char* const kDemoRelationTexts[3];
// Skill tree: class index c (0-4), slot i (0-11 in four groups of three,
// 12 one more): "Player\Skill.txt" id 10 + 13 c + i (small: the table
// indexes keys below its row count + 20), base ("Skill.gop")
// id 500 + 20 c + i, group 100 + 4 c + i / 3 (slot 12: group 120 + c). The
// first skill of each group costs no points, the others one.
int DemoTreeSkillId(int classIndex, int slot);
int DemoTreeBaseId(int classIndex, int slot);
int DemoTreeIcon(int slot);

// "TriggerQuest.txt" and "RoleQuest.txt" of the demo (header rows first),
// and the token's journal text (GBK).
Table DemoTriggerQuestTable();
Table DemoRoleQuestTable();
const char* DemoTokenText();

// Into the demo panel rows: the three panels' placements and their
// controls (93, 100-102, 119-124, 126-147, 227-246).
void AddDemoCharacterRows(std::vector<PanelRow>& rows, int screenWidth);
// Frames (in this order, appended to the UI frames) and the animation
// tables that refer to them from `firstEntry` on in library `lib`.
std::vector<std::string> BuildDemoCharacterFrames();
void AddDemoCharacterAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry);
// Amends the demo set's written tables under `root` ("Text.txt",
// "TriggerQuest.txt", "RoleQuest.txt", "trigger\flag.txt", "PropMdl.txt",
// "Player\Skill.txt", "Skill.gop"). False when one does not read or write.
bool WriteDemoCharacterData(const std::string& root);

}  // namespace datagen
