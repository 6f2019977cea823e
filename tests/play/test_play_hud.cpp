// The head-up display in the headless demo: its bars' filled widths, the
// tip of the overlapping health and inner-power bars, a golden crop of the
// bar, the panel buttons' signs and tips, the panel keys, F1 on the belt,
// the skill list from the right-skill icon and Escape's system menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "datagen/demo_hud.h"
#include "play/play_timeline.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_hud {

using HudPlay = playtl::DemoFolderTest;

using playtl::At;
using playtl::Click;
using playtl::StartFromTitle;

constexpr int kHudY = 480 - datagen::kDemoHudHeight;

std::string Key(int ms, const std::string& key) { return At(ms, "keydown " + key) + At(ms + 100, "keyup " + key); }
std::string Move(int ms, int x, int y) { return At(ms, "move " + std::to_string(x) + " " + std::to_string(y)); }

// Columns of row y from x0 on (for `width` pixels) whose colour is near `c`.
int Filled(const vtest::RgbImage& im, int x0, int y, int width, vtest::Rgb c) {
    int n = 0;
    for (int x = x0; x < x0 + width; ++x)
        if (vtest::PixelNear(im, x, y, c, 16)) ++n;
    return n;
}

// The white pixels (text) above the bars' left part, as y x 1000 + x.
// White pixels of text: a pixel alone is a snow flake of the weather.
std::vector<int> TextPixels(const vtest::RgbImage& im) {
    const auto white = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= im.width || y >= im.height) return false;
        const vtest::Rgb p = im.At(x, y);
        return p.r > 200 && p.g > 200 && p.b > 200;
    };
    std::vector<int> out;
    for (int y = kHudY - 60; y < kHudY + datagen::kDemoHudHealth.y; ++y)
        for (int x = 0; x < 240; ++x) {
            if (!white(x, y)) continue;
            int near = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near += (dx || dy) && white(x + dx, y + dy) ? 1 : 0;
            if (near > 0) out.push_back(y * 1000 + x);
        }
    return out;
}

