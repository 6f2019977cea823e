/*
 * Keeps every panel in a list in creation order and passes the game's frame, draw, screen-size and
 * input calls on to them. CreatePanelsFrom loads the panel table and checks its rows before
 * creating any panel. It then creates the panels, records some of them in globals and hooks the
 * world's notices to them. Mouse handlers pick a target with GetTargetPanel from the real cursor
 * position; Route tracks the hovered panel, and left clicks also update the pressed button and the
 * keyboard focus that OnKey uses. ClearUp releases the panels and resets every pointer and hook
 * that CreatePanelsFrom set.
 */
#include "ui/panels/jm_mng.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/key_state.h"
#include "core/log.h"
#include "platform/debug.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "roles/role_hooks.h"
#include "ui/framework/jm_controls.h"
#include "world/scene/world_hooks.h"

CJMMng g_JMMng;

namespace {

constexpr int kRowSystemMenu = 45;
constexpr int kRowTalk = 40;

} // namespace

// ---------------------------------------------------------------- manager

// Shutdown clears the panels (ClearUp); at exit the libraries their
// pictures refer to may already be gone.
CJMMng::CJMMng() = default;
CJMMng::~CJMMng() = default;

// Stops at the first missing row: it writes one log line, shows a modal box and returns 0, so
// later rows are not checked. An empty list gives 1.
int CJMMng::CheckRows(const char* fileName, const std::vector<int>& rows) {
    for (int id : rows) {
        if (g_JMMdl.GetRow(id)) continue;
        char text[256];
        std::snprintf(text, sizeof text, "%s: no row %d (the panels need it)", fileName, id);
        JMLogLine(std::string(text) + "\n");
        // "<file>：缺少第 N 行，面板需要这一行。"
        char shown[256];
        std::snprintf(shown, sizeof shown, "%s" "\xA3\xBA\xC8\xB1\xC9\xD9\xB5\xDA " "%d" " \xD0\xD0\xA3\xAC\xC3\xE6\xB0\xE5\xD0\xE8\xD2\xAA\xD5\xE2\xD2\xBB\xD0\xD0\xA1\xA3", fileName, id);
        plat::MessageBox(shown, "", plat::MB_OK);
        return 0;
    }
    return 1;
}

int CJMMng::CreatePanels() { return CreatePanelsFrom(JMDefaultPanels(), JMRequiredControlRows()); }

int CJMMng::CreatePanelsFrom(const std::vector<JMPanelSpec>& panels, const std::vector<int>& otherRows) {
    // The table is cleared and reloaded on each call, before any panel exists.
    const std::string path = JMTablePath("JMMDL.txt");
    g_JMMdl.Clear();
    g_JMMdl.Load(path.c_str(), 1, 1, 1);
    m_IdMap.SetSize(kJMIdMapSize);
    std::vector<int> needed;
    for (const JMPanelSpec& p : panels) needed.push_back(p.rowId);
    needed.insert(needed.end(), otherRows.begin(), otherRows.end());
    // All rows are checked before the first panel is made, so a failure leaves the list empty.
    if (!CheckRows("JMMDL.txt", needed)) return 0;

    LoadJMFonts(JMTablePath("Font.txt"));
    g_JMFrameAnim.Bind(526);
    for (const JMPanelSpec& spec : panels) {
        CJM* panel = spec.make();
        AddTail(panel);
        panel->Init(spec.rowId);
        // A later panel of the same type would replace the earlier one in its global.
        if (auto* p = dynamic_cast<CJMLoading*>(panel)) g_JMLoading = p;
        if (auto* p = dynamic_cast<CJMSettings*>(panel)) g_JMSettings = p;
        if (auto* p = dynamic_cast<CJMTitleMenu*>(panel)) g_JMTitleMenu = p;
        if (auto* p = dynamic_cast<CJMPopup*>(panel)) g_JMPopup = p;
        if (auto* p = dynamic_cast<CJMNumberEntry*>(panel)) g_JMNumberEntry = p;
        if (auto* p = dynamic_cast<CJMMsgList*>(panel)) g_JMMsgList = p;
    }
    // The world's notices and floating texts reach the panels.
    g_WorldHooks.showNotice = [](const char* text) {
        // The lambdas read the globals when they are called, so a panel missing at start-up only
        // silences that hook.
        if (g_JMNotice) g_JMNotice->SplitAndAddMessage(text, 0);
    };
    g_WorldHooks.addFloatingLine = [](const char* text, int32_t x, int32_t y) {
        if (!g_JMMsgList) return 0;
        g_JMMsgList->AddMessageLine(text, x, y, 0, 0, 0);
        return 1;
    };
    plat::DebugPrintf("JM panels %d\n", GetCount());
    return 1;
}

