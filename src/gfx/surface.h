#pragma once
// The display surface class: one wrapper serves as the display object
// (primary surface with its back buffer, or the windowed primary), as the
// back buffer the game draws into, and as every off-screen buffer. It also
// owns the process-wide display state (device, primary, clipper, gamma
// control) that all surfaces share. Display-mode, cooperative-level and
// display-restore results are logged to "BugLog.ini".
#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "gfx/image.h"
#include "gfx/primitives.h"
#include "platform/display.h"

class CDrawRecord;

class CSurface : public CImage {
public:
    // Display object: creates the device when there is none; owns no
    // surface yet and does not count as live.
    CSurface();
    // Off-screen surface (video memory unless systemMemory).
    CSurface(int32_t width, int32_t height, int32_t systemMemory);
    ~CSurface() override;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Picture interface.
    int IsRle() override { return 0; }
    int Attach(uint8_t*, uint32_t) override { return 1; }
    int Blt(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY, int32_t mode,
            int32_t level, const CGameRect* clip) override;
    int Draw(CSurface*, int32_t, int32_t, int32_t, int32_t, const CGameRect*) override { return 1; }
    int Kind() override { return 0; }

    virtual uint32_t GetColorKey() { return m_ColorKey; }
    virtual uint32_t SetColorKey(uint32_t key);
    // Address of the first pixel of the rectangle (x, y, w, h), or of the
    // surface; null on failure.
    virtual uint8_t* Lock(const CGameRect* rect);
    virtual int Unlock();
    // Lock(nullptr) for a run-length draw that the attached record (if
    // any) noted: not an access the record has to answer.
    uint8_t* LockForDraw();

