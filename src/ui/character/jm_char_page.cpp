/*
 * Runs the character page with two tabs. The skill tab shows the skill tree slots, where clicking
 * a learnable slot spends points and learns the next rank. The shortcut tab lets the player build
 * the selected shortcut list from class skills and learned active skills and remove entries again.
 * Children take their offsets from items of columns 5 and 6, one set per tab, and are re-placed
 * whenever the tab, position, visibility or a message changes. Three flash pictures and an icon
 * picture are bound from column 19; FlashSlot and FlashGroup set a target child that Update
 * advances until the animation ends and Draw paints over it. The icon picture is registered as the
 * fallback for JMDrawSkillIcon for as long as the page lives.
 */
#include "ui/character/jm_char_page.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/painter.h"
#include "client/selection.h"
#include "core/key_state.h"
#include "core/txt_table.h"
#include "platform/input.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "ui/character/character_links.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "world/scene/world_sound.h"

CJMCharPage* g_JMCharPage = nullptr;

namespace {

// Rows of the two panels that opening the page closes.
constexpr int kPageRowItemGrid = 20;
constexpr int kPageRowGauges = 92;
constexpr int kPageHints = 20;
// Icon draw mode and level for greyed icons; the selected shortcut light uses the same mode at
// kPageSelectedLevel.
constexpr int kPageGreyMode = 4;
constexpr int kPageGreyLevel = 32;
constexpr int kPageSelectedLevel = 34;
constexpr int kPageFlashMode = 2;
// The slot flash hides the slot's icon for its first frames.
constexpr int kPageFlashHidesIcon = 6;

// "Player\Skill.txt" columns.
constexpr int kPageSkillBase = 2, kPageSkillGroup = 3, kPageSkillRelation = 5, kPageSkillPoints = 6,
              kPageSkillClass = 15, kPageSkillPassive = 18;

// Indices into m_Flash, in the same order as items 0-2 of column 19.
enum PageFlash { kPageHover = 0, kPageSlotFlash = 1, kPageGroupFlash = 2 };

plat::Point PageCursor() {
    // Zeroed first, so the point has a defined value even if the platform call leaves it
    // untouched.
    plat::Point p{};
    plat::GetCursorPos(&p);
    return p;
}

// Learned rows of a skill group.
int PageLearnedInGroup(const CRoleData* record, int group) {
    // Counts learned ids whose "Skill.txt" row has this group; ids with no row are skipped.
    int n = 0;
    for (int32_t id : record->m_LearnedSkills)
        if (const CTxtRow* r = g_PlayerSkillTable.GetRow(id); r && r->GetInt(kPageSkillGroup) == group) ++n;
    return n;
}

void PageDrawIconOf(CSurface* surface, int skillId, int x, int y, int mode, int level) {
    // Negative and unset ids draw nothing.
    if (skillId < 0 || skillId == kJMNone) return;
    JMDrawSkillIcon(surface, JMSkillIcon(skillId), skillId, x, y, mode, level);
}

}  // namespace

CJMCharPage::~CJMCharPage() {
    if (g_JMCharPage == this) g_JMCharPage = nullptr;
    // Unregistered unconditionally, because m_Icons goes away with the page and the fallback
    // drawing would otherwise use it.
    JMSetFallbackIconPicture(nullptr);
}

int CJMCharPage::Init(int rowId) {
    CJM::Init(rowId);
    AddChild(kRowClose);
    AddChild(kTabSkills);
    AddChild(kTabShortcuts);
    // Children: close, the two tabs, three class-skill buttons, kSlots tree slots and 20 hints,
    // all found later by row id.
    for (int i = 0; i < 3; ++i) AddChild(kRowClassSkill + i);
    for (int i = 0; i < kSlots; ++i) AddChild(kRowSlot + i);
    for (int i = 0; i < kPageHints; ++i) AddChild(kRowHint + i);
    // Items 0-2 of column 19 give the hover, slot and group flash pictures, and item 3 gives the
    // icon picture; unset items leave their picture unbound.
    for (int i = 0; i < 3; ++i)
        if (ColItem(19, i) != kJMNone) m_Flash[i].Bind(static_cast<uint32_t>(ColItem(19, i)));
    if (ColItem(19, 3) != kJMNone) m_Icons.Bind(static_cast<uint32_t>(ColItem(19, 3)));
    JMSetFallbackIconPicture(&m_Icons);
    g_JMCharPage = this;
    PlaceChildren();
    return 1;
}

