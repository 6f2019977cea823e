/*
 * Keeps the panels' shared state for one desk: a table of panels by row id, the modal focus panel,
 * the hovered and pressed panels, the edit boxes that take keys, and the screen size with a
 * fallback. Constructing a desk makes it both the desk JMDesk() returns and the panels' owner, and
 * destroying it clears each of the two only while it still points at this desk. Panels register
 * under their row id and unregister before they go, so that none of the desk's pointers keeps a
 * panel that is gone. Taking the focus pauses the game through the hooks unless the panel's row
 * keeps the game running.
 */
#include "ui/framework/jm_desk.h"

#include <algorithm>

#include "core/key_state.h"
#include "platform/debug.h"
#include "ui/framework/jm_res.h"

CJMHooks g_JMHooks;

namespace {

CJMDesk* g_pJMDesk = nullptr;

// The panels that take the focus without pausing the game.
bool KeepsGameRunning(int rowId) { return rowId == 40 || rowId == 41 || rowId == 44 || rowId == 60; }

} // namespace

// Dereferences the pointer unchecked, so it may only be called while a desk exists.
CJMDesk& JMDesk() { return *g_pJMDesk; }

CJMDesk::CJMDesk() {
    m_IdMap.SetSize(kJMIdMapSize);
    g_pJMDesk = this;
    SetJMOwner(this);
}

CJMDesk::~CJMDesk() {
    if (JMOwner() == this) SetJMOwner(nullptr);
    if (g_pJMDesk == this) g_pJMDesk = nullptr;
}

int CJMDesk::ScreenWidth() const {
    const int w = g_JMHooks.screenWidth ? g_JMHooks.screenWidth() : 0;
    // No hook, or a hook answering 0 or less, falls back to the stored size, 640 by 480 unless
    // changed.
    return w > 0 ? w : m_ScreenW;
}

int CJMDesk::ScreenHeight() const {
    const int h = g_JMHooks.screenHeight ? g_JMHooks.screenHeight() : 0;
    return h > 0 ? h : m_ScreenH;
}

bool CJMDesk::Register(int rowId, CJM* panel) {
    if (rowId < 0 || rowId >= kJMIdMapSize) {
        JMLogLine("JMMDL row id " + std::to_string(rowId) + " lies outside 0-999, not registered\n");
        return false;
    }
    // SetAt keeps the first panel stored under an id.
    m_IdMap.SetAt(rowId, panel);
    return true;
}

void CJMDesk::Unregister(CJM* panel) {
    // The map entry is removed only when this panel holds it, since Register keeps the first panel
    // stored under an id and the slot may belong to another.
    if (panel->m_RowId >= 0 && panel->m_RowId < kJMIdMapSize && m_IdMap.GetAt(panel->m_RowId) == panel)
        m_IdMap.RemoveAt(panel->m_RowId);
    if (m_pFocus == panel) m_pFocus = nullptr;
    if (m_pHover == panel) m_pHover = nullptr;
    if (m_pPressed == panel) m_pPressed = nullptr;
    RemoveKeyWindow(panel);
    if (m_pKeyFocus == panel) m_pKeyFocus = nullptr;
}

CJM* CJMDesk::GetJM(int rowId) const {
    if (rowId < 0 || rowId >= m_IdMap.GetSize()) return nullptr;
    return static_cast<CJM*>(m_IdMap.GetAt(rowId));
}

void CJMDesk::SetFocusPanel(CJM* panel, int on) {
    if (!panel) return;
    if (on) {
        m_pFocus = panel;
        plat::DebugPrintf("JM focus %d\n", panel->m_RowId);
        if (m_pHover) {
            CJM* old = m_pHover;
            m_pHover = nullptr;
            old->OnMouseLeave();
        }
        if (!KeepsGameRunning(panel->m_RowId) && g_JMHooks.setPaused) g_JMHooks.setPaused(1);
        return;
    }
    // Only the panel holding the focus can release it; another panel closing leaves the focus and
    // the pause alone.
    if (m_pFocus != panel) return;
    g_KeyState.LatchDownKeys();
    m_pFocus = nullptr;
    plat::DebugPrintf("JM focus -\n");
    if (g_JMHooks.setPaused) g_JMHooks.setPaused(0);
}

void CJMDesk::AddKeyWindow(CJM* control) {
    // Adds a control at most once, so a second call for the same control changes nothing.
    if (std::find(m_KeyWindows.begin(), m_KeyWindows.end(), control) == m_KeyWindows.end())
        m_KeyWindows.push_back(control);
}

void CJMDesk::RemoveKeyWindow(CJM* control) {
    m_KeyWindows.erase(std::remove(m_KeyWindows.begin(), m_KeyWindows.end(), control), m_KeyWindows.end());
}
