#pragma once
// Music and movie files made at run time with FFmpeg's encoders: a tone or a
// short melody as MP3 (MP2 when no MP3 encoder is built in; players probe
// the content, so the ".mp3" name still works), and a short MPEG-1 clip
// with optional MP2 sound in an MPEG program stream.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct ToneSpec {
    double seconds = 1.0;
    int frequency = 440;  // Hz
    int sampleRate = 44100;
    int channels = 2;
    double amplitude = 0.5;  // of full scale
};

struct Note {
    int frequency;  // Hz, 0 for a rest
    int ms;
};

struct ClipSpec {
    int width = 160;
    int height = 120;
    int fps = 25;
    double seconds = 1.0;
    bool withAudio = true;
    // The picture: 0xRRGGBB of pixel (x, y) in frame n; none: a bar
    // sweeping over a colour that changes every frame.
    std::function<uint32_t(int64_t frame, int x, int y)> picture;
    // The sound: a sample (-1..1) of channel ch at sample i (44100 Hz);
    // none: a 330 Hz tone.
    std::function<double(int64_t i, int ch)> sound;
};

// Native paths; folders are created. False (with a line on stderr) when an
// encoder or the file fails.
bool WriteToneMusic(const std::string& nativePath, const ToneSpec& tone);
bool WriteMelody(const std::string& nativePath, const std::vector<Note>& notes, int sampleRate = 44100);
bool WriteTestClip(const std::string& nativePath, const ClipSpec& clip);

// The demo's music in the program folder: the title tune under the name
// the title screen plays, "yy/25_HERO.mp3", and the scenes' tunes their
// "ScnSoundMdl.txt" rows name, "yy/Meadow.mp3" and "yy/Quiet.mp3".
bool WriteDemoMusic(const std::string& nativeProgramFolder);
// The intro movie a first title plays, "dhp/begin.dhp": a sun rising over
// the hills at dawn, kept under a second (Escape skips it anyway).
bool WriteDemoIntro(const std::string& nativeProgramFolder);

} // namespace datagen