void CJMMng::Update() {
    // Runs tail to head, so the last-created panel, which Draw puts on top, updates first. The
    // previous node is taken before Update, so the current panel can leave the list during its own
    // Update.
    for (CObjNode* n = Tail(); n;) {
        CObjNode* prev = n->Prev();
        CJM* p = static_cast<CJM*>(n);
        if (p->IsShown()) p->Update();
        n = prev;
    }
    CJM* hud = GetJM(kRowHud);
    // Escape opens the system menu only while the HUD is shown.
    if (hud && hud->IsShown() && g_KeyState.IsNewPress(plat::VK_ESCAPE) && !FocusKeepsEscape()) {
        if (CJM* menu = GetJM(kRowSystemMenu)) menu->Show(1, 0);
    }
    // Set after every update, so a click not yet taken stays visible only until the next frame.
    m_ClickTaken = 1;
}

// A modal panel still waiting for its answer (a purchase confirmation, the
// skill list while Shift holds its Escape back) keeps the system menu off:
// the menu would open over it, and closing the menu would free the focus and
// run the game again with the panel still open. The talk window takes its
// Escape itself, as it always has.
bool CJMMng::FocusKeepsEscape() const {
    return m_pFocus && m_pFocus->IsShown() && m_pFocus->m_RowId != kRowTalk;
}

void CJMMng::Draw(CSurface* surface) {
    // The HUD's underlay lies under every panel.
    if (auto* hud = dynamic_cast<CJMHud*>(GetJM(kRowHud)); hud && hud->IsShown()) hud->DrawUnderlay(surface);
    // Head to tail: later panels are drawn over earlier ones.
    for (CObjNode* n = Head(); n; n = n->Next()) static_cast<CJM*>(n)->Draw(surface);
}

int CJMMng::ReceiveMsg(int code, int width, int height) {
    WriteLog(kLogFile, "Begin CJMMng::ReceiveMsg\n");
    // 640 picks the base table and 800 or 1024 the other one; any other width reloads nothing but
    // is still forwarded.
    const char* file = width == 640 ? "JMMDL.txt" : (width == 800 || width == 1024) ? "JMMDL800.txt" : nullptr;
    if (code == 0 && width > 0 && height > 0) {
        m_ScreenW = width;
        m_ScreenH = height;
    }
    if (file) {
        // Read the new table aside first: a file that does not load would
        // leave the panels' row pointers on an empty table.
        const std::string path = JMTablePath(file);
        CTxtFile raw;
        // At least two rows are required before the table is rebuilt from the loaded file.
        if (JMFileOpens(path) && raw.Load(path.c_str()) && raw.GetRowCount() > 1) {
            g_JMMdl.Build(raw, 1, 1, 0);
        } else {
            JMLogLine(std::string("CJMMng::ReceiveMsg: ") + file + " does not load, the panel table stays\n");
        }
    }
    for (CObjNode* n = Head(); n; n = n->Next()) static_cast<CJM*>(n)->ReceiveMsg(code, width, height);
    WriteLog(kLogFile, "End CJMMng::ReceiveMsg\n");
    return 1;
}

void CJMMng::ShowAll(int value) {
    for (CObjNode* n = Head(); n; n = n->Next()) {
        CJM* p = static_cast<CJM*>(n);
        // With -1, each panel whose column 12 is 1 is shown and every other panel is hidden.
        if (value == -1) p->Show(p->Col(12) == 1, 0);
        else p->Show(value, 0);
    }
}

CJM* CJMMng::GetTargetPanel(int x, int y) {
    // A focused panel takes every mouse event, wherever the cursor is.
    if (m_pFocus) return m_pFocus;
    CJM* hud = GetJM(kRowHud);
    if (hud && hud->IsShown()) {
        const int hw = hud->m_Width, sh = ScreenHeight();
        // The HUD's bottom-right 100×100 corner: with a HUD width of 800 and a screen height of
        // 600 it covers x 700-799 and y 500-599.
        if (x >= hw - 100 && x <= hw - 1 && y >= sh - 100 && y <= sh - 1) return hud;
    }
    for (CObjNode* n = Tail(); n; n = n->Prev()) {
        CJM* p = static_cast<CJM*>(n);
        // Only panels whose column 13 is 1 can be hit; the search runs from the topmost panel
        // down.
        if (p->ColItem(13, 0) != 1) continue;
        const CGameRect r = p->GetHitRect();
        if (x >= r.x && x <= r.x + r.width - 1 && y >= r.y && y <= r.y + r.height - 1 && p->IsShown()) return p;
    }
    return nullptr;
}

void CJMMng::Route(CJM* target) {
    if (target == m_pHover) return;
    CJM* old = m_pHover;
    m_pHover = target;
    // Leave goes only to the old panel and only when the target changes, after the new hover is
    // stored.
    if (old) old->OnMouseLeave();
}

namespace {
// Panels are hit-tested with the platform cursor position, while handlers still receive the
// event's own coordinates.
plat::Point CursorPos() {
    plat::Point p{};
    plat::GetCursorPos(&p);
    return p;
}
} // namespace

