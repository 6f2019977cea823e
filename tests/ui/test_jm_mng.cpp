// The panel manager: creation from the table, faults of the table, mouse
// routing, focus and pausing, Escape, the display-mode reload.
#include "ui_fixture.h"

#include "datagen/demo_title.h"
#include "ui/framework/jm_dialogs.h"
#include "ui/hud/jm_skill_list.h"

using namespace uitest;

namespace {

// Tests the panel manager g_JMMng: CreatePanels reads the panel table from the fixture's directory
// and builds each default panel, and GetJM finds a panel by row id until ClearUp. OnLButtonDown/Up
// route clicks using the hover, pressed and focus pointers the manager keeps, while Update reads
// g_KeyState to handle Escape. Every focus change that pauses or resumes the game appends 1 or 0
// to g_Paused. ReceiveMsg with a new screen size reloads the table rows in place. All of these
// globals are shared, so each test builds its panels before it uses them.
class MngTest : public UiTest {};

TEST_F(MngTest, DemoTablesMakeAllPanelsWithTheirPictures) {
    ASSERT_TRUE(datagen::WriteDemoUiTables(Dir()));
    // CreatePanels returns 1 on success, and 35 is also the count the log line below must report.
    ASSERT_EQ(g_JMMng.CreatePanels(), 1);
    EXPECT_EQ(g_JMMng.GetCount(), 35);
    for (const JMPanelSpec& s : JMDefaultPanels()) EXPECT_NE(g_JMMng.GetJM(s.rowId), nullptr) << s.rowId;
    ASSERT_NE(g_JMTitleMenu, nullptr);
    // Row 25 is the title menu, so the global shortcut and the manager's id lookup must give the
    // same object.
    EXPECT_EQ(g_JMMng.GetJM(25), g_JMTitleMenu);
    EXPECT_NE(g_JMLoading, nullptr);
    EXPECT_NE(g_JMSettings, nullptr);
    EXPECT_NE(Captured().find("JM panels 35\n"), std::string::npos);
    // The title menu draws its picture over the whole screen.
    CSurface screen(640, 480, 1);
    screen.FillAll(0);
    g_JMTitleMenu->Show(1, 0);
    g_JMMng.Draw(&screen);
    const std::vector<uint16_t> px = Pixels(screen);
    const auto& c = datagen::kDemoTitleRgb;
    // Two sample points, at row 240 column 100 and at row 470 column 630 near the bottom-right
    // corner, must both hold the demo title colour in the surface's pixel format, which shows that
    // the picture covers the screen.
    EXPECT_EQ(px[240 * 640 + 100], g_PixelFormat.FromRgb(c[0], c[1], c[2]));
    EXPECT_EQ(px[470 * 640 + 630], g_PixelFormat.FromRgb(c[0], c[1], c[2]));
    g_JMMng.ClearUp();
    // ClearUp destroys the panels and also resets the global shortcut pointers.
    EXPECT_EQ(g_JMTitleMenu, nullptr);
    EXPECT_EQ(g_JMMng.GetJM(25), nullptr);
    EXPECT_EQ(g_JMMng.ClearUp(), 1) << "a second clear-up finds nothing";
}

// The game's own panels: a purchase confirmation and the skill list with
// Shift held keep the focus (and the pause) through Escape; once they are
// gone, Escape opens the menu again.
TEST_F(MngTest, EscapeOverAConfirmationOrTheSkillListOpensNoMenu) {
    ASSERT_TRUE(datagen::WriteDemoUiTables(Dir()));
    ASSERT_EQ(g_JMMng.CreatePanels(), 1);
    // Row 3 is the HUD, and Escape opens menu 45 only while the HUD is shown.
    g_JMMng.GetJM(3)->Show(1, 0);
    CJM* menu = g_JMMng.GetJM(45);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(g_JMPopup, nullptr);
    ASSERT_NE(g_JMSkillList, nullptr);
    // One press tick: the key is down with Held 0, which makes it a fresh press, then both are
    // cleared so the next call is a fresh press again.
    const auto escape = [] {
        g_KeyState.m_Keys[0x1B] = 0x80;
        g_KeyState.m_Held[0x1B] = 0;
        g_JMMng.Update();
        g_KeyState.m_Keys[0x1B] = 0;
        g_KeyState.m_Held[0x1B] = 0;
    };
    // A local panel that stands as the popup's owner.
    class Buyer : public CJMPanel {
    public:
        void OnConfirm() override { ++yes; }
        int yes = 0;
    } buyer;
    // g_Paused records every pause call in order, so it is emptied first.
    g_Paused.clear();
    g_JMPopup->Open(&buyer, "buy?", 320, 240);
    // Opening the popup takes the focus, and that pauses the game once.
    ASSERT_EQ(g_Paused, (std::vector<int>{1}));
    escape();
    EXPECT_EQ(menu->IsShown(), 0);
    EXPECT_EQ(g_JMPopup->IsShown(), 1);
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMPopup);
    EXPECT_EQ(g_Paused, (std::vector<int>{1})) << "the game stays paused";
    g_JMPopup->Show(0, 0);
    // Hiding the popup gives up the focus and resumes the game, which appends 0.
    EXPECT_EQ(g_Paused, (std::vector<int>{1, 0}));

