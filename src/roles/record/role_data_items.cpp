// The record's own item operations: slots, the item pool, stacking, the
// cursor, equipment and potions. What an item is and does (attributes,
// prices, restore amounts) is the items' business.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/txt_table.h"
#include "platform/debug.h"
#include "roles/items/item_record.h"
#include "roles/items/item_rules.h"
#include "roles/items/prop_rec.h"
#include "roles/record/record_hooks.h"
#include "roles/record/role_calls.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/save/save_mgr.h"
#include "roles/tables/exp_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_sound.h"
#include "world/things/map_prop.h"

namespace {

// Pieces of one model that one call puts on the ground at most.
constexpr int kMaxGroundPieces = 64;

// A null row gives -1, which lies outside every kind range tested here (0-9, 10-19, 20-29).
int ModelKind(const CTxtRow* row) { return row ? row->GetInt(propcol::kKind) : -1; }

// Both bounds are inclusive.
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// False for a null item or an item without a model row.
bool IsStackable(const PropRec* item) {
    return item && item->m_pModelRow && item->m_pModelRow->GetInt(propcol::kStackable) != 0;
}

// Runs `fn` with the scene current, then puts the previous one back.
template <class F>
void InScene(CScene* scene, F fn) {
    // The previous scene is restored only if one existed; if none was current, scene stays current
    // afterwards.
    CScene* prev = g_CurScene;
    SetCurrentScene(scene);
    fn();
    if (prev) SetCurrentScene(prev);
}

} // namespace

// Scans only the bag slots. The strict < keeps the first slot on ties: bag potions restoring HP
// 50, 20 and 20 pick the first 20. An item that restores both can be chosen for both, and each
// stays -1 when nothing fits.
void CRoleData::UpdatePotions() {
    // The bag items with the smallest HP and Qi restore amounts.
    int32_t bestHP = -1, bestQi = -1;
    m_HPPotion = m_QiPotion = -1;
    for (int s = kSlotBag; s < kSlotQuick; ++s) {
        const PropRec* it = GetItemInSlot(s);
        if (!it || !InRange(it->GetKind(), 10, 19)) continue;
        const int32_t hp = GetItemRestoreHP(it);
        const int32_t qi = GetItemRestoreQi(it);
        if (hp > 0 && (bestHP < 0 || hp < bestHP)) {
            bestHP = hp;
            m_HPPotion = m_Slots[s];
        }
        if (qi > 0 && (bestQi < 0 || qi < bestQi)) {
            bestQi = qi;
            m_QiPotion = m_Slots[s];
        }
    }
}

