/*
 * Holds a run-length picture that points into its library entry's memory and draws it onto a
 * surface. Attach reads the frame layout and records the per-row offset table, the row data and an
 * optional alpha plane. Blt and DrawHeld run Plan to clip and to decide whether anything can be
 * drawn. The draw is then either handed to the destination's draw record, which replays it later
 * through ReplayDraw, or made at once under a lock through DrawPlanned. DrawPlanned picks a row
 * kernel by mode and passes the run table that Runs builds on first use. GetPixel walks one row's
 * headers itself.
 */
#include "gfx/rle_image.h"

#include <algorithm>

#include "gfx/color_tables.h"
#include "gfx/fast_kernels.h"
#include "gfx/kernels.h"
#include "gfx/pixel_format.h"
#include "gfx/primitives.h"
#include "gfx/surface.h"

// Noted draws keep this picture as their source (NoteDraw), so the record is told before the
// picture goes, as Attach tells it before the picture changes.
CRleImage::~CRleImage() { CDrawRecord::PictureChanged(); }

int CRleImage::Attach(uint8_t* h, uint32_t size) {
    CDrawRecord::PictureChanged();
    m_pHeader = h;
    // Every derived pointer is reset before the layout is read, so a failed read leaves nothing
    // pointing into the old entry. The run table is dropped because it was decoded from the old
    // rows.
    m_pRowOffsets = m_pRowData = nullptr;
    m_pRuns.reset();
    m_pAlpha = nullptr;
    m_AlphaCompressed = 0;
    FrameLayout L;
    // On failure the size fields are zeroed and m_pRowOffsets stays null, so Plan, Runs and
    // GetPixel refuse this picture.
    if (!ReadFrameLayout(h, size, true, &L)) {
        m_Width = m_Height = m_PixelCount = 0;
        return 0;
    }
    m_Width = L.width;
    m_Height = L.height;
    m_BitsPerPixel = static_cast<uint8_t>(L.bitsPerPixel);
    m_Format = h[frame::kFormat];
    m_pAlpha = L.alpha;
    m_AlphaCompressed = L.alphaCompressed ? 1 : 0;
    m_pRowOffsets = L.pixels;
    // The pixel block starts with one 4-byte offset per row, and the row data follows that table.
    // For example, with height 100 the row data starts at pixels + 400.
    m_pRowData = L.pixels + 4 * static_cast<size_t>(L.height);
    m_PixelCount = L.width * L.height;
    return 1;
}

const RleRowRuns* CRleImage::Runs() {
    // Returns null with the reference kernels or with no picture attached. The kernels then read
    // the row headers instead, because WalkRowsFast falls back to WalkRle when the runs are null.
    if (SelectedKernels() != KernelSet::Fast || !m_pRowOffsets) return nullptr;
    if (!m_pRuns) {
        m_pRuns = std::make_unique<RleRowRuns>();
        // The row width is given in bytes. For example, a 16-bit picture of width 40 gives 80, the
        // total that each row's skips and runs add up to.
        BuildRleRowRuns(RleRows{m_pRowData, m_pRowOffsets}, m_Height, m_Width * (m_BitsPerPixel / 8), m_pRuns.get());
        // Alpha spans are built only for a compressed alpha plane on a 16-bit picture. That plane
        // is laid out like the pixels: per-row offsets first, then the data after height * 4
        // bytes.
        if (m_pAlpha && m_AlphaCompressed && m_BitsPerPixel == 16)
            BuildRleAlphaSpans(RleRows{m_pAlpha + 4 * static_cast<size_t>(m_Height), m_pAlpha}, m_Height, m_Width,
                               m_pRuns.get());
    }
    return m_pRuns.get();
}

