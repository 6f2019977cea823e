#pragma once
// Row 86: a merchant's stock of 50 cells that a talk opens. The player buys
// (a left click asks first unless toggle 87 is pressed; a right click buys
// at once) and sells the cursor item, or any bag item while toggle 88 (the
// selling mode) is pressed. Closing it ends the talk.
#include <cstdint>

#include "ui/items/item_view.h"

class PropRec;

class CJMShop : public CJMCellPanel {
public:
    CJMShop();
    ~CJMShop() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    void OnConfirm() override;

    // -1, 87 or 88; the toggle of the mode shows pressed.
    void SetMode(int mode);
    void RequestBuy(const PropRec* item, int direct);
    void Sell(PropRec* item);
    // Text 49 for a refusal code other than 0, text 47 (money) for 0.
    void ShowResult(int code);
    // The stock item of a cell, null when empty or no merchant.
    PropRec* StockItem(int cell) const;

    int32_t m_MerchantId = -1;
    int32_t m_PendingCell = -1;
    int32_t m_MerchantKind = 0;
    int32_t m_Mode = -1;
};

extern CJMShop* g_JMShop;
