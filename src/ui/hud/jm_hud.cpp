/*
 * Holds the in-game bar panel: health, experience, inner-power and run bars, rage level and gauge,
 * panel buttons, the left and right skill icons and twelve belt slots. The constructor registers
 * the panel as g_JMHud and g_pSkillBar. Init binds the child controls by table row. Each Update
 * refreshes the bars and slots from the player role and record, handles keys when no modal panel
 * holds the focus, expires the gesture skill and tracks rage. A negative right skill -g-1 stands
 * for skill group g, and GetRightSkill cycles through that group. GetBlock and ApplyBlock carry
 * the skill state to and from a save through HudBlock.
 */
#include "ui/hud/jm_hud.h"

#include <algorithm>

#include "client/client_hooks.h"
#include "core/key_state.h"
#include "core/txt_table.h"
#include "gfx/image.h"
#include "gfx/surface.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "sound/sound_play.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/hud/jm_skill_list.h"
#include "ui/items/item_view.h"
#include "world/map/line_walk.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_hooks.h"

CJMHud* g_JMHud = nullptr;

namespace {

// Row ids of the bar's child controls and of the panels its buttons and keys open.
constexpr int kHudRowHealth = 4, kHudRowExp = 5, kHudRowQi = 6, kHudRowRun = 43;
constexpr int kHudRowRage = 7, kHudRowRageLevel = 8;
constexpr int kHudRowMiniMapButton = 9, kHudRowQuestButton = 10, kHudRowGaugesButton = 11, kHudRowSystemButton = 12;
constexpr int kHudRowCharButton = 13, kHudRowItemsButton = 14;
constexpr int kHudRowLeftIcon = 15, kHudRowRightIcon = 16;
constexpr int kHudRowSlots1 = 38, kHudRowSlots2 = 39;
constexpr int kHudRowMiniMap = 1, kHudRowInputLine = 18, kHudRowItemGrid = 20, kHudRowSystemMenu = 45, kHudRowExchange = 61;
constexpr int kHudRowGauges = 92, kHudRowQuest = 99, kHudRowCharPage = 125;
// Belt slot i lives in the record's item slot kFirstBeltSlot + i, so slot 3 uses item slot 53.
constexpr int kFirstBeltSlot = kSlotQuick;  // 50

// Resolves an id to its skill definition; a negative id has none.
const CSkillDef* HudSkillRecord(int32_t skill) {
    if (skill < 0) return nullptr;
    // A group stands for its first skill; a plain skill id for itself.
    if (g_SkillGopTable.GetAt(skill)) {
        const int32_t first = g_SkillGopTable.GetValue(skill, 0);
        return first >= 0 ? g_SkillTable.GetAt(first) : nullptr;
    }
    return g_SkillTable.GetAt(skill);
}

void HudToggle(int rowId, int mode = 0) {
    CJM* p = JMDesk().GetJM(rowId);
    if (!p) return;
    p->Show(p->IsShown() ? 0 : 1, mode);
}

bool HudPanelShown(int rowId) {
    CJM* p = JMDesk().GetJM(rowId);
    return p && p->IsShown();
}

// Column 1 of the text table row; a kJMNone cell or a missing row gives null.
const char* HudText(int id) {
    if (id == kJMNone) return nullptr;
    const CTxtRow* row = g_TextTable.GetRow(id);
    return row ? row->GetString(1) : nullptr;
}

plat::Point HudCursor() {
    plat::Point p{};
    plat::GetCursorPos(&p);
    return p;
}

// Edges are inclusive: x 10 and width 4 cover 10 to 13.
bool HudInside(const CGameRect& r, int x, int y) {
    return x >= r.x && x <= r.x + r.width - 1 && y >= r.y && y <= r.y + r.height - 1;
}

} // namespace

// ---------------------------------------------------------------- helpers

CRole* JMPlayerRole() {
    CGameObj* o = g_WorldHooks.getSelectedRole ? g_WorldHooks.getSelectedRole() : nullptr;
    // Null when the selected object is not a CRole.
    return dynamic_cast<CRole*>(o);
}

CRoleData* JMPlayerRecord() { return g_JMHooks.localPlayerRecord ? g_JMHooks.localPlayerRecord() : nullptr; }

int32_t SkillIcon(int32_t skill) {
    // -(skill + 1): -n-1 stands for icon n, and no negation overflows.
    if (skill < 0) return -(skill + 1);
    const CSkillGopDef* g = g_SkillGopTable.GetAt(skill);
    return g ? g->GetIcon() : 0;
}

int CanRoleUseSkill(CRole* role, int32_t skill) {
    const CSkillDef* def = HudSkillRecord(skill);
    // With no role or no definition the skill counts as usable.
    if (!role || !def) return 1;
    return role->CanUseSkill(def);
}