// Writes at most kReadAddresses (5) pointers: the picture, its row data, and, once Runs has built
// the table, the table and its two arrays. Returns the number written.
int32_t CRleImage::ReadAddresses(const void** out) const {
    int32_t n = 0;
    out[n++] = this;
    if (m_pRowData) out[n++] = m_pRowData;
    if (const RleRowRuns* r = m_pRuns.get()) {
        out[n++] = r;
        if (!r->first.empty()) out[n++] = r->first.data();
        if (!r->runs.empty()) out[n++] = r->runs.data();
    }
    return n;
}

// Draws the whole picture, starting from the source origin.
int CRleImage::Draw(CSurface* dst, int32_t x, int32_t y, int32_t mode, int32_t level, const CGameRect* clip) {
    return Blt(dst, x, y, m_Width, m_Height, 0, 0, mode, level, clip);
}

bool CRleImage::NoteDraw(CDrawRecord* record, CSurface* dst, const BltPlan& plan, int32_t mode, int32_t level) {
    CDrawRecord::Op op;
    op.replay = &CRleImage::ReplayDraw;
    op.dst = dst;
    op.source = this;
    // The plan is stored with the op, so a replay draws without clipping again.
    op.plan = plan;
    op.mode = mode;
    op.level = level;
    CDrawRecord::NoteTables(op, mode, level);
    // True means the record kept the op, and Blt and DrawHeld then return 1 without locking.
    return record->Note(op);
}

void CRleImage::ReplayDraw(const CDrawRecord::Op& op) {
    // NoteDraw stored `this` as the source, so the cast gets back the same picture.
    auto* image = static_cast<CRleImage*>(const_cast<void*>(op.source));
    // Unlock runs even when LockForDraw gives null, as it does in Blt.
    if (uint8_t* base = op.dst->LockForDraw()) image->DrawPlanned(op.dst, base, op.plan, op.mode, op.level);
    op.dst->Unlock();
}

bool CRleImage::Plan(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY,
                     int32_t mode, const CGameRect* clip, BltPlan* plan, bool* draw) const {
    // With no destination or no attached rows, Blt returns 0.
    if (!dst || !m_pRowOffsets) return false;
    // Clip to the destination and the clip rectangle, and keep the source
    // part inside the picture (a caller's region may reach past it).
    if (!PlanSoftwareBlt(*plan, dst->m_Width, dst->m_Height, m_Width, m_Height, x, y, w, h, srcX, srcY, clip))
        return false;
    // Bytes are copied as they are, so the destination must store the same
    // pixel size; the table modes are 16-bit only.
    *draw = dst->m_BitsPerPixel == m_BitsPerPixel && (mode < kDrawAlpha || m_BitsPerPixel == 16);
    return true;
}

int CRleImage::Blt(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY,
                   int32_t mode, int32_t level, const CGameRect* clip) {
    BltPlan plan;
    bool draw = false;
    if (!Plan(dst, x, y, w, h, srcX, srcY, mode, clip, &plan, &draw)) return 0;
    // A visible rectangle that cannot be drawn, because of its pixel size or mode, still returns
    // 1.
    if (!draw) return 1;
    if (dst->m_pRecord && NoteDraw(dst->m_pRecord, dst, plan, mode, level)) return 1;
    // Drawn now: lock, draw, unlock. A failed lock draws nothing but still returns 1.
    uint8_t* base = dst->LockForDraw();
    if (base) DrawPlanned(dst, base, plan, mode, level);
    dst->Unlock();
    return 1;
}

int CRleImage::DrawHeld(HeldSurfaceLock& held, int32_t x, int32_t y, int32_t mode, int32_t level,
                        const CGameRect* clip) {
    CSurface* dst = held.Surface();
    BltPlan plan;
    bool draw = false;
    // Draws the whole picture, as Draw does. `held` keeps its lock, so nothing is unlocked here.
    if (!Plan(dst, x, y, m_Width, m_Height, 0, 0, mode, clip, &plan, &draw)) return 0;
    if (!draw) return 1;
    if (dst->m_pRecord && NoteDraw(dst->m_pRecord, dst, plan, mode, level)) return 1;
    if (uint8_t* base = held.Get()) DrawPlanned(dst, base, plan, mode, level);
    return 1;
}

