#pragma once
// Row 125: the character page. The skill tab spends skill points on the
// class's skill tree (sixteen slot buttons, four groups of three with a
// light each); the shortcut tab fills and trims the head-up display's four
// shortcut lists, of which only the first 18 entries of a list have a cell
// on the page (a list loaded from a save may hold more; they stay in the
// list for the head-up display).
#include <cstdint>

#include "gfx/anim.h"
#include "ui/framework/jm.h"

class CRoleData;
class CTxtRow;

class CJMCharPage : public CJM {
public:
    static constexpr int kRowClose = 126;
    static constexpr int kTabSkills = 127;
    static constexpr int kTabShortcuts = 128;
    static constexpr int kRowClassSkill = 129;  // 129-131
    static constexpr int kRowSlot = 132;        // 132-147
    static constexpr int kRowLight = 144;       // 144-147
    static constexpr int kRowHint = 227;        // 227-246
    static constexpr int kSlots = 16;
    static constexpr int kLearnSlots = 12;
    static constexpr int kGridCells = 18;
    static constexpr int kCellW = 44, kCellH = 48;
    static constexpr int kSoundHover = 274, kSoundSlot = 275, kSoundGroup = 276;

    ~CJMCharPage() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    int ReceiveMsg(int msg, int a, int b) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    void OnHide() override;
    void OnShow() override;
    void SetPos(int x, int y) override;

    void SelectTab(int tab);
    // The entry of the selected list under (x, y), -1 for none.
    int HitTestShortcut(int x, int y) const;
    void FlashSlot(CJM* child);
    void FlashGroup(CJM* child);
    // The class group of the hints: 0-4, -1 for a class without hints.
    static int ClassGroup(int classId);
    // Slot button i's child (0-15) and its tree slot.
    CJM* SlotButton(int i) const;
    int TreeSlot(int i) const;
    CJM* Child(int rowId) const;
    // The top-left corner of grid cell i.
    int CellX(int i) const;
    int CellY(int i) const;

    // Hover, slot flash and group flash pictures.
    CAnimRes m_Flash[3];
    // The icons the page draws while the skill list's drawing is not linked.
    CAnimRes m_Icons;
    int32_t m_Tab = kTabSkills;
    int32_t m_SelectedList = 0;
    CJM* m_pSlotFlash = nullptr;
    CJM* m_pGroupFlash = nullptr;
    // The slot button last hovered with a learnable skill, -1 none.
    int32_t m_LastHover = -1;

private:
    void ClickSkillTab(CJM* child, CRoleData* record);
    void ClickShortcutTab(CJM* child, CRoleData* record, int x, int y);
    void AppendShortcut(int skillId);
    void PlaceChildren();
    void DrawSkillTab(CSurface* surface, CRoleData* record);
    void DrawShortcutTab(CSurface* surface, CRoleData* record);
    void DrawFlash(CSurface* surface, int i, CJM* at);
    void ShowTooltip(CRoleData* record);
    int ClassSkill(const CRoleData* record, int button) const;
    int SlotIndex(const CJM* child) const;
};

extern CJMCharPage* g_JMCharPage;
