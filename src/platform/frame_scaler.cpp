/*
 * Converts 16-bit frame pixels to 32-bit output through three per-channel tables, then scales in
 * two passes. A horizontal pass turns a frame row into output columns and is cached in one of two
 * row slots; each output row then copies or blends one or two such rows. The sampling plans (two
 * frame columns or rows plus a weight per output pixel) stay cached until the frame size or fit
 * size changes. The chunk plans map each column chunk to the output columns that read it. Draw
 * needs a prior SetPalette and walks output rows top to bottom, so a frame row's pass serves every
 * output row that reads it before it is evicted.
 */
#include "platform/frame_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pixel.h"

namespace plat {

namespace {

// a + (b - a) x w / 256 on each 8-bit channel of bytes 0, 1 and 2.
inline uint32_t LerpPixel(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    // Red (byte 2) and blue (byte 0) blend in one multiply: each product stays under 65536, inside
    // the 16 bits that separate the masked channels, so they never carry into each other. Example
    // with w = 64, blending channel value 100 toward 200: (100 x 192 + 200 x 64) >> 8 = 125.
    const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t g = (((a & 0x00FF00u) * iw + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return rb | g;
}

// out[i] = LerpPixel(a[i], b[i], w[i]) | alpha for i < n; with a single
// weight when w is null (then `weight` holds it). Byte 3 of every input is
// 0 or the same in all: it blends to itself.
void LerpRow(const uint32_t* __restrict a, const uint32_t* __restrict b, const uint32_t* __restrict w, uint32_t weight,
             uint32_t alpha, uint32_t* __restrict out, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaV = _mm_set1_epi32(static_cast<int>(alpha));
    const __m128i one = _mm_set1_epi16(256);
    // Without per-pixel weights, one broadcast weight serves every lane and stays the same across
    // the loop.
    __m128i wLo = _mm_set1_epi16(static_cast<short>(weight)), wHi = wLo;
    // Four pixels per pass; the scalar loop below finishes the remaining n mod 4.
    for (; i + 4 <= n; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        if (w) {
            // Each pixel's weight across its four 16-bit lanes.
            const __m128i ws = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
            const __m128i w16 = _mm_packs_epi32(ws, ws);  // w0 w1 w2 w3 w0 w1 w2 w3
            const __m128i w01 = _mm_unpacklo_epi16(w16, w16);  // w0 w0 w1 w1 w2 w2 w3 w3
            wLo = _mm_unpacklo_epi32(w01, w01);  // w0 x4, w1 x4
            wHi = _mm_unpackhi_epi32(w01, w01);  // w2 x4, w3 x4
        }
        // Bytes widen to 16-bit lanes: the Lo halves hold pixels i and i+1, the Hi halves i+2 and
        // i+3, matching wLo and wHi.
        const __m128i aLo = _mm_unpacklo_epi8(va, zero), aHi = _mm_unpackhi_epi8(va, zero);
        const __m128i bLo = _mm_unpacklo_epi8(vb, zero), bHi = _mm_unpackhi_epi8(vb, zero);
        // a x (256 - w) + b x w is at most 255 x 256 = 65280, which fits an unsigned 16-bit lane;
        // the logical shift keeps it unsigned, and the result is at most 255, so the saturating
        // pack loses nothing.
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(aLo, _mm_sub_epi16(one, wLo)), _mm_mullo_epi16(bLo, wLo)), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(aHi, _mm_sub_epi16(one, wHi)), _mm_mullo_epi16(bHi, wHi)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(lo, hi), alphaV));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t keep = a[i] & 0xFF000000u;  // as the vector lanes blend it
        out[i] = LerpPixel(a[i], b[i], w ? w[i] : weight) | keep | alpha;
    }
}

} // namespace

