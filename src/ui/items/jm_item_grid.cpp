/*
 * Runs the bag panel. Each frame, Update steps the glint loop, posts the hovered item's
 * description and mirrors the accessory window's state onto its button. Draw paints the panel, its
 * children, one icon per occupied bag slot and the purse. A left click is first tested against the
 * child under the pointer (m_pUnder), then against the hovered cell; a right click sends the
 * cell's item to whichever of exchange, storage or shop is shown. Every item change ends with
 * JMSyncCursor. The panel registers as both g_JMItemGrid and g_pJMItemPictures, so other panels
 * draw items through its DrawItemIcon.
 */
#include "ui/items/jm_item_grid.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/key_state.h"
#include "core/txt_table.h"
#include "gfx/mouse_cursor.h"
#include "platform/input.h"
#include "roles/items/merchant_mng.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/items/jm_exchange.h"
#include "ui/items/jm_shop.h"
#include "ui/items/jm_storage.h"

// Set by the constructor, and cleared by the destructor only while it still points at that
// instance.
CJMItemGrid* g_JMItemGrid = nullptr;

namespace {

// Desk row ids of this panel's children and of the other panels it toggles or checks.
constexpr int kGridRowClose = 21, kGridRowMoney = 22, kGridRowEquip = 23, kGridRowAccessory = 90;
constexpr int kGridRowPopup = 85, kGridRowEquipWindow = 62, kGridRowAccessoryWindow = 91, kGridRowCharPage = 125;
// Model-row column whose non-zero value puts the glint under an item.
constexpr int kGridPropGlint = 12;
// The shop's m_Mode value for selling, equal to the shop's selling toggle row.
constexpr int kGridShopSelling = 88;

// False when the desk holds no panel for the row.
bool GridShown(int rowId) {
    CJM* jm = JMDesk().GetJM(rowId);
    return jm && jm->IsShown();
}

// Flips the panel's shown state; does nothing when the desk has no such panel.
void GridToggle(int rowId) {
    if (CJM* jm = JMDesk().GetJM(rowId)) jm->Show(jm->IsShown() ? 0 : 1, 0);
}

} // namespace

// Example: frame 3, phase 10 and 4 frames give 13 % 4 = 1; frame 0 with phase -5 gives -1, which
// is lifted to 3.
int GlintFrame(int current, int phase, int frameCount) {
    // A zero or negative frame count returns 0 before the modulo, so it never divides by zero.
    if (frameCount <= 0) return 0;
    // Wide, so a huge phase from a save cannot overflow; never negative.
    const int64_t f = (static_cast<int64_t>(current) + phase) % frameCount;
    return static_cast<int>(f < 0 ? f + frameCount : f);
}

// Whichever grid was constructed last holds both globals.
CJMItemGrid::CJMItemGrid() {
    g_JMItemGrid = this;
    g_pJMItemPictures = this;
}

// Each global is cleared only if it still names this instance, so a newer grid's registration
// survives.
CJMItemGrid::~CJMItemGrid() {
    Release();
    if (g_JMItemGrid == this) g_JMItemGrid = nullptr;
    if (g_pJMItemPictures == this) g_pJMItemPictures = nullptr;
}

void CJMItemGrid::Release() {
    // The mouse cursor may still show one of the pictures' players.
    for (int s = 0; s < m_ItemPics.m_SeqCount; ++s)
        if (g_MouseCursor.m_pAttached == m_ItemPics.Player(s)) g_MouseCursor.SetAttached(nullptr);
    // Runs after the cursor check, because the players compared there belong to m_ItemPics.
    m_ItemPics.Release();
    m_Glint.Release();
    // Keeps later draws and clicks from using a child pointer taken before the release.
    m_pUnder = nullptr;
    CJM::Release();
}

// Adds the close, money, equipment and accessory buttons. The item pictures stay unbound when
// column 3 has no item 1.
int CJMItemGrid::Init(int rowId) {
    CJM::Init(rowId);
    for (int row : {kGridRowClose, kGridRowMoney, kGridRowEquip, kGridRowAccessory}) AddChild(row);
    m_Glint.Bind(13);
    const int pics = ColItem(3, 1);
    if (pics != kJMNone) m_ItemPics.Bind(static_cast<uint32_t>(pics));
    return 1;
}

