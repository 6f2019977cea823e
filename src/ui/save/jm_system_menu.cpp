/*
 * Drives the in-game menu panel. Init adds the three buttons as children. Mouse moves track which
 * button is under the cursor and highlight it, and a button release resumes, opens the settings
 * panel, or saves and asks the game for the title state. Escape closes the menu on its first new
 * press and marks the key held. Showing or hiding also sets the panel's focus with the desk, and
 * hiding clears any highlight left on the hovered button.
 */
#include "ui/save/jm_system_menu.h"

#include <string>

#include "core/key_state.h"
#include "core/log.h"
#include "platform/input.h"
#include "roles/save/save_mgr.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"

namespace {

constexpr int kMenuButtonResume = 46, kMenuButtonSaveQuit = 48, kMenuButtonSettings = 49;
constexpr int kMenuRowSettings = 170;
constexpr int kMenuRowPopup = 85;
constexpr int kMenuStateTitle = 2;
constexpr int kMenuTextOk = 48;

// Only buttons carry a highlight. A null child or a child that is not a button makes dynamic_cast
// yield null, and it is passed over.
void MenuSetHover(CJM* c, int on) {
    if (auto* b = dynamic_cast<CJMButton*>(c)) b->SetHighlight(on);
}

} // namespace

int CJMSystemMenu::Init(int rowId) {
    CJM::Init(rowId);
    for (int id : {kMenuButtonResume, kMenuButtonSaveQuit, kMenuButtonSettings}) AddChild(id);
    return 1;
}

void CJMSystemMenu::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    // When the menu is hidden, the last hovered button loses its highlight, so it does not come
    // back lit the next time the menu opens.
    if (!m_Shown) {
        MenuSetHover(m_pHovered, 0);
        m_pHovered = nullptr;
    }
    JMDesk().SetFocusPanel(this, m_Shown);
}

void CJMSystemMenu::Update() {
    CJM::Update();
    if (!g_KeyState.IsNewPress(plat::VK_ESCAPE)) return;
    // Marked held, so the manager does not open the menu again on this press.
    g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
    Show(0, 0);
}

int CJMSystemMenu::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    return 1;
}

// The highlight follows the child under the cursor. The old child is switched off before the new
// one is switched on, and nothing changes while the same child, or still none, is under it.
int CJMSystemMenu::OnMouseMove(int, int, int) {
    CJM* now = FindChildAt();
    if (now == m_pHovered) return 1;
    MenuSetHover(m_pHovered, 0);
    m_pHovered = now;
    MenuSetHover(now, 1);
    return 1;
}

int CJMSystemMenu::SaveAndQuit() {
    // The role comes from the hook when one is set; otherwise null is handed to Save.
    CGameObj* role = g_JMHooks.playerRole ? g_JMHooks.playerRole() : nullptr;
    if (g_SaveMgr.Save(role)) {
        if (g_JMHooks.requestState) g_JMHooks.requestState(kMenuStateTitle);
        return 1;
    }
    // The game goes on, so nothing of it is lost.
    const std::string reason = g_SaveMgr.LastError().empty() ? "no player role" : g_SaveMgr.LastError();
    WriteLog(kLogFile, ("CJMSystemMenu: save failed: " + reason + "\n").c_str());
    Show(0, 0);
    if (auto* popup = dynamic_cast<CJMPopup*>(JMDesk().GetJM(kMenuRowPopup))) {
        popup->SetChoices(kMenuTextOk, -1, 255, 255, 80);
        // The player reads the file and its fault in Chinese; "没有角色"
        // (no role) when there was nothing to save.
        const std::string shown = g_SaveMgr.LastError().empty() ? "\xC3\xBB\xD3\xD0\xBD\xC7\xC9\xAB" : g_SaveMgr.LastErrorShown();
        const std::string text = UiText(kTextSaveFailed) + "\n" + shown;
        // The box opens centred on the screen.
        popup->Open(this, text.c_str(), JMDesk().ScreenWidth() / 2, JMDesk().ScreenHeight() / 2);
    }
    // 0 tells the caller the player stays in the game.
    return 0;
}

int CJMSystemMenu::OnLButtonUp(int, int, int) {
    CJM* child = FindChildAt();
    if (!child) return 1;
    switch (child->m_RowId) {
    case kMenuButtonSaveQuit: SaveAndQuit(); break;
    case kMenuButtonResume: Show(0, 0); break;
    case kMenuButtonSettings:
        // The settings panel opens only when the desk has that row; the menu closes either way.
        if (CJM* settings = JMDesk().GetJM(kMenuRowSettings)) settings->Show(1, 0);
        Show(0, 0);
        break;
    default: break;
    }
    return 1;
}