// Returns early when the tables were built for the same layout, format and ramp; the ramp is
// compared by bytes, so a changed ramp at the same address still rebuilds.
void FrameScaler::SetPalette(PixelLayout layout, const GammaRamp* gamma, uint32_t formatId, MapRgb map, void* user) {
    if (paletteValid_ && paletteLayout_ == layout && paletteFormat_ == formatId && paletteGamma_ == (gamma != nullptr) &&
        (!gamma || std::memcmp(gamma, &paletteRamp_, sizeof(GammaRamp)) == 0)) {
        return;
    }
    // The output formats have each channel in bits of its own, so a pixel
    // is the OR of its three channels' outputs: three small tables.
    const auto channel = [&](int which, uint32_t v) {
        uint16_t p;
        // Places v in the channel's bit field of the 16-bit layout: red starts at bit 11 in 565
        // and at bit 10 otherwise, green at bit 5, blue at bit 0.
        if (which == 0) p = static_cast<uint16_t>(layout == PixelLayout::k565 ? v << 11 : v << 10);
        else if (which == 1) p = static_cast<uint16_t>(v << 5);
        else p = static_cast<uint16_t>(v);
        uint8_t rgb[3];
        // UnpackPixel expands the lone channel to 8 bits; the ramp's 16-bit entry then keeps only
        // its high byte.
        UnpackPixel(layout, p, &rgb[0], &rgb[1], &rgb[2]);
        if (gamma) {
            const uint16_t* ramp = which == 0 ? gamma->red : which == 1 ? gamma->green : gamma->blue;
            rgb[which] = static_cast<uint8_t>(ramp[rgb[which]] >> 8);
        }
        // Only the channel being built reaches map and the other two pass 0, so OR-ing the three
        // tables' entries gives the whole pixel.
        return map(user, which == 0 ? rgb[0] : 0, which == 1 ? rgb[1] : 0, which == 2 ? rgb[2] : 0);
    };
    // 64 entries cover the 6-bit green of 565; red, blue and 5-bit green repeat their 32 values in
    // the upper half, which lookups masked to 5 bits never reach.
    for (uint32_t v = 0; v < 64; ++v) {
        red_[v] = channel(0, v & 31);
        green_[v] = channel(1, layout == PixelLayout::k565 ? v : v & 31);
        blue_[v] = channel(2, v & 31);
    }
    paletteValid_ = true;
    // Horizontal decodes pixels by paletteLayout_, so the layout given here is also the one frames
    // are read in.
    paletteLayout_ = layout;
    paletteFormat_ = formatId;
    paletteGamma_ = gamma != nullptr;
    if (gamma) paletteRamp_ = *gamma;
}

void FrameScaler::PlanAxis(int32_t outSize, int32_t frameSize, bool nearest, Axis* axis) {
    axis->lo.resize(outSize);
    axis->hi.resize(outSize);
    axis->w.resize(outSize);
    // Example, 320 frame pixels to 640 outputs: output 0's centre is 64 (a quarter pixel), before
    // the first pixel's centre, so it takes pixel 0 alone; output 1's centre is 192, u = 64,
    // giving lo 0, hi 1, w 64.
    for (int32_t o = 0; o < outSize; ++o) {
        // The output pixel's centre in frame pixels, 8 fractional bits.
        const int64_t centre = (2 * static_cast<int64_t>(o) + 1) * frameSize * 256 / (2 * static_cast<int64_t>(outSize));
        int32_t lo, hi;
        uint32_t w = 0;
        if (nearest) {
            lo = hi = std::min<int32_t>(static_cast<int32_t>(centre >> 8), frameSize - 1);
        } else {
            // Between the centres of the two frame pixels around it.
            const int64_t u = centre - 128;
            // Centres before the first pixel's centre or past the last one's take that edge pixel
            // alone with weight 0.
            if (u <= 0) {
                lo = hi = 0;
            } else if ((u >> 8) >= frameSize - 1) {
                lo = hi = frameSize - 1;
            } else {
                lo = static_cast<int32_t>(u >> 8);
                hi = lo + 1;
                // The fraction of the way from lo's centre to hi's, in 256ths, so 0..255.
                w = static_cast<uint32_t>(u & 255);
            }
        }
        axis->lo[o] = lo;
        axis->hi[o] = hi;
        axis->w[o] = w;
    }
}

void FrameScaler::PlanAxes(const Frame& frame, const FrameFit& fit) {
    // The plan depends only on the frame's size and the fit's size and whole flag, so moving the
    // fit's x or y reuses it.
    if (planned_ && planW_ == frame.width && planH_ == frame.height && planFit_.w == fit.w && planFit_.h == fit.h &&
        planFit_.whole == fit.whole) {
        return;
    }
    PlanAxis(fit.w, frame.width, fit.whole, &x_);
    PlanAxis(fit.h, frame.height, fit.whole, &y_);
    // Emptied so the next PlanChunks rebuilds from the new x_ plan even with the same chunk size.
    chunkFirst_.clear();
    planned_ = true;
    planW_ = frame.width;
    planH_ = frame.height;
    planFit_ = fit;
}