void CJMCharPage::Release() {
    for (CAnimRes& f : m_Flash) f.Release();
    m_Icons.Release();
    // Targets are cleared along with the pictures so Update and Draw never step or paint a flash
    // whose picture is gone.
    m_pSlotFlash = m_pGroupFlash = nullptr;
    CJM::Release();
}

void CJMCharPage::OnShow() {
    CJM::OnShow();
    // Rebinds what OnHide released, so the pictures are held only while the page is shown.
    for (CAnimRes& f : m_Flash) f.Rebind();
    m_Icons.Rebind();
    PlaceChildren();
}

void CJMCharPage::OnHide() {
    CJM::OnHide();
    for (CAnimRes& f : m_Flash) f.Release();
    m_Icons.Release();
}

// Linear search of the children by row id; null when none matches.
CJM* CJMCharPage::Child(int rowId) const {
    for (CObjNode* n = m_Children.Head(); n; n = n->Next())
        if (static_cast<CJM*>(n)->m_RowId == rowId) return static_cast<CJM*>(n);
    return nullptr;
}

CJM* CJMCharPage::SlotButton(int i) const { return i >= 0 && i < kSlots ? Child(kRowSlot + i) : nullptr; }

// A slot button's column 19 names the tree slot it shows; when unset, button i shows tree slot i.
int CJMCharPage::TreeSlot(int i) const {
    const CJM* b = SlotButton(i);
    const int slot = b ? b->Col(19) : kJMNone;
    return slot == kJMNone ? i : slot;
}

// -1 for null or for any child outside the slot rows, which lets callers use one test for "not a
// slot".
int CJMCharPage::SlotIndex(const CJM* child) const {
    if (!child) return -1;
    const int i = child->m_RowId - kRowSlot;
    return i >= 0 && i < kSlots ? i : -1;
}

// Maps the class id to the hint group 0-4; any other class gets -1 and so shows no hints.
int CJMCharPage::ClassGroup(int classId) {
    switch (classId) {
    case 4:
        return 0;
    case 30:
        return 1;
    case 40:
        return 2;
    case 223:
        return 3;
    case 1:
        return 4;
    default:
        return -1;
    }
}

int CJMCharPage::ClassSkill(const CRoleData* record, int button) const {
    const CTxtRow* row = record ? record->m_pClassRow : nullptr;
    if (!row) return -1;
    // Button 0 reads column 32 item 0, button 1 column 33 item 0, and button 2 column 33 item 1;
    // an unset id or a missing class row gives -1.
    const int id = button == 0 ? row->GetIntItem(32, 0) : button == 1 ? row->GetIntItem(33, 0) : row->GetIntItem(33, 1);
    return id == kJMNone ? -1 : id;
}

// The grid is six cells wide from item 3 of columns 5 and 6, so cell 7 sits one cell right and one
// cell down from the grid origin.
int CJMCharPage::CellX(int i) const { return m_X + ColItem(5, 3) + (i % 6) * kCellW; }
int CJMCharPage::CellY(int i) const { return m_Y + ColItem(6, 3) + (i / 6) * kCellH; }

int CJMCharPage::HitTestShortcut(int x, int y) const {
    const std::vector<int32_t>& list = JMShortcutList(m_SelectedList);
    // Only the first 18 entries have a cell on the page.
    const int n = std::min<int>(static_cast<int>(list.size()), kGridCells);
    for (int i = 0; i < n; ++i) {
        const int cx = CellX(i), cy = CellY(i);
        // Bounds are inclusive over exactly kCellW by kCellH pixels, so neighbouring cells never
        // both match.
        if (x >= cx && x <= cx + kCellW - 1 && y >= cy && y <= cy + kCellH - 1) return i;
    }
    return -1;
}

void CJMCharPage::SetPos(int x, int y) {
    CJM::SetPos(x, y);
    PlaceChildren();
}

void CJMCharPage::PlaceChildren() {
    // A child's row holds its place on the skill tab (first item) and,
    // where it differs, on the shortcut tab (second item).
    for (CObjNode* n = m_Children.Head(); n; n = n->Next()) {
        CJM* c = static_cast<CJM*>(n);
        // The second placement is used only on the shortcut tab and only when both its x and y are
        // set; an unset offset counts as 0.
        const bool second = m_Tab == kTabShortcuts && c->ColItem(5, 1) != kJMNone && c->ColItem(6, 1) != kJMNone;
        const int dx = c->ColItem(5, second ? 1 : 0), dy = c->ColItem(6, second ? 1 : 0);
        c->SetPos(m_X + (dx == kJMNone ? 0 : dx), m_Y + (dy == kJMNone ? 0 : dy));
    }
}

