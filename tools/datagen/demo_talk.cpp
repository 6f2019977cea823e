#include "datagen/demo_talk.h"

#include "datagen/demo_character.h"
#include "datagen/demo_fighters.h"
#include "datagen/demo_maps.h"

#include <string>

namespace datagen {

std::vector<TalkStep> DemoTalkSteps() {
    return {
        // The talk id: the opening lines (group 0) under the elder's greeting.
        {kDemoTalkEntryStep, "", 90, 1, 2, 0, std::string("SetFlag ") + kDemoMetElderFlag + " 1", 1},
        {kDemoTalkGroupStep, "", 0, 2, 2, 1, "", 0},
        {kDemoTalkScrollStep, "", 0, 3, 1, 10, "", 0},
        {kDemoTalkCloseStep, "", 0, 4, 3, 0, "", 0},
        // The errand is offered only to a hero who has not taken it: taken
        // again it would set the flag back and its reward would come twice.
        {kDemoTalkFloatStep, std::string("IsFlag ") + kDemoJournalFlag + " 0", 0, 5, 4, 11,
         std::string("SetFlag ") + kDemoJournalFlag + " 1*SetFlag " + kDemoErrandFlag + " 1", 0},
        {kDemoTalkTradeStep, "", 0, 15, 2, 2, "", 0},
        {kDemoTalkByeStep, "", 0, 6, 0, 0, "", 0},
        {kDemoTalkWolvesStep, "", 1, 7, 4, 12, "", 0},
        {kDemoTalkBackStep, "", 1, 8, 2, 0, "", 0},
        {kDemoTalkShopStep, "", 2, 13, 3, 0, std::string("SetMerchantItem ") + kDemoTalkerPicture + "*ShowJM 86", 0},
        {kDemoTalkStorageStep, "", 2, 14, 3, 0, "ShowJM 180", 0},
        // The travel line: Field opens on the travel map, which shows.
        {kDemoTravelTalkStep, "", 2, kDemoTravelTalkText, 0, 0, kDemoTravelTalkAction, 0},
        {kDemoTalkTradeBackStep, "", 2, 8, 2, 0, "", 0},
    };
}

std::vector<TalkStep> DemoGuardTalkSteps() {
    // The open line leaves the journal as the done one comes. A money pile
    // acquired makes no item and so no notice: the money's own line says it.
    const std::string reward = std::string("SetFlag ") + kDemoErrandFlag + " 0*SetFlag " + kDemoJournalFlag +
                               " 2*AddExp " + std::to_string(kDemoGuardRewardExp) + "*Acquire 0 " +
                               std::to_string(kDemoGuardRewardMoney) + "*OutText " +
                               std::to_string(kDemoGuardRewardMoneyText);
    return {
        // The opening lines are group 0, as the window shows them first.
        // The talk id holds only while the scene opens his talk (see
        // DemoStartTriggers): a click on him walks the hero there.
        {kDemoGuardErrandStep,
         std::string("IsFlag ") + kDemoJournalFlag + " 1*IsFlag " + kDemoGuardTalkFlag + " 1", 90, 16, 2, 0, "", 1},
        // The reply rewards only while the errand is open: the guard's
        // opening lines (group 0) show also when his talk opens with no
        // talk id, after the errand.
        {kDemoGuardThanksStep, std::string("IsFlag ") + kDemoJournalFlag + " 1", 0, 17, 3, 0, reward, 0},
    };
}

std::string DemoGuardRewardMoneyNotice() {
    // 获得铜钱 (got copper coins), then the amount.
    return "\xBB\xF1\xB5\xC3\xCD\xAD\xC7\xAE " + std::to_string(kDemoGuardRewardMoney);
}

std::vector<TalkText> DemoTalkTexts() {
    return {
        // "长老：%1%，你终于来了。" (Elder: %1%, you have come at last.)
        {1, "\xB3\xA4\xC0\xCF\xA3\xBA%1%\xA3\xAC\xC4\xE3\xD6\xD5\xD3\xDA\xC0\xB4\xC1\xCB\xA1\xA3"},
        // "村子里最近怎么样？" (How is the village lately?)
        {2, "\xB4\xE5\xD7\xD3\xC0\xEF\xD7\xEE\xBD\xFC\xD4\xF5\xC3\xB4\xD1\xF9\xA3\xBF"},
        // "给我讲讲古老的传说。" (Tell me the old legend.)
        {3, "\xB8\xF8\xCE\xD2\xBD\xB2\xBD\xB2\xB9\xC5\xC0\xCF\xB5\xC4\xB4\xAB\xCB\xB5\xA1\xA3"},
        // "请稍等片刻。" (Wait a moment, please.)
        {4, "\xC7\xEB\xC9\xD4\xB5\xC8\xC6\xAC\xBF\xCC\xA1\xA3"},
        // "替我向守卫问好。" (Greet the guard for me.)
        {5, "\xCC\xE6\xCE\xD2\xCF\xF2\xCA\xD8\xCE\xC0\xCE\xCA\xBA\xC3\xA1\xA3"},
        // "告辞。" (Farewell.)
        {6, "\xB8\xE6\xB4\xC7\xA1\xA3"},
        // "狼群在哪里？" (Where are the wolves?)
        {7, "\xC0\xC7\xC8\xBA\xD4\xDA\xC4\xC4\xC0\xEF\xA3\xBF"},
        // "我们回到刚才的话题吧。" (Back to what we were saying.)
        {8, "\xCE\xD2\xC3\xC7\xBB\xD8\xB5\xBD\xB8\xD5\xB2\xC5\xB5\xC4\xBB\xB0\xCC\xE2\xB0\xC9\xA1\xA3"},
        // "我还有些别的事。" (I have some other business.)
        {15, "\xCE\xD2\xBB\xB9\xD3\xD0\xD0\xA9\xB1\xF0\xB5\xC4\xCA\xC2\xA1\xA3"},
        // "我想买些东西。" (I would like to buy something.)
        {13, "\xCE\xD2\xCF\xEB\xC2\xF2\xD0\xA9\xB6\xAB\xCE\xF7\xA1\xA3"},
        // "我要存取物品。" (I want to store or take things.)
        {14, "\xCE\xD2\xD2\xAA\xB4\xE6\xC8\xA1\xCE\xEF\xC6\xB7\xA1\xA3"},
        // "带我去城外田野。" (Take me to the fields outside town.)
        {kDemoTravelTalkText, kDemoTravelTalkLine},
        // The legend, six paragraphs: a sword-smith, the wolves' winter, the
        // willow by the pond whose leaves now turn yellow.
        {10,
         "\xBA\xDC\xBE\xC3\xBA\xDC\xBE\xC3\xD2\xD4\xC7\xB0\xA3\xAC\xD5\xE2\xC6\xAC\xCD\xC1\xB5\xD8\xC9\xCF\xD7\xA1\xD7"
         "\xC5\xD2\xBB\xCE\xBB\xD6\xFD\xBD\xA3\xCA\xA6\xA1\xA3//\xCB\xFB\xD6\xFD\xB3\xF6\xB5\xC4\xC3\xBF\xD2\xBB\xB0\xD1"
         "\xBD\xA3\xB6\xBC\xD3\xD0\xD7\xD4\xBC\xBA\xB5\xC4\xC3\xFB\xD7\xD6\xA3\xAC%1%\xA3\xAC\xC4\xE3\xCA\xD6\xD6\xD0\xB5"
         "\xC4\xD5\xE2\xB0\xD1\xD2\xB2\xB2\xBB\xC0\xFD\xCD\xE2\xA1\xA3//\xD3\xD0\xD2\xBB\xC4\xEA\xB6\xAC\xCC\xEC\xA3\xAC"
         "\xC0\xC7\xC8\xBA\xB4\xD3\xB1\xB1\xB7\xBD\xB5\xC4\xC9\xBD\xC0\xEF\xCF\xC2\xC0\xB4\xA3\xAC\xCE\xA7\xD7\xA1\xC1\xCB"
         "\xB4\xE5\xD7\xD3\xA1\xA3\xD6\xFD\xBD\xA3\xCA\xA6\xB4\xF8\xD7\xC5\xCB\xFB\xD7\xEE\xBA\xF3\xB5\xC4\xD2\xBB\xB0\xD1"
         "\xBD\xA3\xD7\xDF\xB3\xF6\xB4\xE5\xC3\xC5\xA3\xAC\xD4\xD9\xD2\xB2\xC3\xBB\xD3\xD0\xBB\xD8\xC0\xB4\xA1\xA3//\xB5\xDA"
         "\xB6\xFE\xC4\xEA\xB4\xBA\xCC\xEC\xA3\xAC\xB3\xD8\xCC\xC1\xB1\xDF\xB3\xA4\xB3\xF6\xC1\xCB\xD2\xBB\xBF\xC3\xC1\xF8"
         "\xCA\xF7\xA3\xAC\xCA\xF7\xCF\xC2\xB2\xE5\xD7\xC5\xC4\xC7\xB0\xD1\xBD\xA3\xA1\xA3//\xB4\xE5\xC0\xEF\xB5\xC4\xC8\xCB"
         "\xCB\xB5\xA3\xAC\xD6\xBB\xD2\xAA\xC4\xC7\xBF\xC3\xC1\xF8\xCA\xF7\xBB\xB9\xD4\xDA\xA3\xAC\xC0\xC7\xC8\xBA\xBE\xCD"
         "\xB2\xBB\xB8\xD2\xBF\xBF\xBD\xFC\xA1\xA3//\xBF\xC9\xCA\xC7\xD7\xEE\xBD\xFC\xA3\xAC\xC1\xF8\xCA\xF7\xB5\xC4\xD2\xB6"
         "\xD7\xD3\xBF\xAA\xCA\xBC\xB1\xE4\xBB\xC6\xC1\xCB\xA1\xAD\xA1\xAD"},
        // The guard: "守卫：长老让你来问候我？多谢！这点心意你收下。" (the
        // errand's end) and the reply "不客气，告辞。"
        {16, "\xCA\xD8\xCE\xC0\xA3\xBA\xB3\xA4\xC0\xCF\xC8\xC3\xC4\xE3\xC0\xB4\xCE\xCA\xBA\xF2\xCE\xD2\xA3\xBF\xB6\xE0\xD0\xBB\xA3\xA1\xD5\xE2\xB5\xE3\xD0\xC4\xD2\xE2\xC4\xE3\xCA\xD5\xCF\xC2\xA1\xA3"},
        {17, "\xB2\xBB\xBF\xCD\xC6\xF8\xA3\xAC\xB8\xE6\xB4\xC7\xA1\xA3"},
        // "好，我会转告他的！" (Good, I will tell him!)
        {11, "\xBA\xC3\xA3\xAC\xCE\xD2\xBB\xE1\xD7\xAA\xB8\xE6\xCB\xFB\xB5\xC4\xA3\xA1"},
        // "在东边的池塘旁，%2%要小心！" (By the pond to the east; %2% take care!)
        {12, "\xD4\xDA\xB6\xAB\xB1\xDF\xB5\xC4\xB3\xD8\xCC\xC1\xC5\xD4\xA3\xAC%2%\xD2\xAA\xD0\xA1\xD0\xC4\xA3\xA1"},
    };
}

std::vector<PrivateText> DemoPrivateTexts() {
    // 少侠, 小兄弟, 姑娘, 道长, 大侠: how the elder addresses each hero.
    const std::array<std::string, 5> address = {"\xC9\xD9\xCF\xC0", "\xD0\xA1\xD0\xD6\xB5\xDC", "\xB9\xC3\xC4\xEF",
                                                "\xB5\xC0\xB3\xA4", "\xB4\xF3\xCF\xC0"};
    // 你, 你, 姑娘你, 道长, 大侠: who is to take care.
    const std::array<std::string, 5> you = {"\xC4\xE3", "\xC4\xE3", "\xB9\xC3\xC4\xEF\xC4\xE3", "\xB5\xC0\xB3\xA4",
                                            "\xB4\xF3\xCF\xC0"};
    return {{1, address}, {2, you}};
}

bool WriteDemoTalk(const std::string& root) {
    std::string r = root;
    if (!r.empty() && r.back() != '/') r += '/';
    return WriteTable(r + "mb/trigger/talk/" + kDemoTalkerPicture + ".txt", BuildTalkSteps(DemoTalkSteps())) &&
           WriteTable(r + "mb/trigger/talk/" + kDemoGuardPicture + ".txt", BuildTalkSteps(DemoGuardTalkSteps())) &&
           WriteTable(r + "mb/" + kDemoTalkTextTable + ".txt", BuildTalkTextTable(DemoTalkTexts())) &&
           WriteTable(r + "mb/Dialog_Private.txt", BuildPrivateDialogTable(DemoPrivateTexts()));
}

} // namespace datagen
