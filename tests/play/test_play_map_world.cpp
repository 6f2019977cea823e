// The minimap and the travel map in a running demo game, in-process (the
// scenario runner, ticked as the game ticks it): the hero's marker sits
// where the hero stands and follows it, drawn on his cell of the map picture
// in Start and in Field (and, in Field's west corner, left of the picture's
// start, not at all); the travel map opened by a script's
// "ShowJM 103" takes the hero to Field's "CSD" portal; the scene change
// deactivates the minimap and the new scene turns it on again; in Field the
// destination where the player stands cannot be clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/client_hooks.h"
#include "client/painter.h"
#include "datagen/demo_maps.h"
#include "datagen/demo_world.h"
#include "datagen/map_writer.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "scenario/scenario.h"
#include "ui/panels/jm_mng.h"
#include "ui/map/jm_minimap.h"
#include "ui/map/jm_travel_map.h"
#include "world/map/iso_grid.h"
#include "world/objects/obj_desc.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/scene/world_hooks.h"

extern int32_t g_SceneChangeFlag;

namespace play_map_world {

// What the scene change did to the minimap, in order.
std::vector<std::string> g_Events;
void (*g_RealSetActive)(int) = nullptr;
void (*g_RealCloseScene)() = nullptr;

class MapWorldTest : public scenario::ScenarioTest {
protected:
    void SetUp() override {
        g_Events.clear();
        ASSERT_TRUE(run.StartDemo());
        run.Tick(1);
        ASSERT_NE(run.Hero(), nullptr);
        ASSERT_TRUE(g_JMMiniMap && g_JMTravelMap);
    }
    static void UiUpdates(int n) {
        for (int i = 0; i < n; ++i) g_JMMng.Update();
    }
    // The marker a rebuild gives an object now.
    static CGamePoint ExpectedMarker(const CGameObj* obj) {
        const CGameRect& v = g_Client->m_pViewPort->m_View;
        const CGamePoint s = g_IsoGrid.WorldToScreen(obj->m_X, obj->m_Y);
        return {s.x / 16 + v.x / 16 - g_JMMiniMap->m_OffsetX, s.y / 16 + v.y / 16 - g_JMMiniMap->m_OffsetY};
    }
    static std::vector<CJMMiniMap::Marker> Markers(int32_t kind) {
        std::vector<CJMMiniMap::Marker> out;
        for (const auto& m : g_JMMiniMap->m_Markers)
            if (m.kind == kind) out.push_back(m);
        return out;
    }
    static void ClickOn(CJM* c) {
        const int x = c->m_X + c->m_Width / 2, y = c->m_Y + c->m_Height / 2;
        plat::SetCursorPos(x, y);
        g_JMMng.OnMouseMove(0, x, y);
        g_JMMng.OnLButtonDown(1, x, y);
        g_JMMng.OnLButtonUp(0, x, y);
    }
    CRoleData* Record() { return g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr; }
};

TEST_F(MapWorldTest, TheHerosMarkerStandsAtTheHeroAndFollowsItsWalk) {
    EXPECT_EQ(g_JMMiniMap->m_Active, 1u) << "the client turned it on with its scene";
    g_JMMiniMap->Show(1, 0);
    UiUpdates(1);
    std::vector<CJMMiniMap::Marker> hero = Markers(kMarkerPlayer);
    ASSERT_EQ(hero.size(), 1u);
    const CGamePoint at = ExpectedMarker(run.Hero());
    EXPECT_EQ(hero[0].x, at.x);
    EXPECT_EQ(hero[0].y, at.y);
    // Start's portal and the hero's camp (the elder, the guards) are marked;
    // the wolves, hostile and no bosses, are not.
    EXPECT_EQ(Markers(kMarkerPortal).size(), static_cast<size_t>(run.Scene()->m_pWorld->m_ObjMng.m_Portals.GetCount()));
    EXPECT_GE(Markers(kMarkerAlly).size(), 2u);
    EXPECT_TRUE(Markers(kMarkerBoss).empty());

    const CGamePoint cell{run.Hero()->m_X / 64, run.Hero()->m_Y / 64};
    run.SendOrder(run.Hero(), 1, cell.x + 5, cell.y + 1);
    run.Tick(80);
    UiUpdates(5);
    hero = Markers(kMarkerPlayer);
    ASSERT_EQ(hero.size(), 1u);
    const CGamePoint moved = ExpectedMarker(run.Hero());
    EXPECT_EQ(hero[0].x, moved.x);
    EXPECT_EQ(hero[0].y, moved.y);
    EXPECT_GE(moved.x - at.x, 2) << "five cells east and one south lie right on the map";
}

// The roaming guard south-east of the arrival, in his own model row now,
// keeps the hero's camp and so his ally marker where he stands.
TEST_F(MapWorldTest, TheRoamingGuardInHisOwnRowKeepsHisAllyMarker) {
    g_JMMiniMap->Show(1, 0);
    UiUpdates(1);
    const CRole* roamer = nullptr;
    for (CObjNode* n = g_Client->m_pWorld->m_ObjMng.m_Roles.Head(); n; n = n->Next()) {
        const auto* role = dynamic_cast<const CRole*>(static_cast<CGameObj*>(n));
        if (role && role->GetDesc() && role->GetDesc()->m_ModelId == datagen::kDemoRoamerModel) roamer = role;
    }
    ASSERT_NE(roamer, nullptr) << "no role of the roaming guard's model";
    const auto* hero = dynamic_cast<const CRole*>(run.Hero());
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(roamer->m_Camp, hero->m_Camp);
    const CGamePoint at = ExpectedMarker(roamer);
    const std::vector<CJMMiniMap::Marker> allies = Markers(kMarkerAlly);
    EXPECT_TRUE(std::any_of(allies.begin(), allies.end(), [&](const CJMMiniMap::Marker& m) { return m.x == at.x && m.y == at.y; }))
        << "no ally marker at " << at.x << "," << at.y;
}

TEST_F(MapWorldTest, TravelToFieldArrivesAtItsPortalAndTheSceneChangeTurnsTheMinimapOffAndOnAgain) {
    g_JMMiniMap->Show(1, 0);
    g_RealSetActive = g_ClientHooks.setMiniMapActive;
    g_ClientHooks.setMiniMapActive = [](int on) {
        g_Events.push_back("client SetActive " + std::to_string(on));
        g_RealSetActive(on);
    };
    g_RealCloseScene = g_WorldHooks.closeSceneJM;
    g_WorldHooks.closeSceneJM = [] {
        g_RealCloseScene();
        g_Events.push_back("closed, active " + std::to_string(g_JMMiniMap->m_Active));
    };
    g_SceneChangeFlag = 0;

    ASSERT_NE(Record(), nullptr);
    Record()->SetFlag(datagen::kDemoFieldFlag, 2);
    run.Hero()->RunActions("ShowJM 103");
    ASSERT_TRUE(g_JMTravelMap->IsShown());
    CJM* field = g_JMMng.GetJM(184);
    UiUpdates(kTravelClickDelay);
    ClickOn(field);
    const std::vector<std::string> travel = run.DebugLines("travel: ");
    ASSERT_EQ(travel, std::vector<std::string>{"travel: go Field -1\n"});
    for (int i = 0; i < 100 && std::string(run.Scene()->GetName()) != "Field"; ++i) run.Tick(1);
    ASSERT_STREQ(run.Scene()->GetName(), "Field");
    run.Tick(2);
    // The scene manager and the map build each close the old scene's
    // panels; the client's new scene turns the minimap on after both.
    ASSERT_GE(g_Events.size(), 2u);
    EXPECT_EQ(g_Events.back(), "client SetActive 1");
    for (size_t i = 0; i + 1 < g_Events.size(); ++i) EXPECT_EQ(g_Events[i], "closed, active 0") << i;
    EXPECT_EQ(g_JMMiniMap->m_Active, 1u);
    EXPECT_EQ(g_SceneChangeFlag, 1);
    EXPECT_FALSE(g_JMTravelMap->IsShown());
    EXPECT_EQ(g_JMMng.m_pFocus, nullptr);
    // The "CSD" portal's cell.
    EXPECT_EQ(run.Hero()->m_X / 64, 14);
    EXPECT_EQ(run.Hero()->m_Y / 64, 10);
    EXPECT_EQ(g_Client->m_pWorld->m_RadarId, datagen::kDemoFieldRadarId);
    UiUpdates(1);
    EXPECT_EQ(Markers(kMarkerPlayer).size(), 1u);

    // Field is where the player is now: open, but a click does nothing;
    // Start names no flag and is closed.
    g_JMTravelMap->Show(1, 0);
    UiUpdates(kTravelClickDelay + 1);
    EXPECT_EQ(field->GetUserValue(), 2);
    EXPECT_EQ(g_JMTravelMap->IsHere(field), 1);
    EXPECT_EQ(g_JMTravelMap->IsHere(g_JMMng.GetJM(183)), 0);
    EXPECT_EQ(g_JMTravelMap->TravelTarget(field), nullptr);
    EXPECT_EQ(g_JMTravelMap->TravelTarget(g_JMMng.GetJM(183)), nullptr);
    ClickOn(field);
    EXPECT_EQ(run.DebugLines("travel: ").size(), 1u);
}

// Where the drawn minimap shows the hero's marker (the centre of its white
// 3 x 3 inside, in screen pixels), and where the hero's cell lies in the
// map picture the panel shows: the picture's own layout of the scene's map
// (the demo's writer), shifted by the part of the picture the panel shows.
struct MarkerCheck {
    int drawnX = -1, drawnY = -1;
    int cellX = 0, cellY = 0;
};

MarkerCheck DrawnHeroMarker(const std::vector<std::string>& art, const CGameObj* hero) {
    MarkerCheck c;
    // A frame of the scene as the game paints one before its panels: it
    // places the view's grid, which the rebuilds then read.
    {
        CSurface view(g_Client->m_pViewPort->m_View.width, g_Client->m_pViewPort->m_View.height, 1);
        EXPECT_GT(g_Client->m_pViewPort->Paint(&view, g_Client->m_pWorld, nullptr), 0);
        for (int i = 0; i < 5; ++i) g_JMMng.Update();
    }
    CSurface s(640, 480, 1);
    s.FillAll(0);
    g_JMMiniMap->Draw(&s);
    std::vector<uint16_t> px(640 * 480);
    if (uint8_t* p = s.Lock(nullptr)) {
        for (int y = 0; y < 480; ++y) std::memcpy(&px[static_cast<size_t>(y) * 640], p + static_cast<size_t>(y) * s.m_Pitch, 2 * 640);
        s.Unlock();
    }
    const int ox = g_JMMiniMap->m_X + std::max(0, g_JMMiniMap->ColItem(5, 1));
    const int oy = g_JMMiniMap->m_Y + std::max(0, g_JMMiniMap->ColItem(6, 1));
    const auto white = [&](int x, int y) { return px[static_cast<size_t>(y) * 640 + x] == 0xFFFF; };
    for (int y = oy; y + 2 < oy + g_JMMiniMap->m_ViewH && c.drawnX < 0; ++y)
        for (int x = ox; x + 2 < ox + g_JMMiniMap->m_ViewW && x + 2 < 640; ++x) {
            bool all = true;
            for (int k = 0; k < 9 && all; ++k) all = white(x + k % 3, y + k / 3);
            if (all) {
                c.drawnX = x + 1;
                c.drawnY = y + 1;
                break;
            }
        }
    // The picture's part the panel shows: a picture up to twice the panel's
    // size stands still, centred.
    const datagen::MiniMapPicture pic = datagen::BuildMiniMapPicture(art, datagen::kDemoMiniMapW, datagen::kDemoMiniMapH);
    EXPECT_LE(pic.width / 2, g_JMMiniMap->m_Width);
    EXPECT_LE(pic.height / 2, g_JMMiniMap->m_Height);
    const int offX = pic.width / 4 - (g_JMMiniMap->m_Width - pic.width / 2) / 2;
    const int offY = pic.height / 4 - (g_JMMiniMap->m_Height - pic.height / 2) / 2;
    // The hero stands mid-cell: the middle of the cell's 4-pixel strip.
    const datagen::MiniMapCellPixel cell =
        datagen::DemoMiniMapCellPixel(static_cast<int32_t>(art[0].size()), hero->m_X / 64, hero->m_Y / 64);
    c.cellX = ox + cell.x + 2 - offX;
    c.cellY = oy + cell.y - offY;
    return c;
}

void ExpectMarkerOnHero(const std::vector<std::string>& art, const CGameObj* hero) {
    const MarkerCheck c = DrawnHeroMarker(art, hero);
    ASSERT_GE(c.drawnX, 0) << "no hero marker drawn; the hero's cell lies at " << c.cellX << "," << c.cellY;
    EXPECT_LE(std::abs(c.drawnX - c.cellX), 1) << c.drawnX << " against " << c.cellX;
    EXPECT_LE(std::abs(c.drawnY - c.cellY), 1) << c.drawnY << " against " << c.cellY;
}

TEST_F(MapWorldTest, TheHerosMarkerIsDrawnOnHisCellOfTheMapPictureInStartAndInField) {
    g_JMMiniMap->Show(1, 0);
    UiUpdates(1);
    {
        SCOPED_TRACE("Start, on arrival");
        ExpectMarkerOnHero(datagen::DemoMapArt(), run.Hero());
    }
    const CGamePoint cell{run.Hero()->m_X / 64, run.Hero()->m_Y / 64};
    run.SendOrder(run.Hero(), 1, cell.x + 5, cell.y - 3);
    run.Tick(80);
    UiUpdates(5);
    {
        SCOPED_TRACE("Start, after a walk");
        EXPECT_NE(run.Hero()->m_X / 64, cell.x);
        ExpectMarkerOnHero(datagen::DemoMapArt(), run.Hero());
    }

    ASSERT_NE(Record(), nullptr);
    Record()->SetFlag(datagen::kDemoFieldFlag, 2);
    run.Hero()->RunActions("ShowJM 103");
    UiUpdates(kTravelClickDelay);
    ClickOn(g_JMMng.GetJM(184));
    for (int i = 0; i < 100 && std::string(run.Scene()->GetName()) != "Field"; ++i) run.Tick(1);
    ASSERT_STREQ(run.Scene()->GetName(), "Field");
    run.Tick(2);
    UiUpdates(5);
    {
        SCOPED_TRACE("Field, on arrival");
        ExpectMarkerOnHero(datagen::DemoFieldArt(), run.Hero());
    }
    const CGamePoint there{run.Hero()->m_X / 64, run.Hero()->m_Y / 64};
    run.SendOrder(run.Hero(), 1, there.x + 4, there.y + 4);
    run.Tick(80);
    UiUpdates(5);
    {
        SCOPED_TRACE("Field, after a walk");
        EXPECT_NE(run.Hero()->m_X / 64, there.x);
        ExpectMarkerOnHero(datagen::DemoFieldArt(), run.Hero());
    }
    // The field's west corner lies left of where the map's picture starts:
    // there the hero's marker would stand left of the panel, and none shows.
    run.SendOrder(run.Hero(), 1, 2, 20);
    run.Tick(300);
    ASSERT_EQ(run.Hero()->m_X / 64, 2);
    ASSERT_EQ(run.Hero()->m_Y / 64, 20);
    const MarkerCheck west = DrawnHeroMarker(datagen::DemoFieldArt(), run.Hero());
    EXPECT_LT(west.cellX, g_JMMiniMap->m_X);
    EXPECT_LT(west.drawnX, 0) << "a hero marker in the west corner";
}

} // namespace play_map_world
