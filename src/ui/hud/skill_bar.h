#pragma once
// The bar that shows the chosen skills (the head-up display), as the skill
// list sees it: its belt slots, the mouse buttons' skills and the letter
// hotkeys. The list is the bar's pop-up, so it reaches the bar only
// through this; the bar installs itself when it is made.
#include <cstdint>

#include "core/geometry.h"
#include "ui/hud/hud_block.h"

// One shortcut slot: the belt item it shows.
struct HudShortcut {
    CGameRect rect{};
    int32_t icon = 0;      // column 5 of the item's model row; 0 empty
    int32_t skill = -1;    // column 10: the item's skill, -1 none
    int32_t itemSlot = 0;  // the record's item slot (50-61)
    int32_t picture = -1;  // the item's picture in the bag (column 5); -1 none
};

class CSkillBar {
public:
    // Belt slot s (0-11), null outside.
    virtual const HudShortcut* GetBeltSlot(int s) const = 0;
    virtual void SetLeftSkill(int32_t skill) = 0;
    virtual void SetRightSkill(int32_t skill) = 0;
    virtual void SetHotkey(int32_t skill, int32_t key, int32_t kind) = 0;
    // The hotkey record of a skill, or null.
    virtual const HudHotkey* FindHotkeyOfSkill(int32_t skill) const = 0;

protected:
    ~CSkillBar() = default;
};

// The bar made last (null when there is none).
inline CSkillBar* g_pSkillBar = nullptr;
