/*
 * Runs the equipment window on the shared worn-window logic. The close row 72 hides it, and slot
 * rows 73-84 map to record slots 69-80. Equipping goes through the record with the fee and the
 * required level. A success starts a flash animation over the compared slot; Update steps it and
 * Draw centres it over that child, beside the bank money text. Showing the window picks which
 * extra weapon and gear slots appear and hides the accessory window, while hiding it ends the
 * talk.
 */
#include "ui/items/jm_equip.h"

#include "core/key_state.h"
#include "platform/input.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "sound/sound_play.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/items/item_view.h"

CJMEquip* g_JMEquip = nullptr;

namespace {

constexpr int kWornRowEquipClose = 72, kWornRowFirstEquipSlot = 73, kWornRowLastEquipSlot = 84;
constexpr int kWornRowPopup = 85, kWornRowAccessoryWindow = 91;
constexpr uint32_t kWornFlashAnim = 1196;
constexpr int kWornSoundEquipped = 115;

bool WornPopupShown() {
    CJM* popup = JMDesk().GetJM(kWornRowPopup);
    return popup && popup->IsShown();
}

} // namespace

// ---------------------------------------------------------------- equipment

CJMEquip::CJMEquip() { g_JMEquip = this; }

CJMEquip::~CJMEquip() {
    m_Flash.Release();
    if (g_JMEquip == this) g_JMEquip = nullptr;
}

void CJMEquip::Release() {
    m_Flash.Release();
    // The child pointers and the flash state are cleared along with the animation, so nothing
    // stale is drawn after a release.
    m_pFlashChild = m_pUnder = m_pCompared = nullptr;
    m_FlashShown = 0;
    CJM::Release();
}

int CJMEquip::Init(int rowId) {
    CJM::Init(rowId);
    AddChild(kWornRowEquipClose);
    for (int row = kWornRowFirstEquipSlot; row <= kWornRowLastEquipSlot; ++row) AddChild(row);
    return 1;
}

int CJMEquip::SlotOfChild(const CJM* child) const {
    if (!child || child->m_RowId < kWornRowFirstEquipSlot || child->m_RowId > kWornRowLastEquipSlot) return -1;
    // Rows 73-84 become record slots 69-80 (the row minus 4).
    return child->m_RowId - 4;
}

void CJMEquip::Preview(CRoleData* record, int slot, PropRec* item) { record->PreviewEquip(slot - kSlotEquip, item); }

int CJMEquip::BeforeSlotClick(CJM* child) {
    if (child->m_RowId == kWornRowEquipClose) {
        Show(0, 0);
        return 1;
    }
    // Until Show sets m_Ready, a slot click shows text 307 and is taken.
    if (!m_Ready) {
        JMShowResult(307);
        return 1;
    }
    return 0;
}

void CJMEquip::OnConfirm() {
    CRoleData* record = JMItemRecord();
    const int slot = SlotOfChild(m_pCompared);
    if (!record || slot < 0) return;
    const int result = record->EquipItem(slot - kSlotEquip, m_Fee, m_RequiredLevel);
    // The cursor is resynced whatever the result, since the record's own moves do not update it.
    JMSyncCursor(record);
    // Only 1 counts as success. Of the failures, 0 shows text 47, -2 shows text 260 and any other
    // value shows text 76.
    if (result == 1) {
        SetFlash(m_pCompared);
        PlayEffect(kWornSoundEquipped, 0, 100, 0);
        return;
    }
    JMShowResult(result == 0 ? 47 : result == -2 ? 260 : 76);
}

void CJMEquip::SetFlash(CJM* child) {
    m_pFlashChild = child;
    m_FlashShown = child ? 1 : 0;
    // The animation restarts even for a null child; Update and Draw use it only while m_FlashShown
    // is set.
    if (CAnimPlayer* p = m_Flash.CurrentPlayer()) p->Start(false);
}

void CJMEquip::Update() {
    if (g_KeyState.IsNewPress(plat::VK_ESCAPE)) {
        g_KeyState.m_Held[plat::VK_ESCAPE] = 1;
        if (!WornPopupShown()) Show(0, 0);
    }
    if (m_FlashShown) {
        CAnimPlayer* p = m_Flash.CurrentPlayer();
        // The flash ends when the animation reaches its end or is not bound.
        if (!p || p->IsAtEnd())
            m_FlashShown = 0;
        else
            p->Step();
    }
    CJMWornWindow::Update();
}

int CJMEquip::Draw(CSurface* surface) {
    if (!CJMWornWindow::Draw(surface)) return 0;
    if (m_FlashShown && m_pFlashChild)
        if (const CAnimPlayer* p = m_Flash.CurrentPlayer())
            if (const CAnimFrame* f = p->CurrentFrame()) {
                CGameRect r;
                f->GetRect(0, 0, &r);
                // For example, a 40-pixel-wide child and a 24-pixel-wide frame put the frame 8
                // pixels in from the child's left edge.
                f->Draw(surface, m_pFlashChild->m_X + (m_pFlashChild->m_Width - r.width) / 2,
                        m_pFlashChild->m_Y + (m_pFlashChild->m_Height - r.height) / 2, 2, -1, nullptr);
            }
    if (CRoleData* record = JMItemRecord()) {
        // Missing column items count as a zero offset.
        const int x = ColItem(5, 1), y = ColItem(6, 1);
        DrawColorText(surface, m_X + (x == kJMNone ? 0 : x), m_Y + (y == kJMNone ? 0 : y),
                      record->GetBankMoneyText(), 0);
    }
    return 1;
}

void CJMEquip::OnShow() {
    CJM::OnShow();
    m_Flash.Bind(kWornFlashAnim);
}

void CJMEquip::OnHide() {
    m_Flash.Release();
    CJM::OnHide();
}

void CJMEquip::Show(int shown, int mode) {
    const int was = m_Shown;
    CJM::Show(shown, mode);
    // A Show call that leaves the state unchanged does nothing more.
    if (was == m_Shown) return;
    if (!m_Shown) {
        if (g_JMItemHooks.endTalk) g_JMItemHooks.endTalk();
        return;
    }
    CRoleData* record = JMItemRecord();
    // Without a record, three weapons and three gear are assumed, so every extra slot stays
    // hidden.
    const int weapons = record ? record->m_WeaponCount : 3, gear = record ? record->m_EquipCount : 3;
    for (int k = 0; k < 3; ++k) {
        // Rows 76-78 appear for 4, 5 and 6 weapons, and rows 82-84 for 4, 5 and 6 gear. For
        // example, 5 weapons show 76 and 77 and hide 78.
        if (CJM* c = JMDesk().GetJM(76 + k)) c->Show(weapons >= 4 + k ? 1 : 0, 0);
        if (CJM* c = JMDesk().GetJM(82 + k)) c->Show(gear >= 4 + k ? 1 : 0, 0);
    }
    if (CJM* accessory = JMDesk().GetJM(kWornRowAccessoryWindow)) accessory->Show(0, 0);
    // Showing makes the window ready, centres the view focus and stops any flash.
    m_Ready = 1;
    JMSetFocusMode(0);
    SetFlash(nullptr);
}

