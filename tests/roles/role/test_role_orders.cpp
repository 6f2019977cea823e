// Orders given straight to roles on the small world with a server scene
// current: refusals, the queued order, item skills, the skill choice and
// the paths that wait on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/txt_table.h"
#include "platform/random.h"
#include "roles/combat/combat_fixture.h"
#include "roles/items/prop_rec.h"
#include "roles/role/role.h"
#include "roles/tables/model_tables.h"
#include "world/scene/scn_mng.h"
#include "world/sky/game_clock.h"
#include "world/bld_fixture.h"
#include "world/buildings/bld.h"
#include "world/buildings/bld_mdl.h"
#include "world/scene/world_hooks.h"
#include "world/map/line_walk.h"
#include "world/map/map_grid.h"

namespace test_role_orders {

using combat_fixture::CombatFixture;
using role_fixture::BoxRow;

// Skills by use kind (their own group each, first value of the group):
// 1 plain (kind 0, range 64), 2 far (kind 0, range 640, minimum 128),
// 3 breakable answer (kind 3), 4 cast at cell (kind 9), 5-7 kind 5,
// 8 low-HP kind 10, 9 cast time 1500, 10 item skill.
constexpr int kLong = 11;  // range 400: 6 cells
constexpr int kMove = 12;  // kind 1: the movement skill
// The ids 6 and 7 stay unnamed. The selection test reaches them only as kFive + index, which works
// because the three kind-5 skills have consecutive ids.
constexpr int kPlain = 1, kFar = 2, kAnswer = 3, kCast = 4, kFive = 5, kHeal = 8, kSlow = 9, kItemSkill = 10;

// Log of every script text sent to the executeActions hook. The hook lambdas capture nothing, so
// they reach the log through this function-local static. SetUp empties it, so each test sees only
// its own entries.
std::vector<std::string>& Actions() {
    static std::vector<std::string> v;
    return v;
}
// Log of the texts given to the showNotice hook, kept and cleared the same way as Actions().
std::vector<std::string>& Notices() {
    static std::vector<std::string> v;
    return v;
}

// Fixture over CombatFixture. SetUp loads the skills and role models below and makes a scene
// current so orders take the server path. It also points the manager at a building model table
// owned here and routes the script and notice hooks into the two logs.
class OrdersTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        CreateActorPathSearch();
        // The dodge test expects its dodge stamped at tick 1000 and the next one barred at 1009,
        // so this start value matters.
        SetGameTickCount(1000);
        std::vector<datagen::SkillRow> skills;
        std::vector<datagen::SkillGopRow> groups;
        // Each skill gets its own group with the same id, holding only that skill, so a list entry
        // naming that group means that one skill. The fourth argument becomes the minimum distance
        // and the fifth the group's cast time: add(kFar, 0, 640, 128) gives skill 2 a reach of 640
        // pixels and a floor of 128.
        auto add = [&](int id, int kind, int range, int minimum = 0, int timeMs = 0) {
            skills.push_back(datagen::SkillRow().Name("S").Id(id).Kind(kind).Group(id).Range(range).Distance2(minimum)
                                 .Scales("1.0", "1.0", "1.0"));
            groups.push_back(datagen::SkillGopRow().Name("G").Id(id).TimeMs(timeMs).Values({id}));
        };
        add(kPlain, 0, 64);
        add(kFar, 0, 640, 128);
        add(kAnswer, 3, 64);
        add(kCast, 9, 640);
        add(kFive, 5, 64);
        add(6, 5, 64);
        add(7, 5, 64);
        add(kHeal, 10, 64);
        add(kSlow, 0, 64, 0, 1500);
        add(kItemSkill, 0, 64);
        add(kLong, 0, 400);
        add(kMove, 1, 640);
        LoadSkills(skills, groups);
        // Model 2: column 2 above 0 (skill orders allowed); 3: column 2 empty;
        // 4: a breakable thing (column 31 = 20).
        LoadRoles({BoxRow("Fighter", 2).Set(2, 1).RoleCamp(2), BoxRow("Plain", 3).Set(2, 0).RoleCamp(2),
                   BoxRow("Jar", 4).Set(2, 1).Set(31, 20).RoleCamp(1), BoxRow("Foe", 5).RoleCamp(1)},
                  {datagen::RolePrivateRow().Name("F").Id(2).Set(3, 8).Set(9, 100),
                   datagen::RolePrivateRow().Name("P").Id(3).Set(9, 100),
                   datagen::RolePrivateRow().Name("J").Id(4).Set(9, 100),
                   datagen::RolePrivateRow().Name("E").Id(5).Set(3, 8).Set(9, 100).Set(10, 10).Set(13, 100)});
        // Lists are keyed by model id. The Fighter (2) may use the plain, far, cast, slow and item
        // skills; the Plain model (3) and the Foe (5) only the plain one; the Jar (4) only its
        // answer. Tests that need another set call SkillLists again.
        SkillLists({{2, {kPlain, kFar, kCast, kSlow, kItemSkill}}, {3, {kPlain}}, {4, {kAnswer}}, {5, {kPlain}}});
        // A non-null g_CurScene is the server side. The client test sets it to null, and TearDown
        // clears it before the scene is destroyed.
        m_Scene = std::make_unique<CScene>("t");
        g_CurScene = m_Scene.get();
        // Sized to the model's part limit so Building can file a part under any id it is given.
        m_Mdl.m_PartTable.SetSize(kBldMdlMaxRecords);
        m_Mng->m_pBldMdl = &m_Mdl;
        Actions().clear();
        Notices().clear();
        // A null text is logged as an empty string, and returning 1 reports the script as run.
        g_WorldHooks.executeActions = [](CScene*, const char* text, CGameObj*) {
            Actions().push_back(text ? text : "");
            return 1;
        };
        g_WorldHooks.showNotice = [](const char* text) { Notices().push_back(text ? text : ""); };
    }
    // A building of the sample part (3 x 2 footprint from one cell up and
    // left of (x, y): a pick cell there, the entrance at (x, y)), filed
    // under part `id` with model id `model`.
    CBld* Building(uint16_t id, uint16_t model, int x, int y, const char* script) {
        // The record is serialised and read back, so the part goes through the same reader as
        // loaded data; reading starts at offset 2 and must return 1.
        const std::string bytes = datagen::BuildPartRecord(bldtest::SamplePart(id, model));
        auto part = std::make_unique<CBldPart>();
        size_t pos = 2;
        EXPECT_EQ(ReadBldPart(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pos, part.get()), 1);
        m_Mdl.m_PartTable.SetAt(id, part.get());
        // release() hands the part to the model's array, which keeps the pointer after this
        // function; the id table holds the same pointer.
        m_Mdl.m_Parts[m_NextPart++] = part.release();
        // A building that is not a CBld comes back null and is not stamped; callers assert on the
        // result.
        auto* b = dynamic_cast<CBld*>(m_Mng->AddBld(x, y, id, script));
        // ActOnBuildingByModel undoes this with ClearFootprint before removing each building, so
        // the next one placed at (5, 5) finds the cells as before.
        if (b) b->StampFootprint();
        return b;
    }
    // The overrun handler is dropped first so a later test's draw cannot reach this test's
    // ADD_FAILURE lambda. The scene pointer is cleared before the scene is freed.
    void TearDown() override {
        plat::SetRandOverrunHandler(nullptr);
        g_CurScene = nullptr;
        m_Scene.reset();
        SetGameTickCount(0);
        CombatFixture::TearDown();
    }
    // Writes one row per model: key, count, then the group ids, so {2, {1, 4}} becomes "2", "2",
    // "1", "4". The global list table is then reloaded from that file; the CastAtCell test, whose
    // role was added before its reload, sets that role's row by hand.
    void SkillLists(const std::vector<std::pair<int, std::vector<int>>>& lists) {
        datagen::Table t{{"Key", "Count"}};
        for (const auto& [key, ids] : lists) {
            std::vector<std::string> row{std::to_string(key), std::to_string(ids.size())};
            for (int id : ids) row.push_back(std::to_string(id));
            t.push_back(row);
        }
        ASSERT_TRUE(datagen::WriteTable(Dir() + "Role.rmd", t));
        ASSERT_EQ(g_RoleSkillListTable.Load("Role.rmd", 0, 1, 1), 1);
    }
    // A model-2 role, already alerted, with room for a 60-step path; it defaults to cell (1, 1).
    CRole* Fighter(int x = 1, int y = 1) {
        CRole* r = Add(2, x, y);
        r->SetPathCapacity(60);
        r->SetState(kStateAlerted, 1, 0, nullptr);
        return r;
    }
    std::unique_ptr<CScene> m_Scene;
    CBldMdl m_Mdl;
    size_t m_NextPart = 0;
};

