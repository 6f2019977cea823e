/*
 * Reference 16-bit pixel kernels, shading by per-pixel levels, and the run-length plane helpers.
 * Raw-row kernels walk w x h pixels with byte pitches and do nothing for an empty rectangle; table
 * kernels index a table by pixel value. Run-length kernels hand each encoded run to a callback
 * through rle::WalkRle or WalkRleAlpha. RleRowsValid and RleAlphaRowsValid check a plane's row
 * table and segments against its size, BuildRleRowRuns turns checked rows into per-row run lists,
 * and BuildRleAlphaSpans intersects those runs with the alpha plane.
 */
#include "gfx/kernels.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "gfx/color_tables.h"
#include "gfx/pixel_rows.h"
#include "gfx/rle_walk.h"

namespace {

using pixrow::Bytes;
using pixrow::Px;
using pixrow::U16;
using pixrow::U32;
using rle::Rd16;
using rle::Rd32;
using rle::WalkRle;

} // namespace

// ---- Raw pixel rows ----

namespace ref {

void KeyedCopy16(void* dst, const void* src, int32_t w, int32_t h, int32_t dstPitch, int32_t srcPitch,
                 uint32_t key) {
    if (w <= 0 || h <= 0) return;
    uint8_t* d = Bytes(dst);
    const uint8_t* s = Bytes(src);
    // When pixrow::CopyUnkeyed reports the copy done, no keyed pass runs; otherwise each row goes
    // through KeyedRow with the key cut to 16 bits.
    if (pixrow::CopyUnkeyed(d, s, w, h, dstPitch, srcPitch, key)) return;
    const uint16_t k = static_cast<uint16_t>(key);
    for (int32_t y = 0; y < h; ++y, d += dstPitch, s += srcPitch) pixrow::KeyedRow(d, s, 0, w, k);
}

void BlendCopy16(void* dst, const void* src, int32_t w, int32_t h, int32_t dstPitch, int32_t srcPitch,
                 const uint16_t* dstTable, const uint16_t* srcTable, uint32_t key) {
    if (w <= 0 || h <= 0 || !dstTable || !srcTable) return;
    uint8_t* d = Bytes(dst);
    const uint8_t* s = Bytes(src);
    for (int32_t y = 0; y < h; ++y, d += dstPitch, s += srcPitch) {
        U16* dp = Px(d);
        const U16* sp = Px(s);
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t v = sp[x];
            // A key above 0xFFFF never equals a pixel, so then every pixel is blended. Each table
            // gives one pixel's share and the two shares are added, cut to 16 bits.
            if (v != key) dp[x] = static_cast<uint16_t>(dstTable[dp[x]] + srcTable[v]);
        }
    }
}

void TableMap16(void* dst, int32_t w, int32_t h, int32_t dstPitch, const uint16_t* table) {
    if (w <= 0 || h <= 0 || !table) return;
    uint8_t* d = Bytes(dst);
    for (int32_t y = 0; y < h; ++y, d += dstPitch) {
        U16* dp = Px(d);
        for (int32_t x = 0; x < w; ++x) dp[x] = table[dp[x]];
    }
}

} // namespace ref

void FastFill16(void* dst, int32_t w, int32_t h, int32_t dstPitch, uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    uint8_t* d = Bytes(dst);
    // The colour is stored 32 bits at a time, two pixels per store, so it carries both pixels'
    // values; an odd last pixel gets its low 16 bits. Example: w = 5 writes pixels 0-3 as two
    // pairs, then pixel 4 at byte 8.
    const int32_t pairs = w / 2;
    const uint16_t low = static_cast<uint16_t>(colour);
    for (int32_t y = 0; y < h; ++y, d += dstPitch) {
        U32* dp = reinterpret_cast<U32*>(d);
        for (int32_t i = 0; i < pairs; ++i) dp[i] = colour;
        if (w & 1) *Px(d + 4 * pairs) = low;
    }
}

// ---- Shade ----

