// Media graph: opening and probing, seek units, audio streamed into the
// null device, completion events, and movie frames reaching the presenter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "datagen/media_writer.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/media.h"
#include "platform/present.h"
#include "platform/window.h"
#include "support/test_env.h"

namespace {

using plat::MediaGraph;

// Each test runs on a fake clock starting at 5000 and a null audio device set to stereo 22050 Hz
// 16-bit, so playback advances only through Run's steps. The message queue and presenter are reset
// so posted notifications and frames do not carry between tests, and the clock is released before
// the scratch folder goes.
class MediaGraphTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        clock_ = std::make_unique<vtest::FakeClockScope>(5000);
        device_.SetPrimaryFormat(2, 22050, 16);
        plat::ClearMessageQueue();
    }
    void TearDown() override {
        plat::ClearMessageQueue();
        plat::SetDisplayPresenter(nullptr);
        clock_.reset();
        TempDirTest::TearDown();
    }
    // Writes a generated tone into the scratch folder and returns its path; EXPECT rather than
    // ASSERT lets the path return even when writing failed.
    std::string Tone(const std::string& name, double seconds, int hz = 1000) {
        datagen::ToneSpec tone;
        tone.seconds = seconds;
        tone.frequency = hz;
        EXPECT_TRUE(datagen::WriteToneMusic(Dir() + name, tone));
        return Dir() + name;
    }
    // Plays `ms` in 50 ms slices: the clock moves, the graph is serviced,
    // the null device mixes.
    void Run(MediaGraph& g, uint32_t ms) {
        // The loop rounds up to whole 50 ms slices, so 2600 ms gives 52. In each slice the clock
        // moves, then the graph is updated, then the device mixes.
        for (uint32_t t = 0; t < ms; t += 50) {
            (*clock_)->Advance(50);
            g.Update();
            device_.AdvanceMs(50);
        }
    }
    // Compares each left-channel sample with the previous one, stepping over interleaved pairs, so
    // a 1000 Hz tone gives about 2000 crossings a second.
    static int ZeroCrossings(const std::vector<int16_t>& stereo) {
        int n = 0;
        for (size_t i = 2; i < stereo.size(); i += 2) {
            if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++n;
        }
        return n;
    }
    // Sums the absolute sample values; the sum is zero only for pure silence.
    static int64_t Energy(const std::vector<int16_t>& s) {
        int64_t e = 0;
        for (int16_t v : s) e += std::abs(static_cast<int>(v));
        return e;
    }

    std::unique_ptr<vtest::FakeClockScope> clock_;
    plat::NullAudioDevice device_;
};

TEST_F(MediaGraphTest, FilesThatDoNotRenderFail) {
    // 3000 filler bytes and an empty file join a missing path as three inputs that must not
    // render.
    WriteFile(Dir() + "junk.mp3", std::string(3000, '\x5A'));
    WriteFile(Dir() + "empty.dhp", "");
    for (const char* name : {"missing.mp3", "junk.mp3", "empty.dhp"}) {
        MediaGraph g;
        EXPECT_EQ(g.RenderFile(Dir() + name, &device_.Mixer()), plat::VFW_E_CANNOT_RENDER) << name;
        EXPECT_FALSE(g.IsRendered());
        EXPECT_EQ(g.Run(), plat::VFW_E_NOT_CONNECTED);
        int64_t d = 0;
        EXPECT_LT(g.GetDuration(&d), 0);
    }
    // No failed open leaves a voice in the mixer.
    EXPECT_EQ(device_.Mixer().VoiceCount(), 0);
}

// FFmpeg's own log says nothing below errors, even when debugging: an
// MP3's decoder warns once per sound played. What it would print is caught
// with its own filter (the level set) while a tune opens and plays.
std::string* g_ffmpegPrinted = nullptr;
// Ignores calls when nothing is catching or when the level is more verbose than FFmpeg's current
// level; lines longer than 511 characters are cut.
void CatchFfmpegLog(void*, int level, const char* fmt, va_list args) {
    if (!g_ffmpegPrinted || level > av_log_get_level()) return;
    char line[512];
    std::vsnprintf(line, sizeof line, fmt, args);
    *g_ffmpegPrinted += std::to_string(level) + " " + line;
}