TEST_F(OrdersTest, OnTheClientSideEveryOrderIsRefusedAndChangesNothing) {
    CRole* r = Fighter();
    CRole* other = Add(5, 4, 4);
    // A known current order (21, 7) lets each refused code show that it changed nothing.
    r->SetCurrentOrder(21, 7, 0, 0);
    g_CurScene = nullptr;
    // Codes 9 and 11 take a skill id as their second argument, so they get kPlain; every code gets
    // a live role's handle as its target.
    for (int code = 1; code <= 26; ++code) {
        if (code == 4) continue;
        SCOPED_TRACE(code);
        EXPECT_EQ(r->GiveOrder(code, code == 9 || code == 11 ? kPlain : 1, static_cast<int32_t>(other->m_Handle), 1, 1, 1), 0);
        EXPECT_EQ(r->m_CurrentOrder[0], 21);
        EXPECT_EQ(r->m_QueuedOrder[0], -1);
        EXPECT_EQ(r->m_Motion, kMotionStand);
        EXPECT_FALSE(r->HasState(kStateGuard));
        EXPECT_EQ(r->m_TargetHandle, 0u);
    }
}

TEST_F(OrdersTest, TheSameSkillOrderIsRefusedWhileItIsCurrent) {
    CRole* r = Fighter(0, 0);
    CRole* far = Add(5, 7, 7);
    const auto h = static_cast<int32_t>(far->m_Handle);
    // The foe at (7, 7) lies far beyond the plain skill's 64-pixel reach, so the order stays
    // current instead of finishing at once.
    ASSERT_EQ(r->GiveOrder(11, kPlain, h, 0, 1, 1), 1);
    EXPECT_EQ(r->m_CurrentOrder[0], 11) << "out of reach: kept as the current order";
    // With the fifth argument 0 the current order is not cleared first, so the same code and skill
    // meet it and are refused, while a different skill is taken.
    EXPECT_EQ(r->GiveOrder(11, kPlain, h, 0, 0, 1), 0) << "the same order again, not clearing the current one";
    EXPECT_EQ(r->GiveOrder(11, kFar, h, 0, 0, 1), 1) << "another skill replaces it";
    EXPECT_EQ(r->m_CurrentOrder[1], kFar);
}

