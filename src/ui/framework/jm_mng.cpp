/*
 * Runs the panel manager: it loads the panel table and the fonts, creates the panels in list
 * order, records the special ones in globals and routes mouse and key input to one panel at a
 * time. Update runs the shown panels from tail to head, then opens the system menu on Escape over
 * the HUD; Draw paints head to tail over the HUD's underlay. Mouse input goes to the focus panel
 * if there is one, otherwise to the HUD's corner or the last clickable panel under the cursor.
 * ClearUp has to run at shutdown, since the defaulted destructor calls no Release, and it also
 * unhooks the world hooks that reach the panels.
 */
#include "ui/framework/jm_mng.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/directories.h"
#include "core/key_state.h"
#include "core/log.h"
#include "core/pack_file.h"
#include "platform/debug.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "roles/role_hooks.h"
#include "ui/framework/jm_controls.h"
#include "world/scene/world_hooks.h"

CJMHooks g_JMHooks;
CJMMng g_JMMng;
CTxtTable g_JMMdl;
// One font per slot, made by LoadJMFonts or on first use by JMFont.
std::unique_ptr<plat::Font> g_JMFonts[kJMFontCount];
CAnimRes g_JMFrameAnim;

namespace {

constexpr int kRowSystemMenu = 45;
constexpr int kRowTalk = 40;

void LogLine(const std::string& line) {
    WriteLog(kLogFile, line.c_str());
    plat::OutputDebugString(line);
}

// Through the pack layer, as the table loader opens it.
bool FileOpens(const std::string& path) {
    CPackFile f;
    // Only an Open result of -2 counts as a file that does not open.
    const bool ok = f.Open(path.c_str(), "rb") != -2;
    f.Close();
    return ok;
}

std::string TablePath(const char* name) { return std::string(GetMbDirectory()) + name; }

// Points at 96 pixels per inch, rounded to the nearest pixel as MulDiv
// rounds (halves away from zero): 14 points are 19 pixels.
int PointsToPixels(int points) {
    // Integer division truncates toward zero, so adding or subtracting half of 72 rounds halves
    // away from zero: 14 × 96 = 1344, plus 36 is 1380, over 72 is 19; -14 gives -19. The 64-bit
    // product keeps large point sizes from overflowing before the clamp.
    const int64_t scaled = static_cast<int64_t>(points) * 96;
    const int64_t pixels = (scaled < 0 ? scaled - 36 : scaled + 36) / 72;
    return static_cast<int>(std::clamp<int64_t>(pixels, INT32_MIN, INT32_MAX));
}

// The panels that take the focus without pausing the game.
bool KeepsGameRunning(int rowId) { return rowId == 40 || rowId == 41 || rowId == 44 || rowId == 60; }

// Column 2 of a "Font.txt" row: the factor on the face's average width,
// 0 (or an empty cell) for the natural width. What is no number, or
// negative, keeps the natural width; the factor is held to 0.25-4 so a
// slip of the pen cannot make text a pixel or a screen wide.
constexpr float kMinWidthFactor = 0.25f, kMaxWidthFactor = 4.0f;
// Trailing spaces and carriage returns and leading spaces are trimmed; any other trailing text, a
// tab included, makes the cell no number. Examples: " 1.5\r" gives 1.5, "abc" or "-1" logs and
// gives 0, "10" logs and gives 4.
float FontWidthFactor(const CTxtRow* row, int rowNo) {
    const char* cell = row->GetString(2);
    if (!cell) return 0.0f;
    std::string text(cell);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    text.erase(0, start);
    if (text.empty()) return 0.0f;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    char line[160];
    if (end == text.c_str() || *end != 0 || !std::isfinite(value) || value < 0.0) {
        std::snprintf(line, sizeof line, "Font.txt row %d: width factor \"%.32s\" is no factor, using the natural width\n",
                      rowNo, text.c_str());
        LogLine(line);
        return 0.0f;
    }
    if (value == 0.0) return 0.0f;
    const float clamped = static_cast<float>(std::clamp(value, double(kMinWidthFactor), double(kMaxWidthFactor)));
    if (clamped != static_cast<float>(value)) {
        std::snprintf(line, sizeof line, "Font.txt row %d: width factor %g, using %g\n", rowNo, value, double(clamped));
        LogLine(line);
    }
    return clamped;
}

} // namespace