TEST_F(MediaGraphTest, FfmpegsOwnLogSaysNothingBelowErrors) {
    Tone("tone.mp3", 1.5);
    // Debugging on, the catcher in; both undone however the test ends.
    struct Catching {
        std::string printed;
        // Members initialise in declaration order, so the old VANTREL_DEBUG value is read before
        // the constructor sets it to 1.
        const char* was = std::getenv("VANTREL_DEBUG");
        std::string wasValue = was ? was : "";
        Catching() {
            setenv("VANTREL_DEBUG", "1", 1);
            g_ffmpegPrinted = &printed;
            av_log_set_callback(&CatchFfmpegLog);
        }
        ~Catching() {
            // The default callback goes back in before the target pointer is cleared.
            av_log_set_callback(&av_log_default_callback);
            g_ffmpegPrinted = nullptr;
            if (was) setenv("VANTREL_DEBUG", wasValue.c_str(), 1);
            else unsetenv("VANTREL_DEBUG");
        }
    } catching;
    MediaGraph g;
    ASSERT_EQ(g.RenderFile(Dir() + "tone.mp3", &device_.Mixer()), plat::S_OK);
    // Rendering leaves FFmpeg's level at errors even with debugging switched on.
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    ASSERT_EQ(g.Run(), plat::S_OK);
    Run(g, 1000);
    EXPECT_EQ(catching.printed, "");
}

TEST_F(MediaGraphTest, AudioOnlyFileHasNoVideoWindowAndSeeksInHundredNanoseconds) {
    // Windows-form name, any letter case: resolved like every game file.
    Tone("yy/Title.mp3", 1.5);
    MediaGraph g;
    // Backslashes and another letter case still find the file written as yy/Title.mp3.
    ASSERT_EQ(g.RenderFile("YY\\title.MP3", &device_.Mixer()), plat::S_OK);
    EXPECT_TRUE(g.HasAudio());
    EXPECT_FALSE(g.HasVideo());
    // Video-only calls return E_NOINTERFACE on an audio-only graph.
    EXPECT_EQ(g.SetMessageDrain(nullptr), plat::E_NOINTERFACE);
    EXPECT_EQ(g.SetVisible(true), plat::E_NOINTERFACE);
    int32_t w = 0, h = 0;
    EXPECT_EQ(g.GetVideoSize(&w, &h), plat::E_NOINTERFACE);

    int64_t d = 0;
    ASSERT_EQ(g.GetDuration(&d), plat::S_OK);
    EXPECT_NEAR(static_cast<double>(d), 15000000.0, 600000.0) << "1.5 s in 100-ns units";
    // Positions are in 100-ns units and must lie within 0..duration; 5000000 is 0.5 s.
    EXPECT_EQ(g.SetPositions(d + 1), plat::E_INVALIDARG);
    EXPECT_EQ(g.SetPositions(-1), plat::E_INVALIDARG);
    ASSERT_EQ(g.SetPositions(5000000), plat::S_OK);
    int64_t p = 0;
    g.GetCurrentPosition(&p);
    EXPECT_EQ(p, 5000000);
    ASSERT_EQ(g.Run(), plat::S_OK);
    (*clock_)->Advance(200);
    g.GetCurrentPosition(&p);
    // 200 ms of clock adds 2000000 units: 5000000 + 2000000 = 7000000.
    EXPECT_EQ(p, 7000000) << "the position follows the clock from the seek point";
    g.Stop();
    (*clock_)->Advance(500);
    g.GetCurrentPosition(&p);
    EXPECT_EQ(p, 7000000) << "stopped: the position stays";
}

TEST_F(MediaGraphTest, MusicStreamsIntoTheMixerAtItsPitchAndVolume) {
    Tone("tone.mp3", 3.0, 1000);
    MediaGraph g;
    ASSERT_EQ(g.RenderFile(Dir() + "tone.mp3", &device_.Mixer()), plat::S_OK);
    device_.SetCapture(true);
    ASSERT_EQ(g.Run(), plat::S_OK);
    Run(g, 2600);  // longer than the 2 s ring: it must have been refilled
    const std::vector<int16_t> all = device_.Captured();
    // 52 slices of 22050*50/1000 = 1102 frames (integer division), times 2 channels, gives 114608
    // samples.
    ASSERT_EQ(all.size(), 2u * 52u * (22050u * 50u / 1000u));
    // Past the encoder's start-up, every 0.5 s slice holds the tone: about
    // 2 x 1000 zero crossings a second on each channel.
    for (int slice = 1; slice < 5; ++slice) {
        // 22050 interleaved samples are 0.5 s. Slice 0 is skipped, and about 1000 left-channel
        // crossings per slice match a 1000 Hz tone.
        std::vector<int16_t> part(all.begin() + slice * 22050, all.begin() + (slice + 1) * 22050);
        EXPECT_NEAR(ZeroCrossings(part), 1000, 20) << "slice " << slice;
        EXPECT_GT(Energy(part) / static_cast<int64_t>(part.size()), 5000) << "slice " << slice;
    }
    // -10000 is silence.
    device_.ClearCaptured();
    ASSERT_EQ(g.SetVolume(-10000), plat::S_OK);
    Run(g, 200);
    EXPECT_EQ(Energy(device_.Captured()), 0);
    // Volume runs up to 0, and positive values are rejected.
    EXPECT_EQ(g.SetVolume(1), plat::E_INVALIDARG);
}

