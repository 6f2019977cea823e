/*
 * Writes audio and MPEG-1 video files through libavcodec and libavformat. For music, WriteMusic
 * opens the container and OpenAudio sets up one encoder stream. EncodeAudio is then called
 * repeatedly: it fills one frame from a SampleFn, sends it, and Drain writes every packet the
 * encoder has ready. When the sample count is reached, a null frame flushes the encoder.
 * WriteTestClip runs the same frame-and-drain cycle for a video stream, interleaved by timestamp
 * with the optional audio stream. Output and StreamEnc release their FFmpeg objects in
 * destructors, so the many early returns need no cleanup.
 */
#include "datagen/media_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One sample (-1..1) of channel `ch` at frame `i`.
using SampleFn = std::function<double(int64_t i, int ch)>;

// Prints one line naming the file and the failed step, then returns false so callers can return
// its result directly.
bool Fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "media_writer: %s: %s\n", path.c_str(), what);
    return false;
}

// Returns the first of these formats, in order of preference, that the encoder lists. It returns
// NONE when the encoder lists none of them or has no list at all, which makes OpenAudio fail.
AVSampleFormat PickSampleFormat(const AVCodec* codec) {
    const AVSampleFormat wanted[] = {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT};
    for (AVSampleFormat w : wanted) {
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == w) return w;
        }
    }
    return AV_SAMPLE_FMT_NONE;
}

// Clamps v to -1..1 and, for 16-bit formats, scales it: 0.5 becomes lround(16383.5) = 16384 and -1
// becomes -32767. Interleaved formats keep all channels of sample i together in data[0] at i *
// channels + ch; planar formats use one plane per channel, data[ch][i]. Any other format writes
// nothing.
void PutSample(AVFrame* fr, AVSampleFormat fmt, int channels, int i, int ch, double v) {
    v = std::max(-1.0, std::min(1.0, v));
    const int16_t s = static_cast<int16_t>(std::lround(v * 32767.0));
    switch (fmt) {
    case AV_SAMPLE_FMT_S16: reinterpret_cast<int16_t*>(fr->data[0])[i * channels + ch] = s; break;
    case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(fr->data[ch])[i] = s; break;
    case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(fr->data[ch])[i] = static_cast<float>(v); break;
    case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(fr->data[0])[i * channels + ch] = static_cast<float>(v); break;
    default: break;
    }
}

