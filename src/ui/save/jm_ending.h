#pragma once
// Row 219: the game-completion sequence. A trigger script shows it when the
// game is won: it saves the finished character, returns to the title, plays
// the ending narration the player's flags choose, the scrolling picture,
// and the closing messages, and unlocks the hardest difficulty for the
// rest of the run (the finished game's name, roles/save_mgr.h).
//
// Its steps span the change to the title state, whose entry hides every
// panel: without the player's role (the game is gone by then) an outside
// Show does nothing, so the sequence keeps running; the panel hides itself
// when it ends.
#include <cstdint>

#include "core/geometry.h"
#include "ui/framework/jm.h"

class CGameObj;

class CJMEnding : public CJM {
public:
    CJMEnding();
    ~CJMEnding() override;
    void Update() override;
    int Draw(CSurface* surface) override;
    void Show(int shown, int mode) override;
    void OnConfirm() override;
    void OnDecline() override;

    void Start(int step);

    int32_t m_Step = 100;
    // Logic ticks left before the title takes over.
    int32_t m_Countdown = 0;
    int32_t m_Difficulty = 0;
    int32_t m_TalkRow = 0;
    int32_t m_PictureAction = 0;

private:
    // The panel's own hide, whatever the game state.
    void Finish();
};

extern CJMEnding* g_JMEnding;

// Opens the scrolling text box (row 41) with the text of a talk row in
// `area` (mode 1) and shows picture `picture` with `action`. Installed by
// the talk panels; while unset the narration is left out.
extern void (*g_JMEndingNarration)(int talkRow, const CGameRect& area, int picture, int action);

// The ending a player's flags choose: talk row and picture action.
struct EndingChoice {
    int32_t talkRow;
    int32_t action;
};
EndingChoice ChooseEnding(int32_t own1, int32_t bq3);
