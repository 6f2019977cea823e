// The whole demo played through headless by the real executable from two
// recorded timelines (tests/play/whole_run1.timeline, whole_run2.timeline):
// run 1 goes from the title through walking, a fight with the lone wolf,
// its loot, the elder's errand, every panel, the settings and a typed line
// to "save and quit" and the title's quit; run 2, on the folder run 1 left,
// loads that save from the title's list. A replay is repeatable: run 1 on a
// second fresh folder gives the same log and the same last frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/demo_character.h"
#include "datagen/demo_fighters.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_save_panels.h"
#include "datagen/demo_settings.h"
#include "datagen/demo_title.h"
#include "play/play_timeline.h"
#include "platform/text.h"
#include "roles/save/save_format.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_whole {

namespace fs = std::filesystem;

// The name typed on the form, 中文名, as the save files are named (GBK).
const std::string kHeroFile = "\xD6\xD0\xCE\xC4\xC3\xFB";
constexpr int kHudY = 480 - datagen::kDemoHudHeight;

std::string Timeline(const char* name) {
    std::ifstream in(std::string(VANTREL_PLAY_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log without the milliseconds that lead its timed lines.
std::string Untimed(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line)) {
        size_t i = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        out += line.substr(i) + "\n";
    }
    return out;
}

vtest::Rgb Of(const uint8_t (&c)[3]) { return {c[0], c[1], c[2]}; }

// The last `n` lines of the debugger output: a replay leaves megabytes of it.
std::string Tail(const std::string& text, int n) {
    size_t from = text.size();
    if (from > 0 && text[from - 1] == '\n') --from;
    while (n-- > 0 && from > 0) {
        const size_t nl = text.rfind('\n', from - 1);
        from = nl == std::string::npos ? 0 : nl;
    }
    return text.substr(from == 0 ? 0 : from + 1);
}

// A replay ends by itself (run 1 with the title's quit, run 2 with its
// close). One that left its recorded path is closed by its timeline's limit
// a minute after its last input instead: fail on that at once, naming the
// last line it reached, before the checks of the path each print it all.
::testing::AssertionResult EndedByItself(const vtest::GameRun& run) {
    const std::vector<std::string> limit = run.ErrLines("timeline: limit ");
    if (limit.empty() && run.exitCode == 0) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (!limit.empty()) failure << "the replay left its recorded path: " << limit[0] << "\n";
    else failure << "the game ended with " << run.exitCode << "\n";
    return failure << "the debugger output's last lines:\n" << Tail(run.err, 40);
}

// Pixels in the box whose colour passes `pick`.
template <class Pick>
int Count(const vtest::RgbImage& im, int x0, int y0, int w, int h, Pick pick) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += pick(im.At(x, y)) ? 1 : 0;
    return n;
}
bool Red(const vtest::Rgb& c) { return c.r > 180 && c.g < 80 && c.b < 80; }

class WholePlay : public vtest::TempDirTest {
protected:
    // A fresh demo folder under this test's folder.
    std::string Folder(const std::string& name) {
        const std::string dir = Dir() + name + "/";
        std::string error;
        EXPECT_TRUE(vtest::WriteDemoFolder(dir, &error)) << error;
        return dir;
    }
    static vtest::GameRun Run(const std::string& dir, const char* timeline) {
        vtest::GameRunOptions o;
        o.env.push_back("VANTREL_FRAME_PNG=" + dir + "last.png");
        return vtest::RunGame(VANTREL_EXE, dir, Timeline(timeline), o);
    }
    static vtest::RgbImage Frame(const std::string& dir, const std::string& name) {
        vtest::RgbImage image;
        EXPECT_TRUE(image.Load(dir + name + ".png")) << name;
        return image;
    }
    static void ExpectWholeFile(const std::string& path) {
        const std::string bytes = vtest::ReadWholeFile(path);
        std::string_view layout;
        std::string reason;
        EXPECT_TRUE(savefmt::SplitLayout(bytes, &layout, &reason)) << path << ": " << reason;
    }
};

