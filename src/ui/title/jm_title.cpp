/*
 * Runs the title screen's panels. The title menu lights the button under the mouse and, on
 * release, opens that button's panel through the desk and hides itself. The class choice plays
 * each portrait forward while it is hovered and hands the chosen class and portrait to the
 * new-game form. The credits scroller and the picture show draw over a cleared screen. Escape in
 * the class choice, scroller and picture show closes that panel and shows the title menu again;
 * the scroller does not bring the menu back during a game.
 */
#include "client/gesture/trail.h"
#include "ui/title/jm_title.h"

#include <cstdio>

#include "core/key_state.h"
#include "gfx/image.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "sound/sound_play.h"
#include "ui/framework/jm_desk.h"
#include "ui/title/jm_newgame.h"

CJMStartMenu* g_JMStartMenu = nullptr;
CJMTitleMenu* g_JMTitleMenu = nullptr;

namespace {

constexpr int kTitleRowTitle = 25;
constexpr int kTitleRowStartMenu = 26;
constexpr int kTitleRowScroller = 28;
constexpr int kTitleRowSaveList = 148;
constexpr int kTitleRowNewGame = 156;
constexpr int kTitleRowSlideShow = 166;
constexpr int kTitleRowSettings = 170;
constexpr int kTitleGameStateInGame = 3;
constexpr int kTitleGameStateShutdown = 4;

// A child whose column 2 starts with 3 is a lighting button; null is not.
bool IsHoverButton(const CJM* c) { return c && c->ColItem(2, 0) == 3; }

// Switches a picture to a sequence; restarts it when asked or when it
// changes.
void SetSeq(CJM* c, int seq, bool restart) {
    // A null panel or an out-of-range sequence changes nothing, so callers may pass whatever
    // ChildById returns.
    if (!c || seq < 0 || seq >= c->m_Pic.m_SeqCount) return;
    if (seq != c->m_Pic.m_CurSeq) {
        c->m_Pic.m_CurSeq = seq;
        restart = true;
    }
    if (restart)
        if (CAnimPlayer* p = c->m_Pic.CurrentPlayer()) p->Start(false);
    c->TakeCurrentImage();
}

// Linear scan of the direct children only; null when no child has that row id.
CJM* ChildById(CJM* panel, int id) {
    for (CObjNode* n = panel->m_Children.Head(); n; n = n->Next())
        if (static_cast<CJM*>(n)->m_RowId == id) return static_cast<CJM*>(n);
    return nullptr;
}

void ShowPanel(int id, int shown) {
    if (CJM* p = JMDesk().GetJM(id)) p->Show(shown, 0);
}

// A newly pressed Escape, marked held so no other panel takes it too.
bool TakeEscape() {
    if (!g_KeyState.IsNewPress(plat::VK_ESCAPE)) return false;
    g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
    return true;
}

int PictureHeight(const CJM* c) {
    // Gives 0 without an image, so the scroller wraps as soon as its offset drops below 0.
    const CImage* img = c->m_pCurImage ? c->m_pCurImage->GetImage() : nullptr;
    return img ? img->m_Height : 0;
}

} // namespace

// ---------------------------------------------------------------- title menu

int CJMTitleMenu::Init(int rowId) {
    CJM::Init(rowId);
    // Child 167 is added before buttons 31-35; Show decides whether it is visible.
    AddChild(167);
    for (int id = 31; id <= 35; ++id) AddChild(id);
    return 1;
}

int CJMTitleMenu::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    char text[48];
    const double version = g_JMHooks.gameVersion ? g_JMHooks.gameVersion() : 0.0;
    // Without the version hook this reads "v 0.00"; it is drawn at x = width - 20, y = 2.
    std::snprintf(text, sizeof text, "v %.2f", version);
    DrawColorText(surface, m_Width - 20, 2, text, 1);
    return 1;
}

