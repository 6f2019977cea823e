/*
 * Wraps display-device surfaces for drawing and presentation. Static members hold the device,
 * primary, clipper, gamma control and pixel format shared by every CSurface, and s_LiveCount
 * counts the objects that own a surface, so the last release frees the shared objects and the last
 * destructor restores the display mode and drops the device. A default-constructed object must
 * exist first, because it creates the device; SetCooperativeLevel or SetDisplayMode then build the
 * primary and back buffer, and off-screen surfaces follow. Fills and software blits onto surfaces
 * attached to a CDrawRecord are noted as ops; a deferring record replays them when something else
 * first touches the pixels.
 */
#include "gfx/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/log.h"
#include "gfx/color_tables.h"
#include "gfx/primitives.h"
#include "gfx/pixel_format.h"

using namespace plat;

// Shared by all surfaces: only the default constructor creates s_pDD, and everything that needs
// the device returns 0 or false while it is null.
DisplayDevice* CSurface::s_pDD = nullptr;
DDSurface* CSurface::s_pPrimary = nullptr;
DDClipper* CSurface::s_pClipper = nullptr;
// Counts objects whose m_pSurface is set. CreateOffscreen and CreateFlipChain raise it and Release
// lowers it. At zero, Release frees the gamma control, primary and clipper, and the destructor
// frees the device.
int32_t CSurface::s_LiveCount = 0;
DDGammaControl* CSurface::s_pGammaControl = nullptr;
DDPixelFormat CSurface::s_PixelFormat;

namespace {

void Log(const char* line) { WriteLog(kLogFile, line); }

// Cooperative-level results that are logged; null for the others.
const char* CoopLine(DDResult r) {
    switch (r) {
    case DDERR_EXCLUSIVEMODEALREADYSET: return "SetCooperativeLevel:DDERR_EXCLUSIVEMODEALREADYSET\n ";
    case DDERR_HWNDALREADYSET: return "SetCooperativeLevel:DDERR_HWNDALREADYSET \n";
    case DDERR_HWNDSUBCLASSED: return "SetCooperativeLevel:DDERR_HWNDSUBCLASSED\n ";
    case DDERR_OUTOFMEMORY: return "SetCooperativeLevel:DDERR_OUTOFMEMORY\n ";
    case DDERR_INVALIDPARAMS: return "SetCooperativeLevel:DDERR_INVALIDPARAMS\n ";
    case DDERR_INVALIDOBJECT: return "SetCooperativeLevel:DDERR_INVALIDOBJECT\n ";
    case DD_OK: return "SetCooperativeLevel:DD_OK \n";
    default: return nullptr;
    }
}

const char* ModeLine(DDResult r) {
    switch (r) {
    case DDERR_LOCKEDSURFACES: return "SetDisplayMode:DDERR_LOCKEDSURFACES \n";
    case DDERR_INVALIDOBJECT:
    case DDERR_INVALIDPARAMS: return "SetDisplayMode:DDERR_INVALIDOBJECT \n";
    case DDERR_UNSUPPORTED: return "SetDisplayMode:DDERR_UNSUPPORTED \n";
    case DDERR_GENERIC: return "SetDisplayMode:DDERR_GENERIC \n";
    case DDERR_INVALIDMODE: return "SetDisplayMode:DDERR_INVALIDMODE \n";
    case DDERR_WASSTILLDRAWING: return "SetDisplayMode:DDERR_WASSTILLDRAWING \n";
    case DDERR_NOEXCLUSIVEMODE: return "SetDisplayMode:DDERR_NOEXCLUSIVEMODE \n";
    case DDERR_SURFACEBUSY: return "SetDisplayMode:DDERR_SURFACEBUSY \n";
    case DDERR_UNSUPPORTEDMODE: return "SetDisplayMode:DDERR_UNSUPPORTEDMODE \n";
    default: return nullptr;
    }
}

const char* RestoreLine(DDResult r) {
    switch (r) {
    case DDERR_LOCKEDSURFACES: return "Restore: DDERR_LOCKEDSURFACES\n";
    case DDERR_NOEXCLUSIVEMODE: return "Restore: DDERR_NOEXCLUSIVEMODE\n";
    case DDERR_INVALIDPARAMS: return "Restore: DDERR_INVALIDPARAMS\n";
    case DDERR_INVALIDOBJECT: return "Restore: DDERR_INVALIDOBJECT\n";
    default: return nullptr;
    }
}

// A 16-bit format whose green mask is 0x7E0 (six green bits) is 565, and every other 16-bit mask
// counts as 555. Any depth other than 8, 16 or 24 is treated as 32.
int32_t FormatCode(const DDPixelFormat& pf) {
    switch (pf.rgbBitCount) {
    case 8: return kFormat8;
    case 16: return pf.gBitMask == 0x7E0 ? kFormat565 : kFormat555;
    case 24: return kFormat24;
    default: return kFormat32;
    }
}

// Inclusive-corner intersection of (x, y, w, h) with a clip rectangle.
bool Intersect(int32_t& x, int32_t& y, int32_t& w, int32_t& h, const CGameRect& c) {
    // Works on inclusive right and bottom corners and changes the arguments only when the overlap
    // is non-empty. Example: x=-5, w=20 against a clip at x=0 with width 10 gives x0=0,
    // x1=min(14,9)=9, so x=0 and w=10. A clip of width 0 gives x1=c.x-1<x0 and returns false.
    const int32_t x0 = std::max(x, c.x), y0 = std::max(y, c.y);
    const int32_t x1 = std::min(x + w - 1, c.x + c.width - 1), y1 = std::min(y + h - 1, c.y + c.height - 1);
    if (x0 > x1 || y0 > y1) return false;
    x = x0;
    y = y0;
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
    return true;
}

bool CreateFailedHard(DDResult r) { return DDFailed(r); }

} // namespace

