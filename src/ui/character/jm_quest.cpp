#include "ui/character/jm_quest.h"

#include <algorithm>

#include "core/key_state.h"
#include "core/txt_table.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "platform/text.h"
#include "roles/record/role_data.h"
#include "roles/role_hooks.h"
#include "ui/character/character_links.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/items/item_view.h"

CJMQuest* g_JMQuest = nullptr;

namespace {

constexpr int kQuestRowListV = 100;
constexpr int kQuestRowListH = 101;
constexpr int kQuestRowList = 102;
constexpr int kQuestRowTextBar = 119;
constexpr int kQuestRowClose = 124;
constexpr int kQuestRowCharPage = 125;
constexpr int kQuestRowGauges = 92;
constexpr int kQuestRowItemGrid = 20;
constexpr int kQuestVkN = 'N';
constexpr int kQuestTextStep = 10;
constexpr int kQuestFlagCap = 100;

// "TriggerQuest.txt" columns.
constexpr int kQuestColName = 0, kQuestColKey = 1, kQuestColFlag = 2, kQuestColStage = 3, kQuestColState = 4,
              kQuestColText = 16;

// A cell's text, "" for an empty or missing cell.
std::string QuestCell(const CTxtRow* row, int col) {
    const char* s = row ? row->GetString(col) : nullptr;
    return s && std::string(s) != " " ? s : "";
}

int QuestTabIndex(int tab) {
    return tab >= CJMQuest::kTabQuests && tab <= CJMQuest::kTabFurther ? tab - CJMQuest::kTabQuests : -1;
}

// A flag's value for the journal: a name the record lacks reads 0.
int QuestFlagValue(CRoleData* record, const std::string& name) {
    const RoleFlag* f = record ? record->FindFlagQuiet(name.c_str()) : nullptr;
    return f ? f->m_Value : 0;
}

// The row whose column 1 is the key: the table's index first, then a walk
// (the index covers only keys below the row count + 20).
const CTxtRow* QuestRowByKey(const CTxtTable& table, int key) {
    if (const CTxtRow* row = table.GetRow(key); row && row->GetInt(1) == key) return row;
    for (int i = 0; i < table.GetRowCount(); ++i)
        if (const CTxtRow* row = table.GetRowAt(i); row && row->GetInt(1) == key) return row;
    return nullptr;
}

// A child of the panel by row id.
CJM* QuestChildOf(const CJM* panel, int rowId) {
    for (CObjNode* n = panel->m_Children.Head(); n; n = n->Next())
        if (static_cast<CJM*>(n)->m_RowId == rowId) return static_cast<CJM*>(n);
    return nullptr;
}

}  // namespace

CJMQuest::~CJMQuest() {
    if (g_JMQuest == this) g_JMQuest = nullptr;
}

int CJMQuest::Init(int rowId) {
    CJM::Init(rowId);
    for (int id : {kQuestRowList, kQuestRowListV, kQuestRowListH, kQuestRowTextBar, kTabQuests, kTabRoles, kTabItems,
                   kTabFurther, kQuestRowClose})
        AddChild(id);
    g_JMQuest = this;
    SetUserValue(-1);
    SetPos(-1, -1);
    return 1;
}

void CJMQuest::Release() {
    m_pLayout.reset();
    m_DetailPics.Release();
    CJM::Release();
}

void CJMQuest::Reset() { std::fill(std::begin(m_Remembered), std::end(m_Remembered), -1); }

void CJMQuest::SetPos(int x, int y) {
    CJM::SetPos(x, y);
    const auto item = [this](int col, int i, int fallback) {
        const int v = ColItem(col, i);
        return v == kJMNone ? fallback : v;
    };
    m_AreaX = m_X + item(5, 1, 10);
    m_AreaY = m_Y + item(6, 1, 10);
    m_LineHeight = item(7, 1, 16);
    m_Lines = item(8, 1, 1);
    m_AreaH = m_LineHeight * m_Lines;
    m_AreaW = item(7, 2, std::max(1, m_Width - (m_AreaX - m_X) - 10));
    m_TitleX = m_X + item(5, 2, 10);
    m_TitleY = m_Y + item(6, 2, 10);
    m_PicX = m_X + item(5, 3, 10);
    m_PicY = m_Y + item(6, 3, 10);
    m_pLayout.reset();
}

