#pragma once
// Seeded random input for end-to-end runs: "at" timeline lines of cursor
// moves, clicks, drags, right clicks, key presses (some held, some with
// Shift or Ctrl), typed ASCII and GBK text and brief activation losses,
// with points inside the screen and just outside it. The same options give
// the same lines. A run meant to stay in one state can keep presses out of
// given rectangles (or inside them) and leave some keys out.
#include <cstdint>
#include <string>
#include <vector>

namespace vtest {

struct RandomInputOptions {
    uint32_t seed = 1;
    uint32_t startMs = 0;
    uint32_t durationMs = 60000;
    int width = 640;   // the screen the points aim at
    int height = 480;
    int outside = 12;  // points reach this far beyond each edge
    int meanGapMs = 150;  // between actions

    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
        bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };
    // Presses (clicks, right clicks, drags with every point of their
    // stroke) land only inside one of `pressIn` (when any is given) and
    // never inside one of `pressOut`; a press with no such point after some
    // draws becomes a plain move. Cursor moves still go anywhere.
    std::vector<Area> pressIn;
    std::vector<Area> pressOut;
    bool presses = true;      // false: clicks and drags become moves
    bool rightClicks = true;  // false: right clicks become left ones
    // Key names (as the timeline writes them) never pressed or held.
    std::vector<std::string> skipKeys;
};

std::string RandomInputTimeline(const RandomInputOptions& options);

} // namespace vtest
