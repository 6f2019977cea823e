#pragma once
// The demo's head-up display and play panels: the HUD bar with its pool
// bars (health over inner power, so the two overlap), rage gauge, panel
// buttons (each with its sign and tip), skill icons and two shortcut rows;
// the skill list's icons; the combo digits, nearby-enemy bars, timer and
// death prompt; the hero's skills (two for the left button, one
// right-button-only group) and the belt items a new character starts with.
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/demo_ui.h"
#include "datagen/panel_table_writer.h"
#include "datagen/table_writer.h"

namespace datagen {

// Animation ids (library 0).
constexpr uint32_t kDemoHudAnim = 750;        // 7 sequences: 0 bar, 5 marker, 6 scene sign
constexpr uint32_t kDemoHudFlashAnim = 751;
constexpr uint32_t kDemoHudHealthAnim = 752;  // its bottom rows are transparent
constexpr uint32_t kDemoHudQiAnim = 753;
constexpr uint32_t kDemoHudExpAnim = 754;
constexpr uint32_t kDemoHudRunAnim = 755;
constexpr uint32_t kDemoHudGaugeAnim = 756;
constexpr uint32_t kDemoHudRageAnim = 757;    // 10 sequences
constexpr uint32_t kDemoSkillIconAnim = 759;  // one sequence per icon
constexpr uint32_t kDemoComboAnim = 760;      // 2 sequences of 11 frames
constexpr uint32_t kDemoNearbyAnim = 761;     // portraits, one frame each
constexpr uint32_t kDemoNearbyBarAnim = 762;  // empty, then full bars
// Button k's picture (row 9 + k): normal, pressed, lit.
constexpr uint32_t kDemoHudButtonAnim = 763;  // 763-768
// The nearby bar's portraits: the frame a role model's column 3 names (a
// value past the frames reads frame 0): a person (the hero's row and the
// elder's), the wolf's head and the guard's helmeted head.
constexpr int kDemoPersonPortrait = 0, kDemoWolfPortrait = 1, kDemoGuardPortrait = 2, kDemoPortraitFrames = 3;
constexpr int kDemoNearbyPortraitSize = 20;
// The combo counter's bursts (fixed ids the counter binds).
constexpr uint32_t kDemoComboBurstAnim = 458;
constexpr uint32_t kDemoComboBigBurstAnim = 459;

// The HUD (row 3) stands at the bottom: 640 x 60 from y = screen - 60.
constexpr int kDemoHudHeight = 60;
constexpr uint8_t kDemoHudRgb[3] = {60, 40, 20};
// Child places relative to the HUD, and sizes.
struct DemoHudPlace {
    int id, x, y, w, h;
};
constexpr DemoHudPlace kDemoHudHealth = {4, 40, 8, 120, 12};   // rows 8-11 transparent
constexpr int kDemoHudHealthOpaqueRows = 8;
constexpr DemoHudPlace kDemoHudQi = {6, 40, 16, 120, 8};
constexpr DemoHudPlace kDemoHudExp = {5, 40, 30, 120, 6};
constexpr DemoHudPlace kDemoHudRun = {43, 40, 40, 120, 6};
constexpr DemoHudPlace kDemoHudLeftIcon = {15, 200, 18, 24, 24};
constexpr DemoHudPlace kDemoHudRightIcon = {16, 580, 18, 24, 24};
constexpr DemoHudPlace kDemoHudSlots1 = {38, 240, 4, 24, 24};
constexpr DemoHudPlace kDemoHudSlots2 = {39, 240, 32, 24, 24};
// Each shortcut slot's cell in the bar picture: its edge, then its inside.
constexpr uint8_t kDemoHudSlotRgb[2][3] = {{120, 96, 64}, {30, 22, 12}};
constexpr int kDemoHudButtonX = 414, kDemoHudButtonY = 6, kDemoHudButtonStep = 26;
constexpr int kDemoHudButtonW = 22, kDemoHudButtonH = 18;
// The six buttons, rows 9-14, open the minimap, the journal, the attribute
// sheet, the system menu, the character page and the bag; each shows a
// sign of what it opens (a map, a book, a sheet, a gear, a figure, a bag)
// on its face: normal, pressed, lit.
constexpr int kDemoHudButtonCount = 6;
constexpr uint8_t kDemoHudButtonRgb[3][3] = {{90, 70, 40}, {50, 40, 20}, {200, 160, 60}};  // the faces
constexpr uint8_t kDemoHudHealthRgb[3] = {220, 40, 40};
constexpr uint8_t kDemoHudQiRgb[3] = {60, 90, 230};
constexpr int kDemoSkillIconSize = 24;
constexpr int kDemoSkillIconCount = 8;

// Text ids of the bars' names and the prompt.
constexpr int kDemoHudHealthText = 390;
constexpr int kDemoHudPromptText = 395;
// Button k's tip: what it opens and its key.
constexpr int kDemoHudButtonText = 350;  // 350-355

// The hero's skill groups ("Skill.gop" ids): left 1 and 11, right-only 12.
constexpr int kDemoLeftGroup2 = 11;
constexpr int kDemoRightGroup = 12;
// The flying arrow of "SkillChild.ini" that 连射 looses.
constexpr int kDemoVolleyArrow = 3;

std::vector<std::string> BuildDemoHudFrames();
void AddDemoHudAnims(std::vector<std::string>& animEntries, uint32_t lib, uint32_t firstEntry);
// Pictures and places of the HUD, skill list and play panels, and the
// HUD's control rows.
void AddDemoHudRows(std::vector<PanelRow>& rows, int screenWidth);
// The bar names, the buttons' tips and the prompt into "Text.txt" rows.
void AddDemoHudTexts(Table& text);
// The hero's skills, class rows and belt items in the start-up tables
// (path relative to mb/).
void AdjustDemoHudTable(const std::string& path, Table& rows);

} // namespace datagen