CJMList* CJMQuest::List() const { return dynamic_cast<CJMList*>(QuestChildOf(this, kQuestRowList)); }

CJMScrollBar* CJMQuest::ListBar() const { return dynamic_cast<CJMScrollBar*>(QuestChildOf(this, kQuestRowListV)); }

// The list's bar scrolls it by whole lines: its range is the number of
// lines that do not fit in the box, its position the first line shown. A
// range that changed (another tab, the row height measured at the list's
// first drawing) keeps the list where it was; otherwise the list follows
// the bar (a drag, a page click).
void CJMQuest::SyncListBar() {
    CJMList* list = List();
    CJMScrollBar* bar = ListBar();
    if (!list || !bar) return;
    const int range = std::max(0, static_cast<int>(list->m_Items.size()) - list->VisibleRows());
    if (bar->m_Range != range) {
        bar->SetRange(range);
        bar->SetValue(list->m_Top);
    }
    list->SetTop(range > 0 ? bar->m_Pos : 0);
}

// The selected line scrolled into the box, the bar moved with it.
void CJMQuest::ScrollToSelection() {
    CJMList* list = List();
    if (!list || list->m_Selected < 0) return;
    SyncListBar();
    const int visible = list->VisibleRows();
    int top = list->m_Top;
    if (list->m_Selected < top) top = list->m_Selected;
    else if (list->m_Selected >= top + visible) top = list->m_Selected - visible + 1;
    list->SetTop(top);
    if (CJMScrollBar* bar = ListBar()) bar->SetValue(list->m_Top);
}

int CJMQuest::FindQuestRow(const char* flag, int value) {
    // A row without a flag name is nobody's step.
    if (!flag || !*flag) return -1;
    for (int i = 0; i < g_TriggerQuestTable.GetRowCount(); ++i) {
        const CTxtRow* row = g_TriggerQuestTable.GetRowAt(i);
        if (!row || !row->HasValue(kQuestColStage)) continue;
        if (!plat::EqualsNoCase(QuestCell(row, kQuestColFlag), flag)) continue;
        if (row->GetInt(kQuestColStage) <= value) return i;
    }
    return -1;
}

void CJMQuest::FillQuests(CJMList* list, CRoleData* record) {
    for (int i = 0; i < g_TriggerQuestTable.GetRowCount(); ++i) {
        const CTxtRow* row = g_TriggerQuestTable.GetRowAt(i);
        if (!row) continue;
        if (row->HasValue(kQuestColStage)) {
            const int stage = row->GetInt(kQuestColStage);
            const int value = std::min(QuestFlagValue(record, QuestCell(row, kQuestColFlag)), kQuestFlagCap);
            if (!(value == stage || (value != 0 && value >= stage))) continue;
        }
        const std::string name = QuestCell(row, kQuestColName);
        const int state = row->GetInt(kQuestColState);
        list->AddItem(state == 1 ? "$Y" + name : state == 2 ? "$G" + name : name, row->GetInt(kQuestColKey));
    }
}

void CJMQuest::FillRoles(CJMList* list, CRoleData* record) {
    for (int i = 0; i < g_RoleQuestTable.GetRowCount(); ++i) {
        const CTxtRow* row = g_RoleQuestTable.GetRowAt(i);
        const std::string flag = QuestCell(row, 2);
        if (!row || flag.empty()) continue;
        // "I_F": a role the journal always lists.
        if (flag != "I_F") {
            const RoleFlag* f = record ? record->FindFlagQuiet(flag.c_str()) : nullptr;
            if (!f || f->m_Value == 0) continue;
        }
        list->AddItem(QuestCell(row, 0), row->GetInt(1));
    }
}

void CJMQuest::FillItems(CJMList* list, CRoleData* record) {
    for (int i = 0; i < g_PropMdlTable.GetRowCount(); ++i) {
        const CTxtRow* row = g_PropMdlTable.GetRowAt(i);
        const std::string flag = QuestCell(row, 15);
        // An item with a found-flag shows once the flag is set; one whose
        // column names no flag (fewer than two characters) always shows.
        // A row without an id is no item (a table's padding).
        if (!row || !row->HasValue(1) || (flag.size() >= 2 && QuestFlagValue(record, flag) == 0)) continue;
        const std::string name = QuestCell(row, 0);
        list->AddItem(row->GetInt(2) == 60 ? "$Y" + name : name, row->GetInt(1));
    }
}