// ---------------------------------------------------------------- fonts

plat::Font* JMFont(int index) {
    // An index out of range falls back to slot 0, and an empty slot gets a height-12 font on first
    // use, so the answer is never null.
    if (index < 0 || index >= kJMFontCount) index = 0;
    if (!g_JMFonts[index]) g_JMFonts[index] = std::make_unique<plat::Font>(12, plat::FW_NORMAL, "");
    return g_JMFonts[index].get();
}

void LoadJMFonts(const std::string& path) {
    // All slots are emptied first, so fonts of an earlier load never mix with the new ones.
    for (auto& f : g_JMFonts) f.reset();
    CTxtTable table;
    // The table loader shows a box for a missing file; fonts are optional.
    if (FileOpens(path)) table.Load(path.c_str(), -1, 1, 1);
    // At most kJMFontCount rows are used; a missing or unopenable file gives no rows, and every
    // slot gets the default.
    const int rows = std::min(table.GetRowCount(), kJMFontCount);
    if (table.GetRowCount() > kJMFontCount)
        LogLine("Font.txt: " + std::to_string(table.GetRowCount()) + " fonts, only the first 6 are made\n");
    for (int i = 0; i < rows; ++i) {
        CTxtRow* row = table.GetRowAt(i);
        const int points = row->GetInt(1);
        // A missing size gives 12 pixels; other sizes are converted and held to 6-72 pixels, so 60
        // points, 80 pixels, are logged and made 72.
        int pixels = points == kJMNone ? 12 : PointsToPixels(points);
        if (pixels < 6 || pixels > 72) {
            const int clamped = std::clamp(pixels, 6, 72);
            char line[128];
            std::snprintf(line, sizeof line, "Font.txt row %d: size %d pixels, using %d\n", i + 1, pixels, clamped);
            LogLine(line);
            pixels = clamped;
        }
        const char* face = row->GetString(3);
        const float factor = FontWidthFactor(row, i + 1);
        int width = 0;
        // With a factor, a natural font of the face is made first to measure its average width:
        // average 7 and factor 1.5 give 10.5, rounded to width 11. Width 0 keeps the natural
        // width.
        if (factor > 0.0f) {
            const plat::Font natural(-pixels, plat::FW_NORMAL, face ? face : "");
            width = std::max(1, static_cast<int>(std::lround(natural.AverageCharWidth() * static_cast<double>(factor))));
        }
        g_JMFonts[i] = std::make_unique<plat::Font>(-pixels, plat::FW_NORMAL, face ? face : "", width);
    }
    if (rows < kJMFontCount)
        LogLine("Font.txt: " + std::to_string(rows) + " fonts, the other " + std::to_string(kJMFontCount - rows) +
                " are the default 12 pixels\n");
    // The slots past the table's rows get the default font.
    for (int i = rows; i < kJMFontCount; ++i) g_JMFonts[i] = std::make_unique<plat::Font>(-12, plat::FW_NORMAL, "");
}

// ---------------------------------------------------------------- manager

CJMMng::CJMMng() { m_IdMap.SetSize(kJMIdMapSize); }

// Shutdown clears the panels (ClearUp); at exit the libraries their
// pictures refer to may already be gone.
CJMMng::~CJMMng() = default;

int CJMMng::ScreenWidth() const {
    const int w = g_JMHooks.screenWidth ? g_JMHooks.screenWidth() : 0;
    // No hook, or a hook answering 0 or less, falls back to the size stored by ReceiveMsg, 640 by
    // 480 at first.
    return w > 0 ? w : m_ScreenW;
}

int CJMMng::ScreenHeight() const {
    const int h = g_JMHooks.screenHeight ? g_JMHooks.screenHeight() : 0;
    return h > 0 ? h : m_ScreenH;
}

