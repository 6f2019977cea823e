#pragma once
// Row 61: the exchange and combine panel. Seven slots (record slots 62..68)
// take items from the mouse cursor or the bag; the combine button (64) or
// Enter runs the record's recipes over them and shows the outcome.
#include <cstdint>
#include <memory>

#include "gfx/anim.h"
#include "ui/framework/jm.h"

class PropRec;

constexpr int kJMExchangeSlots = 7;

class CJMExchange : public CJM {
public:
    CJMExchange();
    ~CJMExchange() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;
    int OnLButtonUp(int flags, int x, int y) override;
    int OnRButtonUp(int flags, int x, int y) override;
    int OnMouseMove(int flags, int x, int y) override;
    void OnHide() override;
    void OnShow() override;

    // Combines the slots: -1 when no recipe matched (text 310), 0 on
    // success, 1 on failure (text 311); -2 when nothing ran.
    int Combine();

    // The slots as they were when the last combine began.
    std::unique_ptr<PropRec> m_Snapshot[kJMExchangeSlots];
    CAnimRes m_Anims[3];  // combining, success, failure
    int32_t m_Result = 0;
    int32_t m_Countdown = 0;
    int32_t m_ChangedSlot = -1;
    CJM* m_pUnder = nullptr;

private:
    bool Running(int i) const;
};

extern CJMExchange* g_JMExchange;
