// The player controller on the fixture game: a held button walks, Shift
// runs and a plain click stops running, the action list stays bounded, Alt
// guards, Space and Z act, no arrow scrolling while the view is locked; on
// a small world of its own, a click on each kind of thing sends its command,
// combination stages send their child skills, an unmatched skill is retried
// for 5 ticks, a plain click ends the stroke failed, and the developer's
// Ctrl+T makes a test role.
#include "client/client_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/painter.h"
#include "client/player_control.h"
#include "client/gesture_input.h"
#include "client/selection.h"
#include "core/txt_table.h"
#include "datagen/demo_bld.h"
#include "datagen/fixture_game.h"
#include "roles/record/role_data.h"
#include "world/buildings/bld.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"
#include "core/frame_globals.h"
#include "core/key_state.h"
#include "platform/input.h"
#include "world/map/iso_grid.h"

namespace clienttest {

namespace {
uint32_t g_ControlTick = 0;
}

class PlayerControlTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        setenv("VANTREL_DEBUG", "1", 1);
        g_ControlTick = 100;
        g_ClientHooks.tickCount = [] { return g_ControlTick; };
        Client()->SetActive(1);
        ASSERT_NE(g_Selection, nullptr);
        own = g_Selection->GetRole();
        ASSERT_NE(own, nullptr);
        pc = std::make_unique<CPlayerControl>();
    }
    void TearDown() override {
        for (int vk : {int(plat::VK_LBUTTON), int(plat::VK_MENU), int(plat::VK_SHIFT), int(plat::VK_CONTROL), int(plat::VK_SPACE), int('Z'),
                       int(plat::VK_UP), int('T')})
            plat::SetKeyDown(vk, false);
        g_KeyState = CKeyState();
        g_LButtonHeld = 0;
        pc.reset();
        unsetenv("VANTREL_DEBUG");
        ClientTest::TearDown();
    }
    // One input tick with the cursor at a world point.
    void Tick(const CGamePoint& world, bool left) {
        ++g_ControlTick;
        const CGamePoint s = g_IsoGrid.WorldToScreen(world.x, world.y);
        plat::SetCursorPos(s.x, s.y);
        g_KeyState.Snapshot();
        pc->HandleMouse();
        if (left) {
            pc->OnLButtonDown(1, s.x, s.y);
            g_LButtonHeld = 1;
        } else {
            g_LButtonHeld = 0;
        }
        pc->HandleKeys();
    }
    std::unique_ptr<CPlayerControl> pc;
    CRole* own = nullptr;
};

TEST_F(PlayerControlTest, AButtonHeldFiveTicksOnGroundSendsFiveWalks) {
    const CGamePoint ground{own->m_X + 3 * 64, own->m_Y};
    plat::ClearDebugCapture();
    for (int i = 0; i < 5; ++i) Tick(ground, true);
    EXPECT_EQ(DebugLinesWith("CMD 1 "), 5);
    EXPECT_EQ(pc->m_Cell.x, ground.x / 64);
    EXPECT_EQ(own->m_LastCommand, 1) << "the server scene took the walk";
}

TEST_F(PlayerControlTest, AltGuardsSpaceAndZActAndTheLockedViewDoesNotScroll) {
    const CGamePoint ground{own->m_X + 2 * 64, own->m_Y};
    plat::ClearDebugCapture();
    plat::SetKeyDown(plat::VK_MENU, true);
    Tick(ground, true);
    EXPECT_EQ(DebugLinesWith("CMD 1 "), 0) << "a click with Alt held walks nowhere";
    EXPECT_EQ(DebugLinesWith("CMD 16 1 "), own->CanRun() ? 1 : 0);
    plat::SetKeyDown(plat::VK_MENU, false);
    plat::SetKeyDown(plat::VK_SPACE, true);
    Tick(ground, false);
    EXPECT_EQ(DebugLinesWith("CMD 17 "), 1);
    plat::SetKeyDown(plat::VK_SPACE, false);
    plat::SetKeyDown('Z', true);
    Tick(ground, false);
    EXPECT_EQ(DebugLinesWith("CMD 22 "), 1);
    plat::SetKeyDown('Z', false);

    CPainter* view = Client()->m_pViewPort;
    ASSERT_NE(view, nullptr);
    view->SetFollow(0);
    const CGameRect before = view->m_View;
    plat::SetKeyDown(plat::VK_UP, true);
    Tick(ground, false);
    EXPECT_EQ(view->m_View.y, before.y) << "locked";
    pc->m_ViewLock = 0;
    Tick(ground, false);
    EXPECT_NE(view->m_View.y, before.y) << "unlocked";
}

