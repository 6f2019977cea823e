// Controls, the message box, the number entry, notices and the message
// list, on the demo panel tables.
#include "ui_fixture.h"

#include <algorithm>

#include "core/frame_globals.h"
#include "datagen/demo_character.h"
#include "datagen/demo_data.h"
#include "platform/random.h"
#include "platform/text.h"
#include "datagen/fixture_game.h"
#include "roles/tables/skill_table.h"
#include "ui/framework/jm_dialogs.h"
#include "world/scene/world_hooks.h"

using namespace uitest;

namespace {

// Each test starts from the demo tables, the loaded text table and the created panels, and reads
// its tick from s_tick so that timing cases can choose the clock.
class ControlTest : public UiTest {
protected:
    // Order matters: the demo tables must be on disk before Text.txt is loaded and before
    // CreatePanels builds panels from them. Each step is an ASSERT, so a failure stops the test
    // there.
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteDemoTables(&error)) << error;
        ASSERT_EQ(g_TextTable.Load((Dir() + "mb/Text.txt").c_str(), 0, 0, 1), 1);
        ASSERT_EQ(g_JMMng.CreatePanels(), 1);
        // The hook captures nothing and reads the static s_tick on every call. Assigning s_tick in
        // a test changes the tick that a later Draw or Update sees.
        g_JMHooks.tickCount = [] { return s_tick; };
    }
    void TearDown() override {
        // The text table is cleared before the base teardown, so the next SetUp loads it afresh.
        g_TextTable.Clear();
        UiTest::TearDown();
    }
    // A control of the given kind on the title menu (row 200 rewritten).
    template <class T>
    T* Control(const std::string& kind, const std::string& picture, int w, int h) {
        // Row 200 takes the requested kind, picture and size at (10, 10). The demo rows are
        // regenerated for width 640, and any row already carrying id "200" is dropped, so the
        // rewritten table holds exactly one row 200.
        datagen::PanelRow r = Row(200, 0, 10, 10, w, h);
        r.kind = kind;
        r.picture = picture;
        std::vector<datagen::PanelRow> rows = datagen::DemoPanelRows(640);
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& x) { return x.id == "200"; }), rows.end());
        rows.push_back(r);
        EXPECT_TRUE(datagen::WritePanelTable(Dir() + "mb/JMMDL.txt", rows));
        // The table is written before ReceiveMsg(0, 640, 480) and before host 25 adds child 200,
        // so the child is built from the new row.
        g_JMMng.ReceiveMsg(0, 640, 480);
        CJM* host = g_JMMng.GetJM(25);
        host->Show(1, 0);
        // The dynamic_cast checks that the kind string built the class the caller asked for. The
        // control is shown before it is returned.
        auto* c = dynamic_cast<T*>(host->AddChild(200));
        EXPECT_NE(c, nullptr);
        c->Show(1, 0);
        return c;
    }
    // It is shared by every test of the fixture, and tests assign it directly to pick the tick
    // that the blink logic sees.
    static inline int s_tick = 0;
};

// Owner that counts its answers.
class Owner : public CJMPanel {
public:
    void OnConfirm() override { ++yes; }
    void OnDecline() override { ++no; }
    // Both counters start at zero and grow by one for each OnConfirm or OnDecline, so tests
    // compare them with the number of answers given.
    int yes = 0, no = 0;
};

TEST_F(ControlTest, BarsDrawTheIncreaseAndBlinkBelowTheThreshold) {
    auto* bar = Control<CJMControl>("1*30", std::to_string(datagen::kDemoBarFullAnim), 100, 8);
    CSurface s(640, 480, 1);
    s.FillAll(0);
    bar->m_Value = 0;
    bar->m_Increase = 30;
    bar->Draw(&s);
    std::vector<uint16_t> px = Pixels(s);
    // With m_Value 0 and m_Increase 30, the row two pixels below the bar's top is lit in exactly
    // the first 30 of its 100 columns and dark from column 30 on.
    for (int x = 0; x < 100; ++x) EXPECT_EQ(px[(bar->m_Y + 2) * 640 + bar->m_X + x] != 0, x < 30) << x;
    // Value 29 gives mode 4 at ticks 2 and 0 but mode 0 at tick 3, while value 30 keeps mode 0 at
    // tick 2. In these cases the threshold therefore lies between 29 and 30.
    struct Case {
        int value, tick, mode;
    } cases[] = {{29, 2, 4}, {29, 3, 0}, {30, 2, 0}, {0, 0, 4}};
    for (const Case& c : cases) {
        bar->m_Value = c.value;
        s_tick = c.tick;
        bar->Draw(&s);
        EXPECT_EQ(bar->m_DrawMode, c.mode) << c.value << " at " << c.tick;
    }
}