bool CJMMng::Register(int rowId, CJM* panel) {
    if (rowId < 0 || rowId >= kJMIdMapSize) {
        LogLine("JMMDL row id " + std::to_string(rowId) + " lies outside 0-999, not registered\n");
        return false;
    }
    // SetAt keeps the first panel stored under an id.
    m_IdMap.SetAt(rowId, panel);
    return true;
}

void CJMMng::Unregister(CJM* panel) {
    // The map entry is removed only when this panel holds it, since Register keeps the first panel
    // stored under an id.
    if (panel->m_RowId >= 0 && panel->m_RowId < kJMIdMapSize && m_IdMap.GetAt(panel->m_RowId) == panel)
        m_IdMap.RemoveAt(panel->m_RowId);
    if (m_pFocus == panel) m_pFocus = nullptr;
    if (m_pHover == panel) m_pHover = nullptr;
    if (m_pPressed == panel) m_pPressed = nullptr;
    RemoveKeyWindow(panel);
    if (m_pKeyFocus == panel) m_pKeyFocus = nullptr;
}

CJM* CJMMng::GetJM(int rowId) const {
    if (rowId < 0 || rowId >= m_IdMap.GetSize()) return nullptr;
    return static_cast<CJM*>(m_IdMap.GetAt(rowId));
}

// Stops at the first missing row: it is logged and shown in a message box, and 0 makes
// CreatePanelsFrom create no panel.
int CJMMng::CheckRows(const char* fileName, const std::vector<int>& rows) {
    for (int id : rows) {
        if (g_JMMdl.GetRow(id)) continue;
        char text[256];
        std::snprintf(text, sizeof text, "%s: no row %d (the panels need it)", fileName, id);
        LogLine(std::string(text) + "\n");
        plat::MessageBox(text, "", plat::MB_OK);
        return 0;
    }
    return 1;
}

int CJMMng::CreatePanels() { return CreatePanelsFrom(JMDefaultPanels(), JMRequiredControlRows()); }

int CJMMng::CreatePanelsFrom(const std::vector<JMPanelSpec>& panels, const std::vector<int>& otherRows) {
    const std::string path = TablePath("JMMDL.txt");
    g_JMMdl.Clear();
    // The table is loaded before the rows are checked; fonts and the frame animation load only
    // once the check passes.
    g_JMMdl.Load(path.c_str(), 1, 1, 1);
    m_IdMap.SetSize(kJMIdMapSize);
    std::vector<int> needed;
    for (const JMPanelSpec& p : panels) needed.push_back(p.rowId);
    needed.insert(needed.end(), otherRows.begin(), otherRows.end());
    if (!CheckRows("JMMDL.txt", needed)) return 0;

    LoadJMFonts(TablePath("Font.txt"));
    g_JMFrameAnim.Bind(526);
    for (const JMPanelSpec& spec : panels) {
        CJM* panel = spec.make();
        // Each panel joins the list before its Init runs. List order is creation order: Draw goes
        // head first, so later panels draw on top, and hit testing goes tail first, so later
        // panels win.
        AddTail(panel);
        panel->Init(spec.rowId);
        if (auto* p = dynamic_cast<CJMLoading*>(panel)) g_JMLoading = p;
        if (auto* p = dynamic_cast<CJMSettings*>(panel)) g_JMSettings = p;
        if (auto* p = dynamic_cast<CJMTitleMenu*>(panel)) g_JMTitleMenu = p;
        if (auto* p = dynamic_cast<CJMPopup*>(panel)) g_JMPopup = p;
        if (auto* p = dynamic_cast<CJMNumberEntry*>(panel)) g_JMNumberEntry = p;
        if (auto* p = dynamic_cast<CJMMsgList*>(panel)) g_JMMsgList = p;
    }
    // The world's notices and floating texts reach the panels.
    g_WorldHooks.showNotice = [](const char* text) {
        if (g_JMNotice) g_JMNotice->SplitAndAddMessage(text, 0);
    };
    g_WorldHooks.addFloatingLine = [](const char* text, int32_t x, int32_t y) {
        if (!g_JMMsgList) return 0;
        // Floating lines do not follow a role, so the message list drops them at its next update.
        g_JMMsgList->AddMessageLine(text, x, y, 0, 0, 0);
        return 1;
    };
    plat::DebugPrintf("JM panels %d\n", GetCount());
    return 1;
}

