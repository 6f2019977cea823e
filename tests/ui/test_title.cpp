// The title screen's panels on the demo tables: the title menu's choices
// and hovering, the class choice, the new-game form's checks and
// difficulty, the credits scroller and the picture show.
#include <algorithm>
#include <set>

#include "ui_fixture.h"

#include <map>

#include "datagen/demo_title.h"
#include "gfx/surface.h"
#include "platform/display.h"
#include "ui/framework/jm_controls.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/title/jm_newgame.h"
#include "ui/panels/jm_panels.h"
#include "ui/title/jm_title.h"

using namespace uitest;

namespace title_test {

// Records every call the fixture's hooks receive, in call order, and holds the answers they
// return. Tests set existing, dateOk and completed before acting on a panel, then read the
// vectors.
struct HookLog {
    std::vector<int> states;
    std::vector<std::string> existsAsked;
    std::vector<std::pair<int, int>> dates;
    std::vector<std::pair<std::string, int>> newGames;
    std::string existing;  // the one save that exists
    // What setMonthDay answers: true makes it return 1 and false 0, which the form is expected to
    // refuse as a bad date.
    bool dateOk = true;
    // Returned as is by gameCompleted. A test sets it to 1, with g_ProgressValue1 at 1, to see the
    // form open at difficulty 3.
    int completed = 0;
};
// Points at the running fixture's HookLog between SetUp and TearDown. The hook lambdas take no
// captures, so they reach the log only through it and must not fire while it is null.
HookLog* g_Hooks = nullptr;

// Loads a text table and the demo panel tables, creates the panels through the manager and points
// the panel hooks at a HookLog, so each test starts from fresh panels and an empty log.
class TitleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The log is reset before its address is published, so no test sees calls left over from a
        // previous one.
        hooks_ = HookLog{};
        g_Hooks = &hooks_;
        g_JMHooks.requestState = [](int s) { g_Hooks->states.push_back(s); };
        g_JMHooks.saveExists = [](const char* n) {
            g_Hooks->existsAsked.push_back(n);
            // The char pointer is compared as a string with existing, so only an exact,
            // case-sensitive match counts as an existing save.
            return n == g_Hooks->existing ? 1 : 0;
        };
        g_JMHooks.setMonthDay = [](int m, int d) {
            g_Hooks->dates.push_back({m, d});
            return g_Hooks->dateOk ? 1 : 0;
        };
        g_JMHooks.newGame = [](const char* n, int d) { g_Hooks->newGames.push_back({n, d}); };
        g_JMHooks.gameCompleted = [] { return g_Hooks->completed; };
        // The three progress values start at zero, which keeps the hidden title entry and the
        // hidden class out of sight until a test raises them.
        g_ProgressValue1 = g_ProgressValue2 = g_ProgressValue3 = 0;
        // Every key up to the highest: the table indexes keys below its
        // row count + 20 only.
        datagen::Table text;
        // Rows are pushed in key order, so row i has key i and the default text "T" followed by i;
        // key 5, for example, reads "T5". Any id without demo text still yields non-empty text.
        for (int i = 0; i < 400; ++i) text.push_back({std::to_string(i), "T" + std::to_string(i)});
        // Overwrites column 1 of the row whose index equals the demo text's id, which relies on
        // the row index and the key being the same.
        for (const datagen::DemoText& t : datagen::kDemoTitleTexts) text[static_cast<size_t>(t.id)][1] = t.gbk;
        ASSERT_TRUE(datagen::WriteTable(Dir() + "mb/Text.txt", text));
        ASSERT_TRUE(g_TextTable.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1));
        ASSERT_TRUE(datagen::WriteDemoUiTables(Dir()));
        // CreatePanels returns 1 on success; the panel globals read below are only meaningful
        // after it.
        ASSERT_EQ(g_JMMng.CreatePanels(), 1);
        title_ = g_JMTitleMenu;
        start_ = g_JMStartMenu;
        form_ = g_JMNewGame;
        ASSERT_TRUE(title_ && start_ && form_);
    }
    void TearDown() override {
        // The progress values are global, so they are zeroed again to keep them from leaking into
        // the next fixture.
        g_ProgressValue1 = g_ProgressValue2 = g_ProgressValue3 = 0;
        g_TextTable.Clear();
        g_Hooks = nullptr;
        UiTest::TearDown();
    }
    // GetJM is checked for null first, so an id without a panel reads as not shown.
    static bool Shown(int id) { return g_JMMng.GetJM(id) && g_JMMng.GetJM(id)->IsShown(); }
    static CJM* Control(int id) { return g_JMMng.GetJM(id); }
    // A click (press and release) at the centre of a control.
    static void ClickOn(int id) {
        CJM* c = Control(id);
        // For a control at x 100 with width 50, the click lands at x 125.
        const int x = c->m_X + c->m_Width / 2, y = c->m_Y + c->m_Height / 2;
        // The platform cursor is set as well as the event coordinates. A move comes before the
        // press so the hover state matches a real click.
        Cursor(x, y);
        g_JMMng.OnMouseMove(1, x, y);
        g_JMMng.OnLButtonDown(1, x, y);
        g_JMMng.OnLButtonUp(1, x, y);
    }
    // Holds key 0x1B, Escape, down with the high bit for one manager update, with its held entry
    // at 0. It is released afterwards so the next update sees no key.
    static void PressEscape() {
        g_KeyState.m_Keys[0x1B] = 0x80;
        g_KeyState.m_Held[0x1B] = 0;
        g_JMMng.Update();
        g_KeyState.m_Keys[0x1B] = 0;
    }
    // The class choice's portrait k chosen; the form comes up.
    void ChoosePortrait(int k) {
        // The class choice is shown first so the portrait control is visible and can take the
        // click.
        start_->Show(1, 0);
        ClickOn(datagen::kDemoClassChoices[k].id);
    }
    HookLog hooks_;
    CJMTitleMenu* title_ = nullptr;
    CJMStartMenu* start_ = nullptr;
    CJMNewGame* form_ = nullptr;
};