void CJMCharPage::SelectTab(int tab) {
    // Any other tab value is ignored, and the current tab is kept.
    if (tab != kTabSkills && tab != kTabShortcuts) return;
    m_Tab = tab;
    if (auto* b = dynamic_cast<CJMButton*>(Child(kTabSkills))) b->SetState(tab == kTabSkills, 0);
    if (auto* b = dynamic_cast<CJMButton*>(Child(kTabShortcuts))) b->SetState(tab == kTabShortcuts, 0);
    // Restarts the page's own picture animation on every tab switch.
    if (CAnimPlayer* p = m_Pic.CurrentPlayer()) p->Start(false);
    PlaceChildren();
}

int CJMCharPage::ReceiveMsg(int msg, int a, int b) {
    CJM::ReceiveMsg(msg, a, b);
    if (m_Shown) PlaceChildren();
    return 1;
}

void CJMCharPage::Show(int shown, int mode) {
    // Repeating the current state does nothing, so the tab reset and the focus change happen only
    // on a real change.
    if (shown == m_Shown) return;
    CJM::Show(shown, mode);
    if (m_Shown) {
        // Opening clears any stale flash, closes the row 20 and row 92 panels, and always starts
        // on the skill tab.
        m_pSlotFlash = m_pGroupFlash = nullptr;
        for (int id : {kPageRowItemGrid, kPageRowGauges})
            if (CJM* p = JMDesk().GetJM(id)) p->Show(0, 0);
        SelectTab(kTabSkills);
    }
    // Focus mode is 1 while the page is open and 0 when it closes, as with the attribute sheet.
    if (g_Client && g_Client->m_pViewPort) g_Client->m_pViewPort->SetFocusMode(m_Shown ? 1 : 0);
}

void CJMCharPage::FlashSlot(CJM* child) {
    m_pSlotFlash = child;
    // A slot flash plays once from frame 0 together with its sound, at full effect percentage and
    // no pan.
    if (CAnimPlayer* p = m_Flash[kPageSlotFlash].Player(0)) p->Start(false);
    g_WorldSound.playEffect(kSoundSlot, 0, 100, 0);
}

void CJMCharPage::FlashGroup(CJM* child) {
    m_pGroupFlash = child;
    if (CAnimPlayer* p = m_Flash[kPageGroupFlash].Player(0)) p->Start(false);
    g_WorldSound.playEffect(kSoundGroup, 0, 100, 0);
}

// ---------------------------------------------------------------- input

int CJMCharPage::OnLButtonUp(int, int x, int y) {
    CJM* child = FindChildAt();
    const int id = child ? child->m_RowId : -1;
    // Closing and tab switching work even when no player record exists; every other click needs
    // one.
    if (id == kRowClose) {
        Show(0, 0);
        return 1;
    }
    if (id == kTabSkills || id == kTabShortcuts) {
        SelectTab(id);
        return 1;
    }
    CRoleData* record = CharPlayerRecord();
    if (!record) return 1;
    if (m_Tab == kTabSkills)
        ClickSkillTab(child, record);
    else
        ClickShortcutTab(child, record, x, y);
    return 1;
}

void CJMCharPage::ClickSkillTab(CJM* child, CRoleData* record) {
    const int i = SlotIndex(child);
    // Only the first kLearnSlots slot buttons can be learned; later slots ignore clicks on this
    // tab.
    if (i < 0 || i >= kLearnSlots) return;
    const CTxtRow* learned = nullptr;
    const CTxtRow* next = nullptr;
    // Fills the learned rank's row and the next rank's row for the tree slot the button shows.
    record->GetSkillSlotRows(&learned, &next, TreeSlot(i));
    if (!next || !record->CanLearnSkill(next)) return;
    // The group light for slot i is kRowLight + i / 3, so slots 3-5 share light 1.
    const int group = next->GetInt(kPageSkillGroup);
    const int before = PageLearnedInGroup(record, group);
    // The cost in column 6 is taken from the points here, after CanLearnSkill has accepted the
    // next rank.
    record->m_SkillPoints -= next->GetInt(kPageSkillPoints);
    record->LearnSkill(next, learned);
    // LearnSkill answers 3 for every learn; the group light flashes only
    // when this learn completed the group.
    if (before < 3 && PageLearnedInGroup(record, group) >= 3) FlashGroup(Child(kRowLight + i / 3));
    // The slot flash plays for every learn, whether or not the group completed.
    FlashSlot(child);
}

