// The elder's errand in the real window, played with the mouse alone (no
// key, no potion): a new game, a click on the elder and on his errand's
// line, the journal that opens closed with its own button, the road east
// to the guard by the pond in a few clicks on the ground, his reply with its
// experience and money notices, and the journal opened with its HUD button
// shows the errand done, its open line gone. Each stage
// is kept as a screenshot in the test's folder (VANTREL_XPATH_PNG names a
// folder to keep them too).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "datagen/demo_character.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_talk.h"
#include "support/xgame.h"

namespace play_errand_x {

using vtest::Rgb;
using vtest::RgbImage;

class XErrand : public vtest::XGameTest {
protected:
    void Keep(const RgbImage& shot, const std::string& name) {
        shot.Save(Dir() + name);
        if (const char* keep = std::getenv("VANTREL_XPATH_PNG")) shot.Save(std::string(keep) + "/" + name);
    }
    bool Shot(vtest::VirtualDisplay& x, const std::string& name) {
        RgbImage s;
        if (!x.Screenshot(&s)) return false;
        Keep(s, name);
        return true;
    }
    // The journal's button on the HUD (the second of its panel buttons)
    // opens it; its own 取消 (the fifth of its buttons along the top)
    // closes it.
    bool OpenJournal(vtest::VirtualDisplay& x) {
        const int bx = datagen::kDemoHudButtonX + datagen::kDemoHudButtonStep + datagen::kDemoHudButtonW / 2;
        const int by = 480 - datagen::kDemoHudHeight + datagen::kDemoHudButtonY + datagen::kDemoHudButtonH / 2;
        return ClickShows(x, bx, by, "JM show 99\n");
    }
    bool CloseJournal(vtest::VirtualDisplay& x) {
        return ClickShows(x, datagen::kDemoJournalX + 338 + 38, datagen::kDemoJournalY + 8 + 11, "JM hide 99\n");
    }
    bool ClickShows(vtest::VirtualDisplay& x, int fx, int fy, const char* line) {
        const size_t from = Err().size();
        return ClickFrame(x, fx, fy) && WaitShown([&] { return Err().find(line, from) != std::string::npos; });
    }
    // A second and a half of the game's time, however long it takes here
    // (a click on a role in a new game's first moments is dropped); a click
    // on the elder, up and left of the arriving hero, and on his errand's
    // line; taking it opens the journal, and its 取消 closes it.
    void TakeTheErrand(vtest::VirtualDisplay& x) {
        ASSERT_TRUE(WaitTicks(x, 42)) << Err();
        ASSERT_TRUE(ClickUntil(x, 256, 108, "JM show 40\n")) << Err();
        vtest::TalkLayout elder;
        ASSERT_TRUE(WaitStillTalkLayout(x, datagen::kDemoTalkFloatStep, &elder)) << Err();
        ASSERT_TRUE(Shot(x, "01-elder.png"));
        const size_t from = Err().size();
        const vtest::TalkLine errand = elder.lines.at(datagen::kDemoTalkFloatStep);
        ASSERT_TRUE(ClickFrame(x, errand.x, errand.y)) << Err();
        ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 99\n", from) != std::string::npos; })) << Err();
        ASSERT_TRUE(WaitTicks(x, 14)) << Err();
        ASSERT_TRUE(Shot(x, "02-errand-taken.png"));
        ASSERT_TRUE(CloseJournal(x)) << Err();
    }
    bool Fell(size_t from) { return Err().find("JM show 60\n", from) != std::string::npos; }
    // The green of the quest tab's done line in the journal, once its dark
    // body covers the scene (-1 before); the yellow of an open line.
    static int DoneGreen(const RgbImage& s, int* yellow = nullptr) {
        const Rgb body = s.At(FrameX(datagen::kDemoJournalX + 300), FrameY(datagen::kDemoJournalY + 250));
        if (body.g > 90) return -1;
        int green = 0, open = 0;
        for (int y = datagen::kDemoJournalY + 40; y < datagen::kDemoJournalY + 100; ++y)
            for (int x = datagen::kDemoJournalX + 10; x < datagen::kDemoJournalX + 160; ++x) {
                const Rgb c = s.At(FrameX(x), FrameY(y));
                green += c.g > 200 && c.r < 150 && c.b < 120;
                open += c.r > 200 && c.g > 200 && c.b < 120;
            }
        if (yellow) *yellow = open;
        return green;
    }
};

TEST_F(XErrand, WithTheMouseAloneTheHeroTakesTheErrandAnswersTheGuardAndTheJournalShowsItDone) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "a walk of half a minute of the game's time in a real window";
#endif
    VTEST_XGAME_IN_NEW_GAME(x, game);
    TakeTheErrand(*x);
    ASSERT_FALSE(HasFailure());
    size_t from = Err().size();

