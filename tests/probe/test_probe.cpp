// capsprobe: the version ladder, the capability file and the program itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ini_file.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "probe/probe.h"
#include "support/process.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The checks in ladder order; a fake fails the one it is told to.
enum Check {
    kNone = 0,
    kDisplayInit,
    // The checks from kDisplayInit on are numbered 1 to 15 in the order the ladder calls them, so
    // the test can expect called[i] == Check(i + 1) and a call count equal to the failing check's
    // number. kNone matches no step, so a fake left at kNone passes every check.
    kDisplayDriver,
    kDisplayPresent,
    kDisplayMode,
    kInputInit,
    kInputEvents,
    kRendererWindow,
    kRendererCreate,
    kRendererInfo,
    kRendererTexture,
    kAudioInit,
    kRenderDrivers,
    kReadCaps,
    kEffectRasteriser,
    kTextConverter,
};

// Keeps count of what is held so a test can see that every way out of the
// ladder gives it back.
class FakeBackend final : public CProbeBackend {
public:
    Check failAt = kNone;
    // Handed out by ReadCaps when it succeeds; the fourth value is video memory in bytes, here
    // 256u << 20 = 268435456.
    ProbeCaps caps{true, true, false, 256u << 20};
    // Each step, ReadCaps included, appends its check before deciding to fail, so the failing
    // check is the last entry.
    std::vector<Check> called;
    // Raised only by a successful init and lowered by the matching Quit, so 0 means balanced and a
    // Quit without an init goes negative.
    int displayHeld = 0, inputHeld = 0, audioHeld = 0;
    // Set from each step's own result and cleared together by RendererRelease.
    bool window = false, renderer = false, texture = false;
    bool orderBroken = false;  // a renderer step ran without the one before it

    bool DisplayInit() override { return Step(kDisplayInit, &displayHeld); }
    bool DisplayDriver() override { return Step(kDisplayDriver); }
    bool DisplayPresent() override { return Step(kDisplayPresent); }
    bool DisplayMode() override { return Step(kDisplayMode); }
    void DisplayQuit() override { --displayHeld; }
    bool InputInit() override { return Step(kInputInit, &inputHeld); }
    bool InputEvents() override { return Step(kInputEvents); }
    void InputQuit() override { --inputHeld; }
    // The assignment keeps the step's result so the next renderer steps can see whether it ran and
    // passed.
    bool RendererWindow() override { return window = Step(kRendererWindow); }
    bool RendererCreate() override {
        // Once set, orderBroken stays true for the rest of the run because of the |=.
        orderBroken |= !window;
        return renderer = Step(kRendererCreate);
    }
    bool RendererInfo() override {
        orderBroken |= !renderer;
        return Step(kRendererInfo);
    }
    bool RendererTexture() override {
        orderBroken |= !renderer;
        return texture = Step(kRendererTexture);
    }
    void RendererRelease() override { window = renderer = texture = false; }
    bool AudioInit() override { return Step(kAudioInit, &audioHeld); }
    void AudioQuit() override { --audioHeld; }
    bool RenderDrivers() override { return Step(kRenderDrivers); }
    bool ReadCaps(ProbeCaps* out) override {
        // Like the real one, the query needs the display backend.
        called.push_back(kReadCaps);
        if (failAt == kReadCaps || failAt == kDisplayInit) return false;
        *out = caps;
        return true;
    }
    bool EffectRasteriser() override { return Step(kEffectRasteriser); }
    bool TextConverter() override { return Step(kTextConverter); }

    bool AllReleased() const {
        return displayHeld == 0 && inputHeld == 0 && audioHeld == 0 && !window && !renderer && !texture;
    }

private:
    // The call is recorded before the check against failAt, and the held counter moves only on
    // success, so a failed init needs no Quit.
    bool Step(Check c, int* held = nullptr) {
        called.push_back(c);
        if (c == failAt) return false;
        if (held) ++*held;
        return true;
    }
};

struct LadderCase {
    Check missing;
    uint32_t version;
    const char* line;  // debugger output, null for none
};

