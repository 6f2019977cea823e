/*
 * Tests the line-walking and role-search helpers on small grids drawn as ASCII art by the fixture.
 * It covers cell-line tracing and clear-line checks, sampled passability, direction angles, points
 * along a line, gauge rectangles, camp hostility, spiral role searches and screen picking. Each
 * role's camp is its data id, and each role stands at its cell centre with its handle written into
 * that cell's occupant word, which is how the searches find it. The last test moves a random crowd
 * for thousands of steps and checks a kept CNearRoleWalk against the spiral search after every
 * change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "datagen/map_writer.h"
#include "world/map/iso_grid.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_mng.h"
#include "world/map/map_grid.h"
#include "grid_art_fixture.h"
#include "../world_fixture.h"

namespace {

// The fixture adds role placement to the ASCII-art grid fixture; roles live in objs until the
// fixture drops them.
class LineTest : public wtest::GridArtTest {
protected:
    void SetUp() override {
        GridArtTest::SetUp();
        // The camp hook returns m_DataId, so the camp passed to Role is the camp that the
        // hostility and search code sees.
        g_WorldHooks.getRoleCamp = [](const CGameObj* r) { return r->m_DataId; };
    }
    // Places a role at the centre of a 64-unit cell, so cell (3, 0) gives position (224, 32), and
    // marks the cell as occupied by it.
    wtest::CTestObj* Role(int camp, CGamePoint cell) {
        auto o = std::make_unique<wtest::CTestObj>(31);
        o->m_DataId = camp;
        const ObjHandle h = o->Register(-1);
        o->m_X = cell.x * 64 + 32;
        o->m_Y = cell.y * 64 + 32;
        // Only the low 16 bits of the handle fit the occupant word, and the searches find roles
        // through this word rather than through their positions.
        grid.GetCell(cell.x, cell.y)->SetOccupant(uint16_t(h & 0xFFFF));
        objs.push_back(std::move(o));
        return objs.back().get();
    }
};

TEST_F(LineTest, TraceCellLine) {
    // Row 2 has a class-3 cell at column 6, and the grid is ten cells wide.
    Art({"..........", "..........", "......3...", ".........."});
    // N = 0 takes one step, N = 3 four; the line goes on past the target.
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, 0, 0, 1, 1), (CGamePoint{1, 0}));
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, 3, 0, 1, 1), (CGamePoint{4, 0}));
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, 3, 1, 1, 1), (CGamePoint{2, 0})) << "stops at the target";
    EXPECT_EQ(TraceCellLine({0, 0}, {0, 0}, 5, 0, 1, 1), (CGamePoint{0, 0})) << "n = 0";
    // A negative step count returns the start unchanged.
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, -1, 0, 1, 1), (CGamePoint{0, 0}));
    // The walk from (2, 2) halts at (5, 2), the last cell before the class-3 cell at column 6.
    EXPECT_EQ(TraceCellLine({2, 2}, {9, 2}, 10, 0, 1, 1), (CGamePoint{5, 2})) << "mode 1 stops at class 3";
    EXPECT_EQ(TraceCellLine({2, 2}, {9, 2}, 10, 0, 4, 1), (CGamePoint{5, 2})) << "mode 4: class 3 must pass";
    // The grid is ten cells wide, so the walk can reach column 9 at most.
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, 20, 0, 1, 1), (CGamePoint{9, 0})) << "to the grid edge";
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, INT32_MAX, 0, 1, 1), (CGamePoint{9, 0})) << "no bound but the grid";
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, 3, 0, 7, 1), (CGamePoint{0, 0})) << "an unknown mode never passes";
    Role(1, {3, 0});
    // With the role at (3, 0), N = 4 still reaches (5, 0), the same distance as on an empty row.
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, 4, 0, 1, 1), (CGamePoint{5, 0})) << "a role's cell is passed, not kept";
    // Mode 0 halts at (2, 0), the cell before the role.
    EXPECT_EQ(TraceCellLine({0, 0}, {2, 0}, 4, 0, 0, 1), (CGamePoint{2, 0})) << "mode 0 stops at a role";
}

TEST_F(LineTest, CellLineClearAndSampling) {
    // Row 2 holds class 3 at column 6, and row 3 holds a wall at column 4.
    Art({"..........", "..........", "......3...", "....#....."});
    EXPECT_TRUE(IsCellLineClear({1, 1}, {1, 1}, 0)) << "length 0";
    EXPECT_TRUE(IsCellLineClear({0, 2}, {5, 2}, 1));
    EXPECT_FALSE(IsCellLineClear({0, 2}, {8, 2}, 1));
    EXPECT_FALSE(IsCellLineClear({0, 2}, {8, 2}, 3)) << "class 3 needs walk class 1";
    EXPECT_TRUE(IsCellLineClear({0, 3}, {8, 3}, 3)) << "a class-0 wall does not stop mode 3";
    EXPECT_FALSE(IsCellLineClear({0, 3}, {8, 3}, 1));
    EXPECT_FALSE(IsCellLineClear({0, 0}, {12, 0}, 1)) << "the grid edge";
    EXPECT_FALSE(IsCellLineClear({0, 0}, {3, 0}, 5));
    // This role at (2, 0) blocks mode 0 but not mode 1.
    Role(2, {2, 0});
    EXPECT_FALSE(IsCellLineClear({0, 0}, {3, 0}, 0));
    EXPECT_TRUE(IsCellLineClear({0, 0}, {3, 0}, 1));

    EXPECT_TRUE(IsLinePassable({0, 0}, {9, 0}, 1));
    EXPECT_TRUE(IsLinePassable({0, 0}, {10, 0}, 1)) << "samples stop below the length: the last at 9.5, cell 9";
    EXPECT_FALSE(IsLinePassable({0, 0}, {11, 0}, 1)) << "a sample at 10 lies off the grid";
    EXPECT_FALSE(IsLinePassable({0, 0}, {13, 0}, 1));
    EXPECT_FALSE(IsLinePassable({0, 3}, {9, 3}, 1));
    // Row 0 is passable, but IsLineFree also rejects the cell that the role at (2, 0) occupies.
    EXPECT_FALSE(IsLineFree({0, 0}, {9, 0}, 1));
    EXPECT_TRUE(IsLineFree({0, 1}, {9, 1}, 1));
    EXPECT_TRUE(IsLinePassable({2, 0}, {2, 0}, 1));
    // A zero-length line still checks its one cell, and that cell is occupied.
    EXPECT_FALSE(IsLineFree({2, 0}, {2, 0}, 1));
    EXPECT_FALSE(IsLinePassable({-1, 0}, {-1, 0}, 1));
}

TEST_F(LineTest, DirectionsGaugeAndPoints) {
    const float pi = 3.1415925f;
    // Direction 0 maps to pi/4 and direction 6 to -pi/4; direction 7 gives exactly 0.
    EXPECT_FLOAT_EQ(Dir8ToAngle(0), pi / 4);
    EXPECT_FLOAT_EQ(Dir8ToAngle(6), -pi / 4);
    EXPECT_EQ(Dir8ToAngle(7), 0.0f);
    float a = 1.0f;
    // Direction 0 adds nothing to the angle, and direction 2 adds a quarter turn.
    AddDirAngle(0, &a);
    EXPECT_EQ(a, 1.0f);
    AddDirAngle(2, &a);
    EXPECT_FLOAT_EQ(a, 1.0f + pi / 2);

    EXPECT_EQ(PointAlongLine({0, 0}, {10, 0}, 0.5f), (CGamePoint{5, 0}));
    // The segment (3, 4) has length 5, and scaling it by 1.5 gives (4.5, 6), which truncates to
    // (4, 6).
    EXPECT_EQ(PointAlongLine({0, 0}, {3, 4}, 1.5f), (CGamePoint{4, 6}));
    EXPECT_EQ(PointAlongLine({0, 0}, {-3, -4}, 1.0f), (CGamePoint{-3, -3})) << "float sine, truncated toward zero";

    // NextDirPoint keeps a counter between calls, so the same arguments give different points and
    // the result depends on earlier calls.
    const CGamePoint p = NextDirPoint({0, 0}, 2);
    const CGamePoint q = NextDirPoint({0, 0}, 2);
    EXPECT_NE(p, q) << "the counter turns";

    // Each row gives a percentage, the expected return code and the rectangles expected in order;
    // 0 and negative percentages give one rectangle, and 101 is refused.
    struct G {
        int32_t percent;
        int result;
        std::vector<CGaugeRect> rects;
    } gauges[] = {
        {0, 1, {{73, 71, 74, 93}}},
        {-5, 1, {{73, 71, 74, 93}}},
        {10, 1, {{51, 71, 74, 93}}},
        {40, 1, {{8, 71, 74, 93}, {0, 48, 15, 71}}},
        {70, 1, {{8, 71, 74, 93}, {0, 9, 15, 71}, {15, 0, 42, 19}}},
        {100, 1, {{8, 71, 74, 93}, {0, 9, 15, 71}, {15, 0, 81, 19}, {71, 19, 93, 45}}},
        {101, 0, {}},
    };
    for (const G& g : gauges) {
        std::vector<CGaugeRect> r;
        // n starts at -1 so the test can see that BuildGaugeRects overwrites it with the rectangle
        // count.
        int32_t n = -1;
        EXPECT_EQ(BuildGaugeRects(&r, &n, g.percent), g.result) << g.percent;
        // On a refused percentage the outputs are not checked.
        if (g.result) {
            EXPECT_EQ(r, g.rects) << g.percent;
            EXPECT_EQ(n, int32_t(g.rects.size()));
        }
    }
}

TEST_F(LineTest, HostilityAndPlayerCamp) {
    Art({"....", "...."});
    // a and b share camp 5, while c is in camp 7.
    wtest::CTestObj *a = Role(5, {1, 0}), *b = Role(5, {2, 0}), *c = Role(7, {1, 1});
    wtest::CTestObj *p = Role(10001, {2, 1}), *q = Role(20000, {3, 1}), *s = Role(200, {3, 0});
    EXPECT_FALSE(AreRolesHostile(a, b));
    EXPECT_TRUE(AreRolesHostile(a, c));
    // Camp 10001 is hostile to camp 5, but not to camp 20000.
    EXPECT_TRUE(AreRolesHostile(p, a));
    EXPECT_FALSE(AreRolesHostile(p, q));
    // Once camp 10001 has a record, camp 200 is no longer hostile to it.
    Mng().AddCampRecord(10001);
    EXPECT_FALSE(AreRolesHostile(s, p));
    // The hook lambda captures nothing, so it reaches the player through this static.
    static wtest::CTestObj* s_Player;
    s_Player = p;
    g_GridSearchHooks.getControlledRole = [] { return static_cast<CGameObj*>(s_Player); };
    EXPECT_TRUE(IsPlayerCamp(10001));
    EXPECT_FALSE(IsPlayerCamp(5));
    // With no controlled-role hook, no camp counts as the player's.
    g_GridSearchHooks.getControlledRole = nullptr;
    EXPECT_FALSE(IsPlayerCamp(10001));
}

TEST_F(LineTest, RoleSpiralsAndPicking) {
    Art({"......", "......", "......", "......", "......", "......"});
    wtest::CTestObj* near = Role(3, {2, 3});
    wtest::CTestObj* far = Role(3, {4, 4});
    // Around cell (2, 2): the spiral meets (2, 3) first.
    EXPECT_EQ(FindFirstRoleNear(2 * 64 + 32, 2 * 64 + 32, 64), near);
    EXPECT_EQ(FindNextRoleNear(), nullptr) << "(4, 4) lies outside the spiral of radius 1";
    // A radius of 130 covers more than two cells of 64, so the spiral goes on to reach (4, 4).
    EXPECT_EQ(FindFirstRoleNear(2 * 64 + 32, 2 * 64 + 32, 130), near);
    EXPECT_EQ(FindNextRoleNear(), far);

    // With a zero view origin, the screen positions come straight from WorldToScreen.
    g_IsoGrid.SetView(0, 0, 0, 0);
    for (auto* r : {near, far}) {
        const CGamePoint s = g_IsoGrid.WorldToScreen(r->m_X, r->m_Y);
        // Each role gets a 20 by 40 screen box that rises above its foot point.
        r->m_ScreenRect = {s.x - 10, s.y - 40, 20, 40};
    }
    const CGamePoint at = g_IsoGrid.WorldToScreen(near->m_X, near->m_Y);
    EXPECT_EQ(PickRoleAtPoint(at, {2, 3}, 0), near);
    // A point 500 pixels to the side lies outside every box.
    EXPECT_EQ(PickRoleAtPoint({at.x + 500, at.y}, {2, 3}, 0), nullptr);
    // The hook marks only near as dead, since far has x = 4 * 64 + 32.
    g_WorldHooks.isRoleDead = [](const CGameObj* r) { return r->m_DataId == 3 && r->m_X == 2 * 64 + 32 ? 1 : 0; };
    // The pick may return far or nothing, but never the dead role.
    EXPECT_NE(PickRoleAtPoint(at, {2, 3}, 0), near) << "the dead are skipped";
    g_WorldHooks.isRoleDead = nullptr;
}

} // namespace

namespace {

// The kept walk of a standing role against the spiral it stands in for, on
// generated crowds: roles stepping between cells, shifting inside their
// cells, trading cells, searches round still and moving points, and the
// grid made anew; every answer of every search compared in order.
TEST_F(LineTest, NearRoleWalkAnswersAsTheSpiralWhileTheCrowdMoves) {
    // A fixed-seed xorshift generator makes every run repeat the same crowd and searches.
    uint64_t s = 12345;
    auto rnd = [&](int32_t lo, int32_t hi) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        // Returns a value from lo to hi inclusive by taking a modulo of the shifted state.
        return lo + int32_t((s >> 11) % uint64_t(hi - lo + 1));
    };
    const int32_t w = 40, h = 30;
    // Rebuilds a 40 by 30 grid, makes it the current grid, drops every role and places roles on up
    // to 160 random cells, skipping any cell already taken.
    auto fresh = [&]() {
        grid.Create(w, h);
        g_CurMapGrid = &grid;
        objs.clear();
        for (int i = 0; i < 160; ++i) {
            const CGamePoint c{rnd(0, w - 1), rnd(0, h - 1)};
            if (grid.GetCell(c.x, c.y)->m_Occupant != kNoObj) continue;
            Role(1, c);
        }
    };
    fresh();
    auto cellOf = [&](const wtest::CTestObj* o) { return CGamePoint{o->m_X / 64, o->m_Y / 64}; };
    // Twelve walks, each with its own search point, keep their state across steps, so they must
    // follow every change to the crowd.
    std::vector<CNearRoleWalk> walks(12);
    std::vector<CGamePoint> at(walks.size());
    for (auto& p : at) p = {rnd(0, w * 64 - 1), rnd(0, h * 64 - 1)};
    int compared = 0, answers = 0;
    for (int step = 0; step < 6000; ++step) {
        // Out of 100, values 0-29 step a role, 30-54 shift it inside its cell, 55-59 trade two
        // roles' cells, 60-61 toggle an occupant word, and 62 on every seventh step rebuilds the
        // grid.
        const int what = rnd(0, 99);
        wtest::CTestObj* o = objs[size_t(rnd(0, int32_t(objs.size()) - 1))].get();
        const uint16_t me = uint16_t(o->m_Handle & 0xFFFF);
        const CGamePoint c = cellOf(o);
        if (what < 30) {
            // A step to a free neighbouring cell.
            const CGamePoint n{std::clamp(c.x + rnd(-1, 1), 0, w - 1), std::clamp(c.y + rnd(-1, 1), 0, h - 1)};
            // The step happens only if the role still owns its cell, since a toggle may have
            // cleared it.
            if (grid.GetCell(n.x, n.y)->m_Occupant == kNoObj && grid.GetCell(c.x, c.y)->m_Occupant == me) {
                grid.GetCell(c.x, c.y)->SetOccupant(kNoObj);
                grid.GetCell(n.x, n.y)->SetOccupant(me);
                o->m_X = n.x * 64 + rnd(0, 63);
                o->m_Y = n.y * 64 + rnd(0, 63);
            }
        } else if (what < 55) {
            o->m_X = c.x * 64 + rnd(0, 63);  // a shift inside the cell
            o->m_Y = c.y * 64 + rnd(0, 63);
        } else if (what < 60) {
            // Two roles trade cells: the occupancy bits stay as they were.
            wtest::CTestObj* b = objs[size_t(rnd(0, int32_t(objs.size()) - 1))].get();
            const CGamePoint bc = cellOf(b);
            // Both roles must still own their cells; the occupant words and the positions are
            // swapped together.
            if (b != o && grid.GetCell(c.x, c.y)->m_Occupant == me &&
                grid.GetCell(bc.x, bc.y)->m_Occupant == uint16_t(b->m_Handle & 0xFFFF)) {
                grid.GetCell(c.x, c.y)->SetOccupant(uint16_t(b->m_Handle & 0xFFFF));
                grid.GetCell(bc.x, bc.y)->SetOccupant(me);
                std::swap(o->m_X, b->m_X);
                std::swap(o->m_Y, b->m_Y);
            }
        } else if (what < 62) {
            // A cell's word set to nothing (0 also reads as none) and back.
            grid.GetCell(c.x, c.y)->SetOccupant(grid.GetCell(c.x, c.y)->m_Occupant == 0 ? me : 0);
        } else if (what == 62 && step % 7 == 0) {
            fresh();
            continue;
        }
        // A search: mostly round the walk's own point, sometimes moved.
        const size_t k = size_t(rnd(0, int32_t(walks.size()) - 1));
        // One search in ten jumps to any point, including up to 100 units outside the grid; a
        // fifth of the rest nudge the point by up to 20 units.
        if (rnd(0, 9) == 0) at[k] = {rnd(-100, w * 64 + 100), rnd(-100, h * 64 + 100)};
        else if (rnd(0, 4) == 0) at[k] = {at[k].x + rnd(-20, 20), at[k].y + rnd(-20, 20)};
        // A quarter of the searches use a random radius from 1 to 400, and the rest use 256.
        const int32_t r = rnd(0, 3) == 0 ? rnd(1, 400) : 256;
        std::vector<CGameObj*> want, got;
        // The spiral search gives the reference answers; the walk must return the same roles in
        // the same order.
        for (CGameObj* x = FindFirstRoleNear(at[k].x, at[k].y, r); x; x = FindNextRoleNear()) want.push_back(x);
        for (CGameObj* x = walks[k].First(at[k].x, at[k].y, r); x; x = walks[k].Next()) got.push_back(x);
        ASSERT_EQ(got, want) << "step " << step << " at " << at[k].x << "," << at[k].y << " r " << r;
        ++compared;
        answers += int(want.size());
    }
    // These bounds make sure most steps searched and that the searches usually found roles.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(answers, 20000) << "the searches must meet roles";
}

} // namespace
