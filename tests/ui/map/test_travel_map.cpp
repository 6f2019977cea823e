// The travel map on the demo rows: which destinations are drawn and which
// can be clicked, by the player's flag, the selected tab, the click delay
// and the act; the act outside 0-2 selects no region. The travel itself and
// the destination where the player stands run in the game (tests/play).
#include <gtest/gtest.h>

#include <memory>

#include "gfx/surface.h"
#include "map_fixture.h"
#include "core/key_state.h"
#include "datagen/image_encoder.h"
#include "ui/framework/jm_controls.h"

namespace maptest {

using datagen::kDemoFieldFlag;

class TravelMapTest : public MapUiTest {
protected:
    CJMTravelMap* Map() { return g_JMTravelMap; }
    CJM* Field() { return g_JMMng.GetJM(184); }
    CJM* Start() { return g_JMMng.GetJM(183); }
    // The panel drawn on a fresh screen.
    std::vector<uint16_t> Render() {
        CSurface s(640, 480, 1);
        s.FillAll(0);
        Map()->Draw(&s);
        return Pixels(s);
    }
    static uint16_t At(const std::vector<uint16_t>& px, int x, int y) { return px[static_cast<size_t>(y) * 640 + x]; }
    // Pixels that differ inside a rectangle.
    static int Differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, const CGameRect& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) n += At(a, x, y) != At(b, x, y);
        return n;
    }
    // The area of a destination's house and its glow.
    static CGameRect Around(const CJM* b) { return {b->m_X - 10, b->m_Y - 10, b->m_Width + 20, b->m_Height + 20}; }
};

TEST_F(TravelMapTest, ShowingSelectsTheActsTabAndItsDestinationsPlacedUnderTheTabStrip) {
    SetFlag(kDemoFieldFlag, 2);
    Map()->Show(1, 0);
    EXPECT_EQ(g_JMMng.m_pFocus, Map());
    EXPECT_EQ(Map()->m_Region, 105);
    EXPECT_EQ(dynamic_cast<CJMButton*>(g_JMMng.GetJM(105))->m_Pressed, 1);
    EXPECT_EQ(dynamic_cast<CJMButton*>(g_JMMng.GetJM(104))->m_Pressed, 0);
    ASSERT_TRUE(Field()->IsShown());
    EXPECT_EQ(Field()->m_X, Map()->m_X + datagen::kDemoTravelField[0]);
    EXPECT_EQ(Field()->m_Y, Map()->m_Y + datagen::kDemoTravelMapTop + datagen::kDemoTravelField[1]);
    EXPECT_EQ(Field()->GetUserValue(), 2);
    EXPECT_EQ(Start()->GetUserValue(), -1) << "Start names no flag";
    // Another act's tab hides them; close hides the map and frees the focus.
    Map()->SelectRegion(104, 0);
    EXPECT_FALSE(Field()->IsShown());
    EXPECT_EQ(dynamic_cast<CJMButton*>(g_JMMng.GetJM(105))->m_Pressed, 0);
    Map()->Show(0, 0);
    EXPECT_EQ(Map()->m_Region, -1);
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
}

