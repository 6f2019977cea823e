// The serialised record: a record written by hand loads and writes back
// byte for byte; damaged records are refused whole and leave the running
// record as it was.
#include <climits>
#include <cstdint>
#include <cstring>

#include "record_fixture.h"
#include "roles/items/prop_rec.h"

namespace test_role_data_io {

using namespace record_fixture;
using datagen::RoleRecordSpec;

// The flags of the fixture's file, in its order, all 0.
std::vector<datagen::RecordFlagSpec> FileFlags() {
    // HandWritten relies on the two appended names landing right after the defaults, at indices 11
    // and 12.
    std::vector<std::string> names = datagen::DefaultFlagNames();
    names.push_back("herbs");
    names.push_back("gate");
    std::vector<datagen::RecordFlagSpec> flags;
    // Each flag starts at value 0, and ids count from 1 in list order, so the name at index i
    // carries id i + 1.
    for (size_t i = 0; i < names.size(); ++i) flags.push_back({0, static_cast<int32_t>(i) + 1, names[i]});
    return flags;
}

// A fully populated record that loads cleanly. The damage tests copy it and change one thing, so
// any refusal comes from that one change.
RoleRecordSpec HandWritten() {
    RoleRecordSpec s;
    s.name = "Hero";
    s.picture = "Default";
    s.sprite = "R1";
    s.exp = 700;
    s.nextExp = 1500;
    s.level = 2;
    s.money = 321;
    s.hp = 90;
    s.qi = 40;
    s.nu = 5;
    s.st = 30;
    s.ap = 12.5f;
    s.dp = 6.0f;
    s.maxHP = 110.0f;
    s.maxQi = 55.0f;
    s.baseST = 33.0f;
    s.value25 = 8.0f;
    s.hr = 61.0f;
    s.baseNu = 100;
    s.hpResume = 2.0f;
    s.qiResume = 2.0f;
    s.sp = 4;
    s.hpPotion = -1;
    s.qiPotion = -1;
    s.autoSort = 1;
    s.weapons = 4;
    s.equips = 3;
    s.classId = 30;
    s.skillPoints = 1;
    s.sceneId = 0;
    s.maxNu = 1000.0f;
    s.bank = 5000;
    s.act = 2;
    s.skills = {1, 2};
    s.flags = FileFlags();
    s.flags[11].value = 1;  // herbs
    s.flags[12].value = 7;  // gate
    s.cursor = 9;
    // Slots and the cursor hold pool indices, not prop ids: slot 0 names the letter (pool 5), slot
    // 50 the potion (7), slot 69 the sword (3), and the cursor the herbs (9).
    s.slots[0] = 5;
    s.slots[50] = 7;
    s.slots[69] = 3;
    // Each item gives its prop id, count, pool index, required level, price, two values and a
    // text. The sword's text "ATB AP 10" is what adds 10 to AP below.
    s.items = {{kSword, 1, 3, 12, 450, 0, 0, "ATB AP 10"},
               {kPotion, 4, 7, 1, 100, 0, 0, ""},
               {kLetter, 1, 5, 1, 100, 0, 0, ""},
               {kHerb, 9, 9, 1, 100, 0, 0, ""}};
    return s;
}

TEST_F(RecordTest, AHandWrittenRecordLoadsAndWritesBackTheSameBytes) {
    // The loader and the writer must agree with the generator's layout: the bytes written back
    // have to equal these exactly.
    const std::string bytes = datagen::BuildRoleRecord(HandWritten());
    CRoleData r;
    ASSERT_EQ(Load(r, bytes), 1);
    EXPECT_EQ(r.m_Name, "Hero");
    EXPECT_EQ(r.m_SpritePartName, "R1");
    EXPECT_EQ(r.m_Level, 2);
    EXPECT_EQ(r.m_BankMoney, 5000);
    EXPECT_FLOAT_EQ(r.m_BaseAP, 12.5f);
    // Class and act are stored, not applied.
    EXPECT_EQ(r.m_ClassId, 30);
    // The stored class id is also resolved to a class table row, whose column 1 holds that same
    // id.
    ASSERT_NE(r.m_pClassRow, nullptr);
    EXPECT_EQ(r.m_pClassRow->GetInt(1), 30);
    EXPECT_EQ(r.m_Act, 2);
    // Flag lookup ignores case: "HERBS" finds the flag written as "herbs".
    EXPECT_EQ(r.GetFlag("gate"), 7);
    EXPECT_EQ(r.GetFlag("HERBS"), 1);
    ASSERT_NE(r.GetItemInSlot(69), nullptr);
    EXPECT_EQ(r.GetItemInSlot(69)->m_Id, kSword);
    EXPECT_EQ(r.GetItemInSlot(69)->m_RequiredLevel, 12);
    EXPECT_EQ(r.GetItemInSlot(69)->m_Price, 450);
    EXPECT_EQ(r.GetCursorItem()->m_Count, 9);
    // The base 12.5 plus 10 from the sword's text is compared with the whole number 22, so the
    // half of the base does not reach GetAP's result.
    EXPECT_EQ(r.GetAP(), 12 + 10);
    // No message box was raised, because every flag in the record exists in the file.
    EXPECT_TRUE(plat::RecordedMessageBoxes().empty());
    EXPECT_EQ(Bytes(r), bytes);
}

TEST_F(RecordTest, TheFixedPartIs156BytesBetweenTheNamesAndTheSkills) {
    RoleRecordSpec s;
    const std::string bytes = datagen::BuildRoleRecord(s);
    // Three empty names, 156 fixed bytes, three counts, the cursor and 136
    // slots.
    EXPECT_EQ(bytes.size(), 3u * 4 + 156 + 4 + 4 + 4 + 136 * 4 + 4);
    CRoleData r;
    ASSERT_EQ(Load(r, bytes), 1);
    // Saved again, the record lists every flag of the file.
    s.flags = FileFlags();
    EXPECT_EQ(Bytes(r), datagen::BuildRoleRecord(s));
}

TEST_F(RecordTest, EveryShortRecordIsRefusedAndLeavesTheRecordUntouched) {
    const std::string bytes = datagen::BuildRoleRecord(HandWritten());
    CRoleData r;
    // The record is given non-default contents, so an unchanged snapshot shows that nothing from a
    // refused load was half-applied.
    r.NewCharacter(4);
    r.SetFlag("local3", 5);
    const std::string before = Bytes(r);
    // Every prefix, from 0 bytes up to one byte short of the full record, must be refused and
    // leave the snapshot intact.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ASSERT_EQ(Load(r, bytes.substr(0, n)), 0) << n;
        ASSERT_EQ(Bytes(r), before) << n;
    }
    // After all the refusals, the full bytes still load into the same object.
    EXPECT_EQ(Load(r, bytes), 1);
}

