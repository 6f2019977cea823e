#pragma once
// Which of the hero's sprite sequences a 640 x 480 frame of the demo shows:
// the picture (the art generator's, the parts composed) of the sequence and
// frame that matches the frame best round the point where his feet should
// stand. The pose and the facing a player sees, told apart by the whole
// figure: the face and the pack, the sword's side, the stride.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datagen/demo_role_sprite.h"
#include "datagen/image_encoder.h"
#include "support/image_check.h"

namespace play_figure {

// Engine directions (a role's facing) as steps on the screen from one cell
// to the next: 0 right, then anticlockwise in eighths, 6 down.
constexpr int kCellStep[8][2] = {{64, 0}, {32, -16}, {0, -32}, {-32, -16}, {-64, 0}, {-32, 16}, {0, 32}, {32, 16}};

// Where the hero's feet stand in the frame while the view follows him.
constexpr int kFeet[2] = {320, 214};

struct FigureSeen {
    int32_t seq = -1;
    int32_t frame = 0;
    int x = 0, y = 0;       // the feet
    long cost = LONG_MAX;   // mean colour distance per figure pixel, x 100
    int32_t Group() const { return seq < 0 ? -1 : seq / 8 * 8; }
    int32_t Facing() const { return seq < 0 ? -1 : seq % 8; }
    std::string Describe() const {
        return "sequence " + std::to_string(seq) + " frame " + std::to_string(frame) + " at " + std::to_string(x) + "," +
               std::to_string(y) + " cost " + std::to_string(cost);
    }
};

class HeroFigures {
public:
    // The eight sequences of each group, as `pictures` draws them (the
    // hero's by default; the roaming guard's, say).
    explicit HeroFigures(const std::vector<int32_t>& groups,
                         std::vector<datagen::ImageFrame> (*pictures)(int32_t) = datagen::DemoHeroSequencePictures) {
        for (int32_t g : groups)
            for (int32_t d = 0; d < 8; ++d) {
                const std::vector<datagen::ImageFrame> frames = pictures(g + d);
                for (size_t f = 0; f < frames.size(); ++f) Add(g + d, static_cast<int32_t>(f), frames[f]);
            }
    }

    // The best match whose feet lie in the box [x0, x1] x [y0, y1].
    FigureSeen Find(const vtest::RgbImage& image, int x0, int y0, int x1, int y1) const {
        FigureSeen best;
        for (const Picture& p : pictures_) {
            const long n = static_cast<long>(p.px.size());
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // Stop once this place can no longer beat the best.
                    const long limit = best.cost == LONG_MAX ? LONG_MAX : best.cost * n / 100;
                    long sum = 0;
                    for (const Px& q : p.px) {
                        const int u = x + q.dx, v = y + q.dy;
                        if (!image.Contains(u, v)) {
                            sum += 3 * 255;
                        } else {
                            const uint8_t* c = &image.rgb[(size_t(v) * image.width + u) * 3];
                            sum += std::abs(c[0] - q.r) + std::abs(c[1] - q.g) + std::abs(c[2] - q.b);
                        }
                        if (sum >= limit) break;
                    }
                    if (sum >= limit) continue;
                    best = {p.seq, p.frame, x, y, sum * 100 / n};
                }
        }
        return best;
    }
    FigureSeen FindNear(const vtest::RgbImage& image, int fx, int fy, int reach) const {
        return Find(image, fx - reach, fy - reach, fx + reach, fy + reach);
    }

private:
    struct Px {
        int dx, dy;
        int r, g, b;
    };
    struct Picture {
        int32_t seq, frame;
        std::vector<Px> px;
    };
    void Add(int32_t seq, int32_t frame, const datagen::ImageFrame& f) {
        Picture p{seq, frame, {}};
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint16_t c = f.pixels[size_t(y) * f.width + x];
                if (c == datagen::kKey565) continue;
                const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
                p.px.push_back({x - 48, y - 60, r * 255 / 31, g * 255 / 63, b * 255 / 31});
            }
        pictures_.push_back(std::move(p));
    }
    std::vector<Picture> pictures_;
};

