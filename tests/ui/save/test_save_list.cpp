// The load-game list: the folder's summaries in folder order, four a page,
// selection and the double click in logic ticks, loading, deleting exactly
// one save's five files after the pop-up asks, and the previews.
#include "save_ui_fixture.h"

#include "core/frame_globals.h"
#include "datagen/demo_role_sprite.h"
#include "datagen/image_encoder.h"
#include "gfx/res_lib.h"
#include "gfx/role_sprite.h"

using namespace saveui;

namespace save_list_test {

// These are the manager ids of the list's buttons.
constexpr int kLoad = 150, kDelete = 149, kBack = 151, kPageUp = 162, kPageDown = 163;

using SaveListTest = SaveUiTest;

// The loop runs once with no Save folder and once with an empty one. The buttons and two row
// clicks, a would-be double click, must request nothing, open no pop-up and leave the list shown,
// and Draw must cope with no entries.
TEST_F(SaveListTest, AnEmptyOrMissingFolderListsNothingAndLoadAndDeleteDoNothing) {
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder);
        if (folder) std::filesystem::create_directories(Dir() + "Save");
        list_->Show(1, 0);
        EXPECT_EQ(list_->EntryCount(), 0);
        ClickOn(kLoad);
        ClickOn(kDelete);
        ClickRow(0);
        ClickRow(0);
        ClickOn(kPageDown);
        EXPECT_TRUE(calls_.states.empty());
        EXPECT_TRUE(calls_.toLoad.empty());
        EXPECT_FALSE(Shown(85)) << "nothing to delete, nothing asked";
        EXPECT_TRUE(list_->IsShown());
        g_JMMng.Draw(screen_.get());
        list_->Show(0, 0);
    }
}

TEST_F(SaveListTest, SixSavesPageToEntriesFourAndFiveAndNoFurther) {
    // The saves are written in shuffled order, yet the first page is expected to read s0 to s3.
    for (const char* n : {"s3", "s0", "s5", "s1", "s4", "s2"}) WriteSave(n);
    list_->Show(1, 0);
    EXPECT_EQ(Page(), (std::vector<std::string>{"s0", "s1", "s2", "s3"}));
    const struct {
        int button;
        int first;
    } steps[] = {{kPageDown, 4}, {kPageDown, 4}, {kPageUp, 0}, {kPageUp, 0}, {kPageDown, 4}};
    for (const auto& s : steps) {
        ClickOn(s.button);
        EXPECT_EQ(list_->m_First, s.first) << s.button;
    }
    EXPECT_EQ(Page(), (std::vector<std::string>{"s4", "s5"}));
    ASSERT_NE(list_->Selection(), nullptr);
    EXPECT_EQ(list_->Selection()->m_SaveName, "s4") << "a new page selects its first row";
    // Reopened, the list starts on its first page again.
    list_->Show(0, 0);
    // Hiding the list frees its entries, and reopening it rebuilds them from the first page.
    EXPECT_EQ(list_->EntryCount(), 0) << "hidden, the entries are freed";
    list_->Show(1, 0);
    EXPECT_EQ(list_->m_First, 0);
}

TEST_F(SaveListTest, DeleteAsksThenRemovesExactlyTheFiveFilesOfThatSave) {
    WriteSave("abc");
    WriteSave("abcd");
    WriteSave("ab[c]*");  // glob characters: left out of the list, never matched
    // These decoys share the prefix, add to the extension or differ in case and length; none of
    // them is one of the save's five files.
    for (const char* other : {"abc.txt", "abc.004", "abc.sav.old", "ABCx.000"}) ASSERT_TRUE(WriteBytes(SavePath(other), "x"));
    std::filesystem::create_directories(Dir() + "Save/sub");
    // A same-named slot file in a subfolder must also survive.
    ASSERT_TRUE(WriteBytes(SavePath("sub/abc.000"), "x"));
    // A name that the path translation would take out of the folder.
    ASSERT_TRUE(WriteBytes(SavePath("..\\abc.sav"), datagen::BuildSaveSummary({})));

    list_->Show(1, 0);
    EXPECT_EQ(Page(), (std::vector<std::string>{"abc", "abcd"}));
    ClickRow(0);
    ClickOn(kDelete);
    ASSERT_TRUE(Shown(85));
    ASSERT_FALSE(PopupLines().empty());
    EXPECT_EQ(PopupLines()[0], UiText(317));
    AnswerPopup(UiText(11));  // no
    EXPECT_TRUE(Exists(SavePath("abc.sav")));
    EXPECT_EQ(list_->EntryCount(), 2);

    ClickOn(kDelete);
    AnswerPopup(UiText(22));  // yes
    // Yes (22) removes exactly .sav and .000 to .003 of abc. Every decoy, abcd and the two
    // unlisted saves remain.
    for (const char* gone : {"abc.sav", "abc.000", "abc.001", "abc.002", "abc.003"})
        EXPECT_FALSE(Exists(SavePath(gone))) << gone;
    for (const char* kept : {"abcd.sav", "abcd.000", "abcd.001", "abcd.002", "abcd.003", "abc.txt", "abc.004",
                             "abc.sav.old", "ABCx.000", "sub/abc.000", "..\\abc.sav", "ab[c]*.sav", "ab[c]*.000"})
        EXPECT_TRUE(Exists(SavePath(kept))) << kept;
    // Afterwards the list holds only abcd, and abcd is selected.
    EXPECT_EQ(Page(), std::vector<std::string>{"abcd"});
    ASSERT_NE(list_->Selection(), nullptr);
    EXPECT_EQ(list_->Selection()->m_SaveName, "abcd");
    // The ..\abc.sav name must not have reached a file in the parent folder.
    EXPECT_TRUE(Exists(Dir() + "abc.sav") == false);
}