// An index out of range falls back to picture 0: with 8 sequences, both 8 and -1 give picture 0.
CAnimPlayer* CJMItemGrid::ItemPicture(int index) const {
    if (m_ItemPics.m_SeqCount <= 0) return nullptr;
    if (index < 0 || index >= m_ItemPics.m_SeqCount) index = 0;
    return m_ItemPics.Player(index);
}

// Drawn bottom to top: the glint first, then the picture over it, then the pile count at (x+1,
// y+11).
void CJMItemGrid::DrawItemIcon(CSurface* surface, int x, int y, const PropRec* item, int mode, int level) {
    if (!surface || !item || !item->m_pModelRow) return;
    const CTxtRow* row = item->m_pModelRow;
    // "Set" is a flag cell holding a non-zero value: an empty cell (65535
    // when read) would make every item of a short row glint.
    if (row->HasValue(kGridPropGlint) && row->GetInt(kGridPropGlint) != 0) {
        if (const CAnimPlayer* glint = m_Glint.CurrentPlayer(); glint && glint->m_FrameCount > 0) {
            // The item's m_ValueB shifts its phase, so items with different values show different
            // glint frames on the same tick.
            const int f = GlintFrame(glint->m_CurFrame, item->m_ValueB, glint->m_FrameCount);
            if (const CAnimFrame* frame = glint->FrameAt(f)) frame->Draw(surface, x, y, 2, -1, nullptr);
        }
    }
    if (const CAnimPlayer* pic = ItemPicture(row->GetInt(propcol::kPicture)))
        if (const CAnimFrame* frame = pic->FrameAt(0)) frame->Draw(surface, x, y, mode, level, nullptr);
    // A single item shows no count. The 16-byte buffer fits any int in decimal.
    if (item->m_Count > 1) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(item->m_Count));
        DrawColorText(surface, x + 1, y + 11, buf, 0);
    }
}

void CJMItemGrid::Update() {
    if (CAnimPlayer* glint = m_Glint.CurrentPlayer()) glint->StepLoop();
    // Posted only while a hovered cell holds an item, 12 pixels right of and 15 above the cell's
    // origin.
    if (m_HoverCell >= 0 && m_Hovered)
        if (CRoleData* record = JMItemRecord())
            if (const PropRec* item = record->GetItemInSlot(kSlotBag + m_HoverCell)) {
                int x = 0, y = 0;
                CellPos(m_HoverCell, &x, &y);
                JMPostDescription(item, 0, x + 12, y - 15);
            }
    // Set every frame, so the button shows pressed whenever window 91 is open, however it was
    // opened.
    if (auto* button = dynamic_cast<CJMButton*>(JMDesk().GetJM(kGridRowAccessory)))
        button->SetState(GridShown(kGridRowAccessoryWindow) ? 1 : 0, 0);
    // Escape closes the bag unless the popup (row 85) is shown; either way the key is marked held.
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        if (!GridShown(kGridRowPopup)) Show(0, 0);
    }
    CJM::Update();
}

int CJMItemGrid::Draw(CSurface* surface) {
    // When the base draw fails, nothing else is painted.
    if (!CJM::Draw(surface)) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    // The icons come after the children, so the items sit above the panel's buttons.
    if (CRoleData* record = JMItemRecord()) {
        for (int i = 0; i < kJMGridCells; ++i)
            if (const PropRec* item = record->GetItemInSlot(kSlotBag + i)) {
                int x = 0, y = 0;
                CellPos(i, &x, &y);
                DrawItemIcon(surface, x, y, item, m_DrawMode, m_DrawLevel);
            }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(record->m_Money));
        DrawMoneyText(surface, buf);
    }
    // The tip is text from column 16 of the child under the pointer, centred on the child and 4
    // pixels above it.
    if (m_pUnder && m_pUnder->IsShown()) {
        const int tip = m_pUnder->Col(16);
        if (tip != kJMNone)
            DrawTip(surface, UiText(tip), m_pUnder->m_X + m_pUnder->m_Width / 2, m_pUnder->m_Y - 4, 1);
    }
    return 1;
}

