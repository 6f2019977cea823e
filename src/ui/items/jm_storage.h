#pragma once
// Row 180: the player's 50 storage slots (record slots 86..135) and the
// stored money, opened by a talk. Items go in and out through the mouse
// cursor; button 182 takes money out; closing it (181) ends the talk.
#include <cstdint>

#include "ui/items/item_view.h"

class CJMStorage : public CJMCellPanel {
public:
    CJMStorage();
    ~CJMStorage() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    void OnConfirm() override;
};

extern CJMStorage* g_JMStorage;