void FrameScaler::PlanChunks(int32_t frameWidth, int32_t chunk) {
    // Rebuilt only when the chunk size changes or PlanAxes emptied the table.
    if (chunk_ == chunk && !chunkFirst_.empty()) return;
    const int32_t n = (frameWidth + chunk - 1) / chunk, outW = static_cast<int32_t>(x_.lo.size());
    // A chunk that no output column samples keeps first = outW and last = -1.
    chunkFirst_.assign(static_cast<size_t>(n), outW);
    chunkLast_.assign(static_cast<size_t>(n), -1);
    for (int32_t o = 0; o < outW; ++o) {
        // An output column reads both lo and hi, so it joins the chunk of each: with chunk 8, a
        // column sampling frame columns 15 and 16 joins chunks 1 and 2.
        for (const int32_t fx : {x_.lo[o], x_.hi[o]}) {
            const size_t c = static_cast<size_t>(fx / chunk);
            chunkFirst_[c] = std::min(chunkFirst_[c], o);
            chunkLast_[c] = std::max(chunkLast_[c], o);
        }
    }
    chunk_ = chunk;
}

template <class F>
void FrameScaler::ForRuns(uint64_t mask, F&& f) const {
    // chunks_ is 0 when Draw has no change masks: one call over the whole output width.
    if (chunks_ == 0) {
        f(0, static_cast<int32_t>(x_.lo.size()) - 1);
        return;
    }
    for (int32_t c = 0; c < chunks_; ++c) {
        if (!(mask >> c & 1)) continue;
        // Grows the run over consecutive set bits, so mask 0b0110 gives one call from
        // chunkFirst_[1] to chunkLast_[2].
        int32_t e = c;
        while (e + 1 < chunks_ && (mask >> (e + 1) & 1)) ++e;
        const int32_t o0 = chunkFirst_[c], o1 = chunkLast_[e];
        c = e;
        // o0 > o1 when no output column falls in the span found.
        if (o0 <= o1) f(o0, o1);
    }
}

int FrameScaler::Horizontal(const Frame& frame, int32_t y, uint64_t need, int keep) {
    // The cached row covers the columns need(y) reaches; need depends only on y within one Draw,
    // and Draw empties rowOf_ first, so a hit covers what is asked.
    if (rowOf_[0] == y) return 0;
    if (rowOf_[1] == y) return 1;
    // keep 0 writes slot 1; keep 1 or -1 writes slot 0, so the row the caller still needs
    // survives.
    const int slot = keep == 0 ? 1 : 0;
    std::vector<uint32_t>& row = rows_[slot];
    row.resize(x_.lo.size());
    source_.resize(static_cast<size_t>(frame.width));
    gatherLo_.resize(row.size());
    gatherHi_.resize(row.size());
    const uint8_t* src = frame.pixels + static_cast<size_t>(y) * frame.pitch;
    const bool is565 = paletteLayout_ == PixelLayout::k565;
    // The same shifts SetPalette used: 565 has red at bit 11 and 6-bit green, the other layout red
    // at bit 10 and 5-bit green.
    const unsigned redShift = is565 ? 11 : 10, greenMask = is565 ? 63 : 31;
    const int32_t* lo = x_.lo.data();
    const int32_t* hi = x_.hi.data();
    ForRuns(need, [&](int32_t o0, int32_t o1) {
        // Through the palette once per frame pixel the run samples, then
        // sampled across.
        for (int32_t x = lo[o0]; x <= hi[o1]; ++x) {
            uint16_t p;
            // memcpy reads the 16-bit pixel whatever the row's alignment.
            std::memcpy(&p, src + static_cast<size_t>(x) * 2, 2);
            source_[static_cast<size_t>(x)] =
                red_[(p >> redShift) & 31] | green_[(p >> 5) & greenMask] | blue_[p & 31];
        }
        const uint32_t* in = source_.data();
        // Both samples are laid out contiguously so LerpRow can blend them with each column's own
        // weight from x_.w.
        for (int32_t o = o0; o <= o1; ++o) {
            gatherLo_[o] = in[lo[o]];
            gatherHi_[o] = in[hi[o]];
        }
        // alpha is 0 here and added by Draw on the final output; only columns o0..o1 of the row
        // are written.
        LerpRow(gatherLo_.data() + o0, gatherHi_.data() + o0, x_.w.data() + o0, 0, 0, row.data() + o0,
                static_cast<size_t>(o1 - o0 + 1));
    });
    rowOf_[slot] = y;
    return slot;
}

