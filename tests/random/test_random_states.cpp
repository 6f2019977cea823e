// A minute of game time (the script's fake clock) of seeded random input in
// each state of the demo game, run by the sanitizer build only: the real
// executable must end in order (exit 0, "tamiro end" last in its log) with
// no sanitizer report.
//
// Random input left alone leaves most states within seconds (Escape closes
// a panel, a click hits a close button, a talk line or the quit button).
// Each row keeps its state instead: presses land only where the state takes
// them without leaving (inside the panel, off its close, choice and "go"
// controls), and the keys that leave it are not pressed; moves, typed text
// and activation losses go anywhere. A state that closes on its own use (the
// skill list on any click, the scrolling text once read) gets its minute in
// pieces with a scripted way back in between, and the talk, whose lines
// change its layout, takes its lines in scripted clicks between pieces. A
// state kept whole must still be shown at the end; each run prints how
// often it was left.
//
// CI time: the runs cost about the same at any "step" (drawing is not what
// costs), so the step is the logic tick and every press is seen by the
// per-tick poll. The elder's talk
// lines, which some states start from, are found by two short runs once a
// process. Each run prints its CPU time.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datagen/demo_character.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_items_ui.h"
#include "datagen/demo_maps.h"
#include "datagen/demo_save_panels.h"
#include "datagen/demo_settings.h"
#include "datagen/demo_talk.h"
#include "datagen/demo_title.h"
#include "play/play_timeline.h"
#include "support/play.h"
#include "support/random_input.h"
#include "support/test_env.h"

namespace random_states {

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;
using Area = vtest::RandomInputOptions::Area;

// Fake milliseconds per idle pass: the game's logic tick (g_TickMs).
constexpr int kStep = 35;
constexpr int kMinute = 60000;
// The game runs from 3500 on; the elder (beside the start) is clicked at
// 5100 and his talk box stands still (the view has followed the hero) from
// about 8500; from then on the elder stands at (256, 168).
constexpr int kInGame = 5000;
constexpr int kElderX = 256, kElderY = 105;
constexpr int kTalkAt = kInGame + 4000;
constexpr int kElderThenX = 256, kElderThenY = 168;
constexpr int kHudY = 480 - datagen::kDemoHudHeight;
constexpr Area kHud{-20, kHudY, 680, datagen::kDemoHudHeight + 20};
// The end mark's point, which random presses never reach.
constexpr char kMark[] = "-40 -40";

std::string Key(int ms, const std::string& key) { return At(ms, "keydown " + key) + At(ms + 80, "keyup " + key); }
std::string Head() { return "step " + std::to_string(kStep) + "\nlimit 600000\n"; }
std::string Opening() { return Head() + StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY); }

struct Point {
    int x = -1, y = -1;
};
struct TalkLayout {
    Area box;
    std::map<int, Point> lines;  // step -> centre
};
// The last layout of the talk window a run printed ("talk box x y w h",
// then "talk line <step> <x> <y>" for each line).
TalkLayout LastTalk(const vtest::GameRun& run) {
    TalkLayout t;
    for (const std::string& l : run.ErrLines("talk ")) {
        int id = 0, x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(l.c_str(), "talk box %d %d %d %d", &x, &y, &w, &h) == 4) {
            t = {};
            t.box = {x, y, w, h};
        } else if (std::sscanf(l.c_str(), "talk line %d %d %d", &id, &x, &y) == 3) {
            t.lines[id] = {x, y};
        }
    }
    return t;
}