// After a press the picture is on sequence 1, and after SetHighlight(1) it is on 2. A second press
// with force 0 on a pressed button only removes the highlight: the picture goes to sequence 0 and
// m_Pressed stays 1.
TEST_F(ControlTest, ButtonPressedAgainWithoutForceOnlyDropsItsHighlight) {
    auto* b = Control<CJMButton>("3", std::to_string(datagen::kDemoButtonAnim), 80, 24);
    b->SetState(1, 0);
    EXPECT_EQ(b->m_Pic.m_CurSeq, 1);
    b->SetHighlight(1);
    EXPECT_EQ(b->m_Pic.m_CurSeq, 2);
    ASSERT_NE(b->m_pHighlight, nullptr);
    b->SetState(1, 0);
    EXPECT_EQ(b->m_pHighlight, nullptr);
    EXPECT_EQ(b->m_Pressed, 1);
    EXPECT_EQ(b->m_Pic.m_CurSeq, 0) << "the highlight's end shows the normal picture";
    b->SetState(0, 0);
    EXPECT_EQ(b->m_Pressed, 0);
}

// The track is 400 x 24 with the demo button picture. The later check that the thumb plus 80 fits
// the track takes the thumb as 80 pixels wide.
TEST_F(ControlTest, ScrollBarPagesAndDragsStayOnTheTrack) {
    auto* sb = Control<CJMScrollBar>("8", std::to_string(datagen::kDemoButtonAnim), 400, 24);
    // Each click lands clickX pixels from the track's left end. With range 100, a click right of
    // the thumb moves 0 to 10, and a click at 11, left of the thumb, moves 50 to 40. With range 5
    // the value moves from 0 to 1, a step from 95 stops at 100, and range 0 stays at 0.
    struct Case {
        int range, start, clickX, want;
    } cases[] = {{5, 0, 300, 1}, {100, 0, 300, 10}, {100, 50, 11, 40}, {100, 95, 399, 100}, {0, 0, 300, 0}};
    for (const Case& c : cases) {  // clicks along the track from its left end
        sb->SetRange(c.range);
        sb->SetValue(c.start);
        sb->OnLButtonUp(1, sb->m_X + c.clickX, sb->m_Y + 5);
        EXPECT_EQ(sb->m_Pos, c.want) << c.range << " from " << c.start;
    }
    sb->SetRange(10);
    sb->SetValue(5);
    // The flag is cleared first, so the later check shows that the drag itself set it.
    g_LButtonHeld = 0;
    // The button is held at the platform level, and the drag ends at the first move that finds it
    // up, as the release further down shows.
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    sb->OnLButtonDown(1, sb->m_ThumbX + 1, sb->m_ThumbY + 1);
    ASSERT_EQ(sb->m_Dragging, 1);
    // An x of 5000 lies far right of the track, so the value clamps at the range of 10.
    sb->OnMouseMove(1, 5000, 15);
    EXPECT_EQ(sb->m_Pos, 10) << "a drag far past the end stops at the range";
    EXPECT_EQ(g_LButtonHeld, 1) << "the drag holds the button for the whole process";
    // After the clamped drag, the thumb, taken as 80 pixels wide, must still end inside the track.
    EXPECT_LE(sb->m_ThumbX + 80, sb->m_X + sb->m_Width);
    sb->OnMouseMove(1, -5000, 15);
    EXPECT_EQ(sb->m_Pos, 0);
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    // This move comes after the button went up; it ends the drag and clears the held flag.
    sb->OnMouseMove(1, 0, 0);
    EXPECT_EQ(sb->m_Dragging, 0);
    EXPECT_EQ(g_LButtonHeld, 0) << "released with the drag";
}

// A drag whose last move came with the release (both in one tick, the
// release reported first) ends where the button came up, with the knob's
// grabbed point under the pointer however many of the moves between a tick
// saw (a loaded machine sees fewer), though the track's pixels per value
// are not whole.
TEST_F(ControlTest, ScrollBarDragEndsWhereTheButtonComesUp) {
    // Value 100 puts the thumb at the right end of its travel, so m_ThumbX - m_X is the whole
    // travel in pixels.
    auto* sb = Control<CJMScrollBar>("8", std::to_string(datagen::kDemoButtonAnim), 400, 24);
    sb->SetRange(100);
    sb->SetValue(100);
    // If that travel divided evenly by 100, every value would map to a whole pixel and the
    // rounding covered here would never occur.
    ASSERT_NE((sb->m_ThumbX - sb->m_X) % 100, 0) << "the fixture's track has whole pixels per value";
    // Each pass restarts at 100 and grabs the thumb one pixel inside its corner.
    for (const int seen : {0, 1, 2, 7}) {
        SCOPED_TRACE(std::to_string(seen) + " moves seen");
        sb->SetValue(100);
        plat::SetKeyDown(plat::VK_LBUTTON, true);
        const int grabX = sb->m_ThumbX + 1, y = sb->m_ThumbY + 1;
        sb->OnLButtonDown(1, grabX, y);
        ASSERT_EQ(sb->m_Dragging, 1);
        const int releaseX = grabX - 205;
        // The seen moves split the 205-pixel path evenly. With seen 1 there is one move at grabX -
        // 102; with seen 7 the moves fall at 205*i/8, that is 25, 51, 76 and so on; with 0 there
        // is no move at all.
        for (int i = 1; i <= seen; ++i) sb->OnMouseMove(1, grabX - 205 * i / (seen + 1), y);
        // The release is reported before the last move: the key goes up, OnLButtonUp arrives at
        // releaseX, and then the move to the same point follows.
        plat::SetKeyDown(plat::VK_LBUTTON, false);
        sb->OnLButtonUp(1, releaseX, y);
        sb->OnMouseMove(1, releaseX, y);
        EXPECT_EQ(sb->m_Dragging, 0);
        // The grabbed point, one pixel into the thumb, must end within 2 pixels of where the
        // button came up, whatever the number of moves seen.
        EXPECT_NEAR(sb->m_ThumbX + 1, releaseX, 2) << "value " << sb->m_Pos;
    }
    // Released without moving: where it was, and no page.
    const int at = sb->m_Pos, y = sb->m_ThumbY + 1;
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    sb->OnLButtonDown(1, sb->m_ThumbX + 1, y);
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    // Down and up happen at the same point on the thumb, so the value must stay where the last
    // pass left it.
    sb->OnLButtonUp(1, sb->m_ThumbX + 1, y);
    EXPECT_EQ(sb->m_Pos, at);
}