TEST_F(PlayerControlTest, ShiftTurnsRunningOnAndItsReleaseTurnsItOff) {
    const CGamePoint ground{own->m_X + 3 * 64, own->m_Y};
    own->m_St = 50.0f;
    own->SetFlag(kRoleBitRunning, 0);
    plat::ClearDebugCapture();
    plat::SetKeyDown(plat::VK_SHIFT, true);
    Tick(ground, true);
    plat::SetKeyDown(plat::VK_SHIFT, false);
    EXPECT_EQ(DebugLinesWith("CMD 3 1 "), 1);
    EXPECT_EQ(DebugLinesWith("CMD 3 0 "), 0);
    own->SetFlag(kRoleBitRunning, 1);
    Tick(ground, false);
    Tick(ground, true);
    EXPECT_EQ(DebugLinesWith("CMD 3 0 "), 1) << "a click without Shift while running";
    own->SetFlag(kRoleBitRunning, 0);
    own->m_St = 5.0f;
    plat::SetKeyDown(plat::VK_SHIFT, true);
    Tick(ground, false);
    Tick(ground, true);
    plat::SetKeyDown(plat::VK_SHIFT, false);
    EXPECT_EQ(DebugLinesWith("CMD 3 1 "), 1) << "too little stamina to start running";
}

TEST_F(PlayerControlTest, TheActionListKeepsOneMoreThanTheLongestChain) {
    pc->HandleMouse();
    int32_t longest = 0;
    for (int32_t i = 0; i < RoleSkillCount(own); ++i) longest = std::max(longest, ComboChildCount(RoleSkillAt(own, i)));
    for (int i = 0; i < 500; ++i) pc->RecordAction(7, 0, 0);
    EXPECT_EQ(pc->m_Actions.size(), static_cast<size_t>(longest + 1));
    EXPECT_EQ(pc->m_Last.skill, 7);
    EXPECT_EQ(pc->m_Last.end, -1);
    pc->StampActionTick();
    EXPECT_EQ(pc->m_Last.end, static_cast<int32_t>(g_ControlTick));
    g_ControlTick += 29;
    pc->HandleKeys();
    EXPECT_TRUE(pc->m_Actions.empty()) << "28 ticks after its end a combination is forgotten";
}