// A colour key of 0xFFFFFFFF means no key, which is how SetColorKey reads it. The depth and format
// default to 8 until ReadFormat copies the primary's values.
void CSurface::InitFields() {
    m_OriginX = m_OriginY = 0;
    m_Width = m_Height = 0;
    m_BitsPerPixel = 8;
    m_Format = 8;
    m_PitchFactor = 1;
    m_Pitch = 0;
    m_RowCount = 0;
    m_ColorKey = 0xFFFFFFFFu;
    m_pSurface = nullptr;
    m_FullScreen = 0;
}

CSurface::CSurface() {
    InitFields();
    // Only the first display object creates the device. If creation fails, s_pDD stays null and
    // later objects try again. The GetCaps result is not used.
    if (!s_pDD) {
        DisplayDevice* dd = nullptr;
        if (!DDFailed(DirectDrawCreate(&dd))) {
            s_pDD = dd;
            s_pDD->GetCaps();
        }
        s_pPrimary = nullptr;
        s_pClipper = nullptr;
    }
}

// Creation can fail and leave m_pSurface null; callers see that as null from Lock and 0 from Blt.
// ReadFormat copies the primary's depth and format code into this object.
CSurface::CSurface(int32_t width, int32_t height, int32_t systemMemory) {
    InitFields();
    CreateOffscreen(width, height, systemMemory);
    ReadFormat();
}

// Release runs first, so this object's surface no longer counts. Objects that never held a surface
// do not change the count, yet they still restore the mode and drop the device when it is zero.
CSurface::~CSurface() {
    Release();
    if (s_LiveCount <= 0 && s_pDD) {
        if (const char* line = RestoreLine(s_pDD->RestoreDisplayMode())) Log(line);
        s_pDD->Release();
        s_pDD = nullptr;
    }
}

void CSurface::Release() {
    // The attached record is ended before the surface goes, so no surface of that record keeps an
    // access watch or a pointer back to it.
    if (m_pRecord) m_pRecord->End();
    if (m_pSurface) {
        if (m_FullScreen) m_pSurface->Unlock(nullptr);
        m_pSurface->Release();
        m_pSurface = nullptr;
        --s_LiveCount;
    }
    // Checked even when this object held no surface, so releasing a display object while nothing
    // is live also frees the shared objects.
    if (s_LiveCount == 0) {
        if (s_pGammaControl) {
            s_pGammaControl->Release();
            s_pGammaControl = nullptr;
        }
        if (s_pPrimary) {
            s_pPrimary->Release();
            s_pPrimary = nullptr;
        }
        if (s_pClipper) {
            s_pClipper->Release();
            s_pClipper = nullptr;
        }
    }
}