// An empty list answers -1 and null. With three items holding values 10 to 12, out-of-range
// indexes clamp: 7 selects index 2 (value 12) and -4 selects index 0.
TEST_F(ControlTest, ListSelectionClampsAndEmptyListsSelectNothing) {
    auto* l = Control<CJMList>("10", "", 200, 100);
    l->Select(0);
    EXPECT_EQ(l->GetSelectedValue(), -1);
    EXPECT_EQ(l->GetSelectedItem(), nullptr);
    for (int i = 0; i < 3; ++i) l->AddItem("item" + std::to_string(i), 10 + i);
    l->Select(7);
    EXPECT_EQ(l->m_Selected, 2);
    EXPECT_EQ(l->GetSelectedValue(), 12);
    // Select sets m_Changed and the next Update clears it, so a change is visible for one tick.
    EXPECT_EQ(l->m_Changed, 1);
    l->Update();
    EXPECT_EQ(l->m_Changed, 0);
    l->Select(-4);
    EXPECT_EQ(l->m_Selected, 0);
}

// Sends GBK bytes as the window's WM_CHAR messages through the manager.
void Type(const std::string& gbk) {
    // Each byte goes as its own message, so a two-byte character reaches the edit in two calls and
    // the lead byte must be paired with the next one.
    for (unsigned char c : gbk) g_JMMng.OnKey(kJMWmChar, c, 1, nullptr);
}
// One virtual key goes as a key-down message through the same manager path.
void Key(uint32_t vk) { g_JMMng.OnKey(kJMWmKeyDown, vk, 1, nullptr); }

// Opening the number entry with no owner must hand key focus to edit 153, and all the typing below
// relies on that focus.
TEST_F(ControlTest, EditTakesTypedChineseAndDrawsTheCaretAfterIt) {
    auto* e = dynamic_cast<CJMEdit*>(g_JMMng.GetJM(153));
    ASSERT_NE(e, nullptr);
    g_JMNumberEntry->Open(nullptr, "", 0);
    e->SetCaption("");
    ASSERT_EQ(g_JMMng.m_pKeyFocus, e);
    // The expected limit is 200 / 6, which is 33 in integer division.
    EXPECT_EQ(e->m_Limit, 200 / 6);
    const std::string zhong = "\xD6\xD0", wen = "\xCE\xC4";  // 中 文
    Type("a" + zhong + wen);
    EXPECT_EQ(e->Text(), "a" + zhong + wen);
    // The 0x08 byte arrives as a character message and removes both bytes of the last character,
    // leaving 3 bytes.
    Type("\x08");
    EXPECT_EQ(e->Text(), "a" + zhong) << "Backspace takes a whole character";
    // From the end at byte 3, Left steps over both bytes of the character to byte 1, never
    // stopping at byte 2.
    Key(0x25);  // Left
    EXPECT_EQ(e->m_SelStart, 1);
    // Delete at byte 1 removes the whole two-byte character after the caret.
    Key(0x2E);  // Delete
    EXPECT_EQ(e->Text(), "a");
    Type(zhong + wen);
    // Text changes at once, while m_Caption only takes the text in Update.
    e->Update();
    EXPECT_EQ(e->m_Caption, "a" + zhong + wen) << "the caption follows on the next tick";
    // Drawn: glyph ink, then the caret right after the last character.
    CSurface s(640, 480, 1);
    s.FillAll(0);
    g_JMMng.Draw(&s);
    const std::vector<uint16_t> px = Pixels(s);
    // 2 + 6 + 24 puts the caret 32 pixels in from the edit's left edge, past the margin, "a" and
    // the two glyphs as this test measures them.
    const int caretX = e->m_X + 2 + 6 + 24;
    const uint16_t white = g_PixelFormat.FromRgb(255, 255, 255);
    EXPECT_EQ(px[(e->m_Y + 5) * 640 + caretX], white);
    int ink = 0;
    // Only columns from 8 pixels in to just before the caret are counted, so neither "a" nor the
    // caret adds ink.
    for (int y = e->m_Y + 3; y < e->m_Y + 17; ++y)
        for (int x = e->m_X + 8; x < caretX - 1; ++x) ink += px[y * 640 + x] == white;
    EXPECT_GT(ink, 30) << "two Chinese glyphs";

    // Shown again, it is a new, empty edit: the old text neither shows
    // after the next tick nor takes the next key.
    e->Show(0, 0);
    // Hiding and then showing with mode -1 must clear both the text and the caret.
    e->Show(1, -1);
    EXPECT_EQ(e->Text(), "");
    EXPECT_EQ(e->m_SelStart, 0);
    e->Update();
    EXPECT_EQ(e->m_Caption, "");
    Type("7");
    EXPECT_EQ(e->Text(), "7");
}

