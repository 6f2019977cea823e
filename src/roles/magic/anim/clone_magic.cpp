/*
 * Makes copies of the caster's sprite that trail, spread, circle or fade around it. SummonClones
 * builds up to kMaxClones CSummonMagic objects from a parent magic, one index each. Init copies
 * the owner's sprite pointer, pose and position and the parent's cast data, then sets up its
 * mode's motion. Tick moves each clone by mode, and after Remove it dims m_DrawLevel until the
 * real removal. Draw borrows the owner's sprite, swaps in the clone's sequence for one draw and
 * then restores it.
 */
#include "roles/magic/anim/clone_magic.h"

#include <cmath>
#include <cstdlib>

#include "gfx/role_sprite.h"
#include "platform/random.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "world/map/iso_grid.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"
#include "world/sky/game_clock.h"
#include "world/things/anim_map_obj.h"

namespace {
constexpr int32_t kMaxClones = 64;
} // namespace

// Index 0, 1, 2, 3, 4, 5 maps to 0, 0, 1, -1, 2, -2: each pair of indices sits one step further
// out, on opposite sides.
int32_t CSummonMagic::SpreadIndex() const {
    const int32_t half = m_Index / 2;
    return (m_Index & 1) ? -half : half;
}

// Returns 0 without an owner role; SummonClones then deletes the clone and stops.
int CSummonMagic::Init(CMagic* parent, int32_t mode, int32_t index, int32_t spare) {
    CRole* owner = parent ? parent->GetOwnerRole() : nullptr;
    if (!owner) return 0;
    m_Mode = mode;
    m_Index = index;
    m_Spare = spare;
    SetDrawLayer(1);
    // The clone holds the owner's sprite pointer; Draw refuses to draw once the owner holds a
    // different one.
    m_pSprite = owner->m_pSprite;
    SetPos(owner->m_X, owner->m_Y);
    m_Sequence = owner->GetCurrentAnimIndex();
    m_Direction = owner->m_Facing;
    m_Height = owner->m_Height;
    for (int i = 0; i < 4; ++i) m_CastData[i] = parent->m_CastData[i];
    m_TargetHandle = parent->m_TargetHandle;
    m_OwnerHandle = parent->m_OwnerHandle;
    m_ParentHandle = parent->m_Handle;
    m_TargetX = parent->m_TargetX;
    m_TargetY = parent->m_TargetY;
    SetSkill(parent->GetSkill());
    // Clones start fully visible except in mode 5, which starts at level 1 and fades in, and mode
    // 6, which starts at level 10 and fades out.
    m_DrawLevel = kFullLevel;
    CTrailAnim* anim = GetRoleSpriteAnim(m_pSprite);
    switch (mode) {
    case 1:
    case 4:
        // Modes 1 and 4 spread sideways for |SpreadIndex| * 16 steps, so index 5 gets 32 steps.
        // They also record the owner's position so Tick can see its moves.
        m_Steps = std::abs(SpreadIndex()) * 64 / 4;
        m_OwnerX = owner->m_X;
        m_OwnerY = owner->m_Y;
        break;
    case 3:
        // Mode 3 uses the owner's sequence 64 slots on when the sprite has one. Its steps are
        // range cells * 64 / 6 - 24, at least 1, so a range of 6 gives 40 steps. Its angle is the
        // owner's facing plus a quarter turn, shifted by the index.
        if (anim && owner->m_Facing + 64 < anim->m_SeqCount) m_Sequence = owner->m_Facing + 64;
        m_Radius = 8.0f;
        m_Steps = m_CastData[3] * 64 / 6 - 24;
        if (m_Steps < 1) m_Steps = 1;
        m_Angle = Dir8ToAngle(owner->GetFacing8()) + 1.5707963f;
        AddDirAngle(index, &m_Angle);
        break;
    case 5:
        // Mode 5 starts on a 64-pixel circle around the owner, at one of the eight directions
        // chosen by the index, and spirals inward in Tick.
        m_Angle = Dir8ToAngle(index) + 1.5707963f;
        m_Radius = 64.0f;
        SetPos(owner->m_X + static_cast<int32_t>(std::sin(m_Angle + kAnimPi) * 64.0f),
               owner->m_Y + static_cast<int32_t>(std::cos(m_Angle + kAnimPi) * 64.0f));
        m_DrawLevel = 1;
        break;
    case 6: m_DrawLevel = 10; break;
    default: break;
    }
    return 1;
}

