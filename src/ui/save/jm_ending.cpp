/*
 * Drives the game-completion panel as a step machine held in m_Step. Start(step) does a step's
 * entry work, and Update polls for the condition that ends it. The popup's OnConfirm and OnDecline
 * drive the last two steps. Step -1 saves and asks for the title state, step 0 opens the
 * narration, step 1 the scroller, and steps 2 and 3 the closing popups. The helpers find panels on
 * the desk by row id.
 */
#include "ui/save/jm_ending.h"

#include <string>

#include "core/key_state.h"
#include "core/log.h"
#include "gfx/surface.h"
#include "platform/debug.h"
#include "roles/record/role_data.h"
#include "roles/save/save_mgr.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/title/jm_settings.h"
#include "world/objects/game_obj.h"
#include "world/scene/scene_hooks.h"

CJMEnding* g_JMEnding = nullptr;
void (*g_JMEndingNarration)(int, const CGameRect&, int, int) = nullptr;

namespace {

constexpr int kEndRowTitle = 25, kEndRowStartMenu = 26, kEndRowScroller = 28, kEndRowChoice = 41, kEndRowPopup = 85;
constexpr int kEndStateTitle = 2;
constexpr int kEndPictureEnding = 1447;
constexpr int kEndTextThanks = 319, kEndTextUnlocked = 318, kEndTextOk = 48;

CGameObj* EndPlayerRole() { return g_JMHooks.playerRole ? g_JMHooks.playerRole() : nullptr; }

void EndShowPanel(int id, int shown) {
    if (CJM* p = JMDesk().GetJM(id)) p->Show(shown, 0);
}

bool EndPanelShown(int id) {
    CJM* p = JMDesk().GetJM(id);
    return p && p->IsShown();
}

int32_t EndFlagOf(CRoleData* record, const char* name) {
    const RoleFlag* f = record ? record->FindFlagQuiet(name) : nullptr;
    return f ? f->m_Value : 0;
}

} // namespace

// OWN1 at 100 wins over everything; otherwise 3BQ3 not at 100 gives row 128, action 5. Example:
// OWN1 50 and 3BQ3 100 give row 127, action 4.
EndingChoice ChooseEnding(int32_t own1, int32_t bq3) {
    if (own1 == 100) return {126, 3};
    if (bq3 != 100) return {128, 5};
    return {127, 4};
}

CJMEnding::CJMEnding() { g_JMEnding = this; }

CJMEnding::~CJMEnding() {
    if (g_JMEnding == this) g_JMEnding = nullptr;
}

void CJMEnding::Show(int shown, int mode) {
    if (!EndPlayerRole()) return;
    const bool change = (m_Shown != 0) != (shown != 0);
    CJM::Show(shown, mode);
    if (!change) return;
    if (m_Shown) {
        Start(-1);
        JMDesk().SetFocusPanel(this, 1);
    } else {
        JMDesk().SetFocusPanel(this, 0);
    }
}

// Calls the base Show directly, because the override does nothing once the player's role is gone.
void CJMEnding::Finish() {
    CJM::Show(0, 0);
    JMDesk().SetFocusPanel(this, 0);
}

void CJMEnding::Start(int step) {
    m_Step = step;
    switch (step) {
    case -1: {
        CGameObj* role = EndPlayerRole();
        CRoleData* record = role && g_SceneHooks.getRecord ? g_SceneHooks.getRecord(role->m_DataId) : nullptr;
        const EndingChoice c = ChooseEnding(EndFlagOf(record, "OWN1"), EndFlagOf(record, "3BQ3"));
        m_TalkRow = c.talkRow;
        m_PictureAction = c.action;
        g_ProgressValue1 = 1;
        // A failed save is only logged, and the sequence still goes on to the title.
        if (!g_SaveMgr.Save(role))
            WriteLog(kLogFile, ("CJMEnding: save failed: " + g_SaveMgr.LastError() + "\n").c_str());
        m_Difficulty = g_SaveMgr.m_Difficulty;
        g_CompletedSaveName = g_SaveMgr.m_SaveName;
        if (g_JMHooks.requestState) g_JMHooks.requestState(kEndStateTitle);
        // Update decrements this count each tick and passes on the fifth, when it reaches 0.
        m_Countdown = 5;
        g_KeyState.LatchDownKeys();
        break;
    }
    case 0: {
        const int w = JMDesk().ScreenWidth(), h = JMDesk().ScreenHeight();
        // A 640 by 320 box centred along the bottom of the screen; on 800 by 600 it is (80, 280,
        // 640, 320).
        const CGameRect area{(w - 640) / 2, h - 320, 640, 320};
        if (g_JMEndingNarration) g_JMEndingNarration(m_TalkRow, area, kEndPictureEnding, m_PictureAction);
        else plat::DebugPrintf("ending: no narration box, talk row %d left out\n", static_cast<int>(m_TalkRow));
        break;
    }
    case 1:
        EndShowPanel(kEndRowTitle, 0);
        EndShowPanel(kEndRowScroller, 1);
        break;
    case 2:
        // A game finished at difficulty 3 skips both closing messages and goes straight to the
        // title.
        if (m_Difficulty == 3) {
            Finish();
            EndShowPanel(kEndRowTitle, 1);
            break;
        }
        EndShowPanel(kEndRowTitle, 0);
        if (auto* popup = dynamic_cast<CJMPopup*>(JMDesk().GetJM(kEndRowPopup)))
            popup->Open(this, UiText(kEndTextThanks).c_str(), JMDesk().ScreenWidth() / 2, JMDesk().ScreenHeight() / 2);
        break;
    case 3:
        if (auto* popup = dynamic_cast<CJMPopup*>(JMDesk().GetJM(kEndRowPopup))) {
            popup->Reset();
            popup->SetChoices(kEndTextOk, -1, 255, 255, 80);
            popup->Open(this, UiText(kEndTextUnlocked).c_str(), JMDesk().ScreenWidth() / 2, JMDesk().ScreenHeight() / 2);
        }
        break;
    default: break;
    }
}

void CJMEnding::Update() {
    CJM::Update();
    switch (m_Step) {
    case -1:
        // Counted in logic ticks.
        if (--m_Countdown >= 1) break;
        EndShowPanel(kEndRowTitle, 0);
        // After the countdown the title row is hidden on every tick until the game state reports
        // the title.
        if (g_JMHooks.gameState && g_JMHooks.gameState() == kEndStateTitle) Start(0);
        break;
    case 0:
        // Without a narration hook row 41 is never opened by this panel, so the scroller step
        // follows on the next tick.
        if (!EndPanelShown(kEndRowChoice)) Start(1);
        break;
    case 1:
        if (!EndPanelShown(kEndRowScroller)) Start(2);
        break;
    default: break;
    }
}

void CJMEnding::OnConfirm() {
    if (m_Step == 2) {
        Start(3);
    } else if (m_Step == 3) {
        Finish();
        EndShowPanel(kEndRowStartMenu, 1);
    }
}

void CJMEnding::OnDecline() {
    Finish();
    EndShowPanel(kEndRowTitle, 1);
}

int CJMEnding::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    // During the save step and the two messages the whole surface is filled with 0 over the
    // picture just drawn.
    if (surface && (m_Step == -1 || m_Step == 2 || m_Step == 3)) surface->FillAll(0);
    return 1;
}