// Kinds 0-9 are money and go to AddMoney. Otherwise the loop places count across stacks and new
// items, returns the last item it filled or made, and puts what finds no room on the ground.
PropRec* CRoleData::AddItem(int propId, int count, int toExchange, const char* text, int level, int price) {
    const CTxtRow* row = g_PropMdlTable.GetRow(propId);
    if (!row) return nullptr;
    const int kind = ModelKind(row);
    if (InRange(kind, 0, 9)) {
        AddMoney(count, 0);
        return nullptr;
    }
    const char* firstPick = row->GetString(propcol::kFirstPickFlag);
    // A model's first-pick flag, when its name has at least two characters, is set to 1 the first
    // time.
    if (firstPick && std::strlen(firstPick) >= 2 && GetFlag(firstPick) < 1) SetFlag(firstPick, 1);
    SortQuickSlots();
    const bool stackable = row->GetInt(propcol::kStackable) != 0;
    PropRec* last = nullptr;
    while (count > 0) {
        int slot = -1;
        // Exchange items look only for an exchange slot; with none free they go to the ground,
        // with no bag fallback.
        if (toExchange) {
            slot = FindFreeExchangeSlot();
        } else {
            if (InRange(kind, 20, 29)) {
                // Stackable kinds 20-29 first top up matching stacks in the slots before
                // kSlotExchange. A stack at kStackMax-3 receiving 5 takes 3, and 2 go on.
                for (int s = 0; s < kSlotExchange && count > 0 && stackable; ++s) {
                    PropRec* it = GetItemInSlot(s);
                    if (!it || it->m_Id != propId || it->m_Count >= kStackMax) continue;
                    const int add = std::min(kStackMax - it->m_Count, count);
                    it->m_Count += add;
                    count -= add;
                    last = it;
                }
                if (count <= 0) break;
                slot = FindFreeSpecialSlot();
            } else if (InRange(kind, 10, 19) && !m_AutoSort) {
                // Kinds 10-19 get a quick slot only when auto sort is off; with it on,
                // SortQuickSlots arranges them from the bag.
                slot = FindFreeQuickSlot();
            }
            if (slot < 0) slot = FindFreeBagSlot();
        }
        if (slot < 0) {
            // No room: the rest goes on the ground at the role's cell.
            CRole* role = GetRole();
            CScene* scene = GetScene();
            if (!role || !scene) {
                plat::DebugPrintf("CRoleData::AddItem: no room for %d of prop %d and no role to drop them\n", count,
                                  propId);
                return nullptr;
            }
            // A stackable model goes down as one pile of the whole count. Non-stackable pieces are
            // capped at kMaxGroundPieces.
            int pieces = count;
            if (!stackable && pieces > kMaxGroundPieces) {
                plat::DebugPrintf("CRoleData::AddItem: %d pieces of prop %d, %d put down\n", pieces, propId,
                                  kMaxGroundPieces);
                pieces = kMaxGroundPieces;
            }
            InScene(scene, [&] {
                // The role's position divided by 64 gives the cell where the prop is placed.
                CGameObj* prop = scene->m_pWorld->m_ObjMng.AddProp(propId, role->m_X / 64, role->m_Y / 64, 0, pieces);
                if (auto* mp = dynamic_cast<CMapProp*>(prop); mp && text && *text)
                    mp->SetPropInfo(text, level, price);
            });
            return nullptr;
        }
        auto* item = new PropRec;
        if (!item->Init(propId, text)) {
            delete item;
            return nullptr;
        }
        if (level != -1) item->m_RequiredLevel = level;
        if (price != -1) item->m_Price = price;
        // The loop continues with the count SetCount returns, which is the part this item did not
        // take.
        count = item->SetCount(count);
        const int index = m_ItemPool.AddNext(item);
        // Index 0 counts as a failure, and the pool must really hold the item at that index.
        if (index <= 0 || m_ItemPool.GetAt(index) != item) {
            // Index 0 is never handed out: the pool is full.
            plat::DebugPrintf("CRoleData::AddItem: item pool full, prop %d refused\n", propId);
            delete item;
            return nullptr;
        }
        item->m_PoolIndex = index;
        m_Items.AddTail(item);
        SetSlot(slot, index);
        last = item;
    }
    // Sorts again, because newly added potions may belong in the quick slots.
    SortQuickSlots();
    return last;
}

// n of -1 removes the whole stack. At zero or below, only the first slot naming the item and the
// cursor are cleared before FreeItem, which relies on an item sitting in at most one place.
void CRoleData::RemoveItem(int poolIndex, int n) {
    PropRec* item = GetItem(poolIndex);
    if (!item) return;
    if (n == -1)
        item->m_Count = 0;
    else
        item->m_Count -= n;
    if (item->m_Count <= 0) {
        const int slot = FindSlotOfItem(poolIndex);
        if (slot >= 0) m_Slots[slot] = -1;
        if (m_CursorItem == poolIndex) m_CursorItem = -1;
        FreeItem(item);
    }
    // Potions are recomputed on every call, since the stack may be gone.
    UpdatePotions();
}