int CJMMng::OnLButtonDown(int flags, int x, int y) {
    const plat::Point c = CursorPos();
    CJM* target = GetTargetPanel(c.x, c.y);
    Route(target);
    // Stays 0 when no panel is hit.
    m_ClickTaken = 0;
    if (!target) return 0;
    target->OnLButtonDown(flags, x, y);
    if (m_pHover) {
        CJM* child = m_pHover->FindChildAt();
        // A child with its own window, such as an edit box, takes the keyboard focus.
        if (child && child->GetWindowHandle() != 0) m_pKeyFocus = child;
        // Control type 6 buttons show as pressed until the button is released; an earlier pressed
        // button is released first.
        if (child && child->ColItem(2, 0) == 6) {
            if (auto* b = dynamic_cast<CJMButton*>(child)) {
                if (auto* old = dynamic_cast<CJMButton*>(m_pPressed)) old->SetState(0, 0);
                m_pPressed = b;
                b->SetState(1, 0);
            }
        }
    }
    m_ClickTaken = 1;
    return 1;
}

int CJMMng::OnLButtonUp(int flags, int x, int y) {
    const plat::Point c = CursorPos();
    CJM* target = GetTargetPanel(c.x, c.y);
    Route(target);
    if (target) target->OnLButtonUp(flags, x, y);
    // Released even when the release happens over no panel.
    if (auto* b = dynamic_cast<CJMButton*>(m_pPressed)) b->SetState(0, 0);
    m_pPressed = nullptr;
    return target ? 1 : 0;
}

int CJMMng::OnRButtonDown(int flags, int x, int y) {
    const plat::Point c = CursorPos();
    CJM* target = GetTargetPanel(c.x, c.y);
    Route(target);
    if (!target) return 0;
    target->OnRButtonDown(flags, x, y);
    return 1;
}

int CJMMng::OnRButtonUp(int flags, int x, int y) {
    const plat::Point c = CursorPos();
    CJM* target = GetTargetPanel(c.x, c.y);
    Route(target);
    if (!target) return 0;
    target->OnRButtonUp(flags, x, y);
    return 1;
}

int CJMMng::OnMouseMove(int flags, int x, int y) {
    const plat::Point c = CursorPos();
    CJM* target = GetTargetPanel(c.x, c.y);
    Route(target);
    if (!target) return 0;
    target->OnMouseMove(flags, x, y);
    return 1;
}

int CJMMng::OnKey(uint32_t message, uint32_t wParam, uint32_t lParam, intptr_t* extra) {
    // Only the edit box with the keyboard focus: a form's other edits must
    // not take the same key.
    CJM* c = m_pKeyFocus;
    // The focused control must also be in the key-window list; the return value is 1 whether or
    // not a control received the key.
    if (c && std::find(m_KeyWindows.begin(), m_KeyWindows.end(), c) != m_KeyWindows.end() && c->GetWindowHandle() != 0)
        c->OnWindowMessage(message, wParam, lParam, extra);
    return 1;
}

int CJMMng::ClearUp() {
    // Each panel is released before the list drops it.
    for (CObjNode* n = Head(); n; n = n->Next()) static_cast<CJM*>(n)->Release();
    RemoveAll();
    for (auto& f : g_JMFonts) f.reset();
    g_JMFrameAnim.Release();
    m_KeyWindows.clear();
    m_pFocus = m_pHover = m_pPressed = m_pKeyFocus = nullptr;
    m_IdMap.RemoveAll();
    g_JMLoading = nullptr;
    g_JMSettings = nullptr;
    g_JMTitleMenu = nullptr;
    g_JMPopup = nullptr;
    g_JMNumberEntry = nullptr;
    g_JMNotice = nullptr;
    g_JMMsgList = nullptr;
    // Unhooked so the world's notices no longer reach panels that are gone.
    g_WorldHooks.showNotice = nullptr;
    g_WorldHooks.addFloatingLine = nullptr;
    return 1;
}

void CJMMng::CloseSceneJM() {
    if (g_RoleHooks.setSceneChangeFlag) g_RoleHooks.setSceneChangeFlag(1);
    // Rows 24 and 19 are the message list and the notice panel; both are emptied on a scene
    // change.
    if (CJMMsgList* m = dynamic_cast<CJMMsgList*>(GetJM(24))) m->m_Records.clear();
    if (CJMNotice* n = dynamic_cast<CJMNotice*>(GetJM(19))) n->RemoveAll();
    // Hides the timer and the travel map.
    for (int id : {57, 103})
        if (CJM* p = GetJM(id)) p->Show(0, 0);
    if (g_JMMiniMap) g_JMMiniMap->SetActive(0);
}

void CJMMng::ResetQuestJM() {
    // Row 99 is the quest panel.
    if (CJM* p = GetJM(99)) p->Reset();
}

void CJMMng::LoadFonts() { LoadJMFonts(JMTablePath("Font.txt")); }

CJM* CJMMng::MakeControl(int kind) { return CreateJMControl(kind); }