bool ImagePixelDrawn(CImage* image, int px, int py) {
    if (!image || px < 0 || py < 0 || px >= image->m_Width || py >= image->m_Height) return false;
    // Drawn onto two different backgrounds: a pixel that shows both
    // unchanged is transparent.
    CSurface probe(1, 1, 1);
    // Two backgrounds are needed because an opaque pixel that equals one background still differs
    // from the other one.
    const uint32_t backs[2] = {0x0841, 0xF7BE};
    bool same = true;
    for (uint32_t back : backs) {
        probe.FillAll(back);
        image->Blt(&probe, 0, 0, 1, 1, px, py, 0, -1, nullptr);
        const uint8_t* p = probe.Lock(nullptr);
        if (!p) return false;
        // The probe pixel is read as a 16-bit value from its first two bytes, low byte first.
        const uint32_t got = static_cast<uint32_t>(p[0] | p[1] << 8);
        probe.Unlock();
        same = same && got == back;
    }
    return !same;
}

// ---------------------------------------------------------------- life

CJMHud::CJMHud() {
    g_JMHud = this;
    g_pSkillBar = this;
}

CJMHud::~CJMHud() {
    // The globals are cleared only if they still point here, so a newer HUD's registration
    // survives.
    if (g_JMHud == this) g_JMHud = nullptr;
    if (g_pSkillBar == this) g_pSkillBar = nullptr;
}

void CJMHud::Release() {
    CJM::Release();
    m_Flash.Release();
    m_Hotkeys.clear();
}

int CJMHud::Init(int rowId) {
    CJM::Init(rowId);
    // Rows 4, 5, 6 and 43 are the bars, rows 7 to 14 the rage controls and buttons, then rows 17,
    // 15, 16, 38 and 39.
    for (int id : {kHudRowHealth, kHudRowExp, kHudRowQi, kHudRowRun}) AddChild(id);
    for (int id = kHudRowRage; id <= kHudRowItemsButton; ++id) AddChild(id);
    for (int id : {17, kHudRowLeftIcon, kHudRowRightIcon, kHudRowSlots1, kHudRowSlots2}) AddChild(id);
    // Column 3 item 1 names the flash animation; kJMNone leaves m_Flash unbound.
    const int flash = ColItem(3, 1);
    if (flash != kJMNone) m_Flash.Bind(static_cast<uint32_t>(flash));
    // The rage level stays hidden until UpdateRage sees rage of 1 or more.
    if (CJM* level = Child(kHudRowRageLevel)) level->Show(0, 0);
    return 1;
}

CJM* CJMHud::Child(int rowId) const {
    // Linear scan; the first child with the row id wins.
    for (CObjNode* n = m_Children.Head(); n; n = n->Next())
        if (static_cast<CJM*>(n)->m_RowId == rowId) return static_cast<CJM*>(n);
    return nullptr;
}

// ---------------------------------------------------------------- skills

int32_t CJMHud::GetRightSkill() {
    // The order of priority is the gesture skill, then the item skill of a selected slot, then a
    // plain right skill, then a cycled group skill.
    if (m_GestureSkill != -1) return m_GestureSkill;
    if (m_Selected != -1) {
        const CSkillDef* def = HudSkillRecord(m_RightSkill);
        CRoleData* record = JMPlayerRecord();
        PropRec* item = record ? record->GetItemInSlot(m_Slots[m_Selected].itemSlot) : nullptr;
        // For a kind-2 skill whose slot holds at least one item, the answer is the item's pool
        // index plus 10000, so index 7 gives 10007.
        if (def && def->kind == 2 && item && item->m_Count >= 1) return item->m_PoolIndex + 10000;
    }
    if (m_RightSkill >= 0) return m_RightSkill;
    // A right skill of -3 selects group 2.
    const int g = -1 - m_RightSkill;
    if (g < 0 || g >= kHudGroupCount || m_Groups[g].empty()) return -1;
    // Each call moves on one entry, so calling this has a side effect: in a group of 3 with index
    // 2, the index goes to 3, wraps to 0 and the first skill is returned.
    ++m_CycleIndex;
    if (m_CycleIndex < 0 || m_CycleIndex >= static_cast<int>(m_Groups[g].size())) m_CycleIndex = 0;
    return m_Groups[g][static_cast<size_t>(m_CycleIndex)];
}

void CJMHud::SetLeftSkill(int32_t skill) {
    if (skill != m_LeftSkill) plat::DebugPrintf("HUD left %d\n", skill);
    m_LeftSkill = skill;
    m_LeftIcon = SkillIcon(skill);
}