TEST_F(TitleTest, EachButtonOpensItsPanelAndQuitAsksForShutdown) {
    // Each title button paired with the panel id it is expected to open.
    const struct {
        int button, opens;
    } cases[] = {{31, 26}, {32, 170}, {34, 148}, {35, 28}, {167, 166}};
    // The value 126 makes button 167 visible, as HiddenEntriesFollowTheProgressValues checks, so
    // its case can be clicked.
    g_ProgressValue3 = 126;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Every panel is hidden first, so the panel found shown was opened by this click and not
        // by an earlier case.
        g_JMMng.ShowAll(0);
        title_->Show(1, 0);
        ClickOn(c.button);
        EXPECT_TRUE(Shown(c.opens));
        EXPECT_FALSE(title_->IsShown());
    }
    g_JMMng.ShowAll(0);
    title_->Show(1, 0);
    // Button 33 opens no panel; it only requests state 4 through the hook.
    ClickOn(33);
    EXPECT_EQ(hooks_.states, std::vector<int>{4});
    EXPECT_TRUE(title_->IsShown()) << "the menu stays while the program closes";

    // While a choice is being acted on, clicks and hovering do nothing.
    title_->m_PendingChoice = 35;
    ClickOn(31);
    EXPECT_FALSE(Shown(26));
    EXPECT_FALSE(Shown(28));
    EXPECT_TRUE(title_->IsShown());
    // Hovering is ignored as well, so nothing is recorded as hovered.
    EXPECT_EQ(title_->m_pHovered, nullptr);
}

TEST_F(TitleTest, HoveringLightsOneButtonAtATime) {
    title_->Show(1, 0);
    // The test reads picture sequence 1 as a lit button and 0 as an unlit one.
    const auto seq = [](int id) { return Control(id)->m_Pic.m_CurSeq; };
    const auto moveTo = [](int id) {
        CJM* c = Control(id);
        Cursor(c->m_X + 5, c->m_Y + 5);
        g_JMMng.OnMouseMove(1, c->m_X + 5, c->m_Y + 5);
    };
    moveTo(31);
    EXPECT_EQ(seq(31), 1);
    // Moving straight to another button must unlight the first, so at most one button is lit.
    moveTo(32);
    EXPECT_EQ(seq(31), 0);
    EXPECT_EQ(seq(32), 1);
    // Point (5, 5) is expected to lie on no button, so the last lit one goes dark.
    Cursor(5, 5);
    g_JMMng.OnMouseMove(1, 5, 5);
    EXPECT_EQ(seq(32), 0);
    // Hiding the menu drops the hover pointer, so no pointer to a hidden control is kept.
    title_->Show(0, 0);
    EXPECT_EQ(title_->m_pHovered, nullptr);
}

