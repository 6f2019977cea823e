// The character page and the journal in the real window under a virtual X
// display: V opens the page and N the journal over the scene, and Escape
// closes each (without opening the system menu).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "datagen/demo_character.h"
#include "support/xgame.h"

namespace play_character_x {

class XCharacter : public vtest::XGameTest {
protected:
    // A screenshot kept for a look when VANTREL_CHAR_PNG names a folder.
    void Keep(const vtest::RgbImage& screen, const std::string& name) {
        ASSERT_TRUE(screen.Save(Dir() + name));
        if (const char* keep = std::getenv("VANTREL_CHAR_PNG")) screen.Save(std::string(keep) + "/" + name);
    }
};

TEST_F(XCharacter, VAndNOpenThePageAndTheJournalAndEscapeClosesEach) {
    VTEST_XGAME_IN_NEW_GAME(x, game);
    const auto sx = &FrameX;
    const auto sy = &FrameY;
    vtest::RgbImage screen;
    std::string why;
    // A key held until the game has acted on it (the panel's show or hide
    // line), then released.
    const auto press = [&](const char* key, const std::string& line) {
        const size_t from = Err().size();
        if (!x->Xdotool({"keydown", key})) return false;
        const bool ok = WaitShown([&] { return Err().find(line, from) != std::string::npos; });
        return x->Xdotool({"keyup", key}) && ok;
    };

    // The cursor rests in the corner; the keys act once the hero stands in
    // the scene.
    ASSERT_TRUE(x->Xdotool({"mousemove", std::to_string(sx(630)), std::to_string(sy(10))}));
    ASSERT_TRUE(WaitHeroShown(*x, screen, why)) << why;

    struct Panel {
        const char* key;
        int row;
        int px, py;  // a point of the panel's body
        vtest::Rgb body;
        const char* shot;
    };
    const Panel panels[] = {
        {"v", 125, datagen::kDemoCharPageX + 4, datagen::kDemoCharPageY + 200, {30, 40, 70}, "page.png"},
        {"n", 99, datagen::kDemoJournalX + 4, datagen::kDemoJournalY + 300, {60, 50, 30}, "journal.png"},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.key);
        const std::string row = std::to_string(p.row);
        ASSERT_TRUE(press(p.key, "JM show " + row + "\n")) << Err();
        const auto shown = [&] {
            return x->Screenshot(&screen, &why) && vtest::PixelNear(screen, sx(p.px), sy(p.py), p.body, 16);
        };
        ASSERT_TRUE(WaitShown(shown)) << why;
        Keep(screen, p.shot);
        ASSERT_TRUE(press("Escape", "JM hide " + row + "\n")) << Err();
        ASSERT_TRUE(WaitShown(
            [&] { return x->Screenshot(&screen, &why) && !vtest::PixelNear(screen, sx(p.px), sy(p.py), p.body, 16); }))
            << why;
        Keep(screen, std::string("closed-") + p.shot);
    }
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos) << "Escape closed the panels, not opened the system menu";

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

}  // namespace play_character_x