void CJMQuest::SelectTab(int tab) {
    const int index = QuestTabIndex(tab);
    if (index < 0) return;
    CJMList* list = List();
    if (list && QuestTabIndex(m_Tab) >= 0) m_Remembered[QuestTabIndex(m_Tab)] = list->m_Selected;
    if (m_Tab != tab)
        if (auto* old = dynamic_cast<CJMButton*>(QuestChildOf(this, m_Tab))) old->SetState(0, 0);
    if (auto* pressed = dynamic_cast<CJMButton*>(QuestChildOf(this, tab))) pressed->SetState(1, 0);
    m_Tab = tab;
    if (!list) return;
    list->ClearItems();
    CRoleData* record = CharPlayerRecord();
    if (tab == kTabQuests)
        FillQuests(list, record);
    else if (tab == kTabRoles)
        FillRoles(list, record);
    else if (tab == kTabItems)
        FillItems(list, record);
    SyncListBar();
    int line = m_Remembered[index];
    if (line < 0) line = tab == kTabQuests ? static_cast<int>(list->m_Items.size()) - 1 : 0;
    MoveSelection(line);
}

void CJMQuest::MoveSelection(int line) {
    CJMList* list = List();
    if (!list) return;
    if (list->m_Items.empty()) {
        ShowEntry(-1);
        return;
    }
    list->Select(line);
    ScrollToSelection();
    ShowEntry(list->GetSelectedValue());
}

void CJMQuest::ShowEntry(int key) {
    if (key == -1) {
        SetDetail("", "", -1);
        return;
    }
    if (m_Tab == kTabQuests) {
        const CTxtRow* row = QuestRowByKey(g_TriggerQuestTable, key);
        if (row) SetDetail(QuestCell(row, 0), QuestCell(row, kQuestColText), -1);
    } else if (m_Tab == kTabRoles) {
        const CTxtRow* row = QuestRowByKey(g_RoleQuestTable, key);
        if (row) SetDetail(QuestCell(row, 0), QuestCell(row, 4), row->GetInt(3));
    } else if (m_Tab == kTabItems) {
        const CTxtRow* row = QuestRowByKey(g_PropMdlTable, key);
        if (row) SetDetail(QuestCell(row, 0), QuestCell(row, 16), row->GetInt(5));
    }
}

void CJMQuest::SetDetail(const std::string& title, const std::string& text, int picture) {
    m_Title = title.empty() ? "" : "$Y" + title;
    m_Text = text;
    m_Picture = picture == kJMNone ? -1 : picture;
    m_pLayout.reset();
    m_LayoutHeight = 0;
    if (auto* bar = dynamic_cast<CJMScrollBar*>(QuestChildOf(this, kQuestRowTextBar))) bar->SetRange(0);
}

void CJMQuest::Update() {
    CJM::Update();
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE) || g_KeyState.IsNewPress(kQuestVkN)) {
        // Held, so the manager does not open the system menu on this press.
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        Show(0, 0);
        return;
    }
    const bool up = g_KeyState.IsDown(plat::VK_UP), down = g_KeyState.IsDown(plat::VK_DOWN);
    if (!up && !down) {
        m_HoldTicks = 0;
        return;
    }
    // The first tick moves, then nothing until the hold passes the delay.
    if (m_HoldTicks == 0 || m_HoldTicks > JMKeyRepeatDelay()) {
        CJMList* list = List();
        if (list) MoveSelection(list->m_Selected + (up ? -1 : 1));
    }
    if (m_HoldTicks < 1000000) ++m_HoldTicks;
}