// Needs the device. A primary is made first if none exists, so the pixel format can be read. An
// object that already has a surface returns true and keeps its old size.
bool CSurface::CreateOffscreen(int32_t w, int32_t h, int32_t systemMemory) {
    if (!s_pDD) return false;
    if (!s_pPrimary) CreateWindowedPrimary();
    if (m_pSurface) return true;
    m_Desc = DDSurfaceDesc{};
    m_Desc.size = 124;
    m_Desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    m_Desc.width = static_cast<uint32_t>(w);
    m_Desc.height = static_cast<uint32_t>(h);
    m_Width = w;
    m_Height = h;
    m_PixelCount = w * h;
    m_Desc.caps = systemMemory ? (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)
                               : (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    DDResult r = s_pDD->CreateSurface(&m_Desc, &m_pSurface);
    // A video-memory request that fails is retried once in system memory. A system-memory request
    // gets no second try.
    if (DDFailed(r) && !systemMemory) {
        m_Desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        r = s_pDD->CreateSurface(&m_Desc, &m_pSurface);
    }
    if (DDFailed(r)) m_pSurface = nullptr;
    if (m_pSurface) ++s_LiveCount;
    // Reported as it is: the object has no surface when creation failed.
    return m_pSurface != nullptr;
}

// Builds a primary with one attached back buffer when none exists, then takes that back buffer as
// this object's surface, sized to the current screen metrics. A surface already held is kept and
// not fetched again.
bool CSurface::CreateFlipChain() {
    if (!s_pDD) return false;
    if (!s_pPrimary) {
        DDSurfaceDesc d;
        d.size = 124;
        d.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        d.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
        d.backBufferCount = 1;
        DDSurface* p = nullptr;
        const DDResult r = s_pDD->CreateSurface(&d, &p);
        // Without a primary nothing below can work, whatever the code said.
        if (CreateFailedHard(r) || !p) return false;
        s_pPrimary = p;
    }
    m_Desc = DDSurfaceDesc{};
    m_Desc.size = 124;
    m_Desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    m_Width = GetScreenMetrics(SM_CXSCREEN);
    m_Height = GetScreenMetrics(SM_CYSCREEN);
    m_PixelCount = m_Width * m_Height;
    m_Desc.width = static_cast<uint32_t>(m_Width);
    m_Desc.height = static_cast<uint32_t>(m_Height);
    m_Desc.caps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE;
    if (!m_pSurface) {
        const DDResult r = s_pPrimary->GetAttachedSurface(m_Desc.caps, &m_pSurface);
        // These results mean there is no usable back buffer, so the call reports failure even
        // though the primary exists.
        if (r == DDERR_NOTFOUND || r == DDERR_INVALIDPARAMS || r == DDERR_INVALIDOBJECT || r == DDERR_SURFACELOST) {
            m_pSurface = nullptr;
            return false;
        }
        if (DDFailed(r)) m_pSurface = nullptr;
        if (m_pSurface) ++s_LiveCount;
    }
    // Runs on every successful call, so g_PixelFormat follows the primary's current format.
    g_PixelFormat.Probe(s_pPrimary);
    return true;
}

// A plain primary without a flip chain. ReadFormat runs only when the primary is new here. The
// gamma control is released and queried again on each call, and it stays null when the query
// fails.
bool CSurface::CreateWindowedPrimary() {
    if (!s_pDD) return false;
    if (!s_pPrimary) {
        DDSurfaceDesc d;
        d.size = 124;
        d.flags = DDSD_CAPS;
        d.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
        DDSurface* p = nullptr;
        const DDResult r = s_pDD->CreateSurface(&d, &p);
        if (CreateFailedHard(r) || !p) return false;
        s_pPrimary = p;
        ReadFormat();
    }
    g_PixelFormat.Probe(s_pPrimary);
    if (s_pGammaControl) {
        s_pGammaControl->Release();
        s_pGammaControl = nullptr;
    }
    if (DDFailed(s_pPrimary->QueryGammaControl(&s_pGammaControl))) s_pGammaControl = nullptr;
    return true;
}

// Writes the shared s_PixelFormat each time. The three listed failures leave this object's depth
// and format fields as they were.
void CSurface::ReadFormat() {
    if (!s_pPrimary) return;
    s_PixelFormat.size = 32;
    const DDResult r = s_pPrimary->GetPixelFormat(&s_PixelFormat);
    if (r == DDERR_INVALIDPARAMS || r == DDERR_INVALIDOBJECT || r == DDERR_INVALIDSURFACETYPE) return;
    m_BitsPerPixel = static_cast<uint8_t>(s_PixelFormat.rgbBitCount);
    m_Format = static_cast<uint8_t>(FormatCode(s_PixelFormat));
}

// Full screen makes this object the flip chain's back buffer. Windowed mode makes the primary and,
// on request, a screen-sized off-screen surface for this object. The result depends only on
// whether a primary exists afterwards.
int CSurface::MakeDisplaySurfaces(int32_t makeBackBuffer) {
    if (m_FullScreen) {
        CreateFlipChain();
    } else {
        if (!s_pPrimary) CreateWindowedPrimary();
        if (makeBackBuffer) CreateOffscreen(GetScreenMetrics(SM_CXSCREEN), GetScreenMetrics(SM_CYSCREEN), 0);
    }
    if (!s_pPrimary) return 0;
    ReadFormat();
    return 1;
}

// Any result other than DD_OK returns 0, including "exclusive mode already set", which
// SetDisplayMode accepts instead.
int CSurface::SetCooperativeLevel(Window* window, int32_t makeBackBuffer, uint32_t flags) {
    if (!s_pDD) return 0;
    const DDResult r = s_pDD->SetCooperativeLevel(window, flags);
    if (const char* line = CoopLine(r)) Log(line);
    if (r != DD_OK) return 0;
    return MakeDisplaySurfaces(makeBackBuffer);
}

int CSurface::SetDisplayMode(Window* window, int32_t width, int32_t height, int32_t bitsPerPixel,
                             int32_t makeBackBuffer, uint32_t flags) {
    if (!s_pDD) return 0;
    const DDResult c = s_pDD->SetCooperativeLevel(window, flags);
    const char* coop = CoopLine(c);
    if (coop) Log(coop);
    // A listed failure other than "exclusive mode already set" ends here;
    // unlisted failures go on to the mode change.
    if (coop && c != DD_OK && c != DDERR_EXCLUSIVEMODEALREADYSET) return 0;
    // The last two arguments are passed as 0, so no refresh rate or mode flags are requested.
    const DDResult r = s_pDD->SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                             static_cast<uint32_t>(bitsPerPixel), 0, 0);
    if (r != DD_OK) {
        if (const char* line = ModeLine(r)) Log(line);
        return 0;
    }
    Log("SetDisplayMode:DD_OK \n");
    return MakeDisplaySurfaces(makeBackBuffer);
}

