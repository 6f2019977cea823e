// The painter's drawing on the fixture world: scroll reuse against a full
// redraw, the final blit's failure report, a display change while running;
// and its draw lists and their merge on their own.
#include "client/client_fixture.h"

#include <cstring>
#include <vector>

#include "app/game_main.h"
#include "client/draw_list.h"
#include "client/painter.h"
#include "client/selection.h"
#include "datagen/demo_bld.h"
#include "datagen/fixture_game.h"
#include "world/buildings/bld.h"
#include "world/buildings/bld_mdl.h"
#include "world/scene/world.h"
#include "world/sky/weather.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "platform/display.h"
#include "platform/msgbox.h"
#include "world/objects/game_obj.h"
#include "world/scene/world_hooks.h"

namespace clienttest {

namespace {

int g_Option = 0;

std::vector<uint8_t> Bytes(CSurface& s) {
    std::vector<uint8_t> out;
    const uint8_t* p = s.Lock(nullptr);
    if (!p) return out;
    for (int32_t y = 0; y < s.m_Height; ++y) out.insert(out.end(), p + size_t(y) * s.m_Pitch, p + size_t(y) * s.m_Pitch + 2 * s.m_Width);
    s.Unlock();
    return out;
}

int PaintErrors() {
    int n = 0;
    for (const auto& m : plat::RecordedMessageBoxes()) n += m.text == "Paint Error";
    return n;
}

} // namespace

class PainterDrawTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        m_World = g_WorldHooks;
        m_Format = g_PixelFormat.m_Format;
        g_WorldHooks.getDisplayOption = [] { return g_Option; };
        p = Client()->m_pViewPort;
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override {
        plat::ClearDisplayFaults();
        g_PixelFormat.m_Format = m_Format;
        g_WorldHooks = m_World;
        ClientTest::TearDown();
    }
    // A view of w x h in display option `option`, on the world's middle.
    void Start(int option, int32_t w = 320, int32_t h = 240) {
        g_Option = option;
        p->SetFollow(0);
        p->SetViewRect(0, 0, w, h);
        p->PrepareScene();
        p->MoveTo(p->m_Bounds.x + p->m_Bounds.width / 2 - w / 2, p->m_Bounds.y + p->m_Bounds.height / 2 - h / 2);
        frame = std::make_unique<CSurface>(w, h, 1);
    }
    void PaintFrame() { p->Paint(frame.get(), Client()->m_pWorld, nullptr); }

    CPainter* p = nullptr;
    std::unique_ptr<CSurface> frame;
    CWorldHooks m_World;
    int32_t m_Format = 0;
};

TEST_F(PainterDrawTest, AScrolledFrameIsByteIdenticalToAFullRedraw) {
    struct Step {
        int dir, step;
    };
    // All eight directions (diagonals as two moves in one frame) and mixed
    // steps, the last larger than the view.
    const std::vector<std::vector<Step>> frames = {
        {{7, 5}}, {{3, 17}}, {{1, 9}}, {{5, 33}}, {{7, 12}, {1, 7}}, {{3, 64}, {5, 3}},
        {{3, 1}, {1, 1}}, {{7, 40}, {5, 40}}, {{5, 2}}, {{7, 400}}, {{1, 250}},
    };
    for (int32_t format : {kFormat565, kFormat555})
        for (int option : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " option " << option);
            g_PixelFormat.m_Format = format;
            Start(option);
            PaintFrame();
            for (size_t f = 0; f < frames.size(); ++f) {
                for (const Step& s : frames[f]) {
                    p->m_ScrollStep = s.step;
                    p->ScrollView(s.dir);
                }
                PaintFrame();
                const std::vector<uint8_t> reused = Bytes(*frame);
                ASSERT_GT(p->m_GroundRects, 0) << "the uncovered strips were redrawn, frame " << f;
                p->InvalidateRect(nullptr);
                PaintFrame();
                ASSERT_EQ(reused, Bytes(*frame)) << "frame " << f;
            }
        }
}

TEST_F(PainterDrawTest, AStillViewRedrawsNoGround) {
    Start(0);
    PaintFrame();
    EXPECT_EQ(p->m_GroundRects, 1) << "the whole view once";
    PaintFrame();
    EXPECT_EQ(p->m_GroundRects, 0);
    const CGameRect r{10, 10, 20, 20};
    p->InvalidateRect(&r);
    PaintFrame();
    EXPECT_EQ(p->m_GroundRects, 1) << "only the dirty rectangle";
}

TEST_F(PainterDrawTest, PaintErrorIsShownOncePerRunOfFailingFrames) {
    Start(0);
    PaintFrame();
    plat::ClearRecordedMessageBoxes();
    plat::ForceDisplayResult(plat::DisplayOp::BltFast, plat::DDERR_GENERIC, -1);
    for (int i = 0; i < 5; ++i) PaintFrame();
    EXPECT_EQ(PaintErrors(), 1) << "one box for five failing frames";
    plat::ClearDisplayFaults();
    PaintFrame();
    EXPECT_EQ(PaintErrors(), 1) << "a good frame shows nothing";
    plat::ForceDisplayResult(plat::DisplayOp::BltFast, plat::DDERR_GENERIC, -1);
    PaintFrame();
    PaintFrame();
    EXPECT_EQ(PaintErrors(), 2) << "a new run after a success reports again";
}