// The elder's opening lines and his business lines ("other business"
// clicked): the runs up to there are the same every time, so two short runs
// find them, once a process.
struct ElderTalk {
    TalkLayout opening, business;
    bool ok = false;
};
const ElderTalk& FindElderTalk(const std::string& dir) {
    static ElderTalk found;
    if (found.ok) return found;
    vtest::GameRun run = vtest::RunGame(VANTREL_EXE, dir, Opening() + At(kTalkAt, "close"));
    std::filesystem::remove_all(dir + "Save");
    found.opening = LastTalk(run);
    const Point trade = found.opening.lines[datagen::kDemoTalkTradeStep];
    EXPECT_GE(trade.x, 0) << "no business line among the elder's\n" << run.err;
    run = vtest::RunGame(VANTREL_EXE, dir, Opening() + Click(kTalkAt, trade.x, trade.y) + At(kTalkAt + 450, "close"));
    std::filesystem::remove_all(dir + "Save");
    found.business = LastTalk(run);
    found.ok = trade.x >= 0 && !found.business.lines.empty();
    return found;
}
std::string ClickLine(int ms, const TalkLayout& t, int step) {
    const auto it = t.lines.find(step);
    EXPECT_NE(it, t.lines.end()) << "no talk line of step " << step;
    return it == t.lines.end() ? std::string() : Click(ms, it->second.x, it->second.y);
}
// A line's strip across its box, where a press would choose it.
Area LineStrip(const TalkLayout& t, int step) {
    const auto it = t.lines.find(step);
    if (it == t.lines.end()) return {};
    return {t.box.x - 4, it->second.y - 10, t.box.w + 8, 20};
}

// How a state is reached and kept.
struct Plan {
    std::string timeline;   // from the start up to the state
    int startMs = 0;        // the random input starts here
    vtest::RandomInputOptions input;  // its filters
    int pieces = 1;         // the minute in this many pieces
    // The scripted way back into the state between pieces (it takes at
    // most 2 s from `ms`).
    std::function<std::string(int ms)> back;
};

struct State {
    const char* name;
    int row;  // the panel row the state shows; -1: the scene, none
    uint32_t seed;
    std::function<Plan(const std::string& dir)> plan;
};

// The centre of title button `id`.
Point TitleButton(int id) {
    return {datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2, playtl::TitleButtonY(id)};
}
Area Around(int x, int y, int w, int h) { return {x - 2, y - 2, w + 4, h + 4}; }