void CJMHud::SetRightSkill(int32_t skill) {
    // The selection is cleared even when the skill is unchanged; callers that keep a slot selected
    // set m_Selected again afterwards.
    m_Selected = -1;
    if (skill == m_RightSkill) return;
    plat::DebugPrintf("HUD right %d\n", skill);
    // m_PrevRightSkill follows real changes only, so RestoreRightSkill returns to the skill held
    // before the last change.
    m_PrevRightSkill = m_RightSkill;
    m_RightSkill = skill;
    m_RightIcon = SkillIcon(skill);
}

void CJMHud::SetGestureSkill(int32_t skill) {
    if (!JMPlayerRecord()) return;
    m_GestureSkill = skill;
    m_GestureAge = 0;
}

void CJMHud::SetHotkey(int32_t skill, int32_t key, int32_t kind) {
    // Keeps each key and each skill in at most one record. The record on this key is dropped
    // first, then the skill's record is reused or a new one appended. Example: {5 on F, 7 on G}
    // with SetHotkey(7, F) drops 5's record and moves 7 to F.
    m_Hotkeys.erase(std::remove_if(m_Hotkeys.begin(), m_Hotkeys.end(), [key](const HudHotkey& h) { return h.key == key; }),
                    m_Hotkeys.end());
    auto it = std::find_if(m_Hotkeys.begin(), m_Hotkeys.end(), [skill](const HudHotkey& h) { return h.skill == skill; });
    if (it == m_Hotkeys.end()) it = m_Hotkeys.insert(m_Hotkeys.end(), HudHotkey{});
    it->skill = skill;
    it->key = key;
    it->kind = kind;
}

const HudHotkey* CJMHud::FindHotkey(int32_t key) const {
    for (const HudHotkey& h : m_Hotkeys)
        if (h.key == key) return &h;
    return nullptr;
}

const HudHotkey* CJMHud::FindHotkeyOfSkill(int32_t skill) const {
    for (const HudHotkey& h : m_Hotkeys)
        if (h.skill == skill) return &h;
    return nullptr;
}

const std::vector<int32_t>* CJMHud::GetShortcutSlot(int i) const {
    // -1 asks for the group of the current right skill, and gives null when that skill is a plain
    // skill.
    if (i == -1) {
        if (m_RightSkill >= 0) return nullptr;
        i = -1 - m_RightSkill;
    }
    if (i < 0 || i >= kHudGroupCount) return nullptr;
    return &m_Groups[i];
}

const HudShortcut* CJMHud::GetBeltSlot(int s) const {
    return s >= 0 && s < kHudSlotCount ? &m_Slots[s] : nullptr;
}

void CJMHud::RestoreRightSkill(CRoleData* record) {
    m_Selected = -1;
    int32_t back = m_PrevRightSkill;
    // With no earlier right skill, the class row's column 33 gives the first right skill, or -1
    // when that cell is empty.
    if (back == -1) {
        // The class's first right skill ("player\init.txt" column 33).
        const CTxtRow* row = record ? record->m_pClassRow : nullptr;
        back = row && row->HasValue(33) ? row->GetIntItem(33, 0) : -1;
    }
    SetRightSkill(back);
}

void CJMHud::SelectShortcut(int i) {
    if (i < 0 || i >= kHudSlotCount) return;
    CRoleData* record = JMPlayerRecord();
    // Slots 0 to 5 hold items, which are used at once; slots 6 to 11 select a right skill.
    if (i < 6) {
        PropRec* item = record ? record->GetItemInSlot(m_Slots[i].itemSlot) : nullptr;
        if (item) record->UseItem(item);
        return;
    }
    // Choosing the selected skill slot again deselects it and restores the earlier right skill.
    if (m_Selected == i) {
        RestoreRightSkill(record);
        return;
    }
    const HudShortcut& s = m_Slots[i];
    if (s.icon <= 0 || s.skill < 0) return;
    // SetRightSkill resets m_Selected, so the slot is recorded only after it.
    SetRightSkill(s.skill);
    m_Selected = i;
    m_SelectedCopy = i;
}

void CJMHud::AnnounceQuest(int32_t quest) {
    plat::DebugPrintf("HUD quest %d\n", quest);
    if (auto* b = dynamic_cast<CJMButton*>(Child(kHudRowQuestButton)); b && !b->m_pHighlight) b->SetHighlight(1);
    PlayEffect(142, 0, 100, 0);
    // The journal opens on its quest tab with the quest's row, which it
    // takes from its user value.
    if (CJM* q = JMDesk().GetJM(kHudRowQuest)) {
        // The user value is set before Show, which is when the journal reads it.
        q->SetUserValue(quest);
        q->Show(1, 0);
    }
}

void CJMHud::SetCharacterGlow(int on) {
    auto* b = dynamic_cast<CJMButton*>(Child(kHudRowCharButton));
    if (!b) return;
    if (on && !b->m_pHighlight) b->SetHighlight(1);
    else if (!on && b->m_pHighlight) b->SetHighlight(0);
}

