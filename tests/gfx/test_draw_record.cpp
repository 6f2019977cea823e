// The record of draws: deferred draws come out byte for byte as drawing at
// once, whatever else touches the surfaces in between (an unnoted access, a
// picture attached anew or destroyed); a frame is compared with the one
// before draw by draw.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/color_tables.h"
#include "gfx/image.h"
#include "gfx/light_grid.h"
#include "gfx/rle_image.h"
#include "gfx/surface.h"
#include "support/display565.h"
#include "support/test_env.h"
#include "test_image_fixture.h"

namespace {

// Serves as the transparent key of the pictures and of scratch_. Clearing scratch_ to it lets only
// b_'s opaque pixels carry through its blend onto the target.
constexpr uint16_t kRecordKey = 0xF81F;

using RecordPicture = imgtest::RlePicture;

// w x h picture with transparent holes; `seed` varies the colours.
std::unique_ptr<RecordPicture> MakeRecordPicture(int32_t w, int32_t h, int32_t seed) {
    return imgtest::MakeRlePicture(w, h, kRecordKey, [seed](int32_t x, int32_t y) {
        // Holes fall where (x + 2y) % 5 == 0, for example (0,0), (5,0) and (3,1). Other pixels
        // shift with seed and wrap in 16 bits.
        return (x + 2 * y) % 5 == 0 ? kRecordKey : static_cast<uint16_t>(0x0841 * (x + seed) + 0x2107 * y);
    });
}

std::unique_ptr<CSurface> FilledSurface(int32_t w, int32_t h, uint16_t base) {
    auto s = std::make_unique<CSurface>(w, h, 1);
    uint8_t* p = s->Lock(nullptr);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t v = static_cast<uint16_t>(base + x * 0x0021 + y * 0x0800);
            // Rows are placed by m_Pitch, which may exceed 2 * w, so each pixel is written at its
            // own address.
            std::memcpy(p + static_cast<size_t>(y) * s->m_Pitch + 2 * x, &v, 2);
        }
    s->Unlock();
    return s;
}

class DrawRecordTest : public vtest::TempDirTest {
public:
    void SetUp() override {
        TempDirTest::SetUp();
        vtest::Start565Display(display_, keeper_);
        g_LightGrid.Init(8, 64, 48);
        for (size_t i = 0; i < g_LightGrid.Map().m_Levels.size(); ++i)
            g_LightGrid.m_Map.m_Levels[i] = static_cast<uint8_t>((i * 7) % 16);
        a_ = MakeRecordPicture(20, 13, 3);
        b_ = MakeRecordPicture(11, 17, 9);
        ground_ = FilledSurface(64, 48, 0x1234);
        scratch_ = std::make_unique<CSurface>(64, 48, 1);
        scratch_->SetColorKey(kRecordKey);
    }
    void TearDown() override {
        a_.reset();
        b_.reset();
        frame_.reset();
        scratch_.reset();
        ground_.reset();
        keeper_.reset();
        display_.reset();
        FreeColorTables();
        TempDirTest::TearDown();
    }
    // The frame's opening: the ground copied whole.
    static void Opening(void* self) {
        auto* t = static_cast<DrawRecordTest*>(self);
        t->ground_->Blt(t->target_, 0, 0, 64, 48, 0, 0, 1, -1, nullptr);
    }
    // One frame's draws of every noted kind onto target_, with `between`
    // run after the n-th draw; dx moves the last picture.
    void Draws(const std::function<void(int)>& between, int32_t dx = 0) {
        const CGameRect clip{2, 1, 58, 44};
        int n = 0;
        // between sees n = 0..4 after the first five draws, and never after the last.
        const auto step = [&] { if (between) between(n++); };
        a_->image.Draw(target_, 3, 2, kDrawCopy, -1, nullptr);
        step();
        b_->image.Draw(target_, 40, 20, kDrawTable, 20, &clip);
        step();
        g_LightGrid.DrawThroughGrid(target_, &a_->image, &g_LightGrid.Map(), 30, -4, &clip);
        step();
        // Drawing onto scratch_ and blending it onto the target is why Deferred attaches scratch_
        // to the record.
        scratch_->FillRectClipped(kRecordKey, 10, 10, 30, 30, nullptr);
        b_->image.Draw(scratch_.get(), 12, 12, kDrawCopy, -1, nullptr);
        scratch_->Blt(target_, 10, 10, 30, 30, 10, 10, kDrawBlend, 8, &clip);
        step();
        // dx moves only this draw and the last, so a frame with dx != 0 differs from dx == 0 in
        // exactly its final two draws.
        g_LightGrid.DrawAtLevel(target_, &b_->image, 50 + dx, 30, 9, nullptr);
        step();
        a_->image.Draw(target_, -5 + dx, 35, kDrawBlend, 5, nullptr);
    }
    // The frame drawn at once (no record) and deferred through a record;
    // the pixels of both.
    std::vector<uint16_t> AtOnce(const std::function<void(int)>& between) {
        auto s = std::make_unique<CSurface>(64, 48, 1);
        // Each call uses a fresh surface and clears target_, whereas Deferred leaves target_ on
        // frame_.
        target_ = s.get();
        Opening(this);
        Draws(between);
        target_ = nullptr;
        return vtest::ReadSurface(*s);
    }
    std::vector<uint16_t> Deferred(CDrawRecord& r, const std::function<void(int)>& between, int32_t dx = 0,
                                   const std::vector<CDrawRecord::Op>* expected = nullptr) {
        // The same target each frame, as a painter's.
        if (!frame_) frame_ = std::make_unique<CSurface>(64, 48, 1);
        target_ = frame_.get();
        r.Begin(target_, true, &DrawRecordTest::Opening, this, expected);
        r.Attach(scratch_.get());
        Draws(between, dx);
        // Read before Play and recorded in matched_ for the matching test.
        matched_ = r.MatchesExpected();
        r.Play();
        complete_ = r.Complete();
        const CDrawRecord::Own own(&r);
        return vtest::ReadSurface(*frame_);
    }

