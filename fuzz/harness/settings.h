#pragma once
// "set.ini" as the settings window reads it at start-up: the input is the
// file, loose in the program folder (the game never looks for it in a
// pack). The window (made once on the demo panel table, its game hooks
// recording fakes) reads it; every value must come out in range: the mode
// 4, 5 or 6, the zoom switch 0 or 1, the sliders and volumes 0-100. The
// settings are then written, and the written file must be the eight
// "?=value" lines and read back to the same settings.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/demo_ui.h"
#include "datagen/panel_table_writer.h"
#include "env.h"
#include "platform/fs.h"
#include "sound/sound_play.h"
#include "ui/panels/jm_mng.h"
#include "ui/title/jm_settings.h"

namespace fuzzharness {

namespace settingsfz {

// The game object's values before the file is read.
struct Fake {
    int mode = 4, zoom = 0;
};
inline Fake& F() {
    static Fake f;
    return f;
}
inline std::unique_ptr<CJMSettings>& Panel() {
    static std::unique_ptr<CJMSettings> p;
    return p;
}

// The volumes' sliders are left out of the comparison: a file cut short
// leaves them where they were, while what is written is the volume.
struct Values {
    int mode, zoom, effect, music, bright, effectVolume, musicVolume;
    int32_t progress[3];
    bool operator==(const Values& o) const {
        return mode == o.mode && zoom == o.zoom && bright == o.bright && effectVolume == o.effectVolume &&
               musicVolume == o.musicVolume && progress[0] == o.progress[0] && progress[1] == o.progress[1] &&
               progress[2] == o.progress[2];
    }
};

inline Values Read() {
    const CJMSettings& p = *Panel();
    return {F().mode,          F().zoom,         p.SliderValue(171), p.SliderValue(172), p.SliderValue(173),
            GetEffectVolume(), GetMusicVolume(), {g_ProgressValue1, g_ProgressValue2, g_ProgressValue3}};
}

inline bool ReadBack(const std::string& nativePath, std::string* bytes) {
    if (plat::FileOverlay* ov = plat::InstalledFileOverlay()) return ov->Get(nativePath, bytes);
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    return true;
}

// Eight lines "?=<integer>\r\n" and nothing else.
inline bool EightLines(const std::string& text) {
    size_t at = 0;
    for (int i = 0; i < 8; ++i) {
        if (text.compare(at, 2, "?=") != 0) return false;
        at += 2;
        if (at < text.size() && text[at] == '-') ++at;
        const size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits || text.compare(at, 2, "\r\n") != 0) return false;
        at += 2;
    }
    return at == text.size();
}

} // namespace settingsfz

// The demo panel table and the window, once, with the program folder set.
inline bool PrepareSettings() {
    const fuzzenv::Home& home = fuzzenv::ProgramHome();
    SetProgramDirectory(0);
    if (!fuzzenv::PutFile(home.native + "mb/JMMDL.txt",
                          datagen::BuildTable(datagen::BuildPanelTable(datagen::DemoPanelRows(640)))))
        return false;
    g_JMMdl.Clear();
    if (!g_JMMdl.Load((home.win + "mb\\JMMDL.txt").c_str(), 1, 1, 1)) return false;
    g_JMSettingsHooks = CJMSettingsHooks{};
    g_JMSettingsHooks.getInGameDisplayMode = [] { return settingsfz::F().mode; };
    g_JMSettingsHooks.setInGameDisplayMode = [](int m) { settingsfz::F().mode = m; };
    g_JMSettingsHooks.getZoomSwitch = [] { return settingsfz::F().zoom; };
    g_JMSettingsHooks.setZoomSwitch = [](int on) { settingsfz::F().zoom = on; };
    // Made again on each preparation (a test's display does not outlive it);
    // no file yet, so Init reads nothing.
    fuzzenv::RemoveFile(home.native + "set.ini");
    settingsfz::Panel() = std::make_unique<CJMSettings>();
    settingsfz::Panel()->Init(170);
    // Its release would write the file: the harness writes it itself.
    settingsfz::Panel()->m_Loaded = 0;
    return settingsfz::Panel()->Slider(173) != nullptr;
}

inline int RunSettings(const uint8_t* data, size_t size) {
    fuzzenv::ResetProcessState();
    CJMSettings* panel = settingsfz::Panel().get();
    if (!panel) fuzzenv::Fail("the settings harness is not prepared");
    const std::string path = fuzzenv::ProgramHome().native + "set.ini";
    fuzzenv::PutFile(path, std::string(reinterpret_cast<const char*>(data), size));
    settingsfz::F() = settingsfz::Fake{};
    g_ProgressValue1 = g_ProgressValue2 = g_ProgressValue3 = 9;
    panel->LoadSettings();
    const settingsfz::Values v = settingsfz::Read();
    if (v.mode != 4 && v.mode != 5 && v.mode != 6) fuzzenv::Fail("a display mode the game cannot set");
    if (v.zoom != 0 && v.zoom != 1) fuzzenv::Fail("a zoom switch neither on nor off");
    for (int s : {v.effect, v.music, v.bright, v.effectVolume, v.musicVolume})
        if (s < 0 || s > 100) fuzzenv::Fail("a slider or volume outside 0-100");

    if (panel->SaveSettings() != 1) fuzzenv::Fail("the settings were not written");
    std::string written;
    if (!settingsfz::ReadBack(path, &written)) fuzzenv::Fail("the written settings are gone");
    if (!settingsfz::EightLines(written)) fuzzenv::Fail("the written settings are not eight ?=value lines");
    // What was written reads back to the same settings.
    g_ProgressValue1 = g_ProgressValue2 = g_ProgressValue3 = 9;
    panel->LoadSettings();
    if (!(settingsfz::Read() == v)) fuzzenv::Fail("the written settings read back differently");
    fuzzenv::RemoveFile(path);
    return 1;
}

} // namespace fuzzharness
