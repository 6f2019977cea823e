// The effect executor: what records of each class do, child objects and
// their spawn points, the area sweeps by shape; and the attached magic
// object: creation, range fitting, packet 9, stages and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/directories.h"
#include "datagen/fixture_game.h"
#include "roles/combat/combat_fixture.h"
#include "roles/magic/attached_magic.h"
#include "roles/magic/effect_calls.h"
#include "world/map/iso_grid.h"

namespace test_effects {

using combat_fixture::CombatFixture;
using role_fixture::BoxRow;

// One record per child the createMagic hook was asked to build: the child id, its spawn point, and
// the parent's target point at that moment. The defaulted == lets a whole vector of them be
// compared.
struct Spawned {
    int id;
    int x, y;
    int targetX, targetY;
    bool operator==(const Spawned&) const = default;
};
// SetUp clears this list. FanSizes also clears it between its cases. The hook returns nullptr, so
// no child object ever exists, and the tests see only the requests.
std::vector<Spawned> g_Spawned;
// SetUp does not clear this list, so a test that reads it clears it first, as
// FanChildrenKeepTheTargetRole does.
std::vector<ObjHandle> g_SpawnedTargets;  // the parent's target role as each child was made
std::vector<std::pair<int, int>> g_Sounds;  // {id, loop}; loop -1: stopped

// A flying magic object standing where it is: its own centre object.
class FlyingMagic : public CMagic {
public:
    FlyingMagic() { m_Kind = 6; }
    // Returning itself makes sweeps and spawn modes measure from the object's own position.
    // SpawnPointsByMode mode 1 expects exactly 300,200, the point given to Flying.
    CGameObj* GetCenterObject() override { return this; }
};

// Skill ids loaded by SetUp. Every one is built by the same lambda, so each has range 128 and
// animation base 16 unless the rows below add columns.
enum : int {
    kSweep = 10,     // a hit fires a small circle sweep of its own
    kPlain = 11,
    kAlly = 12,
    kFanNone = 13,   // column 16 = 0
    kFanOne = 14,    // 1
    kFanFour = 15,   // 4
    kFanMissing = 16,
    kFanWide = 17,   // 3, column 15 = 3
    kDash = 18,
    kClamp = 19,
    kHold = 20,      // sound 77 on release, 78 on removal
};

// Builds the skill, child and role tables and one owner role. It also installs hooks that record
// child requests and sounds without creating anything, so each test reads g_Spawned and g_Sounds.
class EffectTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // The records are cleared before any hook is installed or fired, so a test sees only its
        // own calls.
        g_Spawned.clear();
        g_Sounds.clear();
        g_EffectProbe = {};
        auto skill = [](int id, int kind) {
            // Range 128 is the distance that range fitting, fan radius and mode 6 spread are
            // checked against. AnimBase 16 is the animation StageOneEndsWithTheSkillAnimation
            // expects on the owner.
            return datagen::SkillRow().Name("S").Id(id).Group(1).Kind(kind).Range(128).AnimBase(16).Scales("1.0", "1.0", "1.0");
        };
        // kHold's two records are the lists whose sounds 78 and 77 the release test hears on
        // removal and on release. Group 1 lists kSweep and kPlain.
        LoadSkills({skill(kSweep, 0).Effects({{1, 1, 0, 2, 1, 0}}), skill(kPlain, 0), skill(kAlly, 2),
                    skill(kFanNone, 0).Pattern(2).PatternCount(0), skill(kFanOne, 0).Pattern(2).PatternCount(1),
                    skill(kFanFour, 0).Pattern(2).PatternCount(4), skill(kFanMissing, 0).Pattern(2),
                    skill(kFanWide, 0).Pattern(3).PatternCount(3), skill(kDash, 0), skill(kClamp, 0).TargetClamp(1),
                    skill(kHold, 0).Effects({{3, 0, 1, 78, 0, 0}, {4, 0, 1, 77, 0, 0}})},
                   {datagen::SkillGopRow().Name("G").Id(1).Values({kSweep, kPlain})});
        // "SkillChild.ini": 1 a projectile; 2 a plain object; 5 names itself
        // five times; 6 picks among 7, 7, 8, 9 and 3 (missing); 400 a light; 455 an
        // override; 456 a sweep.
        std::vector<datagen::SkillChildRow> rows = {
            datagen::SkillChildRow().Name("P").Id(1).Kind(201),
            datagen::SkillChildRow().Name("O").Id(2).Kind(300),
            datagen::SkillChildRow().Name("L").Id(5).Kind(2000).Anim(5).ShadowAnim(5).Params(5, 5, 5),
            datagen::SkillChildRow().Name("R").Id(6).Kind(2000).Anim(7).ShadowAnim(7).Params(8, 9, 3),
            datagen::SkillChildRow().Name("A").Id(7).Kind(300),
            datagen::SkillChildRow().Name("B").Id(8).Kind(300),
            datagen::SkillChildRow().Name("C").Id(9).Kind(300),
            datagen::SkillChildRow().Name("V").Id(455).Kind(455).Anim(3).ShadowAnim(7).Params(9, 0, 0),
            datagen::SkillChildRow().Name("W").Id(456).Kind(456).Anim(12).Bytes({0, 100, 2, 0, 0, 0}),
        };
        // The table must be on disk before Load reads it. A failed write aborts SetUp.
        ASSERT_TRUE(datagen::WriteTable(Dir() + "SkillChild.ini", datagen::RowsOf(rows)));
        g_SkillChildTable.Load((Dir() + "SkillChild.ini").c_str());
        // Owner and Friend share camp 2 and Foe is camp 1. The sweep tests rely on this to tell
        // who may be hit.
        LoadRoles({BoxRow("Owner", 2).RoleCamp(2), BoxRow("Foe", 3).RoleCamp(1), BoxRow("Friend", 4).RoleCamp(2)},
                  {datagen::RolePrivateRow().Name("O").Id(2).Set(9, 100).Set(10, 10).Set(13, 100),
                   datagen::RolePrivateRow().Name("F").Id(3).Set(9, 100000).Set(11, 1)});
        // The owner is placed at cell 2,2. SweepTest places its roles relative to this cell.
        m_Owner = Add(2, 2, 2);
        ASSERT_TRUE(m_Owner);
        // A parent that is not a magic object records -1,-1 and handle 0. Returning nullptr means
        // the executor gets no child back.
        g_WorldHooks.createMagic = [](int id, int x, int y, CGameObj* parent) -> CGameObj* {
            const CMagic* p = AsMagic(parent);
            g_Spawned.push_back({id, x, y, p ? p->m_TargetX : -1, p ? p->m_TargetY : -1});
            g_SpawnedTargets.push_back(p ? p->m_TargetHandle : 0);
            return nullptr;
        };
        // A play call records its loop value. A stop call records -1, so one vector shows the
        // order of both kinds.
        g_WorldSound.playEffectAt = [](int id, const CGamePoint&, int loop) { g_Sounds.push_back({id, loop}); };
        g_WorldSound.stopEffect = [](int id) { g_Sounds.push_back({id, -1}); };
        // A fresh list per test keeps attached objects and owner bindings from carrying over.
        m_List = std::make_unique<CAttachedMagicList>();
    }
    void TearDown() override {
        // The list goes first, while roles and tables still exist, so removing its objects can
        // still reach their owners.
        m_List.reset();
        g_SkillChildTable.Clear();
        CombatFixture::TearDown();
    }
    // Builds a free magic object kept alive by the fixture's m_Magics. It copies the skill's
    // effect records into its lists and the skill's range into m_CastData[3]. With an unknown
    // skill id, GetSkill gives null, the lists stay empty and m_CastData[3] stays 0. A null owner
    // gives owner handle 0.
    FlyingMagic* Flying(CGameObj* owner, int skillId, int32_t x, int32_t y) {
        auto m = std::make_unique<FlyingMagic>();
        m->m_OwnerHandle = owner ? owner->m_Handle : 0;
        m->SetSkill(g_SkillTable.GetAt(skillId));
        if (const CSkillDef* s = m->GetSkill()) {
            m->SetupEffectLists(s->effects.data(), static_cast<int>(s->effects.size()));
            m->m_CastData[3] = s->rangeCells;
        }
        m->SetPos(x, y);
        FlyingMagic* out = m.get();
        m_Magics.push_back(std::move(m));
        return out;
    }
    CAttachedMagic* Attach(CRole* owner, int skillId, CGamePoint point, ObjHandle target = 0) {
        // Goes through the list, so binding, range fitting and the owner's animation all happen as
        // in play. A null result means the list refused to build.
        return static_cast<CAttachedMagic*>(m_List->CreateAttachedMagic(owner->m_Handle, skillId, &point, target));
    }
    static void Apply(CMagic* m, int cls, int p1, int p2, int p3 = 0, int32_t arg = 0) {
        // A one-off record carrying only the class and parameters, run directly instead of through
        // the object's lists.
        const SkillEffect r{0, -1, cls, p1, p2, p3, -1, -1};
        ApplyEffect(&r, m, arg);
    }
    CRole* m_Owner = nullptr;
    std::unique_ptr<CAttachedMagicList> m_List;
};