void CJMMng::Update() {
    for (CObjNode* n = Tail(); n;) {
        // The previous node is taken before each update, so the walk goes on even if the updated
        // panel leaves the list.
        CObjNode* prev = n->Prev();
        CJM* p = static_cast<CJM*>(n);
        if (p->IsShown()) p->Update();
        n = prev;
    }
    CJM* hud = GetJM(kRowHud);
    // Escape opens the system menu only while the HUD is shown and no other modal panel keeps the
    // Escape.
    if (hud && hud->IsShown() && g_KeyState.IsNewPress(plat::VK_ESCAPE) && !FocusKeepsEscape()) {
        if (CJM* menu = GetJM(kRowSystemMenu)) menu->Show(1, 0);
    }
    // A press that found no panel leaves this 0 until here, which ClickTaken reports to the panels
    // meanwhile.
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
    for (CObjNode* n = Head(); n; n = n->Next()) static_cast<CJM*>(n)->Draw(surface);
}

int CJMMng::ReceiveMsg(int code, int width, int height) {
    WriteLog(kLogFile, "Begin CJMMng::ReceiveMsg\n");
    // Width 640 selects JMMDL.txt, 800 and 1024 select JMMDL800.txt; any other width keeps the
    // table and only passes the message on.
    const char* file = width == 640 ? "JMMDL.txt" : (width == 800 || width == 1024) ? "JMMDL800.txt" : nullptr;
    // Only code 0 with a positive size updates the fallback screen size.
    if (code == 0 && width > 0 && height > 0) {
        m_ScreenW = width;
        m_ScreenH = height;
    }
    if (file) {
        // Read the new table aside first: a file that does not load would
        // leave the panels' row pointers on an empty table.
        const std::string path = TablePath(file);
        CTxtFile raw;
        if (FileOpens(path) && raw.Load(path.c_str()) && raw.GetRowCount() > 1) {
            g_JMMdl.Build(raw, 1, 1, 0);
        } else {
            LogLine(std::string("CJMMng::ReceiveMsg: ") + file + " does not load, the panel table stays\n");
        }
    }
    // Every panel hears the message, shown or not, after the table has been rebuilt.
    for (CObjNode* n = Head(); n; n = n->Next()) static_cast<CJM*>(n)->ReceiveMsg(code, width, height);
    WriteLog(kLogFile, "End CJMMng::ReceiveMsg\n");
    return 1;
}

void CJMMng::ShowAll(int value) {
    for (CObjNode* n = Head(); n; n = n->Next()) {
        CJM* p = static_cast<CJM*>(n);
        // -1 restores each panel's start state from column 12 of its row: shown only when that
        // cell is 1.
        if (value == -1) p->Show(p->Col(12) == 1, 0);
        else p->Show(value, 0);
    }
}

void CJMMng::SetFocusPanel(CJM* panel, int on) {
    if (!panel) return;
    // Taking the focus replaces any earlier holder without telling it; the hovered panel is
    // dropped with OnMouseLeave, and the game pauses unless the row is one KeepsGameRunning lists.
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
    // Only the holder can release the focus, and releasing always unpauses, even for a row that
    // never paused the game.
    if (m_pFocus != panel) return;
    g_KeyState.LatchDownKeys();
    m_pFocus = nullptr;
    plat::DebugPrintf("JM focus -\n");
    if (g_JMHooks.setPaused) g_JMHooks.setPaused(0);
}