// The version each failing check leaves; kNone means all pass and gives 0x801. The values do not
// rise in row order: a failed window or surface step gives 0 although the input rows before it
// give 0x200.
const LadderCase kLadder[] = {
    {kNone, 0x801, nullptr},
    {kDisplayInit, 0, "Couldn't LoadLibrary DDraw\r\n"},
    {kDisplayDriver, 0, "Couldn't GetProcAddress DirectDrawCreate\r\n"},
    {kDisplayPresent, 0, "Couldn't create DDraw\r\n"},
    {kDisplayMode, 0x100, "Couldn't QI DDraw2\r\n"},
    {kInputInit, 0x200, "Couldn't LoadLibrary DInput\r\n"},
    {kInputEvents, 0x200, "Couldn't GetProcAddress DInputCreate\r\n"},
    {kRendererWindow, 0, "Couldn't Set coop level\r\n"},
    {kRendererCreate, 0, "Couldn't CreateSurface\r\n"},
    {kRendererInfo, 0x300, "Couldn't QI DDS3\r\n"},
    {kRendererTexture, 0x500, "Couldn't QI DDS4\r\n"},
    {kAudioInit, 0x600, "Couldn't create CLSID_DirectMusic\r\n"},
    {kRenderDrivers, 0x601, "Couldn't GetProcAddress DirectDrawCreateEx\r\n"},
    {kReadCaps, 0x601, "Couldn't DirectDrawCreateEx\r\n"},
    {kEffectRasteriser, 0x700, "Couldn't LoadLibrary D3D8.DLL\r\n"},
    {kTextConverter, 0x800, "Couldn't LoadLibrary dpnhpast.dll\r\n"},
};

TEST(ProbeLadder, EachMissingComponentStopsTheLadderAtItsVersion) {
    for (const LadderCase& c : kLadder) {
        SCOPED_TRACE(testing::Message() << "missing check " << int(c.missing));
        FakeBackend fake;
        fake.failAt = c.missing;
        // Cleared for each case so the comparison below sees only this run's debugger lines.
        plat::ClearDebugCapture();

        EXPECT_EQ(GetDXVersion(fake), c.version);

        std::vector<std::string> expected;
        if (c.line) expected.push_back(c.line);
        EXPECT_EQ(plat::DebugCaptured(), expected);
        EXPECT_TRUE(fake.AllReleased());
        EXPECT_FALSE(fake.orderBroken);
        // Nothing after the failing check was tried, everything before it was.
        const Check last = c.missing == kNone ? kTextConverter : c.missing;
        // ASSERT returns from the whole test, so a wrong count also skips the remaining ladder
        // cases.
        ASSERT_EQ(fake.called.size(), size_t(last));
        for (size_t i = 0; i < fake.called.size(); ++i) EXPECT_EQ(fake.called[i], Check(i + 1));
    }
}

TEST(ProbeLadder, VersionTextIsMajorPointMinor) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0x000, "0.0"}, {0x100, "1.0"}, {0x500, "5.0"}, {0x601, "6.1"}, {0x700, "7.0"}, {0x801, "8.1"},
    };
    // The high byte is the major number and the low byte the minor, so 0x601 becomes "6.1".
    for (const auto& [version, text] : cases) EXPECT_EQ(FormatDXVersion(version), text);
}

// Reads the file the way the game does: the five keys in order.
struct CapsFile {
    // Each field stays -1 until its key is read.
    int func3d = -1, videoMemory = -1, zoom = -1, alpha = -1;
    std::string version;
};

std::optional<CapsFile> ReadCapsFile(const std::string& path) {
    CIniFile ini;
    if (!ini.OpenFileRead(path.c_str())) return std::nullopt;
    CapsFile f;
    char buf[64];
    // The || chain reads the keys in file order and stops at the first one missing, and any
    // failure makes the whole result empty.
    if (!ini.ReadInt("3dFunc", &f.func3d) || !ini.ReadInt("VedioMemory", &f.videoMemory) ||
        !ini.ReadInt("ZoomCap", &f.zoom) || !ini.ReadInt("AlphaCap", &f.alpha) ||
        !ini.ReadLine("DXVersion", buf, sizeof buf))
        return std::nullopt;
    f.version = buf;
    return f;
}

