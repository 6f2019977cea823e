/*
 * Holds the weather state and drives it. CWeatherCtl keeps the kind, a countdown and an 11-entry
 * cumulative chance table loaded from a text row. CWeatherRandom draws a new kind and duration
 * when the countdown runs out and broadcasts it as a packet. CWeather turns kind changes into rain
 * (kinds 1 to 3), flakes (4 and 5) or wind (9), together with light levels, flashes, thunder and
 * ambient sounds. SetWeather ends the old kind's effect before storing the new kind, then begins
 * the new one. LoadRecord fills the table and calls the OnRecordLoaded hook last.
 */
#include "world/sky/weather.h"

#include <algorithm>

#include "core/packet.h"
#include "core/txt_table.h"
#include "gfx/light_grid.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "sound/sound_play.h"
#include "world/sky/game_clock.h"
#include "world/scene/cur_scene.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"

CWeather* g_Weather = nullptr;
// Sound calls that the weather code makes through this table instead of calling the sound
// functions directly.
CWorldSoundCalls g_WorldSound = {&PlayEffect, &StopEffect, &PlayMusicSound, &PlayEffectAt};

namespace {

constexpr int kSoundRain = 133;
constexpr int kSoundThunder = 134;
constexpr int kSoundWind = 162;

int Rnd() { return plat::Rand(); }

bool IsRainKind(int32_t k) { return k >= 1 && k <= 3; }
bool IsFlakeKind(int32_t k) { return k == 4 || k == 5; }

// An empty weight cell reads 65535 and would take all the remaining
// chance: it weighs nothing. A weight is a percentage, so ten of them
// never overflow a sum.
int32_t Weight(const CTxtRow& row, int col) {
    const int v = row.GetInt(col);
    return v == kTxtEmptyInt ? 0 : std::clamp(v, 0, 100);
}

// Levels index the 16 brightness tables; an empty cell (65535) would reach
// the light grid as 255.
int32_t LightLevel(const CTxtRow& row, int col) { return std::clamp(row.GetInt(col), 0, 15); }


} // namespace

void BuildWeatherPacket(int32_t kind, int32_t duration, uint8_t* out) {
    PacketFields f;
    f.type = kPacketWeather;
    f.weather = kind;
    f.duration = duration;
    WritePacket(f, out, kWeatherPacketSize);
}

// ------------------------------------------------------------ controller

CWeatherCtl::CWeatherCtl() { Reset(); }

CWeatherCtl::~CWeatherCtl() = default;

void CWeatherCtl::Tick() {
    // The countdown is tested before it is decremented, so Reset runs on the tick where it had
    // already reached 0 or less.
    if (m_Countdown-- <= 0) Reset();
}

void CWeatherCtl::SetWeather(int32_t kind, int32_t duration) {
    m_Kind = kind;
    m_Countdown = duration;
    // Kind 9 starts in phase 3.
    if (kind == 9) m_Phase = 3;
}

void CWeatherCtl::LoadRecord(const CTxtRow* row) {
    if (!row) return;
    m_Loaded = 1;
    m_AmbientMode = row->GetInt(3);
    m_DayLevel = LightLevel(*row, 4);
    m_NightLevel = LightLevel(*row, 5);
    m_Column6 = row->GetInt(6);
    m_Total = 100;
    m_Cumulative[0] = 0;
    // Entry k is the running sum of weight columns 7 to 6+k. With weights 50 and 30 and the rest
    // empty, the table is 0, 50, 80, 80 and so on.
    for (int k = 1; k <= 10; ++k) m_Cumulative[k] = m_Cumulative[k - 1] + Weight(*row, 6 + k);
    // A missing row leaves the weather without ambient sounds.
    m_pSoundRow = g_ScnSoundMdl.GetRow(row->GetInt(17));
    // The missing share is added to every entry, so it falls to kind 0. In the example above the
    // table becomes 20, 70, 100, and so on: kind 0 wins on r 0 to 20, kind 1 on 21 to 70, kind 2
    // on 71 to 99.
    if (m_Cumulative[10] < 100) {
        const int32_t rest = 100 - m_Cumulative[10];
        for (int32_t& c : m_Cumulative) c += rest;
    }
    // A zero countdown makes the next Tick choose a kind at once.
    m_Countdown = 0;
    OnRecordLoaded();
}

