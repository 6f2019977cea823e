#pragma once
// A run-length picture drawn straight from its library entry's memory: the
// row kernels skip transparent pixels without testing them.
#include <cstdint>
#include <memory>

#include "gfx/image.h"
#include "gfx/kernels.h"
#include "gfx/surface.h"

struct BltPlan;
class HeldSurfaceLock;

class CRleImage : public CImage {
public:
    CRleImage() = default;
    ~CRleImage() override;
    CRleImage(const CRleImage&) = delete;
    CRleImage& operator=(const CRleImage&) = delete;
    int IsRle() override { return 1; }
    // Size restoration, then the header is checked and the alpha and pixel
    // rows are walked once, so the draws can trust them. 0 when malformed.
    int Attach(uint8_t* frameHeader, uint32_t size) override;
    // Modes: 0, 1 copy the runs; 2 alpha-plane blend and 5 the same faded by
    // the level (only with a compressed alpha plane, else nothing); 3
    // translucent, T[k] of the source + T[15-k] of the destination; 4 every
    // pixel through colour table k; 6 and above nothing. 0 when nothing of
    // the rectangle is visible, else 1.
    int Blt(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY, int32_t mode,
            int32_t level, const CGameRect* clip) override;
    int Draw(CSurface* dst, int32_t x, int32_t y, int32_t mode, int32_t level, const CGameRect* clip) override;
    int Kind() override { return 6; }
    // Draw onto the held surface: the same pixels and result as Draw, the
    // surface locked through `held` (which stays locked afterwards).
    int DrawHeld(HeldSurfaceLock& held, int32_t x, int32_t y, int32_t mode, int32_t level, const CGameRect* clip);
    // Where a draw starts reading (the picture, its run table, its rows),
    // for prefetching: at most kReadAddresses into out; how many.
    static constexpr int32_t kReadAddresses = 5;
    int32_t ReadAddresses(const void** out) const;

    // The 16-bit colour at (x, y) of the picture; the colour key of the
    // current pixel format when the pixel is transparent or outside.
    uint32_t GetPixel(int32_t x, int32_t y) const;

    const uint8_t* m_pRowOffsets = nullptr;
    const uint8_t* m_pRowData = nullptr;
    uint8_t* m_pHeader = nullptr;

private:
    // A planned draw noted by the record on dst: true when deferred.
    bool NoteDraw(CDrawRecord* record, CSurface* dst, const BltPlan& plan, int32_t mode, int32_t level);
    // A deferred draw made (CDrawRecord::Replay).
    static void ReplayDraw(const CDrawRecord::Op& op);
    // The pixel rows decoded into run tables, made on the first draw with
    // the fast kernels (the reference kernels read the rows themselves) and
    // dropped when the picture is attached anew.
    const RleRowRuns* Runs();
    // Blt past its checks: what Blt does between its lock and unlock. The
    // destination's pixel size must be the picture's (table modes: 16-bit).
    void DrawPlanned(CSurface* dst, uint8_t* base, const BltPlan& plan, int32_t mode, int32_t level);
    // Blt's clipping and checks: false when Blt would return 0, with *draw
    // false when it would return 1 without drawing.
    bool Plan(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY, int32_t mode,
              const CGameRect* clip, BltPlan* plan, bool* draw) const;
    std::unique_ptr<RleRowRuns> m_pRuns;
};
