#pragma once
// The head-up display: the bar that stays on screen during play. It shows
// the hero's pools, the rage gauge, the skills of both mouse buttons and
// twelve shortcut slots over the hero's belt (item slots 50-61), owns the
// game's panel keys and the skill hotkeys, and answers the player
// controller which skill each button uses. Its skill choices go into the
// save game as the HUD block (ui/hud/hud_block.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "gfx/anim.h"
#include "ui/framework/jm.h"
#include "ui/hud/hud_block.h"
#include "ui/hud/skill_bar.h"

class CRole;
class CRoleData;
class PropRec;

constexpr int kHudSlotCount = 12;
// Ticks a gesture's skill stands in for the right skill.
constexpr int kHudGestureTicks = 28;

class CJMHud : public CJM, public CSkillBar {
public:
    CJMHud();
    ~CJMHud() override;

    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    int OnLButtonDown(int flags, int x, int y) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;
    void OnMouseLeave() override;

    int32_t GetLeftSkill() const { return m_LeftSkill; }
    int32_t GetRightSkill();
    void SetLeftSkill(int32_t skill) override;
    void SetRightSkill(int32_t skill) override;
    void SetGestureSkill(int32_t skill);
    void SetHotkey(int32_t skill, int32_t key, int32_t kind) override;
    // The hotkey record of a key, or null.
    const HudHotkey* FindHotkey(int32_t key) const;
    // The hotkey record of a skill, or null.
    const HudHotkey* FindHotkeyOfSkill(int32_t skill) const override;
    // Skill group i (0-3); -1: the group the negative right skill stands
    // for, null when the right skill is 0 or more. Null outside.
    const std::vector<int32_t>* GetShortcutSlot(int i) const;
    // Belt slot s (0-11), null outside.
    const HudShortcut* GetBeltSlot(int s) const override;
    int GetSelectedSlot() const { return m_Selected; }
    void SelectShortcut(int i);
    void AnnounceQuest(int32_t quest);
    void SetCharacterGlow(int on);
    // The right-skill icon's centre; false without it.
    bool GetJM16Center(int32_t* x, int32_t* y) const;
    // Empties the belt view and deselects (a new game's record).
    void ClearShortcutSlots();
    // The skill onto the first empty group unless a group holds it.
    void AddShortcutSkill(int32_t skill);
    // Every place that holds the old id takes the new one.
    void ReplaceSkill(int32_t oldId, int32_t newId);

    // The HUD block (save slot file). Load applies nothing unless the whole
    // block is sound: 0 then, with the reason in the log and m_LastError.
    int SaveHudState(FILE* file) const;
    int LoadHudState(FILE* file);
    HudBlock GetBlock() const;
    void ApplyBlock(const HudBlock& block);

    // The underlay the manager draws under every panel: the right skill's
    // group as a fading column of icons at the screen's right edge.
    void DrawUnderlay(CSurface* surface);

    int32_t GetUseCounter() const { return m_UseCounter; }
    void SetUseCounter(int32_t v) { m_UseCounter = v; }
    int32_t GetRightSkillTarget() const { return m_RightTarget; }
    const std::string& LastError() const { return m_LastError; }

    CAnimRes m_Flash;
    int32_t m_LastRageLevel = -1;
    std::vector<int32_t> m_Groups[kHudGroupCount];
    int32_t m_CycleIndex = -1;
    int32_t m_FirstUpdate = 1;
    int32_t m_LeftSkill = -1;
    int32_t m_RightSkill = -1;
    int32_t m_PrevRightSkill = -1;
    int32_t m_LeftIcon = 0;
    int32_t m_RightIcon = 0;
    HudShortcut m_Slots[kHudSlotCount];
    int32_t m_Selected = -1;
    int32_t m_SelectedCopy = -1;
    int32_t m_GestureSkill = -1;
    int32_t m_GestureAge = 0;
    std::vector<HudHotkey> m_Hotkeys;
    int32_t m_UseCounter = 0;
    // Not -1 when the right skill aims at the role's target; nothing in
    // the HUD sets it.
    int32_t m_RightTarget = -1;
    int32_t m_FlashPlaying = 0;
    std::string m_LastError;

    // The child of a row, or null.
    CJM* Child(int rowId) const;
    // The belt slot under a point, -1 none.
    int SlotAt(int x, int y) const;
    // The tip text for the child under the cursor (empty: none); `shownFor`
    // takes the child whose values it shows (the inner-power bar through
    // the health bar's transparent pixels).
    std::string TipText(CJM* child, int cx, int cy, CJM** shownFor = nullptr);

private:
    void UpdateBars(CRole* role);
    void UpdateSlots(CRoleData* record);
    void UpdateKeys();
    void UpdateRage(CRole* role, CRoleData* record);
    void DrawGauge(CSurface* surface, int32_t rage);
    void DrawSkillIcon(CSurface* surface, CRole* role, int rowId, int32_t skill, int32_t icon);
    void RestoreRightSkill(CRoleData* record);
};

extern CJMHud* g_JMHud;

// The player's role (the client's selection), or null.
CRole* JMPlayerRole();
// The local player's record, or null.
CRoleData* JMPlayerRecord();
// The icon of a skill: a group's picture id, -n-1 for icon n.
int32_t SkillIcon(int32_t skill);
// Whether the role can use the skill (group or skill id) now; 1 without a
// record of the skill.
int CanRoleUseSkill(CRole* role, int32_t skill);
// Whether an image's pixel at (px, py) is drawn (not transparent).
bool ImagePixelDrawn(CImage* image, int px, int py);