void CRleImage::DrawPlanned(CSurface* dst, uint8_t* base, const BltPlan& plan, int32_t mode, int32_t level) {
    const int32_t bpp = m_BitsPerPixel / 8;
    // This is the destination row stride, in the same units as the byte offsets below.
    const int32_t pitch = static_cast<int32_t>(dst->m_PitchFactor) * dst->m_Pitch;
    // Example: 16-bit pixels, pitch 1280, dstX 10 and dstY 5 give d = base + 6400 + 20.
    uint8_t* d = base + static_cast<ptrdiff_t>(pitch) * plan.dstY + static_cast<ptrdiff_t>(plan.dstX) * bpp;
    // The offsets start at row srcY, and firstRow is srcY too, so the run table's rows line up
    // with the rows being drawn.
    const RleRows rows{m_pRowData, m_pRowOffsets + 4 * static_cast<size_t>(plan.srcY), Runs(), plan.srcY};
    const int32_t widthBytes = plan.w * bpp, skipBytes = plan.srcX * bpp;
    const bool alphaRows = m_pAlpha && m_AlphaCompressed;
    // The alpha offsets also start at row srcY. The alpha data starts after all m_Height offsets.
    const RleRows alpha = alphaRows ? RleRows{m_pAlpha + 4 * static_cast<size_t>(m_Height),
                                              m_pAlpha + 4 * static_cast<size_t>(plan.srcY)}
                                    : RleRows{nullptr, nullptr};
    // The level is clamped only for the blend pair. For example, level 20 gives k = 15, so tables
    // 15 and 0 are used; the table mode below gets the level unclamped.
    const int32_t k = std::clamp(level, 0, 15);
    switch (mode) {
    case kDrawCopy:
    case kDrawCopy1: RleCopy(d, rows, widthBytes, plan.h, pitch, skipBytes); break;
    // The alpha modes draw nothing without a compressed alpha plane.
    case kDrawAlpha:
        if (alphaRows) RleAlpha16(d, rows, alpha, widthBytes, plan.h, pitch, m_Width, skipBytes);
        break;
    case kDrawBlend:
        RleBlend16(d, rows, widthBytes, plan.h, pitch, skipBytes, GetBlendTable(k), GetBlendTable(15 - k));
        break;
    case kDrawTable: RleTable16(d, rows, widthBytes, plan.h, pitch, skipBytes, GetColorTable(level)); break;
    case kDrawAlphaFaded:
        if (alphaRows) RleAlphaFaded16(d, rows, alpha, widthBytes, plan.h, pitch, m_Width, skipBytes, level);
        break;
    default: break;
    }
}

uint32_t CRleImage::GetPixel(int32_t x, int32_t y) const {
    const uint32_t key = g_PixelFormat.ColorKey();
    // An out-of-range point, no picture, or a picture that is not 16-bit all give the colour key.
    if (!m_pRowOffsets || m_BitsPerPixel != 16 || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return key;
    // Rows were checked on attach: every length read here lies inside them.
    const uint8_t* p = m_pRowData + LeU32(m_pRowOffsets + 4 * static_cast<size_t>(y));
    const int32_t rowBytes = m_Width * 2;
    // Each row opens with a skip; `used` counts the bytes covered so far.
    int32_t used = LeU16(p);
    p += 2;
    while (used < rowBytes) {
        const int32_t run = LeU16(p);
        p += 2;
        const int32_t pos = used / 2;
        // A run of `run` bytes covers run / 2 pixels. For example, a skip of 10 bytes and a run of
        // 8 cover pixels 5 to 8, so x = 7 reads the pixel at p + 4.
        if (x >= pos && x < pos + run / 2) return LeU16(p + 2 * (x - pos));
        used += run;
        p += run;
        // Stops before reading a skip header past the end of the row.
        if (used >= rowBytes) break;
        used += LeU16(p);
        p += 2;
    }
    return key;
}