// The clipper is dropped and the primary kept, so the next AttachClipper creates and attaches a
// fresh clipper.
int CSurface::RestoreDisplayMode() {
    if (!s_pDD) return 0;
    const DDResult r = s_pDD->RestoreDisplayMode();
    if (s_pClipper) {
        s_pClipper->Release();
        s_pClipper = nullptr;
    }
    return r == DD_OK ? 1 : 0;
}

// The clipper is created once and set on the primary, which must already exist. Each call rebinds
// it to the given window. Once a clipper exists, BltToPrimary uses a clipped Blt instead of
// BltFast.
int CSurface::AttachClipper(Window* window) {
    if (!s_pDD) return 0;
    if (!s_pClipper) {
        if (!s_pPrimary) return 0;
        DDClipper* c = nullptr;
        if (DDFailed(s_pDD->CreateClipper(0, &c)) || !c) return 0;
        s_pClipper = c;
        s_pPrimary->SetClipper(s_pClipper);
    }
    return s_pClipper->SetHWnd(0, window) == DD_OK ? 1 : 0;
}

// Without a surface the key is only stored. With one, any value other than 0xFFFFFFFF becomes a
// single-value source key, and 0xFFFFFFFF keys by whatever raw value black maps to and stores 0.
uint32_t CSurface::SetColorKey(uint32_t key) {
    if (!m_pSurface) {
        m_ColorKey = key;
        return m_ColorKey;
    }
    if (key != 0xFFFFFFFFu) {
        const DDColorKey ck{key, key};
        m_pSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
        m_ColorKey = key;
    } else {
        // "No key" keys by the colour black.
        SetColorKeyRgb(m_pSurface, Rgb(0, 0, 0));
        m_ColorKey = 0;
    }
    return m_ColorKey;
}

// Finds the raw pixel value for a GDI colour. It writes rgb to pixel (0,0) through the drawing
// context, locks and reads the first four bytes, masks them to the bit depth, then writes the
// saved pixel back. With CLR_INVALID nothing is written and the current pixel is read. It returns
// CLR_INVALID when the lock fails.
uint32_t CSurface::MatchColor(DDSurface* surface, uint32_t rgb) {
    if (!surface) return CLR_INVALID;
    uint32_t saved = CLR_INVALID;
    DrawContext* dc = nullptr;
    if (rgb != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
        saved = dc->GetPixel(0, 0);
        dc->SetPixel(0, 0, rgb);
        surface->ReleaseDC(dc);
    }
    uint32_t value = CLR_INVALID;
    DDSurfaceDesc d;
    d.size = 124;
    DDResult r = surface->Lock(nullptr, &d, 0);
    // A "still drawing" lock is retried at most kMaxBusyRetries more times.
    for (int i = 0; r == DDERR_WASSTILLDRAWING && i < kMaxBusyRetries; ++i) r = surface->Lock(nullptr, &d, 0);
    if (r == DD_OK) {
        std::memcpy(&value, d.surface, 4);
        // Example: at 16 bits the mask is (1<<16)-1 = 0xFFFF, keeping only the first pixel's two
        // bytes. At 32 no mask applies, since shifting by 32 is undefined.
        if (d.pixelFormat.rgbBitCount < 32) value &= (1u << d.pixelFormat.rgbBitCount) - 1;
        surface->Unlock(nullptr);
    }
    if (rgb != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
        dc->SetPixel(0, 0, saved);
        surface->ReleaseDC(dc);
    }
    return value;
}

DDResult CSurface::SetColorKeyRgb(DDSurface* surface, uint32_t rgb) {
    if (!surface) return DDERR_INVALIDOBJECT;
    const uint32_t v = MatchColor(surface, rgb);
    const DDColorKey ck{v, v};
    return surface->SetColorKey(DDCKEY_SRCBLT, &ck);
}

