#pragma once
// The small panels of play: the hit-combo counter, the nearby enemy bars,
// the scene timer, the blank click-catcher and the death prompt.
#include <cstdint>
#include <vector>

#include "gfx/anim.h"
#include "ui/framework/jm.h"
#include "world/objects/handle_table.h"

class CRole;

// Row 0: the hit combo as digits, fading out once the combo breaks.
class CJMComboCounter : public CJM {
public:
    CJMComboCounter();
    ~CJMComboCounter() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;

    int32_t m_Count = 0;      // as shown on the hit counter, at most 99
    int32_t m_RawCount = 0;   // the hit counter's own value
    int32_t m_ShownCount = 0;
    int32_t m_Visible = 0;
    CAnimRes m_Anim[2];       // 458 (counts to 7), 459 (above 7)
    int32_t m_Cycle = 0;
    int32_t m_Fade = 0;

    // Burst i of resource r: the player of its sequence i, null when the
    // resource has fewer sequences.
    CAnimPlayer* Burst(int r, int i) const { return m_Anim[r].Player(i); }

private:
    void SetSeq(int seq);
};

// Row 2: portraits, health bars and names of up to six enemies near the
// player and of the player's followers.
class CJMNearbyBars : public CJM {
public:
    CJMNearbyBars();
    ~CJMNearbyBars() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;

    static constexpr int kSlots = 6;
    ObjHandle m_Handles[kSlots] = {};
    int32_t m_Used[kSlots] = {};
    int32_t m_Count = 0;
    CAnimRes m_Bars;

private:
    void DrawEntry(CSurface* surface, CRole* role, int x, int y, bool target);
};

// Row 57: seconds counting up (from 0) or down (to 0); stands still while
// the game is paused.
class CJMTimer : public CJM {
public:
    CJMTimer();
    ~CJMTimer() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    // Negative hides; 0 counts up; above 0 counts down.
    void SetTime(int32_t seconds);

    int32_t m_Seconds = 0;
    int32_t m_Frames = 0;
    int32_t m_CountingUp = 1;
};

// Row 58: takes every click under it and draws nothing.
class CJMBlank : public CJM {
public:
    int OnLButtonDown(int, int, int) override { return 1; }
    int OnLButtonUp(int, int, int) override { return 1; }
};

// Row 60: the death prompt. Escape asks the server to revive the player.
class CJMPrompt : public CJM {
public:
    // The revive request: packet 241 with byte 1 = 0.
    static std::vector<uint8_t> RevivePacket();
    void Update() override;
    int Draw(CSurface* surface) override;
    void Show(int shown, int mode) override;
};

extern CJMComboCounter* g_JMComboCounter;
extern CJMNearbyBars* g_JMNearbyBars;
extern CJMTimer* g_JMTimer;
