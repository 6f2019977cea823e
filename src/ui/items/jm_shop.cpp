/*
 * Runs the merchant panel. Show binds it to the talker returned by g_JMItemHooks and names the
 * buyer by the player's role handle. Update and Draw read the stock through StockItem. Clicks go
 * to RequestBuy or Sell, which call the merchant manager and report failures through ShowResult.
 * RequestBuy stores the clicked cell in m_PendingCell, so OnConfirm buys that cell whether it runs
 * at once or after the popup opened for this panel. m_Mode is -1 or the row id of the pressed
 * toggle. A purchase clears selling mode and a sale clears buy-at-once mode.
 */
#include "ui/items/jm_shop.h"

#include <cstdio>
#include <string>

#include "core/txt_table.h"
#include "platform/input.h"
#include "roles/items/item_rules.h"
#include "roles/items/merchant_mng.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/items/item_view.h"

CJMShop* g_JMShop = nullptr;

namespace {
constexpr int kShopRowBuyAtOnce = 87, kShopRowSelling = 88, kShopRowClose = 89, kShopRowAccessoryWindow = 91;
} // namespace

CJMShop::CJMShop() { g_JMShop = this; }

CJMShop::~CJMShop() {
    if (g_JMShop == this) g_JMShop = nullptr;
}

int CJMShop::Init(int rowId) {
    CJM::Init(rowId);
    for (int row : {kShopRowBuyAtOnce, kShopRowSelling, kShopRowClose}) AddChild(row);
    return 1;
}

// Any cell outside 0..kMerchantSlots-1 and any missing manager or merchant gives null.
PropRec* CJMShop::StockItem(int cell) const {
    CMerchantMng* merchants = JMMerchants();
    const MerchantRecord* merchant = merchants ? merchants->FindMerchant(m_MerchantId) : nullptr;
    if (!merchant || cell < 0 || cell >= kMerchantSlots) return nullptr;
    return merchant->m_Items[cell];
}

// A button shows pressed only when the mode equals its row id, so -1 releases both.
void CJMShop::SetMode(int mode) {
    m_Mode = mode;
    if (auto* b = dynamic_cast<CJMButton*>(JMDesk().GetJM(kShopRowBuyAtOnce))) b->SetState(mode == kShopRowBuyAtOnce, 0);
    if (auto* b = dynamic_cast<CJMButton*>(JMDesk().GetJM(kShopRowSelling))) b->SetState(mode == kShopRowSelling, 0);
}

void CJMShop::Show(int shown, int mode) {
    // The hover is reset on every call, even when the state does not change.
    m_HoverCell = -1;
    const int was = m_Shown;
    CJM::Show(shown, mode);
    if (was == m_Shown) return;
    if (!m_Shown) {
        // Closing hands the end of the talk to the hook.
        if (g_JMItemHooks.endTalk) g_JMItemHooks.endTalk();
        return;
    }
    SetMode(-1);
    // Without the hook, m_MerchantId keeps the merchant from the last time the shop opened.
    if (g_JMItemHooks.getTalker) m_MerchantId = g_JMItemHooks.getTalker();
    // The trades name the buyer by the player's own role.
    const CRole* role = JMItemRole();
    m_MerchantKind = role ? static_cast<int32_t>(role->m_Handle) : 0;
    if (CJM* accessory = JMDesk().GetJM(kShopRowAccessoryWindow)) accessory->Show(0, 0);
    JMSetFocusMode(0);
}

int CJMShop::OnLButtonUp(int, int x, int y) {
    CRoleData* record = JMItemRecord();
    if (!record) return 1;
    TrackPointer(x, y);
    if (m_pUnder) {
        const int id = m_pUnder->m_RowId;
        if (id == kShopRowClose) {
            Show(0, 0);
            return 1;
        }
        if (id == kShopRowBuyAtOnce || id == kShopRowSelling) {
            // Clicking the pressed toggle releases it; clicking the other toggle switches to it.
            SetMode(m_Mode == id ? -1 : id);
            return 1;
        }
    }
    if (m_HoverCell < 0) return 1;
    // With an item on the cursor, a click on any cell sells that item; otherwise the hovered stock
    // item is bought after asking.
    if (PropRec* cursor = record->GetCursorItem())
        Sell(cursor);
    else
        RequestBuy(StockItem(m_HoverCell), 0);
    return 1;
}

