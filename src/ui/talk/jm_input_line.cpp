/*
 * Handles the one-line entry. Init attaches the edit box child. Update toggles the line on each
 * new Enter press while no other panel holds focus. Show stretches the edit box across the screen
 * width and gives it key focus; hiding submits its text. Window messages reach the edit box only
 * while the line is shown. Submit empties the box and then sends the text either to the notice
 * panel or, for a backquote line, through the hidden-flag checks and the player's action hook.
 */
#include "ui/talk/jm_input_line.h"

#include <string>

#include "core/key_state.h"
#include "platform/debug.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/talk/talk_hooks.h"

CJMInputLine* g_JMInputLine = nullptr;

namespace {

constexpr int kEnter = 13;
constexpr char kBackquote = 96;

// Without the hooks a flag reads 0 and cannot be set.
int InputFlag(int which) { return g_TalkHooks.getHiddenFlag ? g_TalkHooks.getHiddenFlag(which) : 0; }

void InputSetFlag(int which) {
    if (g_TalkHooks.setHiddenFlag) g_TalkHooks.setHiddenFlag(which);
}

} // namespace

CJMInputLine::CJMInputLine() { g_JMInputLine = this; }

CJMInputLine::~CJMInputLine() {
    if (g_JMInputLine == this) g_JMInputLine = nullptr;
}

void CJMInputLine::Release() {
    m_pEdit = nullptr;
    CJM::Release();
}

int CJMInputLine::Init(int rowId) {
    m_pEdit = dynamic_cast<CJMEdit*>(AddChild(kInputEditRow));
    return CJM::Init(rowId);
}

// The line always keeps its row's own place; any requested position is ignored.
void CJMInputLine::SetPos(int, int) { CJM::SetPos(-1, -1); }

int CJMInputLine::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawChildren(surface);
    return 1;
}

int CJMInputLine::OnWindowMessage(uint32_t msg, uint32_t wParam, uint32_t lParam, intptr_t* extra) {
    if (!IsShown() || !m_pEdit) return 0;
    return m_pEdit->OnWindowMessage(msg, wParam, lParam, extra);
}

void CJMInputLine::Update() {
    CJM::Update();
    // While another panel holds focus, both the animation step and the Enter check are skipped.
    if (JMDesk().m_pFocus && JMDesk().m_pFocus != this) return;
    if (CAnimPlayer* p = m_Pic.CurrentPlayer()) m_pCurImage = p->StepLoop();
    // The update right after opening skips the Enter check, so an Enter press seen in the same
    // round as the opening does not close the line at once.
    if (m_JustShown) {
        m_JustShown = 0;
        return;
    }
    if (g_KeyState.IsNewPress(kEnter)) {
        // Held, so that no other panel takes the same press.
        g_KeyState.m_Held[kEnter] = 1;
        Show(m_Shown ? 0 : 1, -1);
    }
}

void CJMInputLine::Show(int shown, int mode) {
    const int was = m_Shown;
    CJM::Show(shown, mode);
    // Shown again while open (or hidden while closed): nothing changes.
    if (was == m_Shown) return;
    if (m_pEdit) m_pEdit->Show(shown, mode);
    // Closing submits the text before focus is given up.
    if (!m_Shown) {
        Submit();
        JMDesk().SetFocusPanel(this, 0);
        return;
    }
    JMDesk().SetFocusPanel(this, 1);
    if (m_pEdit) {
        m_pEdit->m_X = m_X;
        m_pEdit->m_Y = m_Y;
        m_pEdit->m_Width = JMDesk().ScreenWidth();
        m_pEdit->m_Height = m_Height;
        // The edit box takes the line's place and height and spans the full screen width.
        m_pEdit->SetWindowRect(m_X, m_Y, JMDesk().ScreenWidth(), m_Height);
        // The manager sends keys to this box alone while the line is open.
        JMDesk().m_pKeyFocus = m_pEdit;
    }
    m_JustShown = 1;
}

void CJMInputLine::Submit() {
    // The text is taken and the box emptied before anything runs, so the next opening starts empty
    // even when Submit returns early.
    std::string text = m_pEdit ? m_pEdit->Text() : std::string();
    if (m_pEdit) {
        m_pEdit->m_Text.clear();
        m_pEdit->m_SelStart = m_pEdit->m_SelEnd = 0;
    }
    if (text.empty()) return;
    // Every backquote is removed, not only the first: "`a`b" becomes "ab".
    if (text[0] == kBackquote) {
        std::string copy;
        for (char c : text)
            if (c != kBackquote) copy += c;
        int handled = 0;
        // A flag's word switches it on only while that flag is off, and the word itself then
        // counts as handled.
        if (!InputFlag(1) && TalkSameNoCase(copy, UiText(kHiddenFlag1TextRow))) {
            InputSetFlag(1);
            handled = 1;
        }
        if (!InputFlag(2) && TalkSameNoCase(copy, kHiddenFlag2Word)) {
            InputSetFlag(2);
            handled = 1;
        }
        // With either flag on, the line also goes to the action hook, including a word that has
        // just set a flag.
        if (InputFlag(1) || InputFlag(2)) {
            const int r = g_TalkHooks.runPlayerActions ? g_TalkHooks.runPlayerActions(copy.c_str()) : -1;
            if (r < 0) return;  // no player record: nothing at all
            // Any nonzero result marks the line handled. A result of 0 lets it fall through as a
            // notice.
            if (r != 0) handled = 1;
        }
        if (handled) return;
        // An unhandled command is shown without its backquotes.
        text = copy;
    }
    plat::DebugPrintf("notice: %s\n", text.c_str());
    if (g_JMNotice) g_JMNotice->SplitAndAddMessage(text.c_str(), 1);
}