void CJMQuest::Show(int shown, int mode) {
    if (shown == m_Shown) return;
    CJM::Show(shown, mode);
    if (m_Shown) {
        JMDesk().SetFocusPanel(this, 1);
        // Opened by a quest's announcement: the quest tab on that quest's
        // line (its "TriggerQuest.txt" row in the user value).
        const int announced = GetUserValue();
        SetUserValue(-1);
        const CTxtRow* row = announced >= 0 ? g_TriggerQuestTable.GetRowAt(announced) : nullptr;
        SelectTab(row ? kTabQuests : m_Tab < 0 ? kTabQuests : m_Tab);
        if (CJMList* list = List(); row && list)
            for (size_t i = 0; i < list->m_Items.size(); ++i)
                if (list->m_Items[i].value == row->GetInt(kQuestColKey)) MoveSelection(static_cast<int>(i));
        for (int id : {kQuestRowCharPage, kQuestRowGauges, kQuestRowItemGrid})
            if (CJM* p = JMDesk().GetJM(id)) p->Show(0, 0);
    } else {
        JMDesk().SetFocusPanel(this, 0);
        m_pLayout.reset();
        m_DetailPics.Release();
    }
}

int CJMQuest::OnLButtonDown(int flags, int x, int y) {
    if (CJM* child = FindChildAt()) child->OnLButtonDown(flags, x, y);
    return 1;
}

// The bars follow a drag begun on their thumbs wherever the cursor goes.
int CJMQuest::OnMouseMove(int flags, int x, int y) {
    for (int id : {kQuestRowListV, kQuestRowTextBar})
        if (auto* bar = dynamic_cast<CJMScrollBar*>(QuestChildOf(this, id))) bar->OnMouseMove(flags, x, y);
    SyncListBar();
    return 1;
}

int CJMQuest::OnLButtonUp(int flags, int x, int y) {
    CJM* child = FindChildAt();
    if (!child) return 1;
    const int id = child->m_RowId;
    if (id == kQuestRowClose) {
        Show(0, 0);
    } else if (QuestTabIndex(id) >= 0) {
        SelectTab(id);
    } else {
        child->OnLButtonUp(flags, x, y);
        SyncListBar();
        CJMList* list = List();
        if (list && child == list && list->GetSelectedItem()) ShowEntry(list->GetSelectedValue());
    }
    return 1;
}

void CJMQuest::DrawDetailPicture(CSurface* surface) {
    if (m_Picture < 0) return;
    // An item shows its picture in the bag (column 5 of its row).
    if (m_Tab == kTabItems) {
        if (CAnimPlayer* p = g_pJMItemPictures ? g_pJMItemPictures->ItemPicture(m_Picture) : nullptr)
            p->Draw(surface, m_PicX, m_PicY, 0, -1, nullptr);
        return;
    }
    // Roles' portraits are sequences of the pictures column 19 names.
    const int id = ColItem(19, 0);
    if (id == kJMNone) return;
    if (m_DetailPics.m_Id != static_cast<uint32_t>(id) || !m_DetailPics.IsBound())
        if (!m_DetailPics.Bind(static_cast<uint32_t>(id))) return;
    const int seq = m_Picture < m_DetailPics.m_SeqCount ? m_Picture : 0;
    if (CAnimPlayer* p = m_DetailPics.Player(seq))
        p->Draw(surface, m_PicX, m_PicY + (m_Tab == kTabRoles ? 26 : 0), 0, -1, nullptr);
}

int CJMQuest::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    DrawPicture(surface);
    SyncListBar();
    DrawChildren(surface);
    const int lower = m_Tab == kTabRoles ? 5 : 0;
    if (!m_Title.empty()) DrawColorText(surface, m_TitleX, m_TitleY + lower, m_Title, 0);
    auto* bar = dynamic_cast<CJMScrollBar*>(QuestChildOf(this, kQuestRowTextBar));
    if (!m_pLayout && !m_Text.empty()) {
        int height = 0;
        m_pLayout.reset(RenderTextSurface(surface, m_Text, CGameRect{0, 0, m_AreaW, 0}, &height));
        m_LayoutHeight = height;
        // One scroll step per 10 pixels of text below the area.
        const int over = m_LayoutHeight - m_AreaH;
        if (bar) bar->SetRange(over > 0 ? (over + kQuestTextStep - 1) / kQuestTextStep : 0);
    }
    if (m_pLayout) {
        const int scroll = bar ? bar->m_Pos * kQuestTextStep : 0;
        const CGameRect area{m_AreaX, m_AreaY + lower, m_AreaW, m_AreaH};
        m_pLayout->Blt(surface, m_AreaX, m_AreaY + lower - scroll, m_pLayout->m_Width, m_pLayout->m_Height, 0, 0, 0, -1,
                       &area);
    }
    DrawDetailPicture(surface);
    return 1;
}
