/*
 * Builds the game's panels over freshly written demo tables on a 640 by 480 surface and replaces
 * every talk hook with a fake backed by the inline globals below. SetUp resets those globals
 * before each test, and TearDown clears the panels, the hooks and the role map. A test writes its
 * text table with Texts and its script with Steps, then starts a talk through Converse or a direct
 * LoadTalkScript. It drives the mouse with ClickStep or Click and reads back the actions, message
 * boxes and flags that the fakes recorded.
 */
#pragma once
// The game's panels on the demo tables, with the talk panels' calls into
// the game answered by fakes: conditions hold unless they read "false",
// actions are recorded (and may do more), roles are plain objects the test
// owns, and the tick is the test's.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/txt_table.h"
#include "datagen/talk_writer.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "ui/panels/jm_mng.h"
#include "ui/talk/jm_choice.h"
#include "ui/talk/jm_input_line.h"
#include "ui/talk/jm_talk.h"
#include "ui/talk/talk_hooks.h"
#include "ui/ui_fixture.h"
#include "world/objects/game_obj.h"

namespace talktest {

// The tick that the tickCount hook returns; SetUp starts it at 100 and tests move it by hand.
inline int g_Tick = 0;
// executeActions appends every action text here before it calls g_OnAction, if one is set.
inline std::vector<std::string> g_Actions;
// Lets a test act inside an action, for instance loading another script; SetUp and TearDown both
// clear it.
inline std::function<void(const std::string&)> g_OnAction;
// Handle to object. findRole gives nullptr for an absent handle and headPoint fails for one, so
// erasing an entry makes that role vanish for the talk.
inline std::map<uint32_t, CGameObj*> g_Roles;
// getHiddenFlag and setHiddenFlag map 1 to index 1 and every other value to index 2, so index 0 is
// never read and SetUp resets only 1 and 2.
inline int g_Flags[3] = {0, 0, 0};
inline std::vector<std::string> g_PlayerActions;
// Below zero means there is no player: runPlayerActions then returns -1 without recording the
// text.
inline int g_PlayerResult = -1;

class TalkTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteDemoTables(&error)) << error;
        // Rows 1-12: "P<row>c<column>"; row 3 column 1 holds a '%'.
        std::vector<datagen::PrivateText> priv;
        for (int r = 1; r <= 12; ++r) {
            datagen::PrivateText p{r, {}};
            // heroes[c] holds column c+1, so row 12 column 2 reads "P12c2".
            for (int c = 0; c < 5; ++c) p.heroes[size_t(c)] = "P" + std::to_string(r) + "c" + std::to_string(c + 1);
            priv.push_back(p);
        }
        // priv starts at row 1, so index 2 is row 3.
        priv[2].heroes[0] = "50%off";
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Dialog_Private.txt", datagen::BuildPrivateDialogTable(priv)));
        ASSERT_EQ(g_TextTable.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1), 1);
        g_Tick = 100;
        g_Actions.clear();
        g_OnAction = nullptr;
        g_Roles.clear();
        g_Flags[1] = g_Flags[2] = 0;
        g_PlayerActions.clear();
        g_PlayerResult = -1;
        g_JMHooks.tickCount = [] { return g_Tick; };
        // Resets every talk hook first, so any hook not replaced below keeps its reset value
        // rather than one left by an earlier test.
        ResetTalkHooks();
        // Only the exact text "false" fails; "False" or an empty condition passes.
        g_TalkHooks.evalCondition = [](const char* text) { return std::string(text) == "false" ? 0 : 1; };
        g_TalkHooks.executeActions = [](const char* text) {
            g_Actions.push_back(text);
            if (g_OnAction) g_OnAction(text);
            return 1;
        };
        g_TalkHooks.findRole = [](uint32_t h) {
            auto it = g_Roles.find(h);
            return it == g_Roles.end() ? static_cast<CGameObj*>(nullptr) : it->second;
        };
        // Every known role has the same head point, (320, 300); top is written only when the
        // caller passes it.
        g_TalkHooks.headPoint = [](uint32_t h, int* x, int* y, int* top) {
            if (!g_Roles.count(h)) return 0;
            *x = 320;
            *y = 300;
            if (top) *top = 300;
            return 1;
        };
        g_TalkHooks.getHiddenFlag = [](int which) { return g_Flags[which == 1 ? 1 : 2]; };
        g_TalkHooks.setHiddenFlag = [](int which) { g_Flags[which == 1 ? 1 : 2] = 1; };
        g_TalkHooks.runPlayerActions = [](const char* text) {
            if (g_PlayerResult < 0) return -1;
            g_PlayerActions.push_back(text);
            return g_PlayerResult;
        };
        // A click-block count left by a test would otherwise hold back clicks in the next one.
        g_TalkClickBlock = 0;
        screen_ = std::make_unique<CSurface>(640, 480, 1);
        ASSERT_EQ(g_JMMng.CreatePanels(), 1);
        ASSERT_NE(g_JMTalk, nullptr);
        ASSERT_NE(g_JMChoice, nullptr);
        ASSERT_NE(g_JMInputLine, nullptr);
        // Cleared after the panels are built, so a test sees only the debug output and message
        // boxes it caused.
        plat::ClearDebugCapture();
        plat::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // The panels go first, while the hooks and the role map they might use are still in place.
        g_JMMng.ClearUp();
        ResetTalkHooks();
        g_TalkClickBlock = 0;
        g_OnAction = nullptr;
        g_Roles.clear();
        g_TextTable.Clear();
        screen_.reset();
        UiTest::TearDown();
    }

    void Steps(const std::string& name, const std::vector<datagen::TalkStep>& steps) {
        // The file takes the name that LoadTalkScript is later given.
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/trigger/talk/" + name + ".txt", datagen::BuildTalkSteps(steps)));
    }
    void Texts(const std::vector<datagen::TalkText>& texts, const std::string& name = "Texts") {
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/" + name + ".txt", datagen::BuildTalkTextTable(texts)));
        // Writes the table and loads it under its name; the default name is "Texts".
        g_JMTalk->LoadTextTable(name.c_str());
    }
    // A conversation between role 5 (the player) and role 6 (the talker),
    // on the script of that name.
    void Converse(const std::string& name) {
        // Fresh objects on each call replace the ones that g_Roles pointed to before.
        player_ = std::make_unique<CGameObj>();
        talker_ = std::make_unique<CGameObj>();
        g_Roles[5] = player_.get();
        g_Roles[6] = talker_.get();
        g_JMTalk->LoadTalkScript(name.c_str());
        // Set after loading, so a conversation with roles 5 and 6 overrides whatever the load
        // chose.
        g_JMTalk->m_Narration = 0;
        g_JMTalk->m_Player = 5;
        g_JMTalk->m_Talker = 6;
    }
    // The window's layout, then a click at the centre of the line of that
    // step (armed when the tick is over 10 past the build).
    void ClickStep(int id) {
        // Drawing lays the lines out, so their positions are current before the hit test.
        g_JMTalk->Draw(screen_.get());
        for (CObjNode* n = g_JMTalk->m_Children.Head(); n; n = n->Next()) {
            // Children that are not controls give null here and are skipped; a line's m_Value
            // holds its step id.
            auto* line = dynamic_cast<CJMControl*>(static_cast<CJM*>(n));
            if (line && line->m_Value == id) {
                Click(line->m_X + line->m_Width / 2, line->m_Y + line->m_Height / 2);
                return;
            }
        }
        ADD_FAILURE() << "no line of step " << id;
    }
    static void Click(int x, int y) {
        Cursor(x, y);
        // The press carries flag 1 and the release flag 0, so each call makes one full click at
        // the same point.
        g_JMMng.OnLButtonDown(1, x, y);
        g_JMMng.OnLButtonUp(0, x, y);
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : plat::RecordedMessageBoxes()) out.push_back(b.text);
        return out;
    }

    std::unique_ptr<CGameObj> player_, talker_;
    // The back buffer the panels draw into.
    std::unique_ptr<CSurface> screen_;
};

} // namespace talktest
