// The scrolling text box: placement, scrolling with the Space speed-up,
// closing with the step's actions and the "TALK" rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talk_fixture.h"

namespace talk_choice {

using talktest::g_Actions;
using talktest::g_Tick;
using talktest::TalkTest;

class ChoiceTest : public TalkTest {
protected:
    // A narration on a script whose step 1 scrolls text 2 with `action`.
    void OpenStep(const std::string& action) {
        Texts({{1, "Line"}, {2, "A long text that scrolls.//And a second paragraph."}});
        Steps("Story", {{1, "", 0, 1, 1, 2, action, 0}, {2, "", 0, 1, 0, 0, "", 0}});
        g_JMTalk->LoadTalkScript("Story");
        g_JMTalk->NextTalk(1);
        ASSERT_TRUE(g_JMChoice->IsShown());
    }
};

TEST_F(ChoiceTest, TheBoxOpensAboveItsAnchorAndScrollsFasterWithSpace) {
    OpenStep("");
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMChoice);
    const CGameRect box = g_JMChoice->m_Box;
    EXPECT_EQ(box.width, g_JMChoice->m_Width);
    EXPECT_EQ(box.x, 320 - box.width / 2);
    EXPECT_EQ(box.y, std::max(5, 96 - box.height));
    EXPECT_EQ(g_JMChoice->m_Offset, -20);
    // Scrolled well into the box: no text outside it.
    g_JMChoice->m_Offset = -box.height - 10;
    screen_->FillAll(0);
    g_JMChoice->Draw(screen_.get());
    EXPECT_GT(g_JMChoice->m_TextHeight, 0);
    const std::vector<uint16_t> px = Pixels(*screen_);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = box.x + 4; x < box.x + box.width - 4; ++x) {
            if (px[size_t(y) * 640 + size_t(x)] != 0xFFFF) continue;
            (y >= box.y + 5 && y < box.y + box.height ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    g_JMChoice->m_Offset = -20;
    // One pixel every fourth tick; three more a tick while Space is down.
    for (int i = 0; i < 8; ++i) {
        ++g_Tick;
        g_JMChoice->Update();
    }
    EXPECT_EQ(g_JMChoice->m_Offset, -22);
    g_KeyState.m_Keys[plat::VK_SPACE] = 0x80;
    for (int i = 0; i < 4; ++i) {
        ++g_Tick;
        g_JMChoice->Update();
    }
    EXPECT_EQ(g_JMChoice->m_Offset, -22 - 1 - 8);
    // Scrolled out: the box closes, its action runs, the talk comes back.
    while (g_JMChoice->IsShown() && g_Tick < 10000) {
        ++g_Tick;
        g_JMChoice->Update();
    }
    EXPECT_FALSE(g_JMChoice->IsShown());
    EXPECT_LT(-g_JMChoice->m_Offset, box.height + g_JMChoice->m_TextHeight + 4);
    EXPECT_TRUE(g_JMTalk->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMTalk);
}

TEST_F(ChoiceTest, ClicksCloseItOutsideTheBoxOnceArmedAndTheRightButtonAlways) {
    OpenStep("done");
    g_JMChoice->Draw(screen_.get());
    Cursor(2, 470);
    g_JMMng.OnLButtonDown(1, 2, 470);
    g_JMMng.OnLButtonUp(0, 2, 470);
    EXPECT_TRUE(g_JMChoice->IsShown()) << "not armed within 10 ticks";
    g_Tick += 11;
    const CGameRect box = g_JMChoice->m_Box;
    Click(box.x + 4, box.y + 10);
    EXPECT_TRUE(g_JMChoice->IsShown()) << "inside the box";
    Click(2, 470);
    EXPECT_FALSE(g_JMChoice->IsShown());
    EXPECT_EQ(g_Actions, (std::vector<std::string>{"done"}));
    g_JMTalk->NextTalk(1);
    g_JMMng.OnRButtonDown(0, 2, 470);
    g_JMMng.OnRButtonUp(0, 2, 470);
    EXPECT_FALSE(g_JMChoice->IsShown());
}

// An action that talks (any letter case) started another talk: the talk
// window is left as the action left it.
TEST_F(ChoiceTest, AnActionWithTalkInAnyCaseLeavesTheTalkWindowToTheAction) {
    for (const char* action : {"talk Other", "Talk Other", "SetFlag q 1*TALK Other"}) {
        g_Actions.clear();
        OpenStep(action);
        g_JMChoice->m_Blank = 1;
        g_JMChoice->Close();
        EXPECT_EQ(g_Actions, (std::vector<std::string>{action}));
        EXPECT_FALSE(g_JMTalk->IsShown()) << action;
        EXPECT_EQ(g_JMChoice->m_Blank, 0);
        // The hidden box does not keep the mouse.
        EXPECT_EQ(g_JMMng.m_pFocus, nullptr) << action;
    }
    // Without "talk" and without a talker to return to, the talk closes.
    g_Actions.clear();
    OpenStep("SetFlag q 1");
    g_JMChoice->m_ReturnToTalk = 0;
    g_JMChoice->Close();
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
}

TEST_F(ChoiceTest, AnAreaAndABlankScreenForAPlainText) {
    g_JMChoice->Open(nullptr, 0, 0, "Foreword", 0, 0);
    const CGameRect area{0, 160, 640, 320};
    g_JMChoice->SetArea(&area, 1);
    EXPECT_EQ(g_JMChoice->m_Box.y, 160);
    EXPECT_EQ(g_JMChoice->m_Box.height, 320);
    screen_->FillAll(0xFFFF);
    g_JMChoice->Draw(screen_.get());
    const std::vector<uint16_t> px = Pixels(*screen_);
    EXPECT_EQ(px[0], 0) << "cleared to black";
    g_JMChoice->Close();
    EXPECT_TRUE(g_Actions.empty()) << "no row, no action";
    // The next box takes its row's size again.
    g_JMChoice->Open(nullptr, 100, 300, "Next", 0, 0);
    EXPECT_NE(g_JMChoice->m_Box.height, 320);
}

} // namespace talk_choice
