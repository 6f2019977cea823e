/*
 * Runs the accessory window on the shared worn-window logic. Its comparison uses headers 80 and
 * 79, kind group 50-59 and no fee, and previews and confirms go through the record's accessory
 * calls. Escape closes it unless the pop-up box is up. Showing it links it to row 91 and the item
 * grid row 20.
 */
#include "ui/items/jm_equip.h"

#include "core/key_state.h"
#include "platform/input.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/items/item_view.h"

CJMAccessory* g_JMAccessory = nullptr;

namespace {
constexpr int kAccRowFirstSlot = 94, kAccRowLastSlot = 98, kAccRowPopup = 85, kAccRowAccessoryWindow = 91,
              kAccRowItemGrid = 20;

bool AccPopupShown() {
    CJM* popup = JMDesk().GetJM(kAccRowPopup);
    return popup && popup->IsShown();
}
} // namespace

// ---------------------------------------------------------------- accessories

CJMAccessory::CJMAccessory() {
    g_JMAccessory = this;
    m_NewHeader = 80;
    m_OldHeader = 79;
    m_KindLow = 50;
    m_KindHigh = 59;
    m_WithFee = false;
}

CJMAccessory::~CJMAccessory() {
    if (g_JMAccessory == this) g_JMAccessory = nullptr;
}

int CJMAccessory::Init(int rowId) {
    CJM::Init(rowId);
    for (int row = kAccRowFirstSlot; row <= kAccRowLastSlot; ++row) AddChild(row);
    return 1;
}

int CJMAccessory::SlotOfChild(const CJM* child) const {
    if (!child || child->m_RowId < kAccRowFirstSlot || child->m_RowId > kAccRowLastSlot) return -1;
    // Rows 94-98 become record slots 81-85 (the row minus 13).
    return child->m_RowId - 13;
}

void CJMAccessory::Preview(CRoleData* record, int slot, PropRec* item) {
    // The preview takes an index within the accessories, so the record slot is shifted back by
    // kSlotAccessory.
    record->PreviewAccessory(slot - kSlotAccessory, item);
}

void CJMAccessory::OnConfirm() {
    CRoleData* record = JMItemRecord();
    const int slot = SlotOfChild(m_pCompared);
    if (!record || slot < 0) return;
    // Below the required level nothing is equipped and text 76 is shown. The cursor is resynced
    // either way.
    if (record->m_Level >= m_RequiredLevel)
        record->EquipAccessory(slot - kSlotAccessory);
    else
        JMShowResult(76);
    JMSyncCursor(record);
}

void CJMAccessory::Update() {
    // It closes with the bag it is linked to; Escape closes it by itself.
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        // The press is marked held before the window closes. While the pop-up box is shown, the
        // window stays open.
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        if (!AccPopupShown()) Show(0, 0);
    }
    CJMWornWindow::Update();
}

void CJMAccessory::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    // The link is set only when the window ends up shown.
    if (m_Shown) SetLinkedJM(kAccRowAccessoryWindow, kAccRowItemGrid, -1);
}