// ---------------------------------------------------------------- classes

TEST_F(EffectTest, SoundPlaysOnceOrLoopedAndAnyOtherValueStops) {
    // With p1 7, p2 0 plays once, 1 loops, and 2 stops the sound.
    FlyingMagic* m = Flying(m_Owner, kPlain, 100, 100);
    Apply(m, 1, 7, 0);
    Apply(m, 1, 7, 1);
    Apply(m, 1, 7, 2);
    EXPECT_EQ(g_Sounds, (std::vector<std::pair<int, int>>{{7, 0}, {7, 1}, {7, -1}}));
}

TEST_F(EffectTest, HeightOfAFlyingObjectStopsAtTheLimit) {
    struct Case {
        int from, p1, p2, want;
    } cases[] = {{22, -5, 20, 20}, {30, -5, 20, 25}, {10, 5, 12, 12}, {0, 5, 20, 5}};
    for (const Case& c : cases) {
        FlyingMagic* m = Flying(m_Owner, kPlain, 100, 100);
        m->m_Height = c.from;
        Apply(m, 11, c.p1, c.p2);
        EXPECT_EQ(m->m_Height, c.want) << c.from << " " << c.p1 << " " << c.p2;
    }
}

TEST_F(EffectTest, OwnerFlagsOverridesAndRemoval) {
    FlyingMagic* m = Flying(m_Owner, kPlain, 100, 100);
    // Class 8 sets or clears owner flag p1 by p2. The owner's override slot 10 follows: 31 when
    // set, 0 when cleared.
    Apply(m, 8, 16384, 1);
    EXPECT_TRUE(m_Owner->TestFlag(16384));
    EXPECT_EQ(m_Owner->m_Overrides[10].value, 31u);
    Apply(m, 8, 16384, 0);
    EXPECT_FALSE(m_Owner->TestFlag(16384));
    EXPECT_EQ(m_Owner->m_Overrides[10].value, 0u);
    // Class 16 takes its sub-code from p1. Sub-code 4 gives push divisor 1, 5 gives 5, 3 turns
    // periodic effects off, and 14 sets the two values to 3 and p2.
    Apply(m, 16, 4, 0);
    EXPECT_EQ(m_Owner->m_PushDivisor, 1);
    Apply(m, 16, 5, 0);
    EXPECT_EQ(m_Owner->m_PushDivisor, 5);
    Apply(m, 16, 3, 0);
    EXPECT_EQ(m->m_PeriodicEnabled, 0);
    Apply(m, 16, 14, 9);
    EXPECT_EQ(m->GetValue1(), 3);
    EXPECT_EQ(m->GetValue2(), 9);
    int kind = -1;
    // The hook takes a lambda without captures, so the local is reached through a static pointer.
    static int* s_Kind;
    s_Kind = &kind;
    g_RoleHooks.startScreenEffect = [](int k) { *s_Kind = k; };
    Apply(m, 14, 4, 0);
    EXPECT_EQ(kind, 4);
    // Class 15 and the unknown class 99 leave the object in place. Class 10 removes it.
    Apply(m, 15, 1, 1);
    Apply(m, 99, 1, 1);
    EXPECT_EQ(m->m_Removed, 0u) << "no effect";
    Apply(m, 10, 0, 0);
    EXPECT_EQ(m->m_Removed, 1u);
}

