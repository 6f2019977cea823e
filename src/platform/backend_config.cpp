/*
 * Settles once per process which window backend the run uses and fills the single shared
 * BackendConfig that every getter reads. ConfigureFromEnvironment reads the environment on its
 * first call and afterwards only returns the cached choice. UseHeadlessBackend overwrites the same
 * record for tests, and ResetBackendConfiguration clears the flag so the next call reads the
 * environment again. A script forces headless with an advancing fake clock; otherwise the clock
 * gate may be installed.
 */
#include "platform/backend_config.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/window_backend.h"

namespace plat {

namespace {

bool g_configured = false;

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    // Counts as set only when non-empty and not exactly "0"; "00" or "no" still count as set.
    return v && *v && std::string(v) != "0";
}

} // namespace

namespace detail {

BackendConfig& Config() {
    static BackendConfig c;
    return c;
}

void ConfiguredScreenSize(int* w, int* h) {
    ConfigureFromEnvironment();
    const BackendConfig& c = Config();
    *w = c.timeline.screenWidth;
    *h = c.timeline.screenHeight;
    // SDL's desktop size replaces the timeline size only when it can be read.
    if (c.backend == Backend::Sdl) {
        int sw = 0, sh = 0;
        if (SdlScreenSize(&sw, &sh)) {
            *w = sw;
            *h = sh;
        }
    }
}

} // namespace detail

Backend ConfigureFromEnvironment() {
    detail::BackendConfig& c = detail::Config();
    if (g_configured) return c.backend;
    g_configured = true;
    // Starts from defaults, so a rerun after ResetBackendConfiguration keeps nothing from the
    // previous choice.
    c = detail::BackendConfig{};
    if (const char* w = std::getenv("VANTREL_WINDOWED"); w && *w && std::string(w) != "0") {
        c.windowed = true;
        int ww = 0, wh = 0;
        // "1280x720" gives 1280 by 720; "1", "0x0" or "20000x10" keep windowed mode at the default
        // 640 by 480.
        if (std::sscanf(w, "%dx%d", &ww, &wh) == 2 && ww > 0 && wh > 0 && ww <= 16384 && wh <= 16384) {
            c.windowedWidth = ww;
            c.windowedHeight = wh;
        }
    }
    const char* script = std::getenv("VANTREL_SCRIPT");
    if (script && *script) {
        c.backend = Backend::Headless;
        c.scripted = true;
        c.advanceClock = true;
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            c.scriptError = std::string("cannot read script ") + script;
        } else {
            std::ostringstream ss;
            ss << in.rdbuf();
            ParseTimeline(ss.str(), &c.timeline, &c.scriptError);
        }
        // Installed even when the script failed, so the run that then closes still sees the fake
        // clock.
        detail::InstallScriptClock();
        if (!c.scriptError.empty()) {
            std::fprintf(stderr, "vantrel: %s; closing\n", c.scriptError.c_str());
            OutputDebugString("VANTREL_SCRIPT: " + c.scriptError + "\n");
        }
    } else {
        if (EnvSet("VANTREL_HEADLESS") || !detail::SdlVideoAvailable()) c.backend = Backend::Headless;
        InstallClockGateFromEnvironment();
    }
    return c.backend;
}

void UseHeadlessBackend(const std::string& timelineText, bool advanceClock) {
    // Set first so a later ConfigureFromEnvironment returns this forced choice instead of reading
    // the environment.
    g_configured = true;
    detail::BackendConfig& c = detail::Config();
    c = detail::BackendConfig{};
    c.backend = Backend::Headless;
    c.advanceClock = advanceClock;
    if (!timelineText.empty()) {
        c.scripted = true;
        ParseTimeline(timelineText, &c.timeline, &c.scriptError);
    }
}

Backend CurrentBackend() { return ConfigureFromEnvironment(); }

const std::string& ScriptError() { return detail::Config().scriptError; }

void ResetBackendConfiguration() { g_configured = false; }

} // namespace plat