namespace {

// Field masks after shifting a pixel right by 1, 2 and 3 bits: they clear
// the bits that slid in from the next field up, so the shifted fields are
// f >> 1, f >> 2 and f >> 3. 5-5-5 takes red as everything from bit 10 up.
struct ShadeLayout {
    uint16_t half, quarter, eighth;
};
constexpr ShadeLayout k555{0x7DEF, 0x3CE7, 0x1C63};
constexpr ShadeLayout k565{0x7BEF, 0x39E7, 0x18E3};

// One row, every pixel shaded by its own level. Written without lookups or
// branches so that the compiler handles many pixels per memory access.
inline void ShadeRow(uint8_t* d, const uint8_t* m, int32_t w, const ShadeLayout& L) {
    U16* p = Px(d);
    const uint16_t half = L.half, quarter = L.quarter, eighth = L.eighth;
    for (int32_t x = 0; x < w; ++x) {
        const uint16_t v = p[x];
        const uint16_t level = m[x];
        // Eighths kept: the level itself for 0-7, none for 8 (kept whole), 7 above.
        const uint16_t e = level > 8 ? 7 : (level == 8 ? 0 : level);
        const uint16_t keep = level == 8 ? 0xFFFF : 0;
        // Example: level 5 gives e = 5, so h and o keep v >> 1 and v >> 3; a field of 31 becomes
        // 15 + 3 = 18. Level 0 gives 0.
        const uint16_t h = (e & 4) ? 0xFFFF : 0, q = (e & 2) ? 0xFFFF : 0, o = (e & 1) ? 0xFFFF : 0;
        // Each shifted copy is masked per field before the add, so a field's sum stays within 1/2
        // + 1/4 + 1/8 of it and never carries into the next field.
        p[x] = static_cast<uint16_t>((v & keep) + (((v >> 1) & half) & h) + (((v >> 2) & quarter) & q) +
                                     (((v >> 3) & eighth) & o));
    }
}

void ShadeRows(uint8_t* d, const uint8_t* mask, int32_t dstPitch, int32_t w, int32_t h, int32_t maskStride,
               const ShadeLayout& L) {
    if (w <= 0 || h <= 0) return;
    // maskStride is separate from w, so a rectangle can read part of a wider mask; the 32x32
    // blocks use stride 32.
    for (int32_t y = 0; y < h; ++y, d += dstPitch, mask += maskStride) ShadeRow(d, mask, w, L);
}

} // namespace

void ShadeBlock32_555(void* dst, const uint8_t* mask, int32_t dstPitch) {
    ShadeRows(Bytes(dst), mask, dstPitch, 32, 32, 32, k555);
}
void ShadeBlock32_565(void* dst, const uint8_t* mask, int32_t dstPitch) {
    ShadeRows(Bytes(dst), mask, dstPitch, 32, 32, 32, k565);
}
void ShadeRect_555(void* dst, const uint8_t* mask, int32_t dstPitch, int32_t w, int32_t h, int32_t maskStride) {
    ShadeRows(Bytes(dst), mask, dstPitch, w, h, maskStride, k555);
}
void ShadeRect_565(void* dst, const uint8_t* mask, int32_t dstPitch, int32_t w, int32_t h, int32_t maskStride) {
    ShadeRows(Bytes(dst), mask, dstPitch, w, h, maskStride, k565);
}

// ---- Run-length rows ----

namespace {

void RefRleAlphaImpl(void* dst, const RleRows& rows, const RleRows& alpha, int32_t widthBytes, int32_t rowCount,
                  int32_t dstPitch, int32_t imageWidth, int32_t skipBytes, int32_t fade) {
    if (!g_BlendTables) return;
    uint16_t* const* T = g_BlendTables;
    rle::WalkRleAlpha(Bytes(dst), rows, alpha, widthBytes, rowCount, dstPitch, imageWidth, skipBytes,
                      [&](uint8_t* d, const uint8_t* s, const uint8_t* al, int32_t n) {
                          for (int32_t k = 0; k < n; ++k) {
                              // Here n counts pixels. The alpha byte's high nibble, less the fade,
                              // picks the weights, and an a of 1 or less leaves the pixel as it
                              // is. Example: alpha 0x80 with fade 3 gives a = 5 and T[5][src] +
                              // T[10][dst]; alpha 0xF0 with fade 0 gives T[15][src] + T[0][dst].
                              const int32_t a = (al[k] >> 4) - fade;
                              if (a <= 1) continue;
                              U16* dp = Px(d + 2 * k);
                              *dp = static_cast<uint16_t>(T[a][*Px(s + 2 * k)] + T[15 - a][*dp]);
                          }
                      });
}

} // namespace

