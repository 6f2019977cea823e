// The test support itself: the X window dump reader, golden regions, the
// random-input generator and the sound device of the programs tests start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/audio.h"
#include "platform/fs.h"
#include "platform/timeline.h"
#include "support/child.h"
#include "support/image_check.h"
#include "support/kept.h"
#include "support/play.h"
#include "support/process.h"
#include "support/random_input.h"
#include "support/run_program.h"
#include "support/test_env.h"
#include "support/xdisplay.h"

namespace {

// Appends `v` as four bytes, most significant first, as every xwd header field is stored;
// 0x01020304 becomes 01 02 03 04.
void Be32(std::string& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xFF));
}

// A 2 x 2 dump as xwd writes it: big-endian header, a window name, two
// colour entries, then rows padded to `bytesPerLine`.
std::string Xwd(uint32_t bpp, uint32_t byteOrder, uint32_t rmask, uint32_t gmask, uint32_t bmask,
                const std::vector<uint32_t>& pixels) {
    const std::string name = "root";
    // Four spare bytes past the two pixels, so the reader must step rows by this field rather than
    // by width times bytes per pixel: 32 bpp gives 12, 24 gives 10, 16 gives 8.
    const uint32_t bytesPerLine = 2 * bpp / 8 + 4;
    std::string b;
    // The 25 fields of the xwd header in order: header size (100 fixed bytes plus the name and its
    // terminator), version 7, ZPixmap (2), depth, width and height 2, byte order, bitmap unit,
    // pad, bits per pixel, bytes per line, visual class 4 (TrueColor), the three masks, bits per
    // RGB, colormap entries, two colours, then the window geometry.
    const uint32_t header[25] = {100 + static_cast<uint32_t>(name.size()) + 1, 7, 2, 24, 2, 2, 0, byteOrder, 32, 0,
                                 32, bpp, bytesPerLine, 4, rmask, gmask, bmask, 8, 256, 2, 2, 2, 0, 0, 0};
    for (uint32_t v : header) Be32(b, v);
    b += name;
    b.push_back('\0');
    // Two colour entries of 12 bytes each, matching the colour count in field 19, so the pixel
    // data starts right after them.
    b.append(2 * 12, '\x55');
    for (int y = 0; y < 2; ++y) {
        std::string row;
        for (int x = 0; x < 2; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y * 2 + x)];
            for (uint32_t i = 0; i < bpp / 8; ++i) {
                // Byte order 0 writes the low byte first, 1 the high byte first; 0x123456 at 24
                // bpp with order 0 becomes 56 34 12.
                const uint32_t shift = byteOrder == 0 ? 8 * i : 8 * (bpp / 8 - 1 - i);
                row.push_back(static_cast<char>((p >> shift) & 0xFF));
            }
        }
        // Pads each row with zeros up to `bytesPerLine`.
        row.resize(bytesPerLine, '\0');
        b += row;
    }
    return b;
}

TEST(XwdReader, ReadsTrueColourDumpsOfEachLayout) {
    const struct {
        uint32_t bpp, order, r, g, b;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {32, 0, 0xFF0000, 0x00FF00, 0x0000FF, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}},
        {32, 1, 0xFF0000, 0x00FF00, 0x0000FF, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}},
        {24, 0, 0xFF0000, 0x00FF00, 0x0000FF, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}},
        {16, 0, 0xF800, 0x07E0, 0x001F, {0xF800, 0x07E0, 0x001F, 0x0000}},
    };
    for (const auto& c : cases) {
        // Tags each case by bits per pixel and byte order: 320, 321, 240 and 160.
        SCOPED_TRACE(c.bpp * 10 + c.order);
        vtest::RgbImage img;
        std::string why;
        ASSERT_TRUE(vtest::ReadXwd(Xwd(c.bpp, c.order, c.r, c.g, c.b, c.pixels), &img, &why)) << why;
        ASSERT_EQ(img.width, 2);
        ASSERT_EQ(img.height, 2);
        EXPECT_TRUE(vtest::PixelNear(img, 0, 0, {255, 0, 0}, 0));
        EXPECT_TRUE(vtest::PixelNear(img, 1, 0, {0, 255, 0}, 0));
        EXPECT_TRUE(vtest::PixelNear(img, 0, 1, {0, 0, 255}, 0));
        // The 16-bit case stores 0 at (1, 1), so only the three pure colours are compared; their
        // full 5- or 6-bit fields must come back as exactly 255.
        if (c.bpp != 16) {
            EXPECT_TRUE(vtest::PixelNear(img, 1, 1, {0x12, 0x34, 0x56}, 0));
        }
    }
}