int CJMShop::OnRButtonUp(int, int x, int y) {
    CRoleData* record = JMItemRecord();
    m_HoverCell = CellAt(x, y);
    // Ignored while the cursor holds an item; otherwise the hovered stock item is bought without a
    // question.
    if (!record || m_HoverCell < 0 || record->GetCursorItem()) return 1;
    RequestBuy(StockItem(m_HoverCell), 1);
    return 1;
}

void CJMShop::RequestBuy(const PropRec* item, int direct) {
    if (!item) return;
    // Three lines: text 46, the item's name, then text 25 with the price. snprintf cuts anything
    // past 512 bytes.
    char text[512];
    std::snprintf(text, sizeof text, "%s\n%s\n%s:%d", UiText(46).c_str(), JMItemName(item), UiText(25).c_str(),
                  static_cast<int>(GetPropPrice(item)));
    // The purchase is by cell, not by the item passed in, which only fills the text.
    m_PendingCell = m_HoverCell;
    // Asks only when buy-at-once is off, the purchase is not direct and a popup exists; otherwise
    // it buys at once.
    if (m_Mode != kShopRowBuyAtOnce && !direct && g_JMPopup) {
        plat::Point p{};
        plat::GetCursorPos(&p);
        g_JMPopup->Open(this, text, p.x, p.y);
    } else {
        OnConfirm();
    }
    if (m_Mode == kShopRowSelling) SetMode(-1);
}

void CJMShop::OnConfirm() {
    CMerchantMng* merchants = JMMerchants();
    // Without a manager the result is 0, so text 47 is shown. A positive result shows nothing.
    const int result = merchants ? merchants->BuyFromMerchant(m_MerchantId, static_cast<uint32_t>(m_MerchantKind),
                                                              m_PendingCell)
                                 : 0;
    if (result <= 0) ShowResult(result);
    JMSyncCursor(JMItemRecord());
}

void CJMShop::Sell(PropRec* item) {
    if (!item) return;
    // An item priced 0 or less is not offered to the merchant; notice text 77 is shown instead.
    if (item->m_Price > 0) {
        CMerchantMng* merchants = JMMerchants();
        const int result =
            merchants ? merchants->SellToMerchant(m_MerchantId, static_cast<uint32_t>(m_MerchantKind), item) : 0;
        // Only a result of 1 stays silent.
        if (result != 1) ShowResult(result);
    } else if (g_JMNotice) {
        g_JMNotice->SplitAndAddMessage(UiText(77).c_str(), 0);
    }
    JMSyncCursor(JMItemRecord());
    if (m_Mode == kShopRowBuyAtOnce) SetMode(-1);
}

void CJMShop::ShowResult(int code) { JMShowResult(code != 0 ? 49 : 47); }

void CJMShop::Update() {
    if (m_HoverCell >= 0 && m_Hovered) {
        int x = 0, y = 0;
        CellPos(m_HoverCell, &x, &y);
        // Mode 1 descriptions, 10 pixels above the cell's origin.
        JMPostDescription(StockItem(m_HoverCell), 1, x, y - 10);
    }
    CJM::Update();
}

int CJMShop::Draw(CSurface* surface) {
    if (!CJM::Draw(surface)) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    DrawCellItems(surface, [this](int i) { return StockItem(i); });
    // Only the two mode toggles get a tip, passed the position -10000, -10000.
    if (m_pUnder && m_pUnder->IsShown() && (m_pUnder->m_RowId == kShopRowBuyAtOnce || m_pUnder->m_RowId == kShopRowSelling)) {
        const int tip = m_pUnder->Col(16);
        if (tip != kJMNone) DrawTip(surface, UiText(tip), -10000, -10000, 1);
    }
    if (CRoleData* record = JMItemRecord()) {
        // The shop shows the record's bank money text, with a $Y prefix.
        const std::string text = std::string("$Y") + record->GetBankMoneyText();
        DrawMoneyText(surface, text);
    }
    return 1;
}
