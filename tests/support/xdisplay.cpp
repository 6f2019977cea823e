/*
 * Runs a private Xvfb server for end-to-end tests and works on it through X tools and direct Xlib
 * calls: waiting for windows, root-window screenshots decoded from xwd dumps, cursor compositing,
 * typing any Unicode text, a window-manager-style close and an extra window that takes focus.
 * Start checks that the three tools are on PATH, makes a scratch folder, then has Xvfb report its
 * display number through a pipe handed to it as fd 3; the name_ and scratch_ set there are used by
 * every later call. Tools run through RunCommand with the display variable from DisplayEnv(), and
 * each direct Xlib call opens a short-lived XConnection of its own, except the other window, whose
 * connection stays in other_. The destructor drops that connection first, then stops the server
 * and deletes the scratch folder.
 */
#include "xdisplay.h"

#include "play.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace vtest {

namespace {

// Reads a big-endian 32-bit word at `at`, the way every xwd header field is stored; the caller
// must have checked that at+3 lies inside b.
uint32_t Be32(const std::string& b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) | static_cast<uint8_t>(b[at + 3]);
}

// A masked field widened to 8 bits.
uint8_t Field(uint32_t pixel, uint32_t mask) {
    // A zero mask gives 0 for that channel.
    if (mask == 0) return 0;
    // Shifts the mask down to its lowest set bit, then counts its run of set bits: for 0xF800,
    // shift is 11, m is 0x1F and bits is 5.
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t m = mask >> shift;
    int bits = 0;
    while (bits < 32 && ((m >> bits) & 1u)) ++bits;
    const uint32_t v = (pixel & mask) >> shift;
    // Eight or more bits keep the top eight, so a 0xFF0000 mask yields v unchanged.
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    // Fewer bits are scaled to 0..255 with rounding: with 5 bits, v=31 gives (7905+15)/31 = 255
    // and v=16 gives (4080+15)/31 = 132.
    return static_cast<uint8_t>((v * 255u + m / 2) / m);
}

// The longest an X tool (or Xvfb's start) may take: a guard against a hung
// one only, far beyond what a loaded machine needs.
constexpr int kToolGuardMs = 120000;

// Windows come and go while the test looks at them; Xlib's default
// handler would end the test on the first BadWindow.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A connection of the test's own to the virtual display.
struct XConnection {
    // dpy is null when the display cannot be opened, and every user checks it. Xlib's error
    // handler is process-wide, so setting it here covers every connection the test holds.
    explicit XConnection(const std::string& name) : dpy(XOpenDisplay(name.c_str())) {
        XSetErrorHandler(&IgnoreXError);
    }
    // Closes only a connection that actually opened.
    ~XConnection() {
        if (dpy) XCloseDisplay(dpy);
    }
    Display* dpy;
};

} // namespace

// True only when CI is exactly "true"; unset or any other value, such as "1", gives false.
bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Decodes an xwd dump into packed 8-bit RGB, three bytes per pixel, row by row. On failure it
// returns false with a reason in *why, when given, and *out is not touched, because every check
// comes before the first write.
bool ReadXwd(const std::string& b, RgbImage* out, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = "xwd: " + w;
        return false;
    };
    // All header fields are read at fixed offsets up to byte 79, so at least 100 bytes must exist
    // before any is read.
    if (b.size() < 100) return fail("short header");
    const uint32_t headerSize = Be32(b, 0), version = Be32(b, 4), format = Be32(b, 8);
    const uint32_t width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28);
    const uint32_t bpp = Be32(b, 44), bytesPerLine = Be32(b, 48), visualClass = Be32(b, 52);
    const uint32_t rmask = Be32(b, 56), gmask = Be32(b, 60), bmask = Be32(b, 64), ncolors = Be32(b, 76);
    if (version != 7) return fail("version " + std::to_string(version));
    if (format != 2) return fail("not a ZPixmap");
    if (visualClass != 4 && visualClass != 5) return fail("not TrueColor or DirectColor");
    if (bpp != 16 && bpp != 24 && bpp != 32) return fail("bits per pixel " + std::to_string(bpp));
    // Capping each side at 16384 keeps width*height*3 and the row offsets well inside size_t.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return fail("bad size");
    const uint64_t bytesPerPixel = bpp / 8;
    // A row must hold width pixels; any padding past that is skipped through bytesPerLine.
    if (static_cast<uint64_t>(bytesPerLine) < width * bytesPerPixel) return fail("short lines");
    // Pixel data starts after the header and a colour table of ncolors 12-byte entries: a
    // headerSize of 104 with no colours puts row 0 at byte 104.
    const uint64_t data = static_cast<uint64_t>(headerSize) + static_cast<uint64_t>(ncolors) * 12;
    // The sum is formed in 64 bits, so a huge header, colour count or line size cannot wrap past
    // the size check.
    if (headerSize < 100 || data + static_cast<uint64_t>(bytesPerLine) * height > b.size()) return fail("truncated");
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->rgb.resize(static_cast<size_t>(width) * height * 3);
    uint8_t* o = out->rgb.data();
    for (uint32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(data + static_cast<uint64_t>(y) * bytesPerLine);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p = 0;
            for (uint64_t i = 0; i < bytesPerPixel; ++i) {
                const uint32_t byte = static_cast<uint8_t>(b[row + x * bytesPerPixel + i]);
                // byteOrder 0 puts the least significant byte first: bytes 11 22 33 44 give
                // 0x44332211, and any other value gives 0x11223344.
                p |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytesPerPixel - 1 - i));
            }
            *o++ = Field(p, rmask);
            *o++ = Field(p, gmask);
            *o++ = Field(p, bmask);
        }
    }
    return true;
}

