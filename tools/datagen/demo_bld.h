#pragma once
// The demo's buildings: the frame pictures in one library, the model file
// and the init file.
//
// Library entries (bare frames unless noted):
//   0 ground slab (raw 64 x 32)           1 wall (RLE 48 x 40)
//   2 door animation table: sequence 0 closed (entry 4), 1 opening
//     (entries 4, 5, 6), 2 open (entry 6)
//   3 roof (RLE 56 x 20 with an alpha plane: an additive image)
//   4-6 door frames closed, half open, open (RLE 24 x 32)
//   7 lamp animation table: one sequence flickering between entries 8, 9
//   8-9 lamp flames (RLE 8 x 10)
//   10 lamp post (RLE 16 x 40)           11 sign board (RLE 24 x 32)
//   12-14 chest closed, ajar, open (RLE 24 x 30)
//   15 chest animation table: sequences as the door's (entries 12-14)
//   16-17 trees, leafy and pine (RLE kDemoTreeW x kDemoTreeH)
// All drawn by procedure: shaded faces, outlines, grain.
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/bld_writer.h"

namespace datagen {

// The entries above; animation tables refer to library `libIndex`.
std::vector<std::string> BuildBldLibEntries(uint32_t libIndex);

// Part ids of the demo model.
enum DemoBldPart : uint16_t {
    kDemoPortalPart = 0,  // model id 0: a portal (part kind 130)
    kDemoHousePart = 1,   // plain house (kind 11)
    kDemoChestPart = 2,   // chest: a mechanism with drops (kind 132)
    kDemoDoorPart = 3,    // door that opens a passage (kind 131)
    kDemoLampPart = 4,    // lamp with light kind 2 (kind 11)
    kDemoSignPart = 5,    // labelled building: name text id 12 (kind 11)
    kDemoOakPart = 6,     // leafy tree, one solid cell (kind 11)
    kDemoPinePart = 7,    // pine tree, one solid cell (kind 11)
    // A gate whose script runs when the player uses it (kind 150, the only
    // kind that runs one); labelled 回青石镇 (back to the town).
    kDemoGatePart = 8,
    // An offering box on paving that flashes when the player strikes it
    // open (kind 128, a mechanism with no drops); its lid plays the chest's
    // animation.
    kDemoShrinePart = 9,
};
// The offering box's cell in Start: four cells east and two south of the arrival (22,
// 26), in sight as the hero arrives, off the portals' cells and the ways the recorded runs
// walk (west to the elder and the lone wolf).
inline constexpr int kDemoShrineCell[2] = {26, 28};
inline constexpr int kDemoBldLibEntries = 18;
inline constexpr int kDemoTreeW = 56, kDemoTreeH = 76;
// Trees of Start: cell x, y and 1 for a pine; clear of the roads, the
// paths round the start and the roamers' boxes.
inline constexpr int kDemoTreeCells[][3] = {{12, 20, 0}, {13, 27, 1}, {15, 12, 1}, {26, 14, 0}, {29, 20, 1},
                                            {10, 24, 0}, {28, 29, 0}, {8, 14, 1},  {17, 30, 1}, {27, 23, 0}};

// The demo model's parts, their frames in library `libIndex`.
BldModelSpec BuildDemoBldModel(uint32_t libIndex);
// One building of each part, placed around (cx, cy), in part order with the
// portal last; the sign (a text building) is labelled 客栈 (inn).
BldInitSpec BuildDemoBldInit(const std::string& modelFile, int32_t cx, int32_t cy);

// The trees of kDemoTreeCells appended to an init file.
void AddDemoTrees(BldInitSpec* s);

inline constexpr char kDemoBldModelFile[] = "Start.mdl";
// "Zy/bld.lib" (appended to "Zy/idx.lib" when not listed yet), the model
// "mb/Start.mdl" (frames in that library) and the init file "cj/Start.int"
// (its buildings around cell (20, 20) of the demo map, then the trees).
// With `rectsUnset` every part leaves its rectangle values (the 7th-10th
// of its twenty) at zero, as a model written from its frames alone.
bool WriteDemoBuildings(const std::string& nativeFolder, bool rectsUnset = false);

} // namespace datagen
