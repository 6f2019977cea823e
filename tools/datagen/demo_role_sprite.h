#pragma once
// Role sprite test and demo data: part animations of solid-colour boxes in a
// resource library, and the demo role "HERO" (header, PLI file, library),
// a shaded figure drawn by procedure.
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/image_encoder.h"

namespace datagen {

// One part variant's art: every frame of every sequence is a w x h RLE box
// of one colour (with an alpha plane of `alpha` when non-zero), drawn at
// (x, y) from the sprite's position. RLE, so every draw mode applies.
struct RolePartArt {
    uint16_t colour = 0;
    int32_t width = 4;
    int32_t height = 4;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t alpha = 0;
    int32_t sequences = 2;
    int32_t frames = 2;
};

// Appends the part's frame table and animation table to `entries` (a
// library in slot `libSlot`); returns the animation's ResId.
uint32_t AddRolePartEntries(std::vector<std::string>* entries, uint32_t libSlot, const RolePartArt& art);

// A part whose sequences show different boxes (a standing, a kneeling and a
// lying pose, say): boxes[i] is picture i of the part's frame table, and
// sequences[s] lists the box shown by each frame of sequence s.
struct RolePartBox {
    int32_t width = 4;
    int32_t height = 4;
    int32_t x = 0;
    int32_t y = 0;
};
struct RolePartPoses {
    uint16_t colour = 0;
    std::vector<RolePartBox> boxes;
    std::vector<std::vector<int32_t>> sequences;
    uint32_t delay = 1;
    uint8_t alpha = 0;  // an alpha plane of this value when non-zero
};
uint32_t AddPosedRolePartEntries(std::vector<std::string>* entries, uint32_t libSlot, const RolePartPoses& art);

// The demo role's sequences: 0 and 1 its PLI file's two actions (standing,
// facing the viewer); from 2 on, sequence s faces direction s mod 8, as a
// role's facing is its animation index mod 8 and a turn steps within the run
// of eight that starts at a multiple of 8. So every group of eight starts at
// a multiple of 8: falling onto the back from 8, lying from 16 ("Role.txt"
// columns 19 = 8 and 43 below 3). With `directions`, the groups of "Role.txt"
// columns 7-11 and the skills' follow; the sequences between stand. Each
// part's picture holds only what the figure shows of it in that direction (a
// weapon behind the body is hidden by its picture, not by the drawing
// order), except in sequences 0 and 1.
inline constexpr int32_t kDemoRoleDeathSeq = 8;
// Without `directions` (the fixture game's small sprite, 18 sequences) the
// fall starts at 2 and lying at 10, sequence s facing s - 2 mod 8: the
// fixture's recorded runs were made on that layout.
inline constexpr int32_t kFixtureRoleDeathSeq = 2;
// The hero's groups of "Role.txt" columns 7 (standing), 8 (on guard), 9
// (walking), 10 (walking on guard) and 11 (running).
inline constexpr int32_t kDemoHeroStandAnim = 96;
inline constexpr int32_t kDemoHeroAlertAnim = 104;
inline constexpr int32_t kDemoHeroWalkAnim = 112;
inline constexpr int32_t kDemoHeroAlertWalkAnim = 120;
inline constexpr int32_t kDemoHeroRunAnim = 128;
// The hero's attacking group: the animation base of its skills.
inline constexpr int32_t kDemoHeroAttackAnim = 136;

// The demo role: main parts "BD" (body, the main part), "HD" (head), "WP"
// (weapon, variants "001" and "002") and the overlay "WPS"; two actions of
// two frames; the weapon is drawn behind the body in action 1.
inline constexpr char kDemoRoleName[] = "HERO";
inline constexpr char kDemoRoleVariants[] = "001*001*001";
// The elder's look from the same parts: a robe, an old head and a staff.
inline constexpr char kDemoElderVariants[] = "002*002*003";
// The roaming guard's: a red tabard, a bronze helmet and a sword.
inline constexpr char kDemoRoamerVariants[] = "003*003*004";
inline constexpr char kDemoRoleLibName[] = "role";

// Writes into the program folder (native): "slr/SprRole.h", the PLI file
// "slr/HERO/HERO_001.PLI" and "Zy/role.lib"; "role" is appended to the
// library list "Zy/idx.lib" (written by WriteDemoLibraries, which must run
// first) unless it is already listed. False on failure.
bool WriteDemoRoleSprite(const std::string& nativeProgramFolder, bool directions = true);
// The hero's figure standing with his sword, turned towards the viewer's
// right, its feet at (24, 44) of a 48 x 48 picture keyed with kKey565: the
// figure every class plays with, for the class choice.
ImageFrame DemoHeroStandingFigure();
// The hero (tunic and sword) as each frame of sequence `seq` shows him, the
// parts composed: 96 x 80 pictures keyed with kKey565, the feet at (48, 60).
// Tests tell the figure's pose and facing in a game's frame by them.
std::vector<ImageFrame> DemoHeroSequencePictures(int32_t seq);
// The elder the same way: robe, white hair and staff (the journal's portrait).
ImageFrame DemoElderStandingFigure();
// The roaming guard as each frame of sequence `seq` shows him, as
// DemoHeroSequencePictures shows the hero.
std::vector<ImageFrame> DemoRoamerSequencePictures(int32_t seq);

} // namespace datagen
