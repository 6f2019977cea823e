// Replays what the panel-table and settings fuzz targets found and their
// seeds through the targets' own harnesses, so a fixed finding stays fixed
// without clang.
#include "ui_fixture.h"

#include "../../fuzz/harness/panel_table.h"
#include "../../fuzz/harness/settings.h"
// Before the support header: the replay finds the source tree from its own
// path, which this spelling keeps absolute.
#include "../../fuzz/harness/replay.h"
#include "support/regress_replay.h"

namespace test_regress_panel_table {

class RegressPanelTable : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(fuzzharness::PreparePanelTable());
    }
    void TearDown() override {
        g_JMMng.ClearUp();
        fuzzharness::paneltable::Target().reset();
        g_TextTable.Clear();
        UiTest::TearDown();
    }
};

TEST_F(RegressPanelTable, SavedFindingsAreRefusedOrHandled) {
    vtest::ExpectFindingsHandled("panel_table", fuzzharness::RunPanelTable);
}

TEST_F(RegressPanelTable, SeedsLoadFromDiskAndFromBothKindsOfPack) {
    vtest::ExpectSeedsLoadEverywhere("panel_table", fuzzharness::RunPanelTable);
}

class RegressSettings : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(fuzzharness::PrepareSettings());
    }
    void TearDown() override {
        fuzzharness::settingsfz::Panel().reset();
        g_JMSettingsHooks = CJMSettingsHooks{};
        g_ProgressValue1 = g_ProgressValue2 = g_ProgressValue3 = 0;
        UiTest::TearDown();
    }
};

TEST_F(RegressSettings, SavedFindingsAreHandled) { vtest::ExpectFindingsHandled("settings", fuzzharness::RunSettings); }

TEST_F(RegressSettings, SeedsReadWriteAndReadBackTheSame) {
    vtest::ExpectSeedsLoadEverywhere("settings", fuzzharness::RunSettings);
}

} // namespace test_regress_panel_table