TEST_F(MediaGraphTest, CompletionIsRaisedOnceAndPostedThenSilence) {
    Tone("short.mp3", 0.5, 800);
    MediaGraph g;
    ASSERT_EQ(g.RenderFile(Dir() + "short.mp3", &device_.Mixer()), plat::S_OK);
    plat::UseHeadlessBackend();
    plat::WindowDesc desc;
    desc.width = 640;
    desc.height = 480;
    plat::Window* w = plat::CreateMainWindow(desc, nullptr);
    ASSERT_NE(w, nullptr);
    // Notifications go to window w as WM_GRAPHNOTIFY, carrying 7 as lParam.
    g.SetNotifyWindow(w, plat::WM_GRAPHNOTIFY, 7);
    device_.SetCapture(true);
    ASSERT_EQ(g.Run(), plat::S_OK);
    int32_t code = 0;
    intptr_t p1 = 0, p2 = 0;
    Run(g, 400);
    // After 400 ms of a 0.5 s track, no event is queued and nothing is posted.
    EXPECT_EQ(g.GetEvent(&code, &p1, &p2), plat::E_ABORT) << "not at the end yet";
    EXPECT_EQ(plat::QueuedMessageCount(), 0u);
    Run(g, 1600);
    ASSERT_EQ(plat::QueuedMessageCount(), 1u) << "posted once, however often it is serviced";
    plat::Msg m;
    ASSERT_TRUE(plat::GetMessage(&m));
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.message, plat::WM_GRAPHNOTIFY);
    EXPECT_EQ(m.lParam, 7u);
    // GetEvent hands out EC_COMPLETE once, and the next call finds the queue empty.
    ASSERT_EQ(g.GetEvent(&code, &p1, &p2), plat::S_OK);
    EXPECT_EQ(code, plat::EC_COMPLETE);
    EXPECT_EQ(g.GetEvent(&code, &p1, &p2), plat::E_ABORT);
    // The track's samples were heard once; after the end only silence, so a
    // finished track never replays what the ring held.
    const std::vector<int16_t>& cap = device_.Captured();
    ASSERT_GE(cap.size(), 2u * 22050u);
    // The first 11025 frames (0.5 s) carry sound, and every sample from frame 16000 (about 0.73 s)
    // on is zero.
    EXPECT_GT(Energy({cap.begin(), cap.begin() + 2 * 11025}), 0);
    EXPECT_EQ(Energy({cap.begin() + 2 * 16000, cap.end()}), 0);
    // About 0.5 s of audio at 22050 Hz was decoded, allowing 1200 frames either way.
    EXPECT_NEAR(static_cast<double>(g.DecodedAudioFrames()), 11025.0, 1200.0);
    plat::DestroyWindow(w);
}

TEST_F(MediaGraphTest, WithoutAMixerMusicStillRunsAndCompletes) {
    Tone("quiet.mp3", 0.5);
    MediaGraph g;
    ASSERT_EQ(g.RenderFile(Dir() + "quiet.mp3", nullptr), plat::S_OK);
    // Without a mixer there is no voice, yet completion follows the clock: one Update after 700 ms
    // on a 0.5 s track raises EC_COMPLETE.
    EXPECT_EQ(g.Voice(), nullptr);
    EXPECT_EQ(g.SetVolume(-500), plat::S_OK) << "the volume is still kept";
    ASSERT_EQ(g.Run(), plat::S_OK);
    (*clock_)->Advance(700);
    g.Update();
    int32_t code = 0;
    intptr_t p1 = 0, p2 = 0;
    ASSERT_EQ(g.GetEvent(&code, &p1, &p2), plat::S_OK);
    EXPECT_EQ(code, plat::EC_COMPLETE);
}