// One edit to the hand-written spec, paired with the Load result it must give: 1 for loaded, 0 for
// refused.
struct Damage {
    const char* what;
    void (*apply)(RoleRecordSpec&);
    int loads;
};

TEST_F(RecordTest, CountsIndicesAndTextsAreCheckedBeforeTheRecordIsTouched) {
    // Pool indices must lie in 0 to 9999 and be distinct. An unknown prop id only drops that item,
    // and the record still loads.
    const Damage cases[] = {
        {"pool index 10000", [](RoleRecordSpec& s) { s.items[0].pool = 10000; }, 0},
        {"pool index -1", [](RoleRecordSpec& s) { s.items[1].pool = -1; }, 0},
        {"pool index twice", [](RoleRecordSpec& s) { s.items[2].pool = s.items[0].pool; }, 0},
        {"pool index 0 and 9999", [](RoleRecordSpec& s) { s.items[0].pool = 0, s.items[1].pool = 9999; }, 1},
        {"an unknown item is dropped", [](RoleRecordSpec& s) { s.items[0].propId = 777; }, 1},
    };
    for (const Damage& c : cases) {
        RoleRecordSpec s = HandWritten();
        c.apply(s);
        CRoleData r;
        r.NewCharacter(40);
        const std::string before = Bytes(r);
        EXPECT_EQ(Load(r, datagen::BuildRoleRecord(s)), c.loads) << c.what;
        // The unchanged snapshot is checked only for refused loads, since an accepted load
        // replaces the record.
        if (!c.loads) {
            EXPECT_EQ(Bytes(r), before) << c.what;
        }
    }
}

