/*
 * Runs the travel map's region tabs, its scrolling map picture and its destination buttons, and
 * starts the player's travel on a click. Show selects the tab of the player's act, and
 * SelectRegion shows that act's destinations and scrolls to them. ScrollTo places each shown
 * destination and reads its open flag and whether the player is there into the button's user value
 * and the here field. Update eases the scroll toward the tab's target and puts the hovered
 * destination's name on the message list. Draw uses the here field and the user value to pick each
 * button's highlight and whether it gets the marker.
 */
#include "ui/map/jm_travel_map.h"

#include <string>

#include "client/client.h"
#include "client/selection.h"
#include "core/key_state.h"
#include "core/txt_table.h"
#include "gfx/image.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"

CJMTravelMap* g_JMTravelMap = nullptr;

// Names carry the file's prefix: unity batches join this file with others.
namespace {

// Only children of rows 183-206 with this control type become destinations; the other rows are
// added as plain children.
constexpr int kTravelDestinationType = 5;

// Null when the hook is unset or returns no record; every caller then does nothing.
CRoleData* TravelPlayerRecord() { return g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr; }

// A missing position item reads as 0, so a button with no column 6 item adds no vertical offset.
int32_t TravelItemOr0(const CJM& jm, int col, int i) {
    const int v = jm.ColItem(col, i);
    return v == kJMNone ? 0 : v;
}

// A button's column 19 holds a scene-table row id; kJMNone means the button has no destination.
const CTxtRow* TravelSceneRow(const CJM* button) {
    const int id = button->Col(19);
    return id == kJMNone ? nullptr : g_ScnInfoMdl.GetRow(id);
}

// The scene-table row of the scene the player's record is in.
const CTxtRow* TravelPlayerSceneRow(const CRoleData* record) {
    const CScene* scene = record ? record->GetScene() : nullptr;
    return scene && scene->m_pWorld ? scene->m_pWorld->m_pScnRow : nullptr;
}

// The player's flag that opens a destination; -1 when the row names none
// or the record has no such flag.
int32_t TravelDestinationFlag(CRoleData* record, const CTxtRow* row) {
    // An empty name, or one starting with a space, opens nothing; -1 is neither 0 nor 2, so Draw
    // shows the button but never treats it as open.
    const char* flag = row->GetString(21);
    if (!flag || !*flag || *flag == ' ') return -1;
    return record->GetFlag(flag);
}

// The display name of a destination, null without one.
const char* TravelDisplayName(const CTxtRow* row) {
    // Column 19 of the scene row is a text-table id; an empty text also gives null, so hovering
    // shows no line.
    const int id = row ? row->GetInt(19) : kJMNone;
    if (id == kJMNone) return nullptr;
    const char* text = g_TextTable.GetCell(id, 1);
    return text && *text ? text : nullptr;
}

} // namespace

CJMTravelMap::CJMTravelMap() { g_JMTravelMap = this; }

CJMTravelMap::~CJMTravelMap() {
    m_Dests.clear();
    // Clears the global only if it still points here, so a newer instance stays registered.
    if (g_JMTravelMap == this) g_JMTravelMap = nullptr;
}

void CJMTravelMap::Release() {
    m_Dests.clear();
    m_Marker.Release();
    CJM::Release();
}

int CJMTravelMap::Init(int rowId) {
    CJM::Init(rowId);
    m_Dests.clear();
    // Tabs, close button and the other controls up to row 118 are children but never destinations.
    for (int id = kTravelFirstTab; id <= kTravelLastControl; ++id) AddChild(id);
    for (int id = kTravelFirstDestination; id <= kTravelLastDestination; ++id) {
        CJM* child = AddChild(id);
        if (child->ColItem(2, 0) == kTravelDestinationType) m_Dests.push_back({child, 0});
    }
    m_Marker.Bind(kTravelMarkerAnim);
    // Runs ScrollTo too; before a player record exists that pass places nothing.
    SetPos(-1, -1);
    return 1;
}

bool CJMTravelMap::IsDestination(const CJM* child) const {
    for (const Destination& d : m_Dests)
        if (d.button == child) return true;
    return false;
}

int CJMTravelMap::IsHere(const CJM* button) const {
    for (const Destination& d : m_Dests)
        if (d.button == button) return d.here;
    return 0;
}

CJM* CJMTravelMap::Tab(int id) const {
    // Only rows 104-106 count as tabs, so the close button and other controls never match.
    if (id < kTravelFirstTab || id >= kTravelFirstTab + kTravelTabCount) return nullptr;
    for (CObjNode* n = m_Children.Head(); n; n = n->Next())
        if (static_cast<CJM*>(n)->m_RowId == id) return static_cast<CJM*>(n);
    return nullptr;
}

