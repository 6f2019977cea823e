// The minimap: the marker kind of a role, the picture offset of a big and
// of a small picture, and the panel on the demo rows over a client world
// with and without a map: no map, or inactive, neither updates nor draws;
// CloseSceneJM deactivates it and raises the scene-change flag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/client.h"
#include "gfx/surface.h"
#include "map_fixture.h"
#include "world/scene/world.h"

namespace maptest {

TEST(MiniMapMarkers, TheKindOfARoleFollowsCampHostilityTalkMarkAndPicturePrefix) {
    struct Case {
        bool player, sameCamp, hostile, marked;
        const char* picture;
        int32_t kind;
    };
    const Case cases[] = {
        {true, true, false, false, "Hero", kMarkerPlayer},
        {false, true, false, false, "Guard", kMarkerAlly},
        {false, true, false, true, "T_Guard", kMarkerAlly},  // the prefix matters only to other camps
        {false, false, false, true, "Elder", kMarkerFriend},
        {false, false, false, false, "Elder", kMarkerNone},
        {false, false, false, true, "T_Elder", kMarkerNone},
        {false, false, false, true, "t_elder", kMarkerNone},
        {false, false, false, true, nullptr, kMarkerFriend},
        {false, false, true, true, "BOSS_Wolf", kMarkerBoss},
        {false, false, true, true, "bossy", kMarkerBoss},
        {false, false, true, false, "BOSS_Wolf", kMarkerNone},
        {false, false, true, true, "Wolf", kMarkerNone},
        {false, false, true, true, "Bos", kMarkerNone},
    };
    for (const Case& c : cases) {
        MiniMapRoleFacts f;
        f.isPlayer = c.player, f.sameCamp = c.sameCamp, f.hostile = c.hostile, f.marked = c.marked;
        f.picture = c.picture;
        EXPECT_EQ(MiniMapRoleKind(f), c.kind) << (c.picture ? c.picture : "(none)") << " hostile " << c.hostile;
    }
}

TEST(MiniMapOffsets, ABigPictureFollowsTheViewInsideItAndASmallOneStaysAtItsFixedOffset) {
    MiniMapGeometry g;
    g.viewW = 640, g.viewH = 431;
    g.panelW = 168, g.panelH = 128;
    g.areaW = 168, g.areaH = 108;
    // Centring gaps: (168 - 40) / 2 = 64 and (108 - 26) / 2 = 41.
    struct Case {
        int picW, picH, viewX, viewY;
        CGamePoint want;
    };
    const Case cases[] = {
        {1000, 800, 3200, 3200, {200 - 64, 200 - 41}},  // inside: follows the view
        {1000, 800, 0, 0, {0, 0}},                      // raised to 0
        {1000, 800, 16000, 16000, {1000 - 168, 800 - 108}},  // lowered to the far edge
        {300, 200, 3200, 3200, {300 / 4 - (168 - 150) / 2, 200 / 4 - (128 - 100) / 2}},  // fixed
        {300, 200, 0, 0, {66, 36}},                      // the same whatever the view
        {336, 256, 9999, -9999, {336 / 4 - (168 - 168) / 2, 256 / 4 - (128 - 128) / 2}},  // exactly twice
    };
    for (const Case& c : cases) {
        g.picW = c.picW, g.picH = c.picH, g.viewX = c.viewX, g.viewY = c.viewY;
        const CGamePoint o = MiniMapOffset(g);
        EXPECT_EQ(o.x, c.want.x) << c.picW << " at " << c.viewX;
        EXPECT_EQ(o.y, c.want.y) << c.picH << " at " << c.viewY;
    }
    // The quarter margins keep a big picture's offset a quarter inside.
    g.picW = 1000, g.picH = 800, g.viewX = 0, g.viewY = 0, g.margins = 1;
    EXPECT_EQ(MiniMapOffset(g).x, 250);
    EXPECT_EQ(MiniMapOffset(g).y, 200);
}

class MiniMapPanelTest : public MapUiTest {
protected:
    void SetUp() override {
        MapUiTest::SetUp();
        client_ = std::make_unique<CClient>();
        world_ = std::make_unique<CWorld>();
        client_->m_pWorld = world_.get();
        world_->m_RadarId = datagen::kDemoStartRadarId;
        g_JMMiniMap->Show(1, 0);
        flags_.clear();
        g_RoleHooks.setSceneChangeFlag = [](int on) { flags_.push_back(on); };
    }
    void TearDown() override {
        g_JMMng.ClearUp();
        client_->m_pWorld = nullptr;
        client_.reset();
        world_.reset();
        MapUiTest::TearDown();
    }
    // Whether drawing changed the screen, and the updates counted.
    bool Draws() {
        CSurface s(640, 480, 1);
        s.FillAll(0);
        const std::vector<uint16_t> before = Pixels(s);
        g_JMMiniMap->Draw(&s);
        return Pixels(s) != before;
    }
    uint32_t CountedUpdates(int n) {
        const uint32_t t = g_MiniMapTick;
        Updates(n);
        return g_MiniMapTick - t;
    }
    std::unique_ptr<CClient> client_;
    std::unique_ptr<CWorld> world_;
    static inline std::vector<int> flags_;
};

TEST_F(MiniMapPanelTest, WithoutAMapOrWhileInactiveItNeitherUpdatesNorDraws) {
    EXPECT_EQ(g_JMMiniMap->m_ViewW, datagen::kDemoMiniMapW);
    EXPECT_EQ(g_JMMiniMap->m_ViewH, datagen::kDemoMiniMapH - 20);
    EXPECT_EQ(CountedUpdates(3), 3u);
    EXPECT_TRUE(Draws());
    world_->m_RadarId = -1;
    EXPECT_EQ(CountedUpdates(3), 0u);
    EXPECT_FALSE(Draws());
    world_->m_RadarId = datagen::kDemoFieldRadarId;
    g_JMMiniMap->SetActive(0);
    EXPECT_EQ(CountedUpdates(3), 0u);
    EXPECT_FALSE(Draws());
    g_JMMiniMap->SetActive(1);
    EXPECT_EQ(CountedUpdates(1), 1u);
    EXPECT_TRUE(Draws());
    // Without a client nothing either.
    client_->m_pWorld = nullptr;
    EXPECT_EQ(CountedUpdates(2), 0u);
    EXPECT_FALSE(Draws());
}

TEST_F(MiniMapPanelTest, CloseSceneDeactivatesItRaisesTheSceneFlagAndHidesTheTravelMap) {
    g_JMTravelMap->Show(1, 0);
    g_JMMng.CloseSceneJM();
    EXPECT_EQ(g_JMMiniMap->m_Active, 0u);
    EXPECT_EQ(flags_, std::vector<int>{1});
    EXPECT_FALSE(g_JMTravelMap->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    EXPECT_TRUE(g_JMMiniMap->IsShown()) << "it stays shown, waiting for the next scene";
    EXPECT_FALSE(Draws());
    // The client's hook of the next scene turns it on again.
    g_JMMiniMap->SetActive(1);
    EXPECT_TRUE(Draws());
}

TEST_F(MiniMapPanelTest, HidingResetsTheOffsetAndAsksForARebuildWhichWaitsForThePlayersRole) {
    g_JMMiniMap->m_OffsetX = 7, g_JMMiniMap->m_OffsetY = 9;
    g_JMMiniMap->m_RebuildPending = 0;
    g_JMMiniMap->AddMarker(1, 2, kMarkerItem);
    g_JMMiniMap->Show(0, 0);
    EXPECT_EQ(g_JMMiniMap->m_OffsetX, 0);
    EXPECT_EQ(g_JMMiniMap->m_OffsetY, 0);
    EXPECT_EQ(g_JMMiniMap->m_RebuildPending, 1u);
    g_JMMiniMap->Show(1, 0);
    Updates(1);
    EXPECT_EQ(g_JMMiniMap->m_RebuildPending, 0u);
    // No player's role: the rebuild stops before touching the markers.
    EXPECT_EQ(g_JMMiniMap->m_Markers.size(), 1u);
}

} // namespace maptest