// Owns the output context; the I/O handle is closed first, and only when avio_open got as far as
// setting it.
struct Output {
    AVFormatContext* oc = nullptr;
    ~Output() {
        if (!oc) return;
        if (oc->pb) avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
};

// Owns one encoder stream's context and its reusable frame and packet; the stream itself belongs
// to the format context.
struct StreamEnc {
    AVStream* st = nullptr;
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    int64_t next = 0;  // pts of the next frame, in the encoder's time base
    // Set once the encoder has been flushed; the write loops stop on it.
    bool done = false;
    ~StreamEnc() {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
};

// Pulls every packet the encoder has ready and hands it to the muxer. EAGAIN (wants more input)
// and EOF (fully flushed) both count as success; any other error fails. Timestamps are rescaled
// because the muxer may change the stream's time base when the header is written.
bool Drain(AVFormatContext* oc, StreamEnc& s) {
    for (;;) {
        const int rc = avcodec_receive_packet(s.ctx, s.pkt);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        av_packet_rescale_ts(s.pkt, s.ctx->time_base, s.st->time_base);
        s.pkt->stream_index = s.st->index;
        if (av_interleaved_write_frame(oc, s.pkt) < 0) return false;
    }
}

// Order matters here. Format, rate, layout, time base and the global-header flag must be set
// before avcodec_open2. The stream parameters are copied only after opening, when the encoder has
// filled in values such as its frame size.
bool OpenAudio(AVFormatContext* oc, StreamEnc& a, const AVCodec* codec, int rate, int channels) {
    a.st = avformat_new_stream(oc, nullptr);
    a.ctx = avcodec_alloc_context3(codec);
    if (!a.st || !a.ctx) return false;
    a.ctx->sample_fmt = PickSampleFormat(codec);
    if (a.ctx->sample_fmt == AV_SAMPLE_FMT_NONE) return false;
    a.ctx->sample_rate = rate;
    av_channel_layout_default(&a.ctx->ch_layout, channels);
    a.ctx->bit_rate = 128000;
    a.ctx->time_base = AVRational{1, rate};
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) a.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(a.ctx, codec, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(a.st->codecpar, a.ctx) < 0) return false;
    a.st->time_base = a.ctx->time_base;
    a.frame = av_frame_alloc();
    a.pkt = av_packet_alloc();
    if (!a.frame || !a.pkt) return false;
    a.frame->format = a.ctx->sample_fmt;
    a.frame->sample_rate = rate;
    av_channel_layout_copy(&a.frame->ch_layout, &a.ctx->ch_layout);
    // Each frame holds the encoder's fixed frame size, or 1152 samples when the encoder reports 0.
    a.frame->nb_samples = a.ctx->frame_size > 0 ? a.ctx->frame_size : 1152;
    // Allocates sample buffers for the format, layout and sample count set just above, so those
    // must come first.
    return av_frame_get_buffer(a.frame, 0) >= 0;
}

// Encodes the next audio frame (or flushes after `total` frames).
bool EncodeAudio(AVFormatContext* oc, StreamEnc& a, int64_t total, const SampleFn& fn) {
    // Once every sample has been sent, a null frame puts the encoder into draining mode, and done
    // ends the caller's loop after this final drain.
    if (a.next >= total) {
        avcodec_send_frame(a.ctx, nullptr);
        a.done = true;
        return Drain(oc, a);
    }
    if (av_frame_make_writable(a.frame) < 0) return false;
    const int channels = a.ctx->ch_layout.nb_channels;
    // The last frame is padded with silence. With total 44100 and 1152-sample frames, the 39th
    // frame starts at 43776, so its first 324 samples come from fn and the remaining 828 are 0.
    for (int i = 0; i < a.frame->nb_samples; ++i) {
        const int64_t at = a.next + i;
        for (int ch = 0; ch < channels; ++ch) {
            PutSample(a.frame, a.ctx->sample_fmt, channels, i, ch, at < total ? fn(at, ch) : 0.0);
        }
    }
    // pts counts samples, matching the 1/rate time base.
    a.frame->pts = a.next;
    a.next += a.frame->nb_samples;
    if (avcodec_send_frame(a.ctx, a.frame) < 0) return false;
    return Drain(oc, a);
}

// Prefers MP3 and falls back to MP2; returns null when neither encoder is built in.
const AVCodec* MusicEncoder() {
    if (const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_MP3)) return c;
    return avcodec_find_encoder(AV_CODEC_ID_MP2);
}

// Folders are created first with errors ignored; a failure then shows up when avio_open cannot
// create the file. The container format is named explicitly rather than guessed from the
// extension, so a ".mp3" path can hold MP2 and a ".dhp" path holds an MPEG program stream.
bool OpenFile(Output& out, const std::string& path, const char* format) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (avformat_alloc_output_context2(&out.oc, nullptr, format, path.c_str()) < 0 || !out.oc) return false;
    return avio_open(&out.oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
}

bool WriteMusic(const std::string& path, int rate, int channels, int64_t frames, const SampleFn& fn) {
    // Only FFmpeg's error messages reach stderr.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = MusicEncoder();
    if (!codec) return Fail(path, "no MP3 or MP2 encoder");
    Output out;
    if (!OpenFile(out, path, codec->id == AV_CODEC_ID_MP3 ? "mp3" : "mp2")) return Fail(path, "cannot create");
    StreamEnc a;
    if (!OpenAudio(out.oc, a, codec, rate, channels)) return Fail(path, "audio encoder refused the format");
    if (avformat_write_header(out.oc, nullptr) < 0) return Fail(path, "header");
    // Each call encodes one frame; the call past the last sample flushes the encoder and sets
    // done.
    while (!a.done) {
        if (!EncodeAudio(out.oc, a, frames, fn)) return Fail(path, "encoding");
    }
    if (av_write_trailer(out.oc) < 0) return Fail(path, "trailer");
    return true;
}

} // namespace

bool WriteToneMusic(const std::string& path, const ToneSpec& tone) {
    // Truncated to whole samples, so 1.0 s at 44100 Hz gives 44100 frames. w is the phase step per
    // sample, about 0.0627 radians for 440 Hz. Every channel gets the same sample.
    const int64_t frames = static_cast<int64_t>(tone.seconds * tone.sampleRate);
    const double w = 2.0 * kPi * tone.frequency / tone.sampleRate;
    return WriteMusic(path, tone.sampleRate, tone.channels, frames,
                      [&](int64_t i, int) { return tone.amplitude * std::sin(w * static_cast<double>(i)); });
}