TEST_F(TravelMapTest, AFlagOfZeroIsNotDrawnMissingAndOneArePlainTwoGlowsAndOnlyTwoCanBeClicked) {
    struct Case {
        int32_t flag;  // kJMNone: the flag missing
        bool drawn;
        bool clickable;
    };
    std::vector<uint16_t> plain;  // the flag missing
    for (const Case& c : {Case{kJMNone, true, false}, Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE("flag " + std::to_string(c.flag));
        if (c.flag == kJMNone) {
            record_.m_Flags.RemoveAll();
            record_.m_pFlagCache = nullptr;
        } else {
            SetFlag(kDemoFieldFlag, c.flag);
        }
        Map()->Show(0, 0);
        Map()->Show(1, 0);
        Updates(kTravelClickDelay);
        EXPECT_EQ(Field()->GetUserValue(), c.flag == kJMNone ? -1 : c.flag);
        const std::vector<uint16_t> px = Render();
        if (c.flag == kJMNone) plain = px;
        // The eave of the house's roof, red on the parchment, outside the glow.
        const uint16_t roof = At(px, Field()->m_X + 3, Field()->m_Y + 9);
        EXPECT_EQ(roof == datagen::Rgb16(190, 40, 30), c.drawn);
        const int diff = Differing(px, plain, Around(Field()));
        if (c.flag == 1) {
            EXPECT_EQ(diff, 0) << "-1 and 1 look alike";
        } else if (c.flag == 2) {
            EXPECT_GT(diff, 0) << "an open destination glows";
        }
        EXPECT_EQ(Map()->TravelTarget(Field()) != nullptr, c.clickable);
    }
}

TEST_F(TravelMapTest, AClickWithinFourteenTicksOrOnAnotherActsTabDoesNothing) {
    SetFlag(kDemoFieldFlag, 2);
    Map()->Show(1, 0);
    Updates(kTravelClickDelay - 1);
    EXPECT_EQ(Map()->TravelTarget(Field()), nullptr);
    Updates(1);
    const CTxtRow* row = Map()->TravelTarget(Field());
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetString(0), "Field");
    Map()->SelectRegion(104, 0);
    Updates(1);
    EXPECT_EQ(Map()->m_Region, 104);
    EXPECT_EQ(Map()->TravelTarget(Field()), nullptr);
    // Back on the act's tab, by a click on it.
    CJM* tab = g_JMMng.GetJM(105);
    const int x = tab->m_X + 5, y = tab->m_Y + 5;
    Cursor(x, y);
    g_JMMng.OnMouseMove(0, x, y);
    g_JMMng.OnLButtonDown(1, x, y);
    g_JMMng.OnLButtonUp(0, x, y);
    EXPECT_EQ(Map()->m_Region, 105);
    EXPECT_NE(Map()->TravelTarget(Field()), nullptr);
    // Without a record nothing can be clicked.
    g_Record = nullptr;
    EXPECT_EQ(Map()->TravelTarget(Field()), nullptr);
}

TEST_F(TravelMapTest, AnActOutsideZeroToTwoSelectsNoRegionAndPressesNoOtherControl) {
    SetFlag(kDemoFieldFlag, 2);
    // -1 would name the map itself, 3 its close button, 79 the Start
    // destination.
    for (int act : {-1, 3, 79}) {
        SCOPED_TRACE("act " + std::to_string(act));
        record_.m_Act = act;
        Map()->Show(1, 0);
        Updates(kTravelClickDelay + 2);
        EXPECT_EQ(Map()->m_Region, -1);
        for (int id = 104; id <= 107; ++id) EXPECT_EQ(dynamic_cast<CJMButton*>(g_JMMng.GetJM(id))->m_Pressed, 0) << id;
        EXPECT_EQ(Map()->TravelTarget(Field()), nullptr);
        Map()->Show(0, 0);
    }
    EXPECT_EQ(CJMTravelMap::PlayerActTab(), -1);
    record_.m_Act = 2;
    EXPECT_EQ(CJMTravelMap::PlayerActTab(), 106);
}

TEST_F(TravelMapTest, TheRegionScrollEasesInThirdsAndEscapeCloses) {
    SetFlag(kDemoFieldFlag, 2);
    Map()->Show(1, 0);
    const int y0 = Field()->m_Y;
    // A region whose map lies 100 pixels further down.
    Map()->m_ScrollY = 100;
    Map()->ScrollTo(0, 100);
    std::vector<int> scroll;
    for (int i = 0; i < 8; ++i) {
        Updates(1);
        scroll.push_back(Map()->m_ScrollY);
    }
    EXPECT_EQ(scroll, (std::vector<int>{67, 45, 30, 20, 14, 10, 7, 5}));
    EXPECT_EQ(Field()->m_Y, y0 - 5);
    g_KeyState.m_Keys[0x1B] = 0x80;
    g_KeyState.m_Held[0x1B] = 0;
    Updates(1);
    g_KeyState.m_Keys[0x1B] = 0;
    EXPECT_FALSE(Map()->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
}

} // namespace maptest
