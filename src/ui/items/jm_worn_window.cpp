/*
 * Gives the equipment-style windows their shared behaviour. Each child that SlotOfChild maps to a
 * record slot shows that slot's item and its description, and a left click with an item on the
 * cursor compares it with the slot's item. Compare measures fourteen attributes, lets Preview
 * place the new item, measures again and calls UndoPreview. It then lists each change of at least
 * 0.01, with a $B prefix for gains and $R for losses. The text goes to m_CompareText and to the
 * popup at the cursor. m_pCompared, m_RequiredLevel and m_Fee keep what was compared.
 */
#include "ui/items/jm_equip.h"

#include <cmath>
#include <cstdio>

#include "platform/input.h"
#include "roles/items/item_cells.h"
#include "roles/items/item_rules.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/items/item_view.h"

namespace {

// The fourteen attributes a comparison measures, with their labels; the
// first seven are whole numbers.
struct WornMeasured {
    int label;
    double (*get)(const CRoleData&);
};
// Each getter reads the record as it is at the call, so calls before and after Preview give each
// attribute's change.
const WornMeasured kWornMeasured[14] = {
    {15, [](const CRoleData& r) { return double(r.GetMaxHP()); }},
    {16, [](const CRoleData& r) { return double(r.GetMaxQi()); }},
    {66, [](const CRoleData& r) { return double(r.GetAP()); }},
    {67, [](const CRoleData& r) { return double(r.GetDP()); }},
    {19, [](const CRoleData& r) { return double(r.GetST()); }},
    {68, [](const CRoleData& r) { return double(r.GetSH()); }},
    {70, [](const CRoleData& r) { return double(r.GetSP()); }},
    {69, [](const CRoleData& r) { return double(r.GetHR()); }},
    {65, [](const CRoleData& r) { return double(r.GetNu()); }},
    {12, [](const CRoleData& r) { return double(r.GetHPResume()); }},
    {13, [](const CRoleData& r) { return double(r.GetQiResume()); }},
    {372, [](const CRoleData& r) { return double(r.GetFireDp()); }},
    {373, [](const CRoleData& r) { return double(r.GetPoisonDp()); }},
    {374, [](const CRoleData& r) { return double(r.GetIceDp()); }},
};

std::string WornFormat(const char* fmt, const std::string& label, double v, bool whole) {
    char buf[256];
    if (whole)
        std::snprintf(buf, sizeof buf, fmt, label.c_str(), static_cast<int>(v));
    else
        std::snprintf(buf, sizeof buf, fmt, label.c_str(), v);
    return buf;
}

} // namespace

// ---------------------------------------------------------------- shared

int CJMWornWindow::OnMouseMove(int, int, int) {
    // Only refreshes the child under the pointer; Update does the same every frame.
    m_pUnder = FindChildAt();
    return 1;
}

void CJMWornWindow::Update() {
    m_pUnder = FindChildAt();
    // Descriptions appear only for children mapped to a slot, 12 pixels right of and 15 above the
    // child.
    if (m_pUnder && m_Hovered)
        if (CRoleData* record = JMItemRecord())
            if (const int slot = SlotOfChild(m_pUnder); slot >= 0)
                JMPostDescription(record->GetItemInSlot(slot), 0, m_pUnder->m_X + 12, m_pUnder->m_Y - 15);
    CJM::Update();
}

int CJMWornWindow::Draw(CSurface* surface) {
    if (!CJM::Draw(surface)) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    CRoleData* record = JMItemRecord();
    // Item icons need the pictures panel; without it only the window and its children are drawn.
    if (!record || !g_pJMItemPictures) return 1;
    for (CObjNode* n = m_Children.Head(); n; n = n->Next()) {
        CJM* child = static_cast<CJM*>(n);
        const int slot = SlotOfChild(child);
        // Children without a slot, and hidden ones, get no icon.
        if (slot < 0 || !child->IsShown()) continue;
        if (const PropRec* item = record->GetItemInSlot(slot))
            g_pJMItemPictures->DrawItemIcon(surface, child->m_X, child->m_Y, item, m_DrawMode, m_DrawLevel);
    }
    return 1;
}

