/*
 * Runs the attribute sheet panel. Init adds the close child and registers the panel as
 * g_JMAttribSheet. Each frame, Draw fetches the player's role and record through the character
 * links and renders ten label and value pairs, placed by items of columns 5 and 6. Showing the
 * sheet hides the row 125 panel and sets the view's focus mode to 1, and hiding it restores mode
 * 0. Escape or the close button hides it, but Escape leaves it open while the row 91 panel is
 * shown.
 */
#include "ui/character/jm_attrib_sheet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/client.h"
#include "client/painter.h"
#include "client/selection.h"
#include "core/key_state.h"
#include "platform/input.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "ui/character/character_links.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"

CJMAttribSheet* g_JMAttribSheet = nullptr;

namespace {

constexpr int kSheetRowClose = 93;
constexpr int kSheetRowAccessory = 91;
constexpr int kSheetRowCharPage = 125;
// Indexed by k - 1 from RowLabel, so row 1's label is text id 0 and row 10's is 70.
constexpr int kSheetLabels[10] = {0, 15, 16, 17, 19, 20, 66, 67, 69, 70};

// States that halve an attribute on the sheet.
constexpr int kSheetStateHalfAP = 64;
constexpr int kSheetStateHalfDP = 63;
constexpr int kSheetStateHalfRun = 62;

std::string SheetNum(int v) { return std::to_string(v); }
std::string SheetPair(int a, int b) { return std::to_string(a) + "/" + std::to_string(b); }
// Truncates toward zero, so a pool of 12.9 shows as 12.
int SheetTrunc(float v) { return static_cast<int>(v); }

}  // namespace

CJMAttribSheet::~CJMAttribSheet() {
    // Clears the global only when it still points here, so a sheet registered later keeps its
    // registration.
    if (g_JMAttribSheet == this) g_JMAttribSheet = nullptr;
}

int CJMAttribSheet::Init(int rowId) {
    CJM::Init(rowId);
    AddChild(kSheetRowClose);
    g_JMAttribSheet = this;
    return 1;
}

int CJMAttribSheet::RowLabel(int k) { return k >= 1 && k <= 10 ? kSheetLabels[k - 1] : -1; }

std::string CJMAttribSheet::RowValue(int k, CRole* role, const CRoleData* record) {
    // Any missing role or record, and any k outside 1-10, gives empty text.
    if (!role || !record) return "";
    switch (k) {
    case 1:
        return SheetNum(record->m_Level);
    case 2:
        return SheetPair(SheetTrunc(role->m_Hp), role->GetMaxHP());
    case 3:
        return SheetPair(SheetTrunc(role->m_Qi), role->GetMaxQi());
    case 4:
        return SheetPair(role->GetNu(), role->GetMaxNu());
    case 5:
        return SheetPair(SheetTrunc(role->m_St), role->GetMaxST());
    case 6:
        return SheetPair(role->GetExp(), role->GetNextLevelExp());
    case 7: {
        const int ap = role->GetAP();
        // Halving truncates, so an AP of 15 under state 64 shows as 7.
        return SheetNum(role->HasState(kSheetStateHalfAP) ? static_cast<int>(ap * 0.5) : ap);
    }
    case 8: {
        const int dp = role->GetDP();
        return SheetNum(role->HasState(kSheetStateHalfDP) ? static_cast<int>(dp * 0.5) : dp);
    }
    case 9:
        return SheetNum(role->GetHR());
    case 10: {
        int run = role->GetRunSpeed();
        // Unlike AP and DP, run speed never drops below 1 under halving: a speed of 1 gives 0.5,
        // truncated to 0, then raised to 1.
        if (role->HasState(kSheetStateHalfRun)) run = std::max(1, static_cast<int>(run * 0.5));
        return SheetNum(run);
    }
    default:
        return "";
    }
}

int CJMAttribSheet::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    CRole* role = CharPlayerRole();
    const CRoleData* record = CharPlayerRecord();
    // The picture and children are already drawn, so the empty frame still shows when no player is
    // known.
    if (!role || !record) return 1;
    for (int k = 1; k <= 10; ++k) {
        // Row k's label sits at item 2k-1 and its value at item 2k, so row 1 uses items 1 and 2
        // and row 10 uses items 19 and 20.
        const int li = 2 * k - 1, vi = 2 * k;
        DrawColorText(surface, m_X + ColItem(5, li), m_Y + ColItem(6, li), UiText(RowLabel(k)), 0);
        DrawColorText(surface, m_X + ColItem(5, vi), m_Y + ColItem(6, vi), RowValue(k, role, record), 0);
    }
    return 1;
}

int CJMAttribSheet::OnMouseMove(int, int, int) {
    // The hovered child is remembered here so the button-up handler can act on it.
    m_pHoverChild = FindChildAt();
    return 1;
}

int CJMAttribSheet::OnLButtonUp(int, int, int) {
    // Closes only when the button is released over the close child.
    if (m_pHoverChild && m_pHoverChild->m_RowId == kSheetRowClose) Show(0, 0);
    return 1;
}

void CJMAttribSheet::Update() {
    CJM::Update();
    if (!g_KeyState.IsNewPress(plat::VK_ESCAPE)) return;
    // Held, so the manager does not open the system menu on the same press.
    g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
    CJM* accessory = JMDesk().GetJM(kSheetRowAccessory);
    // While the row 91 panel is shown, Escape is still consumed, but the sheet stays open.
    if (!(accessory && accessory->IsShown())) Show(0, 0);
}

void CJMAttribSheet::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    // The base Show always runs; only the focus change needs a client with a viewport.
    if (!g_Client || !g_Client->m_pViewPort) return;
    if (m_Shown) {
        // Opening the sheet closes the row 125 panel, and the focus mode follows the shown state.
        if (CJM* page = JMDesk().GetJM(kSheetRowCharPage)) page->Show(0, 0);
        g_Client->m_pViewPort->SetFocusMode(1);
    } else {
        g_Client->m_pViewPort->SetFocusMode(0);
    }
}
