/*
 * Shows a pop-up list of the player's skill groups so the player can pick the left or right mouse
 * skill. Open rebuilds the entries from the role's skill row, in mode 0 adds belt item slots, lays
 * them out in bands, and takes input focus. Mouse moves keep m_pHovered, a pointer into m_Entries.
 * A left click armed after the opening tick chooses the hovered entry, and Close hands its id to
 * g_pSkillBar. While the list is shown, Update closes it on Escape and binds letter hotkeys to the
 * entry under the cursor.
 */
#include "ui/hud/jm_skill_list.h"

#include <algorithm>
#include <cstdlib>

#include "core/key_state.h"
#include "core/strings.h"
#include "core/txt_table.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/hud/skill_bar.h"

CJMSkillList* g_JMSkillList = nullptr;

// The only keys the list binds, and the only ones it draws as a hotkey letter on an icon.
const char kSkillListLetters[18] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O',
                                    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L'};

namespace {

constexpr int kListRowCharPage = 125;
constexpr int kListBands = 5;

bool IsListLetterKey(int32_t key) {
    return std::find(std::begin(kSkillListLetters), std::end(kSkillListLetters), key) != std::end(kSkillListLetters);
}

// Bounds are inclusive, so an entry at x 100 with width 32 covers x 100 to 131.
bool EntryContains(const SkillListEntry& e, int x, int y) {
    return x >= e.x && x <= e.x + e.width - 1 && y >= e.y && y <= e.y + e.height - 1;
}

} // namespace

CJMSkillList::CJMSkillList() { g_JMSkillList = this; }

// A learnt skill is described from its row; a group not learnt as a row
// (a class's own skill) has only its "Skill.gop" record, whose text
// reference is the group's name. Item slots have no tooltip.
std::string CJMSkillList::TipText(const SkillListEntry& e) const {
    std::string text;
    if (e.id < 0) return text;
    const CRoleData* record = JMPlayerRecord();
    if (const CTxtRow* row = record ? record->GetLearnedSkillRow(e.id) : nullptr) {
        BuildSkillDescription(row, &text, 1);
    } else if (const CSkillGopDef* g = g_SkillGopTable.GetAt(e.id)) {
        uint8_t field[kSkillTextFieldSize];
        g->TextField(field);
        FormatTextRef(&text, field);
    }
    return text;
}

CJMSkillList::~CJMSkillList() {
    m_Entries.clear();
    // The global is cleared only if it still points at this list, so a newer list keeps it.
    if (g_JMSkillList == this) g_JMSkillList = nullptr;
}

void CJMSkillList::Open(int mode) {
    Build(mode);
    Show(1, 0);
    // The opening tick: the click that opened the list does not choose.
    m_Free2 = JMDesk().TickCount();
    JMDesk().SetFocusPanel(this, 1);
}

void CJMSkillList::Build(int mode) {
    m_Entries.clear();
    // m_pHovered points into m_Entries, so it must be dropped when the vector is cleared.
    m_pHovered = nullptr;
    // The selection's role stands for the client too: only a client's
    // selection set answers it.
    CRole* role = JMPlayerRole();
    const CTxtRow* row = role ? role->m_pSkillRow : nullptr;
    if (!row) return;
    // Column 1 holds the count, clamped to 0-200, and the group ids follow from column 2.
    const int n = std::clamp(row->GetInt(1), 0, 200);
    for (int i = 0; i < n; ++i) {
        if (!row->HasValue(2 + i)) continue;
        const int32_t g = row->GetInt(2 + i);
        // A level of -1 means the role has not learnt the group, so it is not listed.
        if (role->GetSkillLevel(g) == -1) continue;
        const CSkillGopDef* def = g_SkillGopTable.GetAt(g);
        // Only categories 0 and 1 are listed, and mode 1 (left skill) takes category 1 alone.
        if (!def || def->category >= 2 || (mode == 1 && def->category != 1)) continue;
        if (def->timeMs < 0 || def->timeMs > 4999) {
            plat::DebugPrintf("skill list: group %d has time %d outside 0-4999, not listed\n", g, def->timeMs);
            continue;
        }
        SkillListEntry e;
        e.id = g;
        e.icon = def->GetIcon();
        // The band is the time in whole seconds, so 2500 ms gives band 2; the 0-4999 check keeps
        // it within the five bands.
        e.row = def->timeMs / 1000;
        e.order = def->rowIndex;
        // A skill the role cannot use now is drawn with mode 4 and level 32.
        if (!CanRoleUseSkill(role, g)) {
            e.drawMode = 4;
            e.drawLevel = 32;
        }
        // Inserting before the first larger order keeps the list sorted, and equal orders stay in
        // build order.
        auto at = std::find_if(m_Entries.begin(), m_Entries.end(),
                               [&e](const SkillListEntry& o) { return o.order > e.order; });
        m_Entries.insert(at, e);
    }
    m_Mode = static_cast<uint32_t>(mode);
    if (mode == 0 && g_pSkillBar) {
        for (int s = 0; s < 4; ++s) {
            const HudShortcut* slot = g_pSkillBar->GetBeltSlot(s);
            if (!slot || slot->icon <= 0) continue;
            SkillListEntry e;
            // Belt slots 0-3 take ids -1 to -4 and draw picture sequence s, and order 10000 puts
            // them after every group.
            e.id = -1 - s;
            e.icon = s;
            e.order = 10000;
            m_Entries.push_back(e);
        }
    }
    // Each band that has entries takes one row, stacked upward from sh-102. With h 32 and sh 600,
    // the first row sits at y 466 and the next at 434. Mode 1 fills rows from x = w rightward, and
    // mode 0 fills them leftward from sw-2w.
    const int w = m_Width, h = m_Height;
    const int sw = JMDesk().ScreenWidth(), sh = JMDesk().ScreenHeight();
    int r = 0;
    for (int band = 0; band < kListBands; ++band) {
        int k = 0;
        for (SkillListEntry& e : m_Entries) {
            if (e.row != band) continue;
            if (k == 0) ++r;
            e.y = sh - 102 - h * r;
            e.width = w;
            e.height = h;
            e.x = mode == 1 ? w * (k + 1) : sw - 2 * w - w * k;
            ++k;
        }
    }
}