// The (x, y, w, h) rectangle becomes the device's exclusive right and bottom form. It is not
// clipped to the surface, and the fill result is ignored.
void CSurface::Clear(const CGameRect* rect) {
    if (!m_pSurface) return;
    Rect r{0, 0, m_Width, m_Height};
    if (rect) r = Rect{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
    DDBltFx fx;
    fx.size = 100;
    fx.fillColor = 0;
    m_pSurface->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}

// On success, m_Desc holds the lock description and m_Pitch its row pitch. "Still drawing" is
// retried up to kMaxBusyRetries times. A lost surface is restored up to kMaxRestoreRetries times:
// in full screen the primary is restored, otherwise this surface. Any other result gives null.
uint8_t* CSurface::Lock(const CGameRect* rect) {
    if (!m_pSurface) return nullptr;
    Rect r{};
    const Rect* pr = nullptr;
    if (rect) {
        r = Rect{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
        pr = &r;
    }
    int busy = 0, restores = 0;
    for (;;) {
        m_Desc.size = 124;
        const DDResult res = m_pSurface->Lock(pr, &m_Desc, DDLOCK_WAIT);
        if (res == DD_OK) {
            m_Pitch = m_Desc.pitch;
            return static_cast<uint8_t*>(m_Desc.surface);
        }
        if (res == DDERR_WASSTILLDRAWING) {
            if (++busy > kMaxBusyRetries) return nullptr;
            continue;
        }
        if (res == DDERR_SURFACELOST) {
            DDSurface* target = (m_FullScreen && s_pPrimary) ? s_pPrimary : m_pSurface;
            if (++restores > kMaxRestoreRetries || target->Restore() != DD_OK) return nullptr;
            continue;
        }
        return nullptr;
    }
}

// With a record attached, the lock goes through LockForNoted, so the record's access handler does
// not count it as an outside access.
uint8_t* CSurface::LockForDraw() { return m_pRecord ? m_pRecord->LockForNoted(this) : Lock(nullptr); }

int CSurface::Unlock() {
    if (!m_pSurface) return 0;
    return DDFailed(m_pSurface->Unlock(nullptr)) ? 0 : 1;
}

// Takes one of three paths. A software-mode blit between two distinct surfaces of one record is
// noted. A destination whose Kind is not 0, or any mode other than 0 and 1, goes to the software
// blitter. Otherwise BltFast copies it, keyed for mode 0 and opaque for mode 1.
int CSurface::Blt(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY, int32_t mode,
                  int32_t level, const CGameRect* clip) {
    if (!dst) return 0;
    // A software blit between two surfaces of one record is noted by it
    // (the source's pixels are the draws noted onto it before).
    if (m_pRecord && dst->m_pRecord == m_pRecord && dst != this && mode != 0 && mode != 1) {
        BltPlan plan;
        if (!PlanSoftwareBlt(plan, dst->m_Width, dst->m_Height, m_Width, m_Height, x, y, w, h, srcX, srcY, clip))
            return 0;
        CDrawRecord::Op op;
        // The replay calls Blt again on the source. During Play, m_Playing makes Note return
        // false, so the replay draws at once under Own.
        op.replay = [](const CDrawRecord::Op& o) {
            static_cast<CSurface*>(const_cast<void*>(o.source))
                ->Blt(o.dst, o.x, o.y, o.w, o.h, o.srcX, o.srcY, o.mode, o.level, o.Clip());
        };
        op.dst = dst;
        op.source = this;
        op.plan = plan;
        // Stores a copy of the clip, so Clip() gives back a pointer to it or null as the caller
        // passed.
        op.At(x, y, clip);
        op.w = w;
        op.h = h;
        op.srcX = srcX;
        op.srcY = srcY;
        op.mode = mode;
        op.level = level;
        // The source key takes part in the byte comparison, so a changed key makes an otherwise
        // equal blit differ.
        op.colour = GetColorKey();
        CDrawRecord::NoteTables(op, mode, level);
        if (m_pRecord->Note(op))
            return m_BitsPerPixel == 16 && dst->m_BitsPerPixel == 16 && (mode != kDrawBlend || GetBlendTable(level)) ? 1 : 0;
        const CDrawRecord::Own own(m_pRecord);
        return SoftwareBlt(dst, x, y, w, h, srcX, srcY, mode, level, clip) ? 1 : 0;
    }
    if (dst->Kind() != 0 || (mode != 0 && mode != 1)) return SoftwareBlt(dst, x, y, w, h, srcX, srcY, mode, level, clip) ? 1 : 0;
    // The clip is first cut to the destination bounds, then the destination rectangle is cut to
    // that.
    int32_t bx = 0, by = 0, bw = dst->m_Width, bh = dst->m_Height;
    if (clip && !Intersect(bx, by, bw, bh, *clip)) return 0;
    int32_t x0 = x, y0 = y, cw = w, ch = h;
    if (!Intersect(x0, y0, cw, ch, CGameRect{bx, by, bw, bh})) return 0;
    if (!m_pSurface || !dst->m_pSurface) return 0;
    // The source origin moves by the same amount as the clipped destination. Example: x=-3 with
    // srcX=10 gives x0=0 and sx=13.
    const int32_t sx = srcX + x0 - x, sy = srcY + y0 - y;
    const Rect src{sx, sy, sx + cw, sy + ch};
    const uint32_t flags = mode == 0 ? (DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY) : DDBLTFAST_WAIT;
    return dst->m_pSurface->BltFast(x0, y0, m_pSurface, &src, flags) == DD_OK ? 1 : 0;
}

bool CSurface::SoftwareBlt(CSurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY,
                           int32_t mode, int32_t level, const CGameRect* clip) {
    return SoftwareBltPicture(*this, *dst, x, y, w, h, srcX, srcY, mode, level, clip) == 1;
}

// With a clipper, Blt draws through it. Without one, BltFast is used, and a lost primary is
// restored up to kMaxRestoreRetries times. Only the listed errors return false; any other result
// counts as success.
bool CSurface::BltToPrimary(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY) {
    if (!s_pPrimary || !m_pSurface) return false;
    Rect src{srcX, srcY, srcX + w, srcY + h};
    if (s_pClipper) {
        Rect dst{x, y, x + w, y + h};
        return s_pPrimary->Blt(&dst, m_pSurface, &src, DDBLT_WAIT, nullptr) == DD_OK;
    }
    DDResult r = s_pPrimary->BltFast(x, y, m_pSurface, &src, DDBLTFAST_WAIT);
    for (int restores = 0; r == DDERR_SURFACELOST; ++restores) {
        if (restores >= kMaxRestoreRetries || s_pPrimary->Restore() != DD_OK) return false;
        r = s_pPrimary->BltFast(x, y, m_pSurface, &src, DDBLTFAST_WAIT);
    }
    switch (r) {
    case DDERR_INVALIDRECT:
    case DDERR_INVALIDPARAMS:
    case DDERR_UNSUPPORTED:
    case DDERR_GENERIC:
    case DDERR_EXCEPTION:
    case DDERR_INVALIDOBJECT:
    case DDERR_NOBLTHW:
    case DDERR_SURFACEBUSY: return false;
    default: return true;
    }
}

// The destination is cut to the window's size, moved into screen coordinates by the window's
// position, and cut to the screen. The source then moves by the total trim. Example: a window at
// left 100 with x=-10 and w=50 gives x0=0, cw=40, sx0=100 and source x = 0+100-100+10 = 10.
int CSurface::BltToWindow(Window* window, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY) {
    const Rect wr = GetWindowScreenRect(window);
    const int32_t left = wr.left, top = wr.top, width = wr.right - wr.left, height = wr.bottom - wr.top;
    int32_t x0 = x, y0 = y, cw = w, ch = h;
    if (!Intersect(x0, y0, cw, ch, CGameRect{0, 0, width, height})) return 0;
    int32_t sx0 = x0 + left, sy0 = y0 + top;
    if (!Intersect(sx0, sy0, cw, ch, CGameRect{0, 0, GetScreenMetrics(SM_CXSCREEN), GetScreenMetrics(SM_CYSCREEN)})) return 0;
    return BltToPrimary(sx0, sy0, cw, ch, srcX + sx0 - left - x, srcY + sy0 - top - y) ? 1 : 0;
}

// The window is not used, and x and y are primary-surface coordinates.
int CSurface::FillScreenRect(Window*, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (!s_pPrimary) return 0;
    Rect r{x, y, x + w, y + h};
    DDBltFx fx;
    fx.size = 100;
    fx.fillColor = colour;
    const DDResult res = s_pPrimary->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    if (res == DDERR_SURFACELOST || res == DDERR_WASSTILLDRAWING) return 0;
    return res == DD_OK ? 1 : 0;
}

// Only the listed results count as failure. Nothing is restored here.
int CSurface::Flip() {
    if (!s_pPrimary) return 0;
    switch (s_pPrimary->Flip(nullptr, DDFLIP_WAIT)) {
    case DDERR_NOFLIPHW:
    case DDERR_INVALIDPARAMS:
    case DDERR_UNSUPPORTED:
    case DDERR_GENERIC:
    case DDERR_INVALIDOBJECT:
    case DDERR_SURFACEBUSY:
    case DDERR_SURFACELOST:
    case DDERR_WASSTILLDRAWING:
    case DDERR_NOTFLIPPABLE: return 0;
    default: return 1;
    }
}

DrawContext* CSurface::GetDC() {
    if (!m_pSurface) return nullptr;
    DrawContext* dc = nullptr;
    if (m_pSurface->GetDC(&dc) != DD_OK) return nullptr;
    return dc;
}

void CSurface::ReleaseDC(DrawContext* dc) {
    if (m_pSurface && dc) m_pSurface->ReleaseDC(dc);
}

// ---------------------------------------------------------------- primitives
// The shared picture primitives do the work under one lock each.

bool CSurface::BoundsRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
    return Intersect(x, y, w, h, CGameRect{m_OriginX, m_OriginY, m_Width, m_Height});
}

// Checks inclusive bounds, then draws directly without noting to any record.
void CSurface::PutPixel(uint32_t colour, int32_t x, int32_t y) {
    if (x < m_OriginX || x > m_OriginX + m_Width - 1 || y < m_OriginY || y > m_OriginY + m_Height - 1) return;
    DrawLocked(*this, [&](const PixelView& v) { DRAW_PutPixel(v, colour, x, y); });
}

// The rectangle is cut to the bounds before noting, so the op stores the rectangle as drawn and a
// replay's own cut changes nothing. Note returns false while playing or not deferring, and the
// fill then draws under Own, so its lock does not count as an outside access.
void CSurface::FillRect(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!BoundsRect(x, y, w, h)) return;
    if (m_pRecord) {
        CDrawRecord::Op op;
        op.replay = [](const CDrawRecord::Op& o) { o.dst->FillRect(o.colour, o.x, o.y, o.w, o.h); };
        op.dst = this;
        op.plan = {x, y, w, h, 0, 0};
        op.x = x;
        op.y = y;
        op.w = w;
        op.h = h;
        op.colour = colour;
        if (m_pRecord->Note(op)) return;
    }
    const CDrawRecord::Own own(m_pRecord);
    DrawLocked(*this, [&](const PixelView& v) { DRAW_FillRect(v, colour, x, y, w, h); });
}