const std::vector<State>& States() {
    static const std::vector<State> states = {
        {"Title", 25, 301,
         [](const std::string&) {
             Plan p;
             p.startMs = 1500;
             // Every title button leaves it (the game, the list, settings,
             // the credits, quit).
             const int top = datagen::kDemoTitleButtons[0].y, bottom = datagen::kDemoTitleButtons[5].y + datagen::kDemoTitleButtonH;
             p.input.pressOut = {Around(datagen::kDemoTitleButtonX, top, datagen::kDemoTitleButtonW, bottom - top)};
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"Settings", 170, 302,
         [](const std::string&) {
             Plan p;
             const Point b = TitleButton(32);
             p.timeline = Click(1600, b.x, b.y);
             p.startMs = 2400;
             p.input.pressOut = {Around(datagen::kDemoCloseX, datagen::kDemoCloseY, 80, 24)};
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"NewGameForm", 156, 303,
         [](const std::string&) {
             Plan p;
             const Point b = TitleButton(31);
             p.timeline = Click(1600, b.x, b.y) +
                          Click(2100, datagen::DemoPortraitX(1) + 48, datagen::kDemoPortraitY + 64);
             p.startMs = 2900;
             p.input.pressOut = {Around(datagen::kDemoStartButton[0], datagen::kDemoStartButton[1], 80, 24),
                                 Around(datagen::kDemoBackButton[0], datagen::kDemoBackButton[1], 80, 24)};
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"Scene", -1, 304,
         [](const std::string&) {
             Plan p;
             p.timeline = StartFromTitle(2000);
             p.startMs = kInGame;
             // The HUD's buttons open panels; Escape the system menu and
             // Enter the typed line.
             p.input.pressOut = {kHud};
             p.input.skipKeys = {"esc", "enter"};
             return p;
         }},
        {"Bag", 20, 305,
         [](const std::string&) {
             Plan p;
             p.timeline = StartFromTitle(2000) + Key(kInGame, "b");
             p.startMs = kInGame + 400;
             p.input.pressIn = {{datagen::kDemoBagX, datagen::kDemoBagY, 280, 200}};
             p.input.pressOut = {{datagen::kDemoBagX + 220, datagen::kDemoBagY + 4, 56, 26}};  // close
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"Shop", 86, 306,
         [](const std::string& dir) {
             Plan p;
             const ElderTalk& e = FindElderTalk(dir);
             p.timeline = StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY) +
                          ClickLine(kTalkAt, e.opening, datagen::kDemoTalkTradeStep) +
                          ClickLine(kTalkAt + 500, e.business, datagen::kDemoTalkShopStep);
             p.startMs = kTalkAt + 1400;
             p.input.pressIn = {{datagen::kDemoStockX, datagen::kDemoStockY, datagen::kDemoStockW, 320}};
             p.input.pressOut = {{datagen::kDemoStockX + datagen::kDemoStockCloseX - 6, datagen::kDemoStockY + 2, 60, 28}};  // close
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"Talk", 40, 307,
         [](const std::string& dir) {
             Plan p;
             const ElderTalk& e = FindElderTalk(dir);
             p.timeline = StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY);
             p.startMs = kTalkAt;
             // Its lines change the box's layout, and a press off the box
             // closes the talk and walks the hero off: random presses land
             // on the opening box's title and margins only, and between
             // the pieces scripted clicks take the lines that keep the talk
             // going: the group and its way back, "other business" and its
             // way back (the last line of each layout stands at the box's
             // foot, where the farewell line stands in the opening).
             // (A layout keeps the narrower width of the one before.)
             Area in = e.opening.box;
             const int right = std::min(in.x + in.w, e.business.box.x + e.business.box.w);
             in.x = std::max(in.x, e.business.box.x);
             in.w = right - in.x;
             p.input.pressIn = {in};
             for (const auto& [step, at] : e.opening.lines)
                 if (step != -1) p.input.pressOut.push_back(LineStrip(e.opening, step));
             p.input.rightClicks = false;  // a right click closes it
             p.input.skipKeys = {"esc"};
             p.pieces = 6;
             p.back = [e](int ms) {
                 const Point foot = e.opening.lines.at(datagen::kDemoTalkByeStep);
                 return ClickLine(ms, e.opening, datagen::kDemoTalkGroupStep) + Click(ms + 500, foot.x, foot.y) +
                        ClickLine(ms + 1000, e.opening, datagen::kDemoTalkTradeStep) +
                        ClickLine(ms + 1500, e.business, datagen::kDemoTalkTradeBackStep);
             };
             return p;
         }},
        {"ScrollingText", 41, 308,
         [](const std::string& dir) {
             Plan p;
             const ElderTalk& e = FindElderTalk(dir);
             p.timeline = StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY) +
                          ClickLine(kTalkAt, e.opening, datagen::kDemoTalkScrollStep);
             p.startMs = kTalkAt + 600;
             // Any click off its box and any right click close it: presses
             // land inside it. Read out (it takes longer than a piece unless
             // Space is held long) it ends the talk; each piece starts it
             // again: Escape closes it (a right click would also cast the
             // right skill), then a click on the elder and one on its line.
             p.input.pressIn = {{60, 10, 390, 190}};
             p.input.rightClicks = false;
             p.input.skipKeys = {"esc"};
             p.pieces = 6;
             p.back = [e](int ms) {
                 return Key(ms, "esc") + Click(ms + 300, kElderThenX, kElderThenY) +
                        ClickLine(ms + 1400, e.opening, datagen::kDemoTalkScrollStep);
             };
             return p;
         }},
        {"PopUp", 85, 309,
         [](const std::string&) {
             Plan p;
             const int cellX = datagen::kDemoBagX + datagen::kDemoBagCellX + 24 * 2 + 12;
             const int cellY = datagen::kDemoBagY + datagen::kDemoBagCellY + 12;
             const int slotX = datagen::kDemoEquipX + 32, slotY = datagen::kDemoEquipY + 52;
             p.timeline = StartFromTitle(2000) + Key(kInGame, "b") + Click(kInGame + 300, cellX, cellY) +
                          Click(kInGame + 600, datagen::kDemoBagX + 44, datagen::kDemoBagY + 17) +
                          Click(kInGame + 900, slotX, slotY);
             p.startMs = kInGame + 1400;
             p.input.pressOut = {{slotX - 70, 112, 140, 50}};  // the yes and no lines
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"NumberEntry", 152, 310,
         [](const std::string& dir) {
             Plan p;
             const ElderTalk& e = FindElderTalk(dir);
             p.timeline = StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY) +
                          ClickLine(kTalkAt, e.opening, datagen::kDemoTalkTradeStep) +
                          ClickLine(kTalkAt + 500, e.business, datagen::kDemoTalkStorageStep) + Key(kTalkAt + 1400, "b") +
                          Click(kTalkAt + 1700, datagen::kDemoBagX + 124, datagen::kDemoBagY + 175);
             p.startMs = kTalkAt + 2200;
             // Presses anywhere (the entry takes the focus) but on OK and
             // Cancel.
             p.input.pressOut = {{200 + 16, 180 + 76, 88, 32}, {200 + 136, 180 + 76, 88, 32}};
             p.input.skipKeys = {"esc", "enter"};
             return p;
         }},
        {"SkillList", 44, 311,
         [](const std::string&) {
             Plan p;
             const int iconX = datagen::kDemoHudRightIcon.x + 12, iconY = kHudY + datagen::kDemoHudRightIcon.y + 12;
             p.timeline = StartFromTitle(2000) + Click(kInGame, iconX, iconY);
             p.startMs = kInGame + 500;
             // Any click chooses and closes: the pieces' scripted click
             // chooses an entry, and one on the HUD's icon opens it again.
             p.input.presses = false;
             p.input.skipKeys = {"esc"};
             p.pieces = 6;
             const int s = datagen::kDemoSkillIconSize;
             p.back = [=](int ms) { return Click(ms, 640 - 2 * s + 4, 480 - 102 - 3 * s + 4) + Click(ms + 700, iconX, iconY); };
             return p;
         }},
        {"Journal", 99, 312,
         [](const std::string& dir) {
             Plan p;
             // The elder's errand (the floating reply's line) opens it,
             // with the errand's quest listed.
             const ElderTalk& e = FindElderTalk(dir);
             p.timeline = StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY) +
                          ClickLine(kTalkAt, e.opening, datagen::kDemoTalkFloatStep);
             p.startMs = kTalkAt + 800;
             p.input.pressIn = {{datagen::kDemoJournalX, datagen::kDemoJournalY, 420, 320}};
             p.input.pressOut = {{datagen::kDemoJournalX + 336, datagen::kDemoJournalY + 6, 84, 28}};  // cancel
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"TravelMap", 103, 313,
         [](const std::string& dir) {
             Plan p;
             const ElderTalk& e = FindElderTalk(dir);
             p.timeline = StartFromTitle(2000) + Click(kInGame + 100, kElderX, kElderY) +
                          ClickLine(kTalkAt, e.opening, datagen::kDemoTalkTradeStep) +
                          ClickLine(kTalkAt + 500, e.business, datagen::kDemoTravelTalkStep);
             p.startMs = kTalkAt + 1400;
             const int x = (640 - datagen::kDemoTravelW) / 2, y = (480 - datagen::kDemoTravelH) / 2;
             const int top = y + datagen::kDemoTravelMapTop;
             p.input.pressIn = {{x, y, datagen::kDemoTravelW, datagen::kDemoTravelH}};
             p.input.pressOut = {
                 Around(x + datagen::kDemoTravelStart[0], top + datagen::kDemoTravelStart[1], datagen::kDemoTravelPlaceW,
                        datagen::kDemoTravelPlaceH),
                 Around(x + datagen::kDemoTravelField[0], top + datagen::kDemoTravelField[1], datagen::kDemoTravelPlaceW,
                        datagen::kDemoTravelPlaceH),
                 Around(x + datagen::kDemoTravelClose[0], y + datagen::kDemoTravelClose[1], 80, 24)};
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"SystemMenu", 45, 314,
         [](const std::string&) {
             Plan p;
             p.timeline = StartFromTitle(2000) + Key(kInGame, "esc");
             p.startMs = kInGame + 400;
             const int x = (640 - 200) / 2, y = (480 - 240) / 2;
             p.input.pressIn = {{x, y, 200, 240}};
             for (const datagen::DemoMenuButton& b : datagen::kDemoMenuButtons)
                 p.input.pressOut.push_back(Around(x + b.x, y + b.y, 80, 24));
             p.input.skipKeys = {"esc"};
             return p;
         }},
        {"LoadList", 148, 315,
         [](const std::string&) {
             Plan p;
             // A saved game first ("save and quit"), so the list has a row.
             const int menuX = (640 - 200) / 2, menuY = (480 - 240) / 2;
             const Point load = TitleButton(34);
             p.timeline = StartFromTitle(2000) + Key(kInGame, "esc") +
                          Click(kInGame + 600, menuX + datagen::kDemoMenuButtons[1].x + 40,
                                menuY + datagen::kDemoMenuButtons[1].y + 12) +
                          Click(kInGame + 3000, load.x, load.y);
             p.startMs = kInGame + 3600;
             const int x = (640 - datagen::kDemoSaveListW) / 2, y = (480 - datagen::kDemoSaveListH) / 2;
             p.input.pressIn = {{x, y, datagen::kDemoSaveListW, datagen::kDemoSaveListH}};
             for (const datagen::DemoSaveButton& b : datagen::kDemoSaveButtons)
                 if (b.id == 150 || b.id == 151) p.input.pressOut.push_back(Around(x + b.x, y + datagen::kDemoSaveButtonY, 80, 24));
             // Two clicks on a row within the double-click time load it:
             // actions at least 200 ms apart never make one.
             p.input.meanGapMs = 800;
             p.input.skipKeys = {"esc"};
             return p;
         }},
    };
    return states;
}

class RandomStates : public playtl::DemoFolderTest, public ::testing::WithParamInterface<size_t> {};

// CPU time of the finished child processes so far, in milliseconds.
long ChildCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000L + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000L;
}

TEST_P(RandomStates, AMinuteOfRandomInputInTheStateEndsCleanly) {
    const State& s = States()[GetParam()];
    const long cpu0 = ChildCpuMs();
    Plan p = s.plan(Dir());
    const long cpu1 = ChildCpuMs();
    if (HasFatalFailure()) return;
    std::string t = Head() + p.timeline;
    const int piece = kMinute / p.pieces;
    int ms = p.startMs;
    for (int i = 0; i < p.pieces; ++i) {
        if (i > 0) {
            // After the last piece's held keys and strokes.
            ms += 800;
            t += p.back(ms);
            ms += 2000;
        }
        vtest::RandomInputOptions o = p.input;
        o.seed = s.seed + static_cast<uint32_t>(i) * 1000;
        o.startMs = static_cast<uint32_t>(ms);
        o.durationMs = static_cast<uint32_t>(piece);
        t += vtest::RandomInputTimeline(o);
        ms += piece;
    }
    // A press off the screen marks the end: what the debugger printed
    // after it is the shutdown's.
    t += At(ms + 800, "ldown " + std::string(kMark)) + At(ms + 1000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    const long cpu2 = ChildCpuMs();
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
    ASSERT_GE(run.log.size(), 11u);
    EXPECT_EQ(run.log.substr(run.log.size() - 11), "tamiro end\n") << run.log;
    for (const char* report : {"Sanitizer", "runtime error"})
        EXPECT_EQ(run.err.find(report), std::string::npos) << run.err;
    // Still in the state at the end.
    const size_t mark = run.err.find(std::string("input: ldown ") + kMark + "\n");
    ASSERT_NE(mark, std::string::npos) << "the end mark was not seen";
    const std::string during = run.err.substr(0, mark);
    if (s.row < 0) {
        // The scene: still the first game.
        EXPECT_EQ(run.log.find("BeforeStrategy() Begin"), run.log.rfind("BeforeStrategy() Begin"));
    } else {
        const std::string shown = "JM show " + std::to_string(s.row) + "\n", hidden = "JM hide " + std::to_string(s.row) + "\n";
        const size_t lastShown = during.rfind(shown), lastHidden = during.rfind(hidden);
        EXPECT_NE(lastShown, std::string::npos) << "never reached";
        // A state kept by scripted ways back may have been left in its
        // last piece.
        if (p.pieces == 1) {
            EXPECT_TRUE(lastHidden == std::string::npos || lastHidden < lastShown) << "left at the end";
        }
        size_t n = 0;
        for (size_t at = during.find(hidden); at != std::string::npos; at = during.find(hidden, at + 1)) ++n;
        std::printf("%s: left %zu times\n", s.name, n);
    }
    // For the CI budget: the game's CPU time (user and system).
    std::printf("%s: run %ld ms CPU, finding the talk lines %ld ms\n", s.name, cpu2 - cpu1, cpu1 - cpu0);
}

INSTANTIATE_TEST_SUITE_P(States, RandomStates, ::testing::Range<size_t>(0, States().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(States()[i.param].name); });

} // namespace random_states
