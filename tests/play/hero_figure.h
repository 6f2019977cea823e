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
#include <utility>
#include <vector>

#include "datagen/demo_role_sprite.h"
#include "datagen/image_encoder.h"
#include "support/hero_look.h"
#include "support/image_check.h"

namespace play_figure {

// The finder's inner loops read only pixels inside the frame (a picture's
// box is checked against it, else each pixel); the sanitizers' checks on
// each of them made the sanitizer pass's figure tests several times slower.
#define VT_FIGURE_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

// Engine directions (a role's facing) as steps on the screen from one cell
// to the next: 0 right, then anticlockwise in eighths, 6 down.
constexpr int kCellStep[8][2] = {{64, 0}, {32, -16}, {0, -32}, {-32, -16}, {-64, 0}, {-32, 16}, {0, 32}, {32, 16}};

// Where the hero's feet stand in the frame while the view follows him.
constexpr int kFeet[2] = {320, 214};

struct FigureSeen {
    int32_t seq = -1;
    int32_t frame = 0;
    int x = 0, y = 0;       // the feet
    long cost = LONG_MAX;   // mean colour distance per figure pixel to the lit picture, x 100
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

    // The best match whose feet lie in the box [x0, x1] x [y0, y1], each
    // picture compared lit as the frame is lit. The scene is drawn through
    // one colour table of the game's, a gain on each channel: the hour's and
    // the rain's dimming, a lamp's glow, a lightning flash that lifts red
    // and green by a third and doubles blue, clipped at full. So each
    // channel's gain is fitted to the frame by least squares before the
    // distance is taken. Frame values at the clip tell only that the light
    // reached it: they stay out of the fit, and the lit picture is clipped
    // the same way. What is drawn over the figure (a prompt's words, the
    // cursor, the storm's lightning) is kept out of the second fit and
    // costs each pixel no more than a pixel that matches nothing.
    FigureSeen Find(const vtest::RgbImage& image, int x0, int y0, int x1, int y1) const {
        // Every picture at every place on every kSparse-th pixel first; the
        // few best of those then on all their pixels.
        std::vector<Candidate> few;
        std::vector<long> at;
        for (size_t pi = 0; pi < pictures_.size(); ++pi) {
            const Picture& p = pictures_[pi];
            Offsets(image, p, &at);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const long limit = few.size() < kFew ? LONG_MAX : few.back().cost;
                    const long cost = Cost(image, p, at, x, y, kSparse, limit);
                    if (cost >= limit) continue;
                    few.insert(std::upper_bound(few.begin(), few.end(), cost,
                                                [](long c, const Candidate& k) { return c < k.cost; }),
                               Candidate{cost, pi, x, y});
                    if (few.size() > kFew) few.pop_back();
                }
        }
        FigureSeen best;
        for (const Candidate& k : few) {
            const Picture& p = pictures_[k.picture];
            Offsets(image, p, &at);
            const long cost = Cost(image, p, at, k.x, k.y, 1, best.cost);
            if (cost < best.cost) best = {p.seq, p.frame, k.x, k.y, cost};
        }
        return best;
    }
    FigureSeen FindNear(const vtest::RgbImage& image, int fx, int fy, int reach) const {
        return Find(image, fx - reach, fy - reach, fx + reach, fy + reach);
    }

private:
    struct Picture {
        int32_t seq, frame;
        std::vector<int> dx, dy;       // from the feet
        std::vector<uint8_t> colour;   // red, green, blue of each pixel
        int left = 0, top = 0, right = 0, bottom = 0;  // the pixels' box
        size_t Size() const { return dx.size(); }
    };
    struct Candidate {
        long cost;
        size_t picture;
        int x, y;
    };
    static constexpr size_t kSparse = 8, kFew = 32;
    // A pixel this far from the lit picture matches nothing: it stays out
    // of the second fit and costs no more.
    static constexpr int kOutlier = 120;
    // A frame value at or above this is taken as clipped by the light.
    static constexpr int kClip = 250;
    // The fitted gain stays within what a light may do: the darkest level
    // of the game's ambient modes and the flash's doubled blue, with room.
    // A flat patch of ground (a hero behind a house) fits no picture of his
    // with a gain near nothing.
    static constexpr double kMinGain = 0.4, kMaxGain = 2.5;
    // Where each of the picture's pixels lies among the frame's bytes, from
    // its feet's pixel.
    static void Offsets(const vtest::RgbImage& image, const Picture& p, std::vector<long>* at) {
        at->resize(p.Size());
        for (size_t i = 0; i < p.Size(); ++i) (*at)[i] = (long(p.dy[i]) * image.width + p.dx[i]) * 3;
    }
    // Picture `p` with its feet at (x, y) on every `stride`-th pixel: the
    // mean colour distance x 100 to the picture lit as the frame, or `limit`
    // once it cannot come under `limit`. A pixel off the frame matches
    // nothing.
    VT_FIGURE_UNCHECKED static long Cost(const vtest::RgbImage& image, const Picture& p, const std::vector<long>& at,
                                         int x, int y, size_t stride, long limit) {
        const uint8_t* feet = image.rgb.data() + (long(y) * image.width + x) * 3;
        const long* offset = at.data();
        const int *dx = p.dx.data(), *dy = p.dy.data();
        if (image.Contains(x + p.left, y + p.top) && image.Contains(x + p.right, y + p.bottom))
            return CostOf(p, stride, limit, [&](size_t i) VT_FIGURE_UNCHECKED { return feet + offset[i]; });
        return CostOf(p, stride, limit, [&](size_t i) VT_FIGURE_UNCHECKED -> const uint8_t* {
            return x + dx[i] >= 0 && y + dy[i] >= 0 && x + dx[i] < image.width && y + dy[i] < image.height ? feet + offset[i]
                                                                                                       : nullptr;
        });
    }
    template <class Under>
    VT_FIGURE_UNCHECKED static long CostOf(const Picture& p, size_t stride, long limit, const Under& under) {
        const uint8_t* q = p.colour.data();
        // Each channel's gain: frame ~ gain x picture through the origin,
        // as a colour table scales. The exact pass fits again without the
        // pixels the first fit left far off.
        float gain[3] = {1, 1, 1};
        long count = 0;
        for (int round = 0; round < (stride == 1 ? 2 : 1); ++round) {
            long sxx[3] = {}, sxy[3] = {};
            count = 0;
            for (size_t i = 0; i < p.Size(); i += stride, ++count) {
                const uint8_t* c = under(i);
                if (!c || (round == 1 && Distance(c, q + 3 * i, gain) >= kOutlier)) continue;
                for (int k = 0; k < 3; ++k) {
                    const long w = c[k] < kClip, x = q[3 * i + k];
                    sxx[k] += w * x * x, sxy[k] += w * x * c[k];
                }
            }
            for (int k = 0; k < 3; ++k)
                if (sxx[k] > 0) gain[k] = static_cast<float>(std::clamp(double(sxy[k]) / sxx[k], kMinGain, kMaxGain));
        }
        const long most = limit == LONG_MAX ? LONG_MAX : limit * count / 100;
        long sum = 0;
        for (size_t i = 0; i < p.Size() && sum < most; i += stride) {
            const uint8_t* c = under(i);
            sum += c ? std::min(Distance(c, q + 3 * i, gain), kOutlier) : kOutlier;
        }
        return sum >= most ? limit : sum * 100 / count;
    }
    // A frame pixel's distance to a picture pixel lit by the gains.
    VT_FIGURE_UNCHECKED static int Distance(const uint8_t* c, const uint8_t* q, const float* gain) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(c[k] - std::min(static_cast<int>(gain[k] * q[k] + 0.5f), 255));
        return d;
    }
    void Add(int32_t seq, int32_t frame, const datagen::ImageFrame& f) {
        Picture p{seq, frame, {}, {}, {}};
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint16_t c = f.pixels[size_t(y) * f.width + x];
                if (c == datagen::kKey565) continue;
                const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
                p.dx.push_back(x - 48);
                p.dy.push_back(y - 60);
                p.colour.insert(p.colour.end(), {uint8_t(r * 255 / 31), uint8_t(g * 255 / 63), uint8_t(b * 255 / 31)});
                p.left = std::min(p.left, x - 48), p.right = std::max(p.right, x - 48);
                p.top = std::min(p.top, y - 60), p.bottom = std::max(p.bottom, y - 60);
            }
        if (p.Size() > 0) pictures_.push_back(std::move(p));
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
// (the view follows him a little behind), lowered to his feet. Only the
// densest patch of them counts: under a lightning flash a grey roof may
// show a few of the tunic's colours elsewhere.
inline bool TunicFeet(const vtest::RgbImage& f, int x0, int y0, int x1, int y1, int* fx, int* fy) {
    std::vector<std::pair<int, int>> tunic;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (f.Contains(x, y) && vtest::IsTunic(f.At(x, y))) tunic.emplace_back(x, y);
    if (tunic.size() < 10) return false;
    // The tunic and the arms fill about 28 x 36 pixels: the window of that
    // size round one of the pixels that holds the most of them.
    const auto within = [](std::pair<int, int> a, std::pair<int, int> b) {
        return std::abs(a.first - b.first) <= 14 && std::abs(a.second - b.second) <= 18;
    };
    size_t most = 0;
    std::pair<int, int> centre;
    for (size_t i = 0; i < tunic.size(); i += 3) {
        size_t n = 0;
        for (const auto& p : tunic) n += within(p, tunic[i]);
        if (n > most) most = n, centre = tunic[i];
    }
    long sx = 0, sy = 0, n = 0;
    for (const auto& p : tunic)
        if (within(p, centre)) sx += p.first, sy += p.second, ++n;
    if (n < 10) return false;
    *fx = static_cast<int>(sx / n);
    *fy = static_cast<int>(sy / n) + 16;
    return true;
}

// The roaming guard in a frame: the middle of his red tabard's pixels
// above the HUD (a lightning flash taken off the frame first), lowered to
// his feet (false when fewer than 10 show).
inline bool TabardFeet(const vtest::RgbImage& lit, int* fx, int* fy) {
    const vtest::RgbImage f = vtest::WithoutFlash(lit);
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
// rain's light; a lightning flash taken off the frame first), the middle of
// the fur round it lowered to its feet.
inline bool WolfFeet(const vtest::RgbImage& lit, int hx, int hy, int* wx, int* wy) {
    const vtest::RgbImage f = vtest::WithoutFlash(lit);
    const auto fur = [&](int x, int y) {
        if (!f.Contains(x, y) || (std::abs(x - hx) < 14 && y > hy - 40 && y < hy + 4)) return false;
        const vtest::Rgb c = f.At(x, y);
        const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        return !vtest::IsGrass(c) && hi - lo <= 56 && hi >= 50 && hi <= 200;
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
