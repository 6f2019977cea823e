/*
 * Gives the item tests the datagen item tables loaded into the game's text tables, plus one
 * FakeRecord that the item record operations and the role and scene hooks all lead to. Code under
 * test that asks for the local player's record, or for the record of data id 1, reaches that same
 * fake. The fake's own address is handed out as a CRoleData pointer, and every installed operation
 * casts it back with FakeRecord::Of. SetUp installs the operations and hooks. TearDown resets them
 * along with the save manager, the tables and the random state, so each test starts alike.
 */
#pragma once
// The item tables of the datagen fixture loaded into the game's tables, and
// a fake role data record behind the record operations the items call: a
// pool of items in 136 slots, a purse and a bank, with every call logged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/item_tables.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "roles/items/item_record.h"
#include "roles/items/prop_rec.h"
#include "roles/role_hooks.h"
#include "roles/save/save_mgr.h"
#include "scenario/fresh.h"
#include "support/test_env.h"
#include "world/scene/scene_hooks.h"

namespace itemenv {

struct FakeRecord {
    int32_t money = 0;
    int32_t bank = 0;
    // Returned unchanged by the getClassId operation.
    int32_t classId = 4;
    // When nonzero, addMoney still logs the call but then returns 0 without touching the purse or
    // the bank.
    int refuseMoney = 0;
    std::vector<std::unique_ptr<PropRec>> pool;
    // Each slot holds an index into pool, or -1 when empty. Indices are never reused: removal
    // resets the pool entry but keeps its position, and Put always appends.
    int32_t slots[136];
    // One line per addItem, removeItem or addMoney call. replaceWithLeftover shows up only through
    // the remove and add lines of the calls it makes.
    std::vector<std::string> calls;

