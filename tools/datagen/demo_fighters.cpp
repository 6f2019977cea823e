#include "datagen/demo_fighters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "datagen/demo_canvas.h"
#include "datagen/demo_character.h"
#include "datagen/demo_creatures.h"
#include "datagen/demo_hud.h"
#include "datagen/demo_talk.h"
#include "datagen/entry_memo.h"
#include "datagen/fixture_game.h"
#include "datagen/image_encoder.h"
#include "datagen/item_tables.h"
#include "datagen/pli_writer.h"

namespace datagen {

// 301 "狼群守着渡口。" (the wolves hold the ford), GBK.
const char* const kDemoQuestTexts[3] = {
    "\xC0\xC7\xC8\xBA\xCA\xD8\xD7\xC5\xB6\xC9\xBF\xDA\xA1\xA3",
    // 狼群已被消灭，渡口安全了。守卫托人送来一块令牌。 (the wolves are dead, the ford is safe: the guard sends a token)
    ("\xC0\xC7\xC8\xBA\xD2\xD1\xB1\xBB\xCF\xFB\xC3\xF0\xA3\xAC\xB6\xC9\xBF\xDA\xB0\xB2\xC8\xAB\xC1\xCB\xA1\xA3"
     "\xCA\xD8\xCE\xC0\xCD\xD0\xC8\xCB\xCB\xCD\xC0\xB4\xD2\xBB\xBF\xE9\xC1\xEE\xC5\xC6\xA1\xA3"),
    "\xBB\xB6\xD3\xAD\xBB\xD8\xC0\xB4\xA1\xA3",  // 欢迎回来。 (welcome back)
};

namespace {

// ---------------------------------------------------------------- drawing

// What a frame shows: the action group, its frame and how far a fall has
// rolled the figure onto its side.
struct Pose {
    int group = 0;
    int frame = 0;
};

struct FrameStyle {
    float swing = 0;   // legs forward/back
    float lunge = 0;   // body forward (attack)
    float recoil = 0;  // body back (hit)
    float roll = 0;    // degrees onto the right side (death)
    float tint = 1.0f;
    bool flash = false;
};

FrameStyle StyleOf(const Pose& p) {
    FrameStyle s;
    switch (p.group) {
    case kFighterWalkSeq: s.swing = std::sin(p.frame * std::numbers::pi_v<float> / 2) * 6.0f; break;
    case kFighterAttackSeq: s.lunge = (const float[]){2.0f, 8.0f, 3.0f}[p.frame]; break;
    case kFighterHitSeq:
        s.recoil = p.frame == 0 ? 4.0f : 2.0f;
        s.flash = p.frame == 0;
        break;
    case kFighterDeathSeq: s.roll = (const float[]){15.0f, 40.0f, 65.0f, 88.0f}[p.frame], s.tint = 0.85f; break;
    case kFighterDeathSeq + 8: s.roll = 90.0f, s.tint = 0.7f; break;
    default: s.swing = 0; break;
    }
    return s;
}

// The figure's points pass through this: the lunge or recoil, then the fall
// (a roll about the forward axis onto the right side, resting on the ground).
struct Body {
    FrameStyle st;
    FigurePoint operator()(FigurePoint p) const {
        p.f += st.lunge - st.recoil;
        if (st.roll == 0) return p;
        const float a = st.roll * std::numbers::pi_v<float> / 180;
        return {p.f, p.s * std::cos(a) + p.z * std::sin(a), -p.s * std::sin(a) + p.z * std::cos(a) + 6.0f * std::sin(a)};
    }
    FigureRgb operator()(FigureRgb c) const {
        if (st.flash) return {std::min(255.0f, c.r * 1.3f + 60), c.g * 0.8f, c.b * 0.8f};
        return {c.r * st.tint, c.g * st.tint, c.b * st.tint};
    }
};

void DrawWolf(FigureCanvas& c, const Pose& pose) {
    const FrameStyle st = StyleOf(pose);
    const Body t{st};
    const FigureRgb fur{130, 118, 104}, belly{170, 160, 140}, legs{90, 82, 74}, dark{40, 34, 30}, eye{250, 210, 60};
    const float bite = pose.group == kFighterAttackSeq && pose.frame == 1 ? -3.0f : 0.0f;
    // Legs: fore pair and hind pair, each pair swinging against the other.
    for (int i = 0; i < 4; ++i) {
        const float f = i < 2 ? 9.0f : -9.0f;
        const float side = i % 2 ? 3.5f : -3.5f;
        const float sw = (i == 0 || i == 3 ? 1 : -1) * st.swing;
        c.Limb(t(FigurePoint{f, side, 12}), t(FigurePoint{f + sw, side, 1.5f}), 2.2f, t(legs));
    }
    // Tail, body from rump to chest, belly.
    c.Limb(t(FigurePoint{-13, 0, 15}), t(FigurePoint{-22, 0, 9 + st.swing * 0.3f}), 2.4f, t(fur));
    for (int i = 0; i <= 6; ++i) {
        const float f = -11.0f + i * 3.5f;
        c.Ball(t(FigurePoint{f, 0, 14.0f + i * 0.4f}), 6.5f + i * 0.15f, t(fur));
    }
    c.Ball(t(FigurePoint{0, 0, 10}), 5.0f, t(belly));
    // Head, snout, nose, ears, eyes.
    c.Ball(t(FigurePoint{15, 0, 19 + bite}), 5.5f, t(fur));
    c.Ball(t(FigurePoint{21, 0, 16.5f + bite}), 3.2f, t(belly));
    c.Ball(t(FigurePoint{24, 0, 16.5f + bite}), 1.6f, t(dark));
    for (float side : {-2.8f, 2.8f}) {
        c.Ball(t(FigurePoint{13.5f, side, 25 + bite}), 2.0f, t(fur));
        c.Ball(t(FigurePoint{18.5f, side * 0.9f, 20.5f + bite}), 1.1f, t(eye));
    }
}

void DrawGuard(FigureCanvas& c, const Pose& pose) {
    const FrameStyle st = StyleOf(pose);
    const Body t{st};
    const FigureRgb boots{60, 48, 40}, hose{70, 80, 110}, mail{150, 152, 165}, tabard{40, 90, 170}, skin{225, 182, 140},
        helm{175, 178, 190}, shaft{130, 90, 50}, steel{215, 220, 230}, shield{170, 40, 40};
    // Legs.
    for (float side : {-3.5f, 3.5f}) {
        const float sw = (side < 0 ? 1 : -1) * st.swing;
        c.Limb(t(FigurePoint{0, side, 19}), t(FigurePoint{sw, side, 5}), 3.0f, t(hose));
        c.Ball(t(FigurePoint{sw + 1.0f, side, 2.5f}), 3.0f, t(boots));
    }
    // Body: mail with a tabard over the front.
    c.Limb(t(FigurePoint{0, 0, 21}), t(FigurePoint{0, 0, 33}), 7.0f, t(mail));
    c.Ball(t(FigurePoint{2.5f, 0, 25}), 5.5f, t(tabard));
    // Head and helmet.
    c.Ball(t(FigurePoint{0.5f, 0, 41}), 4.8f, t(skin));
    c.Ball(t(FigurePoint{0, 0, 43.5f}), 4.6f, t(helm));
    // Shield arm on the left, spear arm on the right; the thrust levels the
    // spear and drives it forward.
    c.Limb(t(FigurePoint{0, -7.5f, 33}), t(FigurePoint{4, -9, 25}), 2.4f, t(mail));
    c.Ball(t(FigurePoint{6, -9.5f, 25}), 6.0f, t(shield));
    const bool thrust = pose.group == kFighterAttackSeq;
    const FigurePoint hand = thrust ? FigurePoint{9, 6, 28} : FigurePoint{4, 8.5f, 24};
    c.Limb(t(FigurePoint{0, 7.5f, 33}), t(hand), 2.4f, t(mail));
    const FigurePoint butt = thrust ? FigurePoint{-10, 6, 27} : FigurePoint{2, 9, 2};
    const FigurePoint tip = thrust ? FigurePoint{32, 6, 29} : FigurePoint{6, 9, 50};
    c.Limb(t(butt), t(tip), 1.1f, t(shaft));
    c.Limb(t(tip), t(FigurePoint{tip.f + (thrust ? 4.0f : 0.6f), tip.s, tip.z + (thrust ? 0.0f : 4.0f)}), 1.8f, t(steel));
}

constexpr int kGroupFrames[6] = {2, 4, 3, 2, 4, 1};
constexpr uint32_t kGroupDelay[6] = {8, 3, 3, 3, 4, 8};

// Frame table and animation table of one figure; the animation's ResId.
uint32_t AddFighter(std::vector<std::string>* entries, uint32_t lib, const std::function<void(FigureCanvas&, const Pose&)>& draw) {
    std::vector<std::string> pictures;
    std::vector<AnimSeqSpec> seqs(kFighterSeqCount);
    for (int g = 0; g < 6; ++g)
        for (int d = 0; d < 8; ++d)
            for (int f = 0; f < kGroupFrames[g]; ++f) {
                FigureCanvas canvas(d);
                draw(canvas, Pose{g * 8, f});
                pictures.push_back(EncodeFrame(canvas.Finish()));
                AnimFrameSpec fr;
                fr.delay = kGroupDelay[g];
                fr.resId = static_cast<uint32_t>(pictures.size()) << 24;  // entry filled in below
                fr.x = -56;
                fr.y = -76;
                seqs[size_t(g * 8 + d)].frames.push_back(fr);
            }
    return AddFramesAndAnims(entries, lib, pictures, std::move(seqs));
}

} // namespace

bool AddDemoFighterSprites(std::vector<std::string>* entries, uint32_t libSlot, std::vector<SprRoleItem>* items,
                           const std::string& nativeRoot) {
    static EntryMemo<std::pair<uint32_t, int>> memo;
    const uint32_t wolf = memo.Append({libSlot, 0}, entries, [&](std::vector<std::string>* e) { return AddFighter(e, libSlot, DrawWolf); });
    const uint32_t guard = memo.Append({libSlot, 1}, entries, [&](std::vector<std::string>* e) { return AddFighter(e, libSlot, DrawGuard); });
    items->push_back({kDemoWolfSprite, "BD", "001", static_cast<int32_t>(wolf), "WOLF"});
    items->push_back({kDemoGuardSprite, "BD", "001", static_cast<int32_t>(guard), "GUARD"});
    // One part: every action and frame draws it alone.
    const PliSpec wolfPli{kDemoWolfSprite, "BD", {"BD"}, {{{0}}}};
    const PliSpec guardPli{kDemoGuardSprite, "BD", {"BD"}, {{{0}}}};
    return WritePli(PliNativePath(nativeRoot, kDemoWolfSprite), wolfPli) &&
           WritePli(PliNativePath(nativeRoot, kDemoGuardSprite), guardPli);
}

// ---------------------------------------------------------------- tables

namespace {

RoleMdlRow Fighter(const char* name, int id, const char* sprite, int camp, int portrait) {
    return RoleMdlRow()
        .Name(name)
        .Id(id)
        .Set(3, portrait)  // the nearby bar's portrait frame
        .SpriteName(sprite)
        .Variants("001")
        .Preload(1)
        .StandAnim(kFighterStandSeq)
        .Set(8, kFighterStandSeq)   // alerted standing
        .Set(9, kFighterWalkSeq)    // walking
        .Set(10, kFighterWalkSeq)   // alerted walking
        .Set(11, kFighterWalkSeq)   // running
        .Set(17, kFighterHitSeq)    // knocked down
        .DeathSequence(kFighterDeathSeq)
        .SizeClass(40)
        .MoveClass(1)
        .WalkSpeed(8)
        .RoleCamp(camp)
        .LyingClass(0)
        .Set(2, 1);  // may use its skills
}

} // namespace

Table DemoFighterRoleRows() {
    // The names the game shows over their bars: 狼 (wolf), 守卫 (guard).
    // Column 31 (an AI kind, 0 here: a plain melee monster) also keeps a
    // role of camps 0-99 from the player's clicks and from the searches of
    // its foes: the quest's fighters have it, the lone wolf the player
    // fights has none.
    //
    // A wolf has no guard stance (column 16 empty): a role without one
    // never raises a guard, and a wolf of reaction 0 that had one raised it
    // against every blow it saw coming and blocked each. Its body (column
    // 26, the radius that reach and the click's nearness are measured from)
    // is a small animal's, so a blow or a bite reaches it from the next
    // cell, not from three cells away. The guard keeps his shield up.
    auto wolf = [](int id) { return Fighter("\xC0\xC7", id, kDemoWolfSprite, 1, kDemoWolfPortrait).SizeClass(16); };
    return RowsOf(std::vector<RoleMdlRow>{wolf(kDemoWolfModel).Set(31, 0),
                                          Fighter("\xCA\xD8\xCE\xC0", kDemoGuardModel, kDemoGuardSprite, 10000, kDemoGuardPortrait)
                                              .GuardAnim(kFighterStandSeq)
                                              .Set(31, 0),
                                          wolf(kDemoStrayWolfModel)});
}

Table DemoFighterLevelRows() {
    // Sight 8 cells, reaction 0 (a look every 14 ticks); 3 walk and 4 run
    // speed, 9 HP, 10 AP, 11 DP, 13 hit rate. The guard outlasts both
    // wolves many times over and kills each in a few thrusts. The stray
    // wolf is weaker than the pack (less health, a softer bite): a player
    // who clicks it only once in two seconds (a loaded machine's pace)
    // still wins with a third of his health or more, and one who stands
    // under its bites still falls, mostly within half a minute.
    auto level = [](const char* name, int id, int hp, int ap, int dp, int hr) {
        return RolePrivateRow().Name(name).Id(id).Sight(8).CastPeriod(0).StandAnim(kFighterStandSeq)
            .Set(3, 8).Set(4, 12).Set(9, hp).Set(10, ap).Set(11, dp).Set(13, hr);
    };
    // A kill is rewarded only from a row with an experience (column 16),
    // scaled by the killer's level above the victim's (column 2).
    return RowsOf(std::vector<RolePrivateRow>{
        level("Wolf", kDemoWolfModel, 60, 6, 2, 60).Set(2, kDemoWolfLevel).Set(16, kDemoWolfExp),
        level("Guard", kDemoGuardModel, 3000, 40, 20, 100),
        level("Stray", kDemoStrayWolfModel, 45, 5, 2, 60).Set(2, kDemoWolfLevel).Set(16, kDemoStrayWolfExp)});
}

Table DemoFighterSkillLists() {
    return RowsOf(std::vector<RoleSkillListRow>{RoleSkillListRow().Id(kDemoWolfModel).Skills({kDemoPackBiteSkill}),
                                                RoleSkillListRow().Id(kDemoGuardModel).Skills({kDemoThrustSkill}),
                                                RoleSkillListRow().Id(kDemoStrayWolfModel).Skills({kDemoBiteSkill})});
}

Table DemoFighterSkills() {
    // Hit the target ahead on frame 1, with a sound there; scales 1.0 (an
    // empty scale reads 65535).
    const std::vector<SkillEffectSpec> blow = {{0, 1, 0, 0, 0, 0}, {0, 1, 1, 10, 0, 0}};
    // The quest's pack bites the role it is after (sweep 23), not the wedge
    // ahead: a wedge or circle sweep also meets every flying magic object
    // of the scene, and each bite of the pack fighting the guard by the
    // pond would end the hero's arrows in mid-flight anywhere in "Start".
    const std::vector<SkillEffectSpec> packBite = {{0, 1, 0, 23, 0, 0}, {0, 1, 1, 10, 0, 0}};
    auto skill = [&](const char* name, int id, int range, const std::vector<SkillEffectSpec>& effects) {
        return SkillRow().ClassWord(4).Name(name).Kind(0).Id(id).Group(id).AnimBase(kFighterAttackSeq).Range(range)
            .Scales("1.0", "1.0", "1.0").Effects(effects);
    };
    return RowsOf(std::vector<SkillRow>{skill("Bite", kDemoBiteSkill, 64, blow),
                                        skill("Thrust", kDemoThrustSkill, 128, blow),
                                        skill("PackBite", kDemoPackBiteSkill, 64, packBite)});
}

Table DemoFighterSkillGroups() {
    auto group = [](const char* name, int id) {
        return SkillGopRow().ClassWord(7).Name(name).Picture(1).Id(id).TimeMs(1000).Category(1).Values({id});
    };
    return RowsOf(std::vector<SkillGopRow>{group("Bite", kDemoBiteSkill), group("Thrust", kDemoThrustSkill),
                                           group("PackBite", kDemoPackBiteSkill)});
}

Table DemoFighterDropRows() {
    // A wolf drops money and one grade-1 item every time (the chances of
    // 100 hold at every difficulty).
    return RowsOf(std::vector<RandPropRow>{
        RandPropRow().Name("Wolf").Id(kDemoWolfModel).Items(100, 1, 1).Money(100, 20, 60).GradeWeights({"100"}),
        RandPropRow().Name("Stray").Id(kDemoStrayWolfModel).Items(100, 1, 1).Money(100, 20, 60).GradeWeights({"100"})});
}

Table DemoPropTable() {
    // Columns: 0 name, 1 id, 2 kind, 3 picture sequence of animation 14,
    // 4 landing sound, 6 stacks, 8 grade.
    std::vector<PropMdlRow> rows = {
        PropMdlRow().Name("Coins").Id(0).Kind(0).Picture(kDemoCoinPicture).Stacks(1),
        PropMdlRow().Name("Stick").Id(1).Kind(0).Picture(0).LandSound(20).Stacks(0),
        PropMdlRow().Name("Potion").Id(2).Kind(0).Picture(1).LandSound(22).Stacks(1),
        PropMdlRow().Name("Gem").Id(3).Kind(0).Picture(2).Stacks(1),
        PropMdlRow().Name("Herb").Id(10).Kind(10).Picture(1).Stacks(1).Grade(1).Price(5),
        PropMdlRow().Name("Arrow").Id(20).Kind(20).Picture(kDemoArrowsPicture).Stacks(1).Grade(1).Price(1),
        PropMdlRow().Name("Fang").Id(30).Kind(30).Picture(2).Stacks(0).Grade(1).Price(12),
        PropMdlRow().Name("Token").Id(kDemoRewardProp).Kind(40).Picture(2).Stacks(0).Price(0),
    };
    return PadKeyedTable({"Name", "Id", "Kind", "Pic", "Land", "X", "Stack"}, RowsOf(rows), 1, 0);
}

std::vector<SceneTriggerRow> DemoStartTriggers() {
    const std::string flag = kDemoQuestFlag;
    const std::string local = kDemoGuardTalkFlag;
    const std::string greet = std::string("IsFlag ") + kDemoJournalFlag + " 1";
    const std::string near = std::string("IsArriveRole ") + kDemoGuardPicture + " " + std::to_string(kDemoGuardGreetReach);
    return {
        // The elder is held on every arrival: foes' searches pass him by and
        // no blow touches him. Unheld, the stray wolf led home by the hero
        // turned to him as the nearer foe and bit him to death, and with him
        // went the errand and the talk.
        {"IsScnIn", std::string("SetFlagTable ") + kDemoTalkerPicture + " 111 1", "0"},
        {"IsScnIn Start 1*IsFlag " + flag + " 0", "OutText " + std::to_string(kDemoQuestText), "0"},
        {std::string("IsDead ") + kDemoWolfPicture + "*IsFlag " + flag + " 0",
         "SetFlag " + flag + " 1*Acquire " + std::to_string(kDemoRewardProp) + " 1*OutText " +
             std::to_string(kDemoQuestText + 1),
         "0"},
        {"IsScnIn Start*IsFlag " + flag + " 1", "OutText " + std::to_string(kDemoQuestText + 2), "0"},
        // The elder's errand: the guard speaks to a hero who comes up to
        // him with it, on every arrival, until it is done; a talk closed
        // unanswered, a revive or a load leaves it open, so a once-only
        // trigger (once per scene, however the talk went) would leave it
        // unfinishable. His talk id shows only while this opens his talk: he
        // is no scripted role, and a click on a role with a talk id is a
        // talk order, which talks only to the scripted elder and so left
        // the hero standing; without it a click walks the hero up to him.
        // The two rows after it hold the flag at 2 while the hero stays
        // within reach and set it back to 0 on the first run he is not.
        {greet + "*IsFlag " + local + " 0*" + near,
         "SetFlag " + local + " 1*Talk " + std::string(kDemoGuardPicture) + "*SetFlag " + local + " 2", "1"},
        {"IsFlag " + local + " 0 2", "SetFlag " + local + " 0", "1"},
        {greet + "*IsFlag " + local + " 0*" + near, "SetFlag " + local + " 2", "1"},
    };
}

} // namespace datagen