// Ten thousand random keys go into an 8-byte edit. Seed 7 makes the run repeat exactly.
TEST_F(ControlTest, RandomKeysNeverLeaveASplitCharacter) {
    auto* e = dynamic_cast<CJMEdit*>(g_JMMng.GetJM(153));
    g_JMNumberEntry->Open(nullptr, "", 0);
    e->m_Limit = 8;
    e->SetCaption("");
    plat::SRand(7);
    // These are Left, Right, Home, End and Delete as Windows virtual-key codes.
    const uint32_t keys[] = {0x25, 0x27, 0x24, 0x23, 0x2E};
    for (int i = 0; i < 10000; ++i) {
        const int r = plat::Rand();
        // One draw in five picks one of the keys above. The other draws send bits 3 to 10 as a
        // character byte, which covers ASCII, GBK lead and trail bytes, and control bytes such as
        // backspace.
        if (r % 5 == 0) Key(keys[(r / 5) % 5]);
        else g_JMMng.OnKey(kJMWmChar, static_cast<uint32_t>((r >> 3) & 0xFF), 1, nullptr);
        const std::string& t = e->Text();
        ASSERT_LE(t.size(), 8u);
        // Walk the characters: the caret lies on a boundary, none is split.
        bool caretOk = e->m_SelStart == 0;
        size_t k = 0;
        while (k < t.size()) {
            const bool lead = plat::IsGbkLead(static_cast<unsigned char>(t[k]));
            // A lead byte must have a byte after it, or the text ends in half a character.
            ASSERT_TRUE(!lead || k + 1 < t.size()) << "split character after " << i;
            k += lead ? 2 : 1;
            if (static_cast<int>(k) == e->m_SelStart) caretOk = true;
        }
        ASSERT_TRUE(caretOk) << i;
        // Control bytes such as 0x08 may act on the text, but they must never be stored in it.
        for (unsigned char c : t) ASSERT_TRUE(c >= 0x20) << "no control characters";
    }
}

TEST_F(ControlTest, NumberEntryParsesSaturatingAndOnlyOkCallsTheOwner) {
    Owner owner;
    // Each case opens the entry with 5, puts the typed text into the edit and presses Return. Text
    // that is not wholly a number gives 0, "12a" included. Signs are accepted, and values past the
    // 32-bit range stop at its limits.
    struct Case {
        const char* typed;
        int32_t want;
    } cases[] = {{"abc", 0}, {"-42", -42}, {"+7", 7}, {"99999999999", 2147483647}, {"-99999999999", INT32_MIN},
                 {"12a", 0}, {"", 0}};
    for (const Case& c : cases) {
        g_JMNumberEntry->Open(&owner, "?", 5);
        EXPECT_EQ(g_JMNumberEntry->m_pEdit->Text(), "5");
        g_JMNumberEntry->m_pEdit->SetCaption(c.typed);
        // Return is set down with its held flag clear for the Update. The whole key state is then
        // reset, so the press cannot carry into the next case.
        g_KeyState.m_Keys[plat::VK_RETURN] = 0x80;
        g_KeyState.m_Held[plat::VK_RETURN] = 0;
        g_JMNumberEntry->Update();
        g_KeyState = CKeyState{};
        EXPECT_EQ(g_JMNumberEntry->GetValue(), c.want) << c.typed;
        EXPECT_EQ(g_JMNumberEntry->IsShown(), 0);
    }
    // Seven OKs, one per case, each called OnConfirm once, whatever the parsed value.
    EXPECT_EQ(owner.yes, 7);
    g_JMNumberEntry->Open(&owner, "?", 5);
    g_KeyState.m_Keys[plat::VK_ESCAPE] = 0x80;
    g_JMNumberEntry->Update();
    EXPECT_EQ(g_JMNumberEntry->IsShown(), 0);
    EXPECT_EQ(owner.yes, 7) << "Escape never calls the owner";
    EXPECT_EQ(g_JMNumberEntry->m_pOwner, &owner) << "the owner stays until the next OK";
}

