#pragma once
// Flat pictures for the demo's panels: frames of one colour, filled
// rectangles and borders, clipped to the frame.
#include <cstddef>
#include <cstdint>

#include "datagen/image_encoder.h"

namespace datagen {

// A w x h frame of `fill` (by default the colour key: all transparent).
inline ImageFrame BlankFrame(int w, int h, uint16_t fill = kKey565, bool rle = true) {
    ImageFrame f;
    f.width = w;
    f.height = h;
    f.rle = rle;
    f.pixels.assign(static_cast<size_t>(w) * h, fill);
    return f;
}

// The part of the rectangle that lies on the frame, filled with `c`.
inline void PaintRect(ImageFrame& f, int x, int y, int w, int h, uint16_t c) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (xx >= 0 && yy >= 0 && xx < f.width && yy < f.height) f.pixels[static_cast<size_t>(yy) * f.width + xx] = c;
}

// A border `t` pixels wide inside the rectangle.
inline void PaintOutline(ImageFrame& f, int x, int y, int w, int h, int t, uint16_t c) {
    PaintRect(f, x, y, w, t, c);
    PaintRect(f, x, y + h - t, w, t, c);
    PaintRect(f, x, y, t, h, c);
    PaintRect(f, x + w - t, y, t, h, c);
}

// A w x h frame of `body` with a border `t` pixels wide of `edge`.
inline ImageFrame BorderedFrame(int w, int h, uint16_t body, uint16_t edge, int t, bool rle = true) {
    ImageFrame f = BlankFrame(w, h, body, rle);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < t || y < t || x >= w - t || y >= h - t) f.pixels[static_cast<size_t>(y) * w + x] = edge;
    return f;
}

} // namespace datagen