namespace ref {

void RleCopy(void* dst, const RleRows& rows, int32_t widthBytes, int32_t rowCount, int32_t dstPitch,
             int32_t skipBytes) {
    // Here n is a byte count, so memcpy copies the run as it is stored, whatever the pixel size.
    WalkRle(Bytes(dst), rows, widthBytes, rowCount, dstPitch, skipBytes,
            [](uint8_t* d, const uint8_t* s, int32_t n, int32_t) { std::memcpy(d, s, static_cast<size_t>(n)); });
}

void RleTable16(void* dst, const RleRows& rows, int32_t widthBytes, int32_t rowCount, int32_t dstPitch,
                int32_t skipBytes, const uint16_t* table) {
    if (!table) return;
    WalkRle(Bytes(dst), rows, widthBytes, rowCount, dstPitch, skipBytes,
            [table](uint8_t* d, const uint8_t* s, int32_t n, int32_t) {
                U16* dp = Px(d);
                const U16* sp = Px(s);
                for (int32_t k = 0; k < n / 2; ++k) dp[k] = table[sp[k]];
            });
}

void RleBlend16(void* dst, const RleRows& rows, int32_t widthBytes, int32_t rowCount, int32_t dstPitch,
                int32_t skipBytes, const uint16_t* srcTable, const uint16_t* dstTable) {
    if (!srcTable || !dstTable) return;
    WalkRle(Bytes(dst), rows, widthBytes, rowCount, dstPitch, skipBytes,
            [srcTable, dstTable](uint8_t* d, const uint8_t* s, int32_t n, int32_t) {
                U16* dp = Px(d);
                const U16* sp = Px(s);
                for (int32_t k = 0; k < n / 2; ++k) dp[k] = static_cast<uint16_t>(srcTable[sp[k]] + dstTable[dp[k]]);
            });
}

void RleAlpha16(void* dst, const RleRows& rows, const RleRows& alpha, int32_t widthBytes, int32_t rowCount,
                int32_t dstPitch, int32_t imageWidth, int32_t skipBytes) {
    RefRleAlphaImpl(dst, rows, alpha, widthBytes, rowCount, dstPitch, imageWidth, skipBytes, 0);
}

// A fade of 15 or more makes every a 0 or less, so nothing is drawn.
void RleAlphaFaded16(void* dst, const RleRows& rows, const RleRows& alpha, int32_t widthBytes, int32_t rowCount,
                     int32_t dstPitch, int32_t imageWidth, int32_t skipBytes, int32_t fade) {
    // A negative fade would push a above 15, into the grey and tint tables.
    RefRleAlphaImpl(dst, rows, alpha, widthBytes, rowCount, dstPitch, imageWidth, skipBytes, std::clamp(fade, 0, 15));
}

} // namespace ref

// ---- Rows decoded into run tables ----

void BuildRleRowRuns(const RleRows& rows, int32_t rowCount, int32_t rowBytes, RleRowRuns* out) {
    // Row i's runs are runs[first[i]] up to runs[first[i + 1]]; the extra last entry closes the
    // final row, and a negative rowCount gives that single entry.
    out->first.assign(static_cast<size_t>(std::max(rowCount, 0)) + 1, 0);
    out->runs.clear();
    // The same segments, in the same order, as RleRowsValid accepts and
    // WalkRle reads: a skip, then run / skip pairs until the width is reached.
    for (int32_t i = 0; i < rowCount; ++i) {
        out->first[static_cast<size_t>(i)] = static_cast<uint32_t>(out->runs.size());
        // Lengths and offsets are read without bounds checks, so the rows must be ones
        // RleRowsValid accepted.
        uint32_t at = Rd32(rows.offsets + 4 * i);
        int64_t pos = 0;  // a last segment may reach past the row
        bool run = false;
        for (;;) {
            const int32_t len = Rd16(rows.data + at);
            at += 2;
            // Zero-length runs are not recorded. Each run keeps its byte start and end and the
            // offset of its pixel bytes in rows.data, just past its length word.
            if (run && len > 0) {
                // No window reaches past rowBytes, so the end is cut there.
                const int64_t end = std::min<int64_t>(pos + len, rowBytes);
                out->runs.push_back({static_cast<int32_t>(pos), static_cast<int32_t>(end), at});
            }
            if (run) at += static_cast<uint32_t>(len);
            pos += len;
            // Example: rowBytes 10 with skip 2, run 4, skip 2, run 6 gives runs {2, 6} and {8,
            // 10}; the second run's end of 14 is cut to 10 and the row ends there.
            if (pos >= rowBytes) break;
            run = !run;
        }
    }
    out->first[static_cast<size_t>(std::max(rowCount, 0))] = static_cast<uint32_t>(out->runs.size());
}

