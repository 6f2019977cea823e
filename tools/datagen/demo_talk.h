#pragma once
// The demo's talk: the elder beside the hero's start, its talk script with
// steps of every kind, the talk text table with %n% fields, the private
// dialogue table with five hero columns, and the word of the first hidden
// developer flag. Later demo steps add rows to DemoTalkSteps.
#include <string>
#include <vector>

#include "datagen/talk_writer.h"

namespace datagen {

// The elder's picture name: order 19 talks only with a placement named
// "auto", and its talk script is "trigger\talk\auto.txt".
inline constexpr char kDemoTalkerPicture[] = "auto";
// The act's talk text table ("ActMdl.txt" column 5): "mb\TalkText.txt".
inline constexpr char kDemoTalkTextTable[] = "TalkText";
// "Text.txt" row 326, the word of the first hidden developer flag.
inline constexpr int kDemoHiddenWordRow = 326;
inline constexpr char kDemoHiddenWord[] = "Quillomantic";

// Steps: 1 the elder's talk id (opens the opening lines under the greeting
// title); the opening lines 10 (kind 2, group 1), 11 (kind 1, the legend
// scrolls), 12 (kind 3), 13 (kind 4, a floating reply), 14 (kind 0, also
// the goodbye step); group 1: 20 (kind 4), 21 (kind 2, back to group 0).
inline constexpr int kDemoTalkEntryStep = 1;
inline constexpr int kDemoTalkGroupStep = 10;
inline constexpr int kDemoTalkScrollStep = 11;
inline constexpr int kDemoTalkCloseStep = 12;
inline constexpr int kDemoTalkFloatStep = 13;
inline constexpr int kDemoTalkByeStep = 14;
inline constexpr int kDemoTalkWolvesStep = 20;
inline constexpr int kDemoTalkBackStep = 21;
// "Other business" (group 0) leads to group 2: the elder's merchant line
// (his stock, then the shop), his storage line, the travel line and a way
// back to group 0. The box above his head holds the title and six lines.
inline constexpr int kDemoTalkTradeStep = 18;
inline constexpr int kDemoTalkShopStep = 16;
inline constexpr int kDemoTalkStorageStep = 17;
inline constexpr int kDemoTalkTradeBackStep = 22;

// The pond guard's talk ("trigger\talk\Sentry.txt"), which the scene
// opens when a hero with the errand taken (greet1 1) comes up to him: step
// 1 thanks the elder, and the hero's reply, step 2, ends the errand
// (greet1 2) and rewards it with experience and money.
inline constexpr int kDemoGuardErrandStep = 1;
inline constexpr int kDemoGuardThanksStep = 2;
inline constexpr int kDemoGuardRewardExp = 100;
inline constexpr int kDemoGuardRewardMoney = 60;
// "Text.txt" row of the money's notice, "获得铜钱 60" (as the experience's
// "获得经验 100").
inline constexpr int kDemoGuardRewardMoneyText = 304;
std::string DemoGuardRewardMoneyNotice();  // GBK

// Ids stay small: a table indexes keys below its row count + 20 only.
std::vector<TalkStep> DemoTalkSteps();
std::vector<TalkStep> DemoGuardTalkSteps();
std::vector<TalkText> DemoTalkTexts();
std::vector<PrivateText> DemoPrivateTexts();

// "mb/trigger/talk/auto.txt", "mb/TalkText.txt" and "mb/Dialog_Private.txt"
// under `root` (native, ending in '/' or empty).
bool WriteDemoTalk(const std::string& root);

} // namespace datagen