bool WriteMelody(const std::string& path, const std::vector<Note>& notes, int sampleRate) {
    // starts[k] is the first sample of note k. Lengths truncate, so a 300 ms note at 44100 Hz is
    // 13230 samples.
    std::vector<int64_t> starts;
    int64_t total = 0;
    for (const Note& n : notes) {
        starts.push_back(total);
        total += static_cast<int64_t>(n.ms) * sampleRate / 1000;
    }
    // k only moves forward, which works because EncodeAudio asks for samples in increasing order,
    // both channels of one sample before the next. With no notes, total is 0 and the first call
    // flushes, so notes[k] is never read.
    size_t k = 0;
    return WriteMusic(path, sampleRate, 2, total, [&](int64_t i, int ch) {
        while (k + 1 < notes.size() && i >= starts[k + 1]) ++k;
        const Note& n = notes[k];
        // A rest (frequency 0 or less) gives silence.
        if (n.frequency <= 0) return 0.0;
        // t is seconds into the current note. The envelope below rises over the first 10 ms, falls
        // over the last 50 ms and decays by exp(-2t): at t = 0.005 s of a 300 ms note it is 0.5 *
        // 0.990 ≈ 0.495.
        const double t = static_cast<double>(i - starts[k]) / sampleRate;
        const double len = n.ms / 1000.0;
        // Soft attack and release so notes do not click.
        const double env = std::min({1.0, t / 0.01, (len - t) / 0.05}) * std::exp(-2.0 * t);
        // The fundamental plus its second harmonic at 0.3 of its level.
        const double base = std::sin(2.0 * kPi * n.frequency * t) + 0.3 * std::sin(4.0 * kPi * n.frequency * t);
        // With env at most 1 and base at most 1.3, the sample stays within ±0.455; the second
        // channel is 0.9 times the first.
        return 0.35 * std::max(0.0, env) * base * (ch == 0 ? 1.0 : 0.9);
    });
}

namespace {

// The clip's picture of frame n into the YUV 4:2:0 planes (BT.601, studio
// range); chroma from the top-left pixel of each 2 x 2 block.
void PaintFrame(AVFrame* f, const ClipSpec& clip, int64_t n) {
    for (int y = 0; y < clip.height; ++y)
        for (int x = 0; x < clip.width; ++x) {
            const uint32_t c = clip.picture(n, x, y);
            const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            // Luma runs from 16 for black to 235 for white (16 + 0.859 * 255 ≈ 235.0).
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(16.0 + 0.257 * r + 0.504 * g + 0.098 * b);
            // Chroma is written only at even x and even y, one value per 2 x 2 block; a grey pixel
            // gives 128 for both planes.
            if ((x | y) & 1) continue;
            f->data[1][(y / 2) * f->linesize[1] + x / 2] = static_cast<uint8_t>(128.0 - 0.148 * r - 0.291 * g + 0.439 * b);
            f->data[2][(y / 2) * f->linesize[2] + x / 2] = static_cast<uint8_t>(128.0 + 0.439 * r - 0.368 * g - 0.071 * b);
        }
}

} // namespace