bool CJMHud::GetJM16Center(int32_t* x, int32_t* y) const {
    const CJM* c = Child(kHudRowRightIcon);
    if (!c) return false;
    if (x) *x = c->m_X + c->m_Width / 2;
    if (y) *y = c->m_Y + c->m_Height / 2;
    return true;
}

void CJMHud::ClearShortcutSlots() {
    for (int i = 0; i < kHudSlotCount; ++i) {
        // The layout rectangle and the item slot mapping survive; only the contents are cleared.
        const CGameRect r = m_Slots[i].rect;
        m_Slots[i] = HudShortcut{};
        m_Slots[i].rect = r;
        m_Slots[i].itemSlot = kFirstBeltSlot + i;
    }
    m_Selected = m_SelectedCopy = -1;
    m_UseCounter = 0;
}

void CJMHud::AddShortcutSkill(int32_t skill) {
    // A skill already in any group is not added twice. Otherwise it goes into the first empty
    // group; when all four groups are in use, nothing happens.
    for (const auto& g : m_Groups)
        if (std::find(g.begin(), g.end(), skill) != g.end()) return;
    for (auto& g : m_Groups)
        if (g.empty()) {
            g.push_back(skill);
            return;
        }
}

void CJMHud::ReplaceSkill(int32_t oldId, int32_t newId) {
    if (m_LeftSkill == oldId) SetLeftSkill(newId);
    if (m_RightSkill == oldId) {
        // Saved and restored around SetRightSkill, which would otherwise clear the selection.
        const int32_t sel = m_Selected;
        SetRightSkill(newId);
        m_Selected = sel;
    }
    if (m_PrevRightSkill == oldId) m_PrevRightSkill = newId;
    for (HudHotkey& h : m_Hotkeys)
        if (h.skill == oldId) h.skill = newId;
    for (auto& g : m_Groups) std::replace(g.begin(), g.end(), oldId, newId);
}

// ---------------------------------------------------------------- block

HudBlock CJMHud::GetBlock() const {
    HudBlock b;
    for (int g = 0; g < kHudGroupCount; ++g) b.groups[g] = m_Groups[g];
    b.left = m_LeftSkill;
    b.right = m_RightSkill;
    // The selection is stored as it stands, without a check against the slots.
    b.selected = m_Selected;
    b.prevRight = m_PrevRightSkill;
    b.hotkeys = m_Hotkeys;
    return b;
}

void CJMHud::ApplyBlock(const HudBlock& b) {
    for (int g = 0; g < kHudGroupCount; ++g) m_Groups[g] = b.groups[g];
    SetLeftSkill(b.left);
    // SetRightSkill clears the selection and overwrites the previous skill, so both are assigned
    // after it.
    SetRightSkill(b.right);
    m_Selected = b.selected;
    m_PrevRightSkill = b.prevRight;
    m_Hotkeys.clear();
    // Going through SetHotkey collapses saved records that share a key or a skill.
    for (const HudHotkey& h : b.hotkeys) SetHotkey(h.skill, h.key, h.kind);
}

int CJMHud::SaveHudState(FILE* file) const { return WriteHudBlock(GetBlock(), file); }

int CJMHud::LoadHudState(FILE* file) {
    HudBlock b;
    std::string reason;
    // On a refusal the HUD keeps its current state, and m_LastError holds the reason.
    if (!ReadHudBlock(file, &b, &reason)) {
        m_LastError = reason;
        plat::DebugPrintf("HUD block refused: %s\n", reason.c_str());
        return 0;
    }
    m_LastError.clear();
    ApplyBlock(b);
    return 1;
}

// ---------------------------------------------------------------- update

void CJMHud::UpdateBars(CRole* role) {
    // Sets the value only on children that are CJMControl; an increase of -1 is passed for bars
    // with no pending part.
    auto set = [this](int row, int value, int increase) {
        if (auto* c = dynamic_cast<CJMControl*>(Child(row))) {
            c->m_Value = value;
            c->m_Increase = increase;
        }
    };
    set(kHudRowHealth, role->GetHPPercent(), role->GetPendingHPPercent());
    set(kHudRowExp, role->GetExpPercent(), -1);
    set(kHudRowQi, role->GetQiPercent(), role->GetPendingQiPercent());
    set(kHudRowRun, role->GetSTPercent(), -1);
}