// The object is only marked here. It stays in the world until Tick has dimmed m_DrawLevel below 1
// and calls CGameObj::Remove.
int CSummonMagic::Remove() {
    m_Fading = 1;
    return 1;
}

void CSummonMagic::Spread(const CRole* owner) {
    if (m_Steps <= 0) return;
    // Each call moves one unit two directions off the owner's facing: index 0 turns by -2 and
    // every other index by +2. The double modulo keeps a negative sum in 0-7, so facing 1 with -2
    // gives 7.
    const int32_t d = ((owner->GetFacing8() + (m_Index >= 1 ? 2 : -2)) % 8 + 8) % 8;
    CGamePoint p{m_X, m_Y};
    MoveDir8(p, d, 1);
    SetPos(p.x, p.y);
    --m_Steps;
}

void CSummonMagic::PlaceOnCircle(const CGameObj* owner) {
    SetPos(owner->m_X + static_cast<int32_t>(std::sin(m_Angle + kAnimPi) * m_Radius),
           owner->m_Y + static_cast<int32_t>(std::cos(m_Angle + kAnimPi) * m_Radius));
}

int CSummonMagic::Tick() {
    if (m_Removed) return 0;
    const int32_t tick = GetGameTickCount();
    // A fading clone loses one level on one tick in three, so a clone at kFullLevel takes about
    // three times that many ticks to disappear.
    if (m_Fading) {
        if (tick % 3 == 1) --m_DrawLevel;
        if (m_DrawLevel < 1) {
            CGameObj::Remove();
            return 0;
        }
    }
    CRole* owner = GetOwnerRole();
    // A clone that loses its owner starts fading rather than vanishing at once.
    if (!owner) {
        Remove();
        return 1;
    }
    m_Height = owner->m_Height;
    switch (m_Mode) {
    case 4:
        if (m_Steps > 0) Spread(owner);
        else Remove();
        break;
    // Mode 1 trails the owner. Each owner move is queued, and once the queue holds more than 2 *
    // |SpreadIndex| moves the oldest is replayed, so outer clones lag further behind. The clone
    // fades once the owner has no bound magic.
    case 1: {
        Spread(owner);
        const int32_t dx = owner->m_X - m_OwnerX, dy = owner->m_Y - m_OwnerY;
        if (dx || dy) {
            m_Moves.push_back({dx, dy});
            m_OwnerX = owner->m_X;
            m_OwnerY = owner->m_Y;
        }
        if (static_cast<int32_t>(m_Moves.size()) > 2 * std::abs(SpreadIndex())) {
            const Move m = m_Moves.front();
            m_Moves.pop_front();
            m_LastDx = m.dx;
            m_LastDy = m.dy;
            SetPos(m_X + m.dx, m_Y + m.dy);
        }
        if (!owner->m_pBoundMagic) Remove();
        break;
    }
    case 5:
        // Mode 5 fades in one level every three ticks while its radius shrinks by 2 per tick. The
        // angle grows by 8 * pi / radius, so the turn speeds up as the circle tightens; at radius
        // 64 it is about 0.39 rad.
        if (tick % 3 == 0 && m_DrawLevel < kFullLevel) ++m_DrawLevel;
        if (m_Radius > 0.0f) m_Radius -= 2.0f;
        // The 4-pixel test can miss a radius that has already shrunk away.
        if (m_Radius <= 4.0f) {
            Remove();
            break;
        }
        m_Angle += kAnimPi * 8.0f / m_Radius;
        PlaceOnCircle(owner);
        if (std::abs(m_X - owner->m_X) <= 4 && std::abs(m_Y - owner->m_Y) <= 4) Remove();
        break;
    case 6:
        // Mode 6 loses one level on odd ticks and removes itself once the level drops below 1.
        if (tick & 1) --m_DrawLevel;
        if (m_DrawLevel < 1) Remove();
        break;
    case 3:
        // Mode 3 widens its circle by half the range cells each tick. It ends when its steps run
        // out or the owner's bound magic is gone.
        if (--m_Steps <= 0 || !owner->m_pBoundMagic) {
            Remove();
            break;
        }
        m_Radius += static_cast<float>(m_CastData[3]) * 0.5f;
        PlaceOnCircle(owner);
        break;
    default: break;
    }
    return 1;
}

