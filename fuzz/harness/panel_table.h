#pragma once
// The panel table with its fonts, as start-up reads them: one input is
// "JMMDL.txt", "Font.txt" and "Dialog_Private.txt" (the talk window reads
// it when the panels are made), split at '\f', from "mb" loose or in
// "mb.fol". The manager makes its 35 panels from them over the demo's
// pictures and texts. A refused table must say which row it lacks; a taken
// one must have registered every panel and made six fonts of 6-72 pixels.
// Then every panel is shown by its row, the panels are updated, drawn and
// clicked at fixed points, the table is reloaded in place (the display-mode
// message of width 640), everything is hidden and drawn again, and the
// manager clears up.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "datagen/demo_ui.h"
#include "datagen/lib_writer.h"
#include "datagen/table_writer.h"
#include "env.h"
#include "gfx/res_lib.h"
#include "gfx/surface.h"
#include "platform/debug.h"
#include "platform/font.h"
#include "platform/input.h"
#include "split_files.h"
#include "ui/panels/jm_mng.h"

namespace fuzzharness {

namespace paneltable {

inline int& Tick() {
    static int t = 0;
    return t;
}
inline std::unique_ptr<CSurface>& Target() {
    static std::unique_ptr<CSurface> s;
    return s;
}

inline bool Captured(const char* text) {
    for (const std::string& s : plat::DebugCaptured())
        if (s.find(text) != std::string::npos) return true;
    return false;
}

} // namespace paneltable

// The demo's pictures and a text table, once, with the program folder set.
inline bool PreparePanelTable() {
    const fuzzenv::Home& home = fuzzenv::ProgramHome();
    SetProgramDirectory(0);
    if (!datagen::WriteDemoLibraries(home.native)) return false;
    datagen::Table text;
    for (int i = 0; i < 400; ++i) text.push_back({std::to_string(i), "T" + std::to_string(i)});
    if (!datagen::WriteTable(home.native + "mb/Text.txt", text)) return false;
    g_ResList.Destroy();
    if (InitResourceLibraries() != 1) return false;
    if (!g_TextTable.Load((home.win + "mb\\Text.txt").c_str(), 0, 0, 1)) return false;
    g_JMHooks = CJMHooks{};
    g_JMHooks.tickCount = [] { return paneltable::Tick(); };
    g_JMMng.m_ScreenW = 640;
    g_JMMng.m_ScreenH = 480;
    paneltable::Target() = std::make_unique<CSurface>(640, 480, 1);
    return paneltable::Target()->m_Width == 640;
}

inline int RunPanelTable(const uint8_t* data, size_t size) {
    fuzzenv::ResetProcessState();
    CSurface* target = paneltable::Target().get();
    if (!target) fuzzenv::Fail("the panel table harness is not prepared");
    const std::vector<std::string> parts = SplitInputFiles(std::string(reinterpret_cast<const char*>(data), size), 3);
    fuzzenv::PlacedFiles files("mb", {{"JMMDL.txt", parts[0]}, {"Font.txt", parts[1]}, {"Dialog_Private.txt", parts[2]}},
                               fuzzenv::PlaceFor(data, size));
    if (!files.Ready()) return -1;

    const int made = g_JMMng.CreatePanels();
    if (!made) {
        if (!paneltable::Captured("JMMDL.txt: no row ")) fuzzenv::Fail("a refused panel table does not name its row");
        g_JMMng.ClearUp();
        g_JMMdl.Clear();
        return 0;
    }
    for (const JMPanelSpec& spec : JMDefaultPanels())
        if (!g_JMMng.GetJM(spec.rowId)) fuzzenv::Fail("a panel of the table is not registered");
    for (int i = 0; i < kJMFontCount; ++i) {
        const plat::Font* f = g_JMFonts[i].get();
        if (!f || f != JMFont(i)) fuzzenv::Fail("a font of the six is missing");
        if (f->PixelSize() < 6 || f->PixelSize() > 72) fuzzenv::Fail("a font outside 6-72 pixels");
        if (f->EmWidth() < 0 || f->EmWidth() > 4 * 72 + 8) fuzzenv::Fail("a font wider than four times its face");
    }

    static const int kPoints[][2] = {{320, 240}, {5, 5}, {634, 474}, {600, 440}, {100, 400}};
    g_JMMng.ShowAll(-1);
    for (int step = 0; step < 3; ++step) {
        ++paneltable::Tick();
        g_JMMng.Update();
        g_JMMng.Draw(target);
        const int* p = kPoints[step % 5];
        plat::SetCursorPos(p[0], p[1]);
        g_JMMng.OnMouseMove(0, p[0], p[1]);
        g_JMMng.OnLButtonDown(1, p[0], p[1]);
        g_JMMng.OnLButtonUp(0, p[0], p[1]);
        g_JMMng.OnRButtonDown(2, p[0], p[1]);
        g_JMMng.OnRButtonUp(0, p[0], p[1]);
    }
    g_JMMng.ReceiveMsg(1, 640, 480);
    g_JMMng.ReceiveMsg(0, 640, 480);
    g_JMMng.Update();
    g_JMMng.Draw(target);
    g_JMMng.ShowAll(0);
    g_JMMng.Draw(target);
    g_JMMng.ClearUp();
    // The table goes with the input, so its allocations balance (libFuzzer
    // runs an input that allocated more than it freed again under the leak
    // checker).
    g_JMMdl.Clear();
    return 1;
}

} // namespace fuzzharness
