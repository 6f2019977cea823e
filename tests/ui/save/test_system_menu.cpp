// The system menu: Escape opens and closes it over the game, resume and
// settings, and "save and quit", which leaves for the title only once the
// save is written; a failed save keeps the game going with a pop-up and a
// log line.
#include "save_ui_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"
#include "save_role.h"

using namespace saveui;

namespace system_menu_test {

// Panel ids that the tests pass to Shown, GetJM and ClickOn for the menu and the three buttons
// they press.
constexpr int kMenu = 45, kResume = 46, kSaveQuit = 48, kSettings = 49;

class SystemMenuTest : public SaveUiTest {
protected:
    void SetUp() override {
        SaveUiTest::SetUp();
        // Naming the save fixes the files checked later: SavePath("hero.sav") and "hero.00" plus
        // the slot number.
        g_SaveMgr.m_SaveName = "hero";
        // Every case starts with a role for the save; the failure test sets it to nullptr for one
        // case.
        calls_.role = role_.Role();
        ASSERT_TRUE(Shown(3)) << "the HUD is up in the game";
    }
    void TearDown() override {
        // Disarms any file fault left by the failure test, even when one of its assertions ended
        // it early.
        plat::SetFileFaultPoint(0);
        std::error_code ec;
        // The read-only case leaves Save at 0555, so owner permissions are added back before the
        // base TearDown; the error code keeps a missing folder from throwing.
        std::filesystem::permissions(Dir() + "Save", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        SaveUiTest::TearDown();
    }
    SaveRole role_;
};

TEST_F(SystemMenuTest, EscapeOpensAndClosesTheMenuAndItsButtonsResumeOrOpenTheSettings) {
    PressEscape();
    ASSERT_TRUE(Shown(kMenu));
    EXPECT_EQ(g_JMMng.m_pFocus, g_JMMng.GetJM(kMenu));
    // g_Paused logs each pause call: opening the menu appends 1 and closing it appends 0, giving
    // {1, 0} after two presses.
    EXPECT_EQ(uitest::g_Paused, std::vector<int>{1});
    PressEscape();
    EXPECT_FALSE(Shown(kMenu));
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    EXPECT_EQ(uitest::g_Paused, (std::vector<int>{1, 0}));

    PressEscape();
    ClickOn(kResume);
    EXPECT_FALSE(Shown(kMenu));
    PressEscape();
    ClickOn(kSettings);
    EXPECT_FALSE(Shown(kMenu));
    EXPECT_TRUE(Shown(170));
    // Resume and Settings only hide the menu; neither asks for a state.
    EXPECT_TRUE(calls_.states.empty());
}

TEST_F(SystemMenuTest, HoveringLightsTheButtonUnderTheCursorOnly) {
    PressEscape();
    auto* resume = dynamic_cast<CJMButton*>(g_JMMng.GetJM(kResume));
    auto* quit = dynamic_cast<CJMButton*>(g_JMMng.GetJM(kSaveQuit));
    ASSERT_TRUE(resume && quit);
    // Cursor places the pointer and OnMouseMove delivers the move; five pixels in from a button's
    // corner lands inside it.
    Cursor(resume->m_X + 5, resume->m_Y + 5);
    g_JMMng.OnMouseMove(0, resume->m_X + 5, resume->m_Y + 5);
    EXPECT_TRUE(resume->m_pHighlight);
    Cursor(quit->m_X + 5, quit->m_Y + 5);
    g_JMMng.OnMouseMove(0, quit->m_X + 5, quit->m_Y + 5);
    EXPECT_FALSE(resume->m_pHighlight);
    EXPECT_TRUE(quit->m_pHighlight);
}

TEST_F(SystemMenuTest, SaveAndQuitWritesTheSaveThenAsksForTheTitle) {
    PressEscape();
    ClickOn(kSaveQuit);
    // Exactly one state request is made, and only after both files below exist.
    EXPECT_EQ(calls_.states, std::vector<int>{2});
    EXPECT_TRUE(Exists(SavePath("hero.sav")));
    // The second file's suffix is "00" followed by the slot, so slot 3 gives "hero.003".
    EXPECT_TRUE(Exists(SavePath("hero.00" + std::to_string(g_SaveMgr.m_Slot))));
    EXPECT_FALSE(Shown(85));
}

TEST_F(SystemMenuTest, AFailedSaveShowsWhyAndTheGameGoesOn) {
    enum How { kNoRole, kSaveIsAFile, kWriteFails, kReadOnly };
    // Each case starts again without Save or BugLog.ini and with fresh calls_, so one case's files
    // or state requests cannot satisfy the next.
    for (How how : {kNoRole, kSaveIsAFile, kWriteFails, kReadOnly}) {
        SCOPED_TRACE(how);
        if (how == kReadOnly && geteuid() == 0) continue;  // root writes anywhere
        std::filesystem::remove_all(Dir() + "Save");
        std::filesystem::remove(Dir() + "BugLog.ini");
        calls_ = Calls{};
        calls_.role = how == kNoRole ? nullptr : role_.Role();
        if (how == kSaveIsAFile) {
            // A plain file takes the folder's name, so the folder cannot be created there.
            ASSERT_TRUE(WriteBytes(Dir() + "Save", "not a folder"));
        }
        // Arms the platform fault hook at point 1 so that a file operation fails.
        if (how == kWriteFails) plat::SetFileFaultPoint(1, plat::FileFault::Fail);
        if (how == kReadOnly) {
            std::filesystem::create_directories(Dir() + "Save");
            ::chmod((Dir() + "Save").c_str(), 0555);
        }
        PressEscape();
        ClickOn(kSaveQuit);
        // Disarmed right after the click, so the checks below run without the fault.
        plat::SetFileFaultPoint(0);
        EXPECT_TRUE(calls_.states.empty()) << "no title: the game goes on";
        EXPECT_FALSE(Shown(kMenu));
        ASSERT_TRUE(Shown(85));
        const std::vector<std::string> lines = PopupLines();
        // The first line names the failure and the last is the single answer, UiText(48).
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], UiText(kTextSaveFailed));
        EXPECT_EQ(lines.back(), UiText(48)) << "one answer";
        EXPECT_NE(Log().find("CJMSystemMenu: save failed: "), std::string::npos);
        EXPECT_FALSE(Exists(SavePath("hero.sav")));
        // Answering the pop-up must close it, release the focus and unpause, which the last entry
        // of g_Paused shows.
        AnswerPopup(UiText(48));
        EXPECT_FALSE(Shown(85));
        EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
        EXPECT_EQ(uitest::g_Paused.back(), 0) << "play resumes";
        std::error_code ec;
        // Write permission comes back first, because remove_all cannot empty a 0555 folder for a
        // non-root user.
        std::filesystem::permissions(Dir() + "Save", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Dir() + "Save");
    }
}

} // namespace system_menu_test
