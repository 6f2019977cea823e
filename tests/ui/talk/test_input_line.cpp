// The text input line: Enter opens and closes it, its edit box takes the
// keys, and the submitted line is a notice or a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talk_fixture.h"
#include "ui/framework/jm_dialogs.h"

namespace talk_input {

using talktest::g_Flags;
using talktest::g_PlayerActions;
using talktest::TalkTest;

class InputLineTest : public TalkTest {
protected:
    static void PressEnter() {
        g_KeyState.m_Held[13] = g_KeyState.m_Keys[13] > 15 ? 1 : 0;
        g_KeyState.m_Keys[13] = 0x80;
    }
    static void Release() {
        g_KeyState.m_Held[13] = 1;
        g_KeyState.m_Keys[13] = 0;
    }
    static void Type(const std::string& text) {
        for (unsigned char c : text) g_JMMng.OnKey(kJMWmChar, c, 0, nullptr);
    }
    // Opens the line as the head-up display's Enter does, types, and
    // closes it with Enter. The notices shown.
    std::vector<std::string> Submit(const std::string& text) {
        g_JMNotice->RemoveAll();
        g_JMInputLine->Show(1, 0);
        g_JMMng.Update();
        Release();
        g_JMMng.Update();
        Type(text);
        PressEnter();
        g_JMMng.Update();
        Release();
        std::vector<std::string> out;
        for (const auto& l : g_JMNotice->m_Lines) out.push_back(l.text);
        return out;
    }
};

TEST_F(InputLineTest, EnterOpensTheLineAndTheSamePressDoesNotCloseIt) {
    ASSERT_FALSE(g_JMInputLine->IsShown());
    PressEnter();
    // The head-up display shows the line on this press, before the line's
    // own update in the same pass.
    g_JMInputLine->Show(1, 0);
    g_JMMng.Update();
    EXPECT_TRUE(g_JMInputLine->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMInputLine);
    EXPECT_EQ(g_JMMng.m_pKeyFocus, g_JMInputLine->Edit());
    EXPECT_EQ(g_JMInputLine->Edit()->m_Width, 640);
    g_KeyState.m_Held[13] = 1;  // the next tick's snapshot: still down
    g_JMMng.Update();
    EXPECT_TRUE(g_JMInputLine->IsShown()) << "a held Enter is no new press";
    Release();
    // Shown again while open (a second Enter path): it stays open.
    g_JMInputLine->Show(1, 0);
    g_JMMng.Update();
    Type("hi");
    EXPECT_EQ(g_JMInputLine->Edit()->Text(), "hi");
    PressEnter();
    g_JMMng.Update();
    EXPECT_FALSE(g_JMInputLine->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    ASSERT_FALSE(g_JMNotice->m_Lines.empty());
    EXPECT_EQ(g_JMNotice->m_Lines.front().text, "hi");
}

TEST_F(InputLineTest, LinesAndCommands) {
    // An empty line: no notice.
    EXPECT_TRUE(Submit("").empty());
    // A Chinese line (GBK): "你好" as typed.
    EXPECT_EQ(Submit("\xC4\xE3\xBA\xC3"), (std::vector<std::string>{"\xC4\xE3\xBA\xC3"}));
    // Backquotes only, both flags off: an empty notice.
    EXPECT_EQ(Submit("```").size(), 1u);
    EXPECT_EQ(g_JMNotice->m_Lines.front().text, "");
    // An unknown command: the copy without backquotes.
    EXPECT_EQ(Submit("`no`such"), (std::vector<std::string>{"nosuch"}));
    EXPECT_EQ(g_Flags[1] + g_Flags[2], 0);
    // With a flag set but no player record: nothing at all.
    EXPECT_TRUE(Submit("`mirthovalendrask").empty());
    EXPECT_EQ(g_Flags[2], 1);
    EXPECT_TRUE(Submit("`anything").empty());
    EXPECT_TRUE(g_PlayerActions.empty());
    // With a player: the word again is no match and runs as an action
    // string; a string the scene does not take is shown.
    talktest::g_PlayerResult = 1;
    EXPECT_TRUE(Submit("`Mirthovalendrask").empty());
    EXPECT_EQ(g_PlayerActions, (std::vector<std::string>{"Mirthovalendrask"}));
    talktest::g_PlayerResult = 0;
    EXPECT_EQ(Submit("`Go Field"), (std::vector<std::string>{"Go Field"}));
    // The word of Text 326 sets the first flag.
    EXPECT_EQ(g_Flags[1], 0);
    EXPECT_TRUE(Submit("`" + UiText(kHiddenFlag1TextRow)).empty());
    EXPECT_EQ(g_Flags[1], 1);
}

TEST_F(InputLineTest, TheHiddenLineTakesNoKeysAndForwardsThemOnlyWhenShown) {
    EXPECT_EQ(g_JMInputLine->OnWindowMessage(kJMWmChar, 'a', 0, nullptr), 0);
    g_JMInputLine->Show(1, 0);
    EXPECT_EQ(g_JMInputLine->OnWindowMessage(kJMWmChar, 'a', 0, nullptr), 1);
    EXPECT_EQ(g_JMInputLine->Edit()->Text(), "a");
}

} // namespace talk_input
