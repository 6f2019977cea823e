#pragma once
// The skill list: the pop-up grid of skill icons from which the player
// picks a mouse button's skill (mode 1 the left button, mode 0 the right
// button plus the filled item slots) and binds letter hotkeys. Modal, yet
// the game keeps running while it is open.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/jm.h"

struct SkillListEntry {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t id = 0;     // skill group id, or -1..-4 for item slots 0..3
    int32_t icon = 0;   // sequence of the panel's picture
    int32_t row = 0;    // group time / 1000 (0-4)
    int32_t order = 0;  // row index in "Skill.gop"; 10000 for item slots
    int32_t drawMode = 0, drawLevel = -1;
};

// The letters a hotkey may be, in the order they are tested.
extern const char kSkillListLetters[18];

class CJMSkillList : public CJM {
public:
    CJMSkillList();
    ~CJMSkillList() override;

    void Update() override;
    int Draw(CSurface* surface) override;
    void Show(int shown, int mode) override;
    void OnHide() override;
    int OnLButtonDown(int flags, int x, int y) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;

    void Open(int mode);
    void Build(int mode);
    void Close();
    // The hovered entry's tooltip text.
    std::string TipText(const SkillListEntry& e) const;
    void DrawEntry(CSurface* surface, int32_t icon, int32_t id, int x, int y, int drawMode, int level, int showKey,
                   int mode);

    const SkillListEntry* m_pHovered = nullptr;
    uint32_t m_Armed = 0;
    uint32_t m_Mode = 0;
    std::vector<SkillListEntry> m_Entries;
};

extern CJMSkillList* g_JMSkillList;