// Orders 9-11 are allowed for a skill of kind 7, without a scene, or with
// model column 2 above 0.
TEST_F(OrdersTest, SkillOrdersNeedKindSevenOrModelColumnTwo) {
    struct Case {
        int model;
        bool kindSeven;
        int expected;
    } cases[] = {{2, false, 1}, {3, false, 0}, {3, true, 1}};
    for (const Case& c : cases) {
        // Traced as model * 10 + flag: 20, 30 and 31.
        SCOPED_TRACE(c.model * 10 + c.kindSeven);
        // Edits the shared skill table in place and leaves kind 7 after the loop; the next SetUp
        // loads the skills again.
        const_cast<CSkillDef*>(g_SkillTable.GetAt(kPlain))->kind = c.kindSeven ? 7 : 0;
        CRole* r = Add(static_cast<uint16_t>(c.model), 1, 1);
        CRole* far = Add(5, 6, 6);
        EXPECT_EQ(r->GiveOrder(11, kPlain, static_cast<int32_t>(far->m_Handle), 0, 1, 1), c.expected);
        EXPECT_EQ(r->m_CurrentOrder[0], c.expected ? 11 : -1);
        r->Remove();
        far->Remove();
        // The manager's update runs after the removals, before the next case adds its pair.
        m_Mng->Update();
    }
}

TEST_F(OrdersTest, AQueuedDodgeIsRetriedEveryTickAndDroppedOnTheFifteenth) {
    CRole* r = Fighter(3, 3);
    // Order 17 with no target is queued rather than refused; m_QueuedOrderAge then counts the
    // ProcessOrder calls that retried it.
    ASSERT_EQ(r->GiveOrder(17, 0, 0, 0, 1, 1), 1) << "no target: the dodge waits";
    ASSERT_EQ(r->m_QueuedOrder[0], 17);
    for (int tick = 1; tick <= 14; ++tick) {
        r->ProcessOrder();
        ASSERT_EQ(r->m_QueuedOrder[0], 17) << tick;
        EXPECT_EQ(r->m_QueuedOrderAge, tick);
    }
    // The fifteenth retry gives up: the queue empties and the age returns to 0.
    r->ProcessOrder();
    EXPECT_EQ(r->m_QueuedOrder[0], -1);
    EXPECT_EQ(r->m_QueuedOrderAge, 0);

    // Queued again; a target comes within reach on the fourth tick: that
    // retry starts the dodge around it.
    ASSERT_EQ(r->GiveOrder(17, 0, 0, 0, 1, 1), 1);
    for (int tick = 1; tick <= 3; ++tick) r->ProcessOrder();
    CRole* foe = Add(5, 4, 3);
    // Only now does the role have a target, one cell east at (4, 3), in time for the fourth retry.
    r->SetTarget(foe, 1);
    r->ProcessOrder();
    EXPECT_EQ(r->m_Motion, kMotionArc);
    EXPECT_TRUE(r->HasState(kStateDodging));
    EXPECT_EQ(r->m_QueuedOrder[0], -1);
    // The dodge is stamped with the tick count set in SetUp, 1000.
    EXPECT_EQ(r->m_LastDodgeTick, 1000u);
    // Within nine ticks of it no other dodge starts.
    r->SetMotion(kMotionStand, 0, 0, 0);
    // 1009 - 1000 = 9 ticks since the last dodge, still inside the barred window, so TryDodge
    // returns 0.
    SetGameTickCount(1009);
    EXPECT_EQ(r->TryDodge(), 0);
}

TEST_F(OrdersTest, AnItemSkillTakesItsSkillFromColumnTenAndItsReachFromTheClass) {
    struct Case {
        int32_t classId;
        int32_t reach;
    } cases[] = {{1, 320}, {223, 304}, {4, 224}, {-1, 224}};
    // Eleven cells so that column 10 exists: the name, the id, and in column 10 the skill the item
    // grants. The header names only the first two columns.
    std::vector<std::string> cells(11, "0");
    cells[0] = "Wand";
    cells[1] = "1";
    cells[10] = std::to_string(kItemSkill);
    ASSERT_TRUE(datagen::WriteTable(Dir() + "Wand.txt", {{"Name", "Id"}, cells}));
    CTxtTable items;
    ASSERT_EQ(items.Load("Wand.txt", 1, 1, 1), 1);
    auto* item = new PropRec;
    item->m_pModelRow = items.GetRow(1);
    ASSERT_NE(item->m_pModelRow, nullptr);
    m_Record->m_ItemPool.SetSize(16);
    // Slot 5 is the one code 10005 reaches: the order below sets m_ItemSkill to 5. The later
    // refusal test's 10003 names a slot its empty record lacks.
    m_Record->m_ItemPool.SetAt(5, item);
    // The plain order below uses the skill: the record has learnt it.
    LoadPlayerSkills({{kItemSkill, kItemSkill, {}}});
    CRole* r = Fighter(0, 0);
    GiveRecord(r, {kItemSkill});
    CRole* other = Fighter(3, 0);
    CRole* far = Add(5, 7, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        m_Record->m_ClassId = c.classId;
        // Clearing first keeps each case from meeting the previous case's identical order, which
        // would be refused.
        r->ClearCurrentOrder();
        ASSERT_EQ(r->GiveOrder(11, 10005, static_cast<int32_t>(far->m_Handle), 0, 1, 1), 1);
        EXPECT_EQ(r->m_CurrentOrder[1], kItemSkill);
        EXPECT_EQ(r->m_ItemSkill, 5);
        EXPECT_EQ(r->GetSkillRange(kItemSkill), c.reach);
        EXPECT_EQ(r->GetSkillRangeCells(kItemSkill), c.reach / 64);
        // The reach is the ordering role's alone.
        EXPECT_EQ(g_SkillTable.GetAt(kItemSkill)->range, 64);
        EXPECT_EQ(g_SkillTable.GetAt(kItemSkill)->rangeCells, 1);
        EXPECT_EQ(other->GetSkillRange(kItemSkill), 64);
    }
    // The next plain skill order ends the item's reach.
    r->ClearCurrentOrder();
    // Naming skill 10 directly, not through a slot, brings the reach back to the table's 64.
    ASSERT_EQ(r->GiveOrder(11, kItemSkill, static_cast<int32_t>(far->m_Handle), 0, 1, 1), 1);
    EXPECT_EQ(r->GetSkillRange(kItemSkill), 64);
    // The slot is emptied before the item is deleted so the pool holds no freed pointer.
    m_Record->m_ItemPool.SetAt(5, nullptr);
    delete item;
}