    std::unique_ptr<CSurface> display_, keeper_, ground_, scratch_, frame_;
    std::unique_ptr<RecordPicture> a_, b_;
    CSurface* target_ = nullptr;
    bool complete_ = false, matched_ = false;
};

TEST_F(DrawRecordTest, DeferredDrawsComeOutAsDrawingAtOnceWhateverComesBetween) {
    struct Case {
        const char* name;
        bool complete;
        std::function<void(DrawRecordTest*, int)> between;
    };
    // Made before each frame: attached while the record does not defer.
    std::unique_ptr<RecordPicture> extra;
    const std::vector<Case> cases = {
        {"nothing between", true, nullptr},
        {"a line drawn on the target (an access the record does not note)", false,
         [](DrawRecordTest* t, int n) {
             if (n == 1) t->target_->DrawLine(0x07E0, 0, 0, 63, 47, nullptr);
         }},
        {"the target read through a lock", false,
         [](DrawRecordTest* t, int n) {
             if (n == 2) vtest::ReadSurface(*t->target_);
         }},
        {"the scratch surface copied onto the target without a blend", false,
         [](DrawRecordTest* t, int n) {
             if (n == 3) t->scratch_->Blt(t->target_, 0, 0, 8, 8, 0, 0, 1, -1, nullptr);
         }},
        {"a picture attached anew", false,
         [](DrawRecordTest*, int n) {
             if (n == 0) MakeRecordPicture(5, 5, 1);
         }},
        {"a drawn picture destroyed", false,
         [&extra](DrawRecordTest* t, int n) {
             // The deferred draw must be made before the picture goes.
             if (n != 0) return;
             extra->image.Draw(t->target_, 20, 20, kDrawCopy, -1, nullptr);
             extra.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto between = [&](int n) {
            if (c.between) c.between(this, n);
        };
        extra = MakeRecordPicture(9, 7, 5);
        const std::vector<uint16_t> want = AtOnce(between);
        extra = MakeRecordPicture(9, 7, 5);
        CDrawRecord r;
        const std::vector<uint16_t> got = Deferred(r, between);
        EXPECT_EQ(complete_, c.complete);
        r.End();
        // Valid because Deferred leaves target_ pointing at frame_. After End, neither surface
        // still refers to the record.
        EXPECT_EQ(target_->m_pRecord, nullptr);
        EXPECT_EQ(scratch_->m_pRecord, nullptr);
        ASSERT_EQ(got, want);
    }
}

TEST_F(DrawRecordTest, AFrameMatchesTheOneBeforeOnlyWhenEveryDrawIsTheSame) {
    CDrawRecord r;
    std::vector<CDrawRecord::Op> first;
    Deferred(r, nullptr);
    r.TakeOps(first);
    r.End();
    // Eight is the number of draw calls in Draws, counting the fill and the draw onto scratch_.
    ASSERT_EQ(first.size(), 8u) << "every draw of the frame is noted";

    Deferred(r, nullptr, 0, &first);
    EXPECT_TRUE(matched_);
    r.End();

    for (int32_t dx : {1, -1}) {
        SCOPED_TRACE(dx);
        std::vector<CDrawRecord::Op> ops;
        Deferred(r, nullptr, dx, &first);
        EXPECT_FALSE(matched_);
        r.TakeOps(ops);
        r.End();
        ASSERT_EQ(ops.size(), first.size()) << "the matched draws are kept with the rest";
        // Only the last two draws depend on dx, so every op before them matches the first frame.
        EXPECT_TRUE(std::equal(ops.begin(), ops.end() - 2, first.begin()));
        EXPECT_FALSE(ops.back() == first.back());
    }
}

} // namespace
