#pragma once
// A small software renderer for the demo's procedural figures: shaded balls
// seen from the isometric camera with a depth buffer, each pixel remembering
// which figure part is nearest, then a dark outline round the silhouette.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "datagen/image_encoder.h"

namespace datagen {

struct FigureRgb {
    float r, g, b;
};

// A point of the figure: forward along its facing, sideways to its right,
// up from the ground (pixels).
struct FigurePoint {
    float f, s, z;
};

class FigureCanvas {
public:
    // Direction d faces 45 x d degrees anticlockwise from screen-right
    // (0 right, 2 up, 4 left, 6 down); the ground is flattened by half. The
    // figure's feet are at (ox, oy) of the w x h picture.
    explicit FigureCanvas(int dir, int w = 112, int h = 88, int ox = 56, int oy = 76)
        : w_(w), h_(h), ox_(ox), oy_(oy), px_(size_t(w) * h, kKey565), depth_(size_t(w) * h, -1e9f),
          owner_(size_t(w) * h, -1) {
        const double a = dir * std::numbers::pi / 4;
        fx_ = static_cast<float>(std::cos(a)), fy_ = static_cast<float>(-0.5 * std::sin(a));
        sx_ = static_cast<float>(std::sin(a)), sy_ = static_cast<float>(0.5 * std::cos(a));
    }

    int Width() const { return w_; }
    int Height() const { return h_; }
    // Later balls belong to this part (see Owner and Part).
    void SetPart(int part) { part_ = part; }

    void Ball(FigurePoint p, float r, FigureRgb c) {
        const float cx = ox_ + p.f * fx_ + p.s * sx_;
        const float ground = p.f * fy_ + p.s * sy_;
        const float cy = oy_ + ground - p.z;
        const int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
        const int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
        for (int y = std::max(y0, 0); y <= std::min(y1, h_ - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, w_ - 1); ++x) {
                const float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
                const float d2 = dx * dx + dy * dy;
                if (d2 > 1.0f) continue;
                const float nz = std::sqrt(1.0f - d2);
                const float depth = ground + nz * r;
                const size_t i = size_t(y) * w_ + x;
                if (depth <= depth_[i]) continue;
                depth_[i] = depth;
                owner_[i] = part_;
                // Light from the upper left, towards the viewer.
                const float lit = std::max(0.0f, -0.45f * dx - 0.55f * dy + 0.70f * nz);
                const float k = 0.35f + 0.75f * lit;
                px_[i] = Rgb16(Clamp(c.r * k), Clamp(c.g * k), Clamp(c.b * k));
            }
    }

    // A limb: balls along the segment.
    void Limb(FigurePoint a, FigurePoint b, float r, FigureRgb c) {
        const float len = std::hypot(b.f - a.f, b.s - a.s, b.z - a.z);
        const int n = std::max(2, static_cast<int>(len / (r * 0.6f)) + 1);
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            Ball({a.f + (b.f - a.f) * t, a.s + (b.s - a.s) * t, a.z + (b.z - a.z) * t}, r, c);
        }
    }

    // The picture with its outline: keyed pixels beside the silhouette turn
    // dark and belong to the part they border.
    ImageFrame Finish() {
        Outline();
        ImageFrame out;
        out.width = w_;
        out.height = h_;
        out.rle = true;
        out.pixels = px_;
        return out;
    }

    // After Finish: only the pixels of `part`, cut to the w x h box whose
    // top-left is (x, y) from the feet.
    ImageFrame Part(int part, int x, int y, int w, int h) const {
        ImageFrame out;
        out.width = w;
        out.height = h;
        out.rle = true;
        out.pixels.assign(size_t(w) * h, kKey565);
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                const int cx = ox_ + x + u, cy = oy_ + y + v;
                if (cx < 0 || cy < 0 || cx >= w_ || cy >= h_) continue;
                const size_t i = size_t(cy) * w_ + cx;
                if (owner_[i] == part) out.pixels[size_t(v) * w + u] = px_[i];
            }
        return out;
    }

    // After Finish: the box of the part's pixels from the feet; false when
    // the part shows nothing.
    bool PartBox(int part, int* x, int* y, int* w, int* h) const {
        int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
        for (int v = 0; v < h_; ++v)
            for (int u = 0; u < w_; ++u)
                if (owner_[size_t(v) * w_ + u] == part)
                    x0 = std::min(x0, u), x1 = std::max(x1, u), y0 = std::min(y0, v), y1 = std::max(y1, v);
        if (x1 < 0) return false;
        *x = x0 - ox_, *y = y0 - oy_, *w = x1 - x0 + 1, *h = y1 - y0 + 1;
        return true;
    }

private:
    static int Clamp(float v) { return std::clamp(static_cast<int>(v), 0, 255); }
    void Outline() {
        const uint16_t dark = Rgb16(24, 18, 14);
        const std::vector<uint16_t> before = px_;
        const std::vector<int> owners = owner_;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                if (before[size_t(y) * w_ + x] != kKey565) continue;
                for (const auto& [u, v] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                    if (u < 0 || v < 0 || u >= w_ || v >= h_ || before[size_t(v) * w_ + u] == kKey565) continue;
                    px_[size_t(y) * w_ + x] = dark;
                    owner_[size_t(y) * w_ + x] = owners[size_t(v) * w_ + u];
                    break;
                }
            }
    }

    int w_, h_, ox_, oy_;
    std::vector<uint16_t> px_;
    std::vector<float> depth_;
    std::vector<int> owner_;
    int part_ = 0;
    float fx_, fy_, sx_, sy_;
};

} // namespace datagen