TEST_F(PainterDrawTest, ADisplayChangeInARunningGameRebuildsAndRepaints) {
    Start(2);
    PaintFrame();
    const std::vector<uint8_t> before = Bytes(*frame);
    p->OnDisplayChange(1);
    EXPECT_EQ(p->Ground(0), nullptr);
    PaintFrame();  // between the events: nothing to paint with, no crash
    p->OnDisplayChange(0);
    ASSERT_NE(p->Ground(0), nullptr);
    ASSERT_NE(p->Ground(1), nullptr);
    frame = std::make_unique<CSurface>(p->m_View.width, p->m_View.height, 1);
    PaintFrame();
    EXPECT_EQ(p->m_GroundRects, 1) << "the whole view painted again";
    const std::vector<uint8_t> after = Bytes(*frame);
    EXPECT_NE(std::count(after.begin(), after.end(), 0), static_cast<long>(after.size())) << "not a black frame";
}

// ---------------------------------------------------------------- lists

namespace {

struct Obj {
    std::unique_ptr<CGameObj> o = std::make_unique<CGameObj>();
    Obj(int32_t x, int32_t y, CGameRect r = {0, 0, 10, 10}) {
        o->m_X = x;
        o->m_Y = y;
        o->m_ScreenRect = r;
    }
};

std::vector<CGameObj*> Walk(const CDrawList& l) {
    std::vector<CGameObj*> out;
    for (int32_t i = l.Head(); i != -1; i = l.Next(i)) out.push_back(l.At(i));
    return out;
}

} // namespace

TEST(DrawList, SortsByDepthKeepsTiesInOrderAndSkipsWhatIsOutOfViewOrListed) {
    const CGameRect view{0, 0, 100, 100};
    Obj a(50, 50), b(10, 10), c(60, 40), d(0, 0, {100, 0, 10, 10}), e(5, 5, {-10, -10, 10, 10});
    CDrawList l;
    EXPECT_EQ(l.InsertSorted(a.o.get(), view), 1);
    EXPECT_EQ(l.InsertSorted(b.o.get(), view), 1);
    EXPECT_EQ(l.InsertSorted(c.o.get(), view), 1);
    EXPECT_EQ(l.InsertSorted(a.o.get(), view), 0) << "already listed";
    EXPECT_EQ(l.InsertSorted(d.o.get(), view), 0) << "right of the view";
    EXPECT_EQ(l.InsertSorted(e.o.get(), view), 0) << "touching the corner only";
    EXPECT_EQ(Walk(l), (std::vector<CGameObj*>{b.o.get(), a.o.get(), c.o.get()}));
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    std::vector<Obj> many;
    for (int i = 0; i < 1001; ++i) many.emplace_back(i, 0);
    int taken = 0;
    for (Obj& o : many) taken += l.InsertSorted(o.o.get(), view);
    EXPECT_EQ(taken, 1000) << "a full list takes nothing";
}

TEST(DrawList, TheMergeEndsEachListOnItsOwnEvenPastKey65535) {
    const CGameRect view{0, 0, 100, 100};
    // Keys 60000 + 5535 and beyond: a marker of 65535 would read these as
    // an exhausted list.
    Obj a1(30000, 30000), a2(40000, 40000), b1(30000, 30000), b2(60000, 5535), b3(60000, 9000);
    CDrawList a, b;
    for (Obj* o : {&a1, &a2}) a.InsertSorted(o->o.get(), view);
    for (Obj* o : {&b1, &b2, &b3}) b.InsertSorted(o->o.get(), view);
    std::vector<CGameObj*> order;
    int fromB = 0;
    MergeDrawLists(
        a, b, [&](CGameObj* o) { order.push_back(o); },
        [&](CGameObj* o) {
            order.push_back(o);
            ++fromB;
        });
    EXPECT_EQ(order, (std::vector<CGameObj*>{a1.o.get(), b1.o.get(), b2.o.get(), b3.o.get(), a2.o.get()}))
        << "ties to the moving object; the building at 65535 and past it taken once each";
    EXPECT_EQ(fromB, 3);
    CDrawList empty;
    order.clear();
    MergeDrawLists(empty, b, [&](CGameObj* o) { order.push_back(o); }, [&](CGameObj* o) { order.push_back(o); });
    EXPECT_EQ(order.size(), 3u) << "an empty list A";
}

} // namespace clienttest