// The caller's clip applies first, then FillRect cuts to the surface bounds.
void CSurface::FillRectClipped(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h, const CGameRect* clip) {
    if (clip && !Intersect(x, y, w, h, *clip)) return;
    FillRect(colour, x, y, w, h);
}

void CSurface::FillAll(uint32_t colour) { FillRect(colour, 0, 0, m_Width, m_Height); }

// Cut to the bounds and drawn at once; unlike FillRect, this fill is never noted.
void CSurface::FastFillRect16(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!BoundsRect(x, y, w, h)) return;
    DrawLocked(*this, [&](const PixelView& v) { DRAW_FastFillRect16(v, colour, x, y, w, h); });
}

void CSurface::FastFillRectClipped(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h, const CGameRect* clip) {
    if (clip && !Intersect(x, y, w, h, *clip)) return;
    FastFillRect16(colour, x, y, w, h);
}

void CSurface::FastFillAll(uint32_t colour) { FastFillRect16(colour, 0, 0, m_Width, m_Height); }

// No bounds cut here; the rectangle and clip go to the primitive as given.
void CSurface::DrawRect(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h, int32_t filled, const CGameRect* clip) {
    DrawLocked(*this, [&](const PixelView& v) { DRAW_Rect(v, colour, x, y, w, h, filled, clip); });
}