// -1 means the cursor item. At most kStackMax go on the ground, with their text, level and price
// when the text is not empty, and then the whole item is removed.
int CRoleData::DropItem(int poolIndex) {
    if (poolIndex == -1) poolIndex = m_CursorItem;
    PropRec* item = GetItem(poolIndex);
    CRole* role = GetRole();
    CScene* scene = GetScene();
    // Returns 0 if there is no item, no role or no scene.
    if (!item || !role || !scene) return 0;
    InScene(scene, [&] {
        CGameObj* prop = scene->m_pWorld->m_ObjMng.AddProp(item->m_Id, role->m_X / 64, role->m_Y / 64, 0,
                                                           std::min(item->m_Count, kStackMax));
        if (auto* mp = dynamic_cast<CMapProp*>(prop); mp && !item->m_Text.empty())
            mp->SetPropInfo(item->m_Text.c_str(), item->m_RequiredLevel, item->m_Price);
    });
    RemoveItem(poolIndex, -1);
    return 1;
}

int CRoleData::UseItem(PropRec* item) {
    if (!item) return 0;
    // Items that are not kinds 10-19 are not used up; quick slots are only re-sorted, and the
    // result is 1.
    if (!InRange(item->GetKind(), 10, 19)) {
        SortQuickSlots();
        return 1;
    }
    // The live role's pools decide: the record's copy of them is only
    // brought up to date when the role is written to its sheet, so a hurt
    // hero could not drink.
    CRole* role = GetRole();
    if (!role || role->m_Hp < 1.0f) return 0;
    const int32_t hp = GetItemRestoreHP(item);
    const int32_t qi = GetItemRestoreQi(item);
    const bool hpFull = role->GetHPPercent() >= 100;
    const bool qiFull = role->GetQiPercent() >= 100;
    // A potion is refused only when every pool it restores is full. An HP-only potion fails at
    // 100% HP; one restoring both fails only when both are full.
    if (hp > 0 && qi <= 0 && hpFull) return 0;
    if (qi > 0 && hp <= 0 && qiFull) return 0;
    if (hp > 0 && qi > 0 && hpFull && qiFull) return 0;
    // The model's attribute column is run as actions on the role, and then one unit is consumed.
    const char* actions = item->m_pModelRow ? item->m_pModelRow->GetString(propcol::kAttributes) : nullptr;
    if (actions) role->RunActions(actions);
    RemoveItem(item->m_PoolIndex, 1);
    if (g_WorldSound.playEffect) g_WorldSound.playEffect(11, 0, 100, 0);
    SortQuickSlots();
    return 1;
}

// Runs only with auto sort on and a live role. choice[k] is the bag slot picked for quick slot
// kSlotQuick+k: pairs 0-1 for HP, 2-3 for Qi, and 4-5 for potions that restore both, ranked by HP.
void CRoleData::SortQuickSlots() {
    if (!m_AutoSort || !GetRole()) return;
    int choice[6];
    for (int k = 0; k < 6; ++k) choice[k] = kSlotQuick + k;
    auto amount = [&](int slot, int which) {
        const PropRec* it = GetItemInSlot(slot);
        if (!it) return -1;
        return which == 1 ? GetItemRestoreQi(it) : GetItemRestoreHP(it);
    };
    for (int s = kSlotBag; s < kSlotQuick; ++s) {
        const PropRec* it = GetItemInSlot(s);
        if (!it || !InRange(it->GetKind(), 10, 19)) continue;
        const int32_t hp = GetItemRestoreHP(it);
        const int32_t qi = GetItemRestoreQi(it);
        int pair;
        if (hp > 0 && qi > 0) pair = 4;
        else if (hp > 0) pair = 0;
        else if (qi > 0) pair = 2;
        else continue;
        const int which = pair == 2 ? 1 : 0;
        const int v = which ? qi : hp;
        bool tookFirst = false;
        // Within a pair, the first slot holds the smallest amount seen and the second the largest.
        // For HP bag potions 30, 50 and 40, choice[0] gets 30 and choice[1] gets 50, and 40 takes
        // neither.
        const int a = amount(choice[pair], which);
        if (!GetItemInSlot(choice[pair]) || v < a) {
            choice[pair] = s;
            tookFirst = true;
        }
        const int b = amount(choice[pair + 1], which);
        if (GetItemInSlot(choice[pair + 1]) ? v > b : !tookFirst) choice[pair + 1] = s;
    }
    // Only choices that point at an occupied slot other than their own quick slot are swapped in.
    for (int k = 0; k < 6; ++k)
        if (choice[k] != kSlotQuick + k && GetItemInSlot(choice[k])) SwapSlots(choice[k], kSlotQuick + k);
    UpdatePotions();
}