TEST_F(TitleTest, HiddenEntriesFollowTheProgressValues) {
    // Of 0, 125 and 126, only 126 shows the two entries. The case 125 shows that a nonzero value
    // just below 126 is not enough.
    for (int v : {0, 125, 126}) {
        SCOPED_TRACE(v);
        g_ProgressValue2 = g_ProgressValue3 = v;
        g_JMMng.ShowAll(0);
        title_->Show(1, 0);
        start_->Show(1, 0);
        EXPECT_EQ(Shown(167), v == 126) << "picture show button";
        EXPECT_EQ(Shown(226), v == 126) << "hidden class";
        // Button 31 and entry 225 are shown at every value.
        EXPECT_TRUE(Shown(31));
        EXPECT_TRUE(Shown(225));
    }
}

TEST_F(TitleTest, APortraitChoosesTheClassPortraitAndDefaultName) {
    // With g_ProgressValue2 at 126, the test expects every portrait, kDemoPortraitCount of them,
    // to take a click.
    g_ProgressValue2 = 126;
    // Portraits 2 and 4 carry each other's default names.
    const int names[datagen::kDemoPortraitCount] = {378, 379, 382, 381, 380};
    for (int k = 0; k < datagen::kDemoPortraitCount; ++k) {
        SCOPED_TRACE(k);
        // Every panel is hidden so the class choice reopens fresh for each portrait.
        g_JMMng.ShowAll(0);
        ChoosePortrait(k);
        EXPECT_EQ(start_->m_ChosenClass, datagen::kDemoClassChoices[k].classId);
        EXPECT_FALSE(start_->IsShown());
        ASSERT_TRUE(form_->IsShown());
        EXPECT_EQ(form_->m_PortraitIndex, k);
        EXPECT_EQ(form_->m_PortraitCount, datagen::kDemoPortraitCount);
        // An empty expected text would let two empty strings match, so it is asserted to be
        // non-empty first.
        ASSERT_FALSE(UiText(names[k]).empty());
        EXPECT_EQ(form_->Edit(157)->Text(), UiText(names[k]));
        // The month and day boxes both start at "1".
        EXPECT_EQ(form_->Edit(223)->Text(), "1");
        EXPECT_EQ(form_->Edit(224)->Text(), "1");
        EXPECT_EQ(g_JMMng.m_pKeyFocus, form_->Edit(157)) << "typing goes to the name";
        // Difficulty 1 is the starting value while the completed hook reports 0, as it does here.
        EXPECT_EQ(form_->m_Difficulty, 1);
    }
    // Escape walks back: form, class choice, title.
    PressEscape();
    EXPECT_FALSE(form_->IsShown());
    EXPECT_TRUE(start_->IsShown());
    EXPECT_EQ(g_JMMng.m_pKeyFocus, nullptr) << "no key reaches a closed form";
    // A second Escape closes the class choice and brings the title back.
    PressEscape();
    EXPECT_FALSE(start_->IsShown());
    EXPECT_TRUE(title_->IsShown());
}

TEST_F(TitleTest, SaveNamesWithPathCharactersAreUnsafe) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"hero", true},       {"\xD6\xD0\xCE\xC4", true},  {"\x81\x5C" "abc", true},  // a GBK trail 0x5C
        {"../x", false},      {"a\\b", false},             {"c:x", false},
        {"a\tb", false},      {"a\x7F", false},            {"\x81/", false},  // '/' is no trail byte
        {"a.b*", true},       {"a?", false},
    };
    // The characters '.' and '*' pass this check, yet StartNewGame still refuses "a*b" and "a.b"
    // at a later step. This function alone does not decide whether a name is used.
    for (const auto& c : cases) EXPECT_EQ(IsSafeSaveName(c.name), c.safe) << c.name;
}