// A role with a record knows a listed group only up to the level it learnt:
// group 1 holds skills 1-3 and skill 2 is learnt; group 4 is listed but not
// learnt. A role without a record knows every listed group.
TEST_F(OrdersTest, ARecordKnowsAListedGroupUpToItsLearntLevel) {
    std::vector<datagen::SkillRow> skills;
    for (int id : {1, 2, 3, 4})
        skills.push_back(datagen::SkillRow().Name("S").Id(id).Kind(0).Group(id == 4 ? 4 : 1).Range(640).Scales("1.0", "1.0", "1.0"));
    LoadSkills(skills, {datagen::SkillGopRow().Name("G").Id(1).Values({1, 2, 3}), datagen::SkillGopRow().Name("G").Id(4).Values({4})});
    LoadPlayerSkills({{2, 1, {}}});
    SkillLists({{2, {1, 4}}});
    CRole* foe = Add(5, 7, 7);
    CRole* r = Fighter(0, 0);
    GiveRecord(r, {2});
    // The free fighter gets no record, so it knows every skill of both listed groups.
    CRole* free = Fighter(0, 5);
    const struct {
        int skill;
        int known;
    } cases[] = {{1, 1}, {2, 1}, {3, 0}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skill);
        // The known skills and the accepted orders agree: 1 and 2 pass, 3 lies above the learnt
        // level, and 4's group was not learnt.
        EXPECT_EQ(r->GetKnownSkill(c.skill) != nullptr, c.known == 1);
        r->ClearCurrentOrder();
        EXPECT_EQ(r->GiveOrder(11, c.skill, static_cast<int32_t>(foe->m_Handle), 0, 1, 1), c.known);
        EXPECT_NE(free->GetKnownSkill(c.skill), nullptr);
    }
    // Item skills are never learnt: an item holding skill 4 uses it.
    std::vector<std::string> cells(11, "0");
    cells[0] = "Wand";
    cells[1] = "1";
    cells[10] = "4";
    ASSERT_TRUE(datagen::WriteTable(Dir() + "Wand.txt", {{"Name", "Id"}, cells}));
    CTxtTable items;
    ASSERT_EQ(items.Load("Wand.txt", 1, 1, 1), 1);
    PropRec item;
    item.m_pModelRow = items.GetRow(1);
    m_Record->m_ItemPool.SetSize(16);
    // A stack item this time; its slot is emptied at the end, before the item goes out of scope.
    m_Record->m_ItemPool.SetAt(5, &item);
    r->ClearCurrentOrder();
    // Slot 5 names the item, whose column 10 gives skill 4, the skill refused above when ordered
    // by its own id.
    EXPECT_EQ(r->GiveOrder(11, 10005, static_cast<int32_t>(foe->m_Handle), 0, 1, 1), 1);
    EXPECT_EQ(r->m_CurrentOrder[1], 4);
    EXPECT_NE(r->GetKnownSkill(4), nullptr);
    m_Record->m_ItemPool.SetAt(5, nullptr);
}

TEST_F(OrdersTest, AnItemSkillOfAnItemTheRecordLacksIsRefused) {
    CRole* r = Fighter(0, 0);
    // An empty record: every slot-based order below names a slot it lacks.
    GiveRecord(r, {});
    CRole* far = Add(5, 7, 7);
    // A distinct current order and the guard state show that the refusals leave both untouched.
    r->SetCurrentOrder(24, 1, 2, 3);
    r->SetState(kStateGuard, 1, 0, nullptr);
    EXPECT_EQ(r->GiveOrder(11, 10003, static_cast<int32_t>(far->m_Handle), 0, 1, 1), 0);
    EXPECT_EQ(r->m_CurrentOrder[0], 24) << "nothing changed";
    EXPECT_EQ(r->GiveOrder(9, 19999, static_cast<int32_t>(far->m_Handle), 0, 1, 1), 0);
    // Order 10 takes a pixel position, here (64, 64), instead of a target handle.
    EXPECT_EQ(r->GiveOrder(10, 10000, 64, 64, 1, 1), 0);
    EXPECT_EQ(r->m_CurrentOrder[0], 24);
    EXPECT_TRUE(r->HasState(kStateGuard)) << "the guard stance stays";
    EXPECT_EQ(r->m_ItemSkill, -1);
}