void CSummonMagic::UpdateScreenRect() {
    CGamePoint a = g_IsoGrid.WorldToScreen(m_X, m_Y);
    a.y -= m_Height;
    m_ScreenX = a.x;
    m_ScreenY = a.y;
    // With no sprite, no owner or no sprite rectangle, the rectangle collapses to an empty one at
    // the anchor lifted by the height.
    if (!m_pSprite || !GetOwnerRole() || !GetRoleSpriteRect(m_pSprite, a, &m_ScreenRect))
        m_ScreenRect = CGameRect{a.x, a.y, 0, 0};
}

// Returns 0 once the owner has switched sprites. The shared animation's current sequence is
// swapped for the clone's only for this draw.
int CSummonMagic::Draw(CSurface* surface) {
    CRole* owner = GetOwnerRole();
    if (!owner || m_Removed || !m_pSprite || owner->m_pSprite != m_pSprite) return 0;
    UpdateScreenRect();
    CTrailAnim* anim = GetRoleSpriteAnim(m_pSprite);
    const int32_t saved = anim ? anim->m_CurSeq : 0;
    if (anim && m_Sequence >= 0 && m_Sequence < anim->m_SeqCount) anim->m_CurSeq = m_Sequence;
    SetRoleSpriteDrawMode(m_pSprite, kDrawBlend, m_DrawLevel, 1);
    const CGameRect view = ViewClipRect();
    DrawRoleSprite(m_pSprite, surface, m_ScreenX, m_ScreenY, &view);
    // Mode 3 adds a random frame of the sprite's "RH" part on each draw, faded when its image has
    // alpha.
    if (m_Mode == 3) {
        if (CTrailAnim* rh = GetRoleSpritePartAnim(m_pSprite, "RH")) {
            if (CAnimPlayer* p = rh->CurrentPlayer()) {
                const CAnimFrame* f = p->FrameAt(RandMod(p->m_FrameCount));
                CImage* image = f ? f->GetImage() : nullptr;
                if (f) f->Draw(surface, m_ScreenX, m_ScreenY, image && image->m_pAlpha ? kDrawAlphaFaded : kDrawBlend,
                               m_DrawLevel, &view);
            }
        }
    }
    // The owner sets its own mode again when it draws.
    if (anim) anim->m_CurSeq = saved;
    return 1;
}

// Clone indices run from first to first + n - 1, and a count of 0 or less builds none. A failed
// Init deletes that clone and stops the loop; clones already built stay registered.
void SummonClones(CMagic* parent, int32_t mode, int32_t first, int32_t n) {
    if (!parent || !g_CurObjMng) return;
    // A count from data is held to a sensible number of clones.
    n = std::min(n, kMaxClones);
    for (int32_t i = 0; i < n; ++i) {
        auto* c = new CSummonMagic;
        if (!c->Init(parent, mode, first + i, 0)) {
            delete c;
            return;
        }
        g_CurObjMng->Register(c->m_Handle);
    }
}