int CSurface::DrawLine(uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CGameRect* clip) {
    // Stays 0 unless DrawLocked runs the lambda.
    int result = 0;
    DrawLocked(*this, [&](const PixelView& v) { result = DRAW_Line(v, colour, x1, y1, x2, y2, clip); });
    return result;
}

void CSurface::ShadeBlock32(int32_t x, int32_t y, const uint8_t* mask) {
    if (!mask) return;
    DrawLocked(*this, [&](const PixelView& v) { DRAW_ShadeBlock32(v, x, y, mask); });
}

void CSurface::ShadeRect(int32_t x, int32_t y, int32_t maskX, int32_t maskY, int32_t w, int32_t h, const uint8_t* mask,
                         const CGameRect* clip) {
    if (!mask) return;
    DrawLocked(*this, [&](const PixelView& v) { DRAW_ShadeRect(v, x, y, maskX, maskY, w, h, mask, clip); });
}

void CSurface::DimRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t k) {
    if (!BoundsRect(x, y, w, h)) return;
    DrawLocked(*this, [&](const PixelView& v) { DRAW_DimRect(v, x, y, w, h, k); });
}

// ---------------------------------------------------------------- draw record

namespace {

// Raised by PictureChanged; callers compare two readings to tell whether any picture changed
// between them.
uint64_t g_pictureGeneration = 0;
// The record deferring draws, if any: a picture about to change plays it
// first (its deferred draws may read that picture).
CDrawRecord* g_deferring = nullptr;

} // namespace

// Equality uses memcmp, so Op must have no padding bytes whose contents could differ.
static_assert(std::has_unique_object_representations_v<CDrawRecord::Op>, "ops are compared byte for byte");

// Every field counts, including the replay function and table pointers, so the same rectangle
// drawn by another function or with another table is a different op.
bool CDrawRecord::Op::operator==(const Op& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }

uint64_t CDrawRecord::PictureGeneration() { return g_pictureGeneration; }
// A deferring record plays before the change, so its deferred draws still read the picture as it
// was when noted.
void CDrawRecord::PictureChanged() {
    ++g_pictureGeneration;
    if (g_deferring) g_deferring->Access();
}

