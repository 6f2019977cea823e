#pragma once
// The demo's scenes: "Start" (type 2) on the 64 x 64 demo map with the demo
// buildings, and the small "Field" (type 1) with a gate back (kDemoGatePart:
// using it runs "go Start", and the hero arrives at Start's portal "Field").
// Each has a descriptor, an object list and its "ScnInfo.txt" row.
//
// Start's portals: "NULL" (a new game), "DEAD" (after death), "CSD" and
// "Field" (arriving from the field). Its object list holds the elder
// (kDemoElderModel), the roaming guard (kDemoRoamerModel), two birds (creature row 1, model id 20001), the creatures of
// demo_creatures.h (models 20002-20005), one creature
// kept for scripts (model id 1500, event "Ambush") and props for scripts
// (prop 1, events "Stick1", "Stick2").
#include <string>
#include <vector>

#include "datagen/scene_tables.h"
#include "datagen/scn_writer.h"

namespace datagen {

// The elder's model (his own rows in "Role.txt" and "RolePrivate.txt": his
// look, no skills, no idle animations that lay him down).
inline constexpr int kDemoElderModel = 5;
// The roaming guard south-east of the arrival: the hero's fight values in
// rows of his own ("Role.txt", "RolePrivate.txt", "randprop.txt",
// "Role.rmd"), his own look (kDemoRoamerVariants) and name, the hero's camp.
inline constexpr int kDemoRoamerModel = 6;
// 巡卫 (patrol guard)
inline constexpr char kDemoRoamerName[] = "\xD1\xB2\xCE\xC0";

// The field's gate home: its record cell and its script.
inline constexpr int kDemoFieldGateCell[2] = {15, 7};
inline constexpr char kDemoFieldGateScript[] = "go Start";

ScnDescSpec DemoStartDesc();
ScnObjListSpec DemoStartObjects();
ScnDescSpec DemoFieldDesc();
ScnObjListSpec DemoFieldObjects();
// The field's ASCII art (map_writer.h): 24 x 24 grass with a road.
std::vector<std::string> DemoFieldArt();
// "Start" (id 1) and "Field" (id 2), the scene name in column 0.
std::vector<ScnInfoRow> DemoScnInfoRows();
// "ScnInfo.txt": the header and DemoScnInfoRows.
std::vector<std::vector<std::string>> DemoScnInfoTable();

// cj/Start.scn, cj/Start.obj, cj/Field.scn, cj/Field.obj, cj/Field.map and
// cj/Field.int under the native folder (the Start map, buildings and the
// building model come from WriteDemoMap and WriteDemoBuildings).
bool WriteDemoWorld(const std::string& nativeFolder);

} // namespace datagen