void CJMSkillList::Close() {
    // The choice is read before hiding the list; with nothing hovered the list closes without
    // choosing.
    const SkillListEntry* chosen = m_pHovered;
    const int32_t id = chosen ? chosen->id : 0;
    Show(0, 0);
    JMDesk().SetFocusPanel(this, 0);
    if (!chosen || !g_pSkillBar) return;
    // A mode 1 list sets the left skill, and any other mode sets the right one.
    if (m_Mode == 1) g_pSkillBar->SetLeftSkill(id);
    else g_pSkillBar->SetRightSkill(id);
}

void CJMSkillList::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    if (m_Shown) {
        if (CJM* page = JMDesk().GetJM(kListRowCharPage)) page->Show(0, 0);
    } else {
        // Hidden from outside (a new game state, a scene change): the list
        // must not keep the input.
        JMDesk().SetFocusPanel(this, 0);
    }
}

void CJMSkillList::OnHide() {
    CJM::OnHide();
    // The HUD draws its skill icons through this picture while the list is
    // hidden too: hiding must not take them off the bar.
    m_Pic.Rebind();
}

void CJMSkillList::DrawEntry(CSurface* surface, int32_t icon, int32_t id, int x, int y, int drawMode, int level,
                             int showKey, int mode) {
    int seq = icon;
    // An icon outside the picture's sequences falls back to sequence 0.
    if (seq < 0 || seq >= m_Pic.m_SeqCount) seq = 0;
    if (CAnimPlayer* p = m_Pic.Player(seq))
        if (CAnimFrame* f = p->FrameAt(0)) f->Draw(surface, x, y, drawMode, level, nullptr);
    if (!showKey || !g_pSkillBar) return;
    const HudHotkey* h = g_pSkillBar->FindHotkeyOfSkill(id);
    // The letter is drawn only when the skill's hotkey was bound in this list's mode.
    if (!h || h->kind != mode || !IsListLetterKey(h->key)) return;
    const char letter[2] = {static_cast<char>(h->key), 0};
    const plat::TextSize size = MeasureText(surface, letter);
    const uint32_t old = m_TextColor;
    SetTextColor(255, 255, 80);
    // The letter is right-aligned at the entry's right edge, and the text colour is restored
    // afterwards.
    DrawColorText(surface, x + m_Width - size.cx, y, letter, 0);
    m_TextColor = old;
}

int CJMSkillList::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    if (!JMPlayerRole() || !JMPlayerRecord()) return 1;
    for (const SkillListEntry& e : m_Entries)
        DrawEntry(surface, e.icon, e.id, e.x, e.y, e.drawMode, e.drawLevel, 1, static_cast<int>(m_Mode));
    if (m_pHovered) {
        const std::string text = TipText(*m_pHovered);
        // The lines as drawn: empty pieces between line feeds take no room.
        StringList pieces;
        SplitString(text.c_str(), '\n', pieces);
        // At least one line is counted, so the tip sits 25 pixels lower for each line of text.
        const int lines = std::max(1, static_cast<int>(pieces.size()));
        DrawTip(surface, text, m_pHovered->x + 22, m_pHovered->y + 25 * lines, 1);
    }
    return 1;
}

int CJMSkillList::OnMouseMove(int, int x, int y) {
    m_pHovered = nullptr;
    for (const SkillListEntry& e : m_Entries)
        if (EntryContains(e, x, y)) {
            m_pHovered = &e;
            break;
        }
    return 1;
}

int CJMSkillList::OnLButtonDown(int, int, int) {
    // A press within 5 ticks of opening does not arm the list, so the opening click cannot choose.
    if (std::abs(JMDesk().TickCount() - m_Free2) > 5) m_Armed = 1;
    return 1;
}

int CJMSkillList::OnLButtonUp(int flags, int x, int y) {
    if (!m_Armed) return 1;
    // Hover is recomputed at the release point, so releasing outside every entry closes the list
    // without a choice.
    OnMouseMove(flags, x, y);
    Close();
    return 1;
}

void CJMSkillList::Update() {
    CJM::Update();
    if (!m_Shown) return;
    // While Ctrl or Shift is held, neither Escape nor the letter keys do anything.
    if (g_KeyState.IsDown(plat::VK_CONTROL) || g_KeyState.IsDown(plat::VK_SHIFT)) return;
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        Close();
        return;
    }
    // Only the first newly pressed letter in table order is handled each tick, and it is bound
    // with the list's mode as its kind.
    for (char letter : kSkillListLetters) {
        if (!g_KeyState.IsNewPress(letter)) continue;
        plat::Point c{};
        plat::GetCursorPos(&c);
        for (const SkillListEntry& e : m_Entries)
            if (EntryContains(e, c.x, c.y)) {
                if (g_pSkillBar) g_pSkillBar->SetHotkey(e.id, letter, static_cast<int32_t>(m_Mode));
                break;
            }
        // The loop stops after that letter even when no entry lies under the cursor.
        break;
    }
}