void CJMCharPage::AppendShortcut(int skillId) {
    if (skillId < 0 || skillId == kJMNone) return;
    std::vector<int32_t>& list = JMShortcutList(m_SelectedList);
    // A list holds at most kGridCells entries, and later additions are ignored; duplicate ids are
    // allowed.
    if (static_cast<int>(list.size()) >= kGridCells) return;
    list.push_back(skillId);
}

void CJMCharPage::ClickShortcutTab(CJM* child, CRoleData* record, int x, int y) {
    // A hit on a shown grid cell takes priority, so a left click there removes that entry even if
    // a button overlaps it.
    const int hit = HitTestShortcut(x, y);
    if (hit >= 0) {
        std::vector<int32_t>& list = JMShortcutList(m_SelectedList);
        list.erase(list.begin() + hit);
        return;
    }
    if (!child) return;
    const int id = child->m_RowId;
    // A light click selects which shortcut list is edited and records that choice as the page's
    // user value.
    if (id >= kRowLight && id < kRowLight + kShortcutLists) {
        m_SelectedList = id - kRowLight;
        SetUserValue(m_SelectedList);
        return;
    }
    if (id >= kRowClassSkill && id < kRowClassSkill + 3) {
        AppendShortcut(ClassSkill(record, id - kRowClassSkill));
        return;
    }
    const int i = SlotIndex(child);
    if (i < 0 || i >= kLearnSlots) return;
    const CTxtRow* learned = nullptr;
    record->GetSkillSlotRows(&learned, nullptr, TreeSlot(i));
    // Skills whose column 18 is -1 are not added; for the others the base id in column 2 is added.
    if (!learned || learned->GetInt(kPageSkillPassive) == -1) return;
    AppendShortcut(learned->GetInt(kPageSkillBase));
}

int CJMCharPage::OnRButtonUp(int, int x, int y) {
    // Right clicks do something only on the shortcut tab.
    if (m_Tab != kTabShortcuts) return 1;
    std::vector<int32_t>& list = JMShortcutList(m_SelectedList);
    const int hit = HitTestShortcut(x, y);
    if (hit >= 0) {
        list.erase(list.begin() + hit);
    } else if (!list.empty()) {
        // The last entry the page shows: entries past the 18th have no cell
        // and are not the player's to remove here.
        const size_t last = std::min(list.size(), static_cast<size_t>(kGridCells)) - 1;
        list.erase(list.begin() + static_cast<long>(last));
    }
    return 1;
}

// ---------------------------------------------------------------- tick

void CJMCharPage::Update() {
    CJM::Update();
    // Escape closes the page as it closes the sheet; held, so the manager
    // does not open the system menu on the same press.
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        Show(0, 0);
        return;
    }
    // A flash target is cleared once its player is missing or at the end, and otherwise advanced
    // one frame, so each slot or group flash runs once.
    const auto step = [this](int i, CJM** at) {
        if (!*at) return;
        CAnimPlayer* p = m_Flash[i].Player(0);
        if (!p || p->IsAtEnd())
            *at = nullptr;
        else
            p->Step();
    };
    step(kPageSlotFlash, &m_pSlotFlash);
    step(kPageGroupFlash, &m_pGroupFlash);
    // The hover flash loops on every tick, whether or not it is drawn.
    if (CAnimPlayer* p = m_Flash[kPageHover].Player(0)) p->StepLoop();
    CRoleData* record = CharPlayerRecord();
    if (!CharPlayerRole() || !record) return;
    ShowTooltip(record);
}

