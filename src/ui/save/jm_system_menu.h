#pragma once
// Row 45: the in-game menu that Escape opens. Resume (46), save and quit
// to the title (48), settings (49). A save that fails keeps the player in
// the game: the reason goes to the log and into a pop-up box, and the
// menu closes so play goes on.
#include "ui/framework/jm.h"

class CJMSystemMenu : public CJM {
public:
    void Update() override;
    int Draw(CSurface* surface) override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;

    // Saves with the player's role and asks for the title; 1 when saved.
    int SaveAndQuit();

    CJM* m_pHovered = nullptr;
};

// Text of the pop-up after a failed save.
constexpr int kTextSaveFailed = 320;
// First line of the box after a failed load.
constexpr int kTextLoadFailed = 322;
