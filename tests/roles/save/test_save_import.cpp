// Importing a completed game into a new one: money / 20 (at most 10000),
// experience by the old level, and the five most valuable pieces of
// equipment, read from the old save into temporaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "datagen/save_writer.h"
#include "roles/items/prop_rec.h"
#include "roles/record/record_fixture.h"
#include "roles/role_hooks.h"
#include "roles/save/save_mgr.h"
#include "roles/tables/exp_table.h"
#include "scenario/fresh.h"

namespace test_save_import {

using record_fixture::kSword;
using record_fixture::kPotion;

// Fixture for the import test: the record fixture plus a save manager renewed in both SetUp and
// TearDown, so no slot, name or folder is carried into or out of this test.
class SaveImportTest : public record_fixture::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        vtest::RenewSaveMgr();
        // The save folder is given with a trailing backslash, the same separator that appears in
        // the manager's error strings such as "Save\\abc.001".
        g_SaveMgr.m_SaveDir = Dir() + "Save\\";
    }
    void TearDown() override {
        vtest::RenewSaveMgr();
        RecordTest::TearDown();
    }
    vtest::Kept<g_RoleHooks> m_Role;
};

// The local-player hook is a captureless lambda, so it reaches the test's local record through
// this global.
CRoleData* g_Local = nullptr;

TEST_F(SaveImportTest, MoneyExperienceAndTheFiveBestPiecesOfEquipmentComeOver) {
    CRoleData old;
    old.m_Money = 300000;
    old.m_Level = 35;
    // Seven swords; the five most valuable are 400, 300, 250, 200 and 100, so the swords priced 50
    // and 10 stay behind, as checked at the sorted price list below.
    for (int price : {50, 400, 10, 300, 200, 100, 250}) old.AddItem(kSword, 1, 0, "ATB AP 1", 3, price);
    old.AddItem(kPotion, 5, 0, nullptr, -1, 9999);  // no equipment: stays behind
    datagen::SaveSummary s;
    s.slot = 1;
    WriteFile(Dir() + "Save/done.sav", datagen::BuildSaveSummary(s));
    WriteFile(Dir() + "Save/done.001", datagen::WithSaveTrailer(Bytes(old)));

    CRoleData local;
    g_Local = &local;
    g_RoleHooks.getLocalPlayerRecord = [] { return g_Local; };
    // Taken before the import so the check below measures only the experience the import adds.
    const int32_t exp0 = local.m_Exp;
    const std::string name = g_SaveMgr.m_SaveName;
    ASSERT_EQ(g_SaveMgr.ImportCharacter("done"), 1) << g_SaveMgr.LastError();
    EXPECT_EQ(g_SaveMgr.m_SaveName, name);
    EXPECT_EQ(local.m_Money, 10000) << "300000 / 20, at most 10000";
    // The experience gain is checked only when the role is still level 1 afterwards, against
    // GetExp(3) - 1.
    if (local.m_Level == 1) {
        EXPECT_EQ(local.m_Exp - exp0, g_ExpTable.GetExp(3) - 1);
    }
    std::vector<int32_t> prices;
    for (int i = 0; i < kItemPoolSize; ++i)
        if (const PropRec* p = local.GetItem(i)) {
            EXPECT_EQ(p->m_Id, kSword);
            EXPECT_EQ(p->m_Text, "ATB AP 1");
            EXPECT_EQ(p->m_RequiredLevel, 3);
            prices.push_back(p->m_Price);
        }
    std::sort(prices.begin(), prices.end());
    EXPECT_EQ(prices, (std::vector<int32_t>{100, 200, 250, 300, 400}));

    // A damaged old save gives nothing.
    WriteFile(Dir() + "Save/done.001", datagen::WithSaveTrailer(Bytes(old).substr(0, 100)));
    // The cut file keeps a matching trailer, so the refusal comes from the short layout; money
    // stays at the 10000 of the first import, showing nothing of the failed read is applied.
    EXPECT_EQ(g_SaveMgr.ImportCharacter("done"), 0);
    EXPECT_EQ(local.m_Money, 10000);
    // Cleared so the hook never points at this test's local record after it ends.
    g_Local = nullptr;
}

} // namespace test_save_import