TEST_F(EffectTest, SubCodeOneMovesTheTargetSideways) {
    FlyingMagic* m = Flying(m_Owner, kPlain, 100, 100);
    m->m_StartX = 500;
    m->m_StartY = 500;
    m->m_Direction = 7;
    // The magic faces 7 and p2 is 2. The expected point is the start moved 128, the skill's range,
    // in direction 1, which is (7 + 2) mod 8.
    Apply(m, 16, 1, 2);
    CGamePoint want{500, 500};
    MoveDir8(want, 1, 128);
    EXPECT_EQ(m->m_TargetX, want.x);
    EXPECT_EQ(m->m_TargetY, want.y);
}

TEST_F(EffectTest, ZoomFollowsAnOwnerNearTheCentreOfTheView) {
    // The statics let the hook lambdas work without captures. hasClientPlayer returning 0 must
    // suppress any zoom call.
    static std::vector<float> s_Zoom;
    s_Zoom.clear();
    g_RoleHooks.adjustZoomTarget = [](float d) { s_Zoom.push_back(d); };
    g_RoleHooks.restoreZoomTarget = [] { s_Zoom.push_back(0.0f); };
    static int s_Player;
    s_Player = 0;
    g_RoleHooks.hasClientPlayer = [] { return s_Player; };
    CAttachedMagic* m = Attach(m_Owner, kPlain, {m_Owner->m_X + 100, m_Owner->m_Y});
    ASSERT_TRUE(m);
    m_Owner->UpdateScreenRect();
    const ViewRect saved = g_ViewRect;
    // An 800x600 view centred on the owner's screen position puts the owner at the centre.
    g_ViewRect = {m_Owner->m_ScreenX - 400, m_Owner->m_ScreenY - 300, 800, 600, 0};
    Apply(m, 12, 1, 0);
    EXPECT_TRUE(s_Zoom.empty()) << "no client with a player";
    s_Player = 1;
    Apply(m, 12, 1, 0);
    // Moving the view 150 to the right takes the owner off centre, so the third call adds nothing
    // to s_Zoom.
    g_ViewRect.x += 150;
    Apply(m, 12, 1, 0);
    Apply(m, 12, 0, 0);
    EXPECT_EQ(s_Zoom, (std::vector<float>{0.15f, 0.0f})) << "grows near the centre only; p1 0 restores";
    // The view is global, so it is put back for the tests that follow.
    g_ViewRect = saved;
}