void CRoleData::SetCursorItem(int poolIndex) {
    PropRec* old = GetItem(m_CursorItem);
    PropRec* item = GetItem(poolIndex);
    // Picking up a different item of the same stackable model merges piles. With total < 10, for
    // example 3 + 4, the old pile becomes 7, the new one is freed and the cursor ends up empty.
    // Otherwise the old pile is filled to kStackMax and the new one keeps the rest.
    if (old && item && old != item && old->m_Id == item->m_Id && IsStackable(old)) {
        const int total = old->m_Count + item->m_Count;
        if (total < 10) {
            // The new pile goes into the old one; the caller puts the old
            // one down.
            old->m_Count = total;
            const int slot = FindSlotOfItem(poolIndex);
            if (slot >= 0) m_Slots[slot] = -1;
            FreeItem(item);
            poolIndex = -1;
        } else {
            old->m_Count = kStackMax;
            item->m_Count = total - kStackMax;
        }
    }
    m_CursorItem = GetItem(poolIndex) ? poolIndex : -1;
    // The hook gets the model's picture, or -1 when the cursor is empty.
    if (g_RecordHooks.setCursorPicture) {
        const PropRec* c = GetCursorItem();
        g_RecordHooks.setCursorPicture(c && c->m_pModelRow ? c->m_pModelRow->GetInt(propcol::kPicture) : -1);
    }
    RefreshRole();
}

void CRoleData::SwapSlotWithCursor(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    const int fromSlot = m_Slots[slot];
    const int former = m_CursorItem;
    // The slot is emptied before SetCursorItem, so a merge does not find the item still in this
    // slot. The former cursor item goes back only if it still exists.
    m_Slots[slot] = -1;
    SetCursorItem(fromSlot);
    m_Slots[slot] = GetItem(former) ? former : -1;
    // The sound plays only when the cursor ends up empty: the placed model's own sound if it has
    // one, or a default effect otherwise.
    if (m_CursorItem == -1 && g_WorldSound.playEffect) {
        const PropRec* put = GetItem(former);
        const bool own = put && put->m_pModelRow && put->m_pModelRow->HasValue(propcol::kSound);
        g_WorldSound.playEffect(own ? put->m_pModelRow->GetInt(propcol::kSound) : 141, 0, 100, 0);
    }
    UpdatePotions();
}

// Does nothing for an index that names no item, -1 included. Otherwise the first free bag slot
// takes it, or it goes on the ground.
void CRoleData::StowOrDrop(int poolIndex) {
    if (!GetItem(poolIndex)) return;
    const int bag = FindFreeBagSlot();
    if (bag >= 0) {
        m_Slots[bag] = poolIndex;
        return;
    }
    DropItem(poolIndex);
}

void CRoleData::MoveSlotToBag(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    const int index = m_Slots[slot];
    if (index == -1) return;
    // The slot is cleared first, so a bag slot can take its own item back.
    m_Slots[slot] = -1;
    StowOrDrop(index);
    UpdatePotions();
}

void CRoleData::ReturnExchangeItems() {
    for (int s = kSlotExchange; s < kSlotEquip; ++s) MoveSlotToBag(s);
}