// The small world of the controller: the hero on open ground, a talking
// character, an attackable role, a prop, buildings of models 130, 135, 137
// and a usable one. The hero's skill list is {60, 70}: chain 60 is
// 61 -> 62 -> 63, all triggered by the left skill 5 (62 within 20 ticks of
// the last action's end, range 64; 63 in a window of 3..30 ticks since its
// start, range 200); chain 70's one child 71 is triggered by skill 60, the
// role's skill 1, which the buildings of models 128-134 use.
namespace {

constexpr int kLeftSkill = 5;
constexpr int kChainA = 60, kChainB = 70;
constexpr int kLearnA = 3, kLearnB = 4;
constexpr int kTalkerCellX = 3, kTalkerCellY = 4;
constexpr int kEnemyCellX = 12, kEnemyCellY = 4;
constexpr int kPropCellX = 4, kPropCellY = 8;

datagen::SkillRow ChainChild(int id, int group, int trigger, int timing, int windowEnd, int range) {
    datagen::SkillRow r = datagen::SkillRow().ClassWord(4).Name("Chain").Kind(0).Id(id).Group(group).Range(range);
    r.Scales("1.0", "1.0", "1.0");
    return r.Set(31, trigger).Set(32, timing).Set(33, windowEnd);
}

datagen::FixtureGame ControllerWorld() {
    datagen::FixtureGame g = datagen::DefaultFixtureGame();
    g.roleSkillLists.push_back(datagen::RoleSkillListRow().Id(1).Skills({kChainA, kChainB}));
    g.skills.push_back(ChainChild(61, kChainA, kLeftSkill, 0, 65535, 64));
    g.skills.push_back(ChainChild(62, kChainA, kLeftSkill, 20, 65535, 64));
    g.skills.push_back(ChainChild(63, kChainA, kLeftSkill, 1003, 1030, 200));
    g.skills.push_back(ChainChild(71, kChainB, kChainA, 0, 65535, 64));
    g.skillGroups.push_back(datagen::SkillGopRow().ClassWord(7).Name("ChainA").Picture(1).Id(kChainA).TimeMs(1000)
                                .Category(1).Values({61, 62, 63}));
    g.skillGroups.push_back(datagen::SkillGopRow().ClassWord(7).Name("ChainB").Picture(1).Id(kChainB).TimeMs(1000)
                                .Category(1).Values({71}));
    datagen::PlayerSkillSpec a;
    a.name = "ChainA";
    a.id = kLearnA;
    a.baseId = kLearnA;
    a.group = kChainA;
    datagen::PlayerSkillSpec b = a;
    b.name = "ChainB";
    b.id = kLearnB;
    b.baseId = kLearnB;
    b.group = kChainB;
    g.playerSkills.push_back(a);
    g.playerSkills.push_back(b);
    // Chests (mechanisms) stand in for the models 130, 135 and 137, the
    // house for the usable building (model 150 with a "go" script); the test
    // gives each its model.
    g.buildings = {datagen::FixtureBuilding(datagen::kDemoChestPart, 4, 12, "M130"),
                   datagen::FixtureBuilding(datagen::kDemoChestPart, 8, 12, "M135"),
                   datagen::FixtureBuilding(datagen::kDemoChestPart, 12, 12, "M137"),
                   datagen::FixtureBuilding(datagen::kDemoHousePart, 12, 8, "Gate")};
    return g;
}

CGamePoint CellCentre(int x, int y) { return {x * 64 + 32, y * 64 + 32}; }

} // namespace

class ControllerWorldTest : public PlayerControlTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Start(ControllerWorld()));
        run.Tick();
        ASSERT_NE(Client(), nullptr);
        setenv("VANTREL_DEBUG", "1", 1);
        g_ControlTick = 100;
        g_ClientHooks.tickCount = [] { return g_ControlTick; };
        g_ClientHooks.getLeftSkill = [] { return int32_t{kLeftSkill}; };
        Client()->SetActive(1);
        own = g_Selection->GetRole();
        ASSERT_NE(own, nullptr);
        ASSERT_NE(own->GetRecord(), nullptr);
        own->GetRecord()->AddLearnedSkill(kLearnA);
        own->GetRecord()->AddLearnedSkill(kLearnB);
        own->SetFlag(kRoleBitRunning, 0);
        Client()->m_pWorld->MakeCurrent();
        ASSERT_NE(g_CurObjMng, nullptr);
        talker = AsRole(g_CurObjMng->AddRole(datagen::kFixtureMeleeModel, kTalkerCellX, kTalkerCellY, 0, 0, 0, -1, -1));
        enemy = AsRole(g_CurObjMng->AddRole(datagen::kFixtureMeleeModel, kEnemyCellX, kEnemyCellY, 0, 0, 0, -1, -1));
        ASSERT_NE(talker, nullptr);
        ASSERT_NE(enemy, nullptr);
        talker->m_TalkId = 1;
        for (CRole* r : {talker, enemy}) r->UpdateScreenRect();
        prop = g_CurObjMng->AddProp(1, kPropCellX, kPropCellY, 0, 1);
        ASSERT_NE(prop, nullptr);
        const int models[4] = {130, 135, 137, 150};
        const CGamePoint cells[4] = {{4, 12}, {8, 12}, {12, 12}, {12, 8}};
        for (int i = 0; i < 4; ++i) {
            bld[i] = PickBldAtCell(cells[i]);
            ASSERT_NE(bld[i], nullptr) << i;
            bld[i]->m_ModelId = models[i];
        }
        bld[3]->m_Script = "go Start 3 3";
        ASSERT_TRUE(bld[3]->IsUsable());
        pc = std::make_unique<CPlayerControl>();
    }
    // The command lines of the capture.
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const std::string& line : plat::DebugCaptured())
            if (line.rfind("CMD ", 0) == 0) out.push_back(line.substr(0, line.find('\n')));
        return out;
    }
    static std::string Cmd(int code, int64_t a, int64_t b = 0, int64_t c = 0) {
        return "CMD " + std::to_string(code) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
               std::to_string(c);
    }
    CRole* talker = nullptr;
    CRole* enemy = nullptr;
    CGameObj* prop = nullptr;
    CBld* bld[4] = {};
};