// Returns null with a reason on any failure; *why is written without a null check, so callers must
// pass one. On success the server runs and name_ has the form ":N".
std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(int width, int height, std::string* why) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
        if (FindOnPath(tool).empty()) {
            *why = std::string(tool) + " not found (Debian packages xvfb, xdotool, x11-apps; see scripts/deps.sh)";
            return nullptr;
        }
    }
    // From here d owns the scratch folder and the server, so every early return destroys it, which
    // stops the server and removes the folder.
    std::unique_ptr<VirtualDisplay> d(new VirtualDisplay());
    // mkdtemp replaces the trailing XXXXXX in place, so tmpl then holds the path of the created
    // folder.
    std::string tmpl = (fs::temp_directory_path() / "vantrel-x-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        *why = "no scratch folder";
        return nullptr;
    }
    d->scratch_ = tmpl;
    // fds[1] becomes the child's fd 3, matching "-displayfd 3".
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "no pipe";
        return nullptr;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -noreset the server does not reset when its last client leaves, so the display survives
    // between the tests' short connections. Stdout is dropped, and stderr goes to the log that
    // explains a failure.
    const bool started = d->server_.Start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                           "-noreset"},
                                          ChildEnvironment({}), "/dev/null", d->scratch_ + "/xvfb.log", fds[1]);
    // The parent closes its write end at once, so Xvfb exiting makes read return 0 and end the
    // wait.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        *why = "Xvfb did not start";
        return nullptr;
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kToolGuardMs);
    // The loop stops on a newline, end of pipe, Xvfb exiting or the guard passing. Each poll waits
    // at most 100 ms, so the Running check comes round often.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
        if (!d->server_.Running()) break;
    }
    close(fds[0]);
    // Without a full line the number cannot be trusted. The server, if still running, is stopped
    // by d's destructor on return.
    if (number.find('\n') == std::string::npos) {
        *why = "Xvfb gave no display number: " + ReadWholeFile(d->scratch_ + "/xvfb.log");
        return nullptr;
    }
    // Keeps the text before the newline: "99\n" gives ":99".
    d->name_ = ":" + number.substr(0, number.find('\n'));
    return d;
}

VirtualDisplay::~VirtualDisplay() {
    other_.reset();  // its connection closes while the server still runs
    server_.Stop(3000);
    // Removal errors land in ec and are dropped, so the destructor does not throw.
    std::error_code ec;
    if (!scratch_.empty()) fs::remove_all(scratch_, ec);
}

// True only when xdotool exits with 0. Its stdout goes to *out when given, and it runs with the
// display variable added to its environment.
bool VirtualDisplay::Xdotool(const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // A hang guard only: a loaded machine may take seconds to start it.
    return RunCommand(argv, out, kToolGuardMs, {DisplayEnv()}) == 0;
}

// Polls every 50 ms for a visible window whose name matches `pattern` and returns the first
// decimal id xdotool prints, or "" once timeoutMs has passed. The do-while asks at least once,
// even with a zero timeout.
std::string VirtualDisplay::WaitForWindow(const std::string& pattern, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        std::string out;
        if (Xdotool({"search", "--onlyvisible", "--name", pattern}, &out) && !out.empty())
            return out.substr(0, out.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::string();
}

// Dumps the whole root window to one file in the scratch folder, rewritten on every call, then
// decodes it.
bool VirtualDisplay::Screenshot(RgbImage* out, std::string* why) {
    const std::string file = scratch_ + "/screen.xwd";
    if (RunCommand({"xwd", "-root", "-silent", "-out", file}, nullptr, kToolGuardMs, {DisplayEnv()}) != 0) {
        if (why) *why = "xwd failed";
        return false;
    }
    return ReadXwd(ReadWholeFile(file), out, why);
}

} // namespace vtest

