#pragma once
// What the character page, the attribute sheet and the journal need from
// outside their own panels: the game object's key-repeat delay (installed
// by the application), and the head-up display's shortcut lists, its skill
// icon drawing and its quest announcement (installed by the head-up
// display). Until the head-up display installs its own, the page keeps four
// lists of its own and draws icons from its own icon picture, so the page
// works and is tested on its own.
#include <cstdint>
#include <vector>

class CSurface;
class CTxtRow;

struct CJMCharacterLinks {
    // The game object's key-repeat delay in ticks (7 when unset).
    int (*keyRepeatDelay)() = nullptr;
    // Shortcut list k (0-3) of the head-up display.
    std::vector<int32_t>* (*shortcutList)(int k) = nullptr;
    // CJMSkillList::DrawEntry without the hotkey letter.
    void (*drawSkillEntry)(CSurface* surface, int icon, int id, int x, int y, int mode, int level) = nullptr;
    // The head-up display's announcement of a quest step ("TriggerQuest.txt"
    // row index, FindQuestRow's answer).
    void (*announceQuest)(int questRow) = nullptr;
};
extern CJMCharacterLinks g_JMCharacterLinks;

constexpr int kShortcutLists = 4;
constexpr int kDefaultKeyRepeatDelay = 7;

int JMKeyRepeatDelay();
// Shortcut list k (clamped to 0-3).
std::vector<int32_t>& JMShortcutList(int k);
// One skill icon at (x, y): through the link, else sequence `icon` of the
// fallback picture (the first sequence when out of range).
void JMDrawSkillIcon(CSurface* surface, int icon, int id, int x, int y, int mode, int level);
// The picture the fallback icon drawing uses (bound by the character page).
void JMSetFallbackIconPicture(class CAnimRes* picture);
// The icon of a "Skill.gop" id (0 for an unknown id).
int JMSkillIcon(int skillId);

class CRole;
class CRoleData;
// The local player's record and role (through the client's selection);
// null when any link is missing.
CRoleData* CharPlayerRecord();
CRole* CharPlayerRole();