TEST_F(ControlTest, PopupLinesChoicesStylesAndScreenEdges) {
    Owner owner;
    g_JMPopup->Open(&owner, "one\n\ntwo", 320, 240);
    // The blank line between "one" and "two" yields no child. The children are the two text lines
    // with user value -1, then the yes line (1) and the no line (0), taken from UI texts 1 and 0.
    std::vector<std::pair<std::string, int>> lines;
    for (CObjNode* n = g_JMPopup->m_Children.Head(); n; n = n->Next())
        lines.push_back({static_cast<CJMControl*>(n)->m_Caption, static_cast<CJM*>(n)->GetUserValue()});
    const std::string yes = datagen::kDemoUiTexts[1].gbk, no = datagen::kDemoUiTexts[0].gbk;
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, int>>{{"one", -1}, {"two", -1}, {yes, 1}, {no, 0}}));
    // An open popup takes the manager's focus and gives it up when an answer closes it.
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMPopup);
    CSurface s(640, 480, 1);
    s.FillAll(0);
    g_JMPopup->Draw(&s);
    // Clicks: a plain line does nothing, the yes line answers the owner.
    auto clickOn = [&](int index) {
        // This walks to the index-th child and releases the button two pixels inside it, with the
        // fixture cursor moved to the same point.
        CObjNode* n = g_JMPopup->m_Children.Head();
        for (int i = 0; i < index; ++i) n = n->Next();
        CJM* c = static_cast<CJM*>(n);
        Cursor(c->m_X + 2, c->m_Y + 2);
        g_JMPopup->OnLButtonUp(1, c->m_X + 2, c->m_Y + 2);
    };
    clickOn(0);
    EXPECT_EQ(g_JMPopup->IsShown(), 1);
    // Index 2 is the yes line, user value 1; it closes the popup, calls OnConfirm once and clears
    // the focus.
    clickOn(2);
    EXPECT_EQ(g_JMPopup->IsShown(), 0);
    EXPECT_EQ(owner.yes, 1);
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);

    // The red result style with only the "no" line, reset by hiding.
    g_JMPopup->SetChoices(-1, 48, 255, 60, 60);
    g_JMPopup->Open(nullptr, "failed", 320, 240);
    EXPECT_EQ(g_JMPopup->m_Children.GetCount(), 2);
    s.FillAll(0);
    g_JMPopup->Draw(&s);
    const std::vector<uint16_t> px = Pixels(s);
    EXPECT_GT(std::count(px.begin(), px.end(), g_PixelFormat.FromRgb(255, 60, 60)), 10);
    clickOn(1);
    EXPECT_EQ(g_JMPopup->IsShown(), 0);
    g_JMPopup->Open(nullptr, "again", 320, 240);
    EXPECT_EQ(g_JMPopup->m_Children.GetCount(), 3) << "default yes and no again";

    // Opened at a corner: wholly on screen with its frame. The box and its
    // frame show the same pixels as one opened in the middle, moved so the
    // frame ends at the screen's edge, and nothing else is drawn.
    const char* longText = "a long line of text near the edge";
    // The cursor is set to (0, 240) before the reference box opens at (320, 240); its rectangle
    // and pixels are kept for comparison.
    Cursor(0, 240);
    g_JMPopup->Open(nullptr, longText, 320, 240);
    s.FillAll(0);
    g_JMPopup->Draw(&s);
    const CGameRect mid = g_JMPopup->Box();
    const std::vector<uint16_t> midPx = Pixels(s);
    const uint16_t frameColour = g_PixelFormat.FromRgb(220, 180, 60);
    // Frame pixels in the 2-pixel strips where the four edges are drawn:
    // the top edge at the box's top, the bottom one below it, the left and
    // right ones beside it.
    const auto edges = [&](const std::vector<uint16_t>& px, const CGameRect& r) {
        // The top strip lies inside the box's top two rows, and the other three lie outside it.
        // The bottom strip sits below the box, and the side strips sit 2 pixels left and right,
        // reaching 2 rows above and below. Each strip is clipped to the 640 x 480 screen.
        const CGameRect strips[4] = {{r.x, r.y, r.width, 2},
                                     {r.x, r.y + r.height, r.width, 2},
                                     {r.x - 2, r.y - 2, 2, r.height + 4},
                                     {r.x + r.width, r.y - 2, 2, r.height + 4}};
        std::vector<int> n(4, 0);
        for (int i = 0; i < 4; ++i)
            for (int y = std::max(0, strips[i].y); y < std::min(480, strips[i].y + strips[i].height); ++y)
                for (int x = std::max(0, strips[i].x); x < std::min(640, strips[i].x + strips[i].width); ++x)
                    n[i] += px[static_cast<size_t>(y) * 640 + x] == frameColour;
        return n;
    };
    const std::vector<int> midEdges = edges(midPx, mid);
    // The reference frame must show the frame colour on all four strips, so the comparisons below
    // check something.
    for (int i = 0; i < 4; ++i) EXPECT_GT(midEdges[i], 0) << "edge " << i;
    // Top right at (630, 5) puts the box's top at 2, with its frame ending at column 640. Bottom
    // left at (5, 479) puts its left at 2, with its frame ending at row 480.
    const struct {
        const char* name;
        int x, y;
        int wantLeft, wantTop;  // -1: the frame ends at the right or bottom edge
    } corners[] = {{"top right", 630, 5, -1, 2}, {"bottom left", 5, 479, 2, -1}};
    for (const auto& c : corners) {
        SCOPED_TRACE(c.name);
        g_JMPopup->Open(nullptr, longText, c.x, c.y);
        s.FillAll(0);
        g_JMPopup->Draw(&s);
        const std::vector<uint16_t> edgePx = Pixels(s);
        const CGameRect edge = g_JMPopup->Box();
        ASSERT_EQ(edge.width, mid.width);
        ASSERT_EQ(edge.height, mid.height);
        // For -1, the left is 640 - 2 - width, so the 2-pixel right strip covers columns 638 and
        // 639.
        EXPECT_EQ(edge.x, c.wantLeft >= 0 ? c.wantLeft : 640 - 2 - edge.width);
        EXPECT_EQ(edge.y, c.wantTop >= 0 ? c.wantTop : 480 - 2 - edge.height);
        int differing = 0, lit = 0, outside = 0, offScreen = 0;
        // Every pixel of the framed box, including 2 beyond each side, is compared with the same
        // offset in the reference. Pixels off screen are counted separately and must be none.
        for (int y = -2; y < edge.height + 2; ++y)
            for (int x = -2; x < edge.width + 2; ++x) {
                const int ex = edge.x + x, ey = edge.y + y;
                if (ex < 0 || ey < 0 || ex >= 640 || ey >= 480) {
                    ++offScreen;
                    continue;
                }
                const uint16_t a = midPx[static_cast<size_t>(mid.y + y) * 640 + mid.x + x];
                const uint16_t b = edgePx[static_cast<size_t>(ey) * 640 + ex];
                differing += a != b;
                lit += b != 0;
            }
        // Any lit pixel outside the framed box counts against the placement.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inFramedBox = x >= edge.x - 2 && x < edge.x + edge.width + 2 && y >= edge.y - 2 &&
                                         y < edge.y + edge.height + 2;
                outside += !inFramedBox && edgePx[static_cast<size_t>(y) * 640 + x] != 0;
            }
        EXPECT_EQ(offScreen, 0) << "the frame lies on screen";
        EXPECT_EQ(differing, 0) << "no part of the box, its frame or its lines cut off";
        EXPECT_GT(lit, 100) << "the lines were drawn";
        EXPECT_EQ(outside, 0);
        // Each strip must hold as many frame pixels as the reference's, so no edge was dropped or
        // clipped.
        EXPECT_EQ(edges(edgePx, edge), midEdges) << "the frame on all four sides";
        for (CObjNode* n = g_JMPopup->m_Children.Head(); n; n = n->Next()) {
            CJM* l = static_cast<CJM*>(n);
            // Every child line lies inside the frame, 2 pixels from each screen edge.
            EXPECT_GE(l->m_X, 2);
            EXPECT_LE(l->m_X + l->m_Width, 638);
            EXPECT_GE(l->m_Y, 2);
            EXPECT_LE(l->m_Y + l->m_Height, 478);
        }
    }
}

