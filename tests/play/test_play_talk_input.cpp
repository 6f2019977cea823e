// The text input line in the real executable, headless: the head-up
// display's Enter opens it (and the same press does not close it again),
// a typed Chinese line shows in its edit box, and Enter again closes it and
// shows the line as a centre-screen notice.
#include <gtest/gtest.h>

#include <string>

#include "play/play_timeline.h"
#include "platform/text.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/test_env.h"

namespace play_talk_input {

using playtl::At;
using playtl::StartFromTitle;

using InputLinePlay = playtl::DemoFolderTest;

// "你好，长老" (Hello, elder) in GBK.
constexpr char kLineGbk[] = "\xC4\xE3\xBA\xC3\xA3\xAC\xB3\xA4\xC0\xCF";

TEST_F(InputLinePlay, EnterATypedChineseLineAndEnterShowTheNotice) {
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6200, "move 630 300") + At(6200, "frame before.png") + At(6300, "keydown enter") + At(6400, "keyup enter") +
         At(6600, "text " + plat::GbkToUtf8(kLineGbk)) + At(6900, "frame typed.png") + At(7000, "keydown enter") + At(7100, "keyup enter") +
         At(7300, "frame notice.png") + At(7400, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Shown once, then hidden on the second press only.
    EXPECT_TRUE(vtest::LinesInOrder(run.err, {"JM show 18\n", "JM focus 18\n", "JM hide 18\n",
                                               plat::GbkToUtf8(std::string("notice: ") + kLineGbk + "\n"),
                                               "JM focus -\n"}))
        << run.err;
    EXPECT_EQ(run.err.find("JM hide 18\n"), run.err.rfind("JM hide 18\n"));

    vtest::RgbImage before, typed, notice;
    ASSERT_TRUE(before.Load(Dir() + "before.png"));
    ASSERT_TRUE(typed.Load(Dir() + "typed.png"));
    ASSERT_TRUE(notice.Load(Dir() + "notice.png"));
    auto white = [](const vtest::RgbImage& im, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const vtest::Rgb c = im.At(x, y);
                n += c.r > 230 && c.g > 230 && c.b > 230;
            }
        return n;
    };
    // The line sits at the panel's row: 90 above the bottom, across the
    // screen; the typed text is white in it.
    EXPECT_GT(white(typed, 0, 390, 200, 414), 30);
    EXPECT_LT(white(before, 0, 390, 200, 414), 5);
    EXPECT_LT(white(notice, 0, 390, 200, 414), 5) << "closed";
    // The notice column at the lower left shows one more line.
    auto lit = [](const vtest::RgbImage& im) {
        int n = 0;
        for (int y = 200; y < 390; ++y)
            for (int x = 0; x < 300; ++x) {
                const vtest::Rgb c = im.At(x, y);
                n += c.r > 200 && c.g > 200;
            }
        return n;
    };
    EXPECT_GT(lit(notice), lit(before) + 30);
}

// A new game's script line is closed: a backquote line is only a notice
// until one of the two command words opens it; then the same line runs as
// a script action (the hero's health halved) and shows nothing.
TEST_F(InputLinePlay, TheScriptLineOpensOnlyAfterACommandWord) {
    auto line = [](int ms, const std::string& text) {
        return At(ms, "keydown enter") + At(ms + 100, "keyup enter") + At(ms + 300, "text " + text) + At(ms + 600, "keydown enter") +
               At(ms + 700, "keyup enter");
    };
    std::string t = "step 2\nlimit 600000\n" + StartFromTitle(2000);
    t += At(6200, "move 630 300") + line(6300, "`ATB HP -50%") + line(7300, "`Mirthovalendrask") + line(8300, "`ATB HP -50%") +
         At(9300, "close");
    const vtest::GameRun run = vtest::RunGame(VANTREL_EXE, Dir(), t);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t first = run.err.find("notice: ATB HP -50%\n");
    ASSERT_NE(first, std::string::npos) << "a closed line is shown as typed, without its backquote\n" << run.err;
    EXPECT_EQ(run.err.find("notice: ATB HP -50%\n", first + 1), std::string::npos) << "after the word it runs as an action\n" << run.err;
    EXPECT_EQ(run.err.find("notice: Mirthovalendrask"), std::string::npos) << run.err;
}

} // namespace play_talk_input
