// The painter's drawing on the fixture world: scroll reuse and the roles'
// kept rectangles against a full redraw, the final blit's failure report, a
// display change while running; and its draw lists and their merge on their
// own.
#include "client/client_fixture.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "client/draw_list.h"
#include "client/painter.h"
#include "client/selection.h"
#include "datagen/demo_bld.h"
#include "datagen/fixture_game.h"
#include "gfx/anim.h"
#include "gfx/light_grid.h"
#include "gfx/role_sprite.h"
#include "roles/role/role.h"
#include "world/objects/obj_mng.h"
#include "world/buildings/bld.h"
#include "world/buildings/bld_mdl.h"
#include "world/scene/world.h"
#include "world/sky/weather.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "platform/display.h"
#include "platform/msgbox.h"
#include "support/kept.h"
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
        m_World.emplace();
        m_Format = g_PixelFormat.m_Format;
        g_WorldHooks.getDisplayOption = [] { return g_Option; };
        p = Client()->m_pViewPort;
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override {
        plat::ClearDisplayFaults();
        g_PixelFormat.m_Format = m_Format;
        m_World.reset();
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
    // The running game's hooks, kept from SetUp until before the game ends:
    // its world's teardown needs them.
    std::optional<vtest::Kept<g_WorldHooks>> m_World;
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

namespace {

// The role's rectangle as its sprite gives it now, on the view.
CGameRect FreshRect(CRole* r) {
    const CGamePoint a = r->ScreenPos();
    CGameRect out{};
    if (!r->m_pSprite || !GetRoleSpriteFullRect(r->m_pSprite, {a.x, a.y + r->m_DrawOffsetY - r->m_Height}, &out))
        out = {a.x, a.y, 0, 0};
    return out;
}

std::string RectText(const CGameRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

// What the changes below touch of a role, to undo a trial.
struct RoleState {
    explicit RoleState(CRole* r)
        : parts(GetRolePartFileName(r->m_pSprite, true)), pos{r->m_X, r->m_Y}, height(r->m_Height),
          offset(r->m_DrawOffsetX), seq(r->GetCurrentAnimIndex()), frame(r->GetCurrentAnim()->m_CurFrame),
          tick(r->GetCurrentAnim()->m_Tick) {}
    void Restore(CRole* r) const {
        SetRoleSpriteParts(r->m_pSprite, parts.c_str());
        r->GetAnimSet()->m_CurSeq = seq;
        r->GetCurrentAnim()->m_CurFrame = frame;
        r->GetCurrentAnim()->m_Tick = tick;
        r->SetPos(pos.x, pos.y);
        r->m_Height = height;
        r->m_DrawOffsetX = offset;
    }
    std::string parts;
    CGamePoint pos;
    int32_t height, offset, seq, frame, tick;
};

bool Listed(const CDrawList& list, const CGameObj* obj) {
    for (int32_t i = list.Head(); i != -1; i = list.Next(i))
        if (list.At(i) == obj) return true;
    return false;
}

} // namespace

// Roles keep their sprite rectangle between frames. Before each change the
// view is put just past the hero's rectangle, on the side where the change
// makes it reach further, and painted: the hero stands out of view. The
// change brings it into view; a kept rectangle that missed the change
// leaves it out of the view's lists and out of the picture. The still
// frame must equal a redraw from scratch.
TEST_F(PainterDrawTest, AStillFrameAfterTheRoleChangedIsByteIdenticalToAFreshRedraw) {
    // The rectangle reaches past `old` on some side.
    const auto reaches = [](CRole* r, const CGameRect& old) {
        const CGameRect now = FreshRect(r);
        return now.x < old.x || now.y < old.y || now.x + now.width > old.x + old.width ||
               now.y + now.height > old.y + old.height;
    };
    // Frames and actions are stepped until the rectangle reaches past the
    // one before.
    const auto nextFrames = [&](CRole* r) {
        const CGameRect old = FreshRect(r);
        CAnimPlayer* a = r->GetCurrentAnim();
        for (int i = 0; i < 50 && !reaches(r, old); ++i) a->StepLoop();
    };
    const auto nextActions = [&](CRole* r) {
        const CGameRect old = FreshRect(r);
        const int32_t n = r->GetAnimSet()->m_SeqCount;
        for (int32_t i = 1; i < n && !reaches(r, old); ++i) r->SelectAnim((r->GetCurrentAnimIndex() + 1) % n);
    };
    struct Change {
        const char* name;
        std::function<void(CRole*)> prepare;  // may be empty
        std::function<void(CRole*)> apply;
    };
    const std::vector<Change> changes = {
        {"a step", nullptr, [](CRole* r) { r->SetPos(r->m_X + 40, r->m_Y - 8); }},
        // From the first frame: the new action starts at its first frame.
        {"another action", [](CRole* r) { r->GetCurrentAnim()->Start(false); }, nextActions},
        {"the next frames",
         // At the first frame of an action one of whose later frames
         // reaches past it.
         [&](CRole* r) {
             for (int32_t s = 0; s < r->GetAnimSet()->m_SeqCount; ++s) {
                 r->SelectAnim(s);
                 CAnimPlayer* a = r->GetCurrentAnim();
                 a->Start(false);
                 const CGameRect first = FreshRect(r);
                 nextFrames(r);
                 const bool found = reaches(r, first);
                 a->Start(false);
                 if (found) return;
             }
         },
         nextFrames},
        // From the elder's look (narrower) back to the hero's, at the
        // action and frame a new body starts at.
        {"another look",
         [](CRole* r) {
             SetRoleSpriteParts(r->m_pSprite, "BD_002*HD_002*WP_003");
             r->SelectAnim(0);
             r->GetCurrentAnim()->Start(false);
         },
         [](CRole* r) { SetRoleSpriteParts(r->m_pSprite, "BD_001*HD_001*WP_001"); }},
        {"a jump", nullptr, [](CRole* r) { r->m_Height += 24; }},
        {"a draw offset", nullptr, [](CRole* r) { r->m_DrawOffsetX -= 30; }},
    };
    const auto forgetAll = [&] {
        for (CObjNode* n = Client()->m_pWorld->m_ObjMng.m_Roles.Head(); n; n = n->Next())
            if (CRole* r = AsRole(static_cast<CGameObj*>(n))) r->m_SpriteRect.Forget();
    };
    const auto expectFreshRedraw = [&] {
        const std::vector<uint8_t> still = Bytes(*frame);
        forgetAll();
        p->InvalidateRect(nullptr);
        PaintFrame();
        ASSERT_EQ(still, Bytes(*frame));
    };
    for (int option : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "option " << option);
        Start(option, 160, 120);  // room to move on the small world
        CRole* hero = g_Selection->GetRole();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->m_pSprite, nullptr);
        ASSERT_TRUE(SetRoleSpriteParts(hero->m_pSprite, "BD_001*HD_001*WP_001")) << "the hero's own look";
        hero->m_Height = 0;
        hero->m_DrawOffsetX = 0;
        const CMapGrid& grid = Client()->m_pWorld->m_MapGrid;
        hero->SetPos(grid.Width() / 2 * 64 + 32, grid.Height() / 2 * 64 + 32);
        const CGamePoint at = LayoutPoint(hero);
        p->MoveTo(at.x - p->m_View.width / 2, at.y - p->m_View.height / 2);
        PaintFrame();
        {
            SCOPED_TRACE("the view scrolls");
            // The hero just past the view's left edge, then scrolled in.
            p->MoveTo(p->m_View.x + hero->m_ScreenRect.x + hero->m_ScreenRect.width, p->m_View.y);
            forgetAll();
            PaintFrame();
            ASSERT_FALSE(Listed(p->m_ListA, hero));
            p->m_ScrollStep = 12;
            p->ScrollView(3);
            PaintFrame();
            EXPECT_TRUE(Listed(p->m_ListA, hero));
            expectFreshRedraw();
        }
        for (const Change& c : changes) {
            SCOPED_TRACE(c.name);
            if (c.prepare) c.prepare(hero);
            // A trial of the change, undone.
            const CGameRect old = FreshRect(hero);
            const RoleState before(hero);
            c.apply(hero);
            const CGameRect now = FreshRect(hero);
            before.Restore(hero);
            ASSERT_EQ(RectText(FreshRect(hero)), RectText(old)) << "the trial was undone";
            // How far the new rectangle reaches past the old on each side,
            // and the view move that puts the view's edge on the old one.
            const int32_t w = p->m_View.width, h = p->m_View.height;
            const int32_t right = now.x + now.width - (old.x + old.width), left = old.x - now.x;
            const int32_t below = now.y + now.height - (old.y + old.height), above = old.y - now.y;
            const int32_t midX = now.x + now.width / 2 - w / 2, midY = now.y + now.height / 2 - h / 2;
            CGamePoint move{old.x + old.width, midY};
            int32_t reach = right;
            if (left > reach) reach = left, move = {old.x - w, midY};
            if (below > reach) reach = below, move = {midX, old.y + old.height};
            if (above > reach) reach = above, move = {midX, old.y - h};
            ASSERT_GT(reach, 0) << "the change reaches past " << RectText(old) << ": " << RectText(now);
            const CGamePoint want{p->m_View.x + move.x, p->m_View.y + move.y};
            p->MoveTo(want.x, want.y);
            ASSERT_EQ(p->m_View.x, want.x) << "the view is not held by the world's edge";
            ASSERT_EQ(p->m_View.y, want.y);
            PaintFrame();
            EXPECT_EQ(RectText(hero->m_ScreenRect), RectText(FreshRect(hero))) << "after the scroll";
            forgetAll();
            PaintFrame();
            ASSERT_FALSE(Listed(p->m_ListA, hero)) << "out of view before the change";
            c.apply(hero);
            PaintFrame();
            EXPECT_EQ(RectText(hero->m_ScreenRect), RectText(FreshRect(hero)));
            EXPECT_TRUE(Listed(p->m_ListA, hero)) << "in view after it";
            expectFreshRedraw();
        }
    }
}

