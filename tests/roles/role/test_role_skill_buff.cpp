// States a skill puts on roles, read through the skill as its caster's
// record learnt it ("Player\Skill.txt"): the record's multiplier while the
// state lasts, the state's countdown, passive skills that keep theirs.
#include <gtest/gtest.h>

#include <memory>

#include "roles/combat/combat_fixture.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "world/scene/scn_mng.h"

namespace test_role_skill_buff {

using combat_fixture::CombatFixture;
using role_fixture::BoxRow;

// A keyed table finds keys below its row count + 20 only.
constexpr int32_t kBuffState = 20;  // "RoleEffectMdl.txt": off resets multiplier 4
constexpr int32_t kPlainState = 21; // no row
constexpr int kAP = 4;              // the record's AP multiplier

class SkillBuffTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // Skill n is the one skill of group n; skill 1 puts the buff state
        // on whom it hits, for 9 seconds by its own row.
        std::vector<datagen::SkillRow> skills;
        std::vector<datagen::SkillGopRow> groups;
        for (int id = 1; id <= 6; ++id) {
            skills.push_back(datagen::SkillRow().Name("S").Id(id).Group(id).Scales("1.0", "1.0", "0.0").Set(27, 1)
                                 .AlwaysState(std::to_string(kBuffState) + "*9"));
            groups.push_back(datagen::SkillGopRow().Name("G").Id(id).Values({id}));
        }
        LoadSkills(skills, groups);
        // Learnt rows, by group: 1 AP x 1.5 for 3 s; 2 a passive AP x 1.25;
        // 3 a countdown of the group's power (30 + 20) / (1010 - 1000);
        // 4 600 s; 5 a negative countdown; 6 a power too small for a second.
        LoadPlayerSkills({{11, 1, {{16, "4"}, {17, "1.5"}, {18, "3"}}},
                          {12, 2, {{16, "4"}, {17, "1.25"}, {18, "-1"}}},
                          {13, 3, {{5, "30"}, {6, "20"}, {18, "1010"}}},
                          {14, 4, {{18, "600"}}},
                          {15, 5, {{18, "-7"}}},
                          {16, 6, {{5, "3"}, {18, "1010"}}}});
        std::vector<std::string> buff(22, "");
        buff[0] = "Buff";
        buff[1] = std::to_string(kBuffState);
        buff[21] = std::to_string(kAP);
        LoadEffects({buff});
        LoadRoles({BoxRow("Caster", 2).RoleCamp(10000), BoxRow("Other", 3).RoleCamp(1)},
                  {datagen::RolePrivateRow().Name("C").Id(2).Set(9, 100),
                   datagen::RolePrivateRow().Name("O").Id(3).Set(9, 100)});
        m_Scene = std::make_unique<CScene>("t");
        g_CurScene = m_Scene.get();
        m_Caster = Add(2, 2, 2);
        m_Other = Add(3, 4, 4);
        ASSERT_TRUE(m_Caster && m_Other);
        GiveRecord(m_Caster, {11, 13, 14, 15, 16});
    }
    void TearDown() override {
        g_CurScene = nullptr;
        m_Scene.reset();
        CombatFixture::TearDown();
    }
    float AP() const { return m_Record->m_Multipliers[kAP]; }
    std::unique_ptr<CScene> m_Scene;
    CRole* m_Caster = nullptr;
    CRole* m_Other = nullptr;
};