class ProbeFile : public vtest::TempDirTest {
protected:
    // Dir() is joined directly to the name, so it ends in a separator.
    std::string CapsPath() const { return Dir() + "DisplayCapability.INI"; }
};

TEST_F(ProbeFile, WritesTheFiveKeysInOrderBesideTheProgram) {
    FakeBackend fake;
    fake.caps = {true, true, false, 128u << 20, true};
    std::string why;
    ASSERT_EQ(RunCapsProbe(fake, &why), 0) << why;

    // CRLF lines in this order; 128u << 20 is written out as 134217728.
    EXPECT_EQ(ReadFile(CapsPath()),
              "3dFunc=1\r\nVedioMemory=134217728\r\nZoomCap=1\r\nAlphaCap=1\r\nDXVersion=8.1\r\n");
    auto f = ReadCapsFile(CapsPath());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->func3d, 1);
    EXPECT_EQ(f->videoMemory, 134217728);
    EXPECT_EQ(f->zoom, 1);
    EXPECT_EQ(f->alpha, 1);
    EXPECT_EQ(f->version, "8.1");
    // The version must also read as a number, the way atof would take it.
    EXPECT_FLOAT_EQ(float(std::atof(f->version.c_str())), 8.1f);
    EXPECT_TRUE(fake.AllReleased());
    // No temporary file is left beside the result after a successful run.
    EXPECT_FALSE(fs::exists(CapsPath() + ".tmp"));
    EXPECT_TRUE(plat::RecordedMessageBoxes().empty());
}

TEST_F(ProbeFile, AMissingComponentStillWritesWhatWasFound) {
    struct Case {
        Check missing;
        const char* version;
        bool capsRead;
    };
    const Case cases[] = {
        {kDisplayInit, "0.0", false},     // no display: nothing measured
        {kAudioInit, "6.0", true},        // no audio: capabilities still read
        {kReadCaps, "6.1", false},        // capability query fails: all 0
        {kEffectRasteriser, "7.0", true},
        {kTextConverter, "8.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FakeBackend fake;
        fake.failAt = c.missing;
        fake.caps = {true, false, false, 64u << 20, true};
        std::string why;
        // A missing component still ends with exit 0 and a written file.
        ASSERT_EQ(RunCapsProbe(fake, &why), 0) << why;
        auto f = ReadCapsFile(CapsPath());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->version, c.version);
        // When the fake's ReadCaps fails (no display, or the query itself) every measured value is
        // written as 0.
        EXPECT_EQ(f->func3d, c.capsRead ? 1 : 0);
        EXPECT_EQ(f->zoom, c.capsRead ? 1 : 0);
        EXPECT_EQ(f->alpha, 0);
        // 64 << 20 = 67108864 bytes when the capabilities were read.
        EXPECT_EQ(f->videoMemory, c.capsRead ? (64 << 20) : 0);
    }
}

// The zoom needs blits that scale, not an accelerated renderer.
TEST_F(ProbeFile, ZoomFollowsStretchingAndNotAcceleration) {
    const struct {
        bool accelerated, stretching;
        int func3d, zoom;
    } cases[] = {{false, true, 0, 1}, {true, false, 1, 0}, {false, false, 0, 0}, {true, true, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accelerated << c.stretching);
        FakeBackend fake;
        fake.caps.accelerated = c.accelerated;
        fake.caps.stretching = c.stretching;
        ASSERT_EQ(RunCapsProbe(fake, nullptr), 0);
        auto f = ReadCapsFile(CapsPath());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->func3d, c.func3d);
        EXPECT_EQ(f->zoom, c.zoom);
    }
}

TEST_F(ProbeFile, VideoMemoryBeyondTheIntRangeIsCappedNotWrapped) {
    FakeBackend fake;
    // 8 GiB is 8589934592, above 2147483647; cut to 32 bits it would wrap to 0, so the file must
    // hold the clamp instead.
    fake.caps.videoMemory = uint64_t(8) << 30;  // 8 GiB
    ASSERT_EQ(RunCapsProbe(fake, nullptr), 0);
    auto f = ReadCapsFile(CapsPath());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->videoMemory, 2147483647);
}

