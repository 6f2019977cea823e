// Display surface calls of the game object (see display_links.h).
#include "app/display_links.h"

#include "app/screen.h"
#include "gfx/screenshot.h"
#include "gfx/surface.h"
#include "platform/display.h"

int DisplaySetMode(CSurface** surface, plat::Window* window, int width, int height) {
    if (!*surface) *surface = new CSurface();
    CSurface* s = *surface;
    s->Release();
    // Other surfaces alive (panels, views) keep the shared primary; one of
    // another mode's size would keep the game in the old mode.
    if (plat::DDSurface* p = CSurface::s_pPrimary; p && (p->Width() != width || p->Height() != height)) {
        if (CSurface::s_pGammaControl) CSurface::s_pGammaControl->Release();
        CSurface::s_pGammaControl = nullptr;
        p->Release();
        CSurface::s_pPrimary = nullptr;
    }
    if (!s->SetDisplayMode(window, width, height, 16, 1, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE)) return 0;
    if (!CSurface::s_pGammaControl && CSurface::s_pPrimary &&
        CSurface::s_pPrimary->QueryGammaControl(&CSurface::s_pGammaControl) != plat::DD_OK)
        CSurface::s_pGammaControl = nullptr;
    s->AttachClipper(window);
    s->FillScreenRect(window, 0, 0, width, height, 0);
    s->FillAll(0);
    return 1;
}

void DisplayRestoreDesktop(CSurface* surface) {
    if (surface) surface->RestoreDisplayMode();
}

int DisplayIsPrimaryLost(CSurface* surface) {
    if (!surface || !CSurface::s_pPrimary) return 0;
    return CSurface::s_pPrimary->IsLost() == plat::DDERR_SURFACELOST ? 1 : 0;
}

void DisplayZoomBlit(CSurface* surface, float zoom) {
    if (!surface || !surface->m_pSurface) return;
    const int32_t w = surface->m_Width, h = surface->m_Height;
    const int32_t mx = static_cast<int32_t>(static_cast<float>(w) * zoom);
    const int32_t my = static_cast<int32_t>(static_cast<float>(h) * zoom);
    const plat::Rect src{mx, my, w - mx, h - my};
    const plat::Rect dst{0, 0, w, h};
    // Source and destination are the same surface; the device reads the
    // source through a copy, so the overlap does not smear.
    surface->m_pSurface->Blt(&dst, surface->m_pSurface, &src, plat::DDBLT_WAIT, nullptr);
}

void DisplayDelete(CSurface** surface) {
    if (g_Screen.m_pDisplay == *surface) g_Screen.m_pDisplay = nullptr;
    delete *surface;
    *surface = nullptr;
}

void DisplayTakeScreenshot(CSurface* surface, int width, int height) {
    // With a size: the back buffer scaled to it; without: the primary as it is.
    if (width > 0 && height > 0) {
        if (surface && surface->m_pSurface) DRAW_CopyScreenSized(CSurface::s_pDD, surface->m_pSurface, width, height);
        return;
    }
    if (CSurface::s_pPrimary) DRAW_CopyScreen(CSurface::s_pPrimary);
}