namespace clienttest {

// A model written from its frames alone leaves each part's rectangle (the
// 7th-10th of its twenty values) at zero. Such a building is as large as
// its frames at its anchor, so the painter lists and draws it: its pixels
// go when its frames are taken away.
class ZeroRectBldTest : public ClientTest {
protected:
    void SetUp() override {
        m_Hooks = g_ClientHooks;
        datagen::FixtureGame g = datagen::DefaultFixtureGame();
        g.bldRectsUnset = true;
        g.buildings = {datagen::FixtureBuilding(datagen::kDemoSignPart, 8, 5, "Sign"),
                       datagen::FixtureBuilding(datagen::kDemoLampPart, 10, 6, "Lamp"),
                       datagen::FixtureBuilding(datagen::kDemoHousePart, 5, 9, "House")};
        ASSERT_TRUE(run.Start(g));
        run.Tick();
        ASSERT_NE(Client(), nullptr);
        // Kept after the start, whose hooks (the merchants' delete among
        // them) the world's teardown still needs.
        m_World = g_WorldHooks;
        g_WorldHooks.getDisplayOption = [] { return 0; };
    }
    void TearDown() override {
        g_WorldHooks = m_World;
        ClientTest::TearDown();
    }
    CWorldHooks m_World;
};

TEST_F(ZeroRectBldTest, ABuildingWithoutARectangleIsDrawnAtItsFrames) {
    CPainter* p = Client()->m_pViewPort;
    ASSERT_NE(p, nullptr);
    Client()->m_pWorld->MakeCurrent();
    std::vector<CBld*> blds;
    for (CObjNode* n = Client()->m_pWorld->m_ObjMng.m_SceneObjs.Head(); n; n = n->Next())
        if (auto* b = dynamic_cast<CBld*>(static_cast<CGameObj*>(n))) blds.push_back(b);
    ASSERT_EQ(blds.size(), 3u);
    for (CBld* b : blds) {
        SCOPED_TRACE(b->GetPart()->m_PartId);
        ASSERT_EQ(b->GetPart()->m_RectW, 0);
        ASSERT_EQ(b->GetPart()->m_RectH, 0);
        p->SetFollow(0);
        p->SetViewRect(0, 0, 320, 240);
        p->PrepareScene();
        p->CenterOn(b);
        CSurface frame(320, 240, 1);
        p->Paint(&frame, Client()->m_pWorld, nullptr);
        CGameRect bound;
        ASSERT_EQ(b->GetBoundingRect(&bound), 1);
        EXPECT_EQ(b->m_ScreenRect, bound) << "the union of its frames at the anchor";
        const std::vector<uint8_t> with = Bytes(frame);
        std::vector<CDrawable*> frames;
        frames.swap(b->m_Frames);
        p->InvalidateRect(nullptr);
        p->Paint(&frame, Client()->m_pWorld, nullptr);
        frames.swap(b->m_Frames);
        EXPECT_NE(with, Bytes(frame)) << "the building was drawn";
    }
}

} // namespace clienttest

namespace clienttest {

// The running demo game, with the hooks its start-up installs: lighting is
// on in every display option of the game object but 0, for buildings as for
// everything else, so a portal's flash as it opens shows in options 1 and 2
// and not in 0 (lighting off draws every frame plain).
class DemoLightTest : public scenario::ScenarioTest {};

TEST_F(DemoLightTest, APortalsFlashShowsWheneverTheGameDrawsLit) {
    ASSERT_TRUE(run.StartDemo());
    run.Tick();
    CRecordingClient* c = run.Client();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->m_pWorld, nullptr);
    EXPECT_NE(g_GameMain.m_DisplayOption, 0) << "the game starts lit";
    c->m_pWorld->MakeCurrent();
    CBld* portal = nullptr;
    for (CObjNode* n = c->m_pWorld->m_ObjMng.m_SceneObjs.Head(); n; n = n->Next())
        if (auto* b = dynamic_cast<CBld*>(static_cast<CGameObj*>(n)); b && b->GetPart()->m_PartId == datagen::kDemoPortalPart)
            portal = b;
    ASSERT_NE(portal, nullptr);
    CPainter* p = c->m_pViewPort;
    ASSERT_NE(p, nullptr);
    const int32_t option = g_GameMain.m_DisplayOption;
    for (int o : {0, 1, 2}) {
        SCOPED_TRACE(o);
        g_GameMain.m_DisplayOption = o;
        p->SetFollow(0);
        p->SetViewRect(0, 0, 320, 240);
        p->PrepareScene();
        p->CenterOn(portal);
        CSurface frame(320, 240, 1);
        portal->m_Flash = -1;
        p->InvalidateRect(nullptr);
        p->Paint(&frame, c->m_pWorld, g_Weather);
        const std::vector<uint8_t> still = Bytes(frame);
        portal->Flash();
        p->Paint(&frame, c->m_pWorld, g_Weather);
        portal->m_Flash = -1;
        EXPECT_EQ(still != Bytes(frame), o != 0) << "the flash shows only where the game draws lit";
    }
    g_GameMain.m_DisplayOption = option;
}

} // namespace clienttest
