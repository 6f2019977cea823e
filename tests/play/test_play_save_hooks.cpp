// The save panels' calls as the game installs them: a completed game in
// this run answers "completed" (so the new-game form offers and picks
// difficulty 3), the load list's name becomes the save state 3 loads, and
// a new character at difficulty 3 takes the completed game's name once.
#include <gtest/gtest.h>

#include <string>

#include "app/game_main.h"
#include "app/sequences.h"
#include "platform/debug.h"
#include "roles/save/save_mgr.h"
#include "scenario/fresh.h"
#include "support/test_env.h"
#include "ui/panels/jm_mng.h"

namespace play_save_hooks {

class SaveHooks : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        vtest::RenewSaveMgr();
        g_SaveMgr.m_SaveDir = Dir() + "Save\\";
        InstallUiHooks();
    }
    void TearDown() override {
        vtest::RenewSaveMgr();
        g_CompletedSaveName.clear();
        g_GameMain.m_SaveName.clear();
        TempDirTest::TearDown();
    }
    // InstallUiHooks fills many tables.
    vtest::KeptHookTables hooks_;
};

TEST_F(SaveHooks, ACompletedGameIsAnsweredFromItsName) {
    ASSERT_TRUE(g_JMHooks.gameCompleted);
    g_CompletedSaveName.clear();
    EXPECT_EQ(g_JMHooks.gameCompleted(), 0);
    g_CompletedSaveName = "fin";
    EXPECT_EQ(g_JMHooks.gameCompleted(), 1);
}

TEST_F(SaveHooks, TheListsChoiceIsTheSaveStateThreeLoads) {
    ASSERT_TRUE(g_JMHooks.setSaveToLoad);
    g_JMHooks.setSaveToLoad("\xCB\xD5\xC7\xE7");
    EXPECT_EQ(g_GameMain.m_SaveName, "\xCB\xD5\xC7\xE7");
    ASSERT_TRUE(g_JMHooks.playerRole);
    EXPECT_EQ(g_JMHooks.playerRole(), nullptr) << "no game running";
}

TEST_F(SaveHooks, OnlyANewGameAtDifficultyThreeTakesTheCompletedGameOnce) {
    const struct {
        int difficulty;
        const char* name;
        bool taken;
    } cases[] = {{3, "fin", true}, {2, "fin", false}, {1, "fin", false}, {3, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        g_SaveMgr.m_Difficulty = c.difficulty;
        g_CompletedSaveName = c.name;
        plat::ClearDebugCapture();
        // No such save here: the import fails, and the name is gone all the same.
        EXPECT_EQ(ImportCharacterOfCompletedGame(), 0);
        EXPECT_EQ(g_CompletedSaveName.empty(), c.taken || !*c.name);
        std::string captured;
        for (const std::string& s : plat::DebugCaptured()) captured += s;
        EXPECT_EQ(captured.find("the completed game fin was not imported") != std::string::npos, c.taken) << captured;
    }
}

} // namespace play_save_hooks