// ---------------------------------------------------------------- children

TEST_F(EffectTest, KindTwoThousandPicksAmongItsFiveIdsADoubledIdTwiceAsLikely) {
    FlyingMagic* m = Flying(m_Owner, kPlain, 100, 100);
    // Draws 0 and 1 both name 7; 2 names 8.
    plat::ScriptRand({0, 1, 2});
    // Row 6's five ids are its Anim 7, ShadowAnim 7 and Params 8, 9 and 3. Each draw picks one of
    // them as the child to spawn.
    for (int i = 0; i < 3; ++i) Apply(m, 2, 6, 0, 1);
    ASSERT_EQ(g_Spawned.size(), 3u);
    EXPECT_EQ(g_Spawned[0].id, 7);
    EXPECT_EQ(g_Spawned[1].id, 7);
    EXPECT_EQ(g_Spawned[2].id, 8);
    // Draw 4 names 3, a missing row: nothing.
    plat::ScriptRand({4});
    Apply(m, 2, 6, 0, 1);
    // Nothing is recorded and the spawn count stays at three.
    EXPECT_EQ(g_Spawned.size(), 3u);
}

TEST_F(EffectTest, AKindTwoThousandRowNamingItselfEndsAfterEightRedirects) {
    FlyingMagic* m = Flying(m_Owner, kPlain, 100, 100);
    plat::ResetRandDrawCount();
    // Row 5 lists only 5, so each draw redirects to the same row. The walk stops after eight draws
    // and spawns nothing.
    Apply(m, 2, 5, 0, 1);
    EXPECT_TRUE(g_Spawned.empty());
    EXPECT_EQ(plat::RandDrawCount(), 8u);
}

