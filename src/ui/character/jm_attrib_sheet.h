#pragma once
// Row 92: the attribute sheet. Ten label and value pairs (level, the four
// pools, experience and four attributes) for the player's role; while it is
// open the view keeps the hero in the left quarter, clear of the sheet.
#include "ui/framework/jm.h"

class CRole;
class CRoleData;

class CJMAttribSheet : public CJM {
public:
    ~CJMAttribSheet() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;

    // The value text of row k (1-10) for the role and record.
    static std::string RowValue(int k, CRole* role, const CRoleData* record);
    // The "Text.txt" id of row k's label.
    static int RowLabel(int k);
};

extern CJMAttribSheet* g_JMAttribSheet;
