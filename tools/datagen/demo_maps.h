#pragma once
// The demo's minimap and travel map: the map pictures of "Start" and
// "Field" (one sequence per map, the sequence being the scene's RadarID),
// the marker icons and the minimap's frame, the travel map's picture, tabs,
// destination buttons and its marker glow, the panel rows 1, 103, 104-107
// and 183-184, and the texts of the scene names and the region tabs.
//
// "Field" is a travel destination of act 1 (the demo's only act), opened by
// the flag kDemoFieldFlag at 2; "Start" is one too but names no flag, so it
// is drawn as a closed destination (and pulses while the player is there).
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/demo_ui.h"
#include "datagen/panel_table_writer.h"

namespace datagen {

// The scenes' map numbers ("RadarID").
constexpr int kDemoStartRadarId = 0;
constexpr int kDemoFieldRadarId = 1;

// Animation ids (library 0).
constexpr uint32_t kDemoMiniMapAnim = 950;        // sequence n: map n
constexpr uint32_t kDemoTravelMarkerAnim = 951;   // fixed by the travel map
constexpr uint32_t kDemoMiniMapIconsAnim = 952;   // 0 the frame, 1-6 the marker kinds
constexpr uint32_t kDemoTravelMapAnim = 953;      // 0 the map, 1 the frame
constexpr uint32_t kDemoTravelTabAnim = 954;      // normal, pressed, lit
constexpr uint32_t kDemoTravelPlaceAnim = 955;    // a destination

// Minimap panel (row 1): top right, 168 x 128; the map area is the panel
// less the 20-pixel name strip at the bottom.
constexpr int kDemoMiniMapW = 168;
constexpr int kDemoMiniMapH = 128;
constexpr int kDemoMiniMapNameY = 110;
// Icon colours of the marker kinds 1-6 (RGB), 5 x 5 pixels centred on the
// marker (the portal 7 x 7).
constexpr uint8_t kDemoMarkerRgb[7][3] = {{0, 0, 0},     {255, 255, 255}, {80, 230, 80}, {255, 40, 40},
                                          {80, 140, 255}, {255, 170, 0},   {230, 60, 230}};
// The minimap pictures' colours: outside the map, grass, road, water,
// wall, other obstacles.
constexpr uint8_t kDemoMiniMapOutsideRgb[3] = {16, 20, 28};
constexpr uint8_t kDemoMiniMapGrassRgb[3] = {58, 112, 50};

// Travel map panel (row 103): centred, 480 x 360; the map lies under the
// 30-pixel tab strip.
constexpr int kDemoTravelW = 480;
constexpr int kDemoTravelH = 360;
constexpr int kDemoTravelMapTop = 30;
constexpr int kDemoTravelTabW = 100;
constexpr int kDemoTravelTabH = 24;
// Destination buttons (panel-relative map positions) and their size.
constexpr int kDemoTravelPlaceW = 40;
constexpr int kDemoTravelPlaceH = 24;
constexpr int kDemoTravelStart[2] = {140, 190};
constexpr int kDemoTravelField[2] = {300, 110};
// The close button's panel-relative position (80 x 24).
constexpr int kDemoTravelClose[2] = {392, 3};
// On a 640 x 480 screen: the panel's corner and the middle of Field's
// button.
constexpr int kDemoTravelScreenX = (640 - kDemoTravelW) / 2;
constexpr int kDemoTravelScreenY = (480 - kDemoTravelH) / 2;
constexpr int kDemoTravelFieldScreen[2] = {kDemoTravelScreenX + kDemoTravelField[0] + kDemoTravelPlaceW / 2,
                                           kDemoTravelScreenY + kDemoTravelMapTop + kDemoTravelField[1] +
                                               kDemoTravelPlaceH / 2};

// The travel map picture's bands, each as tall as the map area: the act's
// region (中原, tab 105) first, then 东境 (104), then 西陲 (106). A tab's
// column 19 is its band's top, where the map scrolls.
constexpr int DemoTravelBand(int region) { return region == 1 ? 0 : region == 0 ? 1 : 2; }
constexpr int DemoTravelBandTop(int region) { return DemoTravelBand(region) * (kDemoTravelH - kDemoTravelMapTop); }
// A region without scenes, drawn on its band: three places along a road
// (band-relative centres and GBK names) and a water.
struct DemoTravelSketch {
    int band;
    struct Place {
        int x, y;
        const char* gbk;
    } places[3];
    int water[2];
};
extern const DemoTravelSketch kDemoTravelSketches[2];

// The flag that opens "Field" on the travel map.
inline constexpr char kDemoFieldFlag[] = "fieldmap";
// The elder's talk line that opens the travel map, for its talk script
// (demo_talk): step kDemoTravelTalkStep of group 0, kind 0 (the talk ends),
// its line the talk text kDemoTravelTalkText, the action opening Field and
// showing the travel map.
constexpr int kDemoTravelTalkStep = 15;
constexpr int kDemoTravelTalkText = 9;
// "带我去城外田野。" (Take me to the fields outside town.)
inline constexpr char kDemoTravelTalkLine[] = "\xB4\xF8\xCE\xD2\xC8\xA5\xB3\xC7\xCD\xE2\xCC\xEF\xD2\xB0\xA1\xA3";
inline constexpr char kDemoTravelTalkAction[] = "SetFlag fieldmap 2*ShowJM 103";
// "Text.txt" rows: the scene names and the three region tabs, past the
// rows the panels' own texts use.
constexpr int kDemoStartNameText = 400;
constexpr int kDemoFieldNameText = 401;
constexpr int kDemoRegionText = 402;  // 402-404
extern const DemoText kDemoMapTexts[5];

// Rows 1 and 103 made the minimap's and the travel map's, and their
// controls added (tabs 104-106, close 107, destinations 183-184).
void AddDemoMapRows(std::vector<PanelRow>& rows, int screenWidth);

// The pictures: animation tables into library 0's entries, frames to put
// in library `lib` from entry `firstEntry` on (BuildDemoMapFrames).
void AddDemoMapAnims(std::vector<std::string>& anim, uint32_t lib, uint32_t firstEntry);
std::vector<std::string> BuildDemoMapFrames();

// The minimap picture of a map drawn from its ASCII art (map_writer.h) at
// 1/16 of the layout: each cell a 4 x 1 strip on its staggered row,
// coordinates below 0 cut off, at least `minW` x `minH`. Pixels row by row,
// 16-bit 5-6-5.
struct MiniMapPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels;
};
MiniMapPicture BuildMiniMapPicture(const std::vector<std::string>& art, int32_t minW, int32_t minH);
// Where cell (x, y) of a map `artWidth` cells wide starts in its picture:
// the left end of the cell's 4 x 1 strip (negative x: cut off).
struct MiniMapCellPixel {
    int32_t x = 0, y = 0;
};
MiniMapCellPixel DemoMiniMapCellPixel(int32_t artWidth, int32_t x, int32_t y);

} // namespace datagen
