// Panels in the real window under a virtual X display: Escape over the
// shop's purchase confirmation leaves the confirmation in charge (no system
// menu opens over it, the focus stays), and its "no" line still answers.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "datagen/demo_items_ui.h"
#include "datagen/demo_talk.h"
#include "datagen/demo_title.h"
#include "support/image_check.h"
#include "support/play.h"
#include "support/process.h"
#include "support/test_env.h"
#include "support/xdisplay.h"
#include "support/xgame.h"

namespace play_panels_x {

using vtest::WaitFor;

class XPanels : public vtest::XGameTest {
protected:
    // The talk's layout once it stands still and holds the step's line.
    bool StillLayoutWith(int step, vtest::TalkLayout* out) {
        return WaitFor(
            [&] {
                const vtest::TalkLayout a = vtest::LastTalkLayout(Err());
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                *out = vtest::LastTalkLayout(Err());
                return out->lines.count(step) && a.by == out->by && a.bx == out->bx;
            },
            20000);
    }
    // The debugger output's last line that starts with `prefix`.
    std::string LastLine(const std::string& prefix) {
        const std::string err = Err();
        const size_t at = err.rfind("\n" + prefix);
        if (at == std::string::npos) return "";
        return err.substr(at + 1, err.find('\n', at + 1) - at - 1);
    }
};

TEST_F(XPanels, EscapeOverTheShopsPurchaseConfirmationLeavesItInCharge) {
    // 1280 x 1024: the 640 x 480 frame twice, bars of 32 above and below.
    VTEST_VIRTUAL_DISPLAY(x, 1280, 1024);
    vtest::ChildProcess game;
    ASSERT_FALSE(StartGame(*x, game).empty()) << Err();
    ASSERT_TRUE(WaitForTitle()) << Log();
    const auto click = [&](int fx, int fy) { return ClickFrame(*x, fx, fy); };
    ASSERT_TRUE(EnterGameFromTitle(*x)) << Log() << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // The elder, his "other business" line, then his shop's.
    ASSERT_TRUE(ClickUntil(*x, 256, 108, "JM show 40\n")) << Err();
    vtest::TalkLayout talk;
    ASSERT_TRUE(StillLayoutWith(datagen::kDemoTalkTradeStep, &talk)) << Err();
    const vtest::TalkLine trade = talk.lines.at(datagen::kDemoTalkTradeStep);
    ASSERT_TRUE(click(trade.x, trade.y)) << Err();
    ASSERT_TRUE(StillLayoutWith(datagen::kDemoTalkShopStep, &talk)) << Err();
    const vtest::TalkLine shop = talk.lines.at(datagen::kDemoTalkShopStep);
    ASSERT_TRUE(click(shop.x, shop.y)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM show 86\n") != std::string::npos; }, 20000)) << Err();

    // A left click on the first stock cell asks before it buys.
    const int cellX = datagen::kDemoStockX + datagen::kDemoStockCellX + 12;
    const int cellY = datagen::kDemoStockY + datagen::kDemoStockCellY + 12;
    ASSERT_TRUE(click(cellX, cellY)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM focus 85\n") != std::string::npos; }, 20000)) << Err();
    vtest::RgbImage screen;
    std::string why;
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "confirmation.png"));
    const vtest::RgbImage asking = FrameOf(screen);

    // Escape held through a right click the game saw: at least one tick
    // of the panels ran with Escape newly down.
    ASSERT_TRUE(x->Xdotool({"keydown", "Escape"}));
    const size_t from = Err().size();
    ASSERT_TRUE(x->Xdotool({"mousedown", "3"}));
    ASSERT_TRUE(WaitFor([&] { return Err().find("input: rdown", from) != std::string::npos; }, 20000)) << Err();
    ASSERT_TRUE(x->Xdotool({"mouseup", "3"}));
    ASSERT_TRUE(WaitFor([&] { return Err().find("input: rup", from) != std::string::npos; }, 20000)) << Err();
    ASSERT_TRUE(x->Xdotool({"keyup", "Escape"}));
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos) << "the system menu opened over the confirmation";
    EXPECT_EQ(LastLine("JM focus "), "JM focus 85") << "the confirmation keeps the focus";
    EXPECT_EQ(Err().find("JM hide 85\n"), std::string::npos);
    ASSERT_TRUE(x->Screenshot(&screen, &why)) << why;
    ASSERT_TRUE(screen.Save(Dir() + "confirmation-after-escape.png"));
    // The box stands where it stood.
    const vtest::RgbImage after = FrameOf(screen);
    EXPECT_LT(vtest::CountDifferingPixels(asking.Crop(cellX - 60, cellY - 80, 120, 100),
                                          after.Crop(cellX - 60, cellY - 80, 120, 100), 8),
              100);

    // Its "no" line, the last, just under the point it opened at.
    ASSERT_TRUE(click(cellX, cellY + 12)) << Err();
    ASSERT_TRUE(WaitFor([&] { return Err().find("JM hide 85\n") != std::string::npos; }, 20000)) << Err();
    EXPECT_EQ(Err().find("JM show 45\n"), std::string::npos);

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

}  // namespace play_panels_x