TEST_F(ProbeFile, HardwareColourKeyShowsTheHardBox) {
    FakeBackend fake;
    fake.caps.hardwareColourKey = true;
    // The box does not change the result: the run still returns 0.
    ASSERT_EQ(RunCapsProbe(fake, nullptr), 0);
    ASSERT_EQ(plat::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::RecordedMessageBoxes()[0].text, "Hard!");
    EXPECT_EQ(plat::RecordedMessageBoxes()[0].caption, "ok");
}

// Root ignores permission bits, so the always-run case is a program folder
// whose parent is a regular file: no one can create a file there.
TEST_F(ProbeFile, UnwritableFolderFailsWithAReason) {
    WriteFile(Dir() + "plain", "x");
    const std::string home = Dir() + "plain/sub/";
    // VANTREL_HOME chooses the folder the file is written to; plain is a regular file, so
    // plain/sub/ cannot be created.
    setenv("VANTREL_HOME", home.c_str(), 1);
    FakeBackend fake;
    std::string why;
    EXPECT_NE(RunCapsProbe(fake, &why), 0);
    EXPECT_NE(why.find(home + "DisplayCapability.INI"), std::string::npos) << why;
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
    // A failed write still leaves the backend with nothing held.
    EXPECT_TRUE(fake.AllReleased());
}

TEST_F(ProbeFile, ReadOnlyFolderFails) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string home = Dir() + "ro/";
    fs::create_directory(home);
    // 0555 leaves read and search but no write.
    chmod(home.c_str(), 0555);
    setenv("VANTREL_HOME", home.c_str(), 1);
    FakeBackend fake;
    std::string why;
    EXPECT_NE(RunCapsProbe(fake, &why), 0);
    EXPECT_NE(why.find("ermission"), std::string::npos) << why;
    chmod(home.c_str(), 0755);
    EXPECT_FALSE(fs::exists(home + "DisplayCapability.INI"));
}

// A write that fails after the open (a full disk) must not report success
// nor damage the file of an earlier run.
TEST_F(ProbeFile, FailedWriteKeepsTheOldFileAndFails) {
    // Every write to /dev/full fails with no space left, so a link named like the temporary file
    // lets the open succeed and the write fail.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    WriteFile(CapsPath(), "old");
    fs::create_symlink("/dev/full", CapsPath() + ".tmp");
    FakeBackend fake;
    std::string why;
    EXPECT_NE(RunCapsProbe(fake, &why), 0);
    EXPECT_NE(why.find("DisplayCapability.INI"), std::string::npos) << why;
    // The old file is untouched, so the result is only replaced after a complete write.
    EXPECT_EQ(ReadFile(CapsPath()), "old");
    // symlink_status looks at the link itself, since /dev/full behind it always exists; the
    // temporary name must be gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(CapsPath() + ".tmp")));
}

TEST_F(ProbeFile, VideoMemoryComesFromTheFirstCardThatReportsIt) {
    const std::string drm = Dir() + "drm";
    EXPECT_EQ(ReadVideoMemory(drm), 0u);  // no such folder
    fs::create_directories(drm + "/card0/device");  // reports nothing
    // A card0-DP-1 entry names a connector, so its 999 is never taken.
    WriteFile(drm + "/card0-DP-1/device/mem_info_vram_total", "999\n");  // a connector
    WriteFile(drm + "/card10/device/mem_info_vram_total", "4096\n");
    EXPECT_EQ(ReadVideoMemory(drm), 4096u);
    // A negative value does not parse as a count, so card2 is passed over.
    WriteFile(drm + "/card2/device/mem_info_vram_total", "-5\n");  // not a number: skipped
    EXPECT_EQ(ReadVideoMemory(drm), 4096u);
    WriteFile(drm + "/card1/device/mem_info_vram_total", "8589934592\n");
    // Once card1 reports, it wins over card10, and a value beyond 32 bits comes back whole.
    EXPECT_EQ(ReadVideoMemory(drm), 8589934592u);
}

#ifdef CAPSPROBE_EXE
// The real program on SDL's dummy drivers, in a child process.
class ProbeProgram : public vtest::TempDirTest {
protected:
    struct Run {
        int exitCode = -1;
        std::string stderrText;
    };

