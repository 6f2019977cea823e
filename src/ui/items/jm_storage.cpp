/*
 * Runs the storage panel over the record's storage slots. A left click puts the cursor item into
 * the hovered slot, or picks up the slot's item when the cursor is empty, and a right click sends
 * the slot's item to the bag. Button 182 opens a number entry on the bank money, and OnConfirm
 * moves the chosen amount to the purse. Show reports closing to the talk hook. The bag panel
 * checks IsShown to send right-clicked items and money here.
 */
#include "ui/items/jm_storage.h"

#include <cstdio>

#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/items/item_view.h"

CJMStorage* g_JMStorage = nullptr;

namespace {
constexpr int kStoreRowClose = 181, kStoreRowTakeMoney = 182, kStoreRowAccessoryWindow = 91;
} // namespace

CJMStorage::CJMStorage() { g_JMStorage = this; }

CJMStorage::~CJMStorage() {
    if (g_JMStorage == this) g_JMStorage = nullptr;
}

int CJMStorage::Init(int rowId) {
    CJM::Init(rowId);
    AddChild(kStoreRowTakeMoney);
    AddChild(kStoreRowClose);
    return 1;
}

// Mirrors the shop: the hover resets on every call, closing ends the talk, and opening hides
// accessory window 91 and sets focus mode 0.
void CJMStorage::Show(int shown, int mode) {
    m_HoverCell = -1;
    const int was = m_Shown;
    CJM::Show(shown, mode);
    if (was == m_Shown) return;
    if (!m_Shown) {
        if (g_JMItemHooks.endTalk) g_JMItemHooks.endTalk();
        return;
    }
    if (CJM* accessory = JMDesk().GetJM(kStoreRowAccessoryWindow)) accessory->Show(0, 0);
    JMSetFocusMode(0);
}

int CJMStorage::OnLButtonUp(int, int x, int y) {
    CRoleData* record = JMItemRecord();
    if (!record) return 1;
    TrackPointer(x, y);
    if (m_pUnder && m_pUnder->m_RowId == kStoreRowClose) {
        Show(0, 0);
        return 1;
    }
    if (m_pUnder && m_pUnder->m_RowId == kStoreRowTakeMoney) {
        if (g_JMNumberEntry) g_JMNumberEntry->Open(this, UiText(165).c_str(), record->m_BankMoney);
        return 1;
    }
    if (m_HoverCell < 0) return 1;
    // With an item on the cursor, the cell is set through SetStorageSlot with -1. With an empty
    // cursor, only an occupied slot is picked up, so an empty cell and an empty cursor do nothing.
    if (record->GetCursorItem())
        record->SetStorageSlot(m_HoverCell, -1);
    else if (record->GetItemInSlot(kSlotStorage + m_HoverCell))
        record->SwapSlotWithCursor(kSlotStorage + m_HoverCell);
    JMSyncCursor(record);
    return 1;
}

int CJMStorage::OnRButtonUp(int, int x, int y) {
    CRoleData* record = JMItemRecord();
    // The cell comes from the click position itself.
    m_HoverCell = CellAt(x, y);
    if (!record || m_HoverCell < 0) return 1;
    record->MoveSlotToBag(kSlotStorage + m_HoverCell);
    return 1;
}

void CJMStorage::OnConfirm() {
    CRoleData* record = JMItemRecord();
    // Any value below 1 is ignored. The value is passed as entered, with no clamp to the bank
    // money here.
    if (!record || !g_JMNumberEntry || g_JMNumberEntry->GetValue() < 1) return;
    JMMoveBankToPurse(record, g_JMNumberEntry->GetValue());
}

void CJMStorage::Update() {
    if (m_HoverCell >= 0 && m_Hovered)
        if (CRoleData* record = JMItemRecord()) {
            int x = 0, y = 0;
            CellPos(m_HoverCell, &x, &y);
            // Posted even for an empty slot, where the item is null; 12 pixels right of and 15
            // above the cell.
            JMPostDescription(record->GetItemInSlot(kSlotStorage + m_HoverCell), 0, x + 12, y - 15);
        }
    CJM::Update();
}

int CJMStorage::Draw(CSurface* surface) {
    if (!CJM::Draw(surface)) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    CRoleData* record = JMItemRecord();
    if (!record) return 1;
    DrawCellItems(surface, [record](int i) { return record->GetItemInSlot(kSlotStorage + i); });
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(record->m_BankMoney));
    // Shows the stored money, not the purse.
    DrawMoneyText(surface, buf);
    return 1;
}
