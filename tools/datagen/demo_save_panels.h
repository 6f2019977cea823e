#pragma once
// The demo's load-game panel (row 148 with its buttons 149-151, 162, 163),
// the system menu's buttons (46, 48, 49) and their texts.
#include <vector>

#include "datagen/demo_ui.h"
#include "datagen/panel_table_writer.h"

namespace datagen {

// The load-game panel's picture fills the 640 x 480 screen: nothing else is
// drawn on the title while it is open, so a smaller one would leave old
// cursors and trail dots around it. The list's box is centred on it: its
// size, and its four list rows (from the box's corner: left, top of row 0,
// width, row height).
constexpr int kDemoSaveListW = 480, kDemoSaveListH = 420;
constexpr int kDemoSaveListX = (640 - kDemoSaveListW) / 2, kDemoSaveListY = (480 - kDemoSaveListH) / 2;
constexpr int kDemoSaveRow[4] = {20, 14, 440, 86};
// Buttons from the box's corner, 80 x 24: delete, load, page up, page
// down, back, left to right.
constexpr int kDemoSaveButtonY = 376;
struct DemoSaveButton {
    int id, x, caption;
};
constexpr DemoSaveButton kDemoSaveButtons[5] = {
    {149, 20, 410}, {150, 110, 411}, {162, 200, 412}, {163, 290, 413}, {151, 380, 399},
};
// The system menu (200 x 240, centred): resume, save and quit, settings,
// 80 x 24 from its corner.
struct DemoMenuButton {
    int id, x, y, caption;
};
constexpr DemoMenuButton kDemoMenuButtons[3] = {{46, 60, 50, 414}, {48, 60, 100, 415}, {49, 60, 150, 384}};

extern const DemoText kDemoSaveTexts[14];

// Row 148 rewritten and the buttons added.
void AddDemoSavePanelRows(std::vector<PanelRow>& rows);

} // namespace datagen
