// The attribute sheet on the running demo game: its rows, the states that
// halve them, what it draws without a client, and how it opens and closes.
#include "char_fixture.h"

#include "client/painter.h"
#include "ui/character/jm_attrib_sheet.h"
#include "ui/framework/jm_dialogs.h"

namespace chartest {
namespace {

using AttribSheetTest = CharPanelTest;

// Each row is read through RowValue with the live role and record, so the expected strings are
// built from the same getters the sheet uses.
TEST_F(AttribSheetTest, RowsShowTheRecordAndRoleAndStatesHalveTowardZero) {
    record->m_Level = 7;
    EXPECT_EQ(CJMAttribSheet::RowValue(1, role, record), "7");
    EXPECT_EQ(CJMAttribSheet::RowValue(2, role, record),
              std::to_string(static_cast<int>(role->m_Hp)) + "/" + std::to_string(role->GetMaxHP()));
    EXPECT_EQ(CJMAttribSheet::RowValue(6, role, record),
              std::to_string(role->GetExp()) + "/" + std::to_string(role->GetNextLevelExp()));
    // Row 7 reads the role, so with a null role it comes back as an empty string.
    EXPECT_EQ(CJMAttribSheet::RowValue(7, nullptr, record), "");

    struct Case {
        const char* name;
        int row, state;
        float* base;
        float value;
    };
    // Run speed's base is an int32 on the record, so its cases point at this local float only as a
    // marker and the loop writes m_BaseSP itself.
    float sp = 0;
    const Case cases[] = {
        {"attack, odd", 7, 64, &record->m_BaseAP, 13.0f}, {"attack, below zero", 7, 64, &record->m_BaseAP, -13.0f},
        {"defence, odd", 8, 63, &record->m_BaseDP, 9.0f}, {"run speed 9", 10, 62, &sp, 9.0f},
        {"run speed 1 stays 1", 10, 62, &sp, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.base == &sp)
            record->m_BaseSP = static_cast<int32_t>(c.value);
        else
            *c.base = c.value;
        const int plain = c.row == 7 ? role->GetAP() : c.row == 8 ? role->GetDP() : role->GetRunSpeed();
        // State cleared first, so `plain` and this reading are the unhalved value.
        role->CActor::SetState(c.state, 0);
        EXPECT_EQ(CJMAttribSheet::RowValue(c.row, role, record), std::to_string(plain));
        role->CActor::SetState(c.state, 1);
        // Worked cases: 13 gives 6, -13 gives -6 (not -7), 9 gives 4, and run speed 1 gives 0,
        // which is raised to 1.
        const int half = c.row == 10 ? std::max(1, plain / 2) : plain / 2;  // int division: toward zero
        EXPECT_EQ(CJMAttribSheet::RowValue(c.row, role, record), std::to_string(half));
        // Cleared again so the next case starts from a plain reading.
        role->CActor::SetState(c.state, 0);
    }
    // The run speed really was 1 for the last case.
    EXPECT_EQ(role->GetRunSpeed(), 1);
}

TEST_F(AttribSheetTest, WithoutAClientOnlyThePictureAndTheChildrenAreDrawn) {
    g_JMAttribSheet->Show(1, 0);
    Clear();
    g_JMAttribSheet->DrawPicture(surface.get());
    g_JMAttribSheet->DrawChildren(surface.get());
    // Reference image: only the sheet's picture and children, with no rows.
    const std::vector<uint16_t> bare = Pixels();
    Clear();
    g_JMAttribSheet->Draw(surface.get());
    Dump("sheet");
    EXPECT_NE(Pixels(), bare) << "with the client the rows are drawn";
    CClient* client = g_Client;
    g_Client = nullptr;
    Clear();
    g_JMAttribSheet->Draw(surface.get());
    // The client is put back before the check, so the rest of the test and the fixture's teardown
    // run with it.
    g_Client = client;
    EXPECT_EQ(Pixels(), bare);
}

TEST_F(AttribSheetTest, OpeningMovesTheFocusAndHidesThePageEscapeAndCloseHideIt) {
    CPainter* painter = g_Client->m_pViewPort;
    ASSERT_NE(painter, nullptr);
    g_JMCharPage->Show(1, 0);
    g_JMAttribSheet->Show(1, 0);
    // Opening the sheet hides the character page and puts the painter in focus mode 1.
    EXPECT_FALSE(g_JMCharPage->m_Shown);
    EXPECT_EQ(painter->m_FocusMode, 1);

    // Escape while the accessory window is open leaves the sheet to it.
    CJM* accessory = g_JMMng.GetJM(91);
    ASSERT_NE(accessory, nullptr);
    accessory->Show(1, 0);
    // Key copies the old state to m_Held, so this press reads as newly down on the next Update.
    Key(plat::VK_ESCAPE, true);
    g_JMMng.Update();
    EXPECT_TRUE(g_JMAttribSheet->m_Shown);
    accessory->Show(0, 0);
    // Released and updated so the next Escape press counts as new.
    Key(plat::VK_ESCAPE, false);
    g_JMMng.Update();

    Key(plat::VK_ESCAPE, true);
    g_JMMng.Update();
    EXPECT_FALSE(g_JMAttribSheet->m_Shown);
    EXPECT_EQ(painter->m_FocusMode, 0);
    EXPECT_FALSE(g_JMMng.GetJM(45)->m_Shown) << "the press closed the sheet, not opened the system menu";

    // The close button.
    g_JMAttribSheet->Show(1, 0);
    CJM* close = g_JMMng.GetJM(93);
    ASSERT_NE(close, nullptr);
    Cursor(close->m_X + 5, close->m_Y + 5);
    // The move comes before the release, at the same point 5 pixels inside the close button.
    g_JMAttribSheet->OnMouseMove(0, close->m_X + 5, close->m_Y + 5);
    g_JMAttribSheet->OnLButtonUp(0, close->m_X + 5, close->m_Y + 5);
    EXPECT_FALSE(g_JMAttribSheet->m_Shown);
}

}  // namespace
}  // namespace chartest