TEST_F(OrdersTest, ATargetTooCloseForTheSkillMakesTheRoleStepBack) {
    CRole* r = Fighter(3, 3);
    CRole* foe = Add(5, 4, 3);
    // The far skill: minimum 128 pixels, range 640; no skill of kind 8, so
    // the role is sent running to a spot away from the target (and, that
    // near the goal, walks).
    plat::ScriptRand({3});
    ASSERT_EQ(r->GiveOrder(11, kFar, static_cast<int32_t>(foe->m_Handle), 0, 1, 1), 1);
    r->ProcessOrder();
    EXPECT_EQ(r->m_Motion, kMotionWalk);
    // r = 2 + 3 % 8 = 5, then 4: four cells minus the one between them.
    EXPECT_EQ(r->m_MotionP1, 0);
    EXPECT_EQ(r->m_MotionP2, 3);
    EXPECT_EQ(r->m_CurrentOrder[0], 11);
}

// Out of reach the role walks toward the target's cell with half the
// skill's cells as approach range, or 2 when the line toward the target is
// blocked within that many cells.
TEST_F(OrdersTest, TheChaseWalksCloserWhenTheLineIsBlocked) {
    // kLong has range 400, six whole cells of 64, so half of it gives an approach range of 3.
    SkillLists({{2, {kLong}}});
    // The open case runs first, because the wall cells are not restored afterwards.
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall);
        CRole* r = Fighter(0, 3);
        CRole* foe = Add(5, 7, 3);
        if (wall)
            for (int y : {2, 3}) {
                m_Grid->GetCell(3, y)->m_Terrain = 2;  // a low wall: stops the line
                m_Grid->GetCell(3, y)->m_Walkable = 0;
            }
        // The line test is checked directly, so the expected approach range rests on a known
        // blocked or clear line.
        ASSERT_EQ(IsCellLineClear({0, 3}, {6, 3}, 3), !wall);
        ASSERT_EQ(r->GiveOrder(11, kLong, static_cast<int32_t>(foe->m_Handle), 0, 1, 1), 1);
        r->ProcessOrder();
        EXPECT_EQ(r->m_Motion, kMotionWalk);
        EXPECT_EQ(r->m_MotionP1, 7);
        EXPECT_EQ(r->m_MotionP2, 3);
        // m_MotionP3 is the approach range: 3 on a clear line, 2 when the wall at x = 3 falls
        // within those 3 cells.
        EXPECT_EQ(r->m_MotionP3, wall ? 2 : 3);
        r->Remove();
        foe->Remove();
        m_Mng->Update();
    }
}

// A hidden role outside the player camps moves by its movement skill when
// the goal lies more than 5 cells off; nearer it walks.
TEST_F(OrdersTest, AHiddenRoleMovesBySkillInsteadOfWalkingFar) {
    SkillLists({{2, {kPlain, kMove}}});
    CRole* r = Fighter(0, 0);
    // The role stays at (0, 0), so the goal (6, 6) lies six cells off, above the limit of 5.
    r->SetState(kStateHidden, 1, 0, nullptr);
    r->SetDirection8(0);
    ASSERT_EQ(r->GiveOrder(1, 6, 6, 0, 1, 1), 1);
    EXPECT_EQ(r->m_Motion, kMotionStand) << "the skill instead of the walk";
    EXPECT_EQ(r->GetCurrentSkill()->id, kMove);
    // The skill turns the role toward the goal cell's centre, 6 * 64 + 32 pixels on each axis.
    EXPECT_EQ(r->GetFacing8(), GetDir8({6 * 64 + 32, 6 * 64 + 32}, {r->m_X, r->m_Y}));
    ASSERT_EQ(r->GiveOrder(1, 3, 3, 0, 1, 1), 1);
    EXPECT_EQ(r->m_Motion, kMotionWalk) << "4 cells: a walk";
    r->SetMotion(kMotionStand, 0, 0, 0);
    // Camp 10000 counts as a player camp, so even the far goal is walked to.
    r->m_Camp = 10000;
    ASSERT_EQ(r->GiveOrder(1, 6, 6, 0, 1, 1), 1);
    EXPECT_EQ(r->m_Motion, kMotionWalk) << "a player camp walks";
}

TEST_F(OrdersTest, ARoleWithoutSpeedIsStopped) {
    CRole* r = Fighter(2, 2);
    ASSERT_EQ(r->GiveOrder(1, 6, 6, 0, 1, 1), 1);
    ASSERT_EQ(r->m_Motion, kMotionWalk);
    // Zero speed is set after the walk has begun; the next ProcessOrder ends the walk.
    r->m_Speed = 0;
    r->ProcessOrder();
    EXPECT_EQ(r->m_Motion, kMotionStand);
}