    g_JMSkillList->Open(0);
    g_KeyState.m_Keys[0x10] = 0x80;  // Shift
    escape();
    EXPECT_EQ(menu->IsShown(), 0);
    EXPECT_EQ(g_JMSkillList->IsShown(), 1) << "Shift holds the list's Escape back";
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMSkillList);
    g_KeyState.m_Keys[0x10] = 0;
    escape();
    EXPECT_EQ(g_JMSkillList->IsShown(), 0) << "the list takes Escape itself";
    EXPECT_EQ(menu->IsShown(), 0) << "and no menu opens on the same press";
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);

    // A third press, with no panel holding the focus, finally opens the menu and gives it the
    // focus.
    escape();
    EXPECT_EQ(menu->IsShown(), 1);
    EXPECT_EQ(g_JMMng.m_pFocus, menu);
}

TEST_F(MngTest, DamagedTablesAreRefusedNamingTheFirstMissingRow) {
    const std::vector<datagen::PanelRow> good = datagen::DemoPanelRows(640);
    // Copies every row except the one with the given id, which makes a table short of exactly that
    // row.
    const auto without = [&good](const char* id) {
        std::vector<datagen::PanelRow> rows;
        for (const auto& r : good)
            if (r.id != id) rows.push_back(r);
        return rows;
    };
    const std::vector<datagen::PanelRow> noTitle = without("25");
    // A copy of row 0 with id 1500, past the 0-999 range that the log message names.
    datagen::PanelRow huge = good[0];
    huge.id = "1500";
    std::vector<datagen::PanelRow> withHuge = good;
    withHuge.push_back(huge);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        const char* missing;  // in the message: "JMMDL.txt: no row N"
    } cases[] = {
        {"missing", [](const std::string&) {}, "JMMDL.txt: no row 0"},
        {"short of row 25", [&](const std::string& p) { datagen::WritePanelTable(p, noTitle); }, "JMMDL.txt: no row 25"},
        // The settings window's first slider and its close button.
        {"short of row 171", [&](const std::string& p) { datagen::WritePanelTable(p, without("171")); },
         "JMMDL.txt: no row 171"},
        {"short of row 178", [&](const std::string& p) { datagen::WritePanelTable(p, without("178")); },
         "JMMDL.txt: no row 178"},
        {"truncated", [&](const std::string& p) {
             // Only the first third of the table text is kept, so the rows after the cut are
             // missing; the expected message has no number because the first missing row depends
             // on where the cut falls.
             std::string t = datagen::BuildTable(datagen::BuildPanelTable(good));
             WriteFile(p, t.substr(0, t.size() / 3));
         }, "JMMDL.txt: no row"},
        {"garbage", [&](const std::string& p) { WriteFile(p, std::string("\x01\xFF\t\t*\r\n\x80\x80", 8)); },
         "JMMDL.txt: no row 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is deleted first so that the "missing" case, whose writer does nothing, finds
        // no file at all.
        plat::DeleteFile(Dir() + "mb/JMMDL.txt");
        c.write(Dir() + "mb/JMMDL.txt");
        plat::ClearRecordedMessageBoxes();
        EXPECT_EQ(g_JMMng.CreatePanels(), 0);
        EXPECT_EQ(g_JMMng.GetCount(), 0) << "nothing is made";
        ASSERT_FALSE(plat::RecordedMessageBoxes().empty());
        // The log in English, the box in Chinese: "JMMDL.txt：缺少第 N 行，...".
        const std::string row = std::string(c.missing).substr(std::string("JMMDL.txt: no row").size());
        EXPECT_EQ(plat::RecordedMessageBoxes().back().text.rfind("JMMDL.txt" "\xA3\xBA\xC8\xB1\xC9\xD9\xB5\xDA" + row, 0), 0u)
            << plat::RecordedMessageBoxes().back().text;
        EXPECT_NE(Log().find(c.missing), std::string::npos);
    }
    // An id past the row-id map is refused with a log line; the rest works.
    ASSERT_TRUE(datagen::WritePanelTable(Dir() + "mb/JMMDL.txt", withHuge));
    ASSERT_EQ(g_JMMng.CreatePanels(), 1);
    // SetId refuses each id above 999 with its own log line.
    RecPanel stray;
    stray.SetId(1500);
    stray.SetId(65535);
    EXPECT_EQ(g_JMMng.GetJM(1500), nullptr);
    EXPECT_NE(Log().find("JMMDL row id 1500 lies outside 0-999"), std::string::npos);
    EXPECT_NE(Log().find("JMMDL row id 65535 lies outside 0-999"), std::string::npos);
}

