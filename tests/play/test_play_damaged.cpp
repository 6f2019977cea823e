// Damaged data files in the real executable, headless on the demo: each of
// the files a player's folder may hold broken is cut short, emptied or
// overwritten with noise, and the game is run as far as the file matters.
// Every row expects a log or debugger line that names the file, the
// behaviour the row states, and a clean end (the sanitizer build runs the
// same table).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "datagen/bytes.h"
#include "datagen/demo_save_panels.h"
#include "datagen/demo_settings.h"
#include "datagen/demo_title.h"
#include "datagen/save_writer.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_damaged {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;
using playtl::TitleButtonY;

enum class Damage { Truncated, Emptied, Garbage };

const char* DamageName(Damage d) {
    return d == Damage::Truncated ? "Truncated" : d == Damage::Emptied ? "Emptied" : "Garbage";
}

// The damaged bytes of a file. Truncated: a text file ends halfway through
// its first record (the first line after `headerLines`), a binary one after
// half its bytes; garbage: as many bytes of a fixed noise.
std::string Damaged(const std::string& bytes, Damage d, int headerLines, bool binary) {
    switch (d) {
    case Damage::Emptied: return {};
    case Damage::Garbage: {
        // Noise; a text file's noise is cut into cells and lines, so the
        // loader reads rows of it rather than one overlong line.
        std::string out(bytes.size(), '\0');
        uint32_t s = 0x2545F491u ^ static_cast<uint32_t>(bytes.size());
        for (size_t i = 0; i < out.size(); ++i) {
            s = s * 214013u + 2531011u;
            out[i] = static_cast<char>(s >> 16);
            if (!binary && i % 7 == 6) out[i] = '\t';
            if (!binary && i % 23 == 21 && i + 1 < out.size()) out[i] = '\r', out[++i] = '\n';
        }
        return out;
    }
    case Damage::Truncated: break;
    }
    if (binary) return bytes.substr(0, bytes.size() / 2);
    size_t start = 0;
    for (int i = 0; i < headerLines; ++i) start = bytes.find('\n', start) + 1;
    const size_t end = bytes.find('\n', start);
    return bytes.substr(0, start + (end - start) / 2);
}

// The demo's places on the screen (see the play runs of the talk, the
// controller and the saves).
constexpr int kElderX = 256, kElderY = 108;
constexpr int kListX = (640 - datagen::kDemoSaveListW) / 2, kListY = (480 - datagen::kDemoSaveListH) / 2;
constexpr int kRowEndX = kListX + datagen::kDemoSaveRow[0] + datagen::kDemoSaveRow[2] - 40;
constexpr int kRow0Y = kListY + datagen::kDemoSaveRow[1] + datagen::kDemoSaveRow[3] / 2;

const std::string kHead = "step 2\nlimit 600000\n";

// The title, then its load button and the list (frame list.png), then a
// double click on row 0.
std::string OpenLoadList(int ms) {
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    return Click(ms, tx, TitleButtonY(34)) + At(ms + 600, "move " + std::to_string(kRowEndX) + " " + std::to_string(kRow0Y)) +
           At(ms + 800, "frame list.png");
}

// A Ctrl stroke along the strike's pattern (a rightward line) in the game.
std::string GestureTimeline() {
    std::string t = kHead + StartFromTitle(2000) + At(6250, "move 200 300") + At(6300, "keydown ctrl") + At(6350, "ldown");
    std::string stroke = "stroke 30";
    for (int x = 200; x <= 440; x += 20) stroke += " " + std::to_string(x) + "," + std::to_string(300 + (x - 200) / 80);
    return t + At(6400, stroke) + At(6850, "lup") + At(7000, "keyup ctrl") + At(7100, "close");
}

// White name strokes in row r of the load list.
int RowInk(const vtest::RgbImage& list, int r) {
    const int y0 = kListY + datagen::kDemoSaveRow[1] + r * datagen::kDemoSaveRow[3];
    int n = 0;
    for (int y = y0 + 10; y < y0 + 26; ++y)
        for (int x = kListX + datagen::kDemoSaveRow[0] + 70; x < kListX + datagen::kDemoSaveRow[0] + 110; ++x)
            if (list.At(x, y).r > 200 && list.At(x, y).g > 200 && list.At(x, y).b > 200) ++n;
    return n;
}

bool IsTitle(const vtest::RgbImage& frame) {
    return vtest::PixelNear(frame, 100, 240,
                            vtest::Rgb{datagen::kDemoTitleRgb[0], datagen::kDemoTitleRgb[1], datagen::kDemoTitleRgb[2]}, 8);
}