    // The defaults are put first so the caller's entries, read later, override them.
    Run Start(std::vector<std::pair<std::string, std::optional<std::string>>> env) {
        const std::string errPath = Dir() + "stderr.txt";
        // A nullopt value removes the variable from the child, so the host's SDL_RENDER_DRIVER
        // cannot choose the renderer.
        env.insert(env.begin(), {{"VANTREL_HOME", Dir()},
                                 {"VANTREL_DEBUG", "1"},
                                 {"SDL_VIDEODRIVER", "dummy"},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"SDL_RENDER_DRIVER", std::nullopt}});
        // The caller's environment with these set or removed.
        std::vector<std::string> childEnv;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            bool named = false;
            // rfind(name + "=", 0) == 0 is a prefix test, so any variable named in env is dropped
            // from the copy.
            for (const auto& [name, value] : env) named = named || s.rfind(name + "=", 0) == 0;
            if (!named) childEnv.push_back(s);
        }
        // A later entry of the same name wins, as when set in turn.
        std::vector<std::string> set;
        // Walking backwards and marking names already done makes the last entry win, e.g.
        // Start({{"VANTREL_HOME", ...}}) replaces Dir(); a nullopt entry is marked but writes
        // nothing.
        for (auto it = env.rbegin(); it != env.rend(); ++it) {
            if (std::find(set.begin(), set.end(), it->first) != set.end()) continue;
            set.push_back(it->first);
            if (it->second) childEnv.push_back(it->first + "=" + *it->second);
        }
        Run run;
        vtest::ChildProcess child;
        // The child's stdin is /dev/null and its stderr goes to errPath for the checks.
        if (child.Start({CAPSPROBE_EXE}, childEnv, "/dev/null", errPath)) {
            run.exitCode = child.Wait(vtest::kHangGuardMs);
            // A hung child is stopped and reported, and exitCode keeps kTimedOut.
            if (run.exitCode == vtest::ChildProcess::kTimedOut) {
                child.Stop(1000);
                ADD_FAILURE() << "capsprobe still ran after " << vtest::kHangGuardMs / 1000 << " s";
            }
        } else {
            // exitCode stays -1 when the program never started.
            ADD_FAILURE() << "capsprobe did not start";
        }
        // stderr is read in every case, so failure messages can show what the child printed.
        run.stderrText = ReadFile(errPath);
        return run;
    }
};

TEST_F(ProbeProgram, HeadlessReportsTheSoftwareRenderer) {
    Run run = Start({});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    auto f = ReadCapsFile(Dir() + "DisplayCapability.INI");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->func3d, 0);  // the dummy driver only has the software renderer
    EXPECT_EQ(f->zoom, 1);    // which scales a copy all the same
    EXPECT_EQ(f->alpha, 1);  // which blends
    EXPECT_GE(f->videoMemory, 0);
    EXPECT_EQ(f->version, "8.1");
}

TEST_F(ProbeProgram, RealMissingComponentsStopTheLadder) {
    struct Case {
        const char* var;
        const char* version;
        const char* line;
        int alpha;
    };
    const Case cases[] = {
        {"SDL_AUDIODRIVER", "6.0", "Couldn't create CLSID_DirectMusic", 1},
        {"SDL_VIDEODRIVER", "0.0", "Couldn't LoadLibrary DDraw", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var);
        // An unknown driver name makes that subsystem fail to start: audio stops the ladder at 6.0
        // with alpha still measured, video at 0.0 with every value 0.
        Run run = Start({{c.var, "no-such-driver"}});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.line), std::string::npos) << run.stderrText;
        auto f = ReadCapsFile(Dir() + "DisplayCapability.INI");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->version, c.version);
        EXPECT_EQ(f->alpha, c.alpha);
    }
}

TEST_F(ProbeProgram, UnwritableFolderExitsNonZeroAndSaysWhy) {
    WriteFile(Dir() + "plain", "x");
    // Here the folder is given without a trailing separator.
    Run run = Start({{"VANTREL_HOME", Dir() + "plain/sub"}});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.stderrText.find("capsprobe: cannot write"), std::string::npos) << run.stderrText;
}
#endif

} // namespace