    // Drawing primitives.
    virtual void PutPixelAt(uint32_t colour, const CGamePoint& point) { PutPixel(colour, point.x, point.y); }
    virtual void PutPixel(uint32_t colour, int32_t x, int32_t y);
    virtual void FillRectClipped(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h, const CGameRect* clip);
    virtual void FillRect(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void FillAll(uint32_t colour);
    virtual void FastFillRectClipped(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h, const CGameRect* clip);
    virtual void FastFillRect16(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void FastFillAll(uint32_t colour);
    virtual void DrawRect(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h, int32_t filled, const CGameRect* clip);
    virtual int DrawLine(uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CGameRect* clip);
    virtual void ShadeBlock32(int32_t x, int32_t y, const uint8_t* mask);
    virtual void ShadeRect(int32_t x, int32_t y, int32_t maskX, int32_t maskY, int32_t w, int32_t h, const uint8_t* mask,
                           const CGameRect* clip);

    // Display set-up.
    virtual int SetCooperativeLevel(plat::Window* window, int32_t makeBackBuffer, uint32_t flags);
    virtual int SetDisplayMode(plat::Window* window, int32_t width, int32_t height, int32_t bitsPerPixel,
                               int32_t makeBackBuffer, uint32_t flags);
    virtual int RestoreDisplayMode();
    virtual int FillScreenRect(plat::Window* window, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    virtual int BltToWindow(plat::Window* window, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY);
    virtual int AttachClipper(plat::Window* window);

    void Release();
    void Clear(const CGameRect* rect);
    bool CreateOffscreen(int32_t w, int32_t h, int32_t systemMemory);
    bool CreateFlipChain();
    bool CreateWindowedPrimary();
    int Flip();
    bool BltToPrimary(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY);
    void ReadFormat();
    // Every pixel of the rectangle through blend table k (brightness k / 16).
    void DimRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t k);

    // Pixel value the surface uses for a GDI colour (written through the
    // drawing context, read back raw).
    static uint32_t MatchColor(plat::DDSurface* surface, uint32_t rgb);
    static plat::DDResult SetColorKeyRgb(plat::DDSurface* surface, uint32_t rgb);

    // Drawing context for text (GetDC / ReleaseDC of the surface); null when
    // there is no surface or it is busy or lost.
    plat::DrawContext* GetDC();
    void ReleaseDC(plat::DrawContext* dc);

    // Process-wide display state.
    static plat::DisplayDevice* s_pDD;
    static plat::DDSurface* s_pPrimary;
    static plat::DDClipper* s_pClipper;
    static int32_t s_LiveCount;
    static plat::DDGammaControl* s_pGammaControl;
    static plat::DDPixelFormat s_PixelFormat;

    int16_t m_PitchFactor = 1;
    int32_t m_Pitch = 0;
    int32_t m_RowCount = 0;
    uint32_t m_ColorKey = 0xFFFFFFFFu;
    plat::DDSurface* m_pSurface = nullptr;
    int32_t m_FullScreen = 0;
    plat::DDSurfaceDesc m_Desc;
    // The record of draws attached while a painter records a frame.
    CDrawRecord* m_pRecord = nullptr;

    // Bounds of the retry loops that the device could otherwise keep busy
    // forever ("still drawing", or a loss that restores and is lost again).
    static constexpr int kMaxBusyRetries = 100;
    static constexpr int kMaxRestoreRetries = 3;

private:
    void InitFields();
    // The display-set-up step shared by SetCooperativeLevel and
    // SetDisplayMode after the device said yes: 1 when a primary exists.
    int MakeDisplaySurfaces(int32_t makeBackBuffer);
    bool SoftwareBlt(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY, int32_t mode,
                     int32_t level, const CGameRect* clip);
    bool BoundsRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
};

// A surface held locked across a batch of draws onto it (a role sprite's
// parts), where each draw would otherwise lock and unlock it. Locked by the
// first draw that writes (Get), unlocked by Release or the destructor. A
// lock that fails is answered as each draw's own would be: unlocked at once
// and tried again by the next draw.
class HeldSurfaceLock {
public:
    explicit HeldSurfaceLock(CSurface* dst) : m_pDst(dst) {}
    ~HeldSurfaceLock() { Release(); }
    HeldSurfaceLock(const HeldSurfaceLock&) = delete;
    HeldSurfaceLock& operator=(const HeldSurfaceLock&) = delete;

    CSurface* Surface() const { return m_pDst; }
    // What the surface's Lock(nullptr) returned; null when it failed.
    uint8_t* Get() {
        if (!m_Locked) {
            m_pBase = m_pDst->LockForDraw();
            if (!m_pBase) {
                m_pDst->Unlock();
                return nullptr;
            }
            m_Locked = true;
        }
        return m_pBase;
    }
    // Unlocks when locked (before anything else locks the surface).
    void Release() {
        if (!m_Locked) return;
        m_Locked = false;
        m_pDst->Unlock();
    }

private:
    CSurface* m_pDst;
    uint8_t* m_pBase = nullptr;
    bool m_Locked = false;
};

// The draws a frame makes onto its target (and the scratch surfaces it
// composes through), written down in order, so that a painter can tell a
// frame that draws exactly what the last one drew and show the last one's
// pixels instead of drawing it again.
//
// While a record is attached to surfaces, the run-length pictures' draws,
// the light grid's draws of them, fills, and software blits from one
// attached surface to another are noted with everything that decides their
// pixels. Deferring, they are only noted; the first access to an attached
// surface's pixels that is not such a draw (a lock, another copy, a drawing
// context, a flip) first runs the frame's opening step and plays what was
// deferred, and from then on every draw is made at once: the pixels always
// come out as drawing at once would make them. A frame that had such an
// access is not complete: its record cannot stand for its pixels.
class CDrawRecord {
public:
    struct Op;
    // Makes a noted draw again (its unit's own way of drawing it: a
    // run-length picture's by its plan, the light grid's by its arguments,
    // a fill, a blit between attached surfaces).
    using Replay = void (*)(const Op& op);
    // Compared byte for byte: the fields leave no padding, and fields a
    // draw does not use stay zero.
    struct Op {
        Replay replay = nullptr;
        CSurface* dst = nullptr;
        // The picture, or the blit's source surface.
        const void* source = nullptr;
        // The light grid draws' map (the grid's own).
        const void* map = nullptr;
        // The tables the draw reads.
        const uint16_t* tables[2] = {};
        BltPlan plan{};
        CGameRect clip{};
        int32_t mode = 0, level = 0;
        // Arguments the draw is made again by (light grid draws, blits).
        int32_t x = 0, y = 0, w = 0, h = 0, srcX = 0, srcY = 0;
        // A fill's colour; a blit's source colour key.
        uint32_t colour = 0;
        uint8_t clipped = 0;
        uint8_t spare[3] = {};
        bool operator==(const Op& o) const;
        // The place and clip the draw is made again at.
        void At(int32_t atX, int32_t atY, const CGameRect* atClip) {
            x = atX;
            y = atY;
            clipped = atClip ? 1 : 0;
            if (atClip) clip = *atClip;
        }
        const CGameRect* Clip() const { return clipped ? &clip : nullptr; }
    };
    using Step = void (*)(void* context);

    // Accesses of an attached surface inside it are the record's own.
    class Own {
    public:
        explicit Own(CDrawRecord* record) : m_pRecord(record) {
            if (m_pRecord) ++m_pRecord->m_Own;
        }
        ~Own() {
            if (m_pRecord) --m_pRecord->m_Own;
        }
        Own(const Own&) = delete;
        Own& operator=(const Own&) = delete;

    private:
        CDrawRecord* m_pRecord;
    };

    CDrawRecord() = default;
    ~CDrawRecord() { End(); }
    CDrawRecord(const CDrawRecord&) = delete;
    CDrawRecord& operator=(const CDrawRecord&) = delete;

    // Starts a frame on target (a record already on it ends). Deferring,
    // `opening` (may be null) runs ahead of the first draw made. The draws
    // are compared with `expected` (may be null; it must outlive the frame)
    // as they come, and are only stored from the first that differs.
    void Begin(CSurface* target, bool defer, Step opening = nullptr, void* context = nullptr,
               const std::vector<Op>* expected = nullptr);
    // Draws onto `other` are noted too, until End.
    void Attach(CSurface* other);
    // Detaches from the surfaces; what was deferred and not played is
    // dropped, and so is the comparison with the expected draws (take what
    // is wanted of them first).
    void End();
    // Runs the opening step and the deferred draws now, unless they ran.
    void Play();

    // The draws: true when deferred (the caller draws nothing), false when
    // the caller draws now (through LockForNoted or inside an Own).
    bool Note(const Op& op);
    // dst (attached) locked for a draw this record noted.
    uint8_t* LockForNoted(CSurface* dst);

    bool Deferring() const { return m_Defer; }
    // No access but noted draws since Begin.
    bool Complete() const { return m_Complete; }
    // The draws so far are exactly the expected ones.
    bool MatchesExpected() const { return m_pExpected && m_Matching && m_Count == m_pExpected->size(); }
    // The draws noted since Begin, moved into out (its old content comes
    // back in their place).
    void TakeOps(std::vector<Op>& out);

    // The tables a draw mode of a picture reads at `level`, into op.
    static void NoteTables(Op& op, int32_t mode, int32_t level);

    // Changes of any run-length picture (attached, or destroyed), told
    // before the change: a record holds pictures by address, so a frame
    // whose pictures changed between two records is not compared, and a
    // deferring record plays its draws first (they may read the picture).
    static uint64_t PictureGeneration();
    static void PictureChanged();

private:
    static void OnAccess(void* self);
    void Access();
    // Stores the matched prefix: the ops stand alone from here on.
    void StopMatching();

    CSurface* m_pTarget = nullptr;
    std::vector<CSurface*> m_Surfaces;
    bool m_Defer = false;
    bool m_Complete = true;
    bool m_Playing = false;
    int32_t m_Own = 0;
    Step m_Opening = nullptr;
    void* m_pContext = nullptr;
    std::vector<Op> m_Ops;
    const std::vector<Op>* m_pExpected = nullptr;
    bool m_Matching = false;
    size_t m_Count = 0;
};
