/*
 * Tests the emulated Windows-style key state that plat keeps globally, which is why the fixture
 * resets it before and after each test. SetKeyDown feeds presses, which are read through four
 * views. GetKeyboardState gives bytes with 0x80 for down and 0x01 for a toggle flipped on each
 * fresh press. GetAsyncKeyState gives 0x8000 for down and 0x0001 for pressed since the last query.
 * PollButton and PollKeyboardState latch presses between their own calls, so a quick tap is seen
 * once, and one view consuming its latch leaves the others' latches untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/input.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ResetInput(); }
    void TearDown() override { plat::ResetInput(); }
    // Reads one key's byte from a full 256-entry snapshot.
    static uint8_t StateByte(int vk) {
        uint8_t keys[256];
        plat::GetKeyboardState(keys);
        return keys[vk];
    }
};

TEST_F(InputTest, StateByteHasDownAndToggleBits) {
    EXPECT_EQ(StateByte('A'), 0);
    plat::SetKeyDown('A', true);
    EXPECT_EQ(StateByte('A'), 0x81);
    // A second down without an up is not a new press, so the toggle does not flip.
    plat::SetKeyDown('A', true);  // auto-repeat keeps the toggle
    EXPECT_EQ(StateByte('A'), 0x81);
    plat::SetKeyDown('A', false);
    EXPECT_EQ(StateByte('A'), 0x01);
    plat::SetKeyDown('A', true);
    plat::SetKeyDown('A', false);
    // The second full press flips the toggle back off, giving 0.
    EXPECT_EQ(StateByte('A'), 0x00);
}

TEST_F(InputTest, AsyncQueryReportsPressSinceLastAskedOnce) {
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    // Went down and up between two queries: not down, but pressed.
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_LBUTTON) & 0xFFFF, 0x0001);
    // The previous query consumed the press.
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_LBUTTON), 0);
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    // Down and newly pressed gives 0x8001; asked again, only down remains (0x8000).
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_LBUTTON) & 0xFFFF, 0x8001);
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_LBUTTON) & 0xFFFF, 0x8000);
    // Key codes outside 0 to 255 read as 0.
    EXPECT_EQ(plat::GetAsyncKeyState(-1), 0);
    EXPECT_EQ(plat::GetAsyncKeyState(256), 0);
}

TEST_F(InputTest, APollOnceATickSeesAClickThatCameAndWentBetweenTwoPolls) {
    EXPECT_FALSE(plat::PollButton(plat::VK_LBUTTON));
    // Down and up between two polls: down once, then up.
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    EXPECT_TRUE(plat::PollButton(plat::VK_LBUTTON));
    EXPECT_FALSE(plat::PollButton(plat::VK_LBUTTON));
    // Held: down on every poll; let go: up on the next.
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    EXPECT_TRUE(plat::PollButton(plat::VK_LBUTTON));
    EXPECT_TRUE(plat::PollButton(plat::VK_LBUTTON));
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    EXPECT_FALSE(plat::PollButton(plat::VK_LBUTTON));
    // The asynchronous query does not take the poll's press away, nor the
    // poll the query's.
    plat::SetKeyDown(plat::VK_RBUTTON, true);
    plat::SetKeyDown(plat::VK_RBUTTON, false);
    // Each view keeps its own latch: the query's read leaves the poll's press, and the poll's read
    // leaves the next query's press.
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_RBUTTON) & 0xFFFF, 0x0001);
    EXPECT_TRUE(plat::PollButton(plat::VK_RBUTTON));
    plat::SetKeyDown(plat::VK_RBUTTON, true);
    plat::SetKeyDown(plat::VK_RBUTTON, false);
    EXPECT_TRUE(plat::PollButton(plat::VK_RBUTTON));
    EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_RBUTTON) & 0xFFFF, 0x0001);
    EXPECT_FALSE(plat::PollButton(-1));
    EXPECT_FALSE(plat::PollButton(256));
}

TEST_F(InputTest, TheKeyboardPollSeesAKeyTappedBetweenTwoPollsOnceAndLeavesTheButtonsPoll) {
    uint8_t keys[256];
    plat::SetKeyDown(plat::VK_ESCAPE, true);
    plat::SetKeyDown(plat::VK_ESCAPE, false);
    plat::SetKeyDown(plat::VK_LBUTTON, true);
    plat::SetKeyDown(plat::VK_LBUTTON, false);
    plat::GetKeyboardState(keys);
    // GetKeyboardState shows the current state only, so a tap that already ended reads up.
    EXPECT_EQ(keys[plat::VK_ESCAPE] & 0x80, 0) << "the plain state is up";
    plat::PollKeyboardState(keys);
    // The keyboard poll reports the tap as down once (0x80), plus the toggle the press flipped.
    EXPECT_EQ(keys[plat::VK_ESCAPE], 0x81) << "down once, its toggle kept";
    plat::PollKeyboardState(keys);
    EXPECT_EQ(keys[plat::VK_ESCAPE], 0x01);
    // Held: down on every poll.
    plat::SetKeyDown('B', true);
    for (int i = 0; i < 2; ++i) {
        plat::PollKeyboardState(keys);
        EXPECT_EQ(keys[static_cast<unsigned char>('B')] & 0x80, 0x80);
    }
    // The keyboard polls leave the button's own latched click in place.
    EXPECT_TRUE(plat::PollButton(plat::VK_LBUTTON)) << "the button's own poll keeps its click";
}

TEST_F(InputTest, EitherSideDrivesTheNeutralModifier) {
    plat::SetKeyDown(plat::VK_LSHIFT, true);
    plat::SetKeyDown(plat::VK_RSHIFT, true);
    // VK_SHIFT reads down while either side is down, until both are released.
    EXPECT_TRUE(StateByte(plat::VK_SHIFT) & 0x80);
    plat::SetKeyDown(plat::VK_LSHIFT, false);
    EXPECT_TRUE(StateByte(plat::VK_SHIFT) & 0x80) << "right shift still held";
    plat::SetKeyDown(plat::VK_RSHIFT, false);
    EXPECT_FALSE(StateByte(plat::VK_SHIFT) & 0x80);
    plat::SetKeyDown(plat::VK_RMENU, true);
    EXPECT_TRUE(StateByte(plat::VK_MENU) & 0x80);
    EXPECT_FALSE(StateByte(plat::VK_CONTROL) & 0x80);
}

TEST_F(InputTest, CursorPosition) {
    plat::SetCursorPos(320, -5);
    plat::Point p;
    ASSERT_TRUE(plat::GetCursorPos(&p));
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, -5);
    // A null output pointer fails instead of writing.
    EXPECT_FALSE(plat::GetCursorPos(nullptr));
}

} // namespace
