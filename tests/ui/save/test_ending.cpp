// The game-completion sequence: the ending the flags choose, the save and
// the completed game's name, the steps across the change to the title,
// the closing messages (left out after a finish at difficulty 3) and the
// way back to the title or the class choice.
#include "save_ui_fixture.h"

#include "save_role.h"
#include "ui/title/jm_newgame.h"

using namespace saveui;

namespace ending_test {

// These are the manager ids of the panels that the ending shows and hides.
constexpr int kTitle = 25, kStartMenu = 26, kScroller = 28, kPopup = 85;

// OWN1 at exactly 100 gives row 126 and action 3, whatever 3BQ3 holds. Otherwise 3BQ3 at exactly
// 100 gives 127 and 4. Any other pair gives 128 and 5, including 99, 101 and -1.
TEST(EndingChoice, OwnOneAtAHundredWinsWhateverTheOtherFlagHolds) {
    const struct {
        int32_t own1, bq3, row, action;
    } cases[] = {
        {100, 100, 126, 3}, {100, 0, 126, 3}, {100, -1, 126, 3}, {0, 100, 127, 4},
        {99, 100, 127, 4},  {0, 0, 128, 5},   {0, 101, 128, 5},  {-1, -1, 128, 5},
    };
    for (const auto& c : cases) {
        const EndingChoice e = ChooseEnding(c.own1, c.bq3);
        EXPECT_EQ(e.talkRow, c.row) << c.own1 << " " << c.bq3;
        EXPECT_EQ(e.action, c.action) << c.own1 << " " << c.bq3;
    }
}

class EndingTest : public SaveUiTest {
protected:
    // Each test starts with the save name "fin", the SaveRole's game object as the player's role,
    // and flags OWN1 = 0 and 3BQ3 = 100. By the choice above, the default ending is row 127 with
    // action 4.
    void SetUp() override {
        SaveUiTest::SetUp();
        ending_ = g_JMEnding;
        ASSERT_NE(ending_, nullptr);
        g_SaveMgr.m_SaveName = "fin";
        calls_.role = role_.Role();
        role_.SetFlag("OWN1", 0);
        role_.SetFlag("3BQ3", 100);
    }
    // What the game object does when the title state starts: the game is
    // gone, every panel is hidden and the title menu shown.
    void EnterTitle() {
        calls_.role = nullptr;
        calls_.gameState = 2;
        g_JMMng.ShowAll(0);
        g_JMMng.GetJM(kTitle)->Show(1, 0);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) g_JMMng.Update();
    }
    // The screen is filled with 0x1234 first, so a 0 can only come from Draw. Only the first and
    // last pixels are checked.
    bool BlackScreen() {
        screen_->FillAll(0x1234);
        g_JMMng.Draw(screen_.get());
        const std::vector<uint16_t> px = Pixels(*screen_);
        return px.front() == 0 && px.back() == 0;
    }
    CJMEnding* ending_ = nullptr;
    SaveRole role_;
};

// Without a role, Show leaves the panel hidden, m_Step at 100 and no completed save name.
TEST_F(EndingTest, WithoutThePlayersRoleShowingDoesNothing) {
    calls_.role = nullptr;
    ending_->Show(1, 0);
    EXPECT_FALSE(ending_->IsShown());
    EXPECT_EQ(ending_->m_Step, 100);
    EXPECT_TRUE(g_CompletedSaveName.empty());
}

// Show does its work at once: it saves "fin" to disk, sets progress value 1 and the completed
// name, requests state 2 once, takes focus and blacks out the screen.
TEST_F(EndingTest, AFinishSavesUnlocksAndRunsEveryStepToTheClassChoice) {
    g_SaveMgr.m_Difficulty = 1;
    ending_->Show(1, 0);
    EXPECT_EQ(ending_->m_Step, -1);
    EXPECT_EQ(ending_->m_TalkRow, 127);
    EXPECT_EQ(ending_->m_PictureAction, 4);
    EXPECT_EQ(g_ProgressValue1, 1);
    EXPECT_EQ(g_CompletedSaveName, "fin");
    EXPECT_TRUE(Exists(SavePath("fin.sav")));
    EXPECT_EQ(calls_.states, std::vector<int>{2});
    EXPECT_EQ(g_JMMng.m_pFocus, ending_);
    EXPECT_TRUE(BlackScreen());

    // Four ticks in the game, then the title state begins; the panel stays.
    Ticks(3);
    EnterTitle();
    EXPECT_TRUE(ending_->IsShown()) << "the title's entry does not end the sequence";
    EXPECT_TRUE(Shown(kTitle));
    // Three ticks before the title and this one make four, and m_Step is still -1. The fifth tick
    // hides the title and moves to step 0.
    Ticks(1);
    EXPECT_EQ(ending_->m_Step, -1) << "the countdown counts ticks";
    Ticks(1);
    EXPECT_FALSE(Shown(kTitle));
    EXPECT_EQ(ending_->m_Step, 0);
    // No narration box: straight on to the scrolling picture.
    Ticks(1);
    // With no narration box, the next tick goes straight to step 1 and the scrolling picture.
    EXPECT_EQ(ending_->m_Step, 1);
    EXPECT_TRUE(Shown(kScroller));
    Ticks(3);
    EXPECT_EQ(ending_->m_Step, 1);
    PressEscape();  // the picture closes and shows the title
    Ticks(1);
    EXPECT_EQ(ending_->m_Step, 2);
    EXPECT_FALSE(Shown(kTitle));
    ASSERT_TRUE(Shown(kPopup));
    EXPECT_EQ(PopupLines().front(), UiText(319));
    EXPECT_TRUE(BlackScreen());
    AnswerPopup(UiText(22));
    EXPECT_EQ(ending_->m_Step, 3);
    ASSERT_TRUE(Shown(kPopup));
    EXPECT_EQ(PopupLines(), (std::vector<std::string>{UiText(318), UiText(48)}));
    // Answering 48 ends the sequence, opens the start menu instead of the title and clears the
    // focus.
    AnswerPopup(UiText(48));
    EXPECT_FALSE(ending_->IsShown());
    EXPECT_TRUE(Shown(kStartMenu));
    EXPECT_FALSE(Shown(kTitle));
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
}

