// Replays what the load-game list's fuzz target found (tests/regress/
// save_list/) and its seeds (fuzz/corpus/save_list/) through the target's
// own harness, which aborts on any broken invariant.
#include "../../../fuzz/harness/save_list.h"
#include "../ui_fixture.h"
#include "../../../fuzz/harness/replay.h"
#include "scenario/fresh.h"

namespace regress_save_list {

class RegressSaveList : public uitest::UiTest {
protected:
    // Read before the fixture enters its scratch folder: the source tree is
    // found by a path that may be relative to the build folder.
    static void SetUpTestSuite() {
        s_seeds = fuzzreplay::Seeds("save_list");
        s_findings = fuzzreplay::Findings("save_list");
    }
    static inline std::vector<fuzzreplay::Input> s_seeds, s_findings;

    void SetUp() override {
        UiTest::SetUp();
        vtest::RenewSaveMgr();
        ASSERT_TRUE(fuzzharness::PrepareSaveList());
    }
    void TearDown() override {
        g_JMMng.ClearUp();
        g_RoleSprMng.Clear();
        g_TextTable.Clear();
        vtest::RenewSaveMgr();
        UiTest::TearDown();
    }
};

TEST_F(RegressSaveList, SavedFindingsAreHandled) {
    for (const fuzzreplay::Input& in : s_findings) {
        SCOPED_TRACE(in.name);
        EXPECT_EQ(fuzzharness::RunSaveList(fuzzreplay::Data(in), in.bytes.size()), 1);
    }
}

TEST_F(RegressSaveList, SeedsListPageLoadAndDelete) {
    ASSERT_FALSE(s_seeds.empty());
    for (const fuzzreplay::Input& in : s_seeds) {
        SCOPED_TRACE(in.name);
        EXPECT_EQ(fuzzharness::RunSaveList(fuzzreplay::Data(in), in.bytes.size()), 1);
    }
}

} // namespace regress_save_list