int CJMTravelMap::PlayerActTab() {
    const CRoleData* record = TravelPlayerRecord();
    if (!record) return -1;
    // An act outside 0-2 has no tab: act + 104 would name another control.
    if (record->m_Act < 0 || record->m_Act >= kTravelTabCount) return -1;
    return kTravelFirstTab + record->m_Act;
}

void CJMTravelMap::SelectRegion(int id, int scroll) {
    // The old tab is released first, so at most one tab shows as pressed.
    if (auto* old = dynamic_cast<CJMButton*>(Tab(m_Region))) old->SetState(0, 0);
    m_Region = Tab(id) ? id : -1;
    // Deselecting leaves the destinations' shown states as they were.
    if (m_Region == -1) return;
    for (Destination& d : m_Dests) {
        // Column 19, item 1 holds the act index; region 105 shows only buttons whose item equals
        // 1.
        const bool in = d.button->ColItem(19, 1) == m_Region - kTravelFirstTab;
        d.button->Show(in ? 1 : 0, 0);
        if (in) m_DestShown = 1;
    }
    CJM* tab = Tab(m_Region);
    if (auto* b = dynamic_cast<CJMButton*>(tab)) b->SetState(1, 0);
    // Without a scroll the newly shown destinations are still placed and
    // read their flags, or they would sit unscrolled and undrawn until the
    // next scroll.
    const int target = tab->Col(19);
    ScrollTo(m_ScrollX, scroll && target != kJMNone ? target : m_ScrollY);
}

void CJMTravelMap::ScrollTo(int x, int y) {
    // Without a record even the scroll values stay unchanged.
    CRoleData* record = TravelPlayerRecord();
    if (!record) return;
    m_ScrollX = x;
    m_ScrollY = y;
    const CTxtRow* here = TravelPlayerSceneRow(record);
    for (Destination& d : m_Dests) {
        CJM* b = d.button;
        if (!b->IsShown() || b->Col(19) == kJMNone) continue;
        // For example, m_X 100, button item 40 and scroll x 0 give x = 140; y also adds the
        // panel's tab-area height (column 6, item 1).
        b->SetPos(TravelItemOr0(*b, 5, 0) + m_X - x, TravelItemOr0(*this, 6, 1) + TravelItemOr0(*b, 6, 0) + m_Y - y);
        const CTxtRow* row = TravelSceneRow(b);
        if (!row) continue;
        // Rows are compared as pointers: the same scene-table row means the player's current
        // scene.
        d.here = row == here ? 1 : 0;
        b->SetUserValue(TravelDestinationFlag(record, row));
    }
}

void CJMTravelMap::SetPos(int x, int y) {
    CJM::SetPos(x, y);
    // Destinations are placed relative to the panel, so they have to move with it.
    ScrollTo(m_ScrollX, m_ScrollY);
}

void CJMTravelMap::Show(int shown, int mode) {
    const int was = m_Shown;
    CJM::Show(shown, mode);
    // A repeated show or hide with no change resets nothing.
    if (was == m_Shown) return;
    if (m_Shown) {
        m_DestShown = 0;
        m_ClickDelay = kTravelClickDelay;
        JMDesk().SetFocusPanel(this, 1);
        // Resets the click delay, so clicks on destinations only count 14 updates after opening.
        SelectRegion(PlayerActTab(), 1);
    } else {
        // The region is dropped before the focus is released.
        SelectRegion(-1, 0);
        JMDesk().SetFocusPanel(this, 0);
    }
}

int CJMTravelMap::ReceiveMsg(int msg, int a, int b) {
    CJM::ReceiveMsg(msg, a, b);
    // Code 0 is what the manager sends with a new screen size; the region is picked again and the
    // scroll jumps back.
    if (msg == 0) SelectRegion(PlayerActTab(), 1);
    return 1;
}

