/*
 * Lays out the shared item grid. Item 1 of the panel's columns 5 and 6 gives the origin offset,
 * and cells of kJMCell pixels follow in rows of kJMGridCols. Hit-testing scans every cell against
 * that layout.
 */
#include "ui/items/item_view.h"

int JMColItemOr0(const CJM& panel, int col, int i) {
    const int v = panel.ColItem(col, i);
    return v == kJMNone ? 0 : v;
}

// For example, cell 23 is column 3, row 2, so it sits 72 and 48 pixels past the origin.
void JMGridCellPos(const CJM& panel, int cell, int* x, int* y) {
    *x = panel.m_X + JMColItemOr0(panel, 5, 1) + (cell % kJMGridCols) * kJMCell;
    *y = panel.m_Y + JMColItemOr0(panel, 6, 1) + (cell / kJMGridCols) * kJMCell;
}

int JMGridCellAt(const CJM& panel, int x, int y) {
    // The scan is linear over all 50 cells, and a point in no cell gives -1.
    for (int i = 0; i < kJMGridCells; ++i) {
        int cx = 0, cy = 0;
        JMGridCellPos(panel, i, &cx, &cy);
        if (x >= cx && x < cx + kJMCell && y >= cy && y < cy + kJMCell) return i;
    }
    return -1;
}

int CJMCellPanel::OnMouseMove(int, int x, int y) {
    TrackPointer(x, y);
    return 1;
}

void CJMCellPanel::TrackPointer(int x, int y) {
    // Both are refreshed on every move, so the hovered control and cell follow the pointer.
    m_pUnder = FindChildAt();
    m_HoverCell = CellAt(x, y);
}

void CJMCellPanel::DrawMoneyText(CSurface* surface, const std::string& text) {
    DrawColorText(surface, m_X + JMColItemOr0(*this, 5, 2), m_Y + JMColItemOr0(*this, 6, 2), text, 0);
}