void BuildRleAlphaSpans(const RleRows& alpha, int32_t rowCount, int32_t imageWidth, RleRowRuns* out) {
    out->alphaFirst.clear();
    out->alphaSpans.clear();
    // The spans stay empty when the run table was built for another row count, or when any run
    // starts or ends on an odd byte and so would split a 16-bit pixel.
    if (rowCount <= 0 || out->first.size() != static_cast<size_t>(rowCount) + 1) return;
    for (const RleRun& r : out->runs)
        if ((r.start | r.end) & 1) return;
    // Built in locals and moved in at the end, so every early return leaves both alpha vectors
    // empty.
    std::vector<uint32_t> first(static_cast<size_t>(rowCount) + 1, 0);
    std::vector<RleAlphaSpan> spans;
    for (int32_t i = 0; i < rowCount; ++i) {
        first[static_cast<size_t>(i)] = static_cast<uint32_t>(spans.size());
        const RleRun* r = out->runs.data() + out->first[static_cast<size_t>(i)];
        const RleRun* const e = out->runs.data() + out->first[static_cast<size_t>(i) + 1];
        if (r == e) continue;
        // The alpha row is read no further than a whole row's draw reads it.
        rle::AlphaCursor cursor(alpha.data + Rd32(alpha.offsets + 4 * i), imageWidth);
        for (; r < e; ++r) {
            int32_t px = r->start / 2;
            const int32_t endPx = r->end / 2;
            while (px < endPx) {
                cursor.Seek(px);
                // INT_MAX from the cursor means no alpha segment is left in the row, so the rest
                // of the run gets no span.
                if (cursor.Start() == INT_MAX) break;
                // A gap before the next alpha segment is skipped: px jumps to its start, or to the
                // run's end when it starts beyond it.
                if (cursor.Start() > px) {
                    px = std::min(endPx, cursor.Start());
                    continue;
                }
                const int32_t to = std::min(endPx, cursor.End());
                const uint8_t* al = cursor.Bytes() + (px - cursor.Start());
                // A span keeps byte bounds, the offset of its colour bytes (the run's offset moved
                // by the pixels skipped inside it) and the offset of its alpha bytes in
                // alpha.data. Example: a run on bytes 4-20 meeting alpha on pixels 5-8 gives bytes
                // 10-16 and colour offset r->at + 6.
                spans.push_back({2 * px, 2 * to, r->at + static_cast<uint32_t>(2 * px - r->start),
                                 static_cast<uint32_t>(al - alpha.data)});
                px = to;
            }
        }
    }
    first[static_cast<size_t>(rowCount)] = static_cast<uint32_t>(spans.size());
    out->alphaFirst = std::move(first);
    out->alphaSpans = std::move(spans);
}

// ---- Validation of run-length planes ----

namespace {

// Reads the row table; false when it does not fit the plane.
bool RowTableFits(uint32_t planeSize, int32_t rowCount) {
    return rowCount >= 0 && static_cast<uint64_t>(rowCount) * 4 <= planeSize;
}

} // namespace

bool RleRowsValid(const uint8_t* plane, uint32_t planeSize, int32_t rowCount, int32_t rowBytes,
                  int32_t bytesPerPixel) {
    if (!plane || !RowTableFits(planeSize, rowCount) || rowBytes < 0 || bytesPerPixel <= 0) return false;
    // The plane holds rowCount 32-bit row offsets and then the segment data; the offsets count
    // from the start of that data.
    const uint8_t* data = plane + 4 * static_cast<size_t>(rowCount);
    const uint64_t dataSize = planeSize - 4 * static_cast<uint64_t>(rowCount);
    for (int32_t i = 0; i < rowCount; ++i) {
        uint64_t at = Rd32(plane + 4 * i);
        int64_t pos = 0;
        bool run = false;
        // Skip, then run / skip pairs until the row's width is reached.
        for (;;) {
            // Each length word must fit. A skip consumes no data, while a run is followed by len
            // bytes that must fit too.
            if (at + 2 > dataSize) return false;
            const int32_t len = Rd16(data + at);
            at += 2;
            // Lengths are in bytes and must cover whole pixels, so no run splits a pixel.
            if (len % bytesPerPixel != 0) return false;
            if (run) {
                if (at + static_cast<uint64_t>(len) > dataSize) return false;
                at += static_cast<uint64_t>(len);
            }
            pos += len;
            // A row whose first skip reaches rowBytes, or any row when rowBytes is 0, reads just
            // that one word.
            if (pos >= rowBytes) break;
            run = !run;
        }
    }
    return true;
}

bool RleAlphaRowsValid(const uint8_t* plane, uint32_t planeSize, int32_t rowCount, int32_t imageWidth) {
    if (!plane || !RowTableFits(planeSize, rowCount) || imageWidth < 0) return false;
    const uint8_t* data = plane + 4 * static_cast<size_t>(rowCount);
    const uint64_t dataSize = planeSize - 4 * static_cast<uint64_t>(rowCount);
    for (int32_t i = 0; i < rowCount; ++i) {
        // An alpha row starts with a skip in pixels, then alternates a run length with its bytes
        // (one per pixel) and a skip, until imageWidth is reached. Example: width 8 with skip 2,
        // run 3, skip 1, run 2 ends after the second run at 8.
        uint64_t at = Rd32(plane + 4 * i);
        if (at + 2 > dataSize) return false;
        int64_t pos = Rd16(data + at);
        at += 2;
        while (pos < imageWidth) {
            if (at + 2 > dataSize) return false;
            const int32_t len = Rd16(data + at);
            at += 2;
            if (at + static_cast<uint64_t>(len) > dataSize) return false;
            at += static_cast<uint64_t>(len);
            pos += len;
            // A run that reaches the width ends the row with no trailing skip word.
            if (pos >= imageWidth) break;
            if (at + 2 > dataSize) return false;
            pos += Rd16(data + at);
            at += 2;
        }
    }
    return true;
}