void CWeatherRandom::Tick() {
    if (--m_Countdown > 0) return;
    // The first entry that r does not exceed gives the kind. If the table never reaches r, kind 0
    // stays.
    const int r = Rnd() % 100;
    int32_t kind = 0;
    for (int k = 0; k <= 10; ++k)
        if (r <= m_Cumulative[k]) {
            kind = k;
            break;
        }
    // Each chosen weather lasts 2000 to 5999 ticks.
    const int32_t duration = 2000 + Rnd() % 4000;
    SetWeather(kind, duration);
}

void CWeatherRandom::SetWeather(int32_t kind, int32_t duration) {
    CWeatherCtl::SetWeather(kind, duration);
    // Clients reach kind 0 by their own countdown.
    if (kind == 0 || !g_CurScene) return;
    uint8_t packet[kWeatherPacketSize];
    BuildWeatherPacket(kind, duration, packet);
    if (g_CurSceneCalls.broadcast) g_CurSceneCalls.broadcast(g_CurScene, packet);
}

// --------------------------------------------------------- client weather

CWeather::CWeather() {
    // m_Forced of -1 means no forced level is set.
    m_Light = 0;
    m_Forced = -1;
    m_StoredMode = 0;
    Reset();
}

CWeather::~CWeather() {
    Reset();
    ReleaseEffects();
    ClearAmbientSounds();
    if (g_Weather == this) g_Weather = nullptr;
}

void CWeather::ClearAmbientSounds() {
    // Only sounds with period -1 were started looping at load, so only they need stopping.
    for (const CAmbientSound& s : m_Sounds)
        if (s.period == -1) g_WorldSound.stopEffect(s.id);
    m_Sounds.clear();
}

void CWeather::OnRecordLoaded() {
    m_Loaded = 1;
    m_FlashLevel = kFlashLevel;
    // During weather, ApplyDaylight lowers the light only when the daylight is already below half
    // the day level. Otherwise the weather keeps control of the light.
    m_HalfDayLevel = m_DayLevel / 2;
    const int32_t lo = m_NightLevel, hi = m_DayLevel;
    // Builds a table of 48 half-hour slots. Slots 0 to 13 rise from the night level toward the day
    // level, slots 14 to 28 stay at day, slots 29 to 42 fall, and slots 43 to 47 stay at night.
    // With night 4 and day 15, slot 7 gets 4 + 11*7/14 = 9.
    for (int i = 0; i < 14; ++i) m_Daylight[i] = std::min(lo + (hi - lo) * i / 14, hi);
    for (int i = 14; i < 29; ++i) m_Daylight[i] = hi;
    for (int i = 0; i < 14; ++i) m_Daylight[29 + i] = std::max(hi - (hi - lo) * i / 14, lo);
    for (int i = 43; i < 48; ++i) m_Daylight[i] = lo;
    ApplyDaylight();
    SetAmbientMode(m_AmbientMode);
    ClearAmbientSounds();
    if (!m_pSoundRow) return;
    for (int col = 3; col < m_pSoundRow->GetCellCount(); col += 2) {
        const int id = m_pSoundRow->GetInt(col);
        if (id == kTxtEmptyInt) break;
        CAmbientSound s{id, m_pSoundRow->GetInt(col + 1)};
        m_Sounds.push_back(s);
        if (s.period == -1) g_WorldSound.playMusicSound(s.id, 1);
    }
}

void CWeather::ApplyDaylight() {
    const CGameClock* c = GetGameClock();
    // The slot is hour*2, plus 1 from tick 750 onward. For example, hour 7 at tick 800 gives slot
    // 15.
    const int idx = std::clamp(c->hour * 2 + (c->tick >= 750 ? 1 : 0), 0, 47);
    m_Default = m_Daylight[idx];
    if (m_Kind == 0 || m_Default < m_HalfDayLevel) SetLightLevel(m_Default);
}

void CWeather::SetLightLevel(int32_t level) {
    // While a level is forced, every other change is ignored. Setting the current level again does
    // nothing.
    if (m_Forced != -1 || level == m_Light) return;
    m_Light = level;
    // Effects take the level only while some weather is active.
    if (m_Kind != 0) {
        m_Rain.SetLevel(level);
        m_Wind.SetLevel(level);
    }
    if (WorldDisplayOption() == 1 && g_WorldHooks.invalidateView) g_WorldHooks.invalidateView();
}