TEST_F(OrdersTest, SkillsOnTheTargetAndAhead) {
    SkillLists({{2, {kFive, kPlain}}});
    CRole* r = Fighter(3, 3);
    CRole* foe = Add(5, 6, 6);
    // With a role given, kFive is ordered as code 11 at the foe.
    r->UseSkillOnTarget(foe);
    EXPECT_EQ(r->m_TargetHandle, foe->m_Handle);
    EXPECT_EQ(r->m_CurrentOrder[0], 11);
    EXPECT_EQ(r->m_CurrentOrder[1], kFive);
    r->ClearCurrentOrder();
    // Without a role: one time in three a random direction (5 here).
    plat::SetRandOverrunHandler([](uint64_t) { ADD_FAILURE() << "a draw past the script"; });
    r->SetDirection8(1);
    // Draw 0 takes the random-direction branch, and the second draw, 5, becomes the new facing.
    plat::ScriptRand({0, 5});
    r->UseSkillOnTarget(nullptr);
    EXPECT_EQ(r->GetFacing8(), 5);
    // Draw 2 keeps the current facing, already 5.
    plat::ScriptRand({2});
    r->UseSkillOnTarget(nullptr);
    EXPECT_EQ(r->GetFacing8(), 5) << "ahead";
    EXPECT_EQ(plat::ScriptedRandLeft(), 0u);
    // No skill of kind 4 or 14: nothing happens.
    r->UseSkillAhead();
    r->UseSkillTowardFacing();
    EXPECT_EQ(r->m_QueuedOrder[0], -1);
    EXPECT_EQ(r->HasNoOrder(), 1);
}

TEST_F(OrdersTest, ALongCastTimeStopsTheRoleFirst) {
    CRole* r = Fighter(1, 1);
    ASSERT_EQ(r->GiveOrder(1, 6, 6, 0, 1, 1), 1);
    ASSERT_EQ(r->m_Motion, kMotionWalk);
    // The slow skill's group has a 1500 ms cast time, and the order halts the walk started above;
    // its return value is not checked.
    r->GiveOrder(10, kSlow, 300, 300, 1, 1);
    EXPECT_EQ(r->m_Motion, kMotionStand);
}

TEST_F(OrdersTest, OrderTwentySixFreesAHeldRoleBeforeTheHoldRefuses) {
    CRole* r = Fighter(2, 2);
    r->m_Posture = kPostureHeld;
    // Both movement bits are set along with the held posture, so order 26 can be seen to clear
    // each of them.
    r->SetFlag(kRoleBitNoMove | kRoleBitNoRun, 1);
    EXPECT_EQ(r->GiveOrder(1, 5, 5, 0, 1, 1), 0) << "held: refused";
    EXPECT_EQ(r->GiveOrder(26, 0, 0, 0, 1, 1), 1);
    EXPECT_EQ(r->m_Posture, 0);
    EXPECT_EQ(r->m_RoleBits & (kRoleBitNoMove | kRoleBitNoRun), 0u);
    EXPECT_EQ(r->GiveOrder(1, 5, 5, 0, 1, 1), 1) << "free to walk again";
}

