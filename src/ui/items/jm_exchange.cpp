/*
 * Runs the exchange window, whose children are the close row 63, the combine row 64 and slot rows
 * 65-71. A combine, from the combine row or Return, snapshots the slot items and asks UpgradeItems
 * for a result. It then plays animation 0 together with a success or failure animation and sound.
 * While animation 0 is in its first kExchCombineFrames frames, Draw shows the snapshots instead of
 * the slots' current items, so the change appears only after that point. Every change of shown
 * state returns the exchange slots' items, and hiding also ends the talk.
 */
#include "ui/items/jm_exchange.h"

#include "core/key_state.h"
#include "platform/input.h"
#include "roles/items/item_upgrade.h"
#include "roles/items/prop_copy.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "sound/sound_play.h"
#include "ui/framework/jm_desk.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_links.h"
#include "ui/items/item_view.h"

CJMExchange* g_JMExchange = nullptr;

namespace {
constexpr int kExchRowClose = 63, kExchRowCombine = 64, kExchRowFirstSlot = 65, kExchRowLastSlot = 71;
constexpr int kExchRowAccessoryWindow = 91;
constexpr uint32_t kExchAnimIds[3] = {841, 840, 998};
constexpr int kExchSoundSuccess = 49, kExchSoundFailure = 53;
constexpr int kExchCombineFrames = 13;

int ExchSlotIndex(const CJM* child) {
    if (!child || child->m_RowId < kExchRowFirstSlot || child->m_RowId > kExchRowLastSlot) return -1;
    return child->m_RowId - kExchRowFirstSlot;
}
} // namespace

CJMExchange::CJMExchange() { g_JMExchange = this; }

CJMExchange::~CJMExchange() {
    for (CAnimRes& a : m_Anims) a.Release();
    if (g_JMExchange == this) g_JMExchange = nullptr;
}

void CJMExchange::Release() {
    for (CAnimRes& a : m_Anims) a.Release();
    m_pUnder = nullptr;
    CJM::Release();
}

int CJMExchange::Init(int rowId) {
    CJM::Init(rowId);
    for (int row = kExchRowClose; row <= kExchRowLastSlot; ++row) AddChild(row);
    return 1;
}

bool CJMExchange::Running(int i) const {
    // An unbound animation counts as not running.
    const CAnimPlayer* p = m_Anims[i].CurrentPlayer();
    return p && !p->IsAtEnd();
}

void CJMExchange::OnShow() {
    CJM::OnShow();
    for (int i = 0; i < 3; ++i) {
        m_Anims[i].Bind(kExchAnimIds[i]);
        // Shown as ended until a combine restarts it.
        if (CAnimPlayer* p = m_Anims[i].CurrentPlayer(); p && p->m_FrameCount > 0) {
            p->m_CurFrame = p->m_FrameCount - 1;
            p->m_Tick = p->FrameDelay() - 1;
        }
    }
}

void CJMExchange::OnHide() {
    for (CAnimRes& a : m_Anims) a.Release();
    CJM::OnHide();
}

void CJMExchange::Show(int shown, int mode) {
    const int was = m_Shown;
    CJM::Show(shown, mode);
    if (was == m_Shown) return;
    // The slots' items go back on every change of shown state, before the talk ends on a hide.
    if (CRoleData* record = JMItemRecord()) record->ReturnExchangeItems();
    if (!m_Shown) {
        if (g_JMItemHooks.endTalk) g_JMItemHooks.endTalk();
        return;
    }
    JMSetFocusMode(0);
    if (CJM* accessory = JMDesk().GetJM(kExchRowAccessoryWindow)) accessory->Show(0, 0);
}

int CJMExchange::OnMouseMove(int, int, int) {
    m_pUnder = FindChildAt();
    return 1;
}

int CJMExchange::OnLButtonUp(int, int, int) {
    m_pUnder = FindChildAt();
    if (!m_pUnder) return 1;
    if (m_pUnder->m_RowId == kExchRowClose) {
        Show(0, 0);
        return 1;
    }
    if (m_pUnder->m_RowId == kExchRowCombine) {
        Combine();
        return 1;
    }
    const int i = ExchSlotIndex(m_pUnder);
    CRoleData* record = JMItemRecord();
    if (i < 0 || !record) return 1;
    // A left click on a slot passes -1 for that slot to the record, then resyncs the cursor,
    // because the record does not tell the cursor itself.
    record->SetExchangeSlot(i, -1);
    JMSyncCursor(record);
    return 1;
}