bool WriteTestClip(const std::string& path, const ClipSpec& clip) {
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!vcodec) return Fail(path, "no MPEG-1 video encoder");
    Output out;
    if (!OpenFile(out, path, "mpeg")) return Fail(path, "cannot create");

    StreamEnc v;
    v.st = avformat_new_stream(out.oc, nullptr);
    v.ctx = avcodec_alloc_context3(vcodec);
    if (!v.st || !v.ctx) return Fail(path, "video stream");
    v.ctx->width = clip.width;
    v.ctx->height = clip.height;
    v.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    v.ctx->time_base = AVRational{1, clip.fps};
    v.ctx->framerate = AVRational{clip.fps, 1};
    v.ctx->gop_size = 12;
    v.ctx->max_b_frames = 0;
    v.ctx->bit_rate = 800000;
    if (avcodec_open2(v.ctx, vcodec, nullptr) < 0) return Fail(path, "video encoder");
    if (avcodec_parameters_from_context(v.st->codecpar, v.ctx) < 0) return Fail(path, "video parameters");
    v.st->time_base = v.ctx->time_base;
    v.frame = av_frame_alloc();
    v.pkt = av_packet_alloc();
    if (!v.frame || !v.pkt) return Fail(path, "memory");
    v.frame->format = v.ctx->pix_fmt;
    v.frame->width = clip.width;
    v.frame->height = clip.height;
    if (av_frame_get_buffer(v.frame, 0) < 0) return Fail(path, "memory");
    // 1.0 s at 25 fps gives 25 video frames; audio is counted separately, in 44100 Hz samples.
    const int64_t vframes = static_cast<int64_t>(clip.seconds * clip.fps);

    StreamEnc a;
    const int rate = 44100;
    const int64_t aframes = static_cast<int64_t>(clip.seconds * rate);
    if (clip.withAudio) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!acodec || !OpenAudio(out.oc, a, acodec, rate, 2)) return Fail(path, "audio encoder");
    } else {
        // Without audio the stream counts as finished, so the loop below only encodes video and
        // never touches the null audio context.
        a.done = true;
    }
    if (avformat_write_header(out.oc, nullptr) < 0) return Fail(path, "header");

    // Uses clip.sound when it is set, otherwise a 330 Hz tone at 0.4.
    const SampleFn tone = clip.sound ? SampleFn(clip.sound)
                                     : [&](int64_t i, int) { return 0.4 * std::sin(2.0 * kPi * 330.0 * i / rate); };
    while (!v.done || !a.done) {
        // Encodes whichever stream's next timestamp is earlier, with ties going to video. For
        // example, video frame 3 is at 0.12 s and audio sample 4608 at about 0.104 s, so audio
        // goes first. a.done is tested first, so a missing audio context is never read.
        const bool videoFirst =
            a.done || (!v.done && av_compare_ts(v.next, v.ctx->time_base, a.next, a.ctx->time_base) <= 0);
        if (videoFirst) {
            // Flushes video the same way EncodeAudio flushes audio.
            if (v.next >= vframes) {
                avcodec_send_frame(v.ctx, nullptr);
                v.done = true;
                if (!Drain(out.oc, v)) return Fail(path, "video encoding");
                continue;
            }
            // The encoder may still reference the frame's buffers from the last send; this gives
            // the frame its own buffers before painting.
            if (av_frame_make_writable(v.frame) < 0) return Fail(path, "memory");
            if (clip.picture) {
                PaintFrame(v.frame, clip, v.next);
            } else {
                // A bright bar sweeping over a colour that changes every frame.
                const int bar = static_cast<int>(v.next * 7 % clip.width);
                for (int y = 0; y < clip.height; ++y) {
                    uint8_t* row = v.frame->data[0] + y * v.frame->linesize[0];
                    for (int x = 0; x < clip.width; ++x) row[x] = (x >= bar && x < bar + 16) ? 235 : 90;
                }
                for (int y = 0; y < clip.height / 2; ++y) {
                    for (int x = 0; x < clip.width / 2; ++x) {
                        // U steps by 5 a frame through 64..191; V stays at 160.
                        v.frame->data[1][y * v.frame->linesize[1] + x] = static_cast<uint8_t>(64 + v.next * 5 % 128);
                        v.frame->data[2][y * v.frame->linesize[2] + x] = 160;
                    }
                }
            }
            // pts is the frame number, in the 1/fps time base.
            v.frame->pts = v.next++;
            if (avcodec_send_frame(v.ctx, v.frame) < 0 || !Drain(out.oc, v)) return Fail(path, "video encoding");
        } else if (!EncodeAudio(out.oc, a, aframes, tone)) {
            return Fail(path, "audio encoding");
        }
    }
    if (av_write_trailer(out.oc) < 0) return Fail(path, "trailer");
    return true;
}