TEST_F(HudPlay, TheHudShowsItsBarsTipsKeysAndSkillList) {
    using datagen::kDemoHudHealth;
    using datagen::kDemoHudQi;
    const int bx = kDemoHudHealth.x + 20;
    const int opaqueY = kHudY + kDemoHudHealth.y + 2;
    const int clearY = kHudY + kDemoHudHealth.y + datagen::kDemoHudHealthOpaqueRows + 1;  // over the inner-power bar
    const int qiOnlyY = kHudY + kDemoHudQi.y + kDemoHudQi.h - 2;
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6200, "frame hud.png");
    t += Move(6300, bx, clearY) + At(6450, "frame tip_clear.png");
    t += Move(6500, bx, qiOnlyY) + At(6650, "frame tip_qi.png");
    t += Move(6700, bx, opaqueY) + At(6850, "frame tip_health.png");
    t += Move(6900, 320, 200);
    int ms = 7000;
    for (const char* k : {"b", "tab", "v", "n", "c"}) {
        t += Key(ms, k) + Key(ms + 300, k);
        ms += 600;
    }
    t += Key(10000, "f1") + Key(10300, "f1");
    const int iconX = datagen::kDemoHudRightIcon.x + 12, iconY = kHudY + datagen::kDemoHudRightIcon.y + 12;
    t += Click(11000, iconX, iconY) + At(11400, "frame list.png");
    // The right list: group 12 (time 2000) alone in the third filled row,
    // at the right edge.
    const int s = datagen::kDemoSkillIconSize;
    t += Click(11800, 640 - 2 * s + 4, 480 - 102 - 3 * s + 4) + At(12200, "frame chosen.png");
    t += Key(12400, "esc") + At(12800, "frame menu.png") + At(13000, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    vtest::RgbImage hud;
    ASSERT_TRUE(hud.Load(Dir() + "hud.png"));
    // A new hero: health and inner power full (120 of 120 columns), no
    // experience yet (0 columns: the bar's place shows the HUD's body).
    const vtest::Rgb red{datagen::kDemoHudHealthRgb[0], datagen::kDemoHudHealthRgb[1], datagen::kDemoHudHealthRgb[2]};
    const vtest::Rgb blue{datagen::kDemoHudQiRgb[0], datagen::kDemoHudQiRgb[1], datagen::kDemoHudQiRgb[2]};
    const vtest::Rgb body{datagen::kDemoHudRgb[0], datagen::kDemoHudRgb[1], datagen::kDemoHudRgb[2]};
    EXPECT_EQ(Filled(hud, kDemoHudHealth.x, opaqueY, kDemoHudHealth.w, red), kDemoHudHealth.w * 100 / 100);
    EXPECT_EQ(Filled(hud, kDemoHudQi.x, qiOnlyY, kDemoHudQi.w, blue), kDemoHudQi.w * 100 / 100);
    EXPECT_EQ(Filled(hud, datagen::kDemoHudExp.x, kHudY + datagen::kDemoHudExp.y + 2, datagen::kDemoHudExp.w, body),
              datagen::kDemoHudExp.w);
    EXPECT_TRUE(vtest::MatchesGolden(hud, 0, kHudY, 320, datagen::kDemoHudHeight, "hud_bar_left", {24, 40}));
    EXPECT_TRUE(vtest::MatchesGolden(hud, 320, kHudY, 320, datagen::kDemoHudHeight, "hud_bar_right", {24, 40}));

    // Over a transparent pixel of the health bar the tip is the inner
    // power's, exactly as over the inner-power bar alone; over the health
    // bar's own pixels it is another text. The tips' white text is
    // compared; the scene's light changes behind them.
    vtest::RgbImage clear, qi, health;
    ASSERT_TRUE(clear.Load(Dir() + "tip_clear.png"));
    ASSERT_TRUE(qi.Load(Dir() + "tip_qi.png"));
    ASSERT_TRUE(health.Load(Dir() + "tip_health.png"));
    const std::vector<int> a = TextPixels(clear), b = TextPixels(qi), c = TextPixels(health), none = TextPixels(hud);
    EXPECT_GT(a.size(), 20u) << "a tip is shown";
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "the health tip is another text";
    EXPECT_GT(c.size(), 20u);

    for (const char* row : {"20", "1", "125", "99", "92"}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(vtest::LinesInOrder(run.err, {std::string("JM show ") + row + "\n", std::string("JM hide ") + row + "\n"}));
    }
    // The hero starts with skills 1 and 11; F1 takes the arrows' skill (1)
    // from slot 6 and F1 again gives 11 back; the list's click chooses 12.
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"HUD left 1\n", "HUD right 11\n", "HUD right 1\n", "HUD right 11\n",
                                              "JM show 44\n", "JM focus 44\n", "JM hide 44\n", "HUD right 12\n",
                                              "JM show 45\n"}))
        << run.err;

    vtest::RgbImage list;
    ASSERT_TRUE(list.Load(Dir() + "list.png"));
    // The list's icons stand at the right edge above the HUD.
    EXPECT_GT(vtest::CountDifferingPixels(list.Crop(640 - 2 * s, 480 - 102 - 3 * s, s, 3 * s),
                                          hud.Crop(640 - 2 * s, 480 - 102 - 3 * s, s, 3 * s), 8),
              s * s);
}