// Rows 100 and 101 overlap in the square from 100 to 200; row 102 has input "1*1" and hides
// itself; row 103 covers the screen but has input "0", so it takes no clicks.
class RoutingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        datagen::PanelRow button = Row(150, 0, 10, 10, 30, 20);
        button.kind = "6";
        button.picture = std::to_string(datagen::kDemoButtonAnim);
        datagen::PanelRow autoHide = Row(102, 0, 400, 300, 50, 50);
        autoHide.input = "1*1";
        datagen::PanelRow noInput = Row(103, 0, 0, 0, 640, 480);
        noInput.input = "0";
        WriteTable({Row(100, 0, 0, 0, 200, 200), Row(101, 0, 100, 100, 200, 200), autoHide, noInput,
                    Row(3, 2, 0, 60, 640, 60), Row(45, 5, 0, 0, 100, 100), Row(40, 0, 0, 0, 10, 10),
                    Row(41, 0, 0, 0, 10, 10), Row(44, 0, 0, 0, 10, 10), Row(60, 0, 0, 0, 10, 10), button});
        // Row 150 is left out here; the button test makes it later as a child of panel 100.
        ASSERT_EQ(Make({100, 101, 102, 103, 3, 45, 40, 41, 44, 60}), 1);
    }
    int Down(int x, int y) {
        // The platform cursor moves first so that hover tracking sees the same point as the click.
        Cursor(x, y);
        return g_JMMng.OnLButtonDown(1, x, y);
    }
    int Up(int x, int y) {
        Cursor(x, y);
        return g_JMMng.OnLButtonUp(1, x, y);
    }
};

TEST_F(RoutingTest, OverlapModalAndUntakenClicks) {
    Get(100)->Show(1, 0);
    Get(101)->Show(1, 0);
    Get(103)->Show(1, 0);
    // Overlap: the panel created later takes the click.
    EXPECT_EQ(Down(150, 150), 1);
    EXPECT_EQ(Get(101)->downs, 1);
    EXPECT_EQ(Get(100)->downs, 0);
    // (50, 50) lies only in 100, so the hover moves there and 101 gets a leave.
    EXPECT_EQ(Down(50, 50), 1);
    EXPECT_EQ(Get(100)->downs, 1);
    EXPECT_EQ(Get(101)->leaves, 1) << "the old hover panel is left";
    // Hidden panels and panels without column 13 never take clicks.
    EXPECT_EQ(Down(600, 450), 0);
    EXPECT_EQ(g_JMMng.m_ClickTaken, 0);
    // A modal panel takes every click, even outside its rectangle.
    g_JMMng.SetFocusPanel(Get(100), 1);
    EXPECT_EQ(Down(600, 450), 1);
    EXPECT_EQ(Get(100)->downs, 2);
    EXPECT_EQ(Get(100)->lastX, 600);
    // A non-focus panel asking to drop the focus changes nothing.
    g_JMMng.SetFocusPanel(Get(101), 0);
    EXPECT_EQ(g_JMMng.m_pFocus, Get(100)) << "only the focus panel clears the focus";
    g_JMMng.SetFocusPanel(Get(100), 0);
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    EXPECT_NE(Captured().find("JM focus 100\n"), std::string::npos);
    EXPECT_NE(Captured().find("JM focus -\n"), std::string::npos);
}