CJM* CJMMng::GetTargetPanel(int x, int y) {
    // A focus panel takes every click anywhere on screen, so a modal panel shuts the others out.
    if (m_pFocus) return m_pFocus;
    CJM* hud = GetJM(kRowHud);
    if (hud && hud->IsShown()) {
        const int hw = hud->m_Width, sh = ScreenHeight();
        // The HUD answers first in a 100-pixel square at the bottom right of its width and the
        // screen's height: with HUD width 640 and screen height 480, x 540-639 and y 380-479.
        if (x >= hw - 100 && x <= hw - 1 && y >= sh - 100 && y <= sh - 1) return hud;
    }
    for (CObjNode* n = Tail(); n; n = n->Prev()) {
        CJM* p = static_cast<CJM*>(n);
        // Only panels whose column 13 is 1 take the mouse; going from the tail, the last one in
        // the list wins where they overlap.
        if (p->ColItem(13, 0) != 1) continue;
        const CGameRect r = p->GetHitRect();
        if (x >= r.x && x <= r.x + r.width - 1 && y >= r.y && y <= r.y + r.height - 1 && p->IsShown()) return p;
    }
    return nullptr;
}

void CJMMng::Route(CJM* target) {
    // Only the hover target changes and the old one hears OnMouseLeave; the new one gets no enter
    // call here.
    if (target == m_pHover) return;
    CJM* old = m_pHover;
    m_pHover = target;
    if (old) old->OnMouseLeave();
}

namespace {
plat::Point CursorPos() {
    plat::Point p{};
    plat::GetCursorPos(&p);
    return p;
}
} // namespace

int CJMMng::OnLButtonDown(int flags, int x, int y) {
    // The panel is found from the platform's cursor position, while the given x and y are passed
    // on to it unchanged.
    const plat::Point c = CursorPos();
    CJM* target = GetTargetPanel(c.x, c.y);
    Route(target);
    // 0 while the press is handled; with no target it stays 0 until the next Update.
    m_ClickTaken = 0;
    if (!target) return 0;
    target->OnLButtonDown(flags, x, y);
    if (m_pHover) {
        CJM* child = m_pHover->FindChildAt();
        // A child with a window handle becomes the key focus; a child whose column 2 is 6 is shown
        // pressed, the previous pressed button being released first.
        if (child && child->GetWindowHandle() != 0) m_pKeyFocus = child;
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
    // A pressed button is released on button up, whether the cursor is still on it or not.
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
    // The key-focus control must also still be in the key-window list and have a window; the key
    // counts as handled either way.
    if (c && std::find(m_KeyWindows.begin(), m_KeyWindows.end(), c) != m_KeyWindows.end() && c->GetWindowHandle() != 0)
        c->OnWindowMessage(message, wParam, lParam, extra);
    return 1;
}

void CJMMng::AddKeyWindow(CJM* control) {
    // Adds a control at most once, so a control added twice is not listed twice.
    if (std::find(m_KeyWindows.begin(), m_KeyWindows.end(), control) == m_KeyWindows.end())
        m_KeyWindows.push_back(control);
}

void CJMMng::RemoveKeyWindow(CJM* control) {
    m_KeyWindows.erase(std::remove(m_KeyWindows.begin(), m_KeyWindows.end(), control), m_KeyWindows.end());
}

int CJMMng::ClearUp() {
    // Each panel is released before the list is emptied; then the fonts, the frame animation,
    // every pointer, the globals and the world hooks are dropped, so none of them keeps a released
    // panel.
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
    g_WorldHooks.showNotice = nullptr;
    g_WorldHooks.addFloatingLine = nullptr;
    return 1;
}

void CJMMng::CloseSceneJM() {
    if (g_RoleHooks.setSceneChangeFlag) g_RoleHooks.setSceneChangeFlag(1);
    // Rows 24 and 19 are the message list and the notices: both are emptied when the scene closes,
    // and the panels of rows 57 and 103 are hidden.
    if (CJMMsgList* m = dynamic_cast<CJMMsgList*>(GetJM(24))) m->m_Records.clear();
    if (CJMNotice* n = dynamic_cast<CJMNotice*>(GetJM(19))) n->RemoveAll();
    for (int id : {57, 103})
        if (CJM* p = GetJM(id)) p->Show(0, 0);
    if (g_JMMiniMap) g_JMMiniMap->SetActive(0);
}

void CJMMng::ResetQuestJM() {
    if (CJM* p = GetJM(99)) p->Reset();
}

// Reloads the fonts alone, keeping the panels and the panel table.
void CJMMng::LoadFonts() { LoadJMFonts(TablePath("Font.txt")); }
