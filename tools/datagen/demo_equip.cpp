#include "datagen/demo_equip.h"

namespace datagen {

std::string DemoEquipTextFile(int classId) {
    for (int i = 0; i < 5; ++i)
        if (kDemoEquipClasses[i] == classId) return "EquipStr90" + std::to_string(i + 1) + ".txt";
    return "";
}

Table DemoEquipTextRows(int classId) {
    // The weapon group (key 2) sums grades 0-9 of up to six weapons. Bare
    // hands keep the hero's sword; a grade-1 or grade-2 weapon (the new
    // hero's stick) shows as the staff, the nearest the parts have to a
    // stick; better ones as the class's own weapon.
    const char* own = classId == 4 || classId == 30 ? "WP_001" : classId == 1 ? "WP_002" : "WP_003";
    return {
        {"Id", "Key", "Upper", "Lower", "Sprite"},
        {"1", "2", "1", "0", "WP_001"},
        {"2", "2", "3", "1", "WP_003"},
        {"3", "2", "100", "3", own},
        // Body armour (key 0, grades doubled): the robe only for fine pieces.
        {"4", "0", "10", "0", "BD_001"},
        {"5", "0", "100", "10", "BD_002"},
        // Head and hands (key 1): the head stays.
        {"6", "1", "100", "0", "HD_001"},
    };
}

bool WriteDemoEquipTexts(const std::string& folder) {
    std::string root = folder;
    if (!root.empty() && root.back() != '/') root += '/';
    for (int id : kDemoEquipClasses)
        if (!WriteTable(root + "mb/" + DemoEquipTextFile(id), DemoEquipTextRows(id))) return false;
    return true;
}

} // namespace datagen