TEST(XwdReader, RefusesDamagedDumps) {
    const std::string good = Xwd(32, 0, 0xFF0000, 0xFF00, 0xFF, {1, 2, 3, 4});
    // One byte short of the fixed 100-byte header, and one byte short of the last row.
    std::vector<std::string> bad = {good.substr(0, 99), good.substr(0, good.size() - 1)};
    auto patched = [&](size_t field, uint32_t v) {
        std::string b = good;
        // Overwrites header field `field` with `v`, big-endian, in a copy of the good dump.
        for (int i = 0; i < 4; ++i) b[field * 4 + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
        bad.push_back(b);
    };
    patched(1, 6);            // version
    patched(2, 1);            // XYPixmap
    patched(11, 8);           // 8 bits per pixel
    // Four bytes per line cannot hold two 4-byte pixels.
    patched(12, 4);           // lines shorter than the pixels
    patched(13, 3);           // PseudoColor
    // That many 12-byte colour entries run far past the end of the data.
    patched(19, 0x10000000);  // colour entries past the end
    patched(4, 0);            // no width
    patched(0, 0xFFFFFFF0);   // header past the end
    for (size_t i = 0; i < bad.size(); ++i) {
        vtest::RgbImage img;
        std::string why;
        EXPECT_FALSE(vtest::ReadXwd(bad[i], &img, &why)) << i;
        // Each refusal explains itself with a message that starts with "xwd: ".
        EXPECT_EQ(why.rfind("xwd: ", 0), 0u) << i;
    }
}

// Packed RGB, row-major, three bytes per pixel, every pixel `c`.
vtest::RgbImage Solid(int w, int h, vtest::Rgb c) {
    vtest::RgbImage img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) {
        img.rgb.push_back(static_cast<uint8_t>(c.r));
        img.rgb.push_back(static_cast<uint8_t>(c.g));
        img.rgb.push_back(static_cast<uint8_t>(c.b));
    }
    return img;
}

class Golden : public vtest::TempDirTest {
protected:
    void SetUp() override {
        vtest::TempDirTest::SetUp();
        // Golden pictures and failure outputs go to the temporary folder, and update mode starts
        // off, so a variable left over from the caller cannot write goldens.
        vtest::SetGoldenDirsForTest(Dir() + "golden", Dir() + "out");
        unsetenv("VANTREL_UPDATE_GOLDEN");
    }
    void TearDown() override {
        unsetenv("VANTREL_UPDATE_GOLDEN");
        vtest::SetGoldenDirsForTest("", "");
        vtest::TempDirTest::TearDown();
    }
};

TEST_F(Golden, UpdateWritesThenCompareAllowsToleranceAndCountWritingTheDiffOnFailure) {
    vtest::RgbImage frame = Solid(40, 30, {100, 100, 100});
    // Without a golden picture the compare fails and still writes what it saw as box.actual.png.
    EXPECT_FALSE(vtest::MatchesGolden(frame, 5, 5, 10, 10, "box")) << "no golden picture yet";
    EXPECT_TRUE(plat::PathExists(Dir() + "out/box.actual.png"));
    // In update mode the 10 x 10 region at (5, 5) is written as the golden and the compare passes.
    setenv("VANTREL_UPDATE_GOLDEN", "1", 1);
    EXPECT_TRUE(vtest::MatchesGolden(frame, 5, 5, 10, 10, "box"));
    unsetenv("VANTREL_UPDATE_GOLDEN");
    vtest::RgbImage golden;
    ASSERT_TRUE(golden.Load(Dir() + "golden/box.png"));
    EXPECT_EQ(golden.width, 10);

    // Outside the region nothing counts; inside, small shifts pass the
    // channel tolerance and two far-off pixels pass a count of two.
    frame.rgb[0] = 0;
    // Pixel (6, 6), at (1, 1) in the region, is 4 off in red: a tolerance of 4 passes and 3 fails;
    // byte 0 at (0, 0) lies outside the region and never counts.
    frame.rgb[(6 * 40 + 6) * 3] = 104;
    EXPECT_TRUE(vtest::MatchesGolden(frame, 5, 5, 10, 10, "box", {4, 0}));
    EXPECT_FALSE(vtest::MatchesGolden(frame, 5, 5, 10, 10, "box", {3, 0}));
    // Pixels (7, 7) and (8, 8), region (2, 2) and (3, 3), now differ far beyond the tolerance: a
    // count of 2 allows both, a count of 1 does not.
    frame.rgb[(7 * 40 + 7) * 3 + 2] = 255;
    frame.rgb[(8 * 40 + 8) * 3 + 1] = 0;
    EXPECT_TRUE(vtest::MatchesGolden(frame, 5, 5, 10, 10, "box", {4, 2}));
    EXPECT_FALSE(vtest::MatchesGolden(frame, 5, 5, 10, 10, "box", {4, 1}));
    vtest::RgbImage diff;
    ASSERT_TRUE(diff.Load(Dir() + "out/box.diff.png"));
    // The diff picture is in region coordinates and marks only the pixels past the tolerance, not
    // the one at (1, 1) that was within it.
    EXPECT_TRUE(vtest::PixelNear(diff, 2, 2, {255, 0, 0}, 0));
    EXPECT_TRUE(vtest::PixelNear(diff, 3, 3, {255, 0, 0}, 0));
    EXPECT_FALSE(vtest::PixelNear(diff, 1, 1, {255, 0, 0}, 0));

    // A 12 x 12 region against the 10 x 10 golden fails on size alone.
    EXPECT_FALSE(vtest::MatchesGolden(frame, 0, 0, 12, 12, "box")) << "another size";
    // x 35 plus width 10 runs past the 40-pixel frame.
    EXPECT_FALSE(vtest::MatchesGolden(frame, 35, 0, 10, 10, "box")) << "outside the picture";
    EXPECT_FALSE(vtest::MatchesGolden(Solid(400, 300, {}), 0, 0, 321, 10, "big")) << "over 320 x 240";
}