void CJMHud::UpdateSlots(CRoleData* record) {
    const CJM* rows[2] = {Child(kHudRowSlots1), Child(kHudRowSlots2)};
    for (int i = 0; i < kHudSlotCount; ++i) {
        HudShortcut& s = m_Slots[i];
        s.itemSlot = kFirstBeltSlot + i;
        if (const CJM* area = rows[i / 6]) {
            const int k = i % 6;
            // Slot k sits k widths of its row control to the right: a row at x 100 with width 30
            // puts slot 2 at x 160.
            s.rect = {area->m_X + area->m_Width * k, area->m_Y, area->m_Width, area->m_Height};
        }
        const PropRec* item = record ? record->GetItemInSlot(s.itemSlot) : nullptr;
        const CTxtRow* model = item ? item->m_pModelRow : nullptr;
        s.icon = model && model->HasValue(propcol::kPicture) ? model->GetInt(propcol::kPicture) : 0;
        // An item with no picture still gets icon 1, so its slot counts as filled.
        if (item && s.icon <= 0) s.icon = 1;
        s.skill = model && model->HasValue(propcol::kAttributes) ? model->GetInt(propcol::kAttributes) : -1;
        s.picture = item && model && model->HasValue(propcol::kPicture) ? model->GetInt(propcol::kPicture) : -1;
        if (!item) s.icon = 0;
    }
    // When the selected slot has emptied, the right skill falls back as if the slot were
    // deselected.
    if (m_Selected >= 0 && m_Slots[m_Selected].icon <= 0) RestoreRightSkill(record);
}

void CJMHud::UpdateKeys() {
    const bool dev = g_ClientHooks.isDeveloperMode && g_ClientHooks.isDeveloperMode();
    // In developer mode, Ctrl or Shift keeps every key here from acting.
    if (dev && (g_KeyState.IsDown(plat::VK_CONTROL) || g_KeyState.IsDown(plat::VK_SHIFT))) return;
    struct Key {
        int vk;
        int action;  // >= 100: a panel row + 100; 0-11 a shortcut slot
    };
    static const Key keys[] = {
        {'B', 100 + kHudRowItemGrid}, {plat::VK_TAB, 100 + kHudRowMiniMap}, {'V', 100 + kHudRowCharPage},
        {'N', 100 + kHudRowQuest},    {plat::VK_RETURN, 100 + kHudRowInputLine}, {'C', 100 + kHudRowGauges},
        {'1', 0}, {'2', 1}, {'3', 2}, {'4', 3}, {'5', 4}, {'6', 5},
        {plat::VK_NUMPAD0 + 1, 0}, {plat::VK_NUMPAD0 + 2, 1}, {plat::VK_NUMPAD0 + 3, 2},
        {plat::VK_NUMPAD0 + 4, 3}, {plat::VK_NUMPAD0 + 5, 4}, {plat::VK_NUMPAD0 + 6, 5},
        {plat::VK_F1, 6}, {plat::VK_F1 + 1, 7}, {plat::VK_F1 + 2, 8}, {plat::VK_F1 + 3, 9},
        {plat::VK_F1 + 4, 10}, {plat::VK_F1 + 5, 11},
    };
    for (const Key& k : keys) {
        if (!g_KeyState.IsNewPress(k.vk)) continue;
        if (k.action == 100 + kHudRowInputLine) {
            // Enter does nothing while the exchange panel is shown; otherwise it toggles the input
            // line with mode -1.
            if (HudPanelShown(kHudRowExchange)) continue;
            HudToggle(kHudRowInputLine, -1);
        } else if (k.action >= 100) {
            HudToggle(k.action - 100);
        } else {
            SelectShortcut(k.action);
        }
        // At most one table key acts per frame: the first new press found.
        break;
    }
    // A copy: setting a skill may not touch the records, but stay safe.
    const std::vector<HudHotkey> hotkeys = m_Hotkeys;
    for (const HudHotkey& h : hotkeys) {
        if (!g_KeyState.IsNewPress(h.key)) continue;
        // Every newly pressed hotkey is applied, so when two fire in one frame, the later record
        // wins.
        if (h.kind == 1) SetLeftSkill(h.skill);
        else SetRightSkill(h.skill);
    }
}

void CJMHud::UpdateRage(CRole* role, CRoleData* record) {
    SetCharacterGlow(record && record->m_SkillPoints > 0 ? 1 : 0);
    CJM* level = Child(kHudRowRageLevel);
    const int32_t rage = role->GetNu();
    if (rage >= 1) {
        // Rage 3500 gives level 3; 9 is the highest level.
        const int lv = std::min(rage / 1000, 9);
        if (level) {
            level->Show(1, 0);
            // The sequence is switched and restarted only when it exists and differs from the
            // current one.
            if (lv < level->m_Pic.m_SeqCount && lv != level->m_Pic.m_CurSeq) {
                level->m_Pic.m_CurSeq = lv;
                if (CAnimPlayer* p = level->m_Pic.CurrentPlayer()) p->Start(false);
            }
            level->TakeCurrentImage();
        }
        // The flash and the sound come only when the level rises above the last one seen.
        if (lv > m_LastRageLevel) {
            if (CAnimPlayer* p = m_Flash.CurrentPlayer()) p->Start(false);
            m_FlashPlaying = 1;
            PlayEffect(277, 0, 100, 0);
        }
        m_LastRageLevel = lv;
    } else {
        // The last level stays: rage that comes back flashes only above it.
        if (level) level->Show(0, 0);
    }
}

