#include "datagen/demo_role_sprite.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <tuple>

#include "datagen/demo_canvas.h"
#include "datagen/demo_fighters.h"
#include "datagen/entry_memo.h"
#include "datagen/image_encoder.h"
#include "datagen/lib_writer.h"
#include "datagen/pli_writer.h"

namespace datagen {

namespace {

// A run-length box of one colour, with an alpha plane of `alpha` when
// non-zero.
std::string PartBox(int32_t w, int32_t h, uint16_t colour, uint8_t alpha) {
    ImageFrame box;
    box.width = w;
    box.height = h;
    box.pixels.assign(static_cast<size_t>(w) * h, colour);
    box.rle = true;
    if (alpha) {
        box.compressAlpha = true;
        box.alpha.assign(box.pixels.size(), alpha);
    }
    return EncodeFrame(box);
}

} // namespace

uint32_t AddRolePartEntries(std::vector<std::string>* entries, uint32_t libSlot, const RolePartArt& art) {
    std::vector<AnimSeqSpec> seqs(static_cast<size_t>(art.sequences));
    for (AnimSeqSpec& s : seqs)
        for (int32_t f = 0; f < art.frames; ++f) {
            AnimFrameSpec fr;
            fr.delay = 1;
            fr.resId = 1u << 24;
            fr.x = art.x;
            fr.y = art.y;
            s.frames.push_back(fr);
        }
    return AddFramesAndAnims(entries, libSlot, {PartBox(art.width, art.height, art.colour, art.alpha)}, std::move(seqs));
}

uint32_t AddPosedRolePartEntries(std::vector<std::string>* entries, uint32_t libSlot, const RolePartPoses& art) {
    std::vector<std::string> pictures;
    for (const RolePartBox& b : art.boxes) {
        pictures.push_back(PartBox(b.width, b.height, art.colour, art.alpha));
    }

    std::vector<AnimSeqSpec> seqs;
    for (const std::vector<int32_t>& frames : art.sequences) {
        AnimSeqSpec s;
        for (int32_t i : frames) {
            const RolePartBox& b = art.boxes.at(static_cast<size_t>(i));
            AnimFrameSpec fr;
            fr.delay = art.delay;
            fr.resId = static_cast<uint32_t>(i + 1) << 24;
            fr.x = b.x;
            fr.y = b.y;
            s.frames.push_back(fr);
        }
        seqs.push_back(s);
    }
    return AddFramesAndAnims(entries, libSlot, pictures, std::move(seqs));
}

namespace {

// ---- the hero, drawn by procedure

enum HeroPart { kHeroBody = 0, kHeroHead = 1, kHeroWeapon = 2, kHeroGlow = 3 };
enum HeroWeapon { kSword = 0, kAxe = 1, kStaff = 2 };
// Who wears the figure: the hero (blue tunic), the elder (a plain robe, white
// hair) or the roaming guard (a red tabard and a bronze helmet, nothing a
// player takes for the hero).
enum HeroLook { kLookHero = 0, kLookElder = 1, kLookGuard = 2 };

// What a frame shows.
struct HeroPose {
    float swing = 0;   // legs forward/back (walking)
    float bob = 0;     // breathing
    float roll = 0;    // degrees fallen onto the back
    float tint = 1.0f;
    bool raised = false;  // weapon held up and forward (alerted)
    // A blow's stage: 1 wound up, 2 through, 3 followed through; 4 is 2
    // with the blade out to his right, for the ways where his back would
    // hide it (facing up or up-right) or the follow-through would show it
    // where it was (facing down-right).
    int strike = 0;
};

// The blow swings the blade down and across, from over the right shoulder
// through the foe to low on the left: the hand, the blade's way and its
// length at each stage. The hand stays within the body's box.
struct StrikeStage {
    FigurePoint hand, dir;
    float length;
};
constexpr StrikeStage kStrikeStages[4] = {
    {{0, 6, 22}, {-0.45f, 0.45f, 0.77f}, 17},
    {{7, 4, 15}, {0.88f, -0.4f, -0.25f}, 17},
    {{5, 0, 11}, {0.4f, -0.65f, -0.65f}, 15},
    {{7, 4, 15}, {0.45f, 0.85f, -0.2f}, 17},
};

// The figure's points pass through the fall: a tilt backwards about the
// feet onto the back, so the lying figure stretches along its facing.
struct HeroBody {
    HeroPose pose;
    FigurePoint operator()(FigurePoint p) const {
        if (pose.roll == 0) return p;
        const float a = pose.roll * std::numbers::pi_v<float> / 180;
        return {p.f * std::cos(a) - p.z * std::sin(a), p.s, p.f * std::sin(a) + p.z * std::cos(a) + 4.0f * std::sin(a)};
    }
    FigureRgb operator()(FigureRgb c) const { return {c.r * pose.tint, c.g * pose.tint, c.b * pose.tint}; }
};

// The weapon hand and the weapon's tip.
FigurePoint HeroHand(const HeroPose& p) {
    if (p.strike > 0) return kStrikeStages[p.strike - 1].hand;
    return p.raised ? FigurePoint{5, 5.5f, 17} : FigurePoint{1.0f - p.swing * 0.5f, 6, 12}; }
FigurePoint HeroTip(const HeroPose& p, int weapon) {
    const FigurePoint h = HeroHand(p);
    if (p.strike > 0) {
        const StrikeStage& k = kStrikeStages[p.strike - 1];
        const float len = weapon == kSword ? k.length : k.length * 0.75f;
        return {h.f + k.dir.f * len, h.s + k.dir.s * len, h.z + k.dir.z * len};
    }
    if (p.raised) return {h.f + 10, h.s, h.z + 12};
    return {h.f + 1.5f, h.s + 0.5f, h.z + (weapon == kSword ? 19.0f : 14.0f)};
}

// Body (legs, tunic, arms, pack) and head; about 34 pixels tall.
void DrawHeroFigure(FigureCanvas& c, const HeroPose& pose, int look = kLookHero) {
    const bool elder = look == kLookElder, guard = look == kLookGuard;
    const HeroBody t{pose};
    const FigureRgb boots{70, 48, 34}, belt{120, 78, 36}, buckle{230, 200, 90}, skin{232, 186, 140}, eye{30, 24, 24};
    const FigureRgb hose = elder ? FigureRgb{150, 136, 110} : FigureRgb{96, 74, 52};
    const FigureRgb tunic = elder ? FigureRgb{176, 160, 128} : guard ? FigureRgb{170, 40, 36} : FigureRgb{52, 92, 196};
    const FigureRgb hair = elder ? FigureRgb{184, 184, 190} : FigureRgb{112, 66, 34};
    const FigureRgb pack = elder ? tunic : FigureRgb{140, 96, 52};
    const FigureRgb bronze{188, 142, 62}, plume{200, 40, 36};
    c.SetPart(kHeroBody);
    for (float side : {-2.4f, 2.4f}) {
        const float sw = (side < 0 ? 1 : -1) * pose.swing;
        c.Limb(t(FigurePoint{0, side, 12.5f}), t(FigurePoint{sw, side, 3}), 2.0f, t(hose));
        c.Ball(t(FigurePoint{sw + 0.8f, side, 1.8f}), 2.0f, t(boots));
    }
    const float up = pose.bob;
    c.Limb(t(FigurePoint{0, 0, 13.5f + up}), t(FigurePoint{0, 0, 20.5f + up}), 4.6f, t(tunic));
    c.Ball(t(FigurePoint{0, 0, 13.5f}), 4.3f, t(belt));
    c.Ball(t(FigurePoint{3.9f, 0, 13.6f}), 1.1f, t(buckle));
    c.Ball(t(FigurePoint{-3.6f, 0, 19 + up}), 3.2f, t(pack));
    // The left arm swings against the left leg; the right one holds the weapon.
    c.Limb(t(FigurePoint{0, -5, 21 + up}), t(FigurePoint{pose.swing * 0.6f, -5.6f, 13}), 1.5f, t(tunic));
    c.Ball(t(FigurePoint{pose.swing * 0.6f, -5.6f, 12.5f}), 1.5f, t(skin));
    const FigurePoint hand = HeroHand(pose);
    c.Limb(t(FigurePoint{0, 5, 21 + up}), t(hand), 1.5f, t(tunic));
    c.Ball(t(hand), 1.5f, t(skin));
    c.SetPart(kHeroHead);
    c.Ball(t(FigurePoint{0.4f, 0, 27.5f + up}), 4.2f, t(skin));
    if (guard) {
        // The helmet over the hair, its crest on top.
        c.Ball(t(FigurePoint{-0.6f, 0, 29.4f + up}), 4.6f, t(bronze));
        c.Limb(t(FigurePoint{1.5f, 0, 34.0f + up}), t(FigurePoint{-3.5f, 0, 33.0f + up}), 1.2f, t(plume));
    } else {
        c.Ball(t(FigurePoint{-1.0f, 0, 29.2f + up}), 4.1f, t(hair));
    }
    for (float side : {-1.6f, 1.6f}) c.Ball(t(FigurePoint{3.9f, side, 27.6f + up}), 0.8f, t(eye));
}

void DrawHeroWeapon(FigureCanvas& c, const HeroPose& pose, int weapon) {
    const HeroBody t{pose};
    const FigureRgb steel{214, 220, 232}, hilt{200, 160, 60}, shaft{128, 88, 48}, iron{150, 152, 162};
    c.SetPart(kHeroWeapon);
    const FigurePoint h = HeroHand(pose), tip = HeroTip(pose, weapon);
    const FigurePoint dir{(tip.f - h.f) / 16, (tip.s - h.s) / 16, (tip.z - h.z) / 16};
    if (weapon == kStaff) {
        c.Limb(t(FigurePoint{h.f - dir.f * 12, h.s - dir.s * 12, h.z - dir.z * 12}), t(tip), 0.9f, t(shaft));
    } else if (weapon == kSword) {
        c.Limb(t(FigurePoint{h.f - dir.f * 3, h.s - dir.s * 3, h.z - dir.z * 3}), t(h), 0.9f, t(hilt));
        c.Limb(t(FigurePoint{h.f + dir.f * 2, h.s - 2, h.z + dir.z * 2}), t(FigurePoint{h.f + dir.f * 2, h.s + 2, h.z + dir.z * 2}),
               0.8f, t(hilt));
        c.Limb(t(FigurePoint{h.f + dir.f * 2, h.s + dir.s * 2, h.z + dir.z * 2}), t(tip), 0.9f, t(steel));
    } else {
        c.Limb(t(FigurePoint{h.f - dir.f * 6, h.s - dir.s * 6, h.z - dir.z * 6}), t(tip), 0.9f, t(shaft));
        c.Limb(t(FigurePoint{tip.f, tip.s, tip.z - 1}), t(FigurePoint{tip.f + 3.5f, tip.s, tip.z - 3}), 2.2f, t(iron));
    }
}

struct HeroPicture {
    ImageFrame image;
    int32_t x = 0, y = 0;
};

// One part's picture of a pose: the pixels of that part the figure shows.
// A weapon in front of nothing (`alone`) keeps all its pixels, so the
// drawing order of the parts decides what overlaps.
HeroPicture HeroPart(int dir, const HeroPose& pose, int part, int weapon, int look, bool alone) {
    constexpr int kW = 96, kH = 80, kOx = 48, kOy = 60;
    FigureCanvas c(dir, kW, kH, kOx, kOy);
    if (part == kHeroGlow) {
        c.SetPart(kHeroGlow);
        c.Ball(HeroBody{pose}(HeroTip(pose, weapon)), 1.8f, {90, 240, 120});
    } else {
        if (part != kHeroWeapon || !alone) DrawHeroFigure(c, pose, look);
        if (part == kHeroWeapon) DrawHeroWeapon(c, pose, weapon);
    }
    c.Finish();
    HeroPicture out;
    int x = 0, y = 0, w = 0, h = 0;
    // The standing body keeps one box, so the role's rectangle stays put.
    if (part == kHeroBody && pose.roll == 0) x = -8, y = -24, w = 16, h = 24;
    else if (!c.PartBox(part, &x, &y, &w, &h)) x = 0, y = 0, w = 1, h = 1;
    out.image = c.Part(part, x, y, w, h);
    if (part == kHeroGlow) {
        out.image.compressAlpha = true;
        out.image.alpha.assign(out.image.pixels.size(), 0xA0);
        for (size_t i = 0; i < out.image.pixels.size(); ++i)
            if (out.image.pixels[i] == kKey565) out.image.alpha[i] = 0;
    }
    out.x = x, out.y = y;
    return out;
}

// The hero's sequences (see kDemoRoleDeathSeq): 0 and 1 the two actions of
// its PLI file, the fall from `fall` and lying 8 later, sequence s facing
// s - fall mod 8 there, and s mod 8 in every other group.
constexpr int32_t kHeroPliActions = 2, kHeroSeqCount = kDemoHeroAttackAnim + 8;

std::vector<std::pair<HeroPose, int>> HeroSequence(int32_t seq, int32_t fall = kDemoRoleDeathSeq) {
    std::vector<std::pair<HeroPose, int>> frames;
    const auto stand = [](int dir) {
        HeroPose a, b;
        b.bob = -0.5f;
        return std::vector<std::pair<HeroPose, int>>{{a, dir}, {b, dir}};
    };
    if (seq < kHeroPliActions) return stand(6);
    if (seq >= fall && seq < fall + 8) {
        for (float roll : {0.0f, 0.0f, 30.0f, 55.0f, 75.0f, 90.0f}) {
            HeroPose p;
            p.roll = roll;
            p.tint = roll > 0 ? 0.9f : 1.0f;
            frames.push_back({p, (seq - fall) % 8});
        }
        return frames;
    }
    if (seq >= fall + 8 && seq < fall + 16) {
        HeroPose p;
        p.roll = 90, p.tint = 0.8f;
        return {{p, (seq - fall) % 8}, {p, (seq - fall) % 8}};
    }
    const int dir = seq % 8;
    const int32_t group = seq - dir;
    if (group == kDemoHeroAlertAnim) {
        HeroPose a, b;
        a.raised = b.raised = true;
        b.bob = -0.5f;
        return {{a, dir}, {b, dir}};
    }
    if (group == kDemoHeroWalkAnim || group == kDemoHeroAlertWalkAnim || group == kDemoHeroRunAnim) {
        // A stride, the legs passing, the other stride: no frame stands with
        // the legs together, so every step shows. On guard the weapon stays
        // up; running strides longer.
        const float stride = group == kDemoHeroRunAnim ? 5.5f : 4.0f;
        for (float swing : {1.0f, 0.4f, -1.0f, -0.4f}) {
            HeroPose p;
            p.swing = swing * stride;
            p.bob = swing == 1.0f || swing == -1.0f ? 0.0f : 0.5f;
            p.raised = group == kDemoHeroAlertWalkAnim;
            frames.push_back({p, dir});
        }
        return frames;
    }
    if (group == kDemoHeroAttackAnim) {
        // Wound up, the blade through the blow on the lunge (a skill's hits
        // land on frame 1), followed through: a still frame reads as a blow.
        HeroPose up, thrust, after;
        up.strike = 1;
        thrust.strike = dir == 1 || dir == 2 || dir == 7 ? 4 : 2;
        thrust.swing = 5.0f;
        thrust.bob = 1.0f;
        after.strike = 3;
        after.swing = 2.0f;
        return {{up, dir}, {thrust, dir}, {after, dir}};
    }
    return stand(dir);
}

// The part's frame table and animation table; its animation's ResId.
uint32_t AddHeroPart(std::vector<std::string>* entries, uint32_t lib, int part, int weapon, int look,
                     int32_t seqCount, int32_t fall) {
    std::vector<std::string> pictures;
    std::vector<std::pair<int32_t, int32_t>> at;
    std::vector<std::string> keys;  // one picture per distinct pose and facing
    std::vector<AnimSeqSpec> seqs(static_cast<size_t>(seqCount));
    for (int32_t s = 0; s < seqCount; ++s)
        for (const auto& [pose, dir] : HeroSequence(s, fall)) {
            const bool alone = s < kHeroPliActions;
            const std::string key = std::to_string(dir) + "/" + std::to_string(pose.swing) + "/" +
                                    std::to_string(pose.bob) + "/" + std::to_string(pose.roll) + "/" +
                                    std::to_string(pose.tint) + "/" + std::to_string(pose.raised) + "/" +
                                    std::to_string(pose.strike) + "/" +
                                    std::to_string(alone);
            size_t i = 0;
            while (i < keys.size() && keys[i] != key) ++i;
            if (i == keys.size()) {
                const HeroPicture p = HeroPart(dir, pose, part, weapon, look, alone);
                keys.push_back(key);
                pictures.push_back(EncodeFrame(p.image));
                at.push_back({p.x, p.y});
            }
            AnimFrameSpec fr;
            fr.delay = 3;
            fr.resId = static_cast<uint32_t>(i + 1) << 24;  // the frame table's entry goes in below
            fr.x = at[i].first;
            fr.y = at[i].second;
            seqs[size_t(s)].frames.push_back(fr);
        }
    return AddFramesAndAnims(entries, lib, pictures, std::move(seqs));
}

std::vector<std::string> ReadListNames(const std::string& path) {
    std::vector<std::string> names;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("name=", 0) == 0) names.push_back(line.substr(5));
    }
    return names;
}

} // namespace

