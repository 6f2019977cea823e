/*
 * Links the item panels to the game around them through hooks and globals. The local record comes
 * from the item hook when it is set, otherwise from the scene hook keyed by the selected role's
 * data id. The role, the cursor picture, the result pop-up, the description line and the item name
 * all come from that record or its items. The cursor hook installed here turns a picture index
 * into the bag's item picture on the mouse cursor. Both money moves take from the source first and
 * undo that take when the destination refuses.
 */
#include "ui/items/item_links.h"

#include <algorithm>
#include <climits>
#include <string>

#include "client/client.h"
#include "client/painter.h"
#include "client/selection.h"
#include "core/txt_table.h"
#include "gfx/mouse_cursor.h"
#include "platform/input.h"
#include "roles/items/item_description.h"
#include "roles/items/prop_rec.h"
#include "roles/record/record_hooks.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/items/item_view.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/world_globals.h"

CJMItemHooks g_JMItemHooks;

CRoleData* JMItemRecord() {
    // An installed getRecord hook wins. Otherwise the result is null when the client, the
    // selection, the role or the scene hook is missing.
    if (g_JMItemHooks.getRecord) return g_JMItemHooks.getRecord();
    const CRole* role = g_Client && g_Client->m_pSelection ? g_Client->m_pSelection->GetRole() : nullptr;
    return role && g_SceneHooks.getRecord ? g_SceneHooks.getRecord(role->m_DataId) : nullptr;
}

CRole* JMItemRole() {
    const CRoleData* record = JMItemRecord();
    return record ? record->GetRole() : nullptr;
}

void JMSetFocusMode(int mode) {
    if (g_Client && g_Client->m_pViewPort) g_Client->m_pViewPort->SetFocusMode(mode);
}

CMerchantMng* JMMerchants() { return g_CurObjMng ? g_CurObjMng->m_pMerchants : nullptr; }

void JMShowResult(int textId) {
    if (!g_JMPopup) return;
    plat::Point p{};
    plat::GetCursorPos(&p);
    g_JMPopup->SetChoices(-1, 48, 255, 60, 60);
    g_JMPopup->Open(nullptr, UiText(textId).c_str(), p.x, p.y);
}

void JMSyncCursor(CRoleData* record) {
    if (!g_RecordHooks.setCursorPicture) return;
    const PropRec* c = record ? record->GetCursorItem() : nullptr;
    // Passes -1 when there is no cursor item or it has no model row; the hook installed below
    // turns that into no attached picture.
    g_RecordHooks.setCursorPicture(c && c->m_pModelRow ? c->m_pModelRow->GetInt(propcol::kPicture) : -1);
}

void JMPostDescription(const PropRec* item, int buying, int x, int y) {
    if (!item || !g_JMMsgList) return;
    std::string text;
    // Nothing is posted when the description cannot be built or comes out empty.
    if (!BuildItemDescription(item, text, buying) || text.empty()) return;
    g_JMMsgList->AddMessageLine(text.c_str(), x, y, 0, 0, 0);
}

const char* JMItemName(const PropRec* item) {
    const char* name = item && item->m_pModelRow ? item->m_pModelRow->GetString(propcol::kName) : nullptr;
    return name ? name : "";
}

void InstallItemCursorHook() {
    g_RecordHooks.setCursorPicture = [](int32_t index) {
        // A negative index or unbound pictures attach null, which clears the cursor's picture.
        CAnimPlayer* player = index >= 0 && g_pJMItemPictures ? g_pJMItemPictures->ItemPicture(index) : nullptr;
        g_MouseCursor.SetAttached(player);
    };
}

namespace {

// What a 32-bit balance can still take.
int LinksRoom(int32_t balance) { return balance < 0 ? INT32_MAX : INT32_MAX - balance; }

} // namespace

int JMMovePurseToBank(CRoleData* record, int amount) {
    if (!record) return 0;
    // The request is clamped to the purse and to the room left in the bank. For example, a purse
    // of 500, a bank at INT32_MAX-100 and a request of 300 move 100. A zero or negative result
    // moves nothing.
    amount = std::min({amount, static_cast<int>(record->m_Money), LinksRoom(record->m_BankMoney)});
    if (amount <= 0 || !record->AddMoney(-amount, 0)) return 0;
    if (!record->AddBankMoney(amount)) {
        // The bank refused, so the purse gets the amount back and 0 is reported.
        record->AddMoney(amount, 0);
        return 0;
    }
    return amount;
}

int JMMoveBankToPurse(CRoleData* record, int amount) {
    if (!record) return 0;
    // This is the mirror of the move above: the request is clamped to the bank and to the purse's
    // room, and the bank is refunded when the purse refuses.
    amount = std::min({amount, static_cast<int>(record->m_BankMoney), LinksRoom(record->m_Money)});
    if (amount <= 0 || !record->AddBankMoney(-amount)) return 0;
    if (!record->AddMoney(amount, 0)) {
        record->AddBankMoney(amount);
        return 0;
    }
    return amount;
}
