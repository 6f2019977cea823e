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
#include "ui/items/item_view.h"

class PropRec;

class CJMItemGrid : public CJMCellPanel, public CJMItemPictures {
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
    void OnConfirm() override;

    // One item: the glint under items whose model column 12 is set, the
    // picture of model column 5, and the pile count when above 1.
    void DrawItemIcon(CSurface* surface, int x, int y, const PropRec* item, int mode, int level) override;
    // The player of item picture `index` (0 when out of range); null while
    // the pictures are not bound.
    CAnimPlayer* ItemPicture(int index) const override;

    CAnimRes m_Glint;
    CAnimRes m_ItemPics;
};

// The glint frame of an item: the animation's frame plus the item's phase,
// within the frame count (0 without frames).
int GlintFrame(int current, int phase, int frameCount);

extern CJMItemGrid* g_JMItemGrid;
