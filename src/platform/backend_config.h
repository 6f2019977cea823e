#pragma once
// Which window backend the run uses and how it was configured: read once from
// the environment (or forced by a test) before any window exists. The window,
// the recorder and the backends all read the one choice made here.
#include <string>

#include "platform/timeline.h"

namespace plat {

enum class Backend { Sdl, Headless };

// Picks the backend (and, for a script, installs its fake clock) from the
// environment. Called by the program before anything reads the clock; safe
// to call more than once. Returns the backend that windows will use.
Backend ConfigureFromEnvironment();
// Forces the headless backend for the next window (tests), with an
// optional timeline text (see timeline.h; empty: no scripted events). With
// advanceClock every idle loop pass sleeps the timeline's step on the
// process clock, which a fake clock turns into an instant advance.
void UseHeadlessBackend(const std::string& timelineText = std::string(), bool advanceClock = false);
Backend CurrentBackend();
// Why VANTREL_SCRIPT could not be used (unreadable or malformed); empty when
// there is no script or it parsed. Such a run closes at once, in order, and
// the program then ends with a failure exit code.
const std::string& ScriptError();
// Forgets the choice, so the environment is read again (tests).
void ResetBackendConfiguration();

namespace detail {

struct BackendConfig {
    Backend backend = Backend::Sdl;
    bool windowed = false;     // SDL: decorated window for development
    int windowedWidth = 640;
    int windowedHeight = 480;
    bool scripted = false;     // headless: a timeline drives the input
    bool advanceClock = false;  // headless: advance the (fake) clock by the step per idle pass
    Timeline timeline;
    std::string scriptError;   // non-empty: the script could not be used
};

BackendConfig& Config();

// Screen size of the chosen backend (the desktop for SDL; 1024x768 or the
// timeline's "screen" line headless).
void ConfiguredScreenSize(int* w, int* h);

} // namespace detail

} // namespace plat