TEST_F(RoutingTest, AutoHideAfterAClickNoPanelTook) {
    Get(102)->Show(1, 0);
    // (420, 320) lies inside 102's rectangle from 400 to 450 and 300 to 350, so the click was
    // taken and Update keeps 102 shown.
    EXPECT_EQ(Down(420, 320), 1);
    g_JMMng.Update();
    EXPECT_EQ(Get(102)->IsShown(), 1) << "its own click was taken";
    // (600, 20) lies outside every shown panel, so the next Update hides the self-hiding panel.
    EXPECT_EQ(Down(600, 20), 0);
    g_JMMng.Update();
    EXPECT_EQ(Get(102)->IsShown(), 0);
    EXPECT_EQ(g_JMMng.m_ClickTaken, 1);
}

TEST_F(RoutingTest, TypeSixButtonIsReleasedWhereverTheButtonGoesUp) {
    RecPanel* p = Get(100);
    p->Show(1, 0);
    // The kind "6" row becomes a CJMButton when it is added as a child.
    auto* b = dynamic_cast<CJMButton*>(p->AddChild(150));
    ASSERT_NE(b, nullptr);
    b->Show(1, 0);
    // (20, 15) lies inside the button's rectangle from 10 to 40 and 10 to 30; sequence 1 is its
    // pressed frame.
    EXPECT_EQ(Down(20, 15), 1);
    EXPECT_EQ(b->m_Pressed, 1);
    EXPECT_EQ(b->m_Pic.m_CurSeq, 1);
    EXPECT_EQ(g_JMMng.m_pPressed, b);
    // The release is far from the button, yet the manager still releases it through m_pPressed.
    EXPECT_EQ(Up(630, 470), 0) << "no panel there";
    EXPECT_EQ(b->m_Pressed, 0);
    EXPECT_EQ(b->m_Pic.m_CurSeq, 0);
    EXPECT_EQ(g_JMMng.m_pPressed, nullptr);
}

// Focus on rows 40, 41, 44 and 60 never pauses, so only the release's 0 is recorded; row 100
// pauses and then resumes.
TEST_F(RoutingTest, FocusPausesExceptTalkChoiceSkillListAndPrompt) {
    for (int id : {40, 41, 44, 60, 100}) {
        g_Paused.clear();
        g_JMMng.SetFocusPanel(g_JMMng.GetJM(id), 1);
        g_JMMng.SetFocusPanel(g_JMMng.GetJM(id), 0);
        if (id == 100) EXPECT_EQ(g_Paused, (std::vector<int>{1, 0}));
        else EXPECT_EQ(g_Paused, (std::vector<int>{0})) << id;
    }
}

TEST_F(RoutingTest, EscapeOpensTheSystemMenuOnlyWithTheHudOnThePressTick) {
    auto press = [] {
        g_KeyState.m_Keys[0x1B] = 0x80;
        g_KeyState.m_Held[0x1B] = 0;
    };
    press();
    g_JMMng.Update();
    EXPECT_EQ(g_JMMng.GetJM(45)->IsShown(), 0) << "no HUD";
    g_JMMng.GetJM(3)->Show(1, 0);
    // Held = 1 means the key was already down, so there is no press edge and the menu stays
    // closed.
    g_KeyState.m_Held[0x1B] = 1;  // held from before
    g_JMMng.Update();
    EXPECT_EQ(g_JMMng.GetJM(45)->IsShown(), 0);
    press();
    g_JMMng.Update();
    EXPECT_EQ(g_JMMng.GetJM(45)->IsShown(), 1);
}