// The cases fix the order of the checks. An empty name, then path characters, are refused before
// any file call. Then come an existing save, then the date, and then a last name refusal made
// after the file was asked.
TEST_F(TitleTest, StartChecksInOrderAndUnsafeNamesNeverReachAFileCall) {
    const struct {
        const char* name;
        const char* month;
        const char* day;
        bool dateOk;
        int refusal;  // 0: the game starts
        bool asksFile;
    } cases[] = {
        {"", "1", "1", true, kTextNoName, false},
        {"../x", "1", "1", true, kTextBadName, false},
        {"a\\b", "1", "1", true, kTextBadName, false},
        {"c:x", "1", "1", true, kTextBadName, false},
        {"saved", "1", "1", true, kTextSaveExists, true},
        {"a.b", "2", "30", false, kTextBadDate, true},
        {"a.b", "2", "29", true, kTextBadName, true},
        {"a*b", "1", "1", true, kTextBadName, true},
        {"\x81\x5C" "x", "1", "1", true, 0, true},
    };
    // Only the name "saved" is reported as an existing save.
    hooks_.existing = "saved";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_JMMng.ShowAll(0);
        // Each case reopens the form from the class choice with portrait 0.
        ChoosePortrait(0);
        // The logs are cleared after ChoosePortrait, so calls made while opening the form don't
        // count.
        hooks_.existsAsked.clear();
        hooks_.dates.clear();
        hooks_.newGames.clear();
        hooks_.states.clear();
        hooks_.dateOk = c.dateOk;
        // The debug capture is cleared so that the refusal text found belongs to this case.
        plat::ClearDebugCapture();
        form_->Edit(157)->SetCaption(c.name);
        form_->Edit(223)->SetCaption(c.month);
        form_->Edit(224)->SetCaption(c.day);
        // StartNewGame runs the checks directly, without a click on the form.
        form_->StartNewGame();
        EXPECT_EQ(!hooks_.existsAsked.empty(), c.asksFile);
        if (c.refusal) {
            // The trailing newline keeps a refusal id from matching a longer id that begins with
            // the same digits.
            EXPECT_NE(Captured().find("JM new game refused " + std::to_string(c.refusal) + "\n"), std::string::npos)
                << Captured();
            EXPECT_TRUE(g_JMPopup->IsShown());
            // The refusal popup is owned by the form, which stays open under it.
            EXPECT_EQ(g_JMPopup->m_pOwner, form_);
            EXPECT_TRUE(hooks_.newGames.empty());
            EXPECT_TRUE(hooks_.states.empty());
            EXPECT_TRUE(form_->IsShown()) << "the form keeps its inputs";
            // The popup is hidden and its focus setting is reset with 0 before the next case opens
            // the form again.
            g_JMPopup->Show(0, 0);
            g_JMMng.SetFocusPanel(g_JMPopup, 0);
        } else {
            // The one accepted name starts the game with difficulty 1, the form's default here,
            // and requests state 3.
            EXPECT_EQ(hooks_.newGames, (std::vector<std::pair<std::string, int>>{{c.name, 1}}));
            EXPECT_EQ(hooks_.states, std::vector<int>{3});
        }
    }
    // The birthday is read as the number entry reads numbers: "3x" is no
    // number at all.
    g_JMMng.ShowAll(0);
    ChoosePortrait(1);
    hooks_.dates.clear();
    // The leading "+" and "0" are accepted, so "+02" gives month 2. "3x" gives day 0, and the pair
    // is still passed to setMonthDay as {2, 0}.
    form_->Edit(223)->SetCaption("+02");
    form_->Edit(224)->SetCaption("3x");
    form_->StartNewGame();
    EXPECT_EQ(hooks_.dates, (std::vector<std::pair<int, int>>{{2, 0}})) << Captured();
}