void CJMTitleMenu::Show(int shown, int mode) {
    // Only a real change between hidden and shown starts or stops the loop sound, so repeated Show
    // calls leave sound and hover alone.
    const bool change = (m_Shown != 0) != (shown != 0);
    // Cleared before the base Show, so a menu that was hidden during a choice takes clicks again
    // when it reopens.
    if (change && shown) m_PendingChoice = -1;
    CJM::Show(shown, mode);
    if (!change) return;
    if (shown) {
        PlayEffect(kSoundTitleLoop, 1, 100, 0);
        if (CJM* extra = ChildById(this, 167)) extra->Show(g_ProgressValue3 == 126 ? 1 : 0, 0);
        return;
    }
    // On hiding, the lit button goes back to sequence 0 and the hover is dropped, so the next
    // showing starts unlit.
    if (IsHoverButton(m_pHovered)) SetSeq(m_pHovered, 0, false);
    m_pHovered = nullptr;
    StopEffect(kSoundTitleLoop);
    g_TrailRenderer.Clear();
}

int CJMTitleMenu::OnMouseMove(int, int, int) {
    if (m_PendingChoice != -1) {
        m_pHovered = nullptr;
        return 1;
    }
    CJM* now = FindChildAt();
    if (IsHoverButton(m_pHovered) && m_pHovered != now) SetSeq(m_pHovered, 0, false);
    m_pHovered = now;
    // Only the move onto a button starts sequence 1 and the hover sound; later moves over it find
    // sequence 1 already set.
    if (IsHoverButton(now) && now->m_Pic.m_CurSeq != 1) {
        SetSeq(now, 1, true);
        PlayEffect(kSoundTitleHover, 0, 100, 0);
    }
    return 1;
}

int CJMTitleMenu::OnLButtonUp(int, int, int) {
    // A release over a non-button child, or over nothing, does nothing.
    if (IsHoverButton(m_pHovered)) Choose(m_pHovered->m_RowId);
    return 1;
}

void CJMTitleMenu::Choose(int id) {
    if (m_PendingChoice != -1) return;
    m_PendingChoice = id;
    // All five buttons return to sequence 0 before the panel changes; a button ChildById cannot
    // find is skipped by SetSeq.
    for (int b = 31; b <= 35; ++b) SetSeq(ChildById(this, b), 0, false);
    m_PendingChoice = -1;
    // Example: id 34 shows the save list (row 148) and then hides this menu; an unknown id only
    // hides it.
    switch (id) {
    case 31: ShowPanel(kTitleRowStartMenu, 1); break;
    case 32: ShowPanel(kTitleRowSettings, 1); break;
    case 33:
        // The menu stays up while the program closes down.
        if (g_JMHooks.requestState) g_JMHooks.requestState(kTitleGameStateShutdown);
        return;
    case 34: ShowPanel(kTitleRowSaveList, 1); break;
    case 35: ShowPanel(kTitleRowScroller, 1); break;
    case 167: ShowPanel(kTitleRowSlideShow, 1); break;
    default: break;
    }
    // Hiding runs Show's leaving branch, which stops the title loop and clears the gesture trail.
    Show(0, 0);
}

// ---------------------------------------------------------------- class choice

CJMStartMenu::CJMStartMenu() { g_JMStartMenu = this; }

// The global is cleared only while it still names this panel.
CJMStartMenu::~CJMStartMenu() {
    if (g_JMStartMenu == this) g_JMStartMenu = nullptr;
}

int CJMStartMenu::Init(int rowId) {
    CJM::Init(rowId);
    for (int id : {225, 226, 36, 37, 168}) AddChild(id);
    return 1;
}

void CJMStartMenu::Show(int shown, int mode) {
    const bool change = (m_Shown != 0) != (shown != 0);
    CJM::Show(shown, mode);
    // On each opening, child 226 is shown only when the second progress value is 126.
    if (change && shown)
        if (CJM* hidden = ChildById(this, 226)) hidden->Show(g_ProgressValue2 == 126 ? 1 : 0, 0);
}

void CJMStartMenu::Update() {
    // No child counts as under the mouse unless this panel or the desk has it hovered.
    CJM* under = m_Hovered || JMDesk().m_pHover == this ? FindChildAt() : nullptr;
    for (CObjNode* n = m_Children.Head(); n; n = n->Next()) {
        CJM* c = static_cast<CJM*>(n);
        CAnimPlayer* p = c->m_Pic.CurrentPlayer();
        if (!p) continue;
        // The child under the mouse plays forward and every other child plays backward, so a
        // portrait unwinds once the mouse leaves it.
        c->m_pCurImage = c == under ? p->Step() : p->StepBack();
    }
    CJM::Update();
    if (TakeEscape()) {
        Show(0, 0);
        ShowPanel(kTitleRowTitle, 1);
    }
}

