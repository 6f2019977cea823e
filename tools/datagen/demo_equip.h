#pragma once
// The demo's equipment texts, "mb/EquipStr901.txt" to "EquipStr905.txt"
// (one per class: 4, 30, 40, 223, 1): which look of the demo hero's parts
// an equipment group's summed grades give. Parts and variants are those of
// the role "HERO" (demo_role_sprite.h): "WP_001" sword, "WP_002" axe,
// "WP_003" staff, "BD_001" body, "BD_002" robe, "HD_001" head.
#include <string>

#include "datagen/table_writer.h"

namespace datagen {

inline constexpr int kDemoEquipClasses[5] = {4, 30, 40, 223, 1};
// The file of a class ("EquipStr901.txt" ...), "" for another id.
std::string DemoEquipTextFile(int classId);
// Rows of a class's file: header, then id, group key, upper bound
// (exclusive), lower bound, sprite set.
Table DemoEquipTextRows(int classId);
bool WriteDemoEquipTexts(const std::string& nativeProgramFolder);

} // namespace datagen