TEST_F(SaveListTest, AGbkNameWhoseTrailByteIsABackslashIsListedAndDeletedWhole) {
    const std::string name = "\x95\x5C";  // 昞: its trail byte is '\\'
    WriteSave(name);
    WriteSave("x");
    list_->Show(1, 0);
    EXPECT_EQ(Page(), (std::vector<std::string>{"x", name}));
    ClickRow(1);
    // Load must pass the two-byte name through unchanged. DeleteSaveFiles is then called directly
    // and must report all 5 files removed.
    ClickOn(kLoad);
    EXPECT_EQ(calls_.toLoad, std::vector<std::string>{name});
    EXPECT_EQ(DeleteSaveFiles(g_SaveMgr.GetSaveDir(), name), 5);
    EXPECT_FALSE(Exists(SavePath(name + ".sav")));
    EXPECT_TRUE(Exists(SavePath("x.sav")));
}

// The second press loads only when its tick is less than 4 after the first. Gaps 0, 1 and 3 load
// b, request state 3 and hide the list; gaps 4, 5 and 40 leave it open. The load happens on the
// press, before any release.
TEST_F(SaveListTest, ADoubleClickIsTwoRowClicksWithinFourTicks) {
    EXPECT_EQ(g_DoubleClickTicks, 4);
    for (int gap : {0, 1, 3, 4, 5, 40}) {
        SCOPED_TRACE(gap);
        WriteSave("a");
        WriteSave("b");
        calls_ = Calls{};
        list_->Show(1, 0);
        // The first click is at tick 1000, so the second lands at 1000 + gap.
        tick_ = 1000;
        ClickRow(1);
        EXPECT_EQ(list_->m_SelRow, 1);
        tick_ = 1000 + gap;
        const CGameRect rc = list_->RowRect(1);
        Cursor(rc.x + 5, rc.y + 5);
        g_JMMng.OnLButtonDown(1, rc.x + 5, rc.y + 5);
        if (gap < 4) {
            EXPECT_EQ(calls_.toLoad, std::vector<std::string>{"b"});
            EXPECT_EQ(calls_.states, std::vector<int>{3});
            EXPECT_FALSE(list_->IsShown());
        } else {
            EXPECT_TRUE(calls_.toLoad.empty());
            EXPECT_TRUE(list_->IsShown());
        }
        g_JMMng.OnLButtonUp(1, rc.x + 5, rc.y + 5);
        list_->Show(0, 0);
    }
    // The first click after opening is never the second of a pair.
    list_->Show(1, 0);
    // At tick 0, right after opening, a single row click must not load anything.
    calls_ = Calls{};
    tick_ = 0;
    ClickRow(0);
    EXPECT_TRUE(calls_.toLoad.empty());
}

TEST_F(SaveListTest, LoadTakesTheSelectionUnlessItsSummaryVanished) {
    WriteSave("one");
    WriteSave("two");
    list_->Show(1, 0);
    ClickRow(1);
    std::filesystem::remove(SavePath("two.sav"));
    // Load checks the selected summary again. With two.sav gone it does nothing and the list stays
    // open.
    ClickOn(kLoad);
    EXPECT_TRUE(calls_.toLoad.empty());
    EXPECT_TRUE(list_->IsShown());
    ClickRow(0);
    // Loading one requests state 3, hides the list and leaves the title hidden.
    ClickOn(kLoad);
    EXPECT_EQ(calls_.toLoad, std::vector<std::string>{"one"});
    EXPECT_EQ(calls_.states, std::vector<int>{3});
    EXPECT_FALSE(list_->IsShown());
    EXPECT_FALSE(Shown(25));
}

TEST_F(SaveListTest, UnreadableSummariesAreLeftOutAndRowsShowTheRest) {
    WriteSave("good", datagen::SaveSummary{});
    datagen::SaveSummary bad;
    bad.version = "1.4";
    WriteSave("old", bad);
    // The cut summary is built with damage parameters (true, Cut, 9) and is not readable.
    ASSERT_TRUE(WriteBytes(SavePath("cut.sav"), datagen::BuildSaveSummary({}, {true, datagen::SaveDamage::Cut, 9})));
    // A folder named like a summary must also be skipped. Only good is expected to list, and Draw
    // must cope with the others.
    std::filesystem::create_directories(Dir() + "Save/dir.sav");
    list_->Show(1, 0);
    EXPECT_EQ(Page(), std::vector<std::string>{"good"});
    g_JMMng.Draw(screen_.get());
}