// With OWN1 at 100 the row is 126. Six ticks reach step 1, five for the countdown and one more.
// After Escape, at difficulty 3, one tick closes the panel with no pop-up and leaves the title
// shown.
TEST_F(EndingTest, AFinishAtDifficultyThreeSkipsTheClosingMessages) {
    g_SaveMgr.m_Difficulty = 3;
    role_.SetFlag("OWN1", 100);
    role_.SetFlag("3BQ3", 0);
    ending_->Show(1, 0);
    EXPECT_EQ(ending_->m_TalkRow, 126);
    EnterTitle();
    Ticks(6);
    ASSERT_EQ(ending_->m_Step, 1);
    PressEscape();
    Ticks(1);
    EXPECT_FALSE(ending_->IsShown());
    EXPECT_FALSE(Shown(kPopup));
    EXPECT_TRUE(Shown(kTitle));
    EXPECT_EQ(g_CompletedSaveName, "fin");
}

TEST_F(EndingTest, AnyFinishMakesDifficultyThreeSelectableAndTheFormsDefault) {
    // As the game answers it: a completed game's name is kept.
    g_JMHooks.gameCompleted = [] { return g_CompletedSaveName.empty() ? 0 : 1; };
    CJMNewGame* form = g_JMNewGame;
    ASSERT_NE(form, nullptr);
    form->Show(1, 0);
    // Before any finish the form opens at difficulty 1, and stepping down from 0 wraps to 2, so
    // there are three choices. After a finish it opens at 3 with name 118, and steps wrap between
    // 0 and 3.
    EXPECT_EQ(form->m_Difficulty, 1);
    form->SetDifficulty(0);
    form->StepDifficulty(-1);
    EXPECT_EQ(form->m_Difficulty, 2) << "three difficulties before a finish";
    form->Show(0, 0);

    g_SaveMgr.m_Difficulty = 0;
    ending_->Show(1, 0);
    form->Show(1, 0);
    EXPECT_EQ(form->m_Difficulty, 3);
    EXPECT_EQ(form->m_DifficultyName, UiText(118));
    form->SetDifficulty(0);
    form->StepDifficulty(-1);
    EXPECT_EQ(form->m_Difficulty, 3);
    form->StepDifficulty(1);
    EXPECT_EQ(form->m_Difficulty, 0);
}

// No (11) to the first message closes the ending and leaves the title shown.
TEST_F(EndingTest, NoToTheFirstMessageGoesBackToTheTitle) {
    ending_->Show(1, 0);
    EnterTitle();
    Ticks(6);
    PressEscape();
    Ticks(1);
    ASSERT_EQ(ending_->m_Step, 2);
    AnswerPopup(UiText(11));
    EXPECT_FALSE(ending_->IsShown());
    EXPECT_TRUE(Shown(kTitle));
}

TEST_F(EndingTest, AFailedSaveIsLoggedAndTheSequenceGoesOn) {
    // With no record, the scene hook returns null for the role's data id. The save then fails and
    // is logged, the flags read as absent so the row is 128, and state 2 is still requested.
    g_SaveRecord = nullptr;  // the role has no record to save
    ending_->Show(1, 0);
    EXPECT_NE(Log().find("CJMEnding: save failed: "), std::string::npos);
    EXPECT_EQ(ending_->m_Step, -1);
    EXPECT_EQ(ending_->m_TalkRow, 128) << "no record, no flags";
    EXPECT_EQ(calls_.states, std::vector<int>{2});
}

TEST_F(EndingTest, TheNarrationOpensWithTheChosenRowInItsArea) {
    // The narration hook is a captureless lambda, so it records its arguments in statics.
    static int row = 0, picture = 0, action = 0;
    static CGameRect area{};
    g_JMEndingNarration = [](int r, const CGameRect& a, int p, int act) {
        row = r;
        area = a;
        picture = p;
        action = act;
    };
    role_.SetFlag("3BQ3", 7);
    ending_->Show(1, 0);
    EnterTitle();
    // Five ticks reach step 0, where the narration opens. The hook is cleared at once, so no later
    // code calls into these statics. The expected area is the lower 320 rows of the 640-wide
    // screen, starting at y 160.
    Ticks(5);
    g_JMEndingNarration = nullptr;
    EXPECT_EQ(ending_->m_Step, 0);
    EXPECT_EQ(row, 128);
    EXPECT_EQ(action, 5);
    EXPECT_EQ(picture, 1447);
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 160);
    EXPECT_EQ(area.width, 640);
    EXPECT_EQ(area.height, 320);
}

} // namespace ending_test