int CJMExchange::OnRButtonUp(int, int, int) {
    m_pUnder = FindChildAt();
    const int i = ExchSlotIndex(m_pUnder);
    // A right click moves that slot's item back to the bag.
    if (CRoleData* record = JMItemRecord(); record && i >= 0) record->MoveSlotToBag(kSlotExchange + i);
    return 1;
}

int CJMExchange::Combine() {
    CRoleData* record = JMItemRecord();
    // The result is -2 with no record or while animation 0 is still running, so combines cannot
    // overlap.
    if (!record || Running(0)) return -2;
    for (int i = 0; i < kJMExchangeSlots; ++i) {
        const PropRec* item = record->GetItemInSlot(kSlotExchange + i);
        if (!item) {
            // An empty slot keeps no snapshot, so Draw shows it empty during the early frames.
            m_Snapshot[i].reset();
            continue;
        }
        auto copy = std::make_unique<PropRec>();
        CopyPropFields(copy.get(), *item);
        m_Snapshot[i] = std::move(copy);
    }
    int out = 0;
    // The result is -1 when UpgradeItems fails and its out value otherwise.
    m_Result = UpgradeItems(record, &out) ? out : -1;
    // Only a result of 0 skips the message. A result of -1 shows text 310, and any other nonzero
    // value shows text 311.
    if (m_Result != 0) JMShowResult(m_Result == -1 ? 310 : 311);
    // A failed upgrade (-1) starts no animation, sound or countdown.
    if (m_Result != -1) {
        // The first slot whose item changed.
        m_ChangedSlot = -1;
        for (int i = 0; i < kJMExchangeSlots && m_ChangedSlot < 0; ++i) {
            const PropRec* now = record->GetItemInSlot(kSlotExchange + i);
            const PropRec* was = m_Snapshot[i].get();
            // Slots compare by item id, with -1 for empty, so a removed or replaced item counts as
            // changed. The loop stops at the first such slot.
            if ((now ? now->m_Id : -1) != (was ? was->m_Id : -1)) m_ChangedSlot = i;
        }
        // Animation 1 goes with a result of 0 and animation 2 with any other result; animation 0
        // always plays alongside.
        const int anim = m_Result == 0 ? 1 : 2;
        for (int k : {0, anim})
            if (CAnimPlayer* p = m_Anims[k].CurrentPlayer()) p->Start(false);
        PlayEffect(m_Result == 0 ? kExchSoundSuccess : kExchSoundFailure, 0, 100, 0);
        m_Countdown = 15;
    }
    return m_Result;
}

void CJMExchange::Update() {
    m_pUnder = FindChildAt();
    // The hovered slot's description is posted each tick while the window is hovered; an empty
    // slot posts nothing.
    if (const int i = ExchSlotIndex(m_pUnder); i >= 0 && m_Hovered)
        if (CRoleData* record = JMItemRecord())
            JMPostDescription(record->GetItemInSlot(kSlotExchange + i), 0, m_pUnder->m_X + 12, m_pUnder->m_Y - 15);
    for (int k = 0; k < 3; ++k)
        if (Running(k)) m_Anims[k].CurrentPlayer()->Step();
    if (m_Countdown > 0) --m_Countdown;
    // Return starts a combine too, under the same guards as the combine row.
    if (g_KeyState.IsNewPress(plat::VK_RETURN)) Combine();
    CJM::Update();
}

int CJMExchange::Draw(CSurface* surface) {
    if (!CJM::Draw(surface)) return 0;
    DrawPicture(surface);
    DrawChildren(surface);
    CRoleData* record = JMItemRecord();
    const CAnimPlayer* combining = m_Anims[0].CurrentPlayer();
    // For example, with kExchCombineFrames at 13, frames 0-12 draw the snapshots and frame 13
    // onward draws the slots' current items.
    const bool early = combining && !combining->IsAtEnd() && combining->m_CurFrame < kExchCombineFrames;
    if (record && g_pJMItemPictures)
        for (CObjNode* n = m_Children.Head(); n; n = n->Next()) {
            const CJM* child = static_cast<CJM*>(n);
            const int i = ExchSlotIndex(child);
            if (i < 0) continue;
            const PropRec* item = early ? m_Snapshot[i].get() : record->GetItemInSlot(kSlotExchange + i);
            if (item) g_pJMItemPictures->DrawItemIcon(surface, child->m_X, child->m_Y, item, m_DrawMode, m_DrawLevel);
        }
    for (const CAnimRes& a : m_Anims)
        if (const CAnimPlayer* p = a.CurrentPlayer(); p && !p->IsAtEnd()) p->Draw(surface, m_X, m_Y, 2, -1, nullptr);
    return 1;
}