// The record's bytes with a count at `offset` replaced.
std::string WithI32At(std::string bytes, size_t offset, int32_t v) {
    // Overwrites four bytes at `offset` with `v` in host byte order. `bytes` is taken by value, so
    // the caller's string is not changed.
    std::memcpy(&bytes[offset], &v, 4);
    return bytes;
}

TEST_F(RecordTest, CountsBeyondTheBytesLeftOrTenThousandAreRefused) {
    RoleRecordSpec s;
    s.skills = {1};
    const std::string bytes = datagen::BuildRoleRecord(s);
    // The skill count comes after the three empty names (12 bytes) and the 156 fixed bytes, at
    // offset 168.
    const size_t skillCount = 3 * 4 + 156;
    // Each value must be refused: a negative count, one more skill than was written, one past the
    // ten-thousand limit, and the int32 maximum.
    const int32_t counts[] = {-1, 2, 10001, INT32_MAX};
    for (int32_t n : counts) {
        CRoleData r;
        EXPECT_EQ(Load(r, WithI32At(bytes, skillCount, n)), 0) << n;
    }
    // A name length beyond the file, and one beyond the text buffer.
    CRoleData r;
    // A first-name length of 1000 is more than this record's 732 bytes (728 plus the one skill).
    EXPECT_EQ(Load(r, WithI32At(bytes, 0, 1000)), 0);
    std::string huge = datagen::BuildRoleRecord(s);
    EXPECT_EQ(Load(r, WithI32At(huge, 0, 20000)), 0);
}

TEST_F(RecordTest, SlotsAndTheCursorNamingNoItemBecomeEmpty) {
    RoleRecordSpec s = HandWritten();
    s.slots[1] = 44;     // no item 44
    s.slots[2] = 12345;  // outside the pool
    s.cursor = -7;
    CRoleData r;
    ASSERT_EQ(Load(r, datagen::BuildRoleRecord(s)), 1);
    // Indices naming no item are not refused. They become -1, while slot 0's valid index is kept.
    EXPECT_EQ(r.m_Slots[1], -1);
    EXPECT_EQ(r.m_Slots[2], -1);
    EXPECT_EQ(r.m_CursorItem, -1);
    EXPECT_EQ(r.m_Slots[0], 5);
}

TEST_F(RecordTest, AVanishedFlagShowsItsBoxOncePerNameAndIsSkipped) {
    RoleRecordSpec s = HandWritten();
    // Three flag names the file lacks; two of them differ only in case.
    s.flags.push_back({3, 99, "gone"});
    s.flags.push_back({4, 98, "GONE"});
    s.flags.push_back({5, 97, "also gone"});
    CRoleData r;
    ASSERT_EQ(Load(r, datagen::BuildRoleRecord(s)), 1);
    const auto& boxes = plat::RecordedMessageBoxes();
    // The two case variants each get their own box, so the boxes are counted per name as written,
    // not per name after case folding.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "FindFlag gone error!");
    EXPECT_EQ(boxes[1].text, "FindFlag GONE error!");
    EXPECT_EQ(boxes[2].text, "FindFlag also gone error!");
    // The skipped flag was not created: GetFlag gives -1 for an unknown name, while a known flag
    // keeps its loaded value.
    EXPECT_EQ(r.GetFlag("gone"), -1);
    EXPECT_EQ(r.GetFlag("gate"), 7);
}

// Looks for the refusal message followed by the given reason prefix in any captured debug line.
bool RefusedWith(const std::string& why) {
    for (const std::string& l : plat::DebugCaptured())
        if (l.find("role record refused at " + why) != std::string::npos) return true;
    return false;
}

