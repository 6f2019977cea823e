// The gesture trail on the effect layer: with 3D on it draws inside one
// BeginScene / EndScene pair as textured quads; when BeginScene fails it
// falls back to the 2D blocks and never ends a scene it did not begin.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "client/gesture_input.h"
#include "core/directories.h"
#include "datagen/bytes.h"
#include "datagen/texture_writer.h"
#include "gfx/effect3d.h"
#include "gfx/pixel_format.h"
#include "gfx/surface.h"
#include "gfx/texture.h"
#include "platform/display.h"
#include "platform/msgbox.h"
#include "platform/raster.h"
#include "support/kept.h"
#include "support/test_env.h"

namespace {

using plat::RasterOp;

// Fixture for the gesture trail: a headless display in the 565 pixel layout, 3D effects switched
// on and initialised on a display surface, a trail holding one sprite, and a cleared 320x240
// off-screen target for the trail to draw on.
class TrailSceneTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        plat::UseHeadlessBackend();
        plat::ClearDisplayFaults();
        plat::ResetRasterConfig();
        plat::ClearRecordedMessageBoxes();
        plat::SetDisplayLayout(plat::PixelLayout::k565);
        g_PixelFormat.m_Format = 16;
        SetProgramDirectory(0);
        // The 3D switch is saved here so TearDown can give it back through Enable.
        savedOn_ = g_Effect3D.IsOn();
        CEffect3D::s_LoadGesturePatterns = nullptr;
        g_Effect3D.Enable(1);
        // Four 8x8 all-white bitmaps are written under th/ in the temp directory, so the effect
        // files are there before Init runs.
        for (const char* n : {"effect", "effect1", "effect2", "effect3"})
            datagen::WriteBytes(Dir() + "th/" + n + ".bmp",
                                datagen::BmpBytes(datagen::MakeImage(8, 8, [](int, int) { return 0xFFFFFFu; })));
        display_ = std::make_unique<CSurface>();
        // The display surface gets its cooperative level before g_Effect3D.Init is given it; both
        // calls return 1 on success here.
        ASSERT_EQ(display_->SetCooperativeLevel(nullptr, 1, plat::DDSCL_NORMAL), 1);
        ASSERT_EQ(g_Effect3D.Init(display_.get()), 1);
        g_GestureInput.m_Trail.clear();
        // The trail is emptied before the push below, so DrawGestureTrail sees exactly one sprite.
        g_GestureInput.m_HasPicture = -1;
        g_GestureInput.m_Trail.push_back(std::make_unique<CTrailSprite>(2, 100, 100, 0, 8));
        target_ = std::make_unique<CSurface>();
        ASSERT_TRUE(target_->CreateOffscreen(320, 240, 1));
        target_->Clear(nullptr);
        // The raster config is reset once more after all the setup calls, so the raster calls the
        // tests count come from the draw alone.
        plat::ResetRasterConfig();
    }
    void TearDown() override {
        // The trail and the 3D effect go before the textures, and the surfaces are released last.
        g_GestureInput.m_Trail.clear();
        g_GestureInput.m_HasPicture = -1;
        g_Effect3D.Shutdown();
        g_Effect3D.Enable(savedOn_);
        CTexture::DestroyAll();
        target_.reset();
        display_.reset();
        plat::ResetRasterConfig();
        plat::ClearDisplayFaults();
        TempDirTest::TearDown();
    }
    // Bytes of the surface the trail draws on.
    std::vector<uint8_t> Pixels() {
        // Each row copies 2 * width bytes (two bytes per 16-bit pixel) and skips the pitch
        // padding; a failed Lock gives an empty vector.
        std::vector<uint8_t> out;
        if (uint8_t* p = target_->Lock(nullptr)) {
            for (int32_t y = 0; y < target_->m_Height; ++y)
                out.insert(out.end(), p + size_t(y) * size_t(target_->m_Pitch),
                           p + size_t(y) * size_t(target_->m_Pitch) + 2 * size_t(target_->m_Width));
            target_->Unlock();
        }
        return out;
    }
    std::unique_ptr<CSurface> display_;
    std::unique_ptr<CSurface> target_;
    vtest::Kept<CEffect3D::s_LoadGesturePatterns> loader_;
    int32_t savedOn_ = 1;
};

TEST_F(TrailSceneTest, ThreeDDrawsInsideOneScene) {
    DrawGestureTrail(target_.get());
    EXPECT_EQ(plat::RasterCallCount(RasterOp::BeginScene), 1);
    EXPECT_EQ(plat::RasterCallCount(RasterOp::EndScene), 1);
    EXPECT_GT(plat::RasterCallCount(RasterOp::DrawIndexedPrimitive), 0);
}

TEST_F(TrailSceneTest, AFailedBeginSceneDrawsIn2DAndEndsNoScene) {
    const std::vector<uint8_t> before = Pixels();
    // An empty vector here would make the final inequality pass without any drawing.
    ASSERT_FALSE(before.empty());
    // With BeginScene failing there is no scene to end, so EndScene must never be called and
    // nothing is drawn as primitives; the picture must still change through the 2D path.
    plat::ForceRasterResult(RasterOp::BeginScene, plat::RASTER_E_FAIL);
    DrawGestureTrail(target_.get());
    EXPECT_EQ(plat::RasterCallCount(RasterOp::EndScene), 0);
    EXPECT_EQ(plat::RasterCallCount(RasterOp::DrawIndexedPrimitive), 0);
    EXPECT_NE(Pixels(), before) << "the 2D blocks reached the surface";
}

} // namespace
