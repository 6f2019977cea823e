// Slot 47, every role, every frame of the client pass: afterimage trails,
// the idle drop roll, ambient voices, the hold-release command, dust,
// footprints, trail magic and floating names.
#include <cstdlib>

#include "core/txt_table.h"
#include "gfx/role_sprite.h"
#include "platform/input.h"
#include "platform/random.h"
#include "roles/magic/magic.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "roles/tables/skill_table.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"
#include "world/things/anim_objs.h"

namespace role_client_frame {

// Model-row columns read through ModelHas and ModelInt: the ambient voice when calm, the voice
// when alerted, the movement class and the size.
constexpr int kVoiceCol = 35;
constexpr int kAlertedVoiceCol = 36;
constexpr int kMoveClassCol = 27;
constexpr int kSizeCol = 26;
// Key code passed to GetAsyncKeyState; a result of zero there is taken as the button being up.
constexpr int kRightButton = 2;
// Order code sent to end a held skill; kDustMagic is the magic id spawned under a tumbling role.
constexpr int kReleaseCommand = 15;
constexpr int kDustMagic = 16;
// Animation used for footprints, and the cell surface value on which they are left.
constexpr uint32_t kFootprintAnim = 193;
constexpr uint8_t kSoftGround = 3;
// Spacing in world units between dust puffs and between trail magics; MovedFrom compares it
// squared.
constexpr int32_t kMarkStep = 48;

// Compares squared distance to 48 squared (2304), so no square root is needed: a move of (30, 40)
// gives 2500 and counts, while (30, 30) gives 1800 and does not.
bool MovedFrom(const CGamePoint& mark, int32_t x, int32_t y) {
    const int64_t dx = x - mark.x, dy = y - mark.y;
    return dx * dx + dy * dy >= int64_t{kMarkStep} * kMarkStep;
}

} // namespace role_client_frame

using namespace role_client_frame;

void CRole::ClientFrame() {
    // With no current scene, PostUpdate runs here first, and a role it removed does nothing more
    // this frame.
    if (!g_CurScene) {
        PostUpdate();
        if (m_Removed) return;
    }
    if (m_pSprite && HasRoleSpriteTrail(m_pSprite)) {
        if (GetModelClass() == 50) {
            DisableRoleSpriteTrail(m_pSprite);
        } else {
            // Trail points are shifted up and left by twice the height: at (100, 200) with height
            // 3 the point is (94, 194).
            const CGamePoint at{m_X - 2 * m_Height, m_Y - 2 * m_Height};
            for (const auto& part : m_pSprite->m_Parts)
                if (part->m_Shown && part->m_Anim.m_pTrail)
                    part->m_Anim.m_pTrail->Push(&at, part->FrameOf(0, 0, true));
        }
    }
    DropRoll(0);

    // The alerted voice column replaces the normal one while the alerted state is on.
    const int voice = HasState(kStateAlerted) ? kAlertedVoiceCol : kVoiceCol;
    // The sound plays only when the roll lands on one value out of 400, so a voice is heard
    // rarely.
    if (ModelHas(voice) && plat::Rand() % 400 == 100 && g_WorldSound.playEffectAt)
        g_WorldSound.playEffectAt(ModelInt(voice), {m_X, m_Y}, 0);

    // A held skill ends when the right button is let go: only the client's
    // own role, whatever scene is current.
    if (auto* m = dynamic_cast<CMagic*>(m_pBoundMagic); m && m->GetSkill() && m->GetSkill()->releaseFlag &&
        g_WorldHooks.getSelectedRole && g_WorldHooks.getSelectedRole() == this &&
        plat::GetAsyncKeyState(kRightButton) == 0 && g_RoleHooks.sendOrder)
        g_RoleHooks.sendOrder(this, kReleaseCommand, 0, 0, 0);

    CObjMng* mng = g_CurObjMng;
    // Dust rises only while a pushed or hit role tumbles near the ground, and only after it has
    // moved 48 units from the last puff.
    if ((m_Motion == kMotionPushed || m_Motion == kMotionHitReaction) && m_Height < 2 && m_Posture == kPostureTumbling &&
        MovedFrom(m_LastDust, m_X, m_Y)) {
        if (mng) mng->AddMagic(kDustMagic, m_X, m_Y, this, 0);
        // The mark moves even when there is no object manager, so spacing is kept from this spot.
        m_LastDust = {m_X, m_Y};
    }

    // Footprints need walking, a height of at most 1 and a movement class of 2.
    if (m_Motion == kMotionWalk && m_Height <= 1 && ModelHas(kMoveClassCol) && ModelInt(kMoveClassCol) == 2) {
        CMapGrid* grid = Grid();
        // Cells are 64 units wide, so x = 130 gives column 2.
        const CMapCell* cell = grid ? grid->GetCell(m_X / 64, m_Y / 64) : nullptr;
        // Unlike MovedFrom, spacing here is per axis: a print is left once either axis differs by
        // 32 or more.
        if (cell && cell->m_Surface == kSoftGround &&
            (std::abs(m_X - m_LastFootprint.x) > 31 || std::abs(m_Y - m_LastFootprint.y) > 31) &&
            ModelInt(kSizeCol) < 49 && mng) {
            auto* f = new CFootprintObj;
            f->SetPos(m_X, m_Y);
            f->m_DrawLayer = m_DrawLayer;
            // Adding 16 to the eight-way facing picks the other foot's frame, and the side flips
            // after each print.
            f->Setup(kFootprintAnim, GetFacing8() + (m_FootprintSide ? 16 : 0));
            mng->Register(f->m_Handle);
            m_FootprintSide ^= 1;
            m_LastFootprint = {m_X, m_Y};
        }
    }

    // Trail magic uses the same 48-unit spacing as dust, with its own mark.
    if (ModelHas(46) && m_TrailEffect > 0 && MovedFrom(m_LastTrailMagic, m_X, m_Y)) {
        if (mng) mng->AddMagic(m_TrailEffect, m_X, m_Y, this, 0);
        m_LastTrailMagic = {m_X, m_Y};
    }

    // Only tinted roles whose camp lies outside 0 to 99 show a name, taken from column 0 of the
    // model row.
    if ((m_RoleBits & kRoleBitTint) && (m_Camp < 0 || m_Camp > 99) && g_WorldHooks.addFloatingLine && m_pModelRow) {
        UpdateScreenRect();
        const CGamePoint p = ScreenPos();
        const char* name = m_pModelRow->GetString(0);
        // The name sits 14 units plus the role's height above its screen position.
        if (name) g_WorldHooks.addFloatingLine(name, p.x, p.y - m_Height - 14);
    }
}