// A still lit frame (display option 2) copies the lit ground kept from the
// frame before while the ground, the light map and the colour tables stay;
// a change of the light lights the ground again.
TEST_F(PainterDrawTest, AStillLitFrameAfterTheLightChangedIsByteIdenticalToAFreshRedraw) {
    CWeather weather;
    CWeather* const savedWeather = g_Weather;
    const int32_t savedMode = g_LightGrid.m_AmbientMode;
    g_Weather = &weather;
    weather.m_Light = 6;
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"the ambient level (the light map)", [&] { weather.m_Light = 11; }},
        {"the ambient mode (the colour tables)", [&] { g_LightGrid.SetAmbientMode(savedMode == 3 ? 4 : 3, nullptr); }},
    };
    Start(2);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) PaintFrame();
        const int32_t reuses = p->m_LitReuses;
        PaintFrame();
        ASSERT_EQ(p->m_LitReuses, reuses + 1) << "a still frame copies the kept lit ground";
        const std::vector<uint8_t> before = Bytes(*frame);
        c.apply();
        PaintFrame();
        const std::vector<uint8_t> still = Bytes(*frame);
        EXPECT_NE(still, before) << "the change shows";
        p->InvalidateRect(nullptr);
        PaintFrame();
        EXPECT_EQ(still, Bytes(*frame));
    }
    // Mode -1 (none yet) rebuilds nothing: the tables go back to mode 0's.
    g_LightGrid.SetAmbientMode(savedMode >= 0 ? savedMode : 0, nullptr);
    g_LightGrid.m_AmbientMode = savedMode;
    g_Weather = savedWeather;
}

