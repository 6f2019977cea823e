// Replays what the journal fuzz target found and its seeds through the
// target's own harness, so a fixed finding stays fixed without clang.
#include "ui_fixture.h"

#include "../../fuzz/harness/journal.h"
// Before the support header: the replay finds the source tree from its own
// path, which this spelling keeps absolute.
#include "../../fuzz/harness/replay.h"
#include "support/regress_replay.h"

namespace test_regress_journal {

class RegressJournal : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(fuzzharness::PrepareJournal());
    }
    void TearDown() override {
        g_RoleHooks.getLocalPlayerRecord = nullptr;
        UiTest::TearDown();
    }
};

TEST_F(RegressJournal, SavedFindingsAreRefusedOrHandled) {
    vtest::ExpectFindingsHandled("journal", fuzzharness::RunJournal);
}

TEST_F(RegressJournal, SeedsLoadFromDiskAndFromBothKindsOfPack) {
    vtest::ExpectSeedsLoadEverywhere("journal", fuzzharness::RunJournal);
}

} // namespace test_regress_journal