TEST_F(SaveListTest, EscapeAndBackReturnToTheTitle) {
    // Round 0 uses Escape and round 1 the Back button. Both hide the list and show the title (25),
    // and ShowAll(0) resets all panels between rounds.
    for (int how = 0; how < 2; ++how) {
        list_->Show(1, 0);
        if (how == 0) PressEscape();
        else ClickOn(kBack);
        EXPECT_FALSE(list_->IsShown()) << how;
        EXPECT_TRUE(Shown(25)) << how;
        g_JMMng.ShowAll(0);
    }
}

TEST(SavePreviewList, APartImageNameOfAnyVariantGivesEachMainPartThatVariantOrItsFirst) {
    using Parts = std::vector<std::vector<std::string>>;
    const Parts three = {{"001", "901"}, {"001", "901"}, {"001", "901"}};
    // The demo hero's parts: body, head, weapon.
    const Parts hero = {{"001", "002"}, {"001", "002"}, {"001", "002", "003"}};
    const struct {
        const char* file;
        Parts parts;
        const char* list;
    } cases[] = {
        {"901_001_001", three, "901*901*901"},
        {"001_001_017", {{"001"}}, "001"},
        // A summary names the role: parts without that variant show their first.
        {"HERO_001_001", hero, "001*001*001"},
        {"Hero_001_001", hero, "001*001*001"},
        {"901_001_001", {{"002", "901"}, {"002"}}, "901*002"},
        {"Hero_001_1000", hero, "001*001*001"},
        // Not a part image name.
        {"901_002_001", three, ""},
        {"901_001_01x", three, ""},
        {"901_001_01", three, ""},
        {"90_1001_001", three, ""},
        {"_001_001", three, ""},
        {"", three, ""},
        {"9*1_001_001", three, ""},
        // No template, a part without variants, a variant the list cannot carry.
        {"901_001_001", {}, ""},
        {"901_001_001", {{"001"}, {}}, ""},
        {"901_001_001", {{"LONG"}}, ""},
    };
    // By these cases, the name must be <variant>_001_ followed by at least three digits. Each part
    // gets that variant if it has it, else its first, joined with '*'. For example, 901 over
    // {{002, 901}, {002}} gives 901*002.
    for (const auto& c : cases) EXPECT_EQ(PreviewVariantList(c.file, c.parts), c.list) << c.file;
}

TEST_F(SaveListTest, PreviewsDrawForPartImageNamesAndOtherEntriesStillList) {
    datagen::SaveSummary s;
    s.sprite = "HERO";
    s.partFile = "001_001_001";
    // a_hero uses sprite HERO with part name 001_001_001, and b_named uses HERO_001_001. c_nobody
    // names sprite NOBODY, whose preview is expected to be missing.
    WriteSave("a_hero", s);
    s.partFile = "HERO_001_001";
    WriteSave("b_named", s);
    s.sprite = "NOBODY";
    s.partFile = "001_001_001";
    WriteSave("c_nobody", s);
    plat::ClearDebugCapture();
    list_->Show(1, 0);
    ASSERT_EQ(list_->EntryCount(), 3);
    EXPECT_NE(list_->Entry(0)->m_pPreview, nullptr);
    EXPECT_NE(list_->Entry(1)->m_pPreview, nullptr);
    EXPECT_EQ(list_->Entry(2)->m_pPreview, nullptr);
    EXPECT_EQ(Captured().find("b_named has no preview"), std::string::npos) << Captured();
    EXPECT_NE(Captured().find("c_nobody has no preview"), std::string::npos) << Captured();

    // The list is updated five times, then drawn on a black screen.
    for (int i = 0; i < 5; ++i) g_JMMng.Update();
    screen_->FillAll(0);
    g_JMMng.Draw(screen_.get());
    const std::vector<uint16_t> px = Pixels(*screen_);
    // The hero's shaded blue tunic (565: blue high, red and green low).
    const auto count = [&](int r) {
        const CGameRect rc = list_->RowRect(r);
        int n = 0;
        // This scans a 40×60 patch above each row's bottom edge, from x 20 to 59.
        for (int y = rc.y + rc.height - 60; y < rc.y + rc.height; ++y)
            for (int x = rc.x + 20; x < rc.x + 60; ++x) {
                const uint16_t p = px[static_cast<size_t>(y) * screen_->m_Width + x];
                // The 5-bit red and blue are shifted up by 3 and the 6-bit green by 2. For
                // example, 0x001F gives red 0, green 0 and blue 248, which counts.
                const int red = (p >> 11) << 3, green = ((p >> 5) & 63) << 2, blue = (p & 31) << 3;
                n += blue > 150 && red < 100 && green < 120;
            }
        return n;
    };
    // Rows 0 and 1 each need more than 20 blue pixels; row 2 has no preview and must have none.
    EXPECT_GT(count(0), 20) << "the hero's tunic in row 0";
    EXPECT_GT(count(1), 20) << "and in row 1, named as a summary names it";
    EXPECT_EQ(count(2), 0);
}

} // namespace save_list_test
