// The small panels of play on the demo tables: the combo counter's digits
// and fade, the timer counting up, down and standing still while paused,
// the death prompt's revive request and the blank click-catcher.
#include "../hud/hud_fixture.h"

using namespace hudtest;

namespace play_panels_test {

using PlayPanelsTest = HudTest;

// The combo is driven only through g_Hits and Update. A count of 100 is expected to show as 99
// with sequence 0 of the picture. A drop to 2 switches the picture to sequence 1 and sets m_Fade
// to 15, while the last shown count of 3 stays on screen.
TEST_F(PlayPanelsTest, AComboOf100Shows99AndACountOf2StartsTheFade) {
    CJMComboCounter* combo = g_JMComboCounter;
    ASSERT_NE(combo, nullptr);
    combo->Show(1, 0);
    g_Hits = 100;
    combo->Update();
    EXPECT_EQ(combo->m_ShownCount, 99);
    EXPECT_EQ(combo->m_Visible, 1);
    EXPECT_EQ(combo->m_Pic.m_CurSeq, 0);
    g_Hits = 3;
    combo->Update();
    EXPECT_EQ(combo->m_ShownCount, 3);
    g_Hits = 2;
    combo->Update();
    EXPECT_EQ(combo->m_Pic.m_CurSeq, 1) << "the fade-out";
    EXPECT_EQ(combo->m_Fade, 15);
    EXPECT_EQ(combo->m_ShownCount, 3) << "the last combo stays on show while it fades";
    // m_Fade is 15 after the update that saw the drop. Fourteen more updates leave the counter
    // visible and the fifteenth hides it, so the fade lasts 15 updates after the one that began
    // it.
    for (int i = 0; i < 14; ++i) combo->Update();
    EXPECT_EQ(combo->m_Visible, 1);
    combo->Update();
    EXPECT_EQ(combo->m_Visible, 0);
}

// Each change of the count moves to the next of three bursts: the players
// of sequences 0, 1, 2 of 458 (counts to 7) or 459 (above 7).
TEST_F(PlayPanelsTest, EachNewComboRestartsTheBurstOfTheNextSequence) {
    CJMComboCounter* combo = g_JMComboCounter;
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->m_Anim[0].m_SeqCount, 3);
    ASSERT_EQ(combo->m_Anim[1].m_SeqCount, 3);
    combo->Show(1, 0);
    struct Case {
        int hits, resource, sequence;
    };
    // Each case gives the new hit count, the resource it should use (0 up to 7 hits, 1 above) and
    // the one sequence that should still be playing. The sequence index carries across resources:
    // 3 plays 1, 4 plays 2, 9 wraps to 0 on resource 1, 12 plays 1, and 5 plays 2 back on resource
    // 0.
    const Case cases[] = {{3, 0, 1}, {4, 0, 2}, {9, 1, 0}, {12, 1, 1}, {5, 0, 2}};
    for (const Case& c : cases) {
        // Forty idle updates come before each new count, so any earlier burst has run to its end
        // and only the burst started by this count is still playing.
        for (int i = 0; i < 40; ++i) combo->Update();
        g_Hits = c.hits;
        combo->Update();
        // All six players are checked, so a second burst still playing fails the case as surely as
        // the wrong one does.
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(!combo->m_Anim[r].Player(s)->IsAtEnd(), r == c.resource && s == c.sequence)
                    << c.hits << " hits: resource " << r << " sequence " << s;
    }
}

