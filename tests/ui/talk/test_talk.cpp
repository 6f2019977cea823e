// The talk window: its texts and their %n% fields, the steps of each kind,
// clicks, closing, and the faults it mends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "support/kept.h"
#include "talk_fixture.h"
#include "world/objects/obj_desc.h"

namespace talk_window {

using talktest::g_Actions;
using talktest::g_Tick;
using talktest::TalkTest;

// One ParseTalkText case: the text of row 1, the private column it reads, the result it expects
// and the message boxes it should raise.
struct FieldCase {
    const char* text;
    int column;
    const char* want;
    std::vector<std::string> boxes;
};

TEST_F(TalkTest, TextsAndTheirFieldsAsTheHeroesTableGivesThem) {
    // A field %n% reads row n of the private table in the chosen column: "a%12%b" in column 2
    // becomes "a" + "P12c2" + "b".
    const std::vector<FieldCase> cases = {
        {"plain", 1, "plain", {}},
        {"a%12%b", 2, "aP12c2b", {}},
        {"%1%,%1%!", 5, "P1c5,P1c5!", {}},
        // Five digits: the message, the text stays from the field on.
        {"x%12345%y", 1, "x%12345%y", {kTalkFieldOpenError}},
        {"x%1%y%", 1, "xP1c1y%", {kTalkFieldOpenError}},
        // A field the table lacks stays, the search goes on after it, and
        // its message shows once for the text.
        {"%77%+%77%+%88%+%2%", 1, "%77%+%77%+%88%+P2c1", {"% 77 % error!!!"}},
        // A replacement with a '%' is not searched again.
        {"%3% now %1%", 1, "50%off now P1c1", {}},
        // The message is a text, never a format.
        {"%%d%s%", 1, "%%d%s%", {"% 0 % error!!!"}},
    };
    for (const FieldCase& c : cases) {
        Texts({{1, c.text}});
        g_JMTalk->SetPrivateColumn(c.column);
        plat::ClearRecordedMessageBoxes();
        const char* got = g_JMTalk->ParseTalkText(1);
        ASSERT_NE(got, nullptr) << c.text;
        EXPECT_EQ(std::string(got), c.want) << c.text;
        EXPECT_EQ(Boxes(), c.boxes) << c.text;
        // The window loads a table name only once, so the name is cleared for the next case's
        // Texts to load again.
        g_JMTalk->m_TextTableName.clear();
    }
    Texts({{1, "one"}});
    EXPECT_STREQ(g_JMTalk->ParseTalkText(0), "????");
    EXPECT_EQ(g_JMTalk->ParseTalkText(65535), nullptr);
    EXPECT_EQ(g_JMTalk->ParseTalkText(2), nullptr);
}

TEST_F(TalkTest, AMegabyteOfPercentSignsIsSubstitutedInBoundedTimeAndSize) {
    CTxtTable priv;
    ASSERT_EQ(priv.Load((Dir() + "mb/Dialog_Private.txt").c_str(), 0, 1, 1), 1);
    std::vector<std::string> errors;
    const std::string percents(1 << 20, '%');
    // A run of '%' holds no field, so the text comes back unchanged with one "% 0 %" message.
    EXPECT_EQ(SubstituteTalkFields(percents, priv, 1, &errors), percents);
    EXPECT_EQ(errors, (std::vector<std::string>{"% 0 % error!!!"}));
    // Every field replaced by a longer text: the result stops growing.
    std::string fields;
    while (fields.size() < (1u << 20)) fields += "%1%";
    errors.clear();
    // Each "%1%" (three bytes) becomes "P1c1" (four bytes), adding one byte per field until the
    // growth reaches 64 * 1024 bytes, after which the result grows no more.
    const std::string out = SubstituteTalkFields(fields, priv, 1, &errors);
    EXPECT_EQ(out.size(), fields.size() + 64 * 1024);
    EXPECT_EQ(out.substr(0, 8), "P1c1P1c1");
    EXPECT_TRUE(errors.empty());
}

TEST_F(TalkTest, TheTableLoadsOnceUnderAnyLetterCase) {
    Texts({{1, "first"}}, "Words");
    // The file is rewritten with other text under the same name.
    ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Words.txt", datagen::BuildTalkTextTable({{1, "second"}})));
    g_JMTalk->LoadTextTable("WORDS");
    // "WORDS" matches "Words" regardless of case, so the file is not read again and "first" is
    // kept.
    EXPECT_STREQ(g_JMTalk->ParseTalkText(1), "first");
}

// The opening lines: title = the talker's name (none here), then every
// offered line of group 0 in file order.
TEST_F(TalkTest, ANarrationShowsTheOfferedOpeningLinesAtItsPoint) {
    Texts({{1, "One"}, {2, "Two"}, {3, "Three"}});
    // Step 2 fails its "false" condition and step 3 lies outside group 0, so steps 1 and 4 are
    // offered, showing texts 1 and 3.
    Steps("Story", {{1, "", 0, 1, 0, 0, "", 0}, {2, "false", 0, 2, 0, 0, "", 0}, {3, "", 1, 3, 0, 0, "", 0},
                    {4, "", 0, 3, 0, 0, "", 0}});
    g_JMTalk->LoadTalkScript("Story");
    ASSERT_TRUE(g_JMTalk->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMTalk);
    EXPECT_EQ(g_JMTalk->LineIds(), (std::vector<int>{1, 4}));
    EXPECT_EQ(g_JMTalk->LineTexts(), (std::vector<std::string>{"One", "Three"}));
    EXPECT_EQ(g_JMTalk->m_Player, kTalkNarration);
    // With no talker, a narration anchors at (320, 96), and its box ends no more than 4 pixels
    // below that point.
    EXPECT_EQ(g_JMTalk->m_AnchorX, 320);
    EXPECT_EQ(g_JMTalk->m_AnchorY, 96);
    g_JMTalk->Draw(screen_.get());
    const CGameRect box = g_JMTalk->Box();
    EXPECT_GT(box.width, 0);
    EXPECT_LE(box.y + box.height, 96 + 4);
}

TEST_F(TalkTest, AMissingScriptOrPictureNameMeansNoTalkWithoutABox) {
    g_JMTalk->LoadTalkScript("Nobody");
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_TRUE(Boxes().empty());
    const std::string said = Captured();
    EXPECT_NE(said.find("talk: no talk script"), std::string::npos) << said;
    EXPECT_NE(said.find("Nobody.txt"), std::string::npos) << said;
    CGameObj player, talker;  // no placement record: no picture name
    // With neither object carrying a placement record, there is no picture name and the talk does
    // not open.
    g_JMTalk->LoadRoleTalkScript(&player, &talker);
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_NE(Captured().find("talk: a talker without a picture name"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TalkTest, AClickWithinTenTicksOfTheLinesDoesNothing) {
    Texts({{1, "Go on"}});
    Steps("Story", {{1, "", 0, 1, 2, 0, "step one", 0}});
    g_JMTalk->LoadTalkScript("Story");
    // m_Free2 holds the tick at which the lines were built; clicks at that tick and ten past it
    // are ignored, and eleven past it is the first that counts.
    const int built = g_JMTalk->m_Free2;
    for (const int tick : {built, built + 10}) {
        g_Tick = tick;
        ClickStep(1);
    }
    EXPECT_TRUE(g_Actions.empty());
    g_Tick = built + 11;
    ClickStep(1);
    EXPECT_EQ(g_Actions, (std::vector<std::string>{"step one"}));
    // The click-block counter holds clicks back while it counts down.
    g_TalkClickBlock = 2;
    g_Tick += 20;
    ClickStep(1);
    EXPECT_EQ(g_Actions.size(), 1u);
    g_JMTalk->Update();
    g_JMTalk->Update();
    EXPECT_EQ(g_TalkClickBlock, 0);
    ClickStep(1);
    EXPECT_EQ(g_Actions.size(), 2u);
}

TEST_F(TalkTest, StepsOfEachKind) {
    Texts({{1, "Title"}, {2, "Line"}, {3, "Float"}, {4, "Scroll"}});
    // The fifth field picks each step's kind: 0, 1, 2, 3, 4 and 9. For kinds 1, 2 and 4 the sixth
    // field is a text id or a group, for instance text 4 for the scrolling box and group 7 for
    // step 3.
    Steps("Talk", {{1, "", 0, 2, 0, 0, "end", 0},
                   {2, "", 0, 2, 1, 4, "scroll", 0},
                   {3, "", 0, 2, 2, 7, "group", 0},
                   {4, "", 0, 2, 3, 0, "", 0},
                   {5, "", 0, 2, 4, 3, "", 0},
                   {6, "", 7, 1, 0, 0, "", 0},
                   {7, "", 0, 2, 9, 0, "other", 0}});
    // Kind 0: the talk ends with the pair.
    Converse("Talk");
    g_JMTalk->NextTalk(1);
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_EQ(g_Actions, (std::vector<std::string>{"end"}));
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    // Kind 1: the scrolling box opens on the text; its action waits.
    g_Actions.clear();
    Converse("Talk");
    g_JMTalk->NextTalk(2);
    EXPECT_TRUE(g_JMChoice->IsShown());
    EXPECT_EQ(g_JMChoice->m_Text, "Scroll");
    EXPECT_EQ(g_JMChoice->m_ReturnToTalk, 1);
    EXPECT_TRUE(g_Actions.empty());
    g_JMChoice->Close();
    EXPECT_EQ(g_Actions, (std::vector<std::string>{"scroll"}));
    EXPECT_TRUE(g_JMTalk->IsShown()) << "back to the talk";
    // Kind 2: the lines of the group under the step's text.
    g_JMTalk->NextTalk(3);
    // The title line has id -1 and shows step 3's text 2; the offered line is step 6, the only
    // step in group 7.
    EXPECT_EQ(g_JMTalk->LineIds(), (std::vector<int>{-1, 6}));
    EXPECT_EQ(g_JMTalk->LineTexts().front(), "Line");
    // Kind 3 closes; kind 4 floats its text over the talker and closes.
    Converse("Talk");
    g_JMTalk->NextTalk(4);
    EXPECT_FALSE(g_JMTalk->IsShown());
    Converse("Talk");
    ASSERT_NE(g_JMMsgList, nullptr);
    g_JMMsgList->m_Records.clear();
    g_JMTalk->NextTalk(5);
    EXPECT_FALSE(g_JMTalk->IsShown());
    ASSERT_EQ(g_JMMsgList->m_Records.size(), 1u);
    EXPECT_EQ(g_JMMsgList->m_Records.front().text, "Float");
    EXPECT_EQ(g_JMMsgList->m_Records.front().kind, 2);
    // Another kind does nothing but its action; a missing step shows a box.
    Converse("Talk");
    g_Actions.clear();
    g_JMTalk->NextTalk(7);
    EXPECT_TRUE(g_JMTalk->IsShown());
    EXPECT_EQ(g_Actions, (std::vector<std::string>{"other"}));
    g_JMTalk->NextTalk(99);
    // A step the script lacks raises a message box and changes nothing else.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"NextTalk  99"}));
}

TEST_F(TalkTest, AGroupWhoseOnlyOfferedStepHasNoTextClosesTheTalk) {
    Texts({{1, "Ask"}, {2, "Never shown"}});
    // Step 2 fails its condition and step 3 has no text, so the window closes rather than showing
    // any line.
    Steps("Talk", {{1, "", 0, 1, 2, 5, "", 0}, {2, "false", 5, 1, 0, 0, "", 0}, {3, "", 5, 0, 0, 0, "", 0},
                   {4, "", 5, 2, 0, 0, "", 0}});
    Converse("Talk");
    g_JMTalk->NextTalk(1);
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    // Nothing was built after the window closed.
    EXPECT_EQ(g_JMTalk->LineIds(), (std::vector<int>{-1}));
}

TEST_F(TalkTest, AStepWhoseActionStartsAnotherTalkLeavesTheNewTalk) {
    Texts({{1, "First"}, {2, "Second"}});
    Steps("One", {{1, "", 0, 1, 2, 0, "talk Two", 0}});
    Steps("Two", {{1, "", 0, 2, 0, 0, "", 0}, {2, "", 0, 2, 0, 0, "", 0}});
    // The action loads script Two while step one is running, and the window has to keep Two's
    // lines rather than close after the action.
    talktest::g_OnAction = [](const std::string& a) {
        if (a == "talk Two") g_JMTalk->LoadTalkScript("Two");
    };
    g_JMTalk->LoadTalkScript("One");
    g_JMTalk->NextTalk(1);
    EXPECT_TRUE(g_JMTalk->IsShown());
    EXPECT_EQ(g_JMTalk->LineIds(), (std::vector<int>{1, 2}));
}

// A talker with no opening lines speaks through its talk id alone: the
// window opens, finds nothing to offer and closes, and the step still runs.
TEST_F(TalkTest, ATalkerDrivenOnlyByItsTalkIdTakesThatStep) {
    Texts({{1, "Bark"}, {2, "Scroll"}});
    // Both steps are in group 5, none in group 0, so nothing is offered at the start; the talker's
    // talk id picks the step.
    Steps("Barker", {{1, "", 5, 0, 4, 1, "bark", 1}, {2, "", 5, 0, 1, 2, "scroll", 1}});
    CRole player, talker;
    player.m_Handle = 5;
    talker.m_Handle = 6;
    auto* desc = new CObjDesc11;
    // The talker's description text names the script it loads.
    desc->SetText("Barker");
    talker.Init(desc);
    talktest::g_Roles[5] = &player;
    talktest::g_Roles[6] = &talker;
    // Static, so the captureless lambda can read it; Kept restores g_RoleHooks when the test ends.
    static int32_t talkId;
    const vtest::Kept<g_RoleHooks> kept;
    g_RoleHooks.findTalkId = [](CGameObj*) { return talkId; };
    ASSERT_NE(g_JMMsgList, nullptr);
    // Kind 4 floats its text over the talker; kind 1 opens the scrolling box.
    talkId = 1;
    // The talker takes the id from the findTalkId hook, so it has to be updated after each change
    // of talkId.
    talker.UpdateTalkId();
    g_JMMsgList->m_Records.clear();
    g_JMTalk->LoadRoleTalkScript(&player, &talker);
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_EQ(g_Actions, (std::vector<std::string>{"bark"}));
    ASSERT_EQ(g_JMMsgList->m_Records.size(), 1u);
    EXPECT_EQ(g_JMMsgList->m_Records.front().text, "Bark");
    talkId = 2;
    talker.UpdateTalkId();
    g_Actions.clear();
    g_JMTalk->LoadRoleTalkScript(&player, &talker);
    EXPECT_TRUE(g_JMChoice->IsShown());
    EXPECT_EQ(g_JMChoice->m_Text, "Scroll");
    // The talk window is closed here, so the box has no talk to return to.
    EXPECT_EQ(g_JMChoice->m_ReturnToTalk, 0);
    g_JMChoice->Close();
    EXPECT_EQ(g_Actions, (std::vector<std::string>{"scroll"}));
    // player and talker are locals, so the map must not keep pointers to them past this test.
    talktest::g_Roles.clear();
}

TEST_F(TalkTest, ANarrationIgnoresTheRightButtonAndOutsideClicksAConversationClosesAndSaysGoodbye) {
    Texts({{1, "Hello"}, {2, "Bye"}});
    const std::vector<datagen::TalkStep> steps = {
        {1, "", 0, 1, 2, 0, "", 0}, {2, "false", 0, 2, 0, 0, "not this one", 0}, {3, "", 0, 2, 0, 0, "goodbye", 0}};
    Steps("Talk", steps);
    for (const bool right : {true, false}) {
        g_Actions.clear();
        g_JMTalk->LoadTalkScript("Talk");
        g_JMTalk->Draw(screen_.get());
        // Twenty ticks after the build, so the click is armed.
        g_Tick = g_JMTalk->m_Free2 + 20;
        // (5, 470) lies outside the box in both cases.
        Cursor(5, 470);
        if (right) {
            g_JMMng.OnRButtonDown(0, 5, 470);
            g_JMMng.OnRButtonUp(0, 5, 470);
        } else {
            Click(5, 470);
        }
        EXPECT_TRUE(g_JMTalk->IsShown()) << right;
        EXPECT_TRUE(g_Actions.empty()) << right;

        Converse("Talk");
        g_JMTalk->Draw(screen_.get());
        g_Tick = g_JMTalk->m_Free2 + 20;
        if (right) {
            g_JMMng.OnRButtonDown(0, 5, 470);
            g_JMMng.OnRButtonUp(0, 5, 470);
        } else {
            Click(5, 470);
        }
        EXPECT_FALSE(g_JMTalk->IsShown()) << right;
        // Step 2's action never runs, because its condition is "false".
        EXPECT_EQ(g_Actions, (std::vector<std::string>{"goodbye"})) << right;
    }
}

TEST_F(TalkTest, AConversationEndsWhenItsTalkerIsGoneOrOnEscape) {
    Texts({{1, "Hello"}});
    Steps("Talk", {{1, "", 0, 1, 0, 0, "", 0}});
    Converse("Talk");
    g_JMTalk->Update();
    EXPECT_TRUE(g_JMTalk->IsShown());
    // findRole now gives nullptr for the talker, and the next Update closes the window.
    talktest::g_Roles.erase(6);
    g_JMTalk->Update();
    EXPECT_FALSE(g_JMTalk->IsShown());
    Converse("Talk");
    // 0x80 marks the key as down in this tick's key state.
    g_KeyState.m_Keys[plat::VK_ESCAPE] = 0x80;
    g_JMTalk->Update();
    EXPECT_FALSE(g_JMTalk->IsShown());
    EXPECT_EQ(g_KeyState.m_Held[plat::VK_ESCAPE], 1) << "the system menu does not take the same press";
}

TEST_F(TalkTest, TheBoxFollowsItsTalker) {
    Texts({{1, "Hello"}});
    Steps("Talk", {{1, "", 0, 1, 0, 0, "", 0}});
    Converse("Talk");
    // Wrong anchors are set on purpose; Draw has to replace them with the talker's head point.
    g_JMTalk->m_AnchorX = 100;
    g_JMTalk->m_AnchorY = 150;
    g_JMTalk->Draw(screen_.get());
    EXPECT_EQ(g_JMTalk->m_AnchorX, 320);
    EXPECT_EQ(g_JMTalk->m_AnchorY, 300);
    const CGameRect box = g_JMTalk->Box();
    EXPECT_LE(box.x, 320);
    EXPECT_GE(box.x + box.width, 320);
    // The box ends 4 pixels below the anchor, 300 + 4, and spans its x.
    EXPECT_EQ(box.y + box.height, 304);
}

} // namespace talk_window