void CJMCharPage::ShowTooltip(CRoleData* record) {
    if (!g_JMMsgList) return;
    const plat::Point c = PageCursor();
    if (m_Tab == kTabShortcuts) {
        const int hit = HitTestShortcut(c.x, c.y);
        if (hit < 0) return;
        // hit is below min(size, 18), so the index is inside the list.
        const CTxtRow* row = record->GetLearnedSkillRow(JMShortcutList(m_SelectedList)[static_cast<size_t>(hit)]);
        std::string text;
        BuildSkillDescription(row, &text, 1);
        if (!text.empty()) g_JMMsgList->AddMessageLine(text.c_str(), CellX(hit) + kCellW / 2, CellY(hit), 0, 0, 0);
        return;
    }
    CJM* child = FindChildAt();
    if (!child) return;
    if (child->m_RowId >= kRowHint && child->m_RowId < kRowHint + kPageHints) {
        // A hint's tooltip is the UI text named by its column 16, centred above the hint.
        const std::string text = UiText(child->Col(16));
        if (!text.empty())
            g_JMMsgList->AddMessageLine(text.c_str(), child->m_X + child->m_Width / 2, child->m_Y, 0, 0, 0);
        return;
    }
    const int i = SlotIndex(child);
    if (i < 0) return;
    const CTxtRow* learned = nullptr;
    const CTxtRow* next = nullptr;
    record->GetSkillSlotRows(&learned, &next, TreeSlot(i));
    // Describes the next rank when there is one, otherwise the learned rank.
    const CTxtRow* row = next ? next : learned;
    if (!row) return;
    std::string named, plain;
    BuildSkillDescription(row, &named, 1);
    BuildSkillDescription(row, &plain, 0);
    // Builds the first line of the named description (all of it if it has no newline), then the
    // class text from column 15, then a line with text 108 and the point cost, a blank line, and
    // finally the plain description.
    std::string text = named.substr(0, named.find('\n')) + "\n";
    if (row->HasValue(kPageSkillClass)) text += UiText(row->GetInt(kPageSkillClass));
    char buf[160];
    std::snprintf(buf, sizeof buf, "\n%s: %d\n \n", UiText(108).c_str(), row->GetInt(kPageSkillPoints));
    text += buf;
    text += plain;
    g_JMMsgList->AddMessageLine(text.c_str(), child->m_X + child->m_Width / 2, child->m_Y, 0, 0, 0);
}

// ---------------------------------------------------------------- drawing

void CJMCharPage::DrawFlash(CSurface* surface, int i, CJM* at) {
    if (!at) return;
    // Painted at the target child's position in mode 2; no target means no flash.
    if (CAnimPlayer* p = m_Flash[i].Player(0)) p->Draw(surface, at->m_X, at->m_Y, kPageFlashMode, -1, nullptr);
}

int CJMCharPage::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    CRoleData* record = CharPlayerRecord();
    if (!record) return 1;
    // The four hints of the class's group, on the skill tab only.
    const int group = ClassGroup(record->m_ClassId);
    // Hint visibility is set every frame before the children draw: group 1 shows hints 4-7, and
    // the shortcut tab or an unknown class shows none.
    for (int i = 0; i < kPageHints; ++i) {
        CJM* hint = Child(kRowHint + i);
        const bool on = m_Tab == kTabSkills && group >= 0 && i / 4 == group;
        if (hint) hint->m_Shown = on ? 1 : 0;
    }
    DrawPicture(surface);
    DrawChildren(surface);
    if (m_Tab == kTabSkills)
        DrawSkillTab(surface, record);
    else
        DrawShortcutTab(surface, record);
    if (m_Tab == kTabSkills) {
        // The hover flash and sound appear only over a slot whose next rank can be learned now.
        // The sound plays only when that slot differs from m_LastHover, which is not reset
        // elsewhere, so leaving and returning to the same slot stays silent.
        const int i = SlotIndex(FindChildAt());
        const CTxtRow* next = nullptr;
        if (i >= 0 && i < kLearnSlots) record->GetSkillSlotRows(nullptr, &next, TreeSlot(i));
        if (next && record->CanLearnSkill(next)) {
            DrawFlash(surface, kPageHover, SlotButton(i));
            if (i != m_LastHover) g_WorldSound.playEffect(kSoundHover, 0, 100, 0);
            m_LastHover = i;
        }
    }
    // Flashes are drawn last so they sit over the icons.
    DrawFlash(surface, kPageGroupFlash, m_pGroupFlash);
    DrawFlash(surface, kPageSlotFlash, m_pSlotFlash);
    return 1;
}