// A save made by the save writer: its summary and slot file 1.
void WriteSave(const std::string& dir, const std::string& name) {
    datagen::SaveRecord record;
    record.name = name;
    ASSERT_TRUE(datagen::WriteBytes(dir + "Save/" + name + ".sav", datagen::BuildSaveSummary(datagen::SaveSummary{})));
    ASSERT_TRUE(datagen::WriteBytes(dir + "Save/" + name + ".001", datagen::BuildSaveSlot(record, nullptr)));
}

struct Row {
    const char* label;
    std::string file;  // under the demo folder
    int headerLines;
    bool binary;
    std::function<void(const std::string& dir)> before;  // more files, before the damage
    std::string timeline;
    int exitCode;
    // The line that names the file, found in the log or the debugger output.
    std::function<std::string(Damage)> line;
    std::function<void(const vtest::GameRun&, const std::string& dir, Damage)> check;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"PanelTable", "mb/JMMDL.txt", 1, false, nullptr, kHead + At(3000, "close"), 2,
         [](Damage) { return std::string("JMMDL.txt: no row "); },
         [](const vtest::GameRun& run, const std::string&, Damage) {
             // Start-up stops after the panels, says so in a box, and shuts
             // down in order: no title.
             EXPECT_TRUE(vtest::LinesInOrder(run.log, {"Begin InitJM()\n", "JMMDL.txt: no row ", "End InitJM()\n",
                                                       "Other.ClearUp\n", "tamiro end\n"}))
                 << run.log;
             // The box in Chinese (UTF-8): "JMMDL.txt：缺少第 N 行".
             EXPECT_NE(run.err.find("] JMMDL.txt\xEF\xBC\x9A\xE7\xBC\xBA\xE5\xB0\x91\xE7\xAC\xAC "), std::string::npos)
                 << run.err;
             EXPECT_EQ(run.log.find("Begin JM_BeginOut()"), std::string::npos) << run.log;
         }},
        {"Fonts", "mb/Font.txt", 1, false, nullptr, kHead + At(2000, "frame title.png") + At(2100, "close"), 0,
         [](Damage d) {
             // Cut in its first row or empty: no fonts from the file; noise:
             // rows of sizes that are clamped and factors that are not read.
             return std::string(d == Damage::Garbage ? "Font.txt row 1: size "
                                                     : "Font.txt: 0 fonts, the other 6 are the default 12 pixels\n");
         },
         [](const vtest::GameRun& run, const std::string& dir, Damage) {
             vtest::RgbImage title;
             ASSERT_TRUE(title.Load(dir + "title.png"));
             EXPECT_TRUE(IsTitle(title));
             EXPECT_NE(run.log.find("Begin JM_BeginOut()"), std::string::npos) << run.log;
         }},
        {"GesturePatterns", "mb/MethodPoint.txt", 1, false, nullptr, GestureTimeline(), 0,
         [](Damage) { return std::string("MethodPoint.txt holds 0 patterns in "); },
         [](const vtest::GameRun& run, const std::string&, Damage) {
             EXPECT_EQ(run.ErrLines("gesture "), (std::vector<std::string>{"gesture -1"})) << run.err;
         }},
        {"TalkScript", "mb/trigger/talk/auto.txt", 1, false, nullptr,
         kHead + StartFromTitle(2000) + Click(6300, kElderX, kElderY) + At(8000, "close"), 0,
         [](Damage) { return std::string("trigger\\talk\\auto.txt holds no opening step, auto does not talk\n"); },
         [](const vtest::GameRun& run, const std::string&, Damage) {
             EXPECT_TRUE(run.ErrLines("talk box ").empty()) << run.err;
             EXPECT_EQ(run.err.find("JM show 40\n"), std::string::npos) << run.err;
         }},
        {"PrivateDialog", "mb/Dialog_Private.txt", 1, false, nullptr,
         kHead + StartFromTitle(2000) + Click(6300, kElderX, kElderY) + At(8000, "close"), 0,
         [](Damage d) {
             return std::string(d == Damage::Garbage ? "Dialog_Private.txt, %1% left as written\n"
                                                     : "Dialog_Private.txt holds no fields\n");
         },
         [](const vtest::GameRun& run, const std::string&, Damage) {
             // The elder talks; his greeting keeps its field as written, and
             // the box of the missing field is shown once.
             EXPECT_FALSE(run.ErrLines("talk box ").empty()) << run.err;
             EXPECT_NE(run.err.find("Dialog_Private.txt, %1% left as written\n"), std::string::npos) << run.err;
             EXPECT_EQ(run.ErrLines("[] % 1 % error!!!").size(), 1u) << run.err;
         }},
        {"Settings", "set.ini", 0, false, nullptr, kHead + At(2000, "close"), 0,
         [](Damage d) {
             return std::string(d == Damage::Truncated
                                    ? "set.ini holds only 1 of its 5 settings; the default settings stand for the rest.\n"
                                    : "set.ini holds no settings; the default settings stand.\n");
         },
         [](const vtest::GameRun&, const std::string& dir, Damage) {
             // The zoom's default is the capability file's "ZoomCap" (1).
             datagen::SettingsFile defaults;
             defaults.zoom = 1;
             EXPECT_EQ(vtest::ReadWholeFile(dir + "set.ini"), datagen::BuildSettingsIni(defaults))
                 << "the defaults are written back at exit";
         }},
        {"SaveSummary", "Save/Bad.sav", 0, true,
         [](const std::string& dir) {
             WriteSave(dir, "Bad");
             WriteSave(dir, "Good");
         },
         kHead + OpenLoadList(2500) + At(4000, "close"), 0, [](Damage) { return std::string("\\Save\\Bad.sav: "); },
         [](const vtest::GameRun& run, const std::string& dir, Damage) {
             vtest::RgbImage list;
             ASSERT_TRUE(list.Load(dir + "list.png"));
             EXPECT_GT(RowInk(list, 0), 10) << "the good save is listed";
             EXPECT_EQ(RowInk(list, 1), 0) << "and nothing after it";
             EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 148\n"})) << run.err;
             const std::vector<std::string> refused = run.ErrLines("save: ");
             ASSERT_EQ(refused.size(), 1u) << run.err;
             EXPECT_NE(refused[0].find("\\Save\\Bad.sav: "), std::string::npos) << refused[0];
         }},
        {"SaveSlot", "Save/Bad.001", 0, true, [](const std::string& dir) { WriteSave(dir, "Bad"); },
         kHead + OpenLoadList(2500) + At(3500, "ldown") + At(3530, "lup") + At(3560, "ldown") + At(3590, "lup") +
             At(6000, "frame back.png") + At(6500, "close"),
         0, [](Damage) { return std::string("LoadSavedGame: Bad not loaded: Save\\Bad.001"); },
         [](const vtest::GameRun&, const std::string& dir, Damage) {
             vtest::RgbImage back;
             ASSERT_TRUE(back.Load(dir + "back.png"));
             EXPECT_TRUE(IsTitle(back)) << "the title again";
             EXPECT_TRUE(std::filesystem::exists(dir + "Save/Bad.sav")) << "the save stays";
         }},
    };
    return rows;
}