TEST_F(OrdersTest, OrderFourteenRefusesADirectionTheRoleDoesNotHave) {
    CRole* r = Fighter(2, 2);
    // Valid directions run from 0 to m_DirCount - 1. The cases test both ends, one past the end,
    // -1 and the int32 extremes.
    const int32_t n = r->m_DirCount;
    ASSERT_GT(n, 0);
    const struct Case {
        int32_t dir;
        int accepted;
    } cases[] = {{0, 1}, {n - 1, 1}, {n, 0}, {-1, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        const int32_t before = r->m_Facing;
        // Saved so that a refused direction can be shown to leave the animation group, as well as
        // the facing, unchanged.
        const int32_t group = r->m_DefaultAnimGroup;
        EXPECT_EQ(r->GiveOrder(14, c.dir, 0, 0, 1, 1), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(r->m_Facing, c.dir);
        } else {
            EXPECT_EQ(r->m_Facing, before);
            EXPECT_EQ(r->m_DefaultAnimGroup, group);
        }
    }
}

TEST_F(OrdersTest, PreparationRunsEvenWhenTheMotionPartRefuses) {
    CRole* r = Fighter(2, 2);
    CRole* foe = Add(5, 5, 5);
    // The posture alone: the fighter's model has no stagger animation.
    r->m_Posture = kPostureStagger;
    // Order 13 is refused, yet its preparation has already dropped the alerted state set by
    // Fighter and closed the stance.
    EXPECT_EQ(r->GiveOrder(13, 0, 0, 0, 1, 1), 0);
    EXPECT_FALSE(r->HasState(kStateAlerted));
    EXPECT_EQ(r->m_StanceOpen, 0);
    // Order 18 takes the handle as its second argument; although refused, it has still set the
    // target.
    EXPECT_EQ(r->GiveOrder(18, static_cast<int32_t>(foe->m_Handle), 0, 0, 1, 1), 0);
    EXPECT_EQ(r->m_TargetHandle, foe->m_Handle);
    r->m_Posture = kPostureHeld;
    // The held posture refuses before the preparation runs, so a null handle does not overwrite
    // the earlier target.
    EXPECT_EQ(r->GiveOrder(18, 0, 0, 0, 1, 1), 0) << "held: refused before the preparation";
    EXPECT_EQ(r->m_TargetHandle, foe->m_Handle);
}

TEST_F(OrdersTest, TheUniformDrawReplacesTheKthCandidateOnRandModKZero) {
    // The kind-5 candidates are 5, 6 and 7 in list order; the plain skill is not one of them.
    SkillLists({{2, {kFive, 6, 7, kPlain}}});
    CRole* r = Add(2, 1, 1);
    plat::SetRandOverrunHandler([](uint64_t) { ADD_FAILURE() << "a draw past the script"; });
    struct Case {
        std::vector<int> draws;
        int32_t index;
    } cases[] = {{{1, 1}, 0}, {{0, 1}, 1}, {{1, 0}, 2}, {{0, 0}, 2}};
    for (const Case& c : cases) {
        plat::ScriptRand(c.draws);
        EXPECT_EQ(r->SelectSkill(5), c.index);
        EXPECT_EQ(plat::ScriptedRandLeft(), 0u);
        // Ids 5-7 are consecutive, so the skill id is kFive plus the returned index.
        EXPECT_EQ(r->GetCurrentSkill()->id, kFive + c.index);
    }
    // No listed skill here is of kind 9; that kind belongs only to kCast.
    EXPECT_EQ(r->SelectSkill(9), -1) << "no skill of that kind";
    // Without a skill row there is nothing to choose from.
    r->m_pSkillRow = nullptr;
    EXPECT_EQ(r->SelectSkill(5), -1) << "no skill list";
}

TEST_F(OrdersTest, TheOpenDrawIsWeightedByLevelAndLowHPPicksAHeal) {
    SkillLists({{2, {kPlain, kFar, kHeal}}});
    plat::SetRandOverrunHandler([](uint64_t) { ADD_FAILURE() << "a draw past the script"; });
    // Learnt levels 2 and 3: one draw of rand() % 5.
    LoadPlayerSkills({{2, kPlain, {}}, {3, kFar, {}}, {4, kHeal, {}}});
    CRole* r = Add(2, 1, 1);
    GiveRecord(r, {2, 3, 4});
    r->m_Hp = static_cast<float>(r->GetMaxHP());
    const struct {
        int draw;
        int32_t index;
    } cases[] = {{1, 0}, {2, 1}, {4, 1}};
    for (const auto& c : cases) {
        plat::ScriptRand({c.draw});
        // The heal (level 4) joins the draw as well while HP is full.
        EXPECT_EQ(r->SelectSkill(-1), c.index) << c.draw;
    }
    plat::ScriptRand({8});
    EXPECT_EQ(r->SelectSkill(-1), 2);
    EXPECT_EQ(plat::ScriptedRandLeft(), 0u);
    // 15 % of max HP is below the 20 % threshold.
    r->m_Hp = static_cast<float>(r->GetMaxHP()) * 0.15f;
    // An empty script: with the overrun handler set, any draw would fail the test.
    plat::ScriptRand({});
    EXPECT_EQ(r->SelectSkill(-1), 2) << "HP below 20 %: the kind-10 skill at once, no draw";
}

// A sum of levels of 0 drew modulo 0: the first candidate is taken.
TEST_F(OrdersTest, TheWeightedDrawOfLevelsSummingToZeroTakesTheFirstWithoutADraw) {
    SkillLists({{2, {kPlain, kFar}}});
    plat::SetRandOverrunHandler([](uint64_t) { ADD_FAILURE() << "a draw past the script"; });
    // Levels 0 and -3 give no positive weight. The empty script shows that no draw is taken and
    // the first candidate comes back.
    LoadPlayerSkills({{0, kPlain, {}}, {-3, kFar, {}}});
    CRole* r = Add(2, 1, 1);
    GiveRecord(r, {0, -3});
    r->m_Hp = static_cast<float>(r->GetMaxHP());
    plat::ScriptRand({});
    EXPECT_EQ(r->SelectSkill(-1), 0);
    EXPECT_EQ(plat::ScriptedRandLeft(), 0u);
}

TEST_F(OrdersTest, ABreakableThingAnswersAHitWithItsKindThreeSkill) {
    CRole* jar = Add(4, 4, 4);
    // The hero, two cells west, is the source of the hit; the jar starts facing direction 6.
    CRole* hero = Fighter(2, 4);  // west of the jar
    jar->SetDirection8(6);
    plat::ScriptRand({0, 0});
    // The magic is built at the hero's own position, so the answer is aimed relative to that
    // point.
    jar->ResolveHit(Magic(hero, kPlain, hero->m_X, hero->m_Y));
    // The order went out 192 pixels away from the magic: the jar faced east.
    EXPECT_EQ(jar->GetFacing8(), GetDir8({jar->m_X + 192, jar->m_Y}, {jar->m_X, jar->m_Y}));
    EXPECT_EQ(jar->GetCurrentSkill(), nullptr) << "cleared after the answer";
    EXPECT_EQ(jar->HasNoOrder(), 1);
}

TEST_F(OrdersTest, CastAtCellPicksKindNineAndKeepsSixCellsAway) {
    CRole* r = Add(5, 0, 0);
    SkillLists({{5, {kPlain, kCast}}});
    // The role was added before this list was loaded, so its row is set by hand.
    r->m_pSkillRow = g_RoleSkillListTable.GetRow(5);
    r->SetState(kStateAlerted, 1, 0, nullptr);
    // (3, 3) from (0, 0) counts as 4 cells and returns 0, yet the kind-9 skill is already chosen.
    EXPECT_EQ(r->CastAtCell(3, 3, 0), 0) << "4 cells away";
    EXPECT_EQ(r->GetCurrentSkill()->id, kCast);
    EXPECT_EQ(r->CastAtCell(6, 6, 0), 1);
    EXPECT_EQ(r->GetFacing8(), GetDir8({6 * 64 + 32, 6 * 64 + 32}, {r->m_X, r->m_Y}));
}

TEST_F(OrdersTest, ActingOnAMechanismSetsItInUseAndRunsItsScript) {
    // Model 131 gives a mechanism of kind 12 whose footprint spans cells x 4-6, y 4-5, with the
    // entrance at (5, 5).
    auto* door = dynamic_cast<CMechBld*>(Building(5, 131, 5, 5, "SetFlag 3 1"));
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->m_Kind, 12);
    CRole* r = Fighter(3, 4);  // the pick cell (4, 4) lies next to it
    const auto h = static_cast<int32_t>(door->m_Handle);
    // Order 20 takes a cell, (3, 4), and then the building's handle.
    ASSERT_EQ(r->GiveOrder(20, 3, 4, h, 1, 1), 1);
    EXPECT_EQ(r->GiveOrder(20, 3, 4, h, 0, 1), 0) << "the same order while current";
    r->ProcessOrder();
    // State 5 marks the mechanism in use, and its script reached the hook once.
    EXPECT_EQ(door->m_State, 5);
    EXPECT_EQ(Actions(), std::vector<std::string>{"SetFlag 3 1"});
    EXPECT_EQ(r->HasNoOrder(), 1);
    EXPECT_EQ(r->m_Motion, kMotionStand);
    // In use: the next try stops at once.
    ASSERT_EQ(r->GiveOrder(20, 3, 4, h, 1, 1), 1);
    r->ProcessOrder();
    EXPECT_EQ(Actions().size(), 1u);
    EXPECT_EQ(r->HasNoOrder(), 1);
}