int CJMWornWindow::OnLButtonUp(int, int, int) {
    CRoleData* record = JMItemRecord();
    if (!record) return 1;
    CJM* child = FindChildAt();
    if (!child) return 1;
    // A true result from BeforeSlotClick takes the click before any comparison.
    if (BeforeSlotClick(child)) return 1;
    const int slot = SlotOfChild(child);
    if (slot < 0) return 1;
    PropRec* newItem = record->GetCursorItem();
    // Nothing is compared unless an item is on the cursor; the slot's own item may be null.
    if (!newItem) return 1;
    m_pCompared = child;
    Compare(newItem, record->GetItemInSlot(slot));
    return 1;
}

void CJMWornWindow::Compare(PropRec* newItem, PropRec* oldItem) {
    CRoleData* record = JMItemRecord();
    if (!record || !newItem) return;
    const int kind = newItem->GetKind();
    // Items whose kind is outside m_KindLow..m_KindHigh are ignored without any message.
    if (kind < m_KindLow || kind > m_KindHigh) return;
    const int slot = m_pCompared ? SlotOfChild(m_pCompared) : -1;
    if (slot < 0) return;
    std::string text = UiText(m_NewHeader) + "  " + JMItemName(newItem);
    m_RequiredLevel = 0;
    // The level line appears only when the item names a level; otherwise m_RequiredLevel stays 0.
    if (newItem->m_RequiredLevel != kJMNone) {
        m_RequiredLevel = newItem->m_RequiredLevel;
        text += WornFormat("\n$W%s: %d", UiText(75), m_RequiredLevel, true);
    }
    if (oldItem) {
        // On a line of its own: joined to the line before, the old item's
        // header would run on after the level or the new item's name.
        // Appended piece by piece: "\n" + std::string trips GCC 12's -Wrestrict at -O3.
        text += '\n';
        text += UiText(m_OldHeader);
        text += "  ";
        text += JMItemName(oldItem);
    }
    m_Fee = 0;
    if (m_WithFee) {
        // Summed in 64 bits and saturated to int. For example, 900 for the new item and 40 for the
        // old give a fee of 940; with no old item, only the first term counts.
        m_Fee = SaturateInt(int64_t{GetPropPrice9Percent(newItem)} + (oldItem ? GetPropPrice2Percent(oldItem) : 0));
        text += WornFormat("\n$W%s: %d", UiText(25), m_Fee, true);
    }
    double before[14], after[14];
    for (int i = 0; i < 14; ++i) before[i] = kWornMeasured[i].get(*record);
    // Preview changes the record itself, so UndoPreview must run before anything else reads the
    // record.
    Preview(record, slot, newItem);
    for (int i = 0; i < 14; ++i) after[i] = kWornMeasured[i].get(*record);
    record->UndoPreview();
    for (int i = 0; i < 14; ++i) {
        const double d = after[i] - before[i];
        // Changes under 0.01 either way are skipped: 0.004 from rounding shows nothing.
        if (std::fabs(d) < 0.01) continue;
        const bool whole = i < 7;
        const std::string label = UiText(kWornMeasured[i].label);
        // A gain gets an explicit plus sign; a loss prints its own minus sign, so a change of -3
        // reads "label -3".
        if (d > 0)
            text += WornFormat(whole ? "\n$B%s +%d" : "\n$B%s +%.2f", label, d, whole);
        else
            text += WornFormat(whole ? "\n$R%s %d" : "\n$R%s %.2f", label, d, whole);
    }
    m_CompareText = text;
    if (!g_JMPopup) return;
    plat::Point p{};
    plat::GetCursorPos(&p);
    g_JMPopup->Open(this, text.c_str(), p.x, p.y);
}