bool FrameScaler::Draw(const Frame& frame, int32_t first, int32_t last, const FrameFit& fit, uint8_t* out,
                       int32_t outPitch, uint32_t alpha, int32_t* outFirst, int32_t* outLast, const uint64_t* changed,
                       int32_t chunk) {
    // Fails before touching the output when no palette was set, a size is empty or the band is
    // empty.
    if (!paletteValid_ || fit.w <= 0 || fit.h <= 0 || frame.width <= 0 || frame.height <= 0 || first > last) return false;
    PlanAxes(frame, fit);
    // Masks hold 64 bits, so a chunk of 0 or less, or one whose 64 chunks fall short of the width,
    // drops the masks and draws whole rows: at width 640, chunk 8 (80 chunks) falls back, chunk 10
    // (64 chunks) keeps them.
    if (changed && (chunk <= 0 || static_cast<int64_t>(chunk) * 64 < frame.width)) changed = nullptr;
    if (changed) PlanChunks(frame.width, chunk);
    // Rounds up: width 100 with chunk 16 gives 7 chunks, the last covering columns 96..99.
    chunks_ = changed ? (frame.width + chunk - 1) / chunk : 0;
    // The frame changed since the last call: no cached row holds.
    rowOf_[0] = rowOf_[1] = -1;
    // Rows outside the band did not change. A frame row is scaled across
    // once, over every chunk an output row sampling it needs (its own and
    // its neighbours' changes).
    const auto rowMask = [&](int32_t y) { return y < first || y > last ? 0 : changed ? changed[y] : ~uint64_t{0}; };
    // A neighbour's changes count because an output row blending y with y - 1 or y + 1 draws those
    // columns and needs y's pass there too.
    const auto need = [&](int32_t y) { return rowMask(y - 1) | rowMask(y) | rowMask(y + 1); };
    int32_t drawnFirst = -1, drawnLast = -1;
    int32_t prevRow = -1;
    const uint8_t* prevOut = nullptr;
    for (int32_t oy = 0; oy < fit.h; ++oy) {
        const int32_t lo = y_.lo[oy], hi = y_.hi[oy];
        // Output rows whose frame rows all lie outside the band read nothing that changed.
        if (hi < first || lo > last) continue;
        const uint32_t w = y_.w[oy];
        // With w = 0 the hi row contributes nothing, so only lo's changes count.
        const uint64_t mask = rowMask(lo) | (w ? rowMask(hi) : 0);
        if (!mask) {
            // Only the output row directly above, drawn in this call, may be copied from.
            prevRow = -1;
            continue;
        }
        // fit.x and fit.y place the picture inside the output; 4 bytes per output pixel.
        uint8_t* dst = out + static_cast<size_t>(fit.y + oy) * outPitch + static_cast<size_t>(fit.x) * 4;
        auto* d = reinterpret_cast<uint32_t*>(dst);
        // Whole scales repeat a frame row over several output rows; with w = 0 both rows' masks
        // are rowMask(lo), so every run copied was drawn into prevOut in this call.
        if (w == 0 && lo == prevRow && prevOut) {
            // The output row above sampled the same frame row.
            ForRuns(mask, [&](int32_t o0, int32_t o1) {
                std::memcpy(dst + static_cast<size_t>(o0) * 4, prevOut + static_cast<size_t>(o0) * 4,
                            static_cast<size_t>(o1 - o0 + 1) * 4);
            });
        } else if (w == 0) {
            // keep -1: either slot may be replaced.
            const uint32_t* a = rows_[Horizontal(frame, lo, need(lo), -1)].data();
            ForRuns(mask, [&](int32_t o0, int32_t o1) {
                for (int32_t x = o0; x <= o1; ++x) d[x] = a[x] | alpha;
            });
        } else {
            // Neither pass may evict the other's row: with frame rows 5 and 6 cached and the next
            // pair 6, 7, row 6 is found in its slot and row 7 replaces row 5.
            const int slotLo = Horizontal(frame, lo, need(lo), rowOf_[0] == hi ? 0 : (rowOf_[1] == hi ? 1 : -1));
            const int slotHi = Horizontal(frame, hi, need(hi), slotLo);
            const uint32_t* a = rows_[slotLo].data();
            const uint32_t* b = rows_[slotHi].data();
            ForRuns(mask, [&](int32_t o0, int32_t o1) {
                // One vertical weight for the whole row; alpha is ORed in here.
                LerpRow(a + o0, b + o0, nullptr, w, alpha, d + o0, static_cast<size_t>(o1 - o0 + 1));
            });
        }
        // Only an unblended row can be copied by the next output row.
        prevRow = w == 0 ? lo : -1;
        prevOut = dst;
        // Reported rows are output rows, offset by fit.y.
        if (drawnFirst < 0) drawnFirst = fit.y + oy;
        drawnLast = fit.y + oy;
    }
    // outFirst and outLast are left untouched when nothing was drawn.
    if (drawnFirst < 0) return false;
    *outFirst = drawnFirst;
    *outLast = drawnLast;
    return true;
}

} // namespace plat