ImageFrame DemoHeroStandingFigure() {
    FigureCanvas c(7, 48, 48, 24, 44);
    const HeroPose pose;
    DrawHeroFigure(c, pose);
    DrawHeroWeapon(c, pose, kSword);
    return c.Finish();
}

namespace {

std::vector<ImageFrame> SequencePictures(int32_t seq, int look) {
    std::vector<ImageFrame> out;
    for (const auto& [pose, dir] : HeroSequence(seq)) {
        FigureCanvas c(dir, 96, 80, 48, 60);
        DrawHeroFigure(c, pose, look);
        DrawHeroWeapon(c, pose, kSword);
        out.push_back(c.Finish());
    }
    return out;
}

} // namespace

std::vector<ImageFrame> DemoHeroSequencePictures(int32_t seq) { return SequencePictures(seq, kLookHero); }

std::vector<ImageFrame> DemoRoamerSequencePictures(int32_t seq) { return SequencePictures(seq, kLookGuard); }

ImageFrame DemoElderStandingFigure() {
    FigureCanvas c(7, 48, 48, 24, 44);
    const HeroPose pose;
    DrawHeroFigure(c, pose, kLookElder);
    DrawHeroWeapon(c, pose, kStaff);
    return c.Finish();
}

bool WriteDemoRoleSprite(const std::string& nativeProgramFolder, bool directions) {
    std::string root = nativeProgramFolder;
    if (!root.empty() && root.back() != '/') root += '/';
    const std::string idx = root + "Zy/idx.lib";

    std::vector<std::string> names = ReadListNames(idx);
    size_t slot = 0;
    while (slot < names.size() && names[slot] != kDemoRoleLibName) ++slot;
    if (slot == names.size()) names.push_back(kDemoRoleLibName);
    if (slot > 15) return false;

    // A shaded figure turned for each of 8 directions (see HeroSequence).
    std::vector<std::string> entries;
    const uint32_t lib = static_cast<uint32_t>(slot);
    const int32_t fall = directions ? kDemoRoleDeathSeq : kFixtureRoleDeathSeq;
    const int32_t seqs = directions ? kHeroSeqCount : fall + 16;
    static EntryMemo<std::tuple<uint32_t, int, int, int, int32_t>> memo;
    const auto part = [&](int which, int weapon, int look = kLookHero) {
        return memo.Append({lib, which, weapon, look, seqs}, &entries, [&](std::vector<std::string>* e) {
            return AddHeroPart(e, lib, which, weapon, look, seqs, fall);
        });
    };
    const uint32_t body = part(kHeroBody, kSword);
    const uint32_t head = part(kHeroHead, kSword);
    const uint32_t sword = part(kHeroWeapon, kSword);
    const uint32_t axe = part(kHeroWeapon, kAxe);
    const uint32_t glow = part(kHeroGlow, kSword);
    const uint32_t elderBody = part(kHeroBody, kStaff, kLookElder);
    const uint32_t elderHead = part(kHeroHead, kStaff, kLookElder);
    const uint32_t staff = part(kHeroWeapon, kStaff, kLookElder);

    std::vector<SprRoleItem> items = {
        {kDemoRoleName, "BD", "001", static_cast<int32_t>(body), "BODY"},
        {kDemoRoleName, "HD", "001", static_cast<int32_t>(head), "HEAD"},
        {kDemoRoleName, "WP", "001", static_cast<int32_t>(sword), "SWORD"},
        {kDemoRoleName, "WP", "002", static_cast<int32_t>(axe), "AXE"},
        {kDemoRoleName, "WPS", "001", static_cast<int32_t>(glow), "GLOW"},
        // The elder (kDemoElderVariants): robe, white hair, staff.
        {kDemoRoleName, "BD", "002", static_cast<int32_t>(elderBody), "ROBE"},
        {kDemoRoleName, "HD", "002", static_cast<int32_t>(elderHead), "OLD"},
        {kDemoRoleName, "WP", "003", static_cast<int32_t>(staff), "STAFF"},
    };
    // Action 0 (stand): weapon in front; action 1 (walk): weapon behind.
    const PliSpec pli{kDemoRoleName, "BD", {"BD", "HD", "WP"}, {{{0, 1, 2}, {0, 1, 2}}, {{2, 0, 1}, {2, 0, 1}}}};

    // The wolf and the guard beside the hero, in the same library.
    if (!AddDemoFighterSprites(&entries, lib, &items, root)) return false;
    // The roaming guard (kDemoRoamerVariants): red tabard, bronze helmet,
    // his sword. His entries come after the others', which keep their
    // places; his items go with the hero's (a role's items stand together).
    const size_t heroItems = 8;
    const std::vector<SprRoleItem> roamer = {
        {kDemoRoleName, "BD", "003", static_cast<int32_t>(part(kHeroBody, kSword, kLookGuard)), "TABARD"},
        {kDemoRoleName, "HD", "003", static_cast<int32_t>(part(kHeroHead, kSword, kLookGuard)), "HELMET"},
        {kDemoRoleName, "WP", "004", static_cast<int32_t>(part(kHeroWeapon, kSword, kLookGuard)), "GSWORD"},
    };
    items.insert(items.begin() + heroItems, roamer.begin(), roamer.end());
    return WriteLib(root + "Zy/" + kDemoRoleLibName + ".lib", entries) && WriteIdxLib(idx, names) &&
           WriteSprRoleHeader(root + "slr/SprRole.h", items) && WritePli(PliNativePath(root, kDemoRoleName), pli);
}

} // namespace datagen
