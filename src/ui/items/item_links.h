#pragma once
// What the item panels reach of the game around them: the local player's
// record and role, the view's focus, the merchants of the current world and
// the talk that opened a shop or storage. The talk window sits beside these
// panels and the game host above them, so those calls are hooks; an unset
// hook does the least (the client's own record, no merchant, nothing).
#include <cstdint>

class CRole;
class CRoleData;
class CMerchantMng;
class PropRec;

struct CJMItemHooks {
    // The local player record; unset: the record of the client's own role.
    CRoleData* (*getRecord)() = nullptr;
    // The talk window's current talker (the merchant's handle), -1 none.
    int32_t (*getTalker)() = nullptr;
    // CJMTalk::EndTalk: the talk that opened the shop or storage ends.
    void (*endTalk)() = nullptr;
};
extern CJMItemHooks g_JMItemHooks;

CRoleData* JMItemRecord();
// The client's own role, null when gone.
CRole* JMItemRole();
// The scene painter's focus mode (0 centre, 1 a quarter of the width).
void JMSetFocusMode(int mode);
CMerchantMng* JMMerchants();
// "Text.txt" row `textId` as a red result in the pop-up box at the cursor,
// with only the dismiss line.
void JMShowResult(int textId);
// The mouse cursor shows the record's cursor item again: the record's own
// moves that put the cursor item away do not tell the cursor.
void JMSyncCursor(CRoleData* record);
// The item description as a line shown until the next tick.
void JMPostDescription(const PropRec* item, int buying, int x, int y);
// The model's name (PropMdl column 0), "" without one.
const char* JMItemName(const PropRec* item);
// g_RecordHooks.setCursorPicture: the item grid's picture of the item on
// the mouse cursor (g_MouseCursor.SetAttached).
void InstallItemCursorHook();

// Purse and bank moves: the amount leaves the source first and goes back
// when the destination refuses it, so purse + bank never changes; only what
// the source holds and the destination can take moves. The amount moved.
int JMMovePurseToBank(CRoleData* record, int amount);
int JMMoveBankToPurse(CRoleData* record, int amount);
