#pragma once
// Internals shared by the window backends (not for game code). The chosen
// backend and its settings are in backend_config.h.
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
struct WindowDesc;
}

namespace plat::detail {

std::unique_ptr<Window> MakeSdlWindow(const WindowDesc& desc);
std::unique_ptr<Window> MakeHeadlessWindow(const WindowDesc& desc);
// Installs the headless backend's fake clock as the process clock.
void InstallScriptClock();
// True when SDL video initialises (the SDL backend can run).
bool SdlVideoAvailable();
// True once the connection to the X display is lost: nothing may ask the
// display for anything any more.
bool SdlDisplayLost();
// Reads what the display has sent (without blocking), so a lost connection
// shows here; true while the display is still there.
bool SdlDisplayCheck();
// The buttons of a message box shown with SDL, for the box's flags (MB_*):
// the answer each gives (ID*) and its text, in the order shown. Enter takes
// the first, Escape the last.
struct MessageBoxButton {
    int id = 0;
    std::string textUtf8;
};
std::vector<MessageBoxButton> MessageBoxButtons(unsigned flags);
// Desktop size through SDL; false when unavailable.
bool SdlScreenSize(int* w, int* h);

// Message helpers: each updates the input state and queues the messages
// Windows would send for the event.
void QueueKey(Window* w, int vk, bool down, bool repeat, int scancode);
void QueueText(Window* w, const std::string& utf8);
void QueueMouseMove(Window* w, int x, int y);
void QueueMouseButton(Window* w, int vk, bool down, int x, int y);
void QueueActivate(Window* w, bool active);
void QueueClose(Window* w);

} // namespace plat::detail