// The demo folder is written once per program and copied for each run:
// writing it costs more than a run under the sanitizers.
class DamagedFile : public vtest::TempDirTest, public ::testing::WithParamInterface<std::tuple<size_t, Damage>> {
protected:
    static void SetUpTestSuite() {
        std::error_code ec;
        s_demo = (std::filesystem::temp_directory_path(ec) / ("vantrel-damaged-demo-" + std::to_string(getpid()))).string() + "/";
        std::string error;
        s_ready = vtest::WriteDemoFolder(s_demo, &error);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(s_demo, ec);
    }
    void SetUp() override {
        vtest::TempDirTest::SetUp();
        ASSERT_TRUE(s_ready) << "the demo folder";
        std::error_code ec;
        std::filesystem::copy(s_demo, Dir(), std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    static inline std::string s_demo;
    static inline bool s_ready = false;
};

TEST_P(DamagedFile, IsNamedAndTheGameGoesOnOrStopsCleanly) {
    const Row& row = Rows()[std::get<0>(GetParam())];
    const Damage damage = std::get<1>(GetParam());
    if (row.before) row.before(Dir());
    const std::string path = Dir() + row.file;
    const std::string bytes = vtest::ReadWholeFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    ASSERT_TRUE(datagen::WriteBytes(path, Damaged(bytes, damage, row.headerLines, row.binary)));

    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), row.timeline);
    ASSERT_EQ(run.exitCode, row.exitCode) << run.err << run.log;
    const std::string named = row.line(damage);
    EXPECT_TRUE(run.log.find(named) != std::string::npos || run.err.find(named) != std::string::npos)
        << "no line names the file (\"" << named << "\")\n--- log\n" << run.log << "--- stderr\n" << run.err;
    row.check(run, Dir(), damage);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile,
                         ::testing::Combine(::testing::Range<size_t>(0, 8),
                                            ::testing::Values(Damage::Truncated, Damage::Emptied, Damage::Garbage)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, Damage>>& info) {
                             return std::string(Rows()[std::get<0>(info.param)].label) + "_" +
                                    DamageName(std::get<1>(info.param));
                         });

} // namespace play_damaged