// A shown modal panel keeps Escape from opening the menu over it; a
// focus panel already hidden, and the talk window (it takes its Escape
// itself), do not.
TEST_F(RoutingTest, EscapeLeavesAWaitingModalPanelInCharge) {
    g_JMMng.GetJM(3)->Show(1, 0);
    CJM* menu = g_JMMng.GetJM(45);
    struct Case {
        int focus, shown, menuOpens;
    } cases[] = {{100, 1, 0}, {44, 1, 0}, {100, 0, 1}, {40, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        CJM* p = g_JMMng.GetJM(c.focus);
        p->Show(c.shown, 0);
        g_JMMng.SetFocusPanel(p, 1);
        g_KeyState.m_Keys[0x1B] = 0x80;
        g_KeyState.m_Held[0x1B] = 0;
        g_JMMng.Update();
        EXPECT_EQ(menu->IsShown(), c.menuOpens);
        if (!c.menuOpens) {
            EXPECT_EQ(g_JMMng.m_pFocus, p);
        }
        menu->Show(0, 0);
        p->Show(0, 0);
        g_JMMng.SetFocusPanel(p, 0);
        // The focus is reset directly because the menu may have taken it, and SetFocusPanel(p, 0)
        // clears only p's own focus.
        g_JMMng.m_pFocus = nullptr;
    }
}

TEST_F(RoutingTest, HudCornerSquareGoesToTheHud) {
    // The HUD lies at the bottom; the 100 x 100 square at its right end
    // reaches up above it.
    g_JMMng.GetJM(3)->Show(1, 0);
    Get(101)->Show(1, 0);
    // (600, 385) lies in the HUD's corner square; (530, 385) is at the same height but left of the
    // square, past 101's right edge at 300, so nothing takes it.
    EXPECT_EQ(Down(600, 385), 1);
    EXPECT_EQ(g_JMMng.m_pHover, g_JMMng.GetJM(3));
    EXPECT_EQ(Down(530, 385), 0);
}

TEST_F(MngTest, ModeChangeReloadsTheTableInPlaceAndFailedReloadsKeepIt) {
    ASSERT_TRUE(datagen::WriteDemoUiTables(Dir()));
    std::vector<JMPanelSpec> specs;
    for (const JMPanelSpec& s : JMDefaultPanels())
        specs.push_back(s.rowId == 25 ? JMPanelSpec{25, [] { return static_cast<CJM*>(new RecPanel); }} : s);
    ASSERT_EQ(g_JMMng.CreatePanelsFrom(specs, {}), 1);
    auto* title = Get(25);
    CTxtRow* row = title->m_pRow;
    EXPECT_EQ(title->m_Pic.m_Id, datagen::kDemoTitleFullAnim);
    g_JMMng.ReceiveMsg(0, 800, 600);
    EXPECT_EQ(title->m_pRow, row) << "rows refilled in place";
    EXPECT_EQ(title->m_Pic.m_Id, datagen::kDemoTitleAnim800);
    // The title is centred: for 800 it sits at (800 - width) / 2.
    EXPECT_EQ(title->m_X, (800 - datagen::kDemoTitleWidth) / 2);
    g_JMMng.ReceiveMsg(0, 1024, 768);
    EXPECT_EQ(title->m_Pic.m_Id, datagen::kDemoTitleAnim800) << "1024 keeps the 800 table";
    EXPECT_EQ(title->m_X, (1024 - datagen::kDemoTitleWidth) / 2);
    // Both size changes were passed on to the panel, the last one with its arguments.
    ASSERT_EQ(title->msgs.size(), 2u);
    EXPECT_EQ(title->msgs[1], (std::vector<int>{0, 1024, 768}));
    // The 640 table gone: the table stays as it was, and says so.
    plat::DeleteFile(Dir() + "mb/JMMDL.txt");
    g_JMMng.ReceiveMsg(0, 640, 480);
    EXPECT_EQ(g_JMMdl.GetRow(25), row);
    EXPECT_EQ(title->m_Pic.m_Id, datagen::kDemoTitleAnim800);
    EXPECT_NE(Log().find("JMMDL.txt does not load, the panel table stays"), std::string::npos);
    EXPECT_NE(Log().find("Begin CJMMng::ReceiveMsg\n"), std::string::npos);
}

} // namespace
