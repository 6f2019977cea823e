// The panel gallery: every panel of the demo table but the blank
// click-catcher (row 58), alone over a black frame in the running demo game
// (the scenario runner's real start-up, a new game of class 30), opened
// with the demo data as the game opens it. Each draws its picture and, where
// it has them, its Chinese texts: the ink of every line lies inside the
// panel's rectangle and shows in the line's colour, and every character has
// a glyph in the font. VANTREL_GALLERY_DIR names a folder for the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/painter.h"
#include "datagen/demo_fighters.h"
#include "datagen/demo_talk.h"
#include "datagen/demo_ui.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "platform/display.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/text.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "scenario/scenario.h"
#include "support/display565.h"
#include "support/image_check.h"
#include "ui/items/item_links.h"
#include "ui/panels/jm_mng.h"
#include "ui/talk/talk_hooks.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world.h"
#include "world/sky/weather.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kMargin = 160, kAloneW = kW + 2 * kMargin, kAloneH = kH + 2 * kMargin;

// One line as drawn: its colour, where its ink fell, and what it said.
struct DrawnLine {
    bool onFrame = false;
    std::string text;
    uint16_t colour = 0;
    std::vector<std::pair<int, int>> ink;  // frame points, maybe off the screen (on-frame lines only)
    std::vector<uint32_t> missingGlyphs;
};

struct GalleryRow {
    int id;
    const char* name;
    // Brings the panel up with the demo data (default: shown).
    std::function<void(CJM*)> open;
    // It draws a picture (the text panels draw only their lines).
    bool picture;
    // It says something in Chinese.
    bool chinese;
    // Where it draws, when that is not its own rectangle (null): panels
    // that draw round their position or at points of the screen.
    std::function<CGameRect(const CJM*)> area = nullptr;
    // Texts it must say besides (its buttons' captions).
    std::vector<std::string> says = {};
};

class PanelGallery : public scenario::ScenarioTest {
protected:
    void TearDown() override {
        plat::SetTextOutObserver(nullptr);
        scenario::ScenarioTest::TearDown();
    }
    std::vector<uint16_t> Pixels(CSurface& s) {
        std::vector<uint16_t> v(static_cast<size_t>(kW) * kH);
        if (uint8_t* p = s.Lock(nullptr)) {
            for (int y = 0; y < kH; ++y)
                std::memcpy(&v[static_cast<size_t>(y) * kW], p + static_cast<size_t>(y) * s.m_Pitch, 2 * kW);
            s.Unlock();
        }
        return v;
    }
    static vtest::RgbImage Image(const std::vector<uint16_t>& px) { return vtest::RgbOfPixels(px, kW, kH); }
};

void Shown(CJM* p) { p->Show(1, 0); }

CRole* RoleWithPicture(scenario::CScenario& run, const char* picture) {
    for (CObjNode* n = run.Scene()->m_pWorld->m_ObjMng.m_Roles.Head(); n; n = n->Next()) {
        auto* r = dynamic_cast<CRole*>(static_cast<CGameObj*>(n));
        const char* pic = r ? r->GetPictureName() : nullptr;
        if (r && !r->m_Removed && !r->m_Dead && pic && std::string(pic) == picture) return r;
    }
    return nullptr;
}

// All frames at half size on one sheet, for a look at the whole gallery.
constexpr int kSheetColumns = 6;
void AddToSheet(vtest::RgbImage& sheet, const std::vector<uint16_t>& px, int index) {
    const int ox = index % kSheetColumns * kW / 2, oy = index / kSheetColumns * kH / 2;
    for (int y = 1; y < kH / 2 - 1; ++y)
        for (int x = 1; x < kW / 2 - 1; ++x) {
            int r = 0, g = 0, b = 0;
            // The brightest of the four pixels, so one-pixel ink stays.
            for (int k = 0; k < 4; ++k) {
                int pr = 0, pg = 0, pb = 0;
                g_PixelFormat.ToRgb(px[static_cast<size_t>(2 * y + k / 2) * kW + 2 * x + k % 2], &pr, &pg, &pb);
                if (pr + pg + pb > r + g + b) r = pr, g = pg, b = pb;
            }
            uint8_t* d = &sheet.rgb[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 3];
            d[0] = static_cast<uint8_t>(r);
            d[1] = static_cast<uint8_t>(g);
            d[2] = static_cast<uint8_t>(b);
        }
}