int CJMStartMenu::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    return 1;
}

int CJMStartMenu::OnLButtonUp(int, int, int) {
    CJM* child = FindChildAt();
    // A release outside every child keeps the panel open.
    if (!child) return 1;
    m_ChosenClass = child->Col(19);
    PlayEffect(kSoundClassChosen, 0, 100, 0);
    // The form is shown first: its name box takes the default name only
    // while it is open.
    if (auto* form = dynamic_cast<CJMNewGame*>(JMDesk().GetJM(kTitleRowNewGame))) {
        form->Show(1, 0);
        // Column 3 gives the portrait's picture id (item 0) and sequence (item 1).
        form->SetPortrait(child->ColItem(3, 0), child->ColItem(3, 1));
    }
    // The class choice closes even when row 156 is not a new-game form.
    Show(0, 0);
    return 1;
}

// ---------------------------------------------------------------- scroller

void CJMScroller::Show(int shown, int mode) {
    const bool change = (m_Shown != 0) != (shown != 0);
    CJM::Show(shown, mode);
    // Each opening starts the picture 480 pixels below the panel's top.
    if (change && shown) m_Offset = 480;
}

void CJMScroller::Update() {
    // Moves one pixel up per update. Example: a picture 1000 high runs from 480 down to -1001,
    // then starts again at 480.
    --m_Offset;
    if (-m_Offset > PictureHeight(this)) m_Offset = 480;
    CJM::Update();
    if (TakeEscape()) {
        Show(0, 0);
        const int state = g_JMHooks.gameState ? g_JMHooks.gameState() : 0;
        // During a game (state 3), Escape only closes the scroller. Otherwise the title menu
        // returns, also when there is no state hook.
        if (state != kTitleGameStateInGame) ShowPanel(kTitleRowTitle, 1);
    }
}

int CJMScroller::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    if (surface) surface->FillAll(0);
    if (surface && m_pCurImage) m_pCurImage->Draw(surface, m_X, m_Y + m_Offset, m_DrawMode, m_DrawLevel, nullptr);
    DrawChildren(surface);
    return 1;
}

// ---------------------------------------------------------------- slide show

void CJMSlideShow::Show(int shown, int mode) {
    const bool change = (m_Shown != 0) != (shown != 0);
    CJM::Show(shown, mode);
    if (change && shown) {
        // Each opening starts from sequence 0, restarted from its first frame.
        m_Index = 0;
        SetSeq(this, 0, true);
    }
}

void CJMSlideShow::Go(int index) {
    // Stepping past the last sequence or before the first ends the show and returns to the title
    // menu.
    if (index < 0 || index >= m_Pic.m_SeqCount) {
        Show(0, 0);
        ShowPanel(kTitleRowTitle, 1);
        return;
    }
    m_Index = index;
    SetSeq(this, index, true);
}

void CJMSlideShow::Update() {
    CJM::Update();
    if (TakeEscape()) {
        Show(0, 0);
        ShowPanel(kTitleRowTitle, 1);
        return;
    }
    CAnimPlayer* p = m_Pic.CurrentPlayer();
    if (!p) {
        // A picture that did not load has nothing to show: back to the menu.
        Go(-1);
        return;
    }
    // A finished sequence moves on to the next one; otherwise the player advances one frame.
    if (p->IsAtEnd()) Go(m_Index + 1);
    else m_pCurImage = p->Step();
}

int CJMSlideShow::OnLButtonUp(int, int, int) {
    Go(m_Index + 1);
    return 1;
}

int CJMSlideShow::OnRButtonUp(int, int, int) {
    // A right-click on the first picture ends the show.
    Go(m_Index - 1);
    return 1;
}

int CJMSlideShow::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    if (surface) surface->FillAll(0);
    DrawPicture(surface);
    DrawChildren(surface);
    return 1;
}