void CJMHud::Update() {
    CJM::Update();
    // Sequence 5 steps when the picture has at least six sequences, otherwise sequence 0 steps.
    const int seq = m_Pic.m_SeqCount >= 6 ? 5 : 0;
    if (CAnimPlayer* p = m_Pic.Player(seq)) p->StepLoop();
    if (m_FlashPlaying) {
        CAnimPlayer* f = m_Flash.CurrentPlayer();
        if (!f || f->IsAtEnd()) m_FlashPlaying = 0;
        else f->Step();
    }
    CRole* role = JMPlayerRole();
    if (!role) {
        m_FirstUpdate = 0;
        return;
    }
    CRoleData* record = JMPlayerRecord();
    UpdateBars(role);
    UpdateSlots(record);
    // Keys are skipped while a modal panel holds the focus.
    if (!JMDesk().m_pFocus) UpdateKeys();
    // The gesture skill lasts kHudGestureTicks updates and is then dropped.
    if (m_GestureSkill != -1 && ++m_GestureAge >= kHudGestureTicks) {
        m_GestureSkill = -1;
        m_GestureAge = 0;
    }
    UpdateRage(role, record);
    m_FirstUpdate = 0;
}

// ---------------------------------------------------------------- mouse

int CJMHud::SlotAt(int x, int y) const {
    for (int i = 0; i < kHudSlotCount; ++i)
        if (m_Slots[i].rect.width > 0 && HudInside(m_Slots[i].rect, x, y)) return i;
    return -1;
}

int CJMHud::OnMouseMove(int, int, int) {
    m_pHoverChild = FindChildAt();
    return 1;
}

void CJMHud::OnMouseLeave() { m_pHoverChild = nullptr; }

int CJMHud::OnLButtonDown(int flags, int x, int y) { return OnMouseMove(flags, x, y); }

int CJMHud::OnLButtonUp(int, int, int) {
    // The live cursor position is used rather than the event's coordinates.
    const plat::Point c = HudCursor();
    CRoleData* record = JMPlayerRecord();
    const int slot = SlotAt(c.x, c.y);
    if (record && slot >= 0) {
        if (PropRec* held = record->GetCursorItem()) {
            const int kind = held->GetKind();
            // Held items of kinds 10-19 drop into slots 0-5 and kinds 20-29 into slots 6-11; any
            // other item stays held.
            const bool fits = (kind >= 10 && kind <= 19 && slot < 6) || (kind >= 20 && kind <= 29 && slot >= 6);
            if (fits) record->SwapSlotWithCursor(m_Slots[slot].itemSlot);
        }
    }
    CJM* child = FindChildAt();
    if (!child) return 1;
    switch (child->m_RowId) {
    case kHudRowRightIcon:
        if (g_JMSkillList) g_JMSkillList->Open(0);
        break;
    case kHudRowLeftIcon:
        if (g_JMSkillList) g_JMSkillList->Open(1);
        break;
    case kHudRowItemsButton: HudToggle(kHudRowItemGrid); break;
    case kHudRowSystemButton: HudToggle(kHudRowSystemMenu); break;
    case kHudRowMiniMapButton: HudToggle(kHudRowMiniMap); break;
    case kHudRowQuestButton: HudToggle(kHudRowQuest); break;
    case kHudRowGaugesButton: HudToggle(kHudRowGauges); break;
    case kHudRowCharButton: HudToggle(kHudRowCharPage); break;
    default:
        // Children whose column 2 item 0 is 3 flip their pressed state on each click.
        if (child->ColItem(2, 0) == 3)
            if (auto* b = dynamic_cast<CJMButton*>(child)) b->SetState(b->m_Pressed ? 0 : 1, 0);
        break;
    }
    return 1;
}

int CJMHud::OnRButtonUp(int, int, int) {
    const plat::Point c = HudCursor();
    const int slot = SlotAt(c.x, c.y);
    if (slot >= 0) SelectShortcut(slot);
    return 1;
}

// ---------------------------------------------------------------- drawing

void CJMHud::DrawGauge(CSurface* surface, int32_t rage) {
    CJM* gauge = Child(kHudRowRage);
    if (!gauge || !gauge->m_pCurImage || rage <= 0) return;
    std::vector<CGaugeRect> rects;
    int32_t count = 0;
    // Only the rage within the current level fills the gauge: 3450 gives 450, so 45.
    if (!BuildGaugeRects(&rects, &count, (rage % 1000) / 10)) return;
    for (const CGaugeRect& r : rects) {
        // The whole image is drawn at the gauge's origin each time, clipped to one gauge
        // rectangle.
        const CGameRect clip{gauge->m_X + r.left, gauge->m_Y + r.top, r.right - r.left, r.bottom - r.top};
        if (clip.width <= 0 || clip.height <= 0) continue;
        gauge->m_pCurImage->Draw(surface, gauge->m_X, gauge->m_Y, gauge->m_DrawMode, gauge->m_DrawLevel, &clip);
    }
}