    // East along the road, a click on the ground a leg (about seven cells)
    // ahead and three seconds of the game's time to walk it, then down to
    // the pond, where the guard speaks. The stray wolf west of the arrival
    // may come after the hero: he walks on, as a player would.
    from = Err().size();
    const int legs[4][2] = {{560, 330}, {560, 330}, {560, 330}, {250, 290}};
    for (const auto& leg : legs) {
        ASSERT_TRUE(ClickFrameBrief(*x, game, leg[0], leg[1])) << Err();
        ASSERT_TRUE(WaitTicks(*x, 3 * 28)) << Err();
        ASSERT_FALSE(Fell(from)) << "the hero fell on the road\n" << Err();
    }
    const auto guardSpoke = [&] { return Err().find("JM show 40\n", from) != std::string::npos; };
    for (int k = 0; k < 10 && !guardSpoke(); ++k) ASSERT_TRUE(WaitTicks(*x, 28)) << Err();
    ASSERT_TRUE(guardSpoke()) << "the guard did not speak\n" << Err();
    vtest::TalkLayout guard;
    ASSERT_TRUE(WaitStillTalkLayout(*x, datagen::kDemoGuardThanksStep, &guard)) << Err();
    ASSERT_TRUE(Shot(*x, "03-guard.png"));

    // The reply: the reward, and the journal opens again; closed, then
    // opened again with the HUD's button.
    from = Err().size();
    const vtest::TalkLine reply = guard.lines.at(datagen::kDemoGuardThanksStep);
    ASSERT_TRUE(ClickFrame(*x, reply.x, reply.y)) << Err();
    // "获得经验 100".
    const std::string reward = "notice: \xE8\x8E\xB7\xE5\xBE\x97\xE7\xBB\x8F\xE9\xAA\x8C " +
                               std::to_string(datagen::kDemoGuardRewardExp) + "\n";
    ASSERT_TRUE(WaitShown([&] { return Err().find(reward, from) != std::string::npos; })) << Err();
    // "获得铜钱 60".
    const std::string coins = "notice: \xE8\x8E\xB7\xE5\xBE\x97\xE9\x93\x9C\xE9\x92\xB1 " +
                              std::to_string(datagen::kDemoGuardRewardMoney) + "\n";
    // Its own line after the experience's, maybe a tick later.
    EXPECT_TRUE(WaitShown([&] { return Err().find(coins, from) != std::string::npos; })) << Err();
    ASSERT_TRUE(WaitShown([&] { return Err().find("JM show 99\n", from) != std::string::npos; })) << Err();
    ASSERT_TRUE(CloseJournal(*x)) << Err();
    ASSERT_TRUE(OpenJournal(*x)) << Err();

    // The quest tab's done line, 已问候守卫, in green, in place of the
    // open one's yellow.
    RgbImage journal;
    int green = 0, yellow = 0;
    EXPECT_TRUE(WaitShown([&] { return x->Screenshot(&journal) && (green = DoneGreen(journal, &yellow)) > 30; }))
        << "the done line's green: " << green << "\n"
        << Err();
    EXPECT_EQ(yellow, 0) << "the open line";
    Keep(journal, "04-journal.png");

    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

// The guard greets a hero who walks up to his side of the pond by clicks on
// the ground alone, stopping at the water's edge on the shore cell 5.4
// cells from him (he stands at 46, 28); the guard himself is never clicked.
TEST_F(XErrand, AHeroWhoWalksUpToTheGuardsSideOfThePondIsGreetedWithoutClickingHim) {
#ifdef VANTREL_SANITIZED
    GTEST_SKIP() << "a walk of half a minute of the game's time in a real window";
#endif
    VTEST_XGAME_IN_NEW_GAME(x, game);
    TakeTheErrand(*x);
    ASSERT_FALSE(HasFailure());
    // From beside the elder east along the road, then along the shore. Each
    // click is made from the cell the hero's last walk order named.
    const int route[][2] = {{20, 24}, {26, 23}, {32, 22}, {38, 22}, {44, 23}};
    const size_t from = Err().size();
    for (size_t i = 1; i < std::size(route); ++i) {
        int cx = route[i - 1][0], cy = route[i - 1][1];
        const size_t at = Err().rfind("CMD 1 ");
        if (at != std::string::npos && at >= from) std::sscanf(Err().c_str() + at, "CMD 1 %d %d", &cx, &cy);
        const int tx = route[i][0], ty = route[i][1];
        ASSERT_TRUE(ClickFrameBrief(*x, game, 320 + 32 * ((tx - cx) - (ty - cy)), 214 + 16 * ((tx - cx) + (ty - cy)))) << Err();
        ASSERT_TRUE(WaitTicks(*x, 4 * 28)) << Err();
        ASSERT_FALSE(Fell(from)) << "the hero fell on the way\n" << Err();
        if (i + 1 < std::size(route)) {
            ASSERT_EQ(Err().find("JM show 40\n", from), std::string::npos) << "greeted on the way, at leg " << i << "\n" << Err();
        }
    }
    const auto guardSpoke = [&] { return Err().find("JM show 40\n", from) != std::string::npos; };
    for (int k = 0; k < 4 && !guardSpoke(); ++k) ASSERT_TRUE(WaitTicks(*x, 28)) << Err();
    EXPECT_TRUE(guardSpoke()) << "the guard did not speak\n" << Err();
    // No talk order went to him: every click on the way was on the ground.
    EXPECT_EQ(Err().find("CMD 19 ", from), std::string::npos) << Err();
    ASSERT_TRUE(Shot(*x, "05-greeted-by-the-pond.png"));
    game.Signal(SIGTERM);
    ExpectEndsInOrder(game);
}

} // namespace play_errand_x