TEST(RandomInput, SameSeedSameLinesAllReadableAndNearTheScreen) {
    vtest::RandomInputOptions o;
    o.seed = 5;
    o.startMs = 1000;
    o.durationMs = 30000;
    const std::string a = vtest::RandomInputTimeline(o);
    // The same seed must give the same text; another seed must give different text.
    EXPECT_EQ(a, vtest::RandomInputTimeline(o));
    o.seed = 6;
    EXPECT_NE(a, vtest::RandomInputTimeline(o));
    plat::Timeline t;
    std::string err;
    ASSERT_TRUE(plat::ParseTimeline(a, &t, &err)) << err;
    // Thirty seconds should give well over 150 events, none before `startMs`, and never a Close,
    // which would end the game.
    ASSERT_GT(t.events.size(), 150u);
    std::map<plat::TimelineEvent::Kind, int> kinds;
    int outside = 0;
    for (const plat::TimelineEvent& e : t.events) {
        ++kinds[e.kind];
        EXPECT_NE(e.kind, plat::TimelineEvent::Kind::Close);
        EXPECT_GE(e.timeMs, 1000u);
        if (e.kind == plat::TimelineEvent::Kind::Move && e.hasPos) {
            if (e.a < 0 || e.b < 0 || e.a >= 640 || e.b >= 480) ++outside;
        }
    }
    using K = plat::TimelineEvent::Kind;
    for (K k : {K::Move, K::LDown, K::LUp, K::RDown, K::RUp, K::Key, K::KeyDown, K::KeyUp, K::Text, K::Activate})
        EXPECT_GT(kinds[k], 0) << static_cast<int>(k);
    // Some moves must fall off the 640 x 480 frame, so the game also sees the pointer leave it.
    EXPECT_GT(outside, 0);
}