void CJMHud::DrawSkillIcon(CSurface* surface, CRole* role, int rowId, int32_t skill, int32_t icon) {
    const CJM* at = Child(rowId);
    // A -1 skill draws nothing; a group (any other negative id) always counts as usable.
    if (!at || !g_JMSkillList || skill == -1) return;
    const bool usable = skill < 0 || CanRoleUseSkill(role, skill);
    // An unusable skill is drawn in mode 4 at level 32; the last argument is 1 only for the left
    // icon.
    g_JMSkillList->DrawEntry(surface, icon, skill, at->m_X, at->m_Y, usable ? 0 : 4, usable ? -1 : 32, 0,
                             rowId == kHudRowLeftIcon ? 1 : 0);
}

std::string CJMHud::TipText(CJM* child, int cx, int cy, CJM** shownFor) {
    if (shownFor) *shownFor = child;
    CRole* role = JMPlayerRole();
    const int slot = SlotAt(cx, cy);
    // A slot under the cursor wins over the child: its tip is the item's name, or empty when the
    // slot holds nothing.
    if (slot >= 0) {
        CRoleData* record = JMPlayerRecord();
        const PropRec* item = record ? record->GetItemInSlot(m_Slots[slot].itemSlot) : nullptr;
        const char* name = item && item->m_pModelRow ? item->m_pModelRow->GetString(propcol::kName) : nullptr;
        return name ? name : "";
    }
    if (!child) return "";
    int row = child->m_RowId;
    if (row == kHudRowHealth || row == kHudRowQi) {
        // The bars overlap: the health bar's drawn pixels are its own,
        // the rest belongs to the inner-power bar under it.
        CJM* health = Child(kHudRowHealth);
        CJM* qi = Child(kHudRowQi);
        auto drawn = [cx, cy](CJM* c) {
            CImage* img = c && c->m_pCurImage ? c->m_pCurImage->GetImage() : nullptr;
            return img && ImagePixelDrawn(img, cx - c->m_X, cy - c->m_Y);
        };
        // Where both bars show a pixel, the health bar wins; where neither does, there is no tip.
        if (drawn(health)) row = kHudRowHealth;
        else if (drawn(qi)) row = kHudRowQi;
        else return "";
        child = row == kHudRowHealth ? health : qi;
        if (shownFor) *shownFor = child;
    }
    const char* name = HudText(child->Col(16));
    // The value bars show the name followed by the current and maximum values: 80 of 120 gives
    // "name: 80/120".
    if (row == kHudRowExp || row == kHudRowRage || row == kHudRowHealth || row == kHudRowQi || row == kHudRowRun) {
        if (!role) return "";
        int32_t a = 0, b = 0;
        switch (row) {
        case kHudRowExp: a = role->GetExp(), b = role->GetNextLevelExp(); break;
        case kHudRowRage: a = role->GetNu(), b = role->GetMaxNu(); break;
        case kHudRowHealth: a = static_cast<int32_t>(role->m_Hp), b = role->GetMaxHP(); break;
        case kHudRowQi: a = static_cast<int32_t>(role->m_Qi), b = role->GetMaxQi(); break;
        default: a = static_cast<int32_t>(role->m_St), b = role->GetMaxST(); break;
        }
        char text[256];
        std::snprintf(text, sizeof text, "%s: %d/%d", name ? name : "", a, b);
        return text;
    }
    return name ? name : "";
}