TEST_F(EffectTest, SpawnPointsByMode) {
    // The object sits at 300,200 and the target at 40,20, so each expected point shows which of
    // the two a mode starts from.
    FlyingMagic* m = Flying(m_Owner, kPlain, 300, 200);
    m->m_TargetX = 40;
    m->m_TargetY = 20;
    struct Case {
        int mode;
        std::vector<int> draws;
        CGamePoint want;
    } cases[] = {
        {1, {}, {300, 200}},
        {2, {}, {40, 20}},
        {4, {}, {40, 20}},
        {3, {}, {40, 20}},
        {7, {10, 70}, {40 + 10 - 32, 20 + 6 - 32 < 0 ? 0 : 20 + 6 - 32}},
        {8, {0, 0}, {0, 0}},                 // near the corner: never negative
        {8, {127, 200}, {40 + 127 - 64, 20 + (200 & 127) - 64}},
        {6, {100, 5}, {300 + 100 % 128 - 64, 200 + 5 - 64}},
        {9, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        plat::ScriptRand(c.draws);
        const CGamePoint p = SpawnPoint(m, c.mode);
        EXPECT_EQ(p.x, c.want.x) << c.mode;
        EXPECT_EQ(p.y, c.want.y) << c.mode;
        // The script must be used up exactly, which checks how many draws each mode takes.
        EXPECT_EQ(plat::ScriptedRandLeft(), 0u) << c.mode;
    }
    // Clears any leftover script so later tests get ordinary draws.
    plat::ScriptRand({});
}

TEST_F(EffectTest, SpawnModeSixWithoutARangeIsTheCentre) {
    // Skill -1 leaves m_CastData[3] at 0. With no range to spread over, mode 6 returns the
    // object's own position.
    FlyingMagic* m = Flying(nullptr, -1, 300, 200);
    EXPECT_EQ(m->m_CastData[3], 0);
    const CGamePoint p = SpawnPoint(m, 6);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
}

TEST_F(EffectTest, FanSizes) {
    struct Case {
        int skill;
        size_t children;
    } cases[] = {{kFanNone, 1}, {kFanOne, 1}, {kFanFour, 3}, {kFanMissing, 64}, {kFanWide, 2}};
    for (const Case& c : cases) {
        g_Spawned.clear();
        FlyingMagic* m = Flying(m_Owner, c.skill, 640, 640);
        m->m_TargetX = 640;
        m->m_TargetY = 1000;
        Apply(m, 2, 1, 0, 1);
        EXPECT_EQ(g_Spawned.size(), c.children) << c.skill;
        EXPECT_EQ(m->m_TargetX, 640) << "the target point is restored";
        EXPECT_EQ(m->m_TargetY, 1000);
        g_Spawned.clear();
        // The second call on the same object spawns a single child, not a fan.
        Apply(m, 2, 1, 0, 1);
        EXPECT_EQ(g_Spawned.size(), 1u) << "a fan once per object";
    }
}

TEST_F(EffectTest, FanChildrenAimAroundTheHeading) {
    FlyingMagic* m = Flying(m_Owner, kFanWide, 640, 640);
    m->m_TargetX = 640;
    m->m_TargetY = 1000;
    Apply(m, 2, 1, 0, 1);
    ASSERT_EQ(g_Spawned.size(), 2u);
    // Range 128: children at angle h - pi and h, h the heading from the
    // target point to the object (-pi, straight up).
    const float h = HeadingOf(0, -360);
    for (int k = 0; k < 2; ++k) {
        // k*2pi/2 splits the circle in two. Adding pi back gives directions h and h+pi, each 128
        // units from the object at 640,640.
        const float a = h - 3.1415925f + static_cast<float>(k) * 2.0f * 3.1415925f / 2.0f;
        EXPECT_EQ(g_Spawned[k].targetX, 640 + static_cast<int32_t>(std::sin(a + 3.1415925f) * 128.0f));
        EXPECT_EQ(g_Spawned[k].targetY, 640 + static_cast<int32_t>(std::cos(a + 3.1415925f) * 128.0f));
        // Each child spawns at the object, only its target point moves.
        EXPECT_EQ(g_Spawned[k].x, 640);
    }
}

// A fan's children chase the parent's target role: a homing child aims at
// the role, not at the fan's fixed point.
TEST_F(EffectTest, FanChildrenKeepTheTargetRole) {
    FlyingMagic* m = Flying(m_Owner, kFanFour, 640, 640);
    m->m_TargetX = 640;
    m->m_TargetY = 1000;
    m->m_TargetHandle = m_Owner->m_Handle;
    g_SpawnedTargets.clear();
    Apply(m, 2, 1, 0, 1);
    ASSERT_EQ(g_Spawned.size(), 3u);
    // All three children saw the parent's target handle, and the parent keeps it afterwards.
    EXPECT_EQ(g_SpawnedTargets, std::vector<ObjHandle>(3, m_Owner->m_Handle));
    EXPECT_EQ(m->m_TargetHandle, m_Owner->m_Handle);
}

TEST_F(EffectTest, OverrideAndSweepChildren) {
    FlyingMagic* m = Flying(m_Owner, kPlain, 640, 640);
    // Slot 3 and value 7 are the Anim and ShadowAnim columns of row 455.
    Apply(m, 2, 455, 0, 1);
    EXPECT_EQ(m_Owner->m_Overrides[3].value, 7u);
    // Shape 12 and radius 100 are row 456's Anim and second byte. Cells 2 is its third byte.
    Apply(m, 2, 456, 0, 1);
    EXPECT_EQ(m->m_SweepShape, 12);
    EXPECT_EQ(m->m_SweepRadius, 100);
    EXPECT_EQ(m->m_SweepCells, 2);
}

// ---------------------------------------------------------------- sweeps

class SweepTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        // Three foes east of the owner, one behind, one of its own camp.
        for (int i = 0; i < 3; ++i) m_Foes.push_back(Add(3, 3 + (i == 2), 2 + (i == 1)));
        m_Behind = Add(3, 1, 2);
        m_Friend = Add(4, 2, 3);
        for (CRole* r : m_Foes) ASSERT_TRUE(r);
        ASSERT_TRUE(m_Behind && m_Friend);
    }
    int Hits(const CMagic* m) const { return m->m_HitList.Count(); }
    std::vector<CRole*> m_Foes;
    CRole* m_Behind = nullptr;
    CRole* m_Friend = nullptr;
};

TEST_F(SweepTest, ACircleTakesTheFirstOrEveryRole) {
    FlyingMagic* m = Flying(m_Owner, kPlain, m_Owner->m_X, m_Owner->m_Y);
    // Radius 200 from the owner's position reaches the roles placed in SetUp.
    EXPECT_EQ(m->HitArea(2, 200, 0, 0), 1);
    EXPECT_EQ(Hits(m), 1) << "shape 2: the first";
    FlyingMagic* all = Flying(m_Owner, kPlain, m_Owner->m_X, m_Owner->m_Y);
    EXPECT_EQ(all->HitArea(12, 200, 0, 0), 1);
    EXPECT_EQ(Hits(all), 4) << "shape 12: three foes and the one behind; never the own camp";
    EXPECT_FALSE(all->m_HitList.Contains(m_Friend->m_Handle));
    FlyingMagic* air = Flying(m_Owner, kPlain, m_Owner->m_X, m_Owner->m_Y);
    // Every role placed here is on the ground, so shape 14 finds none.
    EXPECT_EQ(air->HitArea(14, 200, 0, 0), 0) << "shape 14: only roles in the air";
    FlyingMagic* ownerless = Flying(nullptr, kPlain, m_Owner->m_X, m_Owner->m_Y);
    // With no owner, shape 12 takes nobody at all.
    EXPECT_EQ(ownerless->HitArea(12, 200, 0, 0), 0);
}