namespace vtest {

// Takes a screenshot, then blends the current XFixes cursor image over it. *cursorPixels counts
// every cursor pixel with nonzero alpha, including ones off the screen, so a blank cursor gives 0.
bool VirtualDisplay::ScreenshotWithCursor(RgbImage* out, int* cursorPixels, std::string* why) {
    if (!Screenshot(out, why)) return false;
    XConnection x(name_);
    int event = 0, error = 0;
    if (!x.dpy || !XFixesQueryExtension(x.dpy, &event, &error)) {
        if (why) *why = "no XFixes on " + name_;
        return false;
    }
    XFixesCursorImage* cursor = XFixesGetCursorImage(x.dpy);
    if (!cursor) {
        if (why) *why = "no cursor image";
        return false;
    }
    // Premultiplied ARGB, one pixel per unsigned long.
    *cursorPixels = 0;
    for (int cy = 0; cy < cursor->height; ++cy) {
        for (int cx = 0; cx < cursor->width; ++cx) {
            const unsigned long p = cursor->pixels[cy * cursor->width + cx];
            const int a = static_cast<int>((p >> 24) & 0xFF);
            // The image's top-left corner is the cursor position minus its hotspot.
            const int sx = cursor->x - cursor->xhot + cx, sy = cursor->y - cursor->yhot + cy;
            if (a == 0) continue;
            ++*cursorPixels;
            if (!out->Contains(sx, sy)) continue;
            uint8_t* d = &out->rgb[(static_cast<size_t>(sy) * out->width + sx) * 3];
            for (int c = 0; c < 3; ++c) {
                const int src = static_cast<int>((p >> (16 - 8 * c)) & 0xFF);
                // Premultiplied "over": out = src + dst*(255-a)/255. For example, a=128, src=100
                // and dst=200 give 100 + 25400/255 = 199. Channel 0 takes bits 16..23 (red) and
                // channel 2 takes bits 0..7 (blue).
                d[c] = static_cast<uint8_t>(src + d[c] * (255 - a) / 255);
            }
        }
    }
    XFree(cursor);
    return true;
}

// Polls the root's direct children every 50 ms for a viewable window whose transient-for hint is
// `owner`, a decimal id like the ones WaitForWindow returns. It returns that window's id in
// decimal, or "" on timeout or when no connection opens.
std::string VirtualDisplay::WaitForTransient(const std::string& owner, int timeoutMs) {
    XConnection x(name_);
    if (!x.dpy) return std::string();
    const Window ownerId = std::strtoul(owner.c_str(), nullptr, 10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::string found;
        if (XQueryTree(x.dpy, DefaultRootWindow(x.dpy), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && found.empty(); ++i) {
                Window to = 0;
                XWindowAttributes a;
                if (XGetTransientForHint(x.dpy, children[i], &to) && to == ownerId &&
                    XGetWindowAttributes(x.dpy, children[i], &a) && a.map_state == IsViewable) {
                    found = std::to_string(children[i]);
                }
            }
            // The child list is freed on every round, whether or not a match was found.
            if (children) XFree(children);
        }
        if (!found.empty()) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::string();
}

// Types UTF-8 text with xdotool after making sure each character's keysym is bound at level 0 of
// some keycode, binding any missing ones to unused keycodes first. It fails with a reason on bad
// UTF-8, no connection, no mapping or no spare keycode.
bool VirtualDisplay::Type(const std::string& text, int delayMs, std::string* why) {
    const auto fail = [&](const std::string& w) {
        if (why) *why = "type: " + w;
        return false;
    };
    // The text's code points as keysyms (Latin-1 as itself, the rest in
    // the Unicode range).
    std::vector<KeySym> wanted;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3 and
        // 11110xxx 4. A stray continuation byte or a longer lead gives 0 and fails.
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return fail("bad UTF-8");
        // Keeps the lead byte's payload bits, then appends six bits per continuation byte: C3 A9
        // gives 0x3, then (0x3<<6)|0x29 = 0xE9.
        unsigned long cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        // Latin-1 code points are their own keysyms; any other code point takes the 0x01000000
        // Unicode prefix, so U+4E2D becomes 0x01004E2D.
        const KeySym ks = cp < 0x100 ? cp : (0x01000000UL | cp);
        // Duplicates are dropped, so each character needs at most one spare keycode.
        if (std::find(wanted.begin(), wanted.end(), ks) == wanted.end()) wanted.push_back(ks);
    }
    {
        XConnection x(name_);
        if (!x.dpy) return fail("no connection");
        int minCode = 0, maxCode = 0, per = 0;
        XDisplayKeycodes(x.dpy, &minCode, &maxCode);
        // map holds `per` keysyms for each keycode from minCode to maxCode, and keysymAt indexes
        // it.
        KeySym* map = XGetKeyboardMapping(x.dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &per);
        if (!map) return fail("no keyboard mapping");
        const auto keysymAt = [&](int code, int level) { return map[(code - minCode) * per + level]; };
        std::vector<KeySym> missing;
        for (const KeySym ks : wanted) {
            bool bound = false;
            // A keysym counts as present only at level 0, where typing it needs no modifier.
            for (int code = minCode; code <= maxCode && !bound; ++code) bound = keysymAt(code, 0) == ks;
            if (!bound) missing.push_back(ks);
        }
        // Spare keycodes from the top, as xdotool takes its scratch one.
        for (int code = maxCode; code >= minCode && !missing.empty(); --code) {
            bool empty = true;
            // A keycode is spare only when every one of its levels is NoSymbol.
            for (int level = 0; level < per; ++level) empty = empty && keysymAt(code, level) == NoSymbol;
            if (!empty) continue;
            KeySym both[2] = {missing.back(), missing.back()};
            // Binds the keysym to the keycode's first two levels, so Shift does not change what
            // that key types.
            XChangeKeyboardMapping(x.dpy, code, 2, both, 1);
            missing.pop_back();
        }
        XFree(map);
        // The sync makes the server apply the new bindings before xdotool connects.
        XSync(x.dpy, False);
        if (!missing.empty()) return fail("no spare keycode left");
    }
    std::string out;
    // On failure, xdotool's captured stdout becomes part of the reason.
    if (!Xdotool({"type", "--delay", std::to_string(delayMs), text}, &out)) return fail("xdotool: " + out);
    return true;
}

// Sends a WM_DELETE_WINDOW client message to the decimal window id, as a window manager's close
// button does. True only when XSendEvent reports success, which says nothing of whether the client
// then closed.
bool VirtualDisplay::CloseLikeWindowManager(const std::string& window) {
    XConnection x(name_);
    if (!x.dpy) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    e.xclient.message_type = XInternAtom(x.dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and no propagation, X delivers the event to the client that created
    // the window.
    const bool sent = XSendEvent(x.dpy, e.xclient.window, False, NoEventMask, &e) != 0;
    XSync(x.dpy, False);
    return sent;
}

// Holds the extra window together with its own connection; X destroys a client's windows when that
// client disconnects, so the connection must stay open while the window is used.
struct VirtualDisplay::OtherWindow {
    explicit OtherWindow(const std::string& name) : x(name) {}
    XConnection x;
    Window window = 0;
};

bool VirtualDisplay::ShowOtherWindow(int x, int y, int w, int h) {
    // Created on first use and reused afterwards, so repeated calls move and raise the same
    // window.
    if (!other_) other_ = std::make_shared<OtherWindow>(name_);
    Display* dpy = other_->x.dpy;
    if (!dpy) return false;
    if (!other_->window) {
        const int screen = DefaultScreen(dpy);
        other_->window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), x, y, static_cast<unsigned>(w),
                                             static_cast<unsigned>(h), 0, BlackPixel(dpy, screen),
                                             WhitePixel(dpy, screen));
        // Placed where asked, as an override-redirect window is.
        XSetWindowAttributes a{};
        a.override_redirect = True;
        XChangeWindowAttributes(dpy, other_->window, CWOverrideRedirect, &a);
    }
    XMoveResizeWindow(dpy, other_->window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XMapRaised(dpy, other_->window);
    XSync(dpy, False);
    // Focus goes only to a viewable window: wait until it is.
    for (int k = 0; k < 1000; ++k) {
        XWindowAttributes wa{};
        // After 1000 tries of 5 ms, about 5 s, it stops waiting and sets focus anyway.
        if (XGetWindowAttributes(dpy, other_->window, &wa) && wa.map_state == IsViewable) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Focus moves to this window, away from whatever held it; when the window is unmapped, focus
    // reverts to its parent, the root.
    XSetInputFocus(dpy, other_->window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    return true;
}

// Unmaps the window but keeps both it and its connection, so a later ShowOtherWindow maps the same
// window again. False when no window was ever created or the connection failed.
bool VirtualDisplay::HideOtherWindow() {
    if (!other_ || !other_->x.dpy || !other_->window) return false;
    XUnmapWindow(other_->x.dpy, other_->window);
    XSync(other_->x.dpy, False);
    return true;
}

} // namespace vtest