void CJMCharPage::DrawSkillTab(CSurface* surface, CRoleData* record) {
    // The caller's text colour is saved here and restored after the white and yellow labels.
    const uint32_t colour = m_TextColor;
    char buf[160];
    SetTextColor(255, 255, 255);
    std::snprintf(buf, sizeof buf, "%s: %d", UiText(102).c_str(), record->m_SkillPoints);
    DrawColorText(surface, m_X + ColItem(5, 2), m_Y + ColItem(6, 2), buf, 0);
    SetTextColor(255, 255, 80);
    // Each pair is a text id and the item of columns 5 and 6 that places it.
    const int labels[4][2] = {{105, 4}, {106, 5}, {107, 6}, {104, 7}};
    for (const auto& l : labels)
        DrawColorText(surface, m_X + ColItem(5, l[1]), m_Y + ColItem(6, l[1]), UiText(l[0]), 0);
    SetTextColor(colour);
    const CAnimPlayer* flash = m_Flash[kPageSlotFlash].Player(0);
    for (int i = 0; i < kSlots; ++i) {
        CJM* b = SlotButton(i);
        if (!b) continue;
        const CTxtRow* learned = nullptr;
        const CTxtRow* next = nullptr;
        record->GetSkillSlotRows(&learned, &next, TreeSlot(i));
        // A slot with a next rank shows that rank's icon, greyed when it cannot be learned yet.
        // Otherwise it shows the learned icon, greyed within the learnable slots and full beyond
        // them.
        if (next && i < kLearnSlots) {
            const bool can = record->CanLearnSkill(next) != 0;
            PageDrawIconOf(surface, next->GetInt(kPageSkillBase), b->m_X, b->m_Y, can ? 0 : kPageGreyMode,
                           can ? -1 : kPageGreyLevel);
        } else if (learned) {
            // The freshly learned icon stays hidden for the slot flash's first kPageFlashHidesIcon
            // frames.
            const bool hidden = b == m_pSlotFlash && flash && flash->m_CurFrame < kPageFlashHidesIcon;
            if (!hidden)
                PageDrawIconOf(surface, learned->GetInt(kPageSkillBase), b->m_X, b->m_Y,
                               i < kLearnSlots ? kPageGreyMode : 0, i < kLearnSlots ? kPageGreyLevel : -1);
        }
        // The relation text is centred 12 pixels below the button, for learnable slots that have a
        // learned rank.
        if (learned && i < kLearnSlots)
            DrawColorText(surface, b->m_X + b->m_Width / 2, b->m_Y + b->m_Height + 12,
                          GetRelationText(learned->GetInt(kPageSkillRelation)), 1);
    }
}

void CJMCharPage::DrawShortcutTab(CSurface* surface, CRoleData* record) {
    const uint32_t colour = m_TextColor;
    SetTextColor(255, 255, 80);
    DrawColorText(surface, m_X + ColItem(5, 1), m_Y + ColItem(6, 1), UiText(14), 0);
    SetTextColor(colour);
    for (int k = 0; k < 3; ++k) {
        const int id = ClassSkill(record, k);
        CJM* b = Child(kRowClassSkill + k);
        if (b && id >= 0) PageDrawIconOf(surface, id, b->m_X, b->m_Y, 0, -1);
    }
    for (int i = 0; i < kSlots; ++i) {
        CJM* b = SlotButton(i);
        const CTxtRow* learned = nullptr;
        record->GetSkillSlotRows(&learned, nullptr, TreeSlot(i));
        if (b && learned) PageDrawIconOf(surface, learned->GetInt(kPageSkillBase), b->m_X, b->m_Y, 0, -1);
    }
    // Three lights are drawn, each with sequence k of its picture (sequence 0 when the picture has
    // fewer); the selected one uses the grey mode at kPageSelectedLevel.
    for (int k = 0; k < 3; ++k) {
        CJM* sel = Child(kRowLight + k);
        if (!sel || !sel->m_Pic.IsBound()) continue;
        CAnimPlayer* p = sel->m_Pic.Player(k < sel->m_Pic.m_SeqCount ? k : 0);
        const bool chosen = k == m_SelectedList;
        if (p)
            p->Draw(surface, sel->m_X, sel->m_Y, chosen ? kPageGreyMode : 0, chosen ? kPageSelectedLevel : -1, nullptr);
    }
    const std::vector<int32_t>& list = JMShortcutList(m_SelectedList);
    const int n = std::min<int>(static_cast<int>(list.size()), kGridCells);
    // Only the first kGridCells entries are drawn, the same cells that HitTestShortcut can hit.
    for (int i = 0; i < n; ++i) PageDrawIconOf(surface, list[static_cast<size_t>(i)], CellX(i), CellY(i), 0, -1);
}
