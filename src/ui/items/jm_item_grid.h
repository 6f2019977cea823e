#pragma once
// Row 20: the bag. The 50 bag slots of the local player's record as a
// 10 x 5 grid of 24-pixel cells with icons and pile counts, the purse, and
// buttons to close it, open the equipment (23) and accessory (90) windows
// and drop or store money (22). Clicks pick items up onto the mouse cursor
// and put them down; a right click uses an item or sends it to the open
// exchange, storage or shop. Its item pictures also serve the mouse cursor.
#include <cstdint>

#include "gfx/anim.h"
#include "ui/framework/jm.h"

class PropRec;

constexpr int kJMCell = 24;
constexpr int kJMGridCols = 10;
constexpr int kJMGridCells = 50;

// Item i of a panel's column `col` (0 when missing).
int JMColItemOr0(const CJM& panel, int col, int i);
// The bag, shop and storage lay their cells alike: a grid of kJMGridCols
// columns of kJMCell pixels from item 1 of the panel's columns 5 and 6.
void JMGridCellPos(const CJM& panel, int cell, int* x, int* y);
// The cell under (x, y), -1 for none.
int JMGridCellAt(const CJM& panel, int x, int y);

class CJMItemGrid : public CJM {
public:
    CJMItemGrid();
    ~CJMItemGrid() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;
    // Off the panel: nothing of it stays hovered.
    void OnMouseLeave() override {
        m_HoverSlot = -1;
        m_pUnder = nullptr;
    }
    void OnConfirm() override;

    // The cell (0..49) under a screen point, -1 for none.
    int HitTest(int x, int y) const;
    // Top-left corner of a cell.
    void CellPos(int cell, int* x, int* y) const;
    // One item: the glint under items whose model column 12 is set, the
    // picture of model column 5, and the pile count when above 1.
    void DrawItemIcon(CSurface* surface, int x, int y, const PropRec* item, int mode, int level);
    // The player of item picture `index` (0 when out of range); null while
    // the pictures are not bound.
    CAnimPlayer* ItemPicture(int index) const;

    CAnimRes m_Glint;
    CAnimRes m_ItemPics;
    int32_t m_HoverSlot = -1;
    CJM* m_pUnder = nullptr;
};

// The glint frame of an item: the animation's frame plus the item's phase,
// within the frame count (0 without frames).
int GlintFrame(int current, int phase, int frameCount);

extern CJMItemGrid* g_JMItemGrid;
