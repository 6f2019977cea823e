// The equivalence guard of the role tick: a seeded run of the crowd fixture
// (datagen/fixture_crowd.h) whose packet log, draw count and object digests
// every 100 ticks were recorded before the tick was made fast. Indexes and
// caches may answer faster; any change of what a run does (an order, a
// draw, a packet, an object's cell, HP, motion or target) changes a value
// here. The recording client's view covers little of the 128 x 128 map, so
// the digests, not the packet log, see most of the crowd.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "scenario/crowd.h"

namespace test_crowd_guard {

using scenario::ScenarioTest;

struct GuardRun {
    std::vector<uint64_t> digests;  // after ticks 100, 200, ...
    uint64_t runHash = 0;
    uint64_t draws = 0;
    scenario::CrowdCounts counts;
};

GuardRun RunCrowd(scenario::CScenario& run, int roles, int ticks) {
    GuardRun g;
    if (!scenario::StartCrowd(run, roles, 60)) return g;
    for (int t = 100; t <= ticks; t += 100) {
        run.Tick(100);
        g.digests.push_back(scenario::CrowdDigest(run));
    }
    g.runHash = run.RunHash();
    g.draws = run.Draws();
    g.counts = scenario::CountCrowd(run);
    return g;
}

// Folds the digests into one value, so a change shows the first tick
// block it appears in and the whole.
uint64_t Fold(const std::vector<uint64_t>& v) {
    uint64_t h = 14695981039346656037ull;
    for (uint64_t d : v) h = (h ^ d) * 1099511628211ull;
    return h;
}

void Print(const GuardRun& g) {
    std::printf("runHash 0x%016llxull draws %llu fold 0x%016llxull live %d alerted %d moving %d\n",
                static_cast<unsigned long long>(g.runHash), static_cast<unsigned long long>(g.draws),
                static_cast<unsigned long long>(Fold(g.digests)), g.counts.live, g.counts.alerted, g.counts.moving);
    for (size_t i = 0; i < g.digests.size(); ++i)
        std::printf("  tick %zu: 0x%016llxull\n", (i + 1) * 100, static_cast<unsigned long long>(g.digests[i]));
}

TEST_F(ScenarioTest, AHundredRoleCrowdRunsAsRecorded) {
    const GuardRun g = RunCrowd(run, 100, 2000);
    ASSERT_EQ(g.digests.size(), 20u);
    // The crowd is busy: most of it alive, a good part alerted or moving.
    EXPECT_EQ(g.counts.live, 100);
    EXPECT_GE(g.counts.alerted + g.counts.moving, 40);
    const std::vector<uint64_t> kDigests = {
        0x4bb8b4c440cc4ecfull, 0xd0f1b3752f651cebull, 0xc731d4ee4052b0ddull, 0x964206a85239ed3bull,
        0xc2889d69ff38a8e9ull, 0x235864ffecb857f3ull, 0xbd1ebc76592fd153ull, 0xc88311cda3bce9efull,
        0x8d04c1973fcedb30ull, 0x22373330bc8aab6cull, 0xf627608998ec8c8bull, 0xde7defc4b1b80cfcull,
        0xa2d9c31e10a8e233ull, 0xcd64239be20815e2ull, 0xa6ed6c8670816687ull, 0x27bea768f7a13385ull,
        0x88c18271aa6e6af3ull, 0x4663999097e94546ull, 0x9cb55b1a599ef907ull, 0x85fc60fd6f30fbc7ull,
    };
    EXPECT_EQ(g.digests, kDigests);
    EXPECT_EQ(g.draws, 25024u);
    EXPECT_EQ(g.runHash, 0x746c2068ba8dbd23ull);
    if (HasFailure()) Print(g);
}

// The 500-role run: the crowd of the role tick benchmark, where the
// neighbourhood caches and indexes of the tick see the most traffic. Too
// slow under the sanitizers, whose build runs the same logic in the 100-role
// run above.
TEST_F(ScenarioTest, AFiveHundredRoleCrowdRunsAsRecorded) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "the plain build runs it";
#endif
    const GuardRun g = RunCrowd(run, 500, 2000);
    ASSERT_EQ(g.digests.size(), 20u);
    EXPECT_EQ(g.counts.live, 500);
    EXPECT_EQ(Fold(g.digests), 0xfac86c55a5764357ull);
    EXPECT_EQ(g.draws, 145566u);
    EXPECT_EQ(g.runHash, 0xf2b2c5f50c05936cull);
    if (HasFailure()) Print(g);
}

} // namespace test_crowd_guard
