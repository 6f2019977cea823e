#pragma once
// The character panels on the running demo game (the scenario runner's
// real start-up, panels and all, a new game of class 30 ticked once): the
// hero's record and role, the three panels, a surface to draw them on, and
// keys and a cursor the test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/client.h"
#include "core/key_state.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "scenario/scenario.h"
#include "support/display565.h"
#include "support/image_check.h"
#include "ui/character/character_links.h"
#include "ui/panels/jm_mng.h"

namespace chartest {

class CharPanelTest : public scenario::ScenarioTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.StartDemo(30));
        run.Tick();
        record = CharPlayerRecord();
        role = CharPlayerRole();
        ASSERT_NE(record, nullptr);
        ASSERT_NE(role, nullptr);
        ASSERT_NE(g_JMAttribSheet, nullptr);
        ASSERT_NE(g_JMCharPage, nullptr);
        ASSERT_NE(g_JMQuest, nullptr);
        g_KeyState = CKeyState{};
        surface = std::make_unique<CSurface>(640, 480, 1);
    }
    void TearDown() override {
        for (int k = 0; k < kShortcutLists; ++k) JMShortcutList(k).clear();
        g_KeyState = CKeyState{};
        surface.reset();
        scenario::ScenarioTest::TearDown();
    }
    // A key newly down (or released) for the next update.
    static void Key(int vk, bool down) {
        g_KeyState.m_Held[vk] = g_KeyState.m_Keys[vk];
        g_KeyState.m_Keys[vk] = down ? 0x80 : 0;
    }
    static void Cursor(int x, int y) { plat::SetCursorPos(x, y); }
    int EffectsOf(int id) const {
        int n = 0;
        for (const scenario::SoundCall& c : run.Sounds())
            if (c.kind == "effect" && c.id == id) ++n;
        return n;
    }
    uint16_t Pixel(int x, int y) {
        uint16_t v = 0;
        if (uint8_t* p = surface->Lock(nullptr)) {
            v = *reinterpret_cast<uint16_t*>(p + static_cast<size_t>(y) * surface->m_Pitch +
                                             2 * static_cast<size_t>(x));
            surface->Unlock();
        }
        return v;
    }
    std::vector<uint16_t> Pixels() {
        std::vector<uint16_t> v(static_cast<size_t>(640) * 480);
        if (uint8_t* p = surface->Lock(nullptr)) {
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    v[static_cast<size_t>(y) * 640 + x] = *reinterpret_cast<uint16_t*>(
                        p + static_cast<size_t>(y) * surface->m_Pitch + 2 * static_cast<size_t>(x));
            surface->Unlock();
        }
        return v;
    }
    void Clear() { surface->FillAll(0); }
    // The surface as an RGB picture (for probes and golden crops).
    vtest::RgbImage Image() {
        const std::vector<uint16_t> px = Pixels();
        return vtest::RgbOfPixels(px, 640, 480);
    }
    // A view of the panel as a player sees it, for a look (VANTREL_CHAR_PNG
    // names a folder).
    void Dump(const std::string& name) {
        if (const char* dir = std::getenv("VANTREL_CHAR_PNG")) Image().Save(std::string(dir) + "/" + name + ".png");
    }

    CRoleData* record = nullptr;
    CRole* role = nullptr;
    std::unique_ptr<CSurface> surface;
};

}  // namespace chartest