// The previous frame ends first, detaching its surfaces. Only one record can be deferring, and the
// newest one replaces g_deferring. A null target leaves the record ended.
void CDrawRecord::Begin(CSurface* target, bool defer, Step opening, void* context, const std::vector<Op>* expected) {
    End();
    if (!target) return;
    m_pTarget = target;
    m_Defer = defer;
    if (defer) g_deferring = this;
    m_Complete = true;
    m_Playing = false;
    m_Own = 0;
    m_Opening = opening;
    m_pContext = context;
    m_Ops.clear();
    m_pExpected = expected;
    m_Matching = expected != nullptr;
    m_Count = 0;
    Attach(target);
}

// Ignored without a target, for a null surface, or for a surface already attached here. A surface
// held by another record ends that whole record. The access watch goes on only if the surface
// exists now.
void CDrawRecord::Attach(CSurface* other) {
    if (!m_pTarget || !other || other->m_pRecord == this) return;
    if (other->m_pRecord) other->m_pRecord->End();
    other->m_pRecord = this;
    if (other->m_pSurface) other->m_pSurface->SetAccessWatch(&CDrawRecord::OnAccess, this);
    m_Surfaces.push_back(other);
}

// Detaches only surfaces that still point at this record. The stored ops remain, but an unfinished
// match is dropped, since m_Matching and m_pExpected are cleared.
void CDrawRecord::End() {
    for (CSurface* s : m_Surfaces) {
        if (s->m_pRecord != this) continue;
        s->m_pRecord = nullptr;
        if (s->m_pSurface) s->m_pSurface->SetAccessWatch(nullptr, nullptr);
    }
    m_Surfaces.clear();
    m_pTarget = nullptr;
    m_Defer = false;
    if (g_deferring == this) g_deferring = nullptr;
    m_Opening = nullptr;
    m_pContext = nullptr;
    m_Matching = false;
    m_pExpected = nullptr;
}

// Stores the matched prefix first, so out receives every op noted since Begin.
void CDrawRecord::TakeOps(std::vector<Op>& out) {
    StopMatching();
    out.swap(m_Ops);
}

// The first m_Count expected ops are exactly those matched. Example: with m_Count=3,
// expected[0..2] are copied, and later notes append after them.
void CDrawRecord::StopMatching() {
    if (!m_Matching) return;
    m_Matching = false;
    m_Ops.assign(m_pExpected->begin(), m_pExpected->begin() + static_cast<std::ptrdiff_t>(m_Count));
}



void CDrawRecord::OnAccess(void* self) { static_cast<CDrawRecord*>(self)->Access(); }

// Accesses inside an Own are the record's own. Any other access marks the frame incomplete and
// plays what was deferred.
void CDrawRecord::Access() {
    if (m_Own > 0) return;
    m_Complete = false;
    Play();
}

// m_Defer is cleared first, so playback happens at most once per Begin. Own keeps the replays'
// locks from re-entering Access. m_Playing makes each replay's Note return false, so it draws
// instead of being stored again.
void CDrawRecord::Play() {
    if (!m_Defer || !m_pTarget) return;
    m_Defer = false;
    if (g_deferring == this) g_deferring = nullptr;
    StopMatching();
    const Own own(this);
    m_Playing = true;
    if (m_Opening) m_Opening(m_pContext);
    for (const Op& op : m_Ops) op.replay(op);
    m_Playing = false;
}

// While matching, an equal op only advances the count. The first difference stores the prefix,
// then appends. Example: with five expected ops and the third different, two are copied, the third
// is appended, and m_Count becomes 3. A true return tells the caller not to draw.
bool CDrawRecord::Note(const Op& op) {
    if (!m_pTarget || m_Playing) return false;
    if (m_Matching) {
        if (m_Count < m_pExpected->size() && (*m_pExpected)[m_Count] == op) {
            ++m_Count;
            return m_Defer;
        }
        StopMatching();
    }
    m_Ops.push_back(op);
    ++m_Count;
    return m_Defer;
}

// Blend stores the tables for the clamped level and its complement. Example: level 20 clamps to 15
// and stores tables 15 and 0. Table mode uses the level unclamped, and both alpha modes store
// blend table 0.
void CDrawRecord::NoteTables(Op& op, int32_t mode, int32_t level) {
    switch (mode) {
    case kDrawBlend:
        op.tables[0] = GetBlendTable(std::clamp(level, 0, 15));
        op.tables[1] = GetBlendTable(15 - std::clamp(level, 0, 15));
        break;
    case kDrawTable: op.tables[0] = GetColorTable(level); break;
    case kDrawAlpha:
    case kDrawAlphaFaded: op.tables[0] = GetBlendTable(0); break;
    default: break;
    }
}

// Own makes the lock the record's own, so Access does not treat it as an outside access.
uint8_t* CDrawRecord::LockForNoted(CSurface* dst) {
    const Own own(this);
    return dst->Lock(nullptr);
}
