#pragma once
// What the item panels share below the bag: the cell layout of the bag,
// shop and storage grids, and the bag's item pictures, which the other
// item panels, the head-up display, the journal and the mouse cursor draw
// with. The bag opens the shop, storage and exchange, so they reach its
// pictures only through this; the bag installs itself when it is made.
#include <cstdint>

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
