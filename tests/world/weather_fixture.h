/*
 * Provides a gtest fixture for weather code that runs without a real screen: SetUp starts a 5-6-5
 * display and keeper surface, sets a 640 x 480 view, and swaps the world sound and hook callbacks
 * for lambdas that append to function-local static logs and counters. Because those logs outlive
 * each test, SetUp clears them and resets the display option, the game clock and the random seed
 * before every test. TearDown empties the loaded tables, drops both surfaces, then frees the
 * colour tables and resets the clock again. LoadRows writes scene and sound tables into the temp
 * directory and loads them back.
 */
#pragma once
// Weather tests: a headless 5-6-5 display with colour tables, a 640 x 480
// view, recorded weather sounds and display-option and redraw hooks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/scene_tables.h"
#include "datagen/table_writer.h"
#include "gfx/color_tables.h"
#include "gfx/light_grid.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "platform/display.h"
#include "platform/random.h"
#include "platform/window.h"
#include "support/display565.h"
#include "support/kept.h"
#include "support/test_env.h"
#include "world/sky/game_clock.h"
#include "world/sky/weather.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"

namespace wxtest {

// The classic generator, to predict the game's draws.
struct Lcg {
    // Tests seed this directly to predict the game's draws in step with plat::SRand.
    uint32_t state;
    // Advances the state, then returns bits 16 to 30 of it, so every result lies in 0..32767.
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

struct SoundCall {
    char what;  // 'p' effect, 's' stop, 'm' music track, 'a' effect at a world point
    int id;
    int loop;
    int percent;
    bool operator==(const SoundCall&) const = default;
};

// A function-local static, so the capture-free lambdas set in SetUp can reach it; it lasts across
// tests, which is why SetUp clears it.
inline std::vector<SoundCall>& Sounds() {
    static std::vector<SoundCall> calls;
    return calls;
}
inline std::vector<CGamePoint>& SoundPoints() {
    static std::vector<CGamePoint> points;
    return points;
}
inline int& DisplayOptionValue() {
    // Starts at 2, and SetUp puts it back to 2 so a test that changed it does not leak into the
    // next.
    static int v = 2;
    return v;
}
inline int& ViewRedraws() {
    static int n = 0;
    return n;
}

using vtest::ReadSurface;

class WeatherTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        vtest::Start565Display(display_, keeper_);
        SetView(640, 480);
        Sounds().clear();
        SoundPoints().clear();
        ViewRedraws() = 0;
        DisplayOptionValue() = 2;
        // The fourth argument is ignored; only id, loop and percent are recorded, tagged 'p'.
        g_WorldSound.playEffect = [](int id, int loop, int percent, int) {
            Sounds().push_back({'p', id, loop, percent});
        };
        g_WorldSound.stopEffect = [](int id) { Sounds().push_back({'s', id, 0, 0}); };
        g_WorldSound.playMusicSound = [](int id, int loop) { Sounds().push_back({'m', id, loop, 0}); };
        // Records the call in Sounds() and the point in SoundPoints() at the same time, so entries
        // of both with the same index belong to the same call.
        g_WorldSound.playEffectAt = [](int id, const CGamePoint& p, int loop) {
            Sounds().push_back({'a', id, loop, 0});
            SoundPoints().push_back(p);
        };
        g_WorldHooks.getDisplayOption = [] { return DisplayOptionValue(); };
        g_WorldHooks.invalidateView = [] { ++ViewRedraws(); };
        g_LightGrid.m_AmbientMode = -1;
        ResetGameClock();
        // A fixed seed makes the game's random draws repeat from test to test.
        plat::SRand(1);
    }
    void TearDown() override {
        // The tables are emptied before the surfaces and colour tables go, the reverse of the
        // order SetUp and the tests build them in.
        g_ScnSoundMdl.Clear();
        scnInfo_.Clear();
        keeper_.reset();
        display_.reset();
        FreeColorTables();
        ResetGameClock();
        TempDirTest::TearDown();
    }

    static void SetView(int32_t w, int32_t h) {
        ViewRect r;
        r.width = w;
        r.height = h;
        SetViewRect(r);
    }

    // One scene row (key 1) and the sound rows; returns the scene row.
    const CTxtRow* LoadRows(const datagen::ScnInfoRow& info, const std::vector<datagen::ScnSoundRow>& sounds) {
        datagen::Table s{datagen::ScnSoundHeader()};
        for (const auto& r : sounds) s.push_back(datagen::BuildScnSoundRow(r));
        // Writes the sound table into the temp directory before loading it, so the load reads this
        // test's rows.
        EXPECT_TRUE(datagen::WriteTable(Dir() + "ScnSoundMdl.txt", s));
        g_ScnSoundMdl.Load("ScnSoundMdl.txt", 0, 1, 1);
        datagen::Table t{datagen::ScnInfoHeader(), datagen::BuildScnInfoRow(info)};
        EXPECT_TRUE(datagen::WriteTable(Dir() + "ScnInfo.txt", t));
        // Exactly one scene row must load; the row returned is looked up by info.id.
        EXPECT_EQ(scnInfo_.Load("ScnInfo.txt", 1, 1, 1), 1);
        return scnInfo_.GetRow(info.id);
    }

    std::unique_ptr<CSurface> display_;
    std::unique_ptr<CSurface> keeper_;
    CTxtTable scnInfo_;
    // Holds g_WorldSound and g_WorldHooks through vtest::Kept while the test replaces their
    // callbacks.
    vtest::Kept<g_WorldSound, g_WorldHooks> hooks_;
};

} // namespace wxtest