TEST_F(ControllerWorldTest, APlainClickEndsTheStrokeFailedWithTrailState2) {
    CGestureInput gesture;
    plat::SetCursorPos(300, 200);
    plat::ClearDebugCapture();
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    gesture.Update();
    EXPECT_EQ(gesture.m_TrailState, kTrailDrawing);
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    gesture.Update();
    EXPECT_EQ(gesture.m_TrailState, kTrailFailed) << "no Alt or Ctrl: an empty stroke, which fails";
    EXPECT_EQ(DebugLinesWith("gesture -1"), 1);
}

// Developer Ctrl+T: steps the spawn index and makes a role of that row's
// model at the cursor cell in the object manager, picture name "Test_AI",
// name "test"; Alt steps back, wrapping to the last row.
TEST_F(ControllerWorldTest, CtrlTCreatesATestRoleOfTheSpawnRowsModelAtTheCursorCell) {
    g_ClientHooks.isDeveloperMode = [] { return 1; };
    const int rows = g_RoleMdlTable.GetRowCount();
    ASSERT_GT(rows, 2);
    auto press = [&](const CGamePoint& cell, bool alt) {
        Tick(CellCentre(cell.x, cell.y), false);
        plat::SetKeyDown(plat::VK_CONTROL, true);
        plat::SetKeyDown(plat::VK_MENU, alt);
        plat::SetKeyDown('T', true);
        Tick(CellCentre(cell.x, cell.y), false);
        pc->HandleDeveloperKeys();
        plat::SetKeyDown('T', false);
        plat::SetKeyDown(plat::VK_MENU, false);
        plat::SetKeyDown(plat::VK_CONTROL, false);
    };
    auto testRoles = [&] {
        std::vector<CRole*> out;
        for (CGameObj* o = g_CurObjMng->FindRoleByName("Test_AI"); o; o = g_CurObjMng->FindNextRoleByName("Test_AI"))
            out.push_back(AsRole(o));
        return out;
    };
    ASSERT_TRUE(testRoles().empty());
    press({10, 6}, false);
    EXPECT_EQ(pc->m_SpawnIndex, 1);
    std::vector<CRole*> made = testRoles();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->m_pModelRow->GetInt(1), g_RoleMdlTable.GetRowAt(1)->GetInt(1));
    EXPECT_EQ(made[0]->m_X / 64, 10);
    EXPECT_EQ(made[0]->m_Y / 64, 6);
    EXPECT_EQ(made[0]->m_Name, "test");
    // Held, T makes nothing more; Alt from row 1 steps back to 0, and from
    // 0 to the last row.
    Tick(CellCentre(10, 6), false);
    pc->HandleDeveloperKeys();
    press({6, 6}, true);
    EXPECT_EQ(pc->m_SpawnIndex, 0);
    press({6, 7}, true);
    EXPECT_EQ(pc->m_SpawnIndex, rows - 1);
    made = testRoles();
    EXPECT_GE(made.size(), 2u);
    for (CRole* r : made) EXPECT_STREQ(r->GetPictureName(), "Test_AI");
    g_ClientHooks.isDeveloperMode = [] { return 0; };
    press({6, 8}, false);
    EXPECT_EQ(pc->m_SpawnIndex, rows - 1) << "not in developer mode";
}