void CWeather::SetLevel(int32_t level) {
    if (level == m_Forced) return;
    if (level < 1) {
        m_Forced = -1;
        SetLightLevel(m_Default);
    } else {
        // The forced mark is cleared first so that SetLightLevel is not blocked, then set to the
        // new level.
        m_Forced = -1;
        SetLightLevel(level);
        m_Forced = level;
    }
}

int32_t CWeather::GetLightLevelAt(int32_t x, int32_t y, int32_t flag) const {
    // With a forced level, flag asks for full brightness instead.
    if (m_Forced != -1) return flag ? 15 : m_Forced;
    return g_LightGrid.LevelAt(x, y);
}

void CWeather::SetAmbientMode(int32_t mode) {
    m_StoredMode = mode;
    g_LightGrid.SetAmbientMode(mode, nullptr);
}

// Kind 3 overrides the stored ambient mode with mode 2.
void CWeather::ApplyAmbientMode() { g_LightGrid.SetAmbientMode(m_Kind == 3 ? 2 : m_StoredMode, nullptr); }

void CWeather::EndKind(int32_t kind) {
    if (IsRainKind(kind)) {
        g_WorldSound.stopEffect(kSoundRain);
    } else if (kind == 9) {
        g_WorldSound.stopEffect(kSoundWind);
    } else if (IsFlakeKind(kind)) {
        // Ending flakes leaves them recreated and inactive rather than released. Kind 4 marks them
        // full density.
        m_Flakes.m_FullDensity = kind == 4 ? 1 : 0;
        m_Flakes.SetActive(0);
        m_Flakes.Create(m_Default);
    }
}

void CWeather::BeginKind(int32_t kind) {
    if (IsRainKind(kind)) {
        // Rain begins in phase 0, the darkening phase, with no flash or thunder pending. The rain
        // is created but stopped until phase 1 starts it.
        m_Phase = 0;
        m_Thunder = -1;
        m_Flash = -1;
        m_Rain.Reset(1);
        m_Rain.StopRain();
        m_Rain.Create(m_Default);
    } else if (IsFlakeKind(kind)) {
        if (m_Flakes.Count() == 0) m_Flakes.Create(m_Default);
        m_Flakes.SetActive(1);
    } else if (kind == 9) {
        if (m_Wind.Count() == 0) m_Wind.Create(m_Default);
        g_WorldSound.playEffect(kSoundWind, 1, 90, 0);
    }
}

void CWeather::SetWeather(int32_t kind, int32_t duration) {
    m_Duration = duration;
    // A flash the change cuts off ends with it: left at the flash level,
    // the scene would stay lit as by lightning until the next half hour,
    // and a new rain would darken it from there through the blend and tint
    // tables (levels 32 down to 16) before the light levels.
    if (m_Flash > 0 || m_Light == m_FlashLevel) {
        if (m_Flash > 0) plat::DebugPrintf("weather flash over\n");
        m_Flash = -1;
        if (m_Light == m_FlashLevel) SetLightLevel(m_Default);
    }
    // The order matters. EndKind must see the old kind before the base call overwrites m_Kind, and
    // BeginKind must see the new one.
    EndKind(m_Kind);
    CWeatherCtl::SetWeather(kind, duration);
    BeginKind(kind);
    ApplyAmbientMode();
}

// Skips the darkening and waiting phases. Rain starts in phase 2 with its sound, and 40 updates
// fill the screen with drops right away.
void CWeather::StartEffect() {
    if (IsRainKind(m_Kind)) {
        m_Phase = 2;
        g_WorldSound.playEffect(kSoundRain, 1, 100, 0);
        m_Rain.SetLightning(m_Kind == 3 ? 1 : 0);
        if (m_Kind == 3) m_Rain.SetLevel(m_Default);
        m_Rain.Reset(0);
        for (int i = 0; i < 40; ++i) m_Rain.Update();
    } else if (IsFlakeKind(m_Kind)) {
        m_Flakes.SetActive(1);
    }
}