TEST_F(RecordTest, ALevelOutsideOneToNinetyNineIsRefusedWithItsReason) {
    const struct {
        int32_t level;
        int loads;
    } cases[] = {{INT32_MIN, 0}, {-70000, 0}, {-1, 0}, {0, 0}, {1, 1}, {50, 1}, {99, 1}, {100, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases) {
        RoleRecordSpec s = HandWritten();
        s.level = c.level;
        CRoleData r;
        r.NewCharacter(40);
        const std::string before = Bytes(r);
        // The capture is cleared for each case, so RefusedWith sees only this load's output.
        plat::ClearDebugCapture();
        ASSERT_EQ(Load(r, datagen::BuildRoleRecord(s)), c.loads) << c.level;
        if (c.loads) {
            EXPECT_EQ(r.m_Level, c.level);
        } else {
            EXPECT_EQ(Bytes(r), before) << c.level;
            EXPECT_TRUE(RefusedWith("the level")) << c.level;
        }
    }
}

TEST_F(RecordTest, AnItemNamedByTwoSlotsOrASlotAndTheCursorIsRefused) {
    // HandWritten: item 5 in slot 0, 7 in slot 50, 3 in slot 69, 9 on the
    // cursor.
    const Damage cases[] = {
        {"two bag slots", [](RoleRecordSpec& s) { s.slots[1] = 5; }, 0},
        {"bag and storage", [](RoleRecordSpec& s) { s.slots[135] = 7; }, 0},
        {"equipment and exchange", [](RoleRecordSpec& s) { s.slots[62] = 3; }, 0},
        {"slot and cursor", [](RoleRecordSpec& s) { s.cursor = 5; }, 0},
        {"cursor and slot", [](RoleRecordSpec& s) { s.slots[86] = 9; }, 0},
        // Indices of no item empty their slots, twice or not.
        {"no item twice", [](RoleRecordSpec& s) { s.slots[1] = s.slots[2] = 44; }, 1},
        {"no item in a slot and on the cursor", [](RoleRecordSpec& s) { s.slots[1] = s.cursor = 44; }, 1},
        // The potion choices name bag items by design.
        {"potions name bag items", [](RoleRecordSpec& s) { s.hpPotion = 7, s.qiPotion = 7; }, 1},
    };
    for (const Damage& c : cases) {
        RoleRecordSpec s = HandWritten();
        c.apply(s);
        CRoleData r;
        r.NewCharacter(40);
        const std::string before = Bytes(r);
        plat::ClearDebugCapture();
        ASSERT_EQ(Load(r, datagen::BuildRoleRecord(s)), c.loads) << c.what;
        if (!c.loads) {
            EXPECT_EQ(Bytes(r), before) << c.what;
            EXPECT_TRUE(RefusedWith("an item in")) << c.what;
            continue;
        }
        // Whatever loaded, each item lies in one place: removing every item
        // leaves no slot naming anything.
        std::vector<int32_t> indices;
        // Every index still named after the load is collected. Removing them all must clear every
        // slot and the cursor.
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (r.m_Slots[slot] != -1) indices.push_back(r.m_Slots[slot]);
        if (r.m_CursorItem != -1) indices.push_back(r.m_CursorItem);
        for (int32_t i : indices) r.RemoveItem(i, -1);
        for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(r.m_Slots[slot], -1) << c.what << " slot " << slot;
        EXPECT_EQ(r.m_CursorItem, -1) << c.what;
    }
}

TEST_F(RecordTest, EquipmentSavedWithoutItsTextRollsOnLoadAndKeepsItsLevelAndPrice) {
    RoleRecordSpec s;
    // A sword at pool index 3, with required level 9, price 777, values 5 and 6, and an empty
    // text.
    s.items = {{kSword, 1, 3, 9, 777, 5, 6, ""}};
    s.slots[69] = 3;
    CRoleData r;
    ASSERT_EQ(Load(r, datagen::BuildRoleRecord(s)), 1);
    const PropRec* sword = r.GetItemInSlot(69);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->m_RequiredLevel, 9);
    EXPECT_EQ(sword->m_Price, 777);
    // Values A and B are read and dropped.
    EXPECT_EQ(sword->m_ValueA, 0);
    EXPECT_EQ(sword->m_ValueB, 0);
    // Whatever it rolled now loads as it is.
    const std::string once = Bytes(r);
    CRoleData again;
    ASSERT_EQ(Load(again, once), 1);
    EXPECT_EQ(Bytes(again), once);
}

} // namespace test_role_data_io