TEST_F(PanelGallery, EveryPanelDrawsItsPictureAndItsChineseTextsInsideItsRectangle) {
    const auto narration = g_JMEndingNarration;
    const auto gameState = g_JMHooks.gameState;
    const auto itemRecord = g_JMItemHooks.getRecord;
    const auto hiddenFlag = g_TalkHooks.getHiddenFlag;
    ASSERT_TRUE(run.StartDemo(30));
    run.Tick();
    CRole* hero = AsRole(run.Hero());
    ASSERT_NE(hero, nullptr);
    CRole* elder = RoleWithPicture(run, datagen::kDemoTalkerPicture);
    CRole* wolf = RoleWithPicture(run, datagen::kDemoWolfPicture);
    ASSERT_TRUE(elder && wolf);
    CRoleData* record = g_JMHooks.localPlayerRecord ? g_JMHooks.localPlayerRecord() : nullptr;
    ASSERT_NE(record, nullptr);
    // The hero walks up to the elder and talks to it, as a player's clicks
    // have it do; a world frame then places the view over the hero, so the boxes
    // over the talker stand where the game shows them.
    CSurface world(kW, kH, 1);
    const auto frame = [&] {
        run.Tick();
        g_Client->m_pViewPort->Update();
        return g_Client->m_pViewPort->Paint(&world, run.Scene()->m_pWorld, g_Weather);
    };
    run.SendOrder(hero, 1, elder->m_X / 64 + 1, elder->m_Y / 64);
    for (int i = 0; i < 60; ++i) frame();
    run.SendOrder(hero, 19, static_cast<int32_t>(elder->m_Handle));
    for (int i = 0; i < 100 && !g_JMTalk->IsShown(); ++i) frame();
    ASSERT_TRUE(g_JMTalk->IsShown()) << "the hero never reached the elder";
    g_JMTalk->Close(0, 0);
    ASSERT_GT(frame(), 0);
    ASSERT_FALSE(wolf->m_Dead);
    // The boxes that open at the cursor open mid-screen.
    plat::SetCursorPos(kW / 2, kH / 2);
    const auto talk = [&](int step) {
        g_JMTalk->LoadRoleTalkScript(hero, elder);
        if (step) g_JMTalk->NextTalk(step);
    };
    const std::vector<GalleryRow> rows = {
        // A combo of twelve hits, running (the run's end puts the hook back).
        {0, "ComboCounter", [](CJM* p) {
             p->Show(1, 0);
             g_JMHooks.hitCount = [] { return 12; };
         }, true, false},
        // The wolf the hero has in its sights.
        {2, "NearbyBars", [&](CJM* p) {
             hero->SetTarget(wolf, 1);
             p->Show(1, 0);
         }, true, true,
         // Six entries 120 pixels apart from its position: a portrait, and
         // a bar with the name on it.
         [](const CJM* p) { return CGameRect{p->m_X, p->m_Y, 6 * 120, 30}; }},
        {1, "MiniMap", Shown, true, true},
        // A typed line (the line draws its edit box only: the typed text
        // and the caret).
        {18, "InputLine", [&](CJM* p) {
             p->Show(1, 0);
             g_JMInputLine->Edit()->SetCaption(UiText(48).c_str());
         }, false, true},
        // Opened from the bag, as the game opens it.
        {91, "Accessory", [](CJM* p) {
             g_JMMng.GetJM(20)->Show(1, 0);
             p->Show(1, 0);
         }, true, false},
        {86, "Shop", Shown, true, true},
        {180, "Storage", Shown, true, true},
        {61, "Exchange", Shown, true, true},
        {62, "Equip", Shown, true, true},
        {20, "ItemGrid", Shown, true, true},
        {92, "AttribSheet", Shown, true, true},
        {125, "CharPage", Shown, true, true},
        {103, "TravelMap", Shown, true, true},
        {3, "Hud", Shown, true, false},
        {25, "TitleMenu", Shown, true, true},
        {148, "SaveList", Shown, true, true},
        // The bag's question how many to split off.
        {152, "NumberEntry", [](CJM* p) { static_cast<CJMNumberEntry*>(p)->Open(nullptr, UiText(166).c_str(), 5); },
         true, true, nullptr, {UiText(22), UiText(11)}},
        {156, "NewGame", Shown, true, true},
        {26, "StartMenu", Shown, true, false},
        {27, "Loading", Shown, true, false},
        // The elder's long story, scrolled half way.
        {41, "Choice", [&](CJM* p) {
             talk(datagen::kDemoTalkScrollStep);
             for (int i = 0; i < 40; ++i) p->Update();
         }, true, true,
         // Its box stands over the talker.
         [](const CJM* p) { return static_cast<const CJMChoice*>(p)->m_Box; }},
        // The elder's opening lines.
        {40, "Talk", [&](CJM*) { talk(0); }, true, true},
        // The right button's list, the pointer on its first skill.
        {44, "SkillList", [](CJM* p) {
             auto* list = static_cast<CJMSkillList*>(p);
             list->Open(0);
             ASSERT_FALSE(list->m_Entries.empty());
             const SkillListEntry& e = list->m_Entries.front();
             plat::SetCursorPos(e.x + e.width / 2, e.y + e.height / 2);
             list->OnMouseMove(0, e.x + e.width / 2, e.y + e.height / 2);
         }, true, true,
         // Its icons stand over the head-up display's skill icon, the tip
         // beside the one under the pointer: anywhere on the screen.
         [](const CJM*) { return CGameRect{0, 0, kW, kH}; }},
        {60, "Prompt", Shown, false, true,
         // Its text is centred on its position.
         [](const CJM* p) { return CGameRect{p->m_X - p->m_Width / 2, p->m_Y, p->m_Width, p->m_Height}; }},
        {57, "Timer", [](CJM*) { g_JMTimer->SetTime(90); }, true, false},
        // The ending's narration over its picture.
        // (Shown without its own Show, which would save the game and leave
        // for the title.)
        {219, "Ending", [](CJM* p) {
             p->CJM::Show(1, 0);
             static_cast<CJMEnding*>(p)->Start(0);
         }, true, false},
        // A shop's refusal.
        {85, "Popup", [](CJM*) {
             plat::SetCursorPos(kW / 2, kH / 2);
             JMShowResult(76);
         }, true, true},
        // The demo's start-up notices.
        {19, "Notice", Shown, false, true,
         // Its lines stand upwards from its bottom edge, the newest on it.
         [](const CJM* p) {
             const int lh = p->ColItem(8, 1);
             return CGameRect{p->m_X, p->m_Y, p->m_Width, p->m_Height + (lh == kJMNone ? 16 : lh)};
         }},
        // The elder's floating line.
        {24, "MsgList", [&](CJM* p) {
             p->Show(1, 0);
             talk(datagen::kDemoTalkFloatStep);
         }, false, true},
        {170, "Settings", Shown, true, true},
        {45, "SystemMenu", Shown, true, true},
        {99, "Quest", Shown, true, true},
        // Scrolled a third of the screen up.
        {28, "Scroller", [](CJM* p) {
             p->Show(1, 0);
             for (int i = 0; i < 160; ++i) p->Update();
         }, true, false},
        {166, "SlideShow", Shown, true, false},
    };
    // Every panel the game makes is in the gallery, but the blank one.
    std::set<int> listed;
    for (const GalleryRow& r : rows) listed.insert(r.id);
    for (const JMPanelSpec& s : JMDefaultPanels())
        if (s.rowId != 58) {
            EXPECT_TRUE(listed.count(s.rowId)) << "row " << s.rowId << " is not in the gallery";
        }

    const char* dir = std::getenv("VANTREL_GALLERY_DIR");
    vtest::RgbImage sheet;
    sheet.width = kSheetColumns * kW / 2;
    sheet.height = (static_cast<int>(rows.size()) + kSheetColumns - 1) / kSheetColumns * kH / 2;
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 64);
    int sheetIndex = 0;
    auto surface = std::make_unique<CSurface>(kW, kH, 1);
    const uint8_t* framePixels = surface->Lock(nullptr);
    surface->Unlock();
    std::vector<DrawnLine> lines;
    plat::SetTextOutObserver([&](const plat::TextOutCall& c) {
        DrawnLine l;
        l.text = c.textGbk;
        l.colour = c.colour;
        for (char32_t ch : plat::GbkToUtf32(c.textGbk))
            if (ch > 0x20 && !c.font->HasGlyph(ch)) l.missingGlyphs.push_back(static_cast<uint32_t>(ch));
        l.onFrame = c.pixels == framePixels;
        if (l.onFrame) {
            // The line alone, drawn the same way into a blank frame with a
            // margin round it, so ink off the screen counts too.
            std::vector<uint16_t> alone(static_cast<size_t>(kAloneW) * kAloneH, 0);
            c.font->DrawGbk(reinterpret_cast<uint8_t*>(alone.data()), 2 * kAloneW, kAloneW, kAloneH, c.x + kMargin,
                            c.y + kMargin, c.textGbk, 1);
            for (int i = 0; i < kAloneW * kAloneH; ++i)
                if (alone[static_cast<size_t>(i)]) l.ink.push_back({i % kAloneW - kMargin, i / kAloneW - kMargin});
        }
        lines.push_back(std::move(l));
    });

    for (const GalleryRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.name);
        CJM* panel = g_JMMng.GetJM(row.id);
        ASSERT_NE(panel, nullptr);
        g_JMMng.ShowAll(0);
        g_JMMng.m_pFocus = nullptr;
        row.open(panel);
        panel->Update();
        // Alone: whatever the opening showed besides goes again.
        for (CObjNode* n = g_JMMng.Head(); n; n = n->Next())
            if (auto* other = static_cast<CJM*>(n); other != panel) other->m_Shown = other->m_Pinned = 0;
        surface->FillAll(0);
        lines.clear();
        g_JMMng.Draw(surface.get());
        const std::vector<uint16_t> px = Pixels(*surface);
        if (dir) {
            Image(px).Save(std::string(dir) + "/" + std::to_string(row.id) + "_" + row.name + ".png");
            AddToSheet(sheet, px, sheetIndex++);
        }

        // Its area, as far as it lies on the screen.
        const CGameRect area = row.area ? row.area(panel) : CGameRect{panel->m_X, panel->m_Y, panel->m_Width, panel->m_Height};
        const int x0 = std::max(0, area.x), y0 = std::max(0, area.y);
        const int x1 = std::min(kW, area.x + area.width), y1 = std::min(kH, area.y + area.height);
        const auto inside = [&](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
        std::ostringstream where;
        where << "(" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")";
        // Its picture: what it drew in other colours than its lines'.
        std::set<uint16_t> textColours;
        for (const DrawnLine& l : lines) textColours.insert(l.colour);
        int picture = 0, ink = 0;
        for (int i = 0; i < kW * kH; ++i) {
            const uint16_t c = px[static_cast<size_t>(i)];
            if (!c || !inside(i % kW, i / kW)) continue;
            ++(textColours.count(c) ? ink : picture);
        }
        if (row.picture) {
            EXPECT_GT(picture, 0) << "no picture in " << where.str();
        } else {
            EXPECT_EQ(picture, 0) << "it draws only its texts";
            EXPECT_GT(ink, 0) << "nothing drawn in " << where.str();
        }

        bool chinese = false;
        for (const DrawnLine& l : lines) {
            SCOPED_TRACE(plat::GbkToUtf8(l.text));
            for (unsigned char ch : l.text)
                if (ch >= 0x80) chinese = true;
            for (uint32_t ch : l.missingGlyphs) ADD_FAILURE() << "no glyph for U+" << std::hex << ch;
            if (l.onFrame) {
                int outside = 0, showing = 0;
                for (const auto& [x, y] : l.ink) {
                    if (!inside(x, y)) ++outside;
                    else if (px[static_cast<size_t>(y) * kW + x] == l.colour) ++showing;
                }
                EXPECT_EQ(outside, 0) << "ink outside " << where.str();
                EXPECT_TRUE(l.ink.empty() || showing > 0) << "the line's colour does not show";
            } else {
                // Drawn on a text picture first (a scrolling text): its
                // colour shows, inside the area only.
                int outside = 0, showing = 0;
                for (int i = 0; i < kW * kH; ++i)
                    if (px[static_cast<size_t>(i)] == l.colour) ++(inside(i % kW, i / kW) ? showing : outside);
                EXPECT_EQ(outside, 0) << "its colour outside " << where.str();
                EXPECT_GT(showing, 0) << "the line's colour does not show";
            }
        }
        EXPECT_EQ(chinese, row.chinese);
        for (const std::string& text : row.says)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const DrawnLine& l) { return l.text == text; }))
                << "does not say " << plat::GbkToUtf8(text);
    }
    if (dir) sheet.Save(std::string(dir) + "/gallery.png");

    // The run's end puts back the hooks the game installed for its panels:
    // a later test in this process (the ending's) runs without them.
    run.Reset();
    EXPECT_EQ(g_JMEndingNarration, narration);
    EXPECT_EQ(g_JMHooks.gameState, gameState);
    EXPECT_EQ(g_JMItemHooks.getRecord, itemRecord);
    EXPECT_EQ(g_TalkHooks.getHiddenFlag, hiddenFlag);
}

} // namespace
