#pragma once
// Row 18: the one-line text entry of the game screen. Enter opens it (the
// head-up display's key) and Enter closes it; a plain line becomes a
// centre-screen notice, a line starting with a backquote is a command:
// two words switch on the hidden developer flags, and with either flag on
// every backquote line runs as a trigger action string in the player's
// scene.
#include <cstdint>

#include "ui/framework/jm.h"

class CJMEdit;

// The word of the second hidden flag.
constexpr const char* kHiddenFlag2Word = "Mirthovalendrask";
// The "Text.txt" row whose text is the word of the first hidden flag.
constexpr int kHiddenFlag1TextRow = 326;
// The edit box's row.
constexpr int kInputEditRow = 158;

class CJMInputLine : public CJM {
public:
    CJMInputLine();
    ~CJMInputLine() override;

    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnWindowMessage(uint32_t msg, uint32_t wParam, uint32_t lParam, intptr_t* extra) override;
    void SetPos(int x, int y) override;

    void Submit();
    CJMEdit* Edit() const { return m_pEdit; }

    int32_t m_JustShown = 0;

private:
    CJMEdit* m_pEdit = nullptr;
};

extern CJMInputLine* g_JMInputLine;