// The six panel buttons right of the belt, in the running game: each shows
// a sign on its face, and the cursor over it brings up a tip of its own
// above it, centred on it.
TEST_F(HudPlay, EachPanelButtonShowsASignAndItsTipAboveIt) {
    const int n = datagen::kDemoHudButtonCount;
    const auto centreX = [](int k) {
        return datagen::kDemoHudButtonX + datagen::kDemoHudButtonStep * k + datagen::kDemoHudButtonW / 2;
    };
    const int top = kHudY + datagen::kDemoHudButtonY, centreY = top + datagen::kDemoHudButtonH / 2;
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Move(6000, 320, 200) + At(6200, "frame hud.png");
    for (int k = 0; k < n; ++k)
        t += Move(6300 + 300 * k, centreX(k), centreY) + At(6450 + 300 * k, "frame tip" + std::to_string(k) + ".png");
    t += At(6300 + 300 * n, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    vtest::RgbImage hud;
    ASSERT_TRUE(hud.Load(Dir() + "hud.png"));
    const vtest::Rgb face{datagen::kDemoHudButtonRgb[0][0], datagen::kDemoHudButtonRgb[0][1], datagen::kDemoHudButtonRgb[0][2]};
    // The tip's text: white pixels with a white neighbour (not a lone snow
    // flake) above the buttons, that the frame without the tip lacks; as
    // (y, x - the button's centre).
    const auto tipText = [&](const vtest::RgbImage& im, int k) {
        const auto white = [&](const vtest::RgbImage& i, int x, int y) {
            if (!i.Contains(x, y)) return false;
            const vtest::Rgb p = i.At(x, y);
            return p.r > 200 && p.g > 200 && p.b > 200;
        };
        std::vector<std::pair<int, int>> out;
        for (int y = top - 40; y < top; ++y)
            for (int x = 0; x < im.width; ++x) {
                if (!white(im, x, y) || white(hud, x, y)) continue;
                int near = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) near += (dx || dy) && white(im, x + dx, y + dy) ? 1 : 0;
                if (near > 0) out.emplace_back(y, x - centreX(k));
            }
        return out;
    };
    std::vector<std::vector<std::pair<int, int>>> tips;
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        const int x0 = datagen::kDemoHudButtonX + datagen::kDemoHudButtonStep * k;
        int sign = 0;
        for (int y = top + 2; y < top + datagen::kDemoHudButtonH - 2; ++y)
            for (int x = x0 + 2; x < x0 + datagen::kDemoHudButtonW - 2; ++x) sign += !vtest::PixelNear(hud, x, y, face, 8);
        EXPECT_GT(sign, 80) << "a sign on the button's face";

        vtest::RgbImage over;
        ASSERT_TRUE(over.Load(Dir() + "tip" + std::to_string(k) + ".png"));
        const std::vector<std::pair<int, int>> text = tipText(over, k);
        ASSERT_GT(text.size(), 30u) << "a tip above the button";
        int left = 1000, right = -1000;
        for (const auto& [y, dx] : text) {
            left = std::min(left, dx);
            right = std::max(right, dx);
        }
        EXPECT_LE(std::abs(left + right), 6) << "centred on the button: " << left << " to " << right;
        tips.push_back(text);
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) EXPECT_NE(tips[a], tips[b]) << "buttons " << a << " and " << b << " tip alike";
}

// The HUD draws its skill icons through the skill list's picture, also
// while the list is hidden: closing the list, by Escape or by a choice,
// leaves them on the bar.
TEST_F(HudPlay, TheSkillIconsStayOnTheBarOnceTheSkillListCloses) {
    const int iconX = datagen::kDemoHudRightIcon.x + 12, iconY = kHudY + datagen::kDemoHudRightIcon.y + 12;
    const int s = datagen::kDemoSkillIconSize;
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += Move(6000, 320, 200) + At(6200, "frame hud.png");
    t += Click(6300, iconX, iconY) + Key(6700, "esc") + Move(6900, 320, 200) + At(7100, "frame escaped.png");
    // Group 12 chosen: the right icon becomes its icon.
    t += Click(7300, iconX, iconY) + Click(7700, 640 - 2 * s + 4, 480 - 102 - 3 * s + 4) + Move(8000, 320, 200) +
         At(8200, "frame chosen.png") + At(8300, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 44\n", "JM hide 44\n", "JM show 44\n", "JM hide 44\n",
                                              "HUD right 12\n"}))
        << run.err;
    vtest::RgbImage hud;
    ASSERT_TRUE(hud.Load(Dir() + "hud.png"));
    const vtest::Rgb body{datagen::kDemoHudRgb[0], datagen::kDemoHudRgb[1], datagen::kDemoHudRgb[2]};
    for (const char* shot : {"escaped.png", "chosen.png"}) {
        SCOPED_TRACE(shot);
        vtest::RgbImage after;
        ASSERT_TRUE(after.Load(Dir() + shot));
        // The left icon and the first belt slot as before; the right icon
        // drawn (not the bar's body).
        for (const datagen::DemoHudPlace& p : {datagen::kDemoHudLeftIcon, datagen::kDemoHudSlots1})
            EXPECT_EQ(vtest::CountDifferingPixels(after.Crop(p.x, kHudY + p.y, p.w, p.h),
                                                  hud.Crop(p.x, kHudY + p.y, p.w, p.h), 8),
                      0)
                << p.x;
        const datagen::DemoHudPlace r = datagen::kDemoHudRightIcon;
        int drawn = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) drawn += !vtest::PixelNear(after, r.x + x, kHudY + r.y + y, body, 8);
        EXPECT_GT(drawn, r.w * r.h / 2);
    }
}

} // namespace play_hud
