// The running fixture game saved twice and loaded: the record with its
// flags, items and skills comes back equal, the HUD block written and read
// through the HUD hooks comes back byte-equal, and without those hooks no
// block is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "datagen/save_writer.h"
#include "roles/items/prop_rec.h"
#include "roles/record/role_data.h"
#include "roles/role_hooks.h"
#include "roles/save/save_format.h"
#include "roles/save/save_mgr.h"
#include "scenario/scenario.h"
#include "world/objects/game_obj.h"
#include "world/scene/scene_hooks.h"

namespace test_save_scenario {

using scenario::ScenarioTest;

constexpr int kPotionId = 10, kHerbId = 11, kSwordId = 12;

// The default fixture game plus three prop rows under the ids above; the blade alone gets
// Stacks(0), and each row gives column 7 its own value.
datagen::FixtureGame GameWithItems() {
    datagen::FixtureGame g = datagen::DefaultFixtureGame();
    g.props.push_back(datagen::PropMdlRow().Name("Draught").Id(kPotionId).Kind(10).Picture(0).Stacks(1).Set(7, 20));
    g.props.push_back(datagen::PropMdlRow().Name("Herb").Id(kHerbId).Kind(20).Picture(0).Stacks(1).Set(7, 5));
    g.props.push_back(datagen::PropMdlRow().Name("Blade").Id(kSwordId).Kind(30).Picture(0).Stacks(0).Set(7, 300));
    return g;
}

// What a record holds that a save must carry.
struct Snapshot {
    int32_t level, exp, money, bank, classId, act, skillPoints, cursor;
    std::vector<int32_t> slots, skills;
    std::map<std::string, int32_t> flags;
    // The five fields are joined with '/' into one string, so a single map comparison checks all
    // of them for every pool index.
    std::map<int32_t, std::string> items;  // pool index -> id, count, level, price, text
    // The defaulted == compares member by member, so the two maps must match in both keys and
    // values.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const CRoleData& r) {
    // The scalar fields and the copied slot array are filled at once; the flag and item maps start
    // empty and are filled below.
    Snapshot s{r.m_Level, r.m_Exp, r.m_Money, r.m_BankMoney, r.m_ClassId, r.m_Act, r.m_SkillPoints, r.m_CursorItem,
               std::vector<int32_t>(std::begin(r.m_Slots), std::end(r.m_Slots)), r.m_LearnedSkills, {}, {}};
    // Flags are read by walking the record's list and casting each node to RoleFlag; a name listed
    // twice keeps the later value.
    for (const CObjNode* n = r.m_Flags.Head(); n; n = n->m_Next) {
        const auto* f = static_cast<const RoleFlag*>(n);
        s.flags[f->m_Name] = f->m_Value;
    }
    // Every pool index is tried and empty ones are left out, so an item that comes back at a
    // different index makes the snapshots differ.
    for (int i = 0; i < kItemPoolSize; ++i)
        if (const PropRec* p = r.GetItem(i))
            s.items[i] = std::to_string(p->m_Id) + "/" + std::to_string(p->m_Count) + "/" +
                         std::to_string(p->m_RequiredLevel) + "/" + std::to_string(p->m_Price) + "/" + p->m_Text;
    return s;
}

// The HUD hooks are plain function pointers, so the block to write and what each load read are
// kept in static members the functions can reach.
struct Hud {
    static inline std::string block;
    static inline std::vector<std::string> read;
    // Returns 1 only when every byte of the block was written, and 0 on a short write.
    static int Save(FILE* f) { return std::fwrite(block.data(), 1, block.size(), f) == block.size() ? 1 : 0; }
    // Reads from the current position to the end of the file in 256-byte pieces and records the
    // whole as one entry; the equality check below therefore needs the HUD block to be the file's
    // tail.
    static int Load(FILE* f) {
        std::string b;
        char buf[256];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) b.append(buf, n);
        read.push_back(b);
        return 1;
    }
};

// The record behind id 1, reached through the scene hook; null when that hook is unset.
CRoleData* PlayerRecord() { return g_SceneHooks.getRecord ? g_SceneHooks.getRecord(1) : nullptr; }