TEST_F(MediaGraphTest, MovieFramesReachThePresenterInTheVideoRectangle) {
    datagen::ClipSpec clip;
    clip.width = 160;
    clip.height = 120;
    clip.seconds = 1.0;
    ASSERT_TRUE(datagen::WriteTestClip(Dir() + "dhp/begin.dhp", clip));
    plat::HeadlessPresenter presenter("");
    plat::SetDisplayPresenter(&presenter);

    MediaGraph g;
    ASSERT_EQ(g.RenderFile("dhp\\begin.dhp", &device_.Mixer()), plat::S_OK);
    EXPECT_TRUE(g.HasVideo());
    EXPECT_TRUE(g.HasAudio());
    int32_t w = 0, h = 0;
    ASSERT_EQ(g.GetVideoSize(&w, &h), plat::S_OK);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    int64_t d = 0;
    g.GetDuration(&d);
    EXPECT_NEAR(static_cast<double>(d), 10000000.0, 1500000.0);
    // No owner and no display mode: the frame is as large as the rectangle
    // reaches.
    ASSERT_EQ(g.SetWindowPosition(20, 10, 160, 120), plat::S_OK);

    ASSERT_EQ(g.Run(), plat::S_OK);
    // Run alone presents nothing; once the video is made visible, the next Update presents one
    // frame.
    EXPECT_EQ(presenter.FrameCount(), 0) << "hidden video shows nothing";
    g.SetVisible(true);
    g.Update();
    ASSERT_EQ(presenter.FrameCount(), 1);
    // The frame reaches the rectangle's far corner: 20+160 = 180 wide and 10+120 = 130 high.
    EXPECT_EQ(presenter.Width(), 180);
    EXPECT_EQ(presenter.Height(), 130);
    const plat::Frame f = presenter.LastFrame();
    auto px = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(f.pixels + y * f.pitch)[x]; };
    // Pixels above row 10 or left of column 20 lie outside the video rectangle.
    EXPECT_EQ(px(5, 5), 0) << "outside the rectangle: black";
    EXPECT_EQ(px(19, 60), 0);
    int lit = 0;
    for (int y = 10; y < 130; ++y) {
        for (int x = 20; x < 180; ++x) lit += px(x, y) != 0;
    }
    // More than 90% of the 160x120 rectangle must be non-black.
    EXPECT_GT(lit, 160 * 120 * 9 / 10);
    const uint16_t first = px(100, 70);
    // Frames follow the clock: half a second later a dozen more were shown.
    Run(g, 500);
    // 500 ms more brings the total to between 10 and 14 frames, and the sampled pixel must change.
    EXPECT_GE(presenter.FrameCount(), 10);
    EXPECT_LE(presenter.FrameCount(), 14);
    EXPECT_NE(px(100, 70), first);
    EXPECT_GT(g.DecodedAudioFrames(), 0);
}

TEST_F(MediaGraphTest, HeadlessWithoutPresenterDecodesAndDrops) {
    datagen::ClipSpec clip;
    clip.withAudio = false;
    ASSERT_TRUE(datagen::WriteTestClip(Dir() + "clip.dhp", clip));
    MediaGraph g;
    ASSERT_EQ(g.RenderFile(Dir() + "clip.dhp", &device_.Mixer()), plat::S_OK);
    // The clip was written without audio, so the volume call has no interface.
    EXPECT_FALSE(g.HasAudio());
    EXPECT_EQ(g.SetVolume(0), plat::E_NOINTERFACE);
    g.SetWindowPosition(0, 0, 640, 480);
    g.SetVisible(true);
    ASSERT_EQ(g.Run(), plat::S_OK);
    Run(g, 1200);
    // With no presenter set, frames are decoded and dropped, yet the clip still completes.
    EXPECT_EQ(g.PresentedFrames(), 0);
    int32_t code = 0;
    intptr_t p1 = 0, p2 = 0;
    ASSERT_EQ(g.GetEvent(&code, &p1, &p2), plat::S_OK);
    EXPECT_EQ(code, plat::EC_COMPLETE);
    // Rewound, it plays again from the start.
    ASSERT_EQ(g.SetPositions(0), plat::S_OK);
    Run(g, 1200);
    ASSERT_EQ(g.GetEvent(&code, &p1, &p2), plat::S_OK);
}

} // namespace
