/*
 * Checks a grid path search against hand-drawn and random maps. The fixture builds grids from
 * ASCII art, makes a role's camp equal to its data id, and sets the searching camp to 1 for each
 * test. CPathMap gives the search its neighbours, step costs and distance estimates toward one
 * goal cell. CPathSearch::Search returns 1 when the goal is reached, 0 when it is not, and -1 when
 * the start is the goal. Its directions and keys are read back afterwards, and CollectPath turns
 * the result into points, goal first. The last test compares every output with the reference
 * search on seeded random grids.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datagen/map_writer.h"
#include "../path_oracle.h"
#include "platform/random.h"
#include "world/map/path_search.h"
#include "grid_art_fixture.h"
#include "../world_fixture.h"

namespace {

// Roles whose camp is their data id, on grids made from ASCII art.
class PathTest : public wtest::GridArtTest {
protected:
    void SetUp() override {
        GridArtTest::SetUp();
        // Roles made by Role(camp) keep the camp in m_DataId, so this hook makes that camp the one
        // the search sees.
        g_WorldHooks.getRoleCamp = [](const CGameObj* r) { return r->m_DataId; };
        // Camp 1 is the searching side: cells held by camp-1 roles count as own cells, and any
        // other camp blocks.
        SetPathCamp(1);
    }
    void TearDown() override {
        // Set back to 0 before the base teardown, so the next test does not start with camp 1 set.
        SetPathCamp(0);
        GridArtTest::TearDown();
    }
    // Makes a kind-31 role of the given camp and lets Register pick the handle (-1). The fixture
    // keeps the object alive in objs for the whole test. Only the low 16 bits of the handle are
    // returned, because that is what SetOccupant takes.
    uint16_t Role(int camp) {
        auto o = std::make_unique<wtest::CTestObj>(31);
        o->m_DataId = camp;
        const ObjHandle h = o->Register(-1);
        objs.push_back(std::move(o));
        return uint16_t(h & 0xFFFF);
    }
    // The first call, with no buffer, asks for the path length. A negative result (no search yet)
    // gives an empty vector rather than a huge size_t.
    std::vector<uint8_t> Dirs() const {
        const int n = engine.GetPathDirs(nullptr, 0);
        std::vector<uint8_t> d(size_t(n > 0 ? n : 0));
        engine.GetPathDirs(d.data(), n);
        return d;
    }

    CPathSearch engine;
};

TEST_F(PathTest, EdgeCases) {
    Art({".....", ".....", ".....", "....."});
    CPathMap next(&grid, 1, 2, 1);
    // From (1,1) to the goal (2,1) the path is a single step, so the result node's g is 1.
    EXPECT_EQ(engine.Search(MakePathKey(1, 1), &next, 0), 1);
    EXPECT_EQ(Dirs(), std::vector<uint8_t>{2}) << "one step right";
    EXPECT_EQ(engine.Result()->g, 1);

    CPathMap same(&grid, 1, 1, 1);
    // Start equal to the goal returns -1 and creates only the start node, whatever the budget, and
    // the path has zero directions.
    EXPECT_EQ(engine.Search(MakePathKey(1, 1), &same, 5), -1);
    EXPECT_EQ(engine.NodeCount(), 1);
    EXPECT_EQ(engine.GetPathDirs(nullptr, 0), 0);

    // Blocking the goal cell (4,3) means no search from (0,0) can reach it.
    grid.GetCell(4, 3)->m_Walkable = 0;
    CPathMap blockedGoal(&grid, 1, 4, 3);
    EXPECT_EQ(engine.Search(MakePathKey(0, 0), &blockedGoal, 0), 0) << "never reached";
    EXPECT_EQ(engine.Result()->h, 10) << "the closest node: a neighbour of the goal";

    // An engine that has never searched reports -1 from both path readers.
    CPathSearch fresh;
    EXPECT_EQ(fresh.GetPathDirs(nullptr, 0), -1);
    uint32_t k;
    EXPECT_EQ(fresh.GetPathKeys(&k, 1), -1);
}

TEST_F(PathTest, DiagonalsAndCosts) {
    // A 3x3 grid whose centre (1,1) is blocked, searched toward the goal (1,0) with walk class 1.
    Art({"...", ".#.", "..."});
    CPathMap m(&grid, 1, 1, 0);
    uint32_t out;
    int32_t cost;
    // (0, 1) -> (1, 0) up-right: beside it (1, 1) blocked, (0, 0) open.
    EXPECT_EQ(m.GetNeighbour(MakePathKey(0, 1), 1, &out, &cost), 1);
    // The diagonal step still costs 3 here, even with (1,1) beside it blocked.
    EXPECT_EQ(cost, 3);
    grid.GetCell(0, 0)->m_Walkable = 0;
    // Once both side cells (0,0) and (1,1) are blocked, the diagonal between them is refused.
    EXPECT_EQ(m.GetNeighbour(MakePathKey(0, 1), 1, &out, &cost), 0) << "between two blocked cells";
    EXPECT_EQ(m.GetNeighbour(MakePathKey(0, 1), 0, &out, &cost), 0) << "onto a blocked cell";
    EXPECT_EQ(m.GetNeighbour(MakePathKey(0, 0), 6, &out, &cost), 0) << "off the grid";

    // Two roles of the searching camp 1 and one of camp 2.
    const uint16_t own = Role(1), own2 = Role(1), other = Role(2);
    grid.GetCell(2, 1)->SetOccupant(own);
    EXPECT_EQ(m.GetNeighbour(MakePathKey(2, 2), 0, &out, &cost), 1);
    // Stepping from (2,2) up onto (2,1), a cell held by a camp-1 role, is allowed but costs 9.
    EXPECT_EQ(cost, 9) << "onto a cell held by the own camp";
    grid.GetCell(2, 2)->SetOccupant(own2);
    // The start cell (2,2) and the target cell (2,1) are held by two different own roles, so the
    // step is refused.
    EXPECT_EQ(m.GetNeighbour(MakePathKey(2, 2), 0, &out, &cost), 0) << "not from one own role's cell to another's";
    grid.GetCell(2, 2)->SetOccupant(own);
    // When one role holds both cells the step is allowed again.
    EXPECT_EQ(m.GetNeighbour(MakePathKey(2, 2), 0, &out, &cost), 1) << "the same occupant";
    grid.GetCell(2, 0)->SetOccupant(other);
    // The start (2,1) is held by an own role, but the camp-2 occupant at (2,0) still blocks the
    // step.
    EXPECT_EQ(m.GetNeighbour(MakePathKey(2, 1), 0, &out, &cost), 0) << "another camp blocks";

    struct E {
        int x, y, h;
    } est[] = {{1, 0, 0}, {0, 0, 10}, {1, 2, 20}, {2, 2, 24}, {-3, 1, 44}};
    // The estimate counts 10 per straight cell and 14 per diagonal toward the goal (1,0). For
    // example, (2,2) is one column and two rows away: one diagonal plus one straight gives 14 + 10
    // = 24. For (-3,1), dx is 4 and dy is 1: 14 + 3 * 10 = 44.
    for (const E& e : est) EXPECT_EQ(m.Estimate(MakePathKey(e.x, e.y)), e.h) << e.x << "," << e.y;
}

TEST_F(PathTest, BudgetsAndCapacities) {
    Art({"..........", "..........", "..........", "..........", ".........."});
    CPathMap m(&grid, 1, 9, 4);
    // CollectPath reads its path from the engine this pointer names.
    m.m_pEngine = &engine;
    // Budget 0 runs without a node limit and reaches the far corner (9,4).
    ASSERT_EQ(engine.Search(MakePathKey(0, 0), &m, 0), 1);
    const int steps = engine.GetPathDirs(nullptr, 0);
    ASSERT_GT(steps, 3);
    std::vector<uint8_t> dirs(3);
    // A buffer shorter than the path returns 0, but the first three directions are still written.
    EXPECT_EQ(engine.GetPathDirs(dirs.data(), 3), 0);
    const std::vector<uint8_t> full = Dirs();
    EXPECT_EQ(dirs, std::vector<uint8_t>(full.begin(), full.begin() + 3)) << "the first steps";

    // The whole path, then a short buffer: the points nearest the start.
    std::vector<CGamePoint> all(64), few(3);
    const int n = m.CollectPath(all.data(), 64);
    // Points include both ends, so there is one point more than there are steps. They run from the
    // goal (index 0) back to the start.
    ASSERT_EQ(n, steps + 1);
    EXPECT_EQ(all[0], (CGamePoint{9, 4}));
    EXPECT_EQ(all[size_t(n - 1)], (CGamePoint{0, 0}));
    // With room for only three points, the three kept are the ones nearest the start.
    EXPECT_EQ(m.CollectPath(few.data(), 3), 3);
    EXPECT_EQ(std::vector<CGamePoint>(few), std::vector<CGamePoint>(all.begin() + (n - 3), all.begin() + n));

    // A goal cell held by a role (of the own camp, so it is reached) is not
    // collected.
    grid.GetCell(9, 4)->SetOccupant(Role(1));
    CPathMap held(&grid, 1, 9, 4);
    held.m_pEngine = &engine;
    engine.Search(MakePathKey(0, 0), &held, 0);
    // The goal cell is reached but left out, so the point count equals the direction count, not
    // steps + 1.
    EXPECT_EQ(held.CollectPath(all.data(), 64), engine.GetPathDirs(nullptr, 0));
    EXPECT_NE(all[0], (CGamePoint{9, 4}));

    EXPECT_EQ(engine.Search(MakePathKey(0, 0), &m, 1), 0) << "budget 1 still expands the start";
    // The start corner (0,0) has three neighbours on this open grid, so one expansion makes 4
    // nodes.
    EXPECT_EQ(engine.NodeCount(), 4);
}

// Production against the reference on seeded random grids: the same result
// code, result node, directions, keys and collected points. 600 grids here;
// VANTREL_PATH_GRIDS=n runs n of them (a long run outside the suite), every
// budget on every grid.
TEST_F(PathTest, MatchesTheReferenceOnRandomGrids) {
    // An unset variable means quick mode with 600 grids; a positive value sets the grid count and
    // runs every budget on every grid.
    const char* env = std::getenv("VANTREL_PATH_GRIDS");
    const int grids = env && std::atoi(env) > 0 ? std::atoi(env) : 600;
    const bool quick = !env;
    // A fixed seed makes the grid sequence the same on every run, so a failing case number can be
    // repeated.
    plat::SRand(12345);
    std::vector<uint16_t> own, other;
    for (int i = 0; i < 6; ++i) own.push_back(Role(1));
    for (int i = 0; i < 6; ++i) other.push_back(Role(2));
    pathoracle::CRefPathSearch ref;
    const int32_t budgets[] = {0, 1, 7, 50, 500};
    int reached = 0, cases = 0;
    for (int t = 0; t < grids; ++t) {
        const int r = plat::Rand() % 1000;
        // About 70% of grids get a side of 8-32, 25% get 33-72, and 5% get 73-128. For example, r
        // = 960 gives 73 + 960 % 56 = 81.
        const int side = r < 700 ? 8 + r % 25 : r < 950 ? 33 + r % 40 : 73 + r % 56;
        // Every third grid is square; the rest get a height from 8 to side + 7.
        const int w = side, h = t % 3 == 0 ? side : 8 + plat::Rand() % side;
        grid.Create(w, h);
        // Up to 39% of cells are blocked and up to 7% are held by a role.
        const int blocked = plat::Rand() % 40, held = plat::Rand() % 8;
        // Every fourth grid has terrain classes and a mover of another walk class.
        static const uint8_t kTerrains[] = {0, 3, 12, 14, 16};
        static const uint8_t kClasses[] = {11, 13, 15, 3};
        const bool terrain = t % 4 == 3;
        // Grids with terrain use a walk class from kClasses; the others use class 1.
        const uint8_t walkClass = terrain ? kClasses[plat::Rand() % 4] : 1;
        for (int32_t i = 0; i < grid.CellCount(); ++i) {
            CMapCell& c = grid.Cells()[i];
            c.m_Walkable = plat::Rand() % 100 >= blocked;
            if (terrain) c.m_Terrain = kTerrains[plat::Rand() % 5];
            if (plat::Rand() % 100 < held)
                c.SetOccupant(plat::Rand() % 2 ? own[size_t(plat::Rand() % 6)] : other[size_t(plat::Rand() % 6)]);
        }
        CGamePoint s{plat::Rand() % w, plat::Rand() % h}, g{plat::Rand() % w, plat::Rand() % h};
        // Now and then a start or goal just off the grid.
        if (t % 13 == 5) s.x = t % 2 ? -1 : w;
        if (t % 17 == 7) g.y = t % 2 ? -1 : h;
        for (int32_t budget : budgets) {
            // Quick mode skips the unlimited budget on grids over 3000 cells, except on every
            // fourth grid.
            if (quick && budget == 0 && w * h > 3000 && t % 4) continue;
            SCOPED_TRACE("case " + std::to_string(t) + " budget " + std::to_string(budget));
            // Each engine gets its own map with the same goal. Only a, the production map, is
            // linked to the production engine.
            CPathMap a(&grid, walkClass, g.x, g.y), b(&grid, walkClass, g.x, g.y);
            a.m_pEngine = &engine;
            const int rp = engine.Search(MakePathKey(s.x, s.y), &a, budget);
            const int rr = ref.Search(MakePathKey(s.x, s.y), &b, budget);
            ++cases;
            reached += rp == 1;
            ASSERT_EQ(rp, rr);
            ASSERT_EQ(engine.Result()->key, ref.Result()->key);
            ASSERT_EQ(engine.Result()->g, ref.Result()->g);
            ASSERT_EQ(engine.Result()->h, ref.Result()->h);
            ASSERT_EQ(engine.NodeCount(), ref.Made());
            const int n = engine.GetPathDirs(nullptr, 0);
            ASSERT_EQ(n, ref.GetPathDirs(nullptr, 0));
            // The buffers are one longer than the path. Comparing whole vectors also checks that
            // neither search writes past n.
            std::vector<uint8_t> d1(size_t(n) + 1), d2(size_t(n) + 1);
            std::vector<uint32_t> k1(size_t(n) + 1), k2(size_t(n) + 1);
            ASSERT_EQ(engine.GetPathDirs(d1.data(), n), ref.GetPathDirs(d2.data(), n));
            ASSERT_EQ(engine.GetPathKeys(k1.data(), n), ref.GetPathKeys(k2.data(), n));
            ASSERT_EQ(d1, d2);
            ASSERT_EQ(k1, k2);
            std::vector<CGamePoint> pts(size_t(n) + 2);
            // The buffer has room for two extra points; it is cut back to the count CollectPath
            // returns before the comparison.
            pts.resize(size_t(a.CollectPath(pts.data(), n + 2)));
            ASSERT_EQ(pts, ref.CollectPath(b));
        }
    }
    // Guards against seeds that make mostly unreachable cases, which would weaken the comparison.
    EXPECT_GT(reached, cases / 4) << "most searches should find their goal";
}

} // namespace