// i counts from kSlotEquip. Returns -1 for a bad index, no role or too low a level; -2 when the
// cursor's model is already in i's group of six; 0 when AddMoney cannot take the cost; and 1 on
// success.
int CRoleData::EquipItem(int i, int cost, int minLevel) {
    const int slot = kSlotEquip + i;
    if (i < 0 || slot >= kSlotAccessory || !GetRole()) return -1;
    const PropRec* cursor = GetCursorItem();
    // For example, i = 8 checks kSlotEquip+6 through kSlotEquip+11.
    const int groupFirst = kSlotEquip + (i / 6) * 6;
    if (cursor)
        for (int s = groupFirst; s < groupFirst + 6 && s < kSlotAccessory; ++s)
            if (const PropRec* it = GetItemInSlot(s); it && it->m_Id == cursor->m_Id) return -2;
    if (m_Level < minLevel) return -1;
    if (!AddMoney(-cost, 1)) return 0;
    const int old = m_Slots[slot];
    m_Slots[slot] = -1;
    // The previous occupant goes to the bag, or to the ground, before the cursor item takes the
    // slot.
    StowOrDrop(old);
    m_Slots[slot] = m_CursorItem;
    m_CursorItem = -1;
    UpdateAppearance(slot);
    if (g_RecordHooks.setCursorPicture) g_RecordHooks.setCursorPicture(-1);
    RefreshRole();
    return 1;
}

void CRoleData::UpdateAppearance(int slot) {
    int first, end, key, factor;
    // Slots 69-74 use key 2 with grades counted once; 75-77 use key 0 and 78-80 use key 1, each
    // with grades doubled.
    if (slot < 75) first = 69, end = 75, key = 2, factor = 1;
    else if (slot < 78) first = 75, end = 78, key = 0, factor = 2;
    else first = 78, end = 81, key = 1, factor = 2;
    int sum = 0;
    int special = 0;
    for (int s = first; s < end; ++s) {
        const PropRec* it = GetItemInSlot(s);
        if (!it || !it->m_pModelRow) continue;
        // Grades are clamped to 0-9. For example, two grade 4 items in 75-77 give a sum of 16. Any
        // item with a set marker sets special.
        sum += std::clamp(it->m_pModelRow->GetInt(propcol::kGrade), 0, 9) * factor;
        if (it->m_pModelRow->HasValue(propcol::kSetMarker)) special = 1;
    }
    // If PickEquipStr returns null, the sprite set stays as it is.
    const char* name = PickEquipStr(sum, key, special);
    if (name)
        if (CRole* role = GetRole()) RoleSetSpriteSet(role, name);
}

// Unlike EquipItem, there is no level check, no cost and no appearance update.
int CRoleData::EquipAccessory(int i) {
    const int slot = kSlotAccessory + i;
    if (i < 0 || slot >= kSlotStorage) return -1;
    const int old = m_Slots[slot];
    m_Slots[slot] = -1;
    StowOrDrop(old);
    m_Slots[slot] = m_CursorItem;
    m_CursorItem = -1;
    RefreshRole();
    return -1;
}

void CRoleData::PreviewEquip(int i, PropRec* item) {
    const int slot = kSlotEquip + i;
    if (i < 0 || slot >= kSlotAccessory) return;
    // Undoing first means only one slot is previewed at a time, and m_PreviewOld always holds that
    // slot's real occupant.
    UndoPreview();
    m_PreviewSlot = slot;
    m_PreviewOld = m_Slots[slot];
    // A null item previews the slot as empty.
    m_Slots[slot] = item ? item->m_PoolIndex : -1;
}

void CRoleData::PreviewAccessory(int i, PropRec* item) {
    const int slot = kSlotAccessory + i;
    if (i < 0 || slot >= kSlotStorage) return;
    UndoPreview();
    m_PreviewSlot = slot;
    m_PreviewOld = m_Slots[slot];
    m_Slots[slot] = item ? item->m_PoolIndex : -1;
}

void CRoleData::UndoPreview() {
    // With no preview active (m_PreviewSlot negative), nothing changes.
    if (m_PreviewSlot < 0) return;
    m_Slots[m_PreviewSlot] = m_PreviewOld;
    m_PreviewSlot = m_PreviewOld = -1;
}

namespace {

void PutIntoSlot(CRoleData& r, int slot, int poolIndex) {
    // -1 means the cursor item, which leaves the cursor.
    if (poolIndex == -1) poolIndex = r.m_CursorItem, r.m_CursorItem = -1;
    if (poolIndex != -1) {
        // The item leaves any earlier slot, so it ends up in one place only.
        const int from = r.FindSlotOfItem(poolIndex);
        if (from >= 0) r.m_Slots[from] = -1;
    }
    const int old = r.m_Slots[slot];
    r.m_Slots[slot] = poolIndex;
    // A displaced occupant goes onto the cursor.
    if (old != -1) r.m_CursorItem = old;
    r.UpdatePotions();
}

} // namespace