TEST_F(ControlTest, PopupFrameLeavesItsFirstLineClear) {
    // The comparison's shape: a header, a "$W" line and a "$B" figure. The
    // frame's top edge is drawn on the box's top two rows: the first line
    // starts below it with the same 2-pixel gap the side edges keep.
    g_JMPopup->Open(nullptr, "HEADER  Title\n$WLevel: 1\n$BHit +2.00", 320, 200);
    CSurface s(640, 480, 1);
    s.FillAll(0);
    g_JMPopup->Draw(&s);
    const CGameRect box = g_JMPopup->Box();
    const CJM* first = static_cast<const CJM*>(g_JMPopup->m_Children.Head());
    ASSERT_NE(first, nullptr);
    // 2 rows of frame plus the 2-pixel gap put the first line at least 4 rows below the box's top.
    EXPECT_GE(first->m_Y, box.y + 4) << "the first line under the frame's top edge";
    // No text on any edge: within the frame's strips only frame pixels and
    // the black under them.
    const std::vector<uint16_t> px = Pixels(s);
    const uint16_t frameColour = g_PixelFormat.FromRgb(220, 180, 60);
    int onEdges = 0, inside = 0;
    for (int y = box.y - 2; y < box.y + box.height + 2; ++y)
        for (int x = box.x - 2; x < box.x + box.width + 2; ++x) {
            const uint16_t c = px[static_cast<size_t>(y) * 640 + x];
            // Edge pixels are the top two rows inside the box and the strips outside its other
            // sides. Black and frame colour are skipped, so any other colour there is text
            // crossing the frame.
            const bool edge = y < box.y + 2 || y >= box.y + box.height || x < box.x || x >= box.x + box.width;
            if (c == 0 || c == frameColour) continue;
            ++(edge ? onEdges : inside);
        }
    EXPECT_GT(inside, 50) << "the lines are drawn";
    EXPECT_EQ(onEdges, 0);
    g_JMPopup->Show(0, 0);
}

