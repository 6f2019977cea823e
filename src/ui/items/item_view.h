#pragma once
// What the item panels share below the bag: the cell layout of the bag,
// shop and storage grids, and the bag's item pictures, which the other
// item panels, the head-up display, the journal and the mouse cursor draw
// with. The bag opens the shop, storage and exchange, so they reach its
// pictures only through this; the bag installs itself when it is made.
#include <cstdint>
#include <string>

#include "ui/framework/jm.h"

class CAnimPlayer;
class CSurface;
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

class CJMItemPictures {
public:
    // One item: the glint under items whose model column 12 is set, the
    // picture of model column 5, and the pile count when above 1.
    virtual void DrawItemIcon(CSurface* surface, int x, int y, const PropRec* item, int mode, int level) = 0;
    // The player of item picture `index` (0 when out of range); null while
    // the pictures are not bound.
    virtual CAnimPlayer* ItemPicture(int index) const = 0;

protected:
    ~CJMItemPictures() = default;
};

// The bag made last (null when there is none).
inline CJMItemPictures* g_pJMItemPictures = nullptr;

// A panel of item cells laid as above (the bag, the shop's stock, the
// storage): the cell and the control under the pointer.
class CJMCellPanel : public CJM {
public:
    int OnMouseMove(int flags, int x, int y) override;
    // Off the panel: nothing of it stays hovered.
    void OnMouseLeave() override {
        m_HoverCell = -1;
        m_pUnder = nullptr;
    }

    // The cell (0..49) under a screen point, -1 for none.
    int CellAt(int x, int y) const { return JMGridCellAt(*this, x, y); }
    // Top-left corner of a cell.
    void CellPos(int cell, int* x, int* y) const { JMGridCellPos(*this, cell, x, y); }

    int32_t m_HoverCell = -1;
    CJM* m_pUnder = nullptr;

protected:
    // The control and the cell under (x, y) become the hovered ones.
    void TrackPointer(int x, int y);
    // The icons of the cells' items (itemOf(cell), null for an empty cell)
    // in the bag's pictures.
    template <class ItemOf>
    void DrawCellItems(CSurface* surface, ItemOf itemOf) {
        if (!g_pJMItemPictures) return;
        for (int i = 0; i < kJMGridCells; ++i)
            if (const PropRec* item = itemOf(i)) {
                int x = 0, y = 0;
                CellPos(i, &x, &y);
                g_pJMItemPictures->DrawItemIcon(surface, x, y, item, m_DrawMode, m_DrawLevel);
            }
    }
    // A money figure at item 2 of columns 5 and 6.
    void DrawMoneyText(CSurface* surface, const std::string& text);
};