TEST_F(SweepTest, AHitRecordThatSweepsAgainLeavesTheOuterSweepWhole) {
    // Each hit fires list 1: a circle of radius 1 (nobody in it) walks the
    // roles once more while the outer walk is under way.
    FlyingMagic* m = Flying(m_Owner, kSweep, m_Owner->m_X, m_Owner->m_Y);
    ASSERT_EQ(m->ListCount(kListHit), 1);
    EXPECT_EQ(m->HitArea(12, 200, 0, 0), 1);
    for (CRole* r : m_Foes) EXPECT_TRUE(m->m_HitList.Contains(r->m_Handle));
    EXPECT_TRUE(m->m_HitList.Contains(m_Behind->m_Handle));
}

TEST_F(SweepTest, AWedgeTakesWhatLiesAheadOfTheOwner) {
    // The owner faces the first foe, so m_Behind lies opposite its heading.
    m_Owner->SetDirection8(GetDir8({m_Foes[0]->m_X, m_Foes[0]->m_Y}, {m_Owner->m_X, m_Owner->m_Y}));
    CAttachedMagic* m = Attach(m_Owner, kPlain, {m_Foes[0]->m_X, m_Foes[0]->m_Y});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->HitArea(11, 0, 2, 1), 1);
    EXPECT_TRUE(m->m_HitList.Contains(m_Foes[0]->m_Handle));
    EXPECT_FALSE(m->m_HitList.Contains(m_Behind->m_Handle)) << "behind the owner";
    EXPECT_FALSE(m->m_HitList.Contains(m_Friend->m_Handle));
}

TEST_F(SweepTest, NamedShapes) {
    FlyingMagic* m = Flying(m_Owner, kPlain, m_Owner->m_X, m_Owner->m_Y);
    EXPECT_EQ(m->HitArea(21, 0, 1, 0), 0) << "the owner is of its own camp";
    // Height 200 puts the target outside the height window, yet shape 22 still takes it.
    m->m_TargetHandle = m_Foes[1]->m_Handle;
    m_Foes[1]->m_Height = 200;
    EXPECT_EQ(m->HitArea(22, 0, 1, 0), 1) << "the target, forced past the height window";
    EXPECT_EQ(m->HitArea(23, 0, 1, 0), 0) << "the owner has no target";
    // Shape 24 returns 1 once the hit list holds a role. Shape 30 takes nobody here.
    m->m_HitList.Add(m_Foes[2]->m_Handle);
    EXPECT_EQ(m->HitArea(24, 0, 1, 0), 1);
    EXPECT_EQ(m->HitArea(30, 0, 1, 0), 0);
}

// ---------------------------------------------------------------- attached magic

TEST_F(EffectTest, AttachedMagicFitsItsPointToTheRangeAndBindsTheOwner) {
    const CGamePoint far{m_Owner->m_X + 1000, m_Owner->m_Y};
    // A point 1000 east lies far beyond range 128.
    CAttachedMagic* m = Attach(m_Owner, kPlain, far);
    ASSERT_TRUE(m);
    EXPECT_EQ(m_Owner->m_pBoundMagic, m);
    EXPECT_EQ(m->m_TargetX, m_Owner->m_X + 128) << "exactly the range along the line";
    EXPECT_EQ(m->m_TargetY, m_Owner->m_Y);
    EXPECT_EQ(m->m_StartX, m->m_TargetX);
    // The start is the fitted point. The saved position is where the owner stood.
    EXPECT_EQ(m->m_SavedX, m_Owner->m_X);
    EXPECT_EQ(m_List->Count(), 1);
    uint8_t packet[9];
    // Byte 0 is 9, then the owner handle, the skill id as 16 bits, and x and y cut to 16 bits,
    // each low byte first.
    MakeAttachedMagicPacket(packet, m_Owner->m_Handle, kPlain, m->m_TargetX, m->m_TargetY);
    const uint16_t x = static_cast<uint16_t>(m->m_TargetX), y = static_cast<uint16_t>(m->m_TargetY);
    const uint8_t want[9] = {9,
                             static_cast<uint8_t>(m_Owner->m_Handle & 0xFF),
                             static_cast<uint8_t>((m_Owner->m_Handle >> 8) & 0xFF),
                             kPlain, 0,
                             static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8),
                             static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>(y >> 8)};
    EXPECT_EQ(std::memcmp(packet, want, 9), 0);

    const CGamePoint near{m_Owner->m_X + 30, m_Owner->m_Y};
    // Removing the first object frees the owner for the next Attach.
    m->Remove();
    EXPECT_EQ(m_Owner->m_pBoundMagic, nullptr) << "removal detaches";
    CAttachedMagic* c = Attach(m_Owner, kClamp, near);
    ASSERT_TRUE(c);
    // The point 30 east stays exactly where it was given.
    EXPECT_EQ(c->m_TargetX, near.x) << "column 20 keeps a point inside the range";
}