// Every group the demo shows the hero in; a picture two groups share (the
// standing pose ends a swing) is told as the earlier group's.
inline std::vector<int32_t> AllHeroGroups() {
    return {datagen::kDemoHeroStandAnim,     datagen::kDemoHeroAlertAnim, datagen::kDemoHeroWalkAnim,
            datagen::kDemoHeroAlertWalkAnim, datagen::kDemoHeroRunAnim,   datagen::kDemoHeroAttackAnim,
            datagen::kDemoRoleDeathSeq,      datagen::kDemoRoleDeathSeq + 8};
}
inline bool IsWalking(const FigureSeen& s) {
    const int32_t g = s.Group();
    return g == datagen::kDemoHeroWalkAnim || g == datagen::kDemoHeroAlertWalkAnim || g == datagen::kDemoHeroRunAnim;
}
inline bool IsStanding(const FigureSeen& s) {
    return s.Group() == datagen::kDemoHeroStandAnim || s.Group() == datagen::kDemoHeroAlertAnim;
}
// The blow's own frame: the weapon thrust forward (a skill's hits land on it).
inline bool IsThrust(const FigureSeen& s) { return s.Group() == datagen::kDemoHeroAttackAnim && s.frame == 1; }

// The hero in a frame: the middle of his blue tunic's pixels within the box
// (the view follows him a little behind), lowered to his feet.
inline bool TunicFeet(const vtest::RgbImage& f, int x0, int y0, int x1, int y1, int* fx, int* fy) {
    long sx = 0, sy = 0, n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!f.Contains(x, y)) continue;
            const vtest::Rgb c = f.At(x, y);
            if (c.b > 150 && c.r < 100 && c.g < 120) sx += x, sy += y, ++n;
        }
    if (n < 10) return false;
    *fx = static_cast<int>(sx / n);
    *fy = static_cast<int>(sy / n) + 16;
    return true;
}

// The roaming guard in a frame: the middle of his red tabard's pixels
// above the HUD, lowered to his feet (false when fewer than 10 show).
inline bool TabardFeet(const vtest::RgbImage& f, int* fx, int* fy) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < f.width; ++x) {
            const vtest::Rgb c = f.At(x, y);
            if (c.r > 120 && c.g < 70 && c.b < 70) sx += x, sy += y, ++n;
        }
    if (n < 10) return false;
    *fx = static_cast<int>(sx / n);
    *fy = static_cast<int>(sy / n) + 16;
    return true;
}

// The lone wolf by the hero whose feet stand at (hx, hy): the thickest
// patch of its dull fur (neither grass nor the hero's tunic; a grey that
// may also be a paved path, so the thickest patch near him; browner in the
// rain's light), the middle of the fur round it lowered to its feet.
inline bool WolfFeet(const vtest::RgbImage& f, int hx, int hy, int* wx, int* wy) {
    const auto fur = [&](int x, int y) {
        if (!f.Contains(x, y) || (std::abs(x - hx) < 14 && y > hy - 40 && y < hy + 4)) return false;
        const vtest::Rgb c = f.At(x, y);
        const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        return !(c.g > c.r + 30 && c.g > c.b + 30) && hi - lo <= 56 && hi >= 50 && hi <= 200;
    };
    int best = 0, bx = 0, by = 0;
    for (int y0 = hy - 70; y0 < hy + 30; y0 += 4)
        for (int x0 = hx - 90; x0 < hx + 90; x0 += 4) {
            int n = 0;
            for (int y = y0; y < y0 + 12; y += 2)
                for (int x = x0; x < x0 + 12; x += 2) n += fur(x, y);
            if (n > best) best = n, bx = x0 + 6, by = y0 + 6;
        }
    if (best < 24) return false;
    long sx = 0, sy = 0, n = 0;
    for (int y = by - 16; y < by + 16; ++y)
        for (int x = bx - 24; x < bx + 24; ++x)
            if (fur(x, y)) sx += x, sy += y, ++n;
    *wx = static_cast<int>(sx / n);
    *wy = static_cast<int>(sy / n) + 8;
    return true;
}

// The engine's direction (0 right, anticlockwise in eighths) from screen
// point (x0, y0) to (x1, y1): the world's axes run diagonally across the
// flattened ground.
inline int DirectionOnScreen(int x0, int y0, int x1, int y1) {
    const double sx = x1 - x0, sy = y1 - y0;
    const double a = sx + 2 * sy, b = 2 * sy - sx;  // the world's x and y
    double ang = std::atan2(b, a);
    if (ang < 0) ang += 2 * 3.14159265358979;
    const int s = static_cast<int>(std::floor((ang + 3.14159265358979 / 8) / (3.14159265358979 / 4))) & 7;
    return 7 - s;
}

} // namespace play_figure