void CWeather::TickFlashes() {
    bool roll = false;
    // Each tick rolls a 1-in-50 chance of a flash while rain is pending and 1-in-150 while it
    // falls. No new flash starts while one is running.
    if (m_Phase == 1)
        roll = Rnd() % 50 == 2;
    else if (m_Phase == 2)
        roll = Rnd() % 150 == 2;
    if (roll && m_Flash <= 0) {
        // A flash lasts 8 to 15 ticks. One flash in three also sets thunder 30 to 69 ticks later.
        m_Flash = 8 + Rnd() % 8;
        SetLightLevel(m_FlashLevel);
        // Tests that judge the scene's colours tell its flashes by these.
        plat::DebugPrintf("weather flash\n");
        if (Rnd() % 3 == 1) m_Thunder = 30 + Rnd() % 40;
    }
    if (m_Flash > 0) {
        --m_Flash;
        if (m_Flash <= 0) {
            SetLightLevel(m_Default);
            plat::DebugPrintf("weather flash over\n");
        } else if (m_Flash % 2 == 0 && Rnd() % 3 == 1) {
            // On even remaining ticks, a 1-in-3 chance swaps between the flash level and the
            // default level, so the flash flickers.
            SetLightLevel(m_Light == m_FlashLevel ? m_Default : m_FlashLevel);
        }
    }
    // Thunder plays once, on the tick its delay reaches 0.
    if (m_Thunder > 0 && --m_Thunder == 0) g_WorldSound.playEffect(kSoundThunder, 0, 100, 0);
}

void CWeather::Tick() {
    CWeatherCtl::Tick();
    for (const CAmbientSound& s : m_Sounds) {
        // Periods of 2 or less are skipped. This covers the looping -1 sounds and keeps 0 out of
        // the modulo. Other sounds play with a chance of 1 in period per tick, at volume 10 to 89.
        if (s.period <= 2) continue;
        if (Rnd() % s.period == 1) {
            const int volume = 10 + Rnd() % 80;
            g_WorldSound.playEffect(s.id, 0, volume, 0);
        }
    }
    if (IsRainKind(m_Kind)) {
        // Phase 0 darkens by one level every 10 elapsed ticks until the light is below 7. Phase 1
        // starts the rain with a 1-in-100 chance per tick. Phase 2 rains until fewer than 201
        // ticks remain. Phase 3 brightens with a 1-in-10 chance per tick back up to the default.
        switch (m_Phase) {
        case 0:
            if (m_Light < 7)
                m_Phase = 1;
            else if ((m_Duration - m_Countdown) % 10 == 0)
                SetLightLevel(m_Light - 1);
            break;
        case 1:
            if (Rnd() % 100 == 3) {
                const int32_t lightning = m_Kind == 3 ? 1 : 0;
                m_Rain.StartRain(lightning);
                if (lightning) m_Rain.SetLevel(m_Default);
                m_Phase = 2;
                g_WorldSound.playEffect(kSoundRain, 1, 100, 0);
            }
            break;
        case 2:
            if (m_Countdown < 201) {
                m_Phase = 3;
                m_Rain.StopRain();
            }
            break;
        case 3:
            if (m_Flash <= 0 && m_Light < m_Default && Rnd() % 10 == 0) SetLightLevel(m_Light + 1);
            break;
        default: break;
        }
        if (m_Phase >= 1 && m_Phase <= 3) {
            // Kind 3 rolls no flashes here; its rain was started with lightning on.
            if (m_Kind != 3) TickFlashes();
            m_Rain.Update();
        }
    } else if (IsFlakeKind(m_Kind)) {
        m_Flakes.Update(m_Countdown);
    } else if (m_Kind == 9) {
        m_Wind.Update();
    }
    const int32_t t = GetGameClock()->tick;
    // Ticks 0 and 750 are the boundaries where the half-hour slot changes.
    if (t == 0 || t == 750) ApplyDaylight();
}

void CWeather::Draw(CSurface* surface) {
    if (IsRainKind(m_Kind)) {
        // During phase 0 nothing is drawn yet.
        if (m_Phase != 0) m_Rain.Draw(surface, nullptr);
    } else if (IsFlakeKind(m_Kind)) {
        m_Flakes.Draw(surface, nullptr);
    } else if (m_Kind == 9) {
        m_Wind.Draw(surface, nullptr);
    }
}

CAmbientEffect* CWeather::GetActiveEffect() {
    if (IsRainKind(m_Kind)) return &m_Rain;
    if (IsFlakeKind(m_Kind)) return &m_Flakes;
    if (m_Kind == 9) return &m_Wind;
    return nullptr;
}

void CWeather::RestoreEffects() {
    // Only the effects that were made before the mode change.
    if (m_Rain.Count()) m_Rain.Create(m_Light);
    if (m_Wind.Count()) m_Wind.Create(m_Light);
    if (m_Flakes.Count()) m_Flakes.Create(m_Default);
}

void CWeather::ReleaseEffects() {
    m_Rain.Release();
    m_Wind.Release();
    m_Flakes.Release();
}