TEST_F(EffectTest, AnAllySkillOnAnotherCampBuildsNothing) {
    CRole* foe = Add(3, 4, 4);
    CRole* friendly = Add(4, 5, 5);
    // A skill of kind 2 aimed at a role of another camp is refused.
    EXPECT_EQ(Attach(m_Owner, kAlly, {foe->m_X, foe->m_Y}, foe->m_Handle), nullptr);
    EXPECT_EQ(Attach(m_Owner, kAlly, {0, 0}), nullptr) << "nobody on the cell";
    EXPECT_EQ(m_List->Count(), 0);
    EXPECT_EQ(m_Owner->m_pBoundMagic, nullptr);
    // The same skill aimed at a role of the owner's camp is built.
    EXPECT_NE(Attach(m_Owner, kAlly, {friendly->m_X, friendly->m_Y}, friendly->m_Handle), nullptr);
}

TEST_F(EffectTest, AnOwnerlessAttachedObjectRemovesItself) {
    CRole* other = Add(4, 5, 5);
    CAttachedMagic* m = Attach(other, kPlain, {0, 0});
    ASSERT_TRUE(m);
    other->m_Handle = other->m_Handle;  // still there
    m->m_OwnerHandle = 0x7FFF;          // names nobody
    // One Step is enough to drop an object whose owner handle resolves to no role.
    m_List->Step();
    EXPECT_EQ(m_List->Count(), 0);
}

TEST_F(EffectTest, StageOneEndsWithTheSkillAnimation) {
    CAttachedMagic* m = Attach(m_Owner, kPlain, {m_Owner->m_X + 100, m_Owner->m_Y});
    ASSERT_TRUE(m);
    // Dividing by 8 compares the animation index with base 16 while ignoring its low three bits.
    EXPECT_EQ(m_Owner->GetCurrentAnimIndex() / 8, 16 / 8) << "the skill's animation";
    // While the skill's animation runs, Step keeps the object.
    m_List->Step();
    EXPECT_EQ(m_List->Count(), 1);
    // Switching to another animation ends stage one. The next Step removes the object and frees
    // the owner.
    m_Owner->SetAnimIndex(0);
    m_Owner->SetAnimOrDefault(-1);
    m_List->Step();
    EXPECT_EQ(m_List->Count(), 0) << "another animation: the object goes";
    EXPECT_EQ(m_Owner->m_pBoundMagic, nullptr);
}

TEST_F(EffectTest, ADashEndsInTheOpenOrAgainstAWall) {
    for (bool wall : {false, true}) {
        CAttachedMagic* m = Attach(m_Owner, kDash, {m_Owner->m_X + 100, m_Owner->m_Y});
        ASSERT_TRUE(m);
        // Stage 2 with a scheduled area hit, and an owner standing still that cannot move, is the
        // state SetStage(1) is judged from.
        m->m_Stage = 2;
        m->ScheduleAreaHit(1, 0, 1);
        m_Owner->m_Posture = 0;
        m_Owner->m_Motion = kMotionStand;
        m_Owner->m_MoveOk = 0;
        const CGamePoint c = m_Owner->GetCell();
        // This is the cell the owner stands on. Terrain 3 marks the wall case, 0 the open case.
        CMapCell* ahead = m_Grid->GetCell(c.x, c.y);
        ASSERT_TRUE(ahead);
        ahead->m_Terrain = wall ? 3 : 0;
        m->SetStage(1);
        if (wall) {
            EXPECT_EQ(m_Owner->m_Posture, kPostureTumbling);
            EXPECT_EQ(m->m_Removed, 0u);
        } else {
            EXPECT_EQ(m->m_Removed, 1u) << "in the open the effect ends";
        }
        // The terrain is reset, the object removed and the list stepped, so the next pass starts
        // with clear ground and no bound object.
        ahead->m_Terrain = 0;
        m->Remove();
        m_List->Step();
    }
}

TEST_F(EffectTest, ClassSixSetsTheStageArgument) {
    CAttachedMagic* m = Attach(m_Owner, kDash, {m_Owner->m_X + 100, m_Owner->m_Y});
    ASSERT_TRUE(m);
    m_Owner->m_Motion = kMotionStand;
    // Class 6 stores p1 as the stage argument and moves the object to stage 4.
    Apply(m, 6, 3, 0);
    EXPECT_EQ(m->m_StageArg, 3);
    EXPECT_EQ(m->m_Stage, 4);
    // Class 16 with sub-code 12 stores p2 as the follow-up.
    Apply(m, 16, 12, 7);
    EXPECT_EQ(m->m_FollowUp, 7);
}

