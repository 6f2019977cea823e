// The random generator's scripted mode and draw counter.
#include <gtest/gtest.h>

#include <vector>

#include "platform/random.h"

namespace {

uint64_t g_OverrunAt = 0;
int g_OverrunCalls = 0;

class RandomScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetRand();
        g_OverrunAt = 0;
        g_OverrunCalls = 0;
    }
    void TearDown() override { plat::ResetRand(); }
};

// The state is read after the first draw, so the check below proves that scripted draws do not
// advance the generator past this point.
TEST_F(RandomScriptTest, ScriptIsConsumedInOrderThenTheGeneratorGoesOnWhereItStood) {
    plat::SRand(77);
    const int first = plat::Rand();
    const uint32_t state = plat::RandState();
    // Values beyond 15 bits come back masked, as a real draw never exceeds them.
    plat::ScriptRand({5, 0, 32767, 40000});
    // IsRandScripted is compared with 1 and 0, not with true and false.
    EXPECT_EQ(plat::IsRandScripted(), 1);
    EXPECT_EQ(plat::ScriptedRandLeft(), 4u);
    EXPECT_EQ(plat::Rand(), 5);
    EXPECT_EQ(plat::Rand(), 0);
    EXPECT_EQ(plat::Rand(), 32767);
    EXPECT_EQ(plat::Rand(), 40000 & 0x7FFF);
    EXPECT_EQ(plat::ScriptedRandLeft(), 0u);
    EXPECT_EQ(plat::RandState(), state) << "scripted draws leave the generator alone";
    EXPECT_EQ(plat::RandOverruns(), 0);
    // An empty script turns scripted mode off, and reseeding then gives the same first value as
    // before the script.
    plat::ScriptRand({});
    EXPECT_EQ(plat::IsRandScripted(), 0);
    plat::SRand(77);
    EXPECT_EQ(plat::Rand(), first);
}

TEST_F(RandomScriptTest, EveryDrawCountsScriptedOrNot) {
    plat::SRand(3);
    plat::Rand();
    plat::Rand();
    plat::ScriptRand({1, 2});
    plat::Rand();
    EXPECT_EQ(plat::RandDrawCount(), 3u);
    plat::ResetRandDrawCount();
    plat::Rand();
    EXPECT_EQ(plat::RandDrawCount(), 1u);
    plat::ResetRand();
    EXPECT_EQ(plat::RandDrawCount(), 0u);
    EXPECT_EQ(plat::ScriptedRandLeft(), 0u);
    // A reset leaves the generator in the same state as a seed of 1.
    EXPECT_EQ(plat::RandState(), 1u);
}

// The handler writes into the globals because a lambda without captures has no other way to
// report; SetUp clears them for each test.
TEST_F(RandomScriptTest, ADrawPastTheScriptIsReportedAndFallsBackToTheGenerator) {
    plat::SetRandOverrunHandler([](uint64_t draw) {
        g_OverrunAt = draw;
        ++g_OverrunCalls;
    });
    // Seeding with the state just read starts the sequence from that state again; expected is the
    // first value the generator gives from there.
    plat::SRand(9);
    const uint32_t before = plat::RandState();
    plat::SRand(before);
    const int expected = plat::Rand();
    plat::SRand(before);
    // The count starts here, so the script supplies draw 1 and the first draw past it is reported
    // as draw 2.
    plat::ResetRandDrawCount();
    plat::ScriptRand({11});
    EXPECT_EQ(plat::Rand(), 11);
    EXPECT_EQ(g_OverrunCalls, 0);
    EXPECT_EQ(plat::Rand(), expected);
    EXPECT_EQ(g_OverrunCalls, 1);
    EXPECT_EQ(g_OverrunAt, 2u);
    EXPECT_EQ(plat::RandOverruns(), 1);
    plat::Rand();
    EXPECT_EQ(g_OverrunCalls, 2) << "each draw past the end is reported";
    plat::ScriptRand({4});
    EXPECT_EQ(plat::RandOverruns(), 0) << "a new script starts clean";
}

// A skip leaves the generator, its count and a script where as many draws
// one by one leave them.
TEST_F(RandomScriptTest, SkipIsAsManyDraws) {
    // The counts run from zero up to more than a million, so a skip is checked against single
    // draws for small and large counts alike.
    for (uint64_t n : {0ull, 1ull, 2ull, 3ull, 1000ull, 65537ull, 1000003ull}) {
        SCOPED_TRACE(n);
        plat::ResetRand();
        plat::SRand(12345);
        for (uint64_t i = 0; i < n; ++i) plat::Rand();
        const uint32_t want = plat::RandState();
        plat::ResetRand();
        plat::SRand(12345);
        plat::SkipRand(n);
        EXPECT_EQ(plat::RandState(), want);
        EXPECT_EQ(plat::RandDrawCount(), n);
    }
    plat::ResetRand();
    plat::ScriptRand({7, 8, 9});
    // Inside a script a skip uses up scripted values: 7 and 8 go and 9 is next. Five more skipped
    // past the end count as five overruns, and the draw count becomes 2 + 1 + 5 = 8.
    plat::SkipRand(2);
    EXPECT_EQ(plat::Rand(), 9);
    plat::SkipRand(5);
    EXPECT_EQ(plat::RandOverruns(), 5);
    EXPECT_EQ(plat::RandDrawCount(), 8u);
}

} // namespace
