/*
 * Tests a software rasterizer behind a Direct3D-style device that draws into a 16-bit off-screen
 * surface of a headless display. The fixture opens the display, surface, raster and device through
 * the rig and sets stage 0 to modulate the texture by the diffuse colour. Each test then loads a
 * texture, fills the surface, draws quads as two triangles and reads pixels back. TearDown
 * releases every object and resets the raster config, display faults and layout. It then checks
 * that no raster objects are left alive, so a leak in any test fails it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/raster.h"
#include "platform/window.h"
#include "raster_rig.h"

using namespace plat;

namespace {

// A display device with one 16-bit off-screen surface and a raster device
// drawing into it with additive blending of texture x diffuse.
class RasterTest : public ::testing::Test {
protected:
    void SetUp() override { Make(PixelLayout::k565); }
    void TearDown() override {
        // Free comes before the live-object check, so the count reaches zero only if every object
        // the test made, its texture included, was released.
        Free();
        ResetRasterConfig();
        ClearDisplayFaults();
        SetDisplayLayout(PixelLayout::k565);
        EXPECT_EQ(LiveRasterObjects(), 0);
    }
    // Make can be called again after Free to rebuild everything in another pixel layout.
    void Make(PixelLayout layout) {
        UseHeadlessBackend();
        SetDisplayLayout(layout);
        ASSERT_NO_FATAL_FAILURE(vtest::OpenOffscreenRaster(32, 24, &dd_, &surf_, &raster_));
        ASSERT_NO_FATAL_FAILURE(vtest::OpenAdditiveDevice(raster_, surf_, &dev_));
        dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
    // Objects are released in reverse order of creation and each pointer is nulled, so a second
    // Free releases nothing twice.
    void Free() {
        if (tex_) tex_->Release();
        if (dev_) dev_->Release();
        if (raster_) raster_->Release();
        if (surf_) surf_->Release();
        if (dd_) dd_->Release();
        tex_ = nullptr;
        dev_ = nullptr;
        raster_ = nullptr;
        surf_ = nullptr;
        dd_ = nullptr;
    }
    // A 32-bit A8R8G8B8 texture of w x h texels (row-major, top first).
    void Texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        RasterTextureDesc desc;
        desc.width = w;
        desc.height = h;
        // Entry 4 of the default format list is used; the format enumeration below lists it as a
        // 32-bit format.
        desc.format = DefaultRasterTextureFormats()[4];
        ASSERT_EQ(dev_->CreateTexture(desc, &tex_), D3D_OK);
        int32_t pitch = 0;
        uint8_t* p = tex_->Lock(&pitch);
        // The copy goes row by row because the locked pitch can be wider than w * 4 bytes.
        for (uint32_t y = 0; y < h; ++y) std::memcpy(p + y * pitch, &argb[y * w], w * 4);
        tex_->Unlock();
        dev_->SetTexture(0, tex_);
    }
    void Fill(uint16_t v) {
        for (int y = 0; y < surf_->Height(); ++y)
            for (int x = 0; x < surf_->Width(); ++x)
                std::memcpy(surf_->MutablePixels() + y * surf_->Pitch() + x * 2, &v, 2);
    }
    // Quad (x, y, w, h) with UV 0..1 as two triangles sharing a diagonal.
    DDResult Quad(float x, float y, float w, float h, uint32_t diffuse, bool scene = true) {
        TLVertex v[4];
        // Vertex 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right; bit 0 of i picks u
        // and bit 1 picks v.
        const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].diffuse = diffuse;
            v[i].tu = (i & 1) ? 1.0f : 0.0f;
            v[i].tv = (i & 2) ? 1.0f : 0.0f;
        }
        // Triangles (0,1,2) and (2,1,3) share the edge from vertex 1 to vertex 2, which is the
        // edge the coverage test checks.
        const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        // With scene false the draw is made outside BeginScene/EndScene, so a test can check that
        // it is refused.
        if (scene && dev_->BeginScene() != D3D_OK) return RASTER_E_FAIL;
        const DDResult r = dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX_SPEC, v, 4, idx, 6, 0);
        if (scene) dev_->EndScene();
        return r;
    }
    // Grey packs in the surface's current layout, so expected values follow whichever layout Make
    // chose.
    uint16_t Grey(uint8_t c) const { return PackPixel(surf_->Layout(), c, c, c); }

    DisplayDevice* dd_ = nullptr;
    DDSurface* surf_ = nullptr;
    Raster* raster_ = nullptr;
    RasterDevice* dev_ = nullptr;
    RasterTexture* tex_ = nullptr;
};

TEST_F(RasterTest, WhiteTexelTimesGreyOverBlackGivesTheGrey) {
    for (PixelLayout layout : {PixelLayout::k565, PixelLayout::k555}) {
        Free();
        Make(layout);
        Texture(1, 1, {0xFFFFFFFFu});
        for (int c : {0, 1, 8, 100, 128, 200, 255}) {
            Fill(0);
            // The alpha is FF and each channel is c. A white texel times c gives c, and adding it
            // over black leaves c.
            ASSERT_EQ(Quad(4, 4, 8, 8, 0xFF000000u | (c << 16) | (c << 8) | c), D3D_OK);
            // The first and last pixels of the 8x8 quad, at 4 and 11, are both checked.
            EXPECT_EQ(surf_->PixelAt(4, 4), Grey(static_cast<uint8_t>(c))) << c;
            EXPECT_EQ(surf_->PixelAt(11, 11), Grey(static_cast<uint8_t>(c))) << c;
        }
    }
}

TEST_F(RasterTest, AdditiveBlendSaturatesPerChannel) {
    Texture(1, 1, {0xFFFFFFFFu});
    // White stays white; (200, 200, 200) + 100 saturates; red + green adds.
    Fill(0xFFFF);
    Quad(0, 0, 4, 4, 0xFF646464u);
    EXPECT_EQ(surf_->PixelAt(1, 1), 0xFFFF);
    Fill(Grey(200));
    Quad(0, 0, 4, 4, 0xFF646464u);
    EXPECT_EQ(surf_->PixelAt(1, 1), 0xFFFF);
    Fill(PackPixel(PixelLayout::k565, 255, 0, 0));
    Quad(0, 0, 4, 4, 0xFF00FF00u);
    EXPECT_EQ(surf_->PixelAt(1, 1), PackPixel(PixelLayout::k565, 255, 255, 0));
    // Modulate rounds: 128 x 128 / 255 = 64.25 -> 64; added to 16.
    Free();
    Make(PixelLayout::k565);
    Texture(1, 1, {0xFF808080u});
    Fill(Grey(16));
    Quad(0, 0, 4, 4, 0xFF808080u);
    // 128 x 128 / 255 = 64.25 rounds to 64, and 16 + 64 gives the grey of 80.
    EXPECT_EQ(surf_->PixelAt(1, 1), Grey(80));
}

TEST_F(RasterTest, CoversPixelCentresOnceAlongTheSharedDiagonal) {
    Texture(1, 1, {0xFFFFFFFFu});
    Fill(0);
    // A double-drawn pixel would add 80 twice.
    ASSERT_EQ(Quad(2, 3, 10, 6, 0xFF505050u), D3D_OK);
    int drawn = 0;
    for (int y = 0; y < surf_->Height(); ++y)
        for (int x = 0; x < surf_->Width(); ++x) {
            const bool inside = x >= 2 && x < 12 && y >= 3 && y < 9;
            EXPECT_EQ(surf_->PixelAt(x, y), inside ? Grey(80) : 0) << x << "," << y;
            drawn += inside;
        }
    // The pixel counter equals the number of pixels inside the quad, so no pixel was counted
    // twice.
    EXPECT_EQ(dev_->PixelsDrawn(), static_cast<uint64_t>(drawn));
    EXPECT_EQ(dev_->TrianglesDrawn(), 2u);
    // Half-pixel edges: centres 0.5 and 1.5 lie inside [0.4, 2.4).
    Fill(0);
    Quad(0.4f, 0.0f, 2.0f, 1.0f, 0xFF505050u);
    EXPECT_EQ(surf_->PixelAt(0, 0), Grey(80));
    EXPECT_EQ(surf_->PixelAt(1, 0), Grey(80));
    EXPECT_EQ(surf_->PixelAt(2, 0), 0);
}

TEST_F(RasterTest, SamplesBilinearWithClampedEdges) {
    // One texel a pixel reproduces the texture exactly.
    const std::vector<uint32_t> t = {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu, 0xFF404040u};
    Texture(2, 2, t);
    // With blending off the sampled texel is written as it is, and the second quad below
    // overwrites the first without a fresh Fill.
    dev_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    Fill(0);
    Quad(0, 0, 2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(surf_->PixelAt(0, 0), Grey(0));
    EXPECT_EQ(surf_->PixelAt(1, 0), Grey(128));
    EXPECT_EQ(surf_->PixelAt(0, 1), Grey(255));
    EXPECT_EQ(surf_->PixelAt(1, 1), Grey(64));
    // Black | white stretched over four pixels: samples at texel -0.25,
    // 0.25, 0.75, 1.25 give 0, (255 x 64 x 256 + 32768) >> 16 = 64, 191, 255.
    tex_->Release();
    tex_ = nullptr;
    Texture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    dev_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    Quad(0, 0, 4, 1, 0xFFFFFFFFu);
    EXPECT_EQ(surf_->PixelAt(0, 0), Grey(0));
    EXPECT_EQ(surf_->PixelAt(1, 0), Grey(64));
    EXPECT_EQ(surf_->PixelAt(2, 0), Grey(191));
    EXPECT_EQ(surf_->PixelAt(3, 0), Grey(255));
}

TEST_F(RasterTest, SixteenBitTexelsWidenAndNoTextureSamplesBlack) {
    RasterTextureDesc desc;
    desc.width = desc.height = 1;
    desc.format = DefaultRasterTextureFormats()[0];  // R5G6B5
    ASSERT_EQ(dev_->CreateTexture(desc, &tex_), D3D_OK);
    int32_t pitch;
    const uint16_t texel = 0x8410;  // r 16/31, g 32/63, b 16/31
    std::memcpy(tex_->Lock(&pitch), &texel, 2);
    tex_->Unlock();
    // 16 x 255 / 31 rounds to 132 = 0x84 and 32 x 255 / 63 rounds to 130 = 0x82.
    EXPECT_EQ(tex_->SampleArgb(0, 0), 0xFF848284u);  // round(16 x 255 / 31) = 132, round(32 x 255 / 63) = 130
    // With no texture set, the sample is black. Black times white adds nothing, so the surface
    // keeps its 40 grey, yet both triangles still count as drawn.
    dev_->SetTexture(0, nullptr);
    Fill(Grey(40));
    ASSERT_EQ(Quad(0, 0, 4, 4, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(surf_->PixelAt(1, 1), Grey(40));
    EXPECT_EQ(dev_->TrianglesDrawn(), 2u);
}

TEST_F(RasterTest, RefusesBadCallsWithoutDrawing) {
    Texture(1, 1, {0xFFFFFFFFu});
    Fill(0);
    EXPECT_EQ(Quad(0, 0, 4, 4, 0xFFFFFFFFu, false), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(dev_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(dev_->BeginScene(), D3D_OK);
    EXPECT_EQ(dev_->BeginScene(), D3DERR_SCENE_IN_SCENE);
    TLVertex v[3];
    // Index 3 points past the three vertices given.
    const uint16_t bad[3] = {0, 1, 3};
    EXPECT_EQ(dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX_SPEC, v, 3, bad, 3, 0),
              DDERR_INVALIDPARAMS);
    const uint16_t ok[3] = {0, 1, 2};
    // An unknown primitive type and another vertex format are refused, each with its own code.
    EXPECT_EQ(dev_->DrawIndexedPrimitive(5, D3DFVF_TLVERTEX_SPEC, v, 3, ok, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0x144, v, 3, ok, 3, 0), D3DERR_INVALIDVERTEXFORMAT);
    EXPECT_EQ(dev_->EndScene(), D3D_OK);
    // None of the refused calls drew a pixel.
    EXPECT_EQ(dev_->PixelsDrawn(), 0u);
    // A lost target refuses the scene; forced results come back as forced.
    surf_->MarkLost();
    EXPECT_EQ(dev_->BeginScene(), DDERR_SURFACELOST);
    surf_->Restore();
    // A forced result applies to one call only; the next BeginScene succeeds.
    ForceRasterResult(RasterOp::BeginScene, RASTER_E_FAIL);
    EXPECT_EQ(dev_->BeginScene(), RASTER_E_FAIL);
    EXPECT_EQ(dev_->BeginScene(), D3D_OK);
    dev_->EndScene();
    // Stage 1 does not exist; render states beyond the table are refused.
    EXPECT_EQ(dev_->SetTexture(1, tex_), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dev_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dev_->SetRenderState(100000, 1), DDERR_INVALIDPARAMS);
    // Triangles far off the surface draw nothing and do not overflow.
    Fill(0);
    // The first quad has coordinates near a billion; the second lies wholly beyond the 32x24
    // surface.
    EXPECT_EQ(Quad(-1e9f, -1e9f, 2e9f, 10.0f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(Quad(40, 30, 10, 10, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(dev_->PixelsDrawn(), 0u);
}

TEST_F(RasterTest, TextureCapsAndFormats) {
    std::vector<uint32_t> bits;
    // The callback collects each format's bit count, in the order the device lists them.
    dev_->EnumTextureFormats(
        [](const DDPixelFormat& f, void* ctx) {
            static_cast<std::vector<uint32_t>*>(ctx)->push_back(f.rgbBitCount);
            return true;
        },
        &bits);
    EXPECT_EQ(bits, (std::vector<uint32_t>{16, 16, 16, 16, 32, 32, 8, 0}));
    RasterCaps caps;
    // These caps make CreateTexture require square power-of-two sizes of at most 128.
    caps.textureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
    caps.maxTextureWidth = caps.maxTextureHeight = 128;
    dev_->SetCaps(caps);
    RasterTextureDesc desc;
    desc.format = DefaultRasterTextureFormats()[0];
    RasterTexture* t = nullptr;
    struct Case {
        uint32_t w, h;
        DDResult r;
    };
    // 100 is not a power of two, 64x32 is not square, 256 is over the limit and zero is refused.
    for (const Case& c : {Case{64, 64, D3D_OK}, Case{100, 128, DDERR_INVALIDPARAMS}, Case{64, 32, DDERR_INVALIDPARAMS},
                          Case{256, 256, DDERR_INVALIDPARAMS}, Case{0, 0, DDERR_INVALIDPARAMS}}) {
        desc.width = c.w;
        desc.height = c.h;
        EXPECT_EQ(dev_->CreateTexture(desc, &t), c.r) << c.w << "x" << c.h;
        // The texture is released only if one was made, and t is reset so the next case starts
        // from null.
        if (t) t->Release();
        t = nullptr;
    }
    desc.width = desc.height = 8;
    // An 8x8 texture in the FourCC entry is refused with an invalid pixel format code.
    desc.format = DefaultRasterTextureFormats()[7];  // FourCC
    EXPECT_EQ(dev_->CreateTexture(desc, &t), DDERR_INVALIDPIXELFORMAT);
}

} // namespace