// Lines are checked in order, with the newest at the front of m_Lines.
TEST_F(ControlTest, NoticesSplitSkipRepeatsExpireAndStayBounded) {
    CJMNotice* n = g_JMNotice;
    ASSERT_NE(n, nullptr);
    // "//" splits one message into lines, added so that the last part, B, ends up newest.
    n->SplitAndAddMessage("A//B", 0);
    ASSERT_EQ(n->m_Lines.size(), 2u);
    EXPECT_EQ(n->m_Lines.front().text, "B") << "B newest, drawn lowest";
    // "b" matches the newest line apart from case and is skipped. Passing 1 as the second argument
    // adds "B" anyway.
    n->SplitAndAddMessage("b", 0);
    EXPECT_EQ(n->m_Lines.size(), 2u) << "equals the newest line, case aside";
    n->SplitAndAddMessage("B", 1);
    EXPECT_EQ(n->m_Lines.size(), 3u);
    // After 300 more lines the list stops at kMaxLines, dropping the oldest, and "299" is the
    // newest.
    for (int i = 0; i < 300; ++i) n->SplitAndAddMessage(std::to_string(i).c_str(), 0);
    EXPECT_EQ(n->m_Lines.size(), CJMNotice::kMaxLines);
    EXPECT_EQ(n->m_Lines.front().text, "299");
    n->RemoveAll();
    // Two lines added in the same tick leave at different times: after 280 updates one is left,
    // and the 281st update removes it.
    n->SplitAndAddMessage("x", 0);
    n->SplitAndAddMessage("y", 0);
    for (int t = 0; t < 280; ++t) n->Update();
    EXPECT_EQ(n->m_Lines.size(), 1u) << "one line leaves per tick";
    n->Update();
    EXPECT_TRUE(n->m_Lines.empty());
    // The banner lives 56 ticks however many frames are drawn.
    g_JMHooks.getVersusNames = [](std::string* a, std::string* b) {
        *a = "Wolf";
        *b = "Hero";
        return 1;
    };
    // The banner joins the two names the hook supplies with " VS ".
    n->ShowVersusBanner(1);
    EXPECT_EQ(n->m_Banner, "Wolf VS Hero");
    CSurface s(640, 480, 1);
    // Drawing does not age the banner; only Update does. After 200 draws and 55 updates it
    // remains, and the 56th update clears it.
    for (int f = 0; f < 200; ++f) n->Draw(&s);
    EXPECT_FALSE(n->m_Banner.empty());
    for (int t = 0; t < 55; ++t) n->Update();
    EXPECT_FALSE(n->m_Banner.empty());
    n->Update();
    EXPECT_TRUE(n->m_Banner.empty());
    // When the hook returns 0, no banner is set.
    g_JMHooks.getVersusNames = [](std::string*, std::string*) { return 0; };
    n->ShowVersusBanner(1);
    EXPECT_TRUE(n->m_Banner.empty());
}

TEST_F(ControlTest, MessageLinesLiveOneTickOrFollowTheirRole) {
    CJMMsgList* m = g_JMMsgList;
    ASSERT_NE(m, nullptr);
    // It is static, so the hook, a lambda with no captures, can read it, and the test can switch
    // it between updates.
    static bool roleAlive = true;
    g_JMHooks.getRoleHeadPoint = [](uint16_t, int* x, int* y) {
        *x = 100;
        *y = 50;
        return roleAlive ? 1 : 0;
    };
    m->Show(1, 0);
    // The line passing 1 and 7 as its fourth and fifth arguments follows role 7. The one passing 0
    // and 0 is gone after one Update.
    m->AddMessageLine("once", 10, 10, 0, 0, 0);
    m->AddMessageLine("follow", 10, 10, 1, 7, 0);
    m->Update();
    ASSERT_EQ(m->m_Records.size(), 1u);
    // The following line sits at the head point's x of 100, and at y 54, 4 below the reported 50.
    EXPECT_EQ(m->m_Records.front().x, 100);
    EXPECT_EQ(m->m_Records.front().y, 54);
    m->AddMessageLine("once", 10, 10, 0, 0, 0);
    // Hiding drops the one-tick line just added but keeps the following one.
    m->Show(0, 0);
    EXPECT_EQ(m->m_Records.size(), 1u) << "hiding keeps the following lines";
    // Counting the Update above, 224 updates in all remove the following line by age.
    for (int t = 1; t < 224; ++t) m->Update();
    EXPECT_TRUE(m->m_Records.empty()) << "8 seconds of ticks";
    m->AddMessageLine("follow", 10, 10, 1, 7, 0);
    // Once the hook reports the role gone, the next Update removes its line.
    roleAlive = false;
    m->Update();
    EXPECT_TRUE(m->m_Records.empty()) << "the role is gone";
    roleAlive = true;
    // After 300 lines the list stops at kMaxRecords.
    for (int i = 0; i < 300; ++i) m->AddMessageLine("x", 0, 0, 0, 0, 0);
    EXPECT_EQ(m->m_Records.size(), CJMMsgList::kMaxRecords);
    // The world's hooks reach the panels.
    ASSERT_NE(g_WorldHooks.showNotice, nullptr);
    // The world's showNotice hook puts its text into the notice panel as the newest line.
    g_WorldHooks.showNotice("from the world");
    EXPECT_EQ(g_JMNotice->m_Lines.front().text, "from the world");
}

} // namespace