void CRoleData::SetStorageSlot(int i, int poolIndex) {
    // i counts from kSlotStorage up to the last slot.
    if (i < 0 || kSlotStorage + i >= kSlotCount) return;
    PutIntoSlot(*this, kSlotStorage + i, poolIndex);
}

void CRoleData::SetExchangeSlot(int i, int poolIndex) {
    // i counts from kSlotExchange up to just before kSlotEquip.
    if (i < 0 || kSlotExchange + i >= kSlotEquip) return;
    PutIntoSlot(*this, kSlotExchange + i, poolIndex);
}

void CRoleData::ReplaceWithLeftover(int poolIndex) {
    const PropRec* item = GetItem(poolIndex);
    if (!item) return;
    const int grade = item->m_pModelRow ? item->m_pModelRow->GetInt(propcol::kGrade) : 0;
    // The item is removed first, and one replacement goes to an exchange slot, chosen by grade:
    // below 3 gives 149, 3 to 7 gives 150, above 7 gives 151. For example, grade 5 gives 150.
    RemoveItem(poolIndex, -1);
    AddItem(grade < 3 ? 149 : grade <= 7 ? 150 : 151, 1, 1, nullptr, -1, -1);
}

int CRoleData::DropMoney(int amount) {
    CRole* role = GetRole();
    CScene* scene = GetScene();
    if (!role || !scene) return 0;
    // -1 drops all money; any other amount must be between 1 and m_Money.
    const bool all = amount == -1;
    if (all) amount = m_Money;
    if (amount <= 0 || amount > m_Money) return 0;
    // The full amount is always deducted; only what lands on the ground shrinks with difficulty.
    m_Money -= amount;
    if (all) {
        const int diff = g_SaveMgr.m_Difficulty;
        // When dropping everything, difficulty 1 keeps 96% and difficulty 2 keeps 70%: 1000 at
        // difficulty 2 gives 1000 + (-30000/100) = 700. The 64-bit product keeps amount * 30 from
        // overflowing.
        if (diff == 1) amount = static_cast<int>(amount + static_cast<int64_t>(amount) * -4 / 100);
        else if (diff == 2) amount = static_cast<int>(amount + static_cast<int64_t>(amount) * -30 / 100);
        else if (diff > 2) amount = 0;
    }
    if (amount > 0)
        InScene(scene, [&] {
            // The money prop's id is chosen from the amount.
            scene->m_pWorld->m_ObjMng.AddProp(GetMoneyPropId(amount), role->m_X / 64, role->m_Y / 64, 0, amount);
        });
    return 1;
}

void InstallRecordItemOps() {
    // Each entry forwards to this record's method. A null record gives null, 0, -1 or no action.
    g_ItemRecordOps.addItem = [](CRoleData* r, int32_t id, int32_t count, int toExchange, const char* text,
                                 int32_t level, int32_t price) {
        return r ? r->AddItem(id, count, toExchange, text, level, price) : nullptr;
    };
    g_ItemRecordOps.removeItem = [](CRoleData* r, int32_t index, int32_t n) {
        if (r) r->RemoveItem(index, n);
    };
    g_ItemRecordOps.addMoney = [](CRoleData* r, int32_t delta, int useBank) {
        return r ? r->AddMoney(delta, useBank) : 0;
    };
    g_ItemRecordOps.getItemInSlot = [](CRoleData* r, int slot) { return r ? r->GetItemInSlot(slot) : nullptr; };
    g_ItemRecordOps.replaceWithLeftover = [](CRoleData* r, int32_t index) {
        if (r) r->ReplaceWithLeftover(index);
    };
    g_ItemRecordOps.getClassId = [](const CRoleData* r) { return r ? r->m_ClassId : -1; };
}