TEST_F(OrdersTest, AMechanismWithoutAScriptRunsCantGoThereAndStops) {
    CBld* door = Building(5, 131, 5, 5, nullptr);
    ASSERT_NE(door, nullptr);
    CRole* r = Fighter(3, 4);
    ASSERT_EQ(r->GiveOrder(20, 3, 4, static_cast<int32_t>(door->m_Handle), 1, 1), 1);
    r->ProcessOrder();
    // With no script of its own, the mechanism sends this fixed text through the same actions
    // hook.
    EXPECT_EQ(Actions(), std::vector<std::string>{"Can`t go there!"});
    EXPECT_EQ(r->HasNoOrder(), 1);
    EXPECT_EQ(r->m_Motion, kMotionStand);
}

TEST_F(OrdersTest, AMechanismWithAUseMessageShowsItAndStaysClosed) {
    auto* door = dynamic_cast<CMechBld*>(Building(5, 131, 5, 5, "SetFlag 3 1"));
    ASSERT_NE(door, nullptr);
    // A non-zero use text id turns the action into a notice: the script does not run and the state
    // stays 0.
    door->m_UseTextId = 3;
    CRole* r = Fighter(3, 4);
    ASSERT_EQ(r->GiveOrder(20, 3, 4, static_cast<int32_t>(door->m_Handle), 1, 1), 1);
    r->ProcessOrder();
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(door->m_State, 0);
    EXPECT_EQ(r->HasNoOrder(), 1);
}

TEST_F(OrdersTest, AFarBuildingIsApproachedAtTheGivenCellWhenItHasAnEntranceOffset) {
    CBld* door = Building(5, 131, 5, 5, "SetFlag 3 1");
    ASSERT_NE(door, nullptr);
    CRole* r = Fighter(1, 1);
    // The given cell (5, 6) lies one row past the entrance at (5, 5) and becomes the walk's goal.
    ASSERT_EQ(r->GiveOrder(20, 5, 6, static_cast<int32_t>(door->m_Handle), 1, 1), 1);
    r->ProcessOrder();
    EXPECT_EQ(r->m_Motion, kMotionWalk);
    EXPECT_EQ(r->m_MotionP1, 5);
    EXPECT_EQ(r->m_MotionP2, 6);
    EXPECT_EQ(r->m_CurrentOrder[0], 20) << "still to be carried out";
    EXPECT_TRUE(Actions().empty());
}

TEST_F(OrdersTest, ActOnBuildingByModel) {
    struct Case {
        uint16_t model;
        int32_t state;
    } cases[] = {{135, 5}, {136, 5}, {128, 0}, {134, 0}};
    // Part ids advance per case, so each model gets its own part slot.
    uint16_t id = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto* b = dynamic_cast<CMechBld*>(Building(id, c.model, 5, 5, nullptr));
        ASSERT_NE(b, nullptr);
        CRole* r = Fighter(3, 4);
        ASSERT_EQ(r->GiveOrder(23, static_cast<int32_t>(b->m_Handle), 0, 0, 1, 1), 1);
        r->ProcessOrder();
        EXPECT_EQ(b->m_State, c.state);
        EXPECT_EQ(r->HasNoOrder(), 1);
        r->Remove();
        b->ClearFootprint();
        b->Remove();
        m_Mng->Update();
        ++id;
    }
}

TEST_F(OrdersTest, LongOrdersWhoseTargetIsGoneStop) {
    CRole* r = Fighter(3, 3);
    // The value 4444 in the handle arguments names no object added by this test.
    for (int code : {19, 20, 21, 23, 24}) {
        SCOPED_TRACE(code);
        r->SetMotion(kMotionWalk, 6, 6, 0);
        ASSERT_EQ(r->GiveOrder(code, 4444, 0, 4444, 1, 1), 1);
        r->m_StepsLeft = 0;
        r->ProcessOrder();
        EXPECT_EQ(r->HasNoOrder(), 1);
        EXPECT_EQ(r->m_Motion, kMotionStand);
    }
    // No code reached a script, so the actions log stays empty.
    EXPECT_TRUE(Actions().empty());
}

} // namespace test_role_orders