TEST_F(EffectTest, FollowUpRaisesTheSceneFlagAfterwardsAndDetaches) {
    static std::vector<int> s_Flags;
    s_Flags.clear();
    g_RoleHooks.setSceneChangeFlag = [](int on) { s_Flags.push_back(on); };
    CAttachedMagic* m = Attach(m_Owner, kDash, {m_Owner->m_X + 100, m_Owner->m_Y});
    ASSERT_TRUE(m);
    // Class 9 lowers the scene flag and then raises it. It also removes the object and frees the
    // owner.
    Apply(m, 9, kPlain, 0);
    EXPECT_EQ(s_Flags, (std::vector<int>{0, 1}));
    EXPECT_EQ(m->m_Removed, 1u);
    EXPECT_EQ(m_Owner->m_pBoundMagic, nullptr);
    EXPECT_EQ(m_Owner->m_Overrides[6].countdown, 5) << "no new attached object: the owner comes down";
}

TEST_F(EffectTest, ReleasingAHeldSkillRunsTheReleaseListAtTheNextTick) {
    // The hold skill has release records and the plain one has none.
    ASSERT_EQ(g_SkillTable.GetAt(kHold)->releaseFlag, 1);
    ASSERT_EQ(g_SkillTable.GetAt(kPlain)->releaseFlag, 0);
    // A skill without release records ignores the request.
    CAttachedMagic* plain = Attach(m_Owner, kPlain, {m_Owner->m_X + 100, m_Owner->m_Y});
    ASSERT_TRUE(plain);
    m_Owner->ReleaseBoundMagic();
    EXPECT_EQ(plain->m_DetachRequest, 0);
    EXPECT_EQ(plain->m_Removed, 0u);
    // Clearing the plain object here lets the owner take the hold skill next.
    plain->Remove();
    m_List->Step();

    CAttachedMagic* m = Attach(m_Owner, kHold, {m_Owner->m_X + 100, m_Owner->m_Y});
    ASSERT_TRUE(m);
    g_Sounds.clear();
    m_Owner->ReleaseBoundMagic();
    EXPECT_EQ(m->m_DetachRequest, 1);
    EXPECT_EQ(m->m_Removed, 0u) << "it ends at its next tick, not at once";
    EXPECT_EQ(m_Owner->m_pBoundMagic, m);
    EXPECT_TRUE(g_Sounds.empty());
    // The request is acted on only inside Step, which plays the release list's sound before the
    // removal list's.
    m_List->Step();
    EXPECT_EQ(g_Sounds, (std::vector<std::pair<int, int>>{{77, 0}, {78, 0}})) << "release, then removal";
    EXPECT_EQ(m_List->Count(), 0);
    EXPECT_EQ(m_Owner->m_pBoundMagic, nullptr);
}

TEST_F(EffectTest, DetachingPutsTheOwnersAnimationInActionModeFive) {
    for (bool byRemove : {true, false}) {
        CAttachedMagic* m = Attach(m_Owner, kDash, {m_Owner->m_X + 100, m_Owner->m_Y});
        ASSERT_TRUE(m);
        // Attribute 1 is set first so the later check shows detaching changed it.
        m_Owner->GetCurrentAnim()->m_Attribute = 1;  // the sequence's own
        if (byRemove) m->Remove();
        else Apply(m, 9, kPlain, 0);  // the follow-up detaches too
        EXPECT_EQ(m_Owner->m_pBoundMagic, nullptr);
        CAnimPlayer* p = m_Owner->GetCurrentAnim();
        ASSERT_TRUE(p);
        // (The speed update after it sets this box's walk delays: the skill
        // borrows the walk group here.)
        EXPECT_EQ(p->m_Attribute, 5) << byRemove;
        // If a follow-up left a new object bound, it is removed too, so the next pass starts
        // unbound.
        m_List->Step();
        if (m_Owner->m_pBoundMagic) {
            m_Owner->m_pBoundMagic->Remove();
            m_List->Step();
        }
    }
}

TEST_F(EffectTest, TheWorldsListHooksAreInstalled) {
    ASSERT_TRUE(g_WorldHooks.createMagicList && g_WorldHooks.deleteMagicList && g_WorldHooks.clearMagicList);
    ASSERT_TRUE(g_SceneHooks.stepMagicList && g_SceneHooks.removeAllMagic);
    // The list comes from the world hook, so the test also deletes it through the hook.
    CAttachedMagicList* list = g_WorldHooks.createMagicList();
    ASSERT_TRUE(list);
    CGamePoint p{m_Owner->m_X + 50, m_Owner->m_Y};
    ASSERT_TRUE(list->CreateAttachedMagic(m_Owner->m_Handle, kPlain, &p, 0));
    // removeAllMagic empties the list and frees the owner in one call.
    g_SceneHooks.removeAllMagic(list);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(m_Owner->m_pBoundMagic, nullptr);
    g_WorldHooks.deleteMagicList(list);
}

} // namespace test_effects