namespace {

// Skill rows with the columns the description reads (2, 5, 11-13, 20, 21);
// the name comes from the "Skill.ini" definition column 2 names.
TEST_F(ControlTest, SkillDescriptionsReadTheirColumnsAndTheDefinitionsName) {
    // Id 7's name is a text reference, which the descriptions show as demo UI text 2. Id 8's name
    // appears as written.
    const std::vector<datagen::SkillRow> defs = {datagen::SkillRow().ClassWord(7).Name("%48").Id(7),  // UI text 48
                                                 datagen::SkillRow().ClassWord(4).Name("Fire").Id(8)};
    ASSERT_TRUE(datagen::WriteTable(Dir() + "Skill.ini", datagen::RowsOf(defs)));
    g_SkillTable.Load((Dir() + "Skill.ini").c_str());
    ASSERT_EQ(g_SkillTable.GetCount(), 2);
    struct Case {
        const char* name;
        std::vector<std::string> cells;  // columns 2, 5, 11, 12, 13, 20, 21
        int withName;
        std::string want;
    };
    const std::string known = datagen::kDemoUiTexts[2].gbk;
    // The cases cover id 7 with every column, id 7 without its name, id 8 with a level of 1 and
    // empty or zero costs, and id 9, which has no definition. Without the name, no name line and
    // no newline after it appear. Id 8 shows no level or cost lines but keeps the blank line. Id 9
    // leaves only the newline after an empty name.
    const Case cases[] = {
        {"every part", {"7", "2", "5", "0", "128", "3", "3"}, 1,
         // 需要等级, 内力消耗, 攻击范围, 连击: the demo's rows 206, 1, 72 and 207.
         known + "\n\xD0\xE8\xD2\xAA\xB5\xC8\xBC\xB6 3\n" + datagen::kDemoRelationTexts[1] +
             "\n\xC4\xDA\xC1\xA6\xCF\xFB\xBA\xC4 5\n\xB9\xA5\xBB\xF7\xB7\xB6\xCE\xA7 2\n\xC1\xAC\xBB\xF7 3"},
        {"without the name", {"7", "1", "", "9", "63", "3", "2"}, 0, std::string(datagen::kDemoRelationTexts[0]) + "\n\xC5\xAD\xC6\xF8\xCF\xFB\xBA\xC4 9"},  // 怒气消耗
        {"plain name, thresholds not passed", {"8", "", "0", "", "", "1", "3"}, 1, "Fire\n\n\xC1\xAC\xBB\xF7 3"},  // 连击
        {"no definition", {"9", "", "", "", "", "", ""}, 1, "\n"},
    };
    datagen::Table table;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // 22 cells make columns up to 21 exist. Column 0 holds the row index and column 1 a
        // filler; every cell not listed stays empty.
        std::vector<std::string> row(22);
        row[0] = std::to_string(i);
        const int cols[7] = {2, 5, 11, 12, 13, 20, 21};
        for (int k = 0; k < 7; ++k) row[static_cast<size_t>(cols[k])] = cases[i].cells[static_cast<size_t>(k)];
        row[1] = "x";
        table.push_back(row);
    }
    ASSERT_TRUE(datagen::WriteTable(Dir() + "skills.txt", table));
    CTxtTable rows;
    ASSERT_EQ(rows.Load((Dir() + "skills.txt").c_str(), 0, 0, 1), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The string is preset, so the check shows that the result replaces its contents instead
        // of appending to them.
        std::string out = "stale";
        BuildSkillDescription(rows.GetRow(static_cast<int>(i)), &out, cases[i].withName);
        EXPECT_EQ(out, cases[i].want);
    }
    std::string out = "stale";
    // A null reference formats to an empty string, replacing "stale".
    FormatTextRef(&out, nullptr);
    EXPECT_EQ(out, "");
    // The definitions are cleared so that other tests do not see them.
    g_SkillTable.Clear();
}

} // namespace
