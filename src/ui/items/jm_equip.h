#pragma once
// The worn items: the equipment window (row 62, slots 69..80) and the
// accessory window (row 91, slots 81..85). Clicking a slot with an item on
// the mouse cursor opens a comparison of the player's attributes with and
// without it in the pop-up box; confirming puts it on (the equipment window
// charges a fee and flashes the slot).
#include <cstdint>
#include <string>

#include "gfx/anim.h"
#include "ui/framework/jm.h"

class PropRec;
class CRoleData;

class CJMWornWindow : public CJM {
public:
    void Update() override;
    int Draw(CSurface* surface) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;

    // Builds the comparison of the new item against the old one (or none)
    // and opens it in the pop-up box; nothing for a new item of another
    // kind group.
    void Compare(PropRec* newItem, PropRec* oldItem);
    // The record slot a child control stands for, -1 for none.
    virtual int SlotOfChild(const CJM* child) const = 0;

    CJM* m_pUnder = nullptr;
    CJM* m_pCompared = nullptr;
    int32_t m_Fee = 0;
    int32_t m_RequiredLevel = 0;
    // The last comparison's text, as the box shows it.
    std::string m_CompareText;

protected:
    // Header texts of the new and old item, the kind group, whether a fee
    // is charged and the slot preview to measure with.
    int m_NewHeader = 23, m_OldHeader = 24, m_KindLow = 30, m_KindHigh = 39;
    bool m_WithFee = true;
    virtual void Preview(CRoleData* record, int slot, PropRec* item) = 0;
    // Slot clicks: 1 when the click was taken before the comparison.
    virtual int BeforeSlotClick(CJM*) { return 0; }
};

class CJMEquip : public CJMWornWindow {
public:
    CJMEquip();
    ~CJMEquip() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    void OnConfirm() override;
    void OnHide() override;
    void OnShow() override;
    int SlotOfChild(const CJM* child) const override;

    void SetReady(int ready) { m_Ready = ready; }
    // Starts the flash over a child, or stops it (null).
    void SetFlash(CJM* child);

    int32_t m_Ready = 0;
    CAnimRes m_Flash;
    int32_t m_FlashShown = 0;
    CJM* m_pFlashChild = nullptr;

protected:
    void Preview(CRoleData* record, int slot, PropRec* item) override;
    int BeforeSlotClick(CJM* child) override;
};

class CJMAccessory : public CJMWornWindow {
public:
    CJMAccessory();
    ~CJMAccessory() override;
    void Update() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    void OnConfirm() override;
    int SlotOfChild(const CJM* child) const override;

protected:
    void Preview(CRoleData* record, int slot, PropRec* item) override;
};

extern CJMEquip* g_JMEquip;
extern CJMAccessory* g_JMAccessory;
