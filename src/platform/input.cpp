/*
 * Keeps one process-wide key table behind Windows-style queries: SetKeyDown and SetCursorPos feed
 * it, and each kind of reader (GetAsyncKeyState, PollButton, PollKeyboardState) clears only its
 * own pressed-since flag. A short press between two reads is then seen once by every reader,
 * without one reader hiding it from another.
 */
#include "platform/input.h"

#include <SDL.h>

#include <cstring>

namespace plat {

namespace {

struct InputState {
    uint8_t keys[256] = {};
    uint8_t pressedSinceAsked[256] = {};
    uint8_t pressedSincePolled[256] = {};
    uint8_t pressedSinceKeyboardPolled[256] = {};
    // Side-specific presses behind a neutral code: bit 0 left, bit 1 right.
    uint8_t sides[3] = {};
    Point cursor;
};

InputState& State() {
    // Function-local static, so the table is built on first use.
    static InputState s;
    return s;
}

void SetRaw(int vk, bool down) {
    InputState& s = State();
    uint8_t& b = s.keys[vk];
    const bool was = (b & 0x80) != 0;
    if (down && !was) {
        // The toggle bit flips only on a new press, not on repeats while held: 0x00 becomes 0x81,
        // the release leaves 0x01, and the next press gives 0x80.
        b = static_cast<uint8_t>((b ^ 0x01) | 0x80);
        s.pressedSinceAsked[vk] = 1;
        s.pressedSincePolled[vk] = 1;
        s.pressedSinceKeyboardPolled[vk] = 1;
    } else if (!down && was) {
        // A release keeps only the toggle bit.
        b = static_cast<uint8_t>(b & 0x01);
    }
}

} // namespace

void GetKeyboardState(uint8_t out[256]) { std::memcpy(out, State().keys, 256); }

int16_t GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    InputState& s = State();
    int r = (s.keys[vk] & 0x80) ? 0x8000 : 0;
    if (s.pressedSinceAsked[vk]) r |= 1;
    s.pressedSinceAsked[vk] = 0;
    return static_cast<int16_t>(r);
}

bool PollButton(int vk) {
    if (vk < 0 || vk > 255) return false;
    InputState& s = State();
    const bool down = (s.keys[vk] & 0x80) != 0 || s.pressedSincePolled[vk] != 0;
    s.pressedSincePolled[vk] = 0;
    return down;
}

void PollKeyboardState(uint8_t out[256]) {
    InputState& s = State();
    for (int k = 0; k < 256; ++k) {
        out[k] = s.keys[k];
        // A key pressed and let go since the last snapshot reads as down once.
        if (s.pressedSinceKeyboardPolled[k]) out[k] |= 0x80;
        s.pressedSinceKeyboardPolled[k] = 0;
    }
}

bool GetCursorPos(Point* out) {
    if (!out) return false;
    *out = State().cursor;
    return true;
}

bool MouseButtonsSwapped() { return false; }

namespace {
int g_cursorCount = 0;
} // namespace

int ShowCursor(bool show) {
    // The count has no floor: after two hides it is -2, and two shows are needed before the cursor
    // appears again.
    g_cursorCount += show ? 1 : -1;
    // Only where a real window may exist: SDL's cursor calls need video.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

bool SystemCursorShown() { return g_cursorCount >= 0; }

void SetKeyDown(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    SetRaw(vk, down);
    if (vk >= VK_LSHIFT && vk <= VK_RMENU) {
        // Example: VK_RCONTROL 0xA3 gives pair (0xA3-0xA0)/2 = 1 and bit 1<<1 = 2, so VK_SHIFT+1,
        // VK_CONTROL, stays down while either Ctrl is held.
        const int pair = (vk - VK_LSHIFT) / 2;  // 0 shift, 1 control, 2 menu
        const uint8_t bit = static_cast<uint8_t>(1u << ((vk - VK_LSHIFT) % 2));
        uint8_t& sides = State().sides[pair];
        sides = down ? static_cast<uint8_t>(sides | bit) : static_cast<uint8_t>(sides & ~bit);
        SetRaw(VK_SHIFT + pair, sides != 0);
    }
}

void SetCursorPos(int x, int y) { State().cursor = Point{x, y}; }

void ForgetKeysBeforeFocus() {
    InputState& s = State();
    for (int k = 0; k < 256; ++k) {
        if (k == VK_LBUTTON || k == VK_RBUTTON || k == VK_MBUTTON) continue;
        // Clears the down bit and keeps the toggle.
        s.keys[k] = static_cast<uint8_t>(s.keys[k] & 0x01);
        s.pressedSinceAsked[k] = 0;
        s.pressedSincePolled[k] = 0;
        s.pressedSinceKeyboardPolled[k] = 0;
    }
    for (uint8_t& sides : s.sides) sides = 0;
}

void ResetInput() { State() = InputState{}; }

} // namespace plat
