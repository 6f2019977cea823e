// The head-up display's hooks as the game installs them: the controller's
// questions answer "no skill" without the HUD and the HUD's values with
// it, the save game's HUD block goes through the HUD, and a flag announces
// a quest only when a "TriggerQuest.txt" row has reached its stage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/hud_hooks.h"
#include "app/sequences.h"
#include "client/client_hooks.h"
#include "core/txt_table.h"
#include "datagen/table_writer.h"
#include "host/game_host.h"
#include "platform/debug.h"
#include "roles/record/record_hooks.h"
#include "roles/role_hooks.h"
#include "scenario/fresh.h"
#include "support/test_env.h"
#include "ui/hud/jm_hud.h"
#include "ui/play/jm_play_panels.h"

namespace hud_hooks_test {

class HudHooksTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // As start-up installs the panels' hooks, the HUD's among them.
        InstallUiHooks();
    }
    void TearDown() override {
        g_TriggerQuestTable.Clear();
        TempDirTest::TearDown();
    }
    vtest::KeptHookTables hooks_;
};

std::string Written(int (*save)(FILE*)) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    EXPECT_EQ(save(f), 1);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

TEST_F(HudHooksTest, WithoutTheHudNoSkillAndNoBlockWithItItsValues) {
    ASSERT_EQ(g_JMHud, nullptr);
    EXPECT_EQ(g_ClientHooks.getLeftSkill(), -1);
    EXPECT_EQ(g_ClientHooks.getRightSkill(), -1);
    EXPECT_EQ(g_ClientHooks.hasSelectedSlot(), 0);
    int32_t x = 0, y = 0;
    EXPECT_EQ(g_ClientHooks.getJM16Center(&x, &y), -1);
    EXPECT_EQ(Written(g_RoleHooks.SaveHudState), "");

    CJMHud hud;
    hud.SetLeftSkill(4);
    hud.SetRightSkill(9);
    hud.m_Selected = 7;
    EXPECT_EQ(g_ClientHooks.getLeftSkill(), 4);
    EXPECT_EQ(g_ClientHooks.getRightSkill(), 9);
    EXPECT_EQ(g_ClientHooks.hasSelectedSlot(), 1);
    g_ClientHooks.setUseCounter(3);
    EXPECT_EQ(g_ClientHooks.getUseCounter(), 3);
    EXPECT_EQ(Written(g_RoleHooks.SaveHudState), WriteHudBlock(hud.GetBlock()));
    g_HostUiHooks.clearShortcutSlots();
    EXPECT_EQ(hud.GetSelectedSlot(), -1);
    g_RecordHooks.setHudSkills(-1, 11);
    EXPECT_EQ(hud.GetLeftSkill(), 4) << "-1 leaves the left skill";
    EXPECT_EQ(hud.GetRightSkill(), 11);
    g_RecordHooks.replaceSkill(4, 5);
    EXPECT_EQ(hud.GetLeftSkill(), 5);
}

TEST_F(HudHooksTest, AFlagAnnouncesAQuestOnceItsRowsStageIsReached) {
    ASSERT_TRUE(datagen::WriteTable(Dir() + "TriggerQuest.txt", {{"Name", "Id", "Flag", "Stage"},
                                                                  {"Intro", "1", "other", ""},
                                                                  {"Wolves", "2", "WOLF", "2"}}));
    ASSERT_TRUE(g_TriggerQuestTable.Load((Dir() + "TriggerQuest.txt").c_str(), 1, 1, 1));
    CJMHud hud;
    plat::ClearDebugCapture();
    g_RecordHooks.announceQuest("wolf", 1);
    g_RecordHooks.announceQuest("other", 5);
    g_RecordHooks.announceQuest("wolf", 2);
    std::string all;
    for (const std::string& s : plat::DebugCaptured()) all += s;
    EXPECT_EQ(all, "HUD quest 1\n");
}

} // namespace hud_hooks_test