    FakeRecord() {
        for (int32_t& s : slots) s = -1;
    }
    // The ops turn this back into the FakeRecord with Of.
    CRoleData* Token() { return reinterpret_cast<CRoleData*>(this); }
    static FakeRecord* Of(const CRoleData* r) { return reinterpret_cast<FakeRecord*>(const_cast<CRoleData*>(r)); }
    // Does no bounds check on s. The getItemInSlot operation limits it to 0..135 first.
    PropRec* Slot(int s) const { return slots[s] < 0 ? nullptr : pool[size_t(slots[s])].get(); }
    // An item of the id put straight into the slot (no roll for a text).
    PropRec* Put(int slot, int32_t id, int count = 1, const char* text = nullptr, int32_t price = -1) {
        auto item = std::make_unique<PropRec>();
        // A failed Init returns nullptr before the pool or the slot is touched.
        if (!item->Init(id, text)) return nullptr;
        item->SetCount(count);
        if (price != -1) item->m_Price = price;
        // The new item's index is the pool's current size, e.g. the third item put gets 2.
        item->m_PoolIndex = int32_t(pool.size());
        slots[slot] = item->m_PoolIndex;
        pool.push_back(std::move(item));
        return pool.back().get();
    }
    // Counts occupied slots, not pool entries, so removed items no longer count.
    int CountItems() const {
        int n = 0;
        for (int32_t s : slots) n += s >= 0 ? 1 : 0;
        return n;
    }
};

// The ops of CRoleData as the record describes them, on a FakeRecord.
inline void InstallFakeRecordOps() {
    g_ItemRecordOps.addItem = [](CRoleData* r, int32_t id, int32_t count, int toExchange, const char* text,
                                 int32_t level, int32_t price) -> PropRec* {
        FakeRecord* f = FakeRecord::Of(r);
        // Logs e.g. "add 20 x6 ex0 '(null)' -1 -1" even when the call then returns nullptr.
        f->calls.push_back("add " + std::to_string(id) + " x" + std::to_string(count) + " ex" +
                           std::to_string(toExchange) + " '" + (text ? text : "(null)") + "' " +
                           std::to_string(level) + " " + std::to_string(price));
        const CTxtRow* row = g_PropMdlTable.GetRow(id);
        if (!row) return nullptr;
        // Kinds up to 9 are treated as money: the count goes into the purse and no item is
        // returned.
        if (row->GetInt(propcol::kKind) <= 9) {
            f->money += count;
            return nullptr;
        }
        // Exchange items take the first free slot of 62..68 and others the first free slot of
        // 0..49; when the range is full the result is nullptr.
        const int first = toExchange ? 62 : 0;
        const int last = toExchange ? 68 : 49;
        for (int s = first; s <= last; ++s) {
            if (f->slots[s] != -1) continue;
            PropRec* item = f->Put(s, id, count, text);
            // A level or price of -1 keeps the value Init gave the item.
            if (level != -1) item->m_RequiredLevel = level;
            if (price != -1) item->m_Price = price;
            return item;
        }
        return nullptr;
    };
    g_ItemRecordOps.removeItem = [](CRoleData* r, int32_t poolIndex, int32_t n) {
        FakeRecord* f = FakeRecord::Of(r);
        f->calls.push_back("remove " + std::to_string(poolIndex) + " " + std::to_string(n));
        // An index out of range, or one whose item was already removed, is logged and then
        // ignored.
        if (poolIndex < 0 || poolIndex >= int32_t(f->pool.size()) || !f->pool[size_t(poolIndex)]) return;
        PropRec* item = f->pool[size_t(poolIndex)].get();
        // n of -1 empties the stack; otherwise n is subtracted, e.g. a count of 5 minus 2 leaves 3
        // and the item stays.
        item->m_Count = n == -1 ? 0 : item->m_Count - n;
        if (item->m_Count > 0) return;
        for (int32_t& s : f->slots)
            if (s == poolIndex) s = -1;
        // Only the entry is freed; the vector keeps its length so other items' pool indices stay
        // valid.
        f->pool[size_t(poolIndex)].reset();
    };
    g_ItemRecordOps.addMoney = [](CRoleData* r, int32_t delta, int useBank) {
        FakeRecord* f = FakeRecord::Of(r);
        f->calls.push_back("money " + std::to_string(delta) + " bank" + std::to_string(useBank));
        if (f->refuseMoney) return 0;
        // Summed in 64 bits so the purse cannot wrap. With money 50, bank 100 and delta -120 the
        // purse is -70. With useBank the bank drops to 30 and money to 0; without it the call
        // returns 0 and nothing changes.
        const int64_t purse = int64_t(f->money) + delta;
        if (purse >= 0) {
            f->money = int32_t(purse);
            return 1;
        }
        if (useBank && purse + f->bank >= 0) {
            f->bank = int32_t(purse + f->bank);
            f->money = 0;
            return 1;
        }
        return 0;
    };
    g_ItemRecordOps.getItemInSlot = [](CRoleData* r, int slot) -> PropRec* {
        return slot < 0 || slot > 135 ? nullptr : FakeRecord::Of(r)->Slot(slot);
    };
    g_ItemRecordOps.replaceWithLeftover = [](CRoleData* r, int32_t poolIndex) {
        FakeRecord* f = FakeRecord::Of(r);
        PropRec* item = poolIndex >= 0 && poolIndex < int32_t(f->pool.size()) ? f->pool[size_t(poolIndex)].get() : nullptr;
        if (!item) return;
        const int grade = item->m_pModelRow->GetInt(propcol::kGrade);
        // Goes through g_ItemRecordOps, so both the remove and the add are logged as ordinary
        // calls.
        g_ItemRecordOps.removeItem(r, poolIndex, -1);
        // Grade below 3 gives id 149, 3..7 gives 150, above 7 gives 151. It is added as an
        // exchange item, so it lands in slots 62..68.
        g_ItemRecordOps.addItem(r, grade < 3 ? 149 : grade <= 7 ? 150 : 151, 1, 1, nullptr, -1, -1);
    };
    g_ItemRecordOps.getClassId = [](const CRoleData* r) { return FakeRecord::Of(r)->classId; };
}

inline FakeRecord*& LocalRecord() {
    // The hook lambdas capture nothing, so they reach the current test's record through this
    // static.
    static FakeRecord* s_record = nullptr;
    return s_record;
}

// Tables written with the datagen writers into the test's folder and
// loaded as start-up loads them; the fake record is the local player's and
// that of data id 1.
class ItemTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        vtest::TempDirTest::SetUp();
        SetProgramDirectory(0);
        LoadItems(datagen::DefaultItemFixture());
        InstallFakeRecordOps();
        LocalRecord() = &record;
        g_RoleHooks.getLocalPlayerRecord = [] { return LocalRecord() ? LocalRecord()->Token() : nullptr; };
        // Only data id 1 resolves to the fake; every other id gives nullptr.
        g_SceneHooks.getRecord = [](int32_t id) { return id == 1 && LocalRecord() ? LocalRecord()->Token() : nullptr; };
        vtest::RenewSaveMgr();
        plat::ResetRand();
        plat::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // Default-constructed ops keep later tests from calling into this fixture's record after
        // it is gone.
        g_ItemRecordOps = CItemRecordOps{};
        g_RoleHooks.getLocalPlayerRecord = nullptr;
        g_SceneHooks.getRecord = nullptr;
        LocalRecord() = nullptr;
        vtest::RenewSaveMgr();
        // Emptied so the next test's LoadItems starts from bare tables.
        for (CTxtTable* t : {&g_TextTable, &g_PropMdlTable, &g_PropGemFuncTable, &g_RandPropTable}) t->Clear();
        plat::ResetRand();
        plat::ClearRecordedMessageBoxes();
        vtest::TempDirTest::TearDown();
    }
    void LoadItems(const datagen::ItemFixture& items) {
        // An ASSERT here leaves only LoadItems, not the calling test.
        ASSERT_TRUE(datagen::WriteItemTables(Dir(), items));
        const std::string mb = Dir() + "mb/";
        ASSERT_EQ(g_TextTable.Load((mb + "Text.txt").c_str(), 0, 0, 1), 1);
        ASSERT_EQ(g_PropMdlTable.Load((mb + "PropMdl.txt").c_str(), 1, 1, 1), 1);
        ASSERT_EQ(g_PropGemFuncTable.Load((mb + "PropGemFunc.txt").c_str(), -1, 0, 1), 1);
        ASSERT_EQ(g_RandPropTable.Load((mb + "randprop.txt").c_str(), 1, 1, 1), 1);
    }
    // The draws a call makes, scripted; the test fails on a draw past them.
    static void Script(const std::vector<int>& draws) {
        plat::ScriptRand(draws);
        plat::ResetRandDrawCount();
    }
    // Fails if the script was not used up or if any draw went past its end.
    static void ExpectAllDrawn() {
        EXPECT_EQ(plat::ScriptedRandLeft(), 0u);
        EXPECT_EQ(plat::RandOverruns(), 0);
    }

    // Lives in the fixture; SetUp stores its address in LocalRecord and TearDown clears it again.
    FakeRecord record;
};

} // namespace itemenv