// A lit frame that draws what the frame before drew shows the kept frame;
// whatever changed since, or drew over the target between frames, the
// picture is a fresh redraw's.
TEST_F(PainterDrawTest, AKeptFrameShowsOnlyWhatAFreshRedrawWouldShow) {
    Start(2);
    CRole* hero = g_Selection->GetRole();
    ASSERT_NE(hero, nullptr);
    const CMapGrid& grid = Client()->m_pWorld->m_MapGrid;
    hero->SetPos(grid.Width() / 2 * 64 + 32, grid.Height() / 2 * 64 + 32);
    const CGamePoint at = LayoutPoint(hero);
    p->MoveTo(at.x - p->m_View.width / 2, at.y - p->m_View.height / 2);
    const auto paintUntilKept = [&] {
        const int32_t before = p->m_FrameReuses;
        for (int i = 0; i < 8 && p->m_FrameReuses == before; ++i) PaintFrame();
        return p->m_FrameReuses > before;
    };
    struct Change {
        const char* name;
        bool kept;  // the frame still draws what the one before drew
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"nothing", true, [] {}},
        {"the target drawn over", true, [&] { frame->FillRect(0xFFFF, 0, 0, 200, 150); }},
        {"a step of the hero", false, [&] { hero->SetPos(hero->m_X + 40, hero->m_Y - 8); }},
        {"a jump", false, [&] { hero->m_Height += 24; }},
        {"another look", false, [&] { SetRoleSpriteParts(hero->m_pSprite, "BD_002*HD_002*WP_003"); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(paintUntilKept()) << "a still lit frame shows the kept frame";
        c.apply();
        const int32_t kept = p->m_FrameReuses;
        PaintFrame();
        EXPECT_EQ(p->m_FrameReuses, kept + (c.kept ? 1 : 0));
        const std::vector<uint8_t> shown = Bytes(*frame);
        p->InvalidateRect(nullptr);
        PaintFrame();
        ASSERT_EQ(shown, Bytes(*frame));
    }
}

// The see-through pass draws a role clipped to the rectangle it blends: the
// clipped draw is the whole draw inside the clip and nothing outside it.
TEST_F(PainterDrawTest, ARoleDrawnClippedIsItsWholeDrawInsideTheClip) {
    Start(2);
    CRole* hero = g_Selection->GetRole();
    ASSERT_NE(hero, nullptr);
    const CGamePoint at = LayoutPoint(hero);
    p->MoveTo(at.x - p->m_View.width / 2, at.y - p->m_View.height / 2);
    PaintFrame();
    const CGameRect r = hero->m_ScreenRect;
    ASSERT_GT(r.width, 8);
    ASSERT_GT(r.height, 8);
    const int32_t w = p->m_View.width, h = p->m_View.height;
    constexpr uint8_t kBack = 0x5A;
    const auto drawn = [&](const CGameRect* clip) {
        CSurface s(w, h, 1);
        uint8_t* px = s.Lock(nullptr);
        for (int32_t y = 0; y < h; ++y) std::memset(px + size_t(y) * s.m_Pitch, kBack, size_t(2 * w));
        s.Unlock();
        EXPECT_EQ(hero->DrawOnSurface(&s, clip), 1);
        return Bytes(s);
    };
    const std::vector<uint8_t> whole = drawn(nullptr);
    ASSERT_NE(std::count(whole.begin(), whole.end(), kBack), static_cast<long>(whole.size())) << "the hero is drawn";
    const CGameRect clips[] = {
        {r.x + r.width / 3, r.y + r.height / 4, r.width / 2, r.height / 2},  // inside
        {r.x - 5, r.y - 5, r.width / 2 + 5, r.height + 10},                 // the left half and beyond
        {r.x, r.y + r.height / 2, r.width, 1},                               // one row
        {r.x + r.width - 3, r.y, 20, r.height / 3},                          // across the right edge
        {-10, -10, r.x + r.width / 2 + 10, h + 20},                          // past the surface
    };
    for (const CGameRect& c : clips) {
        SCOPED_TRACE(RectText(c));
        const std::vector<uint8_t> part = drawn(&c);
        int32_t differing = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool in = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                const size_t i = size_t(y) * size_t(2 * w) + size_t(2 * x);
                const bool same = in ? part[i] == whole[i] && part[i + 1] == whole[i + 1]
                                     : part[i] == kBack && part[i + 1] == kBack;
                differing += same ? 0 : 1;
            }
        EXPECT_EQ(differing, 0);
    }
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
        m_World.emplace();
        g_WorldHooks.getDisplayOption = [] { return 0; };
    }
    void TearDown() override {
        m_World.reset();
        ClientTest::TearDown();
    }
    std::optional<vtest::Kept<g_WorldHooks>> m_World;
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