// A click (one tick down, one up) on each thing of the world.
enum class Thing { Talker, Prop, Bld130, Bld135, Bld137, Usable, Enemy };
struct ClickCase {
    const char* name;
    Thing thing;
    int code;
    int skill;  // the skill of commands 9-11
};

class ControllerClickTest : public ControllerWorldTest, public ::testing::WithParamInterface<ClickCase> {
protected:
    const CGameObj* Obj(Thing t) const {
        switch (t) {
        case Thing::Talker: return talker;
        case Thing::Prop: return prop;
        case Thing::Bld130: return bld[0];
        case Thing::Bld135: return bld[1];
        case Thing::Bld137: return bld[2];
        case Thing::Usable: return bld[3];
        case Thing::Enemy: return enemy;
        }
        return nullptr;
    }
};

TEST_P(ControllerClickTest, SendsExactlyItsCommand) {
    const ClickCase& c = GetParam();
    const CGameObj* obj = Obj(c.thing);
    const CGamePoint cell{obj->m_X / 64, obj->m_Y / 64};
    const int64_t h = static_cast<int32_t>(obj->m_Handle);
    std::string expected;
    if (c.code == 20) expected = Cmd(20, cell.x, cell.y, h);
    else if (c.code >= 9 && c.code <= 11) expected = Cmd(c.code, c.skill, h);
    else expected = Cmd(c.code, h);
    plat::ClearDebugCapture();
    Tick(CellCentre(cell.x, cell.y), true);
    Tick(CellCentre(cell.x, cell.y), false);
    EXPECT_EQ(Commands(), std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(
    World, ControllerClickTest,
    ::testing::Values(ClickCase{"TalkingCharacter", Thing::Talker, 19, 0}, ClickCase{"Prop", Thing::Prop, 21, 0},
                      ClickCase{"Building135", Thing::Bld135, 23, 0}, ClickCase{"Building137", Thing::Bld137, 24, 0},
                      ClickCase{"UsableBuilding", Thing::Usable, 20, 0},
                      // The role's skill 1 (60) continues chain 70 as its
                      // child 71, at the building (no role is targeted).
                      ClickCase{"Building130", Thing::Bld130, 11, 71},
                      // The left skill 5 starts chain 60 with 61.
                      ClickCase{"AttackableRole", Thing::Enemy, 11, 61}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// A click with the left skill after `history` recorded actions (trigger 5
// each), the first `ago` ticks before it, each ended at once.
struct ComboCase {
    const char* name;
    int history;
    int ago;
    bool ctrl;
    bool onEnemy;
    int code;
    int skill;
};

class ControllerComboTest : public ControllerWorldTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ControllerComboTest, SendsTheStagesChildSkill) {
    const ComboCase& c = GetParam();
    for (int i = 0; i < c.history; ++i) {
        pc->RecordAction(kLeftSkill, 0, 0);
        pc->StampActionTick();
    }
    ASSERT_EQ(pc->m_Actions.size(), static_cast<size_t>(c.history));
    g_ControlTick += static_cast<uint32_t>(c.ago);
    const CGamePoint at = c.onEnemy ? CellCentre(kEnemyCellX, kEnemyCellY) : CellCentre(8, 5);
    plat::ClearDebugCapture();
    plat::SetKeyDown(plat::VK_CONTROL, c.ctrl);
    Tick(at, true);
    const std::string expected =
        c.code == 10 ? Cmd(10, c.skill, at.x, at.y) : Cmd(c.code, c.skill, static_cast<int32_t>(enemy->m_Handle));
    EXPECT_EQ(Commands(), std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(
    World, ControllerComboTest,
    ::testing::Values(
        ComboCase{"CtrlOnTheGroundAtTheAimPoint", 0, 0, true, false, 10, 61},
        ComboCase{"CtrlOnARoleAtItsHandle", 0, 0, true, true, 9, 61},
        ComboCase{"PlainClickOnARole", 0, 0, false, true, 11, 61},
        ComboCase{"SecondStageShortRangePlain", 1, 5, false, true, 11, 62},
        ComboCase{"SecondStageCtrl", 1, 5, true, true, 9, 62},
        ComboCase{"SecondStageOnTheGround", 1, 5, true, false, 10, 62},
        ComboCase{"ThirdStageInItsWindowLongRange", 2, 10, false, true, 9, 63},
        // A stage that fails queues the click and drops the combination;
        // the retry in the same tick starts the chain again.
        ComboCase{"SecondStageTooLate", 1, 25, false, true, 11, 61},
        ComboCase{"ThirdStageBeforeItsWindow", 2, 2, false, true, 11, 61}),
    [](const ::testing::TestParamInfo<ComboCase>& info) { return std::string(info.param.name); });

// The hero has not learnt chain 60 when it clicks a role: the skill is
// queued. Learnt before the 5th retry, that retry casts; before the 6th,
// nothing does.
class ControllerRetryTest : public ControllerWorldTest, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(ControllerRetryTest, AnUnmatchedBaseSkillIsRetriedForFiveTicks) {
    const auto [learnAt, casts] = GetParam();
    own->GetRecord()->m_LearnedSkills.clear();
    const CGamePoint at = CellCentre(kEnemyCellX, kEnemyCellY);
    plat::ClearDebugCapture();
    Tick(at, true);
    EXPECT_EQ(pc->m_QueuedCount, kQueuedSkillTicks - 1) << "queued, and retried once in the same tick";
    for (int tick = 1; tick <= 6; ++tick) {
        if (tick == learnAt) own->GetRecord()->AddLearnedSkill(kLearnA);
        Tick(at, false);
    }
    EXPECT_EQ(pc->m_QueuedCount, 0);
    EXPECT_EQ(Commands(), casts ? std::vector<std::string>{Cmd(11, 61, static_cast<int32_t>(enemy->m_Handle))}
                                : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(World, ControllerRetryTest, ::testing::Values(std::pair{4, true}, std::pair{5, false}));

} // namespace clienttest

namespace clienttest {

// No skill on a button (-1: no left skill, an empty right-skill group) is a
// base skill no chain is triggered by: it is queued and nothing goes out,
// no command 10 with skill -1 in a combination (it would drop the hero's
// guard on the server) and no error sound on every tick outside one.
TEST_F(ControllerWorldTest, NoSkillOnAButtonIsQueuedAndSendsNothing) {
    g_ClientHooks.getLeftSkill = [] { return int32_t{-1}; };
    g_ClientHooks.getRightSkill = [] { return int32_t{-1}; };
    const CGamePoint ground = CellCentre(8, 5);
    const auto errorSounds = [&] {
        int n = 0;
        for (const scenario::SoundCall& s : run.Sounds())
            if (s.kind == "effect" && s.id == 2) ++n;
        return n;
    };
    const int soundsBefore = errorSounds();
    plat::ClearDebugCapture();
    for (bool combo : {false, true}) {
        SCOPED_TRACE(combo ? "in a combination" : "no combination");
        if (combo) {
            pc->RecordAction(kLeftSkill, 0, 0);
            pc->StampActionTick();
        }
        plat::SetKeyDown(plat::VK_CONTROL, true);
        Tick(ground, true);
        plat::SetKeyDown(plat::VK_CONTROL, false);
        Tick(ground, false);
        EXPECT_EQ(pc->m_QueuedSkill, -1);
        EXPECT_TRUE(pc->m_Actions.empty()) << "a failed continuation drops the combination";
    }
    // The right button held for a while, each tick a use of skill -1.
    pc->OnRButtonUp(1, 0, 0);
    for (int i = 0; i < 6; ++i) {
        Tick(ground, false);
        pc->OnRButtonDown(1, 0, 0);
    }
    EXPECT_EQ(Commands(), std::vector<std::string>{});
    EXPECT_EQ(errorSounds(), soundsBefore);
}

// Forced (Ctrl or the right button) outside a combination, a target goes as
// command 9 whether it lives or not; within a combination a dead one gives
// command 10 at the aim point.
TEST_F(ControllerWorldTest, AForcedSkillAimsAtADeadTargetOutsideACombination) {
    const CGamePoint ground = CellCentre(8, 5);
    Tick(ground, false);
    enemy->m_Dead = 1;
    plat::ClearDebugCapture();
    EXPECT_EQ(pc->UseSkill(kLeftSkill, 1, enemy), 1);
    const int32_t h = static_cast<int32_t>(enemy->m_Handle);
    EXPECT_EQ(Commands(), std::vector<std::string>{Cmd(9, 61, h)});
    pc->ClearActions();  // whatever the server's role recorded of that use
    pc->RecordAction(kLeftSkill, 0, 0);
    pc->StampActionTick();
    g_ControlTick += 5;
    plat::ClearDebugCapture();
    EXPECT_EQ(pc->UseSkill(kLeftSkill, 1, enemy), 1);
    EXPECT_EQ(Commands(), std::vector<std::string>{Cmd(10, 62, pc->m_Aim.x, pc->m_Aim.y)});
    enemy->m_Dead = 0;
}

// Holding the right button turns a standing own role to its target once
// ten ticks have passed, and tells the server the new facing.
TEST_F(ControllerWorldTest, TheFollowStepTurnsTheOwnRoleTowardsItsTarget) {
    Tick(CellCentre(8, 5), false);
    own->SetTarget(enemy, 1);
    ASSERT_EQ(own->GetTargetRole(), enemy);
    const int32_t n = own->m_DirCount == 16 ? 16 : 8;
    const int32_t want = own->DirectionTo({enemy->m_X, enemy->m_Y}, {own->m_X, own->m_Y});
    own->SetDirection((want + n / 4) % n);
    plat::ClearDebugCapture();
    pc->m_FollowTimer = -1;
    pc->FollowStep();
    EXPECT_TRUE(Commands().empty()) << "the first call only starts the timer";
    g_ControlTick += 11;
    pc->FollowStep();
    EXPECT_EQ(own->m_Facing, want);
    EXPECT_EQ(Commands(), std::vector<std::string>{Cmd(14, want)});
}

// Keys reach the controller only while the client is active (loading, or
// after host control 13/1, it is not).
TEST_F(PlayerControlTest, AnInactiveClientTakesNoKeys) {
    const CGamePoint ground{own->m_X + 2 * 64, own->m_Y};
    plat::ClearDebugCapture();
    Client()->SetActive(0);
    plat::SetKeyDown(plat::VK_SPACE, true);
    Tick(ground, false);
    plat::SetKeyDown(plat::VK_SPACE, false);
    Tick(ground, false);
    EXPECT_EQ(DebugLinesWith("CMD 17 "), 0);
    Client()->SetActive(1);
    plat::SetKeyDown(plat::VK_SPACE, true);
    Tick(ground, false);
    plat::SetKeyDown(plat::VK_SPACE, false);
    EXPECT_EQ(DebugLinesWith("CMD 17 "), 1) << "active again";
}

} // namespace clienttest