void CJMTravelMap::Update() {
    // Counts down on every update while shown; TravelTarget needs it below 1.
    --m_ClickDelay;
    CJM::Update();
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        Show(0, 0);
    }
    // Also without a region: a map shown before the player's record was
    // linked (a scene's arrival trigger) selects the act once it is.
    if (!m_DestShown) SelectRegion(PlayerActTab(), 1);
    if (m_Region != -1) {
        const CJM* tab = Tab(m_Region);
        const int t = tab ? tab->Col(19) : kJMNone;
        if (t != kJMNone && t != m_ScrollY) {
            // Moves a third of the remaining distance: from 0 to a target of 300 the scroll goes
            // 0, 100, 166 and so on. The minimum step of 1 ensures it arrives: a remaining 2 gives
            // 2/3 = 0, so the step becomes 1.
            int step = (t - m_ScrollY) / 3;
            if (step == 0) step = t > m_ScrollY ? 1 : -1;
            ScrollTo(m_ScrollX, m_ScrollY + step);
        }
    }
    if (CAnimPlayer* p = m_Marker.CurrentPlayer()) {
        p->StepLoop();
        // Restarts once past frame 10, so later frames never play.
        if (p->m_CurFrame > 10) p->Start(false);
    }
    CJM* child = m_pHoverChild;
    // A hidden destination (user value 0) gets no name line; the line goes above the button's
    // middle on each update while it is hovered.
    if (child && IsDestination(child) && child->IsShown() && child->GetUserValue() != 0) {
        if (const char* name = TravelDisplayName(TravelSceneRow(child)); name && g_JMMsgList)
            g_JMMsgList->AddMessageLine(name, child->m_X + child->m_Width / 2, child->m_Y, 0, 0, 0);
    }
}

int CJMTravelMap::OnMouseMove(int, int, int) {
    // Hover comes only from the child under the cursor; the event's coordinates are not used.
    m_pHoverChild = FindChildAt();
    return 1;
}

const CTxtRow* CJMTravelMap::TravelTarget(CJM* button) const {
    if (!button || !IsDestination(button) || !TravelPlayerRecord()) return nullptr;
    const int tab = PlayerActTab();
    if (tab == -1 || m_Region != tab || m_ClickDelay >= 1) return nullptr;
    // Only flag value 2 opens a destination.
    if (button->GetUserValue() != 2 || IsHere(button) == 1) return nullptr;
    return TravelSceneRow(button);
}

int CJMTravelMap::OnLButtonUp(int, int, int) {
    CJM* child = m_pHoverChild;
    if (!child) return 1;
    const int id = child->m_RowId;
    if (id == kTravelClose) {
        Show(0, 0);
    } else if (Tab(id)) {
        // No scroll jump here: Update then eases the scroll to the new tab's target.
        SelectRegion(id, 0);
    } else if (const CTxtRow* row = TravelTarget(child)) {
        // Travel needs both a selected role and a travel name in column 0; a click with either
        // missing does nothing.
        CRole* role = g_Client && g_Client->m_pSelection ? g_Client->m_pSelection->GetRole() : nullptr;
        const char* name = row->GetString(0);
        if (role && name) {
            const std::string action = std::string("go ") + name + " -1";
            plat::DebugPrintf("travel: %s\n", action.c_str());
            role->RunActions(action.c_str());
        }
    }
    return 1;
}

int CJMTravelMap::Draw(CSurface* surface) {
    if (!IsShown()) return 0;
    const int top = m_Y + TravelItemOr0(*this, 6, 1);
    // The map scrolls with its destinations, inside the area below the tabs.
    const CGameRect mapArea{m_X, top, m_Width, m_Height - (top - m_Y)};
    // Clipped to the area below the tabs, so the scrolled map never covers them.
    if (m_pCurImage) m_pCurImage->Draw(surface, m_X - m_ScrollX, top - m_ScrollY, m_DrawMode, m_DrawLevel, &mapArea);
    const int tick = JMDesk().TickCount();
    for (const Destination& d : m_Dests) {
        CJM* b = d.button;
        if (!b->IsShown() || b->GetUserValue() == 0 || !b->m_pCurImage) continue;
        const int open = b->GetUserValue() == 2;
        int mode = b->m_DrawMode, level = b->m_DrawLevel;
        if (open && b == m_pHoverChild) mode = kDrawTable, level = 34;
        else if (d.here == 1) mode = kDrawTable, level = 15 - tick % 5;
        b->m_pCurImage->Draw(surface, b->m_X, b->m_Y, mode, level, &mapArea);
        if (!open) continue;
        int dx = 0, dy = 0;
        // Column 5 or 6, item 1 places the marker; its offset is taken from the button's own item
        // 0, and a missing item means no offset.
        if (b->ColItem(5, 1) != kJMNone) dx = b->ColItem(5, 1) - TravelItemOr0(*b, 5, 0);
        if (b->ColItem(6, 1) != kJMNone) dy = b->ColItem(6, 1) - TravelItemOr0(*b, 6, 0);
        if (CAnimPlayer* p = m_Marker.CurrentPlayer()) p->Draw(surface, b->m_X + dx, b->m_Y + dy, kDrawAlpha, -1, &mapArea);
    }
    // The frame is drawn unclipped and over the map, before the child controls.
    if (CAnimPlayer* frame = m_Pic.Player(1)) frame->Draw(surface, m_X, m_Y, m_DrawMode, m_DrawLevel, nullptr);
    DrawChildren(surface);
    return 1;
}