// The words after the two date boxes stand at each box's own column 7
// (its width), on the line of the form's label offset.
TEST_F(TitleTest, TheDateWordsFollowTheirBoxesAtTheBoxesColumn7) {
    ChoosePortrait(0);
    ASSERT_TRUE(form_->IsShown());
    std::map<std::string, std::pair<int, int>> at;
    // The observer keeps the last position drawn for each text string. It captures the local map
    // by reference.
    plat::SetTextOutObserver([&](const plat::TextOutCall& c) { at[c.textGbk] = {c.x, c.y}; });
    CSurface screen(640, 480, 1);
    form_->Draw(&screen);
    // The observer is cleared right after drawing, since it refers to the local map.
    plat::SetTextOutObserver(nullptr);
    // kJMNone from ColItem(6, 1) means the form has no label offset, which is read as 0.
    const int dy = form_->ColItem(6, 1) == kJMNone ? 0 : form_->ColItem(6, 1);
    for (const auto& [text, box] : {std::pair{335, form_->Edit(223)}, std::pair{336, form_->Edit(224)}}) {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(at.count(UiText(text))) << text;
        // The expected position is the box's x plus its column 7, and the box's y plus the label
        // offset.
        EXPECT_EQ(at[UiText(text)], (std::pair{box->m_X + box->Col(7), box->m_Y + dy})) << text;
    }
}

TEST_F(TitleTest, DifficultyCyclesThreeOrFourWays) {
    // progress goes to g_ProgressValue1; from and dir go to SetDifficulty and StepDifficulty; to
    // is the expected result.
    const struct {
        int progress, from, dir, to;
    } cases[] = {
        {0, 0, 1, 1}, {0, 2, 1, 0}, {0, 0, -1, 2}, {0, 1, -1, 0},
        {1, 2, 1, 3}, {1, 3, 1, 0}, {1, 0, -1, 3}, {1, 3, -1, 2},
    };
    // With progress 0 the cycle is 0, 1, 2, so 2 forward wraps to 0 and 0 back gives 2. With
    // progress 1 a fourth value, 3, joins the cycle, so 3 forward gives 0 and 0 back gives 3.
    for (const auto& c : cases) {
        g_ProgressValue1 = c.progress;
        form_->SetDifficulty(c.from);
        form_->StepDifficulty(c.dir);
        EXPECT_EQ(form_->m_Difficulty, c.to) << c.progress << " " << c.from << " " << c.dir;
        // The name's text id is 115 plus the difficulty; difficulty 3 gives text 118.
        EXPECT_EQ(form_->m_DifficultyName, UiText(115 + c.to));
    }
    // The buttons: 159 previous, 179 next; a completed game starts at 3.
    hooks_.completed = 1;
    g_ProgressValue1 = 1;
    ChoosePortrait(0);
    EXPECT_EQ(form_->m_Difficulty, 3);
    // Next from 3 wraps to 0.
    ClickOn(179);
    EXPECT_EQ(form_->m_Difficulty, 0);
    // Previous, pressed twice from 0, goes first to 3 and then to 2.
    ClickOn(159);
    ClickOn(159);
    EXPECT_EQ(form_->m_Difficulty, 2);
}

// The credits are names, the class cards figures: a line of glyphs crosses
// its ink many times along a row, where the stand-in bars and blocks were
// one flat run; the figure is shaded in many colours.
TEST_F(TitleTest, CreditsShowNamesAndClassCardsAFigure) {
    // Counts, along each row of the band, how often the colour changes from ground to non-ground,
    // and returns the largest count. A row reading ground, ink, ink, ground, ink counts 2. x0 must
    // be at least 1, since each step reads the pixel to its left.
    const auto mostRuns = [](const std::vector<uint16_t>& px, int x0, int x1, int y0, int y1, uint16_t ground) {
        int most = 0;
        for (int y = y0; y < y1; ++y) {
            int runs = 0;
            for (int x = x0; x < x1; ++x)
                runs += px[static_cast<size_t>(y) * 640 + x] != ground && px[static_cast<size_t>(y) * 640 + x - 1] == ground;
            most = std::max(most, runs);
        }
        return most;
    };
    auto* scroller = dynamic_cast<CJMScroller*>(Control(28));
    ASSERT_NE(scroller, nullptr);
    scroller->Show(1, 0);
    // The first heading (at the picture's y 40) scrolled up to y 200.
    for (int i = 0; i < 320; ++i) g_JMMng.Update();
    CSurface screen(640, 480, 1);
    g_JMMng.Draw(&screen);
    const std::vector<uint16_t> credits = Pixels(screen);
    // The ground colour is sampled at (170, 190), above the band. A line of glyphs must cross ink
    // at least 6 times in some row from y 200 to y 221.
    EXPECT_GE(mostRuns(credits, 161, 480, 200, 222, credits[static_cast<size_t>(190) * 640 + 170]), 6);

    g_JMMng.ShowAll(0);
    start_->Show(1, 0);
    g_JMMng.Draw(&screen);
    const std::vector<uint16_t> cards = Pixels(screen);
    // These are the first four portraits; the hidden class stays hidden while the progress values
    // are zero.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int x = datagen::DemoPortraitX(k), y = datagen::kDemoPortraitY;
        std::set<uint16_t> colours;
        // The sampled area covers portrait rows 8 to 79, with 10-pixel side margins. At least 12
        // distinct colours count as shading.
        for (int v = y + 8; v < y + 80; ++v)
            for (int u = x + 10; u < x + datagen::kDemoPortraitW - 10; ++u) colours.insert(cards[static_cast<size_t>(v) * 640 + u]);
        EXPECT_GE(colours.size(), 12u) << "a shaded figure";
        // Its name and two lines under it.
        EXPECT_GE(mostRuns(cards, x + 2, x + datagen::kDemoPortraitW - 2, y + 100, y + 126,
                           cards[static_cast<size_t>(y + 98) * 640 + x + 4]),
                  6);
    }
}