bool WriteDemoMusic(const std::string& folder) {
    std::string base = folder;
    // A '/' is added unless the folder is empty or already ends in one; an empty folder gives
    // paths relative to the working folder.
    if (!base.empty() && base.back() != '/') base += '/';
    // A short rising and falling phrase in A minor, played twice.
    const std::vector<Note> phrase = {{440, 300}, {523, 300}, {659, 300}, {880, 600}, {784, 300},
                                      {659, 300}, {587, 300}, {523, 600}, {0, 200},   {494, 300},
                                      {523, 300}, {587, 300}, {440, 900}, {0, 300}};
    // The title tune plays the phrase twice.
    std::vector<Note> tune = phrase;
    tune.insert(tune.end(), phrase.begin(), phrase.end());
    // The town's tune: an easy pentatonic walk in C; the field's: slow, low
    // and sparse.
    const std::vector<Note> meadow = {{523, 400}, {587, 400}, {659, 800}, {784, 400}, {659, 400}, {587, 800},
                                      {523, 400}, {440, 400}, {392, 800}, {0, 400},   {440, 400}, {523, 400},
                                      {587, 400}, {659, 400}, {587, 800}, {523, 1200}, {0, 800}};
    const std::vector<Note> quiet = {{220, 1200}, {0, 400}, {262, 1200}, {0, 400}, {196, 1600}, {0, 600},
                                     {220, 1200}, {0, 400}, {165, 2000}, {0, 1200}};
    // Stops at the first melody that fails; the later files are not written.
    return WriteMelody(base + "yy/25_HERO.mp3", tune) && WriteMelody(base + "yy/Meadow.mp3", meadow) &&
           WriteMelody(base + "yy/Quiet.mp3", quiet);
}

bool WriteDemoIntro(const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    ClipSpec clip;
    clip.width = 640;
    clip.height = 480;
    clip.seconds = 0.8;
    // 0.8 s at the default 25 fps gives 20 frames, so t below runs from 0 at frame 0 to 1 at frame
    // 19.
    const int64_t frames = static_cast<int64_t>(clip.seconds * clip.fps);
    clip.picture = [frames](int64_t n, int x, int y) -> uint32_t {
        const double t = static_cast<double>(n) / static_cast<double>(frames - 1);  // 0..1
        // Out of the dark and back towards it at the end.
        const double light = std::min(1.0, std::min(t / 0.35, (1.0 - t) / 0.2 + 0.3));
        // The sun climbs from y = 330 to y = 210 over the clip.
        const double sunY = 330.0 - 120.0 * t;
        // Two ridges, the far one paler.
        const double near = 380.0 + 30.0 * std::sin(x / 90.0) + 12.0 * std::sin(x / 23.0 + 1.0);
        const double far = 330.0 + 40.0 * std::sin(x / 140.0 + 2.0);
        double r, g, b;
        // Pixels at or below the near ridge line are ground, those between the ridges are far
        // hills, and those above both are sky.
        if (y >= near) {
            r = 30, g = 52, b = 30;
        } else if (y >= far) {
            r = 70, g = 88, b = 96;
        } else {
            const double h = static_cast<double>(y) / 330.0;  // sky: deep blue above, gold near the hills
            r = 40 + 200 * h;
            g = 50 + 120 * h;
            b = 110 - 40 * h;
            const double dx = x - 320.0, dy = y - sunY;
            const double d = std::sqrt(dx * dx + dy * dy);
            // A solid disc of radius 36. Out to 90 the sky is blended towards gold, with k falling
            // from 0.6 at d = 36 to 0 at d = 90.
            if (d < 36.0) r = 255, g = 226, b = 140;
            else if (d < 90.0) {
                const double k = (90.0 - d) / 54.0 * 0.6;
                r += (255 - r) * k, g += (200 - g) * k, b += (120 - b) * k;
            }
        }
        // Each channel is scaled by light, clamped to 0..255 and packed as 0xRRGGBB.
        const auto ch = [light](double v) { return static_cast<uint32_t>(std::clamp(v * light, 0.0, 255.0)); };
        return ch(r) << 16 | ch(g) << 8 | ch(b);
    };
    // A soft open fifth swelling in.
    clip.sound = [](int64_t i, int) {
        // Samples are counted at 44100 Hz, the rate WriteTestClip uses for audio.
        const double t = static_cast<double>(i) / 44100.0;
        // Rises over 0.3 s, then decays; the two sines keep the sample within ±0.5.
        const double env = std::min(1.0, t / 0.3) * std::exp(-1.5 * t);
        return 0.25 * env * (std::sin(2.0 * kPi * 262.0 * t) + std::sin(2.0 * kPi * 392.0 * t));
    };
    // The ".dhp" name holds an MPEG program stream, because OpenFile names the format explicitly.
    return WriteTestClip(base + "dhp/begin.dhp", clip);
}

} // namespace datagen
