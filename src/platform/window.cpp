/*
 * Keeps the one process-wide message queue and the main window on top of the backends. PostMessage
 * appends to a deque, and DispatchMessage hands a message to its window's hook. Before reading the
 * queue, PeekMessage and GetMessage turn pending quit signals into WM_CLOSE and let the main
 * window's backend pump its events. The detail Queue helpers are the path input takes: each
 * records the event, updates key or cursor state, then posts Windows-style messages. Pumping and
 * signal delivery reach the window through the main-window slot, so CreateMainWindow must run
 * first.
 */
#include "platform/window.h"

#include <csignal>
#include <deque>

#include "platform/debug.h"
#include "platform/input.h"
#include "platform/recorder.h"
#include "platform/text.h"
#include "platform/window_backend.h"

namespace plat {

namespace {

// As a function-local static, the queue exists on first use, whatever order static initialisation
// runs in.
std::deque<Msg>& Queue() {
    static std::deque<Msg> q;
    return q;
}

std::unique_ptr<Window>& MainWindowSlot() {
    static std::unique_ptr<Window> w;
    return w;
}

// The signal handler only bumps this counter. PumpSignals compares it with g_signalsSeen outside
// the handler, so the handler never touches the queue.
volatile std::sig_atomic_t g_signalCount = 0;
std::sig_atomic_t g_signalsSeen = 0;

extern "C" void OnQuitSignal(int) { g_signalCount = g_signalCount + 1; }

void PumpSignals() {
    const std::sig_atomic_t now = g_signalCount;
    // One WM_CLOSE is posted per signal received: SIGINT and then SIGTERM arriving before a pump
    // post two closes.
    while (g_signalsSeen < now) {
        ++g_signalsSeen;
        detail::RecordClose();
        PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
    }
}

} // namespace

Window::Window(const WindowDesc& desc)
    : x_(desc.x), y_(desc.y), width_(desc.width), height_(desc.height), style_(desc.style & ~WS_VISIBLE),
      titleGbk_(desc.titleGbk) {}

Window::~Window() = default;

intptr_t Window::Deliver(uint32_t message, uint32_t wParam, uint32_t lParam) {
    intptr_t result = 0;
    if (proc_ && proc_(message, wParam, lParam, &result)) return result;
    return DefWindowProc(this, message, wParam, lParam);
}

namespace detail {

void QueueKey(Window* w, int vk, bool down, bool repeat, int scancode) {
    // Codes outside 1 to 255 are dropped, because the key-state table below has 256 entries.
    if (vk <= 0 || vk > 255) return;
    // The repeat of a key held since before the game gained the focus: not
    // a press of its own.
    if (down && repeat) {
        uint8_t keys[256];
        GetKeyboardState(keys);
        // A repeat whose key is no longer down is dropped entirely: it is neither recorded nor
        // posted.
        if (!(keys[vk] & 0x80)) return;
    }
    RecordKey(vk, down);
    // The state is set before posting, so a key-state query made while the message is handled
    // already sees the change.
    SetKeyDown(vk, down);
    // lParam as the system builds it: repeat count 1, scan code, previous
    // state (bit 30) and transition (bit 31).
    uint32_t lp = 1u | (static_cast<uint32_t>(scancode & 0xFF) << 16);
    // Example: releasing scan code 0x1E gives 0xC01E0001, and a repeated press gives 0x401E0001.
    if (!down) lp |= 0xC0000000u;
    else if (repeat) lp |= 0x40000000u;
    PostMessage(w, down ? WM_KEYDOWN : WM_KEYUP, static_cast<uint32_t>(vk), lp);
}

void QueueText(Window* w, const std::string& utf8) {
    RecordText(utf8);
    const std::string gbk = Utf8ToGbk(utf8);
    // One WM_CHAR is posted per GBK byte, so a two-byte character arrives as two messages.
    for (unsigned char c : gbk) PostMessage(w, WM_CHAR, c, 1);
}

void QueueMouseMove(Window* w, int x, int y) {
    RecordMove(x, y);
    SetCursorPos(x, y);
    PostMessage(w, WM_MOUSEMOVE, 0, MakeLParam(x, y));
}

void QueueMouseButton(Window* w, int vk, bool down, int x, int y) {
    RecordButton(vk, down, x, y);
    // The cursor moves to the button's point, so a later button without coordinates presses there
    // too.
    SetCursorPos(x, y);
    SetKeyDown(vk, down);
    uint32_t msg = 0;
    if (vk == VK_LBUTTON) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (vk == VK_RBUTTON) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    // Any other button code updates the state but posts nothing.
    if (msg) PostMessage(w, msg, 0, MakeLParam(x, y));
}

void QueueActivate(Window* w, bool active) {
    RecordActivate(active);
    // Keys pressed while the game had no focus are not acted on when it
    // comes back (without a window manager the game still receives them).
    if (active) ForgetKeysBeforeFocus();
    // WM_ACTIVATEAPP is queued before WM_ACTIVATE.
    PostMessage(w, WM_ACTIVATEAPP, active ? 1u : 0u, 0);
    PostMessage(w, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

void QueueClose(Window* w) {
    RecordClose();
    PostMessage(w, WM_CLOSE, 0, 0);
}

} // namespace detail

Window* CreateMainWindow(const WindowDesc& desc, WndProc proc) {
    ConfigureFromEnvironment();
    std::unique_ptr<Window> w;
    if (detail::Config().backend == Backend::Sdl) {
        w = detail::MakeSdlWindow(desc);
        if (!w) {
            OutputDebugString("CreateMainWindow: SDL window failed, running headless\n");
            // The configuration switches to headless, so later queries of the backend agree with
            // the window actually made.
            detail::Config().backend = Backend::Headless;
        }
    }
    if (!w) w = detail::MakeHeadlessWindow(desc);
    w->SetWndProc(std::move(proc));
    MainWindowSlot() = std::move(w);
    InstallQuitSignals();
    StartRecordingFromEnvironment();
    // A script that failed to parse queues a close at once, so the run ends through the normal
    // shutdown path instead of idling.
    if (!detail::Config().scriptError.empty()) detail::QueueClose(MainWindowSlot().get());
    return MainWindowSlot().get();
}

void DestroyWindow(Window* window) {
    if (!window) return;
    // Messages for a window that is gone are dropped.
    auto& q = Queue();
    // Removes every queued message for this window and keeps the others in order.
    for (auto it = q.begin(); it != q.end();) {
        it = it->window == window ? q.erase(it) : it + 1;
    }
    // The slot owns the main window, which is freed after recording stops. Any other window is
    // deleted directly.
    if (MainWindowSlot().get() == window) {
        StopRecording();
        MainWindowSlot().reset();
    }
    else delete window;
}

Window* GetMainWindow() { return MainWindowSlot().get(); }

void ShowWindow(Window* window, int cmd) {
    if (!window) return;
    window->shown_ = cmd != SW_HIDE;
    if (window->shown_) window->style_ |= WS_VISIBLE;
    else window->style_ &= ~WS_VISIBLE;
    window->OnShow(window->shown_);
}

void MoveWindow(Window* window, int x, int y, int width, int height) {
    if (!window) return;
    window->x_ = x;
    window->y_ = y;
    window->width_ = width;
    window->height_ = height;
    window->OnMove();
}

void SetWindowText(Window* window, const std::string& titleGbk) {
    if (!window) return;
    window->titleGbk_ = titleGbk;
    window->OnTitle();
}

uint32_t GetWindowLong(Window* window, int index) {
    if (!window || index != GWL_STYLE) return 0;
    return window->Style();
}

uint32_t SetWindowLong(Window* window, int index, uint32_t value) {
    if (!window || index != GWL_STYLE) return 0;
    const uint32_t old = window->style_;
    window->style_ = value;
    // Example: adding WS_VISIBLE to a hidden window calls ShowWindow with SW_SHOW, which sets the
    // bit again and tells the backend.
    if ((old ^ value) & WS_VISIBLE) ShowWindow(window, (value & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
    return old;
}

int GetSystemMetrics(int index) {
    if (index == SM_SWAPBUTTON) return MouseButtonsSwapped() ? 1 : 0;
    // Any other index gives 0.
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    int w = 0, h = 0;
    detail::ConfiguredScreenSize(&w, &h);
    return index == SM_CXSCREEN ? w : h;
}

bool PeekMessage(Msg* out) {
    detail::WatchTick();
    PumpSignals();
    // Backend events become messages before the queue is checked, so a message this pump queues is
    // reported at once.
    if (Window* w = GetMainWindow()) w->Pump();
    auto& q = Queue();
    if (q.empty()) {
        // Only a pass that found the queue empty counts as idle. That is the pass that advances a
        // scripted fake clock.
        if (Window* w = GetMainWindow()) w->OnIdlePass();
        return false;
    }
    // The message stays queued; GetMessage removes it.
    if (out) *out = q.front();
    return true;
}

bool GetMessage(Msg* out) {
    auto& q = Queue();
    // This pumps only when nothing waits. If the queue is still empty afterwards, it returns true
    // with a default WM_NULL message that has no window, rather than blocking.
    if (q.empty()) {
        detail::WatchTick();
        PumpSignals();
        if (Window* w = GetMainWindow()) w->Pump();
    }
    Msg m;
    if (!q.empty()) {
        m = q.front();
        q.pop_front();
    }
    if (out) *out = m;
    return m.message != WM_QUIT;
}

void TranslateMessage(const Msg& msg) {
    if (msg.message != WM_KEYDOWN) return;
    // Only these four keys get a WM_CHAR here. Printable text comes from QueueText instead.
    switch (msg.wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        PostMessage(msg.window, WM_CHAR, msg.wParam, msg.lParam);
        break;
    default:
        break;
    }
}

intptr_t DispatchMessage(const Msg& msg) {
    if (!msg.window) return 0;
    return msg.window->Deliver(msg.message, msg.wParam, msg.lParam);
}

void PostMessage(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    Queue().push_back(Msg{window, message, wParam, lParam});
}

// WM_QUIT carries no window and the exit code in wParam. GetMessage returns false once it reaches
// it.
void PostQuitMessage(int exitCode) { Queue().push_back(Msg{nullptr, WM_QUIT, static_cast<uint32_t>(exitCode), 0}); }

intptr_t SendMessage(Window* window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    // This bypasses the queue and delivers at once.
    return window ? window->Deliver(message, wParam, lParam) : 0;
}

intptr_t DefWindowProc(Window*, uint32_t, uint32_t, uint32_t) {
    // Nothing the game relies on happens by default: closing is the hook's
    // business, and activation changes need no default action here.
    return 0;
}

size_t QueuedMessageCount() { return Queue().size(); }
void ClearMessageQueue() { Queue().clear(); }

void IdleWait(uint32_t maxMs) {
    // A zero wait returns without asking the backend.
    if (maxMs == 0) return;
    if (Window* w = GetMainWindow()) w->Idle(maxMs);
}

void InstallQuitSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Each signal resets separately: once SIGINT is caught, SIGTERM is still handled.
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace plat