TEST_F(SkillBuffTest, TheLearntRowGivesTheCountdownAndTheCastersMultiplier) {
    const struct Case {
        int skill;
        int32_t countdown;  // the state's countdown
        float ap;           // the caster's AP multiplier while it lasts
    } cases[] = {
        {1, 3, 1.5f},    // column 18 at most 1000: seconds
        {3, 5, 1.0f},    // above: the group's power / (column 18 - 1000)
        {6, 1, 1.0f},    // a power below one second still gives one
        {4, 255, 1.0f},  // past the countdown byte: its largest value
        {5, 9, 1.0f},    // negative: no countdown of its own
        {2, 9, 1.0f},    // not learnt: the skill's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        CMagic* m = Magic(m_Caster, c.skill, m_Caster->m_X, m_Caster->m_Y);
        ASSERT_EQ(m_Other->SetState(kPlainState, 1, 9, m), 1);
        EXPECT_EQ(m_Other->m_StateCountdowns[kPlainState], c.countdown);
        EXPECT_FLOAT_EQ(AP(), c.ap) << "the caster's record, whoever holds the state";
        m_Other->SetState(kPlainState, 0, 0, m);
        EXPECT_FLOAT_EQ(AP(), 1.0f);
    }
    // State 0 (alerted) never reads the row.
    m_Other->SetState(0, 1, 9, Magic(m_Caster, 1, 0, 0));
    EXPECT_EQ(m_Other->m_StateCountdowns[0], 9);
    EXPECT_FLOAT_EQ(AP(), 1.0f);
}

TEST_F(SkillBuffTest, ABuffEndingGivesBackThePassiveSkillsMultiplier) {
    m_Record->AddLearnedSkill(12);
    ASSERT_FLOAT_EQ(AP(), 1.25f) << "the passive holds while learnt";
    CMagic* buff = Magic(m_Caster, 1, 0, 0);
    m_Other->SetState(kPlainState, 1, 0, buff);
    EXPECT_FLOAT_EQ(AP(), 1.5f);
    m_Other->SetState(kPlainState, 0, 0, buff);
    EXPECT_FLOAT_EQ(AP(), 1.25f) << "not 1.0";
    // The passive skill's own row in a state: no countdown, never undone.
    CMagic* passive = Magic(m_Caster, 2, 0, 0);
    m_Other->SetState(kPlainState, 1, 4, passive);
    EXPECT_EQ(m_Other->m_StateCountdowns[kPlainState], 4);
    m_Other->SetState(kPlainState, 0, 0, passive);
    EXPECT_FLOAT_EQ(AP(), 1.25f);
    // Column 21 of the state's row, on the caster's own state.
    m_Caster->SetState(kBuffState, 1, 0, buff);
    EXPECT_FLOAT_EQ(AP(), 1.5f);
    m_Caster->SetState(kBuffState, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(AP(), 1.25f);
    // A role without a record: its column 21 changes nobody's.
    m_Caster->SetState(kBuffState, 1, 0, buff);
    m_Other->SetState(kBuffState, 1, 0, nullptr);
    m_Other->SetState(kBuffState, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(AP(), 1.5f);
}

TEST_F(SkillBuffTest, ALearntBuffLastsItsColumnEighteenCountdown) {
    // The caster's skill hits the caster: state 20 for 9 seconds by the
    // skill, 3 by the learnt row; AP x 1.5 until it ends.
    CMagic* m = Magic(m_Caster, 1, m_Caster->m_X, m_Caster->m_Y);
    ASSERT_EQ(m_Caster->OnHit(m), 1);
    ASSERT_TRUE(m_Caster->HasState(kBuffState));
    EXPECT_FLOAT_EQ(AP(), 1.5f);
    int ticks = 0;
    while (m_Caster->HasState(kBuffState) && ticks < 28 * 12) {
        // One tick of the scene's objects: their actions, then their update.
        m_Mng->UpdateActions();
        m_Mng->Update();
        ++ticks;
        if (m_Caster->HasState(kBuffState)) {
            ASSERT_FLOAT_EQ(AP(), 1.5f) << "tick " << ticks;
        }
    }
    EXPECT_GT(ticks, 28 * 2) << "three seconds, the first one part-way";
    EXPECT_LE(ticks, 28 * 3 + 1);
    EXPECT_FLOAT_EQ(AP(), 1.0f) << "the state's row gives the multiplier back";
}

} // namespace test_role_skill_buff
