#pragma once
// Timeline pieces the demo's play runs share: an event at a time, a click,
// and the way from the title through the class choice and the form into
// the running game (the game starts at ms + 1500; the cursor then rests at
// (340, 312)).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "datagen/demo_title.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace playtl {

// A fresh demo data folder for each run, the game run on it and the frames
// it captured there.
class DemoFolderTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        vtest::TempDirTest::SetUp();
        std::string error;
        ASSERT_TRUE(vtest::WriteDemoFolder(Dir(), &error)) << error;
    }
    vtest::GameRun Run(const std::string& timeline, const vtest::GameRunOptions& o = {}) {
        return vtest::RunGame(VANTREL_EXE, Dir(), timeline, o);
    }
    vtest::RgbImage Frame(const std::string& name) {
        vtest::RgbImage image;
        EXPECT_TRUE(image.Load(Dir() + name)) << name;
        return image;
    }
    // Ended with its exit code 0 and its log's last line.
    static void ExpectEndsCleanly(const vtest::GameRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ASSERT_GE(run.log.size(), 11u);
        EXPECT_EQ(run.log.substr(run.log.size() - 11), "tamiro end\n") << run.log;
    }
};

inline std::string At(int ms, const std::string& event) { return "at " + std::to_string(ms) + " " + event + "\n"; }
inline std::string Click(int ms, int x, int y, int holdMs = 100) {
    return At(ms, "move " + std::to_string(x) + " " + std::to_string(y)) + At(ms + 50, "ldown") + At(ms + 50 + holdMs, "lup");
}
inline std::string Key(int ms, const std::string& key) { return At(ms, "keydown " + key) + At(ms + 80, "keyup " + key); }
inline vtest::Rgb Of(const uint8_t (&c)[3]) { return {c[0], c[1], c[2]}; }

// Screen points (640 x 480) of the demo's controls, and the events on them
// with a press held 70 ms.
struct Pt {
    int x, y;
};
inline Pt TitleButton(int id) {
    for (const datagen::DemoTitleButton& b : datagen::kDemoTitleButtons)
        if (b.id == id) return {datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2, b.y + datagen::kDemoTitleButtonH / 2};
    return {0, 0};
}
inline Pt Portrait(int k) { return {datagen::DemoPortraitX(k) + 48, datagen::kDemoPortraitY + 64}; }
inline std::string Move(int ms, Pt p) { return At(ms, "move " + std::to_string(p.x) + " " + std::to_string(p.y)); }
inline std::string Click(int ms, Pt p) { return Move(ms, p) + At(ms + 50, "ldown") + At(ms + 120, "lup"); }
inline std::string RightClick(int ms, Pt p) { return Move(ms, p) + At(ms + 50, "rdown") + At(ms + 120, "rup"); }

inline int TitleButtonY(int id) {
    for (const datagen::DemoTitleButton& b : datagen::kDemoTitleButtons)
        if (b.id == id) return b.y + datagen::kDemoTitleButtonH / 2;
    return 0;
}
inline std::string StartFromTitle(int ms) {
    const int tx = datagen::kDemoTitleButtonX + datagen::kDemoTitleButtonW / 2;
    return Click(ms, tx, TitleButtonY(31)) + Click(ms + 500, datagen::DemoPortraitX(1) + 48, datagen::kDemoPortraitY + 64) +
           Click(ms + 1000, datagen::kDemoStartButton[0] + 40, datagen::kDemoStartButton[1] + 12);
}

} // namespace playtl