TEST_F(WholePlay, RunOnePlaysTheDemoToSaveAndQuitAndRunTwoLoadsTheSave) {
    const std::string a = Folder("a");
    const vtest::GameRun run = Run(a, "whole_run1.timeline");
    ASSERT_TRUE(EndedByItself(run));
    EXPECT_TRUE(vtest::LinesInOrder(run.log, {"Begin JM_BeginOut()\n", "BeforeStrategy() Begin\n",
                                              "Client :BEGIN_Packet_Create_Client\n", "Client :Packet_Create_Client\n",
                                              "AfterStrategy()  End\n", "Begin JM_BeginOut()\n", "tamiro end\n"}))
        << run.log;
    // The path through the debugger's trace: the title, the class choice
    // and form; walks; the left skill on the wolf (order 11), the right one
    // (order 9 with skill 11), the gesture; everything near picked up (Z);
    // the elder's talk and errand (the journal opens on it); B, Tab, V, N,
    // C; the skill list; the system menu and its settings; the text line;
    // save and quit to the title.
    EXPECT_TRUE(vtest::LinesInOrder(
        run.err,
        {"JM show 25\n", "JM show 26\n", "JM show 156\n", "host new character class 30\n",
         "notice: \xE7\x8B\xBC\xE7\xBE\xA4\xE5\xAE\x88\xE7\x9D\x80\xE6\xB8\xA1\xE5\x8F\xA3\xE3\x80\x82\n", "CMD 1 ",
         "CMD 11 1 ", "CMD 9 11 ", "gesture 1\n", "CMD 22 0 0 0\n", "CMD 19 ", "JM show 40\n", "JM show 99\n",
         "JM hide 40\n", "JM hide 99\n", "JM show 20\n", "JM hide 20\n", "JM show 1\n", "JM hide 1\n", "JM show 125\n",
         "JM hide 125\n", "JM show 99\n", "JM hide 99\n", "JM show 92\n", "JM hide 92\n", "JM show 44\n", "JM hide 44\n",
         "JM show 45\n", "JM show 170\n", "JM hide 170\n", "JM show 18\n", "notice: hello \xE4\xBD\xA0\xE5\xA5\xBD\n",
         "JM show 45\n", "JM show 25\n"}))
        << run.err;
    // The guard kills the pond's wolves meanwhile: the quest's step.
    EXPECT_NE(run.err.find("notice: " + plat::GbkToUtf8(datagen::kDemoQuestTexts[1])), std::string::npos) << run.err;

    // The title, the scene with the HUD, the fight, the talk box.
    const vtest::RgbImage title = Frame(a, "title");
    EXPECT_TRUE(vtest::PixelNear(title, 100, 240, Of(datagen::kDemoTitleRgb), 8));
    EXPECT_TRUE(vtest::MatchesGolden(title, 160, 40, 320, 240, "whole_title", {8, 40}));
    const vtest::RgbImage scene = Frame(a, "scene");
    EXPECT_TRUE(vtest::PixelNear(scene, 100, kHudY + datagen::kDemoHudHealth.y + 2, Of(datagen::kDemoHudHealthRgb), 16));
    EXPECT_TRUE(vtest::MatchesGolden(scene, 160, 240, 320, 240, "whole_scene_hud", {24, 400}));
    // The lone wolf's bar among the nearby bars while it fights, gone once
    // it is dead.
    const vtest::RgbImage fight = Frame(a, "fight_left");
    EXPECT_GT(Count(fight, 30, 8, 110, 22, Red), 40) << "the wolf's health bar";
    EXPECT_TRUE(vtest::MatchesGolden(fight, 240, 100, 240, 180, "whole_fight", {24, 400}));
    EXPECT_EQ(Count(Frame(a, "loot"), 30, 8, 110, 22, Red), 0) << "the wolf is dead";
    // The talk box stands above the elder, where the walk leaves him on screen.
    EXPECT_TRUE(vtest::MatchesGolden(Frame(a, "talk"), 295, 8, 168, 144, "whole_talk", {24, 200}));

    // The bag holds the new hero's two kinds of items and the loot.
    const vtest::RgbImage bag = Frame(a, "bag");
    int filled = 0;
    for (int i = 0; i < 10; ++i) {
        const int x = datagen::kDemoBagX + datagen::kDemoBagCellX + 24 * i, y = datagen::kDemoBagY + datagen::kDemoBagCellY;
        filled += Count(bag, x + 4, y + 4, 16, 16, [](const vtest::Rgb& c) { return c.r > 150 || c.b > 150; }) > 10;
    }
    EXPECT_GE(filled, 4);
    // The journal lists the errand (yellow).
    EXPECT_GT(Count(Frame(a, "journal"), datagen::kDemoJournalX + 10, datagen::kDemoJournalY + 40, 150, 60,
                    [](const vtest::Rgb& c) { return c.g > 200 && c.b < 120; }),
              30);
    // Once the skill list is closed the HUD still draws its skill icons.
    const vtest::RgbImage closed = Frame(a, "panels_closed");
    const vtest::Rgb body = Of(datagen::kDemoHudRgb);
    const int iconX = datagen::kDemoHudLeftIcon.x, iconY = kHudY + datagen::kDemoHudLeftIcon.y;
    EXPECT_GT(Count(closed, iconX + 2, iconY + 2, 20, 20, [&](const vtest::Rgb& c) {
                  return std::abs(c.r - body.r) + std::abs(c.g - body.g) + std::abs(c.b - body.b) > 60;
              }),
              100)
        << "the left skill's icon";
    // The brightness lowered in the settings darkens the game.
    // The HUD's body, right of the shortcut slots.
    const vtest::Rgb before = closed.At(400, 470), after = Frame(a, "settings_back").At(400, 470);
    EXPECT_LT(after.r + 8, before.r);

    // The save: the summary and its slots, each whole; "set.ini" written at
    // exit with the music and brightness lowered.
    ExpectWholeFile(a + "Save/" + kHeroFile + ".sav");
    int slots = 0;
    for (int k = 0; k < 4; ++k) {
        const std::string slot = a + "Save/" + kHeroFile + ".00" + std::to_string(k);
        if (!fs::exists(slot)) continue;
        ++slots;
        ExpectWholeFile(slot);
    }
    EXPECT_GE(slots, 1);
    const std::string settings = vtest::ReadWholeFile(a + "set.ini");
    std::vector<int> v;
    for (size_t at = settings.find("?="); at != std::string::npos; at = settings.find("?=", at + 1))
        v.push_back(std::stoi(settings.substr(at + 2)));
    ASSERT_EQ(v.size(), 8u) << settings;
    EXPECT_LT(v[3], 100) << "music";
    EXPECT_LT(v[4], 50) << "brightness";

    // Run 2 on that folder: the title, the load list with the save, the
    // loaded game welcomed back.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(a, ec))
        if (e.path().extension() == ".png") fs::remove(e.path(), ec);
    const vtest::GameRun second = Run(a, "whole_run2.timeline");
    ASSERT_TRUE(EndedByItself(second));
    EXPECT_TRUE(vtest::LinesInOrder(second.log, {"Begin JM_BeginOut()\n", "BeforeStrategy() Begin\n",
                                                 "Client :Packet_Create_Client\n", "AfterStrategy()  End\n",
                                                 "tamiro end\n"}))
        << second.log;
    EXPECT_TRUE(vtest::LinesInOrder(second.err, {"JM show 25\n", "JM show 148\n", "JM hide 148\n", "notice: " + plat::GbkToUtf8(datagen::kDemoQuestTexts[2]) + "\n"}))
        << second.err;
    const int listX = (640 - datagen::kDemoSaveListW) / 2, listY = (480 - datagen::kDemoSaveListH) / 2;
    EXPECT_TRUE(vtest::MatchesGolden(Frame(a, "s02_list"), listX + 16, listY + 10, 300, 94, "whole_load_list", {24, 60}));
    // The loaded game at the brightness run 1 left in "set.ini".
    const float k = static_cast<float>(v[4]) / 100.0f + 0.5f;
    const vtest::Rgb red = Of(datagen::kDemoHudHealthRgb);
    EXPECT_TRUE(vtest::PixelNear(Frame(a, "s03_loaded"), 100, kHudY + datagen::kDemoHudHealth.y + 2,
                                 {static_cast<int>(red.r * k), static_cast<int>(red.g * k), static_cast<int>(red.b * k)}, 12));
}

TEST_F(WholePlay, RunOneReplaysToTheSameLogAndLastFrame) {
    const std::string a = Folder("a"), b = Folder("b");
    const vtest::GameRun first = Run(a, "whole_run1.timeline");
    const vtest::GameRun second = Run(b, "whole_run1.timeline");
    ASSERT_TRUE(EndedByItself(first));
    ASSERT_TRUE(EndedByItself(second));
    EXPECT_EQ(Untimed(first.log), Untimed(second.log));
    const std::string lastA = vtest::ReadWholeFile(a + "last.png"), lastB = vtest::ReadWholeFile(b + "last.png");
    EXPECT_FALSE(lastA.empty());
    EXPECT_TRUE(lastA == lastB) << "the last frames differ";
}

} // namespace play_whole
