#pragma once
// Row 180: the player's 50 storage slots (record slots 86..135) and the
// stored money, opened by a talk. Items go in and out through the mouse
// cursor; button 182 takes money out; closing it (181) ends the talk.
#include <cstdint>

#include "ui/framework/jm.h"

class CJMStorage : public CJM {
public:
    CJMStorage();
    ~CJMStorage() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;
    // Off the panel: nothing of it stays hovered.
    void OnMouseLeave() override {
        m_HoverCell = -1;
        m_pUnder = nullptr;
    }
    void OnConfirm() override;

    int CellAt(int x, int y) const;
    void CellPos(int cell, int* x, int* y) const;

    int32_t m_HoverCell = -1;
    CJM* m_pUnder = nullptr;
};

extern CJMStorage* g_JMStorage;