int CJMHud::Draw(CSurface* surface) {
    // A hidden bar draws nothing and returns 0.
    if (!IsShown()) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    CRole* role = JMPlayerRole();
    if (role) DrawGauge(surface, role->GetNu());
    if (m_FlashPlaying) {
        if (CJM* lv = Child(kHudRowRageLevel))
            if (CAnimPlayer* f = m_Flash.CurrentPlayer()) f->Draw(surface, lv->m_X, lv->m_Y, 2, -1, nullptr);
    }
    // The belt's items in their bag pictures; the key labels after all of
    // them, as a label reaches over the next slot's picture.
    for (const HudShortcut& s : m_Slots) {
        if (s.icon <= 0 || !g_pJMItemPictures) continue;
        // A slot with no picture (-1) draws bag picture 0.
        if (CAnimPlayer* p = g_pJMItemPictures->ItemPicture(std::max(0, s.picture)))
            if (CAnimFrame* f = p->FrameAt(0)) f->Draw(surface, s.rect.x, s.rect.y, 0, -1, nullptr);
    }
    // The label colour is set only for this loop and the panel's colour restored after it.
    const uint32_t oldColour = m_TextColor;
    SetTextColor(255, 255, 80);
    for (int i = 0; i < kHudSlotCount; ++i) {
        const HudShortcut& s = m_Slots[i];
        if (s.icon <= 0) continue;
        char label[8];
        // Labels are 1 to 6 for the item slots and F1 to F6 for the skill slots.
        if (i < 6) std::snprintf(label, sizeof label, "%c", '1' + i);
        else std::snprintf(label, sizeof label, "F%c", '1' + (i - 6));
        DrawColorText(surface, s.rect.x + (i < 6 ? 21 : 19), s.rect.y, label, 0);
    }
    m_TextColor = oldColour;
    // The selection frame, sequence 5, is drawn one pixel up and left of the slot.
    if (m_Selected >= 0 && m_Pic.m_SeqCount > 5) {
        if (CAnimPlayer* p = m_Pic.Player(5))
            if (CAnimFrame* f = p->CurrentFrame())
                f->Draw(surface, m_Slots[m_Selected].rect.x - 1, m_Slots[m_Selected].rect.y - 1, m_DrawMode, m_DrawLevel,
                        nullptr);
    }
    DrawSkillIcon(surface, role, kHudRowLeftIcon, m_LeftSkill, m_LeftIcon);
    DrawSkillIcon(surface, role, kHudRowRightIcon, m_RightSkill, m_RightIcon);
    CRoleData* record = JMPlayerRecord();
    CScene* scene = record ? record->GetScene() : nullptr;
    // In scenes of type 1, the first frame of sequence 6 is drawn at the offsets in columns 5 and
    // 6 (item 2); kJMNone reads as 0.
    if (scene && scene->GetScnType() == 1 && m_Pic.m_SeqCount > 6) {
        if (CAnimPlayer* p = m_Pic.Player(6))
            if (CAnimFrame* f = p->FrameAt(0)) {
                const int dx = ColItem(5, 2), dy = ColItem(6, 2);
                f->Draw(surface, m_X + (dx == kJMNone ? 0 : dx), m_Y + (dy == kJMNone ? 0 : dy), m_DrawMode,
                        m_DrawLevel, nullptr);
            }
    }
    const plat::Point c = HudCursor();
    CJM* hover = m_Hovered ? FindChildAt() : nullptr;
    // A tip appears only while the bar is hovered and the cursor is over a child or a slot.
    if (m_Hovered && (hover || SlotAt(c.x, c.y) >= 0)) {
        CJM* shownFor = nullptr;
        const std::string tip = TipText(hover, c.x, c.y, &shownFor);
        if (!tip.empty()) {
            // Above the slot's or the child's top centre, as the base's
            // default place.
            const int slot = SlotAt(c.x, c.y);
            CGameRect r = slot >= 0 ? m_Slots[slot].rect : CGameRect{m_X, m_Y, m_Width, m_Height};
            // Centred 20 pixels above the slot, else above the child the tip was made for, else
            // above the whole bar.
            if (slot < 0 && shownFor) r = {shownFor->m_X, shownFor->m_Y, shownFor->m_Width, shownFor->m_Height};
            DrawTip(surface, tip, r.x + r.width / 2, r.y - 20, 1);
        }
    }
    return 1;
}

void CJMHud::DrawUnderlay(CSurface* surface) {
    // The list is drawn only while the right skill is a group that has skills.
    if (!g_JMSkillList || m_RightSkill >= 0) return;
    const int g = -1 - m_RightSkill;
    if (g < 0 || g >= kHudGroupCount || m_Groups[g].empty()) return;
    const int w = std::max(1, g_JMSkillList->m_Width), h = std::max(1, g_JMSkillList->m_Height);
    const int x = JMDesk().ScreenWidth() - w - 5;
    // When the mini-map is shown, the list starts below it.
    int y = HudPanelShown(kHudRowMiniMap) ? 2 * h + 45 : 35;
    const int bottom = JMDesk().ScreenHeight() - 60;
    const int n = static_cast<int>(m_Groups[g].size());
    // Entries fade from the current cycle entry on: with 3 skills the step is 7, so the levels are
    // 15, 8 and 1.
    const int step = 15 / n + 2;
    int level = 15;
    int index = m_CycleIndex < 0 || m_CycleIndex >= n ? 0 : m_CycleIndex;
    // Stops early when the next entry would pass 60 pixels above the bottom of the screen.
    for (int k = 0; k < n && y + h <= bottom; ++k) {
        const int32_t skill = m_Groups[g][static_cast<size_t>(index)];
        g_JMSkillList->DrawEntry(surface, SkillIcon(skill), skill, x, y, 3, level, 0, 0);
        y += h;
        level = std::max(1, level - step);
        index = (index + 1) % n;
    }
}