TEST_F(ScenarioTest, TheRunningGameSavedTwiceLoadsBackEqualWithItsHudBlock) {
    ASSERT_TRUE(run.Start(GameWithItems()));
    g_SaveMgr.m_SaveName = "fixture";
    g_SaveMgr.m_Slot = 0;
    run.Tick();
    ASSERT_NE(run.Hero(), nullptr);
    // Placing the hero saved the game once already (slot 1).
    EXPECT_EQ(g_SaveMgr.m_Slot, 1) << g_SaveMgr.LastError();
    CRoleData* record = PlayerRecord();
    ASSERT_NE(record, nullptr);

    // Money, bank money, items, flags, a skill and experience are all changed before the snapshot,
    // so the load must restore each kind of field.
    record->AddMoney(1234, 0);
    record->AddBankMoney(77);
    record->AddItem(kPotionId, 3, 0, nullptr, -1, -1);
    record->AddItem(kHerbId, 12, 0, nullptr, -1, -1);
    record->AddItem(kSwordId, 1, 0, "ATB AP 10", 7, 450);
    record->SetFlag("local3", 5);
    record->SetFlag("1-6s", 100);
    record->AddLearnedSkill(1);
    record->AddExp(50);
    const Snapshot saved = Take(*record);
    // The test expects the herb's count of 12 to take two pool entries, which makes four in all.
    ASSERT_EQ(saved.items.size(), 4u) << "potion, herb in two stacks, blade";

    datagen::SaveHud hud;
    hud.groups[0] = {1, 2};
    hud.left = 1;
    hud.right = -1;
    hud.hotkeys = {{2, 0x70, 0}};
    // The block the Save hook writes is the HUD layout built from these groups, sides and hotkey.
    Hud::block = datagen::SaveHudLayout(hud);
    Hud::read.clear();
    g_RoleHooks.SaveHudState = Hud::Save;
    g_RoleHooks.LoadHudState = Hud::Load;
    // Each save moves the slot on by one: from 1 after the hero was placed, through 2, to 3.
    ASSERT_EQ(g_SaveMgr.Save(run.Hero()), 1) << g_SaveMgr.LastError();
    ASSERT_EQ(g_SaveMgr.Save(run.Hero()), 1) << g_SaveMgr.LastError();
    EXPECT_EQ(g_SaveMgr.m_Slot, 3);

    // Changes after the save do not come back.
    record->AddMoney(999, 0);
    // Changed after the save, so the load must bring back 5.
    record->SetFlag("local3", 9);
    ASSERT_EQ(g_SaveMgr.Load("fixture"), 1) << g_SaveMgr.LastError();
    // One frame after the load lets the restarted game place the hero and make the record
    // reachable again.
    run.Tick();
    CRoleData* loaded = PlayerRecord();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Take(*loaded), saved);
    // Exactly one call to the Load hook, reading back exactly the bytes written.
    ASSERT_EQ(Hud::read.size(), 1u);
    EXPECT_EQ(Hud::read[0], Hud::block);
    ASSERT_NE(run.Hero(), nullptr) << "the restarted game placed the hero again";
    // The save manager's level matches the level recorded in the snapshot.
    EXPECT_EQ(g_SaveMgr.m_Level, saved.level);

    // Without the HUD hooks the slot file is the record and the trailer.
    g_RoleHooks.SaveHudState = nullptr;
    g_RoleHooks.LoadHudState = nullptr;
    ASSERT_EQ(g_SaveMgr.Save(run.Hero()), 1) << g_SaveMgr.LastError();
    std::string file;
    // The slot file is named from the save name and the slot number; if it cannot be opened,
    // `file` stays empty and the split below fails.
    if (FILE* f = std::fopen((run.Folder() + "Save/fixture.00" + std::to_string(g_SaveMgr.m_Slot)).c_str(), "rb")) {
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) file.append(buf, n);
        std::fclose(f);
    }
    std::string_view layout;
    std::string reason;
    // The layout is split from the trailer, and CheckRecord reads one record from it; nothing left
    // over means no HUD block follows.
    ASSERT_TRUE(savefmt::SplitLayout(file, &layout, &reason)) << reason;
    savefmt::Reader r(layout);
    ASSERT_TRUE(savefmt::CheckRecord(r)) << r.error();
    EXPECT_EQ(r.left(), 0u) << "no HUD block";
    // Cleared so that no later test sees this test's reads.
    Hud::read.clear();
}

} // namespace test_save_scenario
