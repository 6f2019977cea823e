#pragma once
// Rows of the demo "Text.txt" that the game reads and no panel's list
// fills (skill and item tooltips, the death notice, script notices, error
// boxes), and the demo's own labels drawn into its pictures or named by its
// buildings. Everything here is GBK.
#include <string>
#include <vector>

#include "datagen/image_encoder.h"
#include "datagen/table_writer.h"

namespace datagen {

struct DemoText;

// The rows above kDemoTextRows' old end that the demo's own data names.
constexpr int kDemoInnLabelText = 420;      // the sign by the inn
constexpr int kDemoWayHomeLabelText = 421;  // the field's way back to Start
// The skill tree's hints, four per class ("刀诀一" .. "游诀四").
constexpr int kDemoTreeHintText = 430;

// Rows the game's code reads by number that no other list of the demo fills.
extern const DemoText kDemoGameTexts[18];

// The elder's name over his head (长老).
inline constexpr char kDemoElderName[] = "\xB3\xA4\xC0\xCF";

// Class names in the order of the class choice's portraits, and its heading.
extern const char* const kDemoClassNames[5];
extern const char* const kDemoClassHeading;
// Labels of the equipment window's first slots (weapon, body, trinket).
extern const char* const kDemoEquipLabels[3];

// Chinese names of the demo's item models, by prop id.
struct DemoItemName {
    int id;
    const char* gbk;
};
extern const DemoItemName kDemoItemNames[7];

// Fills the rows above into a "Text.txt" table keyed 0 .. size - 1.
void AddDemoGameTexts(Table& text);

// Writes a GBK label into a picture with a dark shadow, its left edge at x
// (or centred on x). Without a font file the picture stays without it.
void DrawDemoLabel(ImageFrame& f, int height, int x, int y, const std::string& gbk, int r, int g, int b,
                   bool centred);

// The name of tree skill `slot` of class `c` ("刀法一" .. "游法十二").
std::string DemoTreeSkillName(int c, int slot);

} // namespace datagen