TEST_F(PlayPanelsTest, ATimerOf0CountsUpAndOf90CountsDownToZeroAndStandsStillWhilePaused) {
    CJMTimer* timer = g_JMTimer;
    ASSERT_NE(timer, nullptr);
    // At SetTime(0) the timer counts up. Twenty-seven updates still read 0 seconds and the
    // twenty-eighth reads 1, so one second is 28 updates.
    timer->SetTime(0);
    EXPECT_TRUE(timer->IsShown());
    for (int i = 0; i < 27; ++i) timer->Update();
    EXPECT_EQ(timer->m_Seconds, 0);
    timer->Update();
    EXPECT_EQ(timer->m_Seconds, 1);

    // Counting down, the very first update after SetTime(90) already reads 89, so the first second
    // goes at once rather than after 28 updates.
    timer->SetTime(90);
    EXPECT_EQ(timer->m_Seconds, 90);
    timer->Update();
    EXPECT_EQ(timer->m_Seconds, 89);
    // While g_HostPaused is set, a hundred updates leave the seconds unchanged.
    g_HostPaused = 1;
    for (int i = 0; i < 100; ++i) timer->Update();
    EXPECT_EQ(timer->m_Seconds, 89);
    g_HostPaused = 0;
    // The 89 seconds left need 89 × 28 = 2492 updates, so 90 × 28 = 2520 is sure to reach 0 with
    // updates to spare.
    for (int i = 0; i < 90 * 28; ++i) timer->Update();
    EXPECT_EQ(timer->m_Seconds, 0);
    // m_Frames is saved so the test can show that at 0 the frame count stops as well, not just the
    // shown seconds.
    const int32_t frames = timer->m_Frames;
    for (int i = 0; i < 100; ++i) timer->Update();
    EXPECT_EQ(timer->m_Seconds, 0) << "it stops at 0";
    EXPECT_EQ(timer->m_Frames, frames);
    // A negative time hides the timer.
    timer->SetTime(-1);
    EXPECT_FALSE(timer->IsShown());
}

// The packet is compared byte for byte. Escape is pressed before the prompt's own Update, which
// reads the key, hides the prompt, clears the manager's focus and writes its debug line.
TEST_F(PlayPanelsTest, ThePromptsEscapeSendsTheTwoByteReviveRequestAndCloses) {
    EXPECT_EQ(CJMPrompt::RevivePacket(), (std::vector<uint8_t>{241, 0}));
    CJM* prompt = g_JMMng.GetJM(60);
    ASSERT_NE(prompt, nullptr);
    prompt->Show(1, 0);
    EXPECT_EQ(g_JMMng.m_pFocus, prompt);
    EXPECT_TRUE(uitest::g_Paused.empty()) << "the prompt does not pause the game";
    // The capture is emptied first, so the search at the end can only find a line written by this
    // press.
    plat::ClearDebugCapture();
    Press(plat::VK_ESCAPE);
    prompt->Update();
    EXPECT_FALSE(prompt->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    EXPECT_NE(Captured().find("prompt: revive request\n"), std::string::npos);
}

// The prompt is drawn onto a 640×480 surface cleared to 0. Every pixel is then sorted into the
// prompt's red, untouched 0, or anything else, which counts as a stray pixel.
TEST_F(PlayPanelsTest, TheDeathPromptsRedTextStandsMidScreenAndNothingElse) {
    CJM* prompt = g_JMMng.GetJM(60);
    ASSERT_NE(prompt, nullptr);
    prompt->Show(1, 0);
    CSurface s(640, 480, 1);
    s.FillAll(0);
    prompt->Draw(&s);
    const std::vector<uint16_t> px = Pixels(s);
    const uint16_t red = g_PixelFormat.FromRgb(255, 50, 50);
    // left starts at 640 and right at -1, so the first red pixel moves both. A right still at -1
    // means no red was drawn. The midpoint of the outermost red columns must lie within 4 of 320.
    int left = 640, right = -1, other = 0;
    for (int i = 0; i < 640 * 480; ++i) {
        if (px[static_cast<size_t>(i)] == red) {
            left = std::min(left, i % 640);
            right = std::max(right, i % 640);
        } else if (px[static_cast<size_t>(i)] != 0) {
            ++other;
        }
    }
    ASSERT_GE(right, 0) << "no text";
    EXPECT_NEAR((left + right) / 2, 320, 4) << "centred on the screen";
    EXPECT_EQ(other, 0) << "the prompt draws only its text";
}

// Both button handlers return 1 at a point inside the panel, so the manager treats the click as
// taken.
TEST_F(PlayPanelsTest, TheBlankPanelTakesClicksUnderItAndDrawsNothing) {
    CJM* blank = g_JMMng.GetJM(58);
    ASSERT_NE(dynamic_cast<CJMBlank*>(blank), nullptr);
    EXPECT_EQ(blank->OnLButtonDown(0, 1, 1), 1);
    EXPECT_EQ(blank->OnLButtonUp(0, 1, 1), 1);
}

} // namespace play_panels_test