TEST_F(TitleTest, CreditsScrollUpAndWrap) {
    auto* scroller = dynamic_cast<CJMScroller*>(Control(28));
    ASSERT_NE(scroller, nullptr);
    scroller->Show(1, 0);
    // The offset starts at the screen height, 480, so the picture begins just below the screen.
    EXPECT_EQ(scroller->m_Offset, 480);
    g_JMMng.Update();
    EXPECT_EQ(scroller->m_Offset, 479);
    // After the first update the offset is 479. Then 479 + H more updates bring it to 479 - (479 +
    // H) = -H, where H is kDemoCreditsHeight.
    for (int i = 0; i < 479 + datagen::kDemoCreditsHeight; ++i) g_JMMng.Update();
    EXPECT_EQ(scroller->m_Offset, -datagen::kDemoCreditsHeight) << "the last row still shows";
    // One more update wraps the offset back to 480.
    g_JMMng.Update();
    EXPECT_EQ(scroller->m_Offset, 480);
    // The screen is black around the picture.
    CSurface screen(640, 480, 1);
    // The screen is filled with white first, so a black pixel can only come from the draw.
    screen.FillAll(0xFFFF);
    g_JMMng.Draw(&screen);
    // Pixel (10, 10) lies outside the picture.
    EXPECT_EQ(Pixels(screen)[10 * 640 + 10], 0);
    PressEscape();
    EXPECT_FALSE(scroller->IsShown());
    EXPECT_TRUE(title_->IsShown()) << "outside a game the title comes back";
}

TEST_F(TitleTest, PictureShowStepsByTimeAndClicksAndEndsAtTheTitle) {
    auto* show = dynamic_cast<CJMSlideShow*>(Control(166));
    ASSERT_NE(show, nullptr);
    show->Show(1, 0);
    EXPECT_EQ(show->m_Index, 0);
    const int x = show->m_X + 10, y = show->m_Y + 10;
    Cursor(x, y);
    // A left-button release advances to the next picture.
    g_JMMng.OnLButtonUp(1, x, y);
    EXPECT_EQ(show->m_Index, 1);
    // Each right-button release steps back. The first returns to picture 0; the second, made on
    // the first picture, closes the show.
    g_JMMng.OnRButtonUp(1, x, y);
    g_JMMng.OnRButtonUp(1, x, y);
    EXPECT_FALSE(show->IsShown()) << "back from the first picture";
    EXPECT_TRUE(title_->IsShown());

    // Each picture plays its two frames of a second, then the next one;
    // after the last the title comes back.
    title_->Show(0, 0);
    show->Show(1, 0);
    int ticks = 0;
    std::vector<int> seen;
    // The 1000-tick cap ends the loop if the show never closes.
    while (show->IsShown() && ticks < 1000) {
        // Each index is recorded once, when it first appears.
        if (seen.empty() || seen.back() != show->m_Index) seen.push_back(show->m_Index);
        g_JMMng.Update();
        ++ticks;
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    // About 56 updates per picture for three pictures, within 3 updates either way.
    EXPECT_NEAR(ticks, 3 * 56, 3);
    EXPECT_TRUE(title_->IsShown());
}

} // namespace title_test