// A run kept in one state: every press and every point of a drag inside the
// allowed area and off the forbidden one, no skipped key, no right click;
// with presses off, none at all.
TEST(RandomInput, FiltersKeepPressesInTheirAreaAndLeaveKeysOut) {
    using K = plat::TimelineEvent::Kind;
    vtest::RandomInputOptions o;
    o.seed = 9;
    o.startMs = 500;
    o.durationMs = 60000;
    // Rectangles as x, y, width, height: presses must land in [100, 300) x [100, 200) and stay out
    // of [150, 190) x [120, 160), as the checks below spell out.
    o.pressIn = {{100, 100, 200, 100}};
    o.pressOut = {{150, 120, 40, 40}};
    o.skipKeys = {"esc", "enter", "shift"};
    o.rightClicks = false;
    plat::Timeline t;
    std::string err;
    ASSERT_TRUE(plat::ParseTimeline(vtest::RandomInputTimeline(o), &t, &err)) << err;
    std::map<K, int> kinds;
    int pressed = 0, leftDown = 0;
    for (const plat::TimelineEvent& e : t.events) {
        ++kinds[e.kind];
        // Tracks whether the left button is held, so moves during a drag are held to the same area
        // as presses.
        if (e.kind == K::LDown) leftDown = 1;
        if (e.kind == K::LUp) leftDown = 0;
        // Presses, releases and the moves while the button is down.
        if (e.kind == K::LDown || e.kind == K::LUp || (e.kind == K::Move && leftDown)) {
            ASSERT_TRUE(e.hasPos) << plat::FormatTimelineEvent(e);
            const bool in = e.a >= 100 && e.a < 300 && e.b >= 100 && e.b < 200;
            const bool out = e.a >= 150 && e.a < 190 && e.b >= 120 && e.b < 160;
            EXPECT_TRUE(in && !out) << plat::FormatTimelineEvent(e) << " at " << e.timeMs;
            ++pressed;
        }
        if (e.kind == K::Key || e.kind == K::KeyDown || e.kind == K::KeyUp) {
            const std::string name = plat::KeyName(e.a);
            EXPECT_TRUE(name != "esc" && name != "enter" && name != "shift") << name;
        }
    }
    EXPECT_GT(pressed, 50);
    EXPECT_EQ(kinds[K::RDown], 0);
    // Key ups are not required here; no right press may appear once right clicks are off.
    for (K k : {K::Move, K::Key, K::KeyDown, K::Text, K::Activate}) EXPECT_GT(kinds[k], 0) << static_cast<int>(k);

    o.pressIn.clear();
    o.pressOut.clear();
    // With presses off, neither button goes down at all, whatever the areas.
    o.presses = false;
    ASSERT_TRUE(plat::ParseTimeline(vtest::RandomInputTimeline(o), &t, &err)) << err;
    for (const plat::TimelineEvent& e : t.events)
        EXPECT_TRUE(e.kind != K::LDown && e.kind != K::RDown) << plat::FormatTimelineEvent(e);
}

// The device the game's own choice opens in a child body's process.
VT_CHILD_BODY(OpensTheGamesSoundDevice) {
    // An empty factory leaves the choice of device to the game itself.
    plat::SetAudioDeviceFactory({});
    const auto dev = plat::OpenAudioDevice();
    // Reports the opened device's name, or "none" when nothing opened.
    return {dev ? dev->Name() : "none"};
}

// A caller's environment that names a real sound device (here a driver that
// does not exist, so nothing is opened: the game would say on stderr that it
// has no sound) does not reach a program a test starts, whichever way it
// starts it; a device the test names itself does.
class ProgramSound : public vtest::TempDirTest {};

TEST_F(ProgramSound, EveryWayOfStartingAProgramGivesTheSilentDevice) {
    // The test's own environment names a missing SDL driver and a real device, as a caller's
    // might.
    const vtest::KeptEnv caller{{"SDL_AUDIODRIVER", "vantrel-no-such-driver"}, {"VANTREL_AUDIO", "device"}};
    const std::string noSound = "no sound device";
    const std::string game = Dir() + "game/";
    std::string error;
    ASSERT_TRUE(vtest::WriteDemoFolder(game, &error)) << error;
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, game, "step 2\nlimit 60000\nat 500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Had the caller's driver reached the game, it would have reported having no sound device.
    EXPECT_EQ(run.err.find(noSound), std::string::npos) << run.err;

    // The second way: the program run directly with its own variables, stderr kept in err.txt.
    const int rc = vtest::RunProgram(VANTREL_EXE, {"VANTREL_HOME=" + game, "VANTREL_SCRIPT=" + game + "play-script.txt"},
                                     Dir() + "err.txt");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadFile(Dir() + "err.txt").find(noSound), std::string::npos) << ReadFile(Dir() + "err.txt");

    const vtest::ChildResult child = vtest::RunChildBody("OpensTheGamesSoundDevice", vtest::kHangGuardMs);
    EXPECT_EQ(child.failure, "");
    // The child reports the device "null", so the caller's choice did not reach it.
    EXPECT_EQ(child.lines, std::vector<std::string>{"null"});

    // A variable the test names itself is kept, exactly once, next to the silent device.
    const std::vector<std::string> own = vtest::ChildEnvironment({"SDL_AUDIODRIVER=alsa"});
    const auto count = [&](const std::string& s) { return std::count(own.begin(), own.end(), s); };
    EXPECT_EQ(count("SDL_AUDIODRIVER=alsa"), 1);
    EXPECT_EQ(count("VANTREL_AUDIO=null"), 1);
    // Only one SDL_AUDIODRIVER entry survives, so the caller's value was replaced rather than
    // duplicated.
    EXPECT_EQ(std::count_if(own.begin(), own.end(), [](const std::string& s) { return s.rfind("SDL_AUDIODRIVER=", 0) == 0; }),
              1);
}

} // namespace