int CJMItemGrid::OnLButtonUp(int, int x, int y) {
    CRoleData* record = JMItemRecord();
    if (!record) return 1;
    TrackPointer(x, y);
    // The buttons take the click before any cell, and each button case returns.
    if (m_pUnder) {
        switch (m_pUnder->m_RowId) {
        case kGridRowClose:
            Show(0, 0);
            return 1;
        case kGridRowEquip:
            GridToggle(kGridRowEquipWindow);
            return 1;
        case kGridRowAccessory:
            GridToggle(kGridRowAccessoryWindow);
            return 1;
        case kGridRowMoney:
            // The prompt text is 164 while storage is shown and 166 otherwise, with the purse as
            // the starting value; the answer comes back through OnConfirm.
            if (g_JMNumberEntry)
                g_JMNumberEntry->Open(this, UiText(g_JMStorage && g_JMStorage->IsShown() ? 164 : 166).c_str(),
                                      record->m_Money);
            return 1;
        default:
            break;
        }
    }
    if (m_HoverCell < 0) return 1;
    // In selling mode a click sells the cell's item instead of picking it up, and an empty cell
    // does nothing.
    if (g_JMShop && g_JMShop->IsShown() && g_JMShop->m_Mode == kGridShopSelling) {
        if (PropRec* item = record->GetItemInSlot(kSlotBag + m_HoverCell)) g_JMShop->Sell(item);
    } else {
        record->SwapSlotWithCursor(kSlotBag + m_HoverCell);
    }
    JMSyncCursor(record);
    return 1;
}

int CJMItemGrid::OnRButtonUp(int, int x, int y) {
    CRoleData* record = JMItemRecord();
    // The cell is taken from the click position itself rather than from earlier hover tracking.
    m_HoverCell = CellAt(x, y);
    if (!record || m_HoverCell < 0) return 1;
    const int slot = kSlotBag + m_HoverCell;
    PropRec* item = record->GetItemInSlot(slot);
    if (!item || !item->m_pModelRow) return 1;
    // The first panel shown wins: exchange, then storage, then shop. Without one, kinds 20..29 go
    // to a special slot and any other item is used. A full target leaves the item in place.
    if (g_JMExchange && g_JMExchange->IsShown()) {
        const int free = record->FindFreeExchangeSlot();
        // Subtracting kSlotExchange turns the free record slot into the exchange's own slot index,
        // which starts from 0.
        if (free >= 0) record->SetExchangeSlot(free - kSlotExchange, item->m_PoolIndex);
    } else if (g_JMStorage && g_JMStorage->IsShown()) {
        const int free = record->FindFreeStorageSlot();
        if (free >= 0) record->SetStorageSlot(free - kSlotStorage, item->m_PoolIndex);
    } else if (g_JMShop && g_JMShop->IsShown()) {
        g_JMShop->Sell(item);
    } else if (const int kind = item->GetKind(); kind >= 20 && kind <= 29) {
        const int free = record->FindFreeSpecialSlot();
        if (free >= 0) record->SwapSlots(slot, free);
    } else {
        record->UseItem(item);
    }
    JMSyncCursor(record);
    return 1;
}

void CJMItemGrid::OnConfirm() {
    CRoleData* record = JMItemRecord();
    if (!record || !g_JMNumberEntry) return;
    // The amount is clamped to the purse: an entry of 500 with 300 money moves 300. Zero or less
    // does nothing.
    const int amount = std::min(g_JMNumberEntry->GetValue(), static_cast<int>(record->m_Money));
    if (amount <= 0) return;
    // The money goes to the bank while storage is shown and is dropped otherwise.
    if (!g_JMStorage || !g_JMStorage->IsShown()) {
        record->DropMoney(amount);
        return;
    }
    JMMovePurseToBank(record, amount);
}

void CJMItemGrid::Show(int shown, int mode) {
    CRoleData* record = JMItemRecord();
    // Without a record the call does nothing, so the bag cannot open or close.
    if (!record) return;
    const int was = m_Shown;
    CJM::Show(shown, mode);
    // Side effects run only when the shown state actually changed.
    if (was == m_Shown) return;
    if (m_Shown) {
        if (CJM* page = JMDesk().GetJM(kGridRowCharPage)) page->Show(0, 0);
        if (CJM* button = JMDesk().GetJM(kGridRowAccessory)) {
            // The accessory button shows only when the record's BQ1 flag is 69 or more; a missing
            // flag hides it.
            const RoleFlag* flag = record->FindFlagQuiet("BQ1");
            button->Show(flag && flag->m_Value >= 69 ? 1 : 0, 0);
        }
    }
    // Focus mode follows the new state on both opening and closing.
    JMSetFocusMode(m_Shown ? 1 : 0);
}
