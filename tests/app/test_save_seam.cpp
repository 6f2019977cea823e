// The save manager's part of the new-game form, as the game installs it:
// the birthday check and the look for an existing save.
#include <gtest/gtest.h>

#include "app/links.h"
#include "roles/save/save_mgr.h"
#include "app/game_main.h"
#include "app/sequences.h"
#include "platform/debug.h"
#include "roles/role_hooks.h"
#include "roles/save/record_link.h"
#include "world/objects/game_obj.h"
#include "world/scene/scene_hooks.h"
#include "core/directories.h"
#include "core/txt_table.h"
#include "host/game_host.h"
#include "platform/msgbox.h"
#include "scenario/fresh.h"
#include "support/test_env.h"

namespace save_seam {

// The save manager and the hook tables as the process starts them, given
// back so after each test.
class SaveSeamTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        vtest::RenewSaveMgr();
    }
    void TearDown() override {
        vtest::RenewSaveMgr();
        TempDirTest::TearDown();
    }
    vtest::KeptHookTables hooks_;
};

TEST_F(SaveSeamTest, BirthdaysAreCheckedByMonthLengthWithTheTwentyNinthOfFebruaryAlways) {
    const struct {
        int month, day, ok;
    } cases[] = {{2, 29, 1}, {2, 30, 0}, {4, 31, 0}, {4, 30, 1}, {12, 31, 1}, {1, 31, 1}, {13, 1, 0},
                 {0, 5, 0},  {3, 0, 0},  {6, 31, 0}, {7, 32, 0}, {2147483647, 1, 0}};
    for (const auto& c : cases) {
        g_SaveMgr.m_BirthMonth = 1;
        g_SaveMgr.m_BirthDay = 1;
        EXPECT_EQ(SaveSetMonthDay(c.month, c.day), c.ok) << c.month << "/" << c.day;
        // A refused date leaves the stored one alone.
        EXPECT_EQ(g_SaveMgr.m_BirthMonth, c.ok ? c.month : 1);
        EXPECT_EQ(g_SaveMgr.m_BirthDay, c.ok ? c.day : 1);
    }
}

TEST_F(SaveSeamTest, ASaveExistsByItsSummaryFile) {
    ASSERT_EQ(setenv("VANTREL_HOME", Dir().c_str(), 1), 0);
    SetProgramDirectory(0);
    WriteFile(Dir() + "Save/hero.sav", "x");
    EXPECT_EQ(SaveGameExists("hero"), 1);
    EXPECT_EQ(SaveGameExists("HERO"), 1) << "names match without regard to letter case";
    EXPECT_EQ(SaveGameExists("other"), 0);
    SaveSetNewGame("\xD6\xD0", 2);
    EXPECT_EQ(g_SaveMgr.m_SaveName, "\xD6\xD0");
    EXPECT_EQ(g_SaveMgr.m_Difficulty, 2);
    unsetenv("VANTREL_HOME");
    SetProgramDirectory(0);
}

TEST_F(SaveSeamTest, AFailedSavesOrLoadsBoxStartsWithTheTextTablesLine) {
    // 保存失败 / 读取失败 from the table; the English word only without it.
    // The table indexes keys up to its row count (and 20 more): rows from 0.
    std::string table;
    for (int i = 0; i < 330; ++i)
        table += std::to_string(i) + "\t" +
                 (i == 320 ? "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC" : i == 322 ? "\xB6\xC1\xC8\xA1\xCA\xA7\xB0\xDC" : i == 323 ? " " : "x") +
                 "\r\n";
    WriteFile(Dir() + "Text.txt", table);
    ASSERT_TRUE(g_TextTable.Load((Dir() + "Text.txt").c_str(), 0, 0, 1));
    EXPECT_EQ(FailureBoxText(320, "Save failed", "Save\\a.001: cannot be written"),
              "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC\nSave\\a.001: cannot be written");
    EXPECT_EQ(FailureBoxText(322, "Load failed", "why"), "\xB6\xC1\xC8\xA1\xCA\xA7\xB0\xDC\nwhy");
    EXPECT_EQ(FailureBoxText(323, "Load failed", "why"), "Load failed\nwhy");
    EXPECT_EQ(FailureBoxText(322, "Load failed", ""), "\xB6\xC1\xC8\xA1\xCA\xA7\xB0\xDC");
    g_TextTable.Clear();
}

TEST_F(SaveSeamTest, AFailedLoadShowsItsReasonAndGoesBackToTheTitle) {
    ASSERT_EQ(setenv("VANTREL_HOME", Dir().c_str(), 1), 0);
    SetProgramDirectory(0);
    g_SaveMgr.m_SaveName = "keep";
    plat::ClearRecordedMessageBoxes();
    g_GameMain.m_ReqState = GS_INGAME;
    EXPECT_EQ(LoadSavedGame("gone"), 0);
    ASSERT_EQ(plat::RecordedMessageBoxes().size(), 1u);
    // With no text table loaded the box's first line is the fallback, in
    // Chinese; under it the summary's path as this machine spells it and
    // "无法读取" (cannot be read).
    EXPECT_EQ(plat::RecordedMessageBoxes()[0].text, std::string(kLoadFailedText) + "\n" + Dir() +
                                                        "Save/gone.sav\xA3\xBA\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1");
    EXPECT_EQ(g_GameMain.m_ReqState, GS_TITLE);
    EXPECT_EQ(g_SaveMgr.m_SaveName, "keep");
    EXPECT_EQ(g_GameHost.m_Running, 0) << "no game started";
    // Names that would leave the save folder are not taken for a new game.
    SaveSetNewGame("..\\x", 2);
    EXPECT_EQ(g_SaveMgr.m_SaveName, "keep");
    EXPECT_EQ(SaveGameExists("..\\Save\\gone"), 0);
    unsetenv("VANTREL_HOME");
    SetProgramDirectory(0);
}

TEST_F(SaveSeamTest, WithoutARunningGameThereIsNothingToSave) {
    EXPECT_EQ(g_SaveRunningGame(), -1);
    EXPECT_EQ(RunningPlayerRole(), nullptr);
}

// Its reason goes on a notice line of its own: a line feed in one notice
// was drawn down over the next notice.
TEST_F(SaveSeamTest, ASceneSaveThatFailsIsToldToThePlayerAsANotice) {
    InstallSceneHooks();
    static int s_Record;
    g_SceneHooks.getRecord = [](int32_t) { return reinterpret_cast<CRoleData*>(&s_Record); };
    g_SaveRecordOps.saveRole = [](CRoleData*, FILE*) { return 0; };
    g_SaveRecordOps.loadRole = [](CRoleData*, FILE*) { return 0; };
    g_SaveMgr.m_SaveDir = Dir() + "Save\\";
    g_SaveMgr.m_SaveName = "hero";
    g_SaveMgr.m_Slot = 0;
    CGameObj role;
    role.m_DataId = 1;
    plat::ClearDebugCapture();
    EXPECT_EQ(g_SceneHooks.saveGame(&role), 0);
    bool told = false;
    for (const std::string& l : plat::DebugCaptured())
        told |= l == std::string("notice: ") + kSaveFailedText + "//" + Dir() +
                         "Save/hero.001\xA3\xBA\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\n";  // "：无法写入"
    EXPECT_TRUE(told);
    EXPECT_STREQ(g_SceneHooks.getSaveName(), "hero");
}

} // namespace save_seam
