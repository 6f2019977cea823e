#pragma once
// The display the raster, texture and mesh tests draw on: a display device
// with one 16-bit off-screen surface, the raster interface over it and the
// additive blend of the device's diffuse colour they all start from.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/raster.h"

namespace vtest {

// A display device with a w x h off-screen system-memory surface and its
// raster interface (on the backend and layout already chosen).
inline void OpenOffscreenRaster(int w, int h, plat::DisplayDevice** dd, plat::DDSurface** surf,
                                plat::Raster** raster) {
    ASSERT_EQ(plat::DirectDrawCreate(dd), plat::DD_OK);
    plat::DDSurfaceDesc d;
    d.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
    d.width = w;
    d.height = h;
    d.caps = plat::DDSCAPS_OFFSCREENPLAIN | plat::DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ((*dd)->CreateSurface(&d, surf), plat::DD_OK);
    ASSERT_EQ(plat::QueryRaster(*dd, raster), plat::D3D_OK);
}

// A raster device over `surf` that adds what it draws (source and
// destination factors one) with the diffuse colour as the second argument.
inline void OpenAdditiveDevice(plat::Raster* raster, plat::DDSurface* surf, plat::RasterDevice** dev) {
    ASSERT_EQ(raster->CreateDevice(surf, dev), plat::D3D_OK);
    (*dev)->SetRenderState(plat::D3DRENDERSTATE_SRCBLEND, plat::D3DBLEND_ONE);
    (*dev)->SetRenderState(plat::D3DRENDERSTATE_DESTBLEND, plat::D3DBLEND_ONE);
    (*dev)->SetRenderState(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    (*dev)->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
}

} // namespace vtest
