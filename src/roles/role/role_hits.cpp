// What a magic object's hit does to a role beyond the damage: the guard,
// the push, the reaction by the hit kind and the postures it leads to, the
// effects emitted at the role, the drop roll and the per-tick effects of
// poison, fire and their like.
#include <algorithm>
#include <cstdlib>

#include "core/define_values.h"
#include "core/txt_table.h"
#include "gfx/anim.h"
#include "gfx/image_ref.h"
#include "platform/random.h"
#include "roles/actor/actor_util.h"
#include "roles/magic/magic.h"
#include "roles/role/role.h"
#include "roles/role/role_posture_util.h"
#include "roles/role_hooks.h"
#include "roles/swarm/point_swarm.h"
#include "roles/tables/skill_table.h"
#include "world/map/line_walk.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_sound.h"
#include "world/things/anim_map_obj.h"

using actor_util::FoldDir;
using role_posture::Item;

namespace role_hits_cpp {
constexpr int32_t kSparkEffect = 17;
// While this state is on, a kind-0 hit can be guarded in OnHit.
constexpr int32_t kStateGuardStance = 106;
// Skill pattern values in OnHit: grab makes the owner hold the role, release frees it and pushes
// along the owner's facing.
constexpr int32_t kCaptureGrab = 5;
constexpr int32_t kCaptureRelease = 6;
// A role with this flag ignores stagger, tumbling and knocked-up postures, grabs and the whole
// motion reaction of a hit.
constexpr uint32_t kFlagNoKnock = 32;
} // namespace role_hits_cpp
using namespace role_hits_cpp;

// ---------------------------------------------------------------- postures

void CRole::SetPosture(int32_t p) {
    const int32_t old = m_Posture;
    // Setting the same posture again does nothing, except knocked-up, which restarts.
    if (p == old && p != kPostureKnockedUp) return;
    if ((p == kPostureStagger || p == kPostureTumbling || p == kPostureKnockedUp) && TestFlag(kFlagNoKnock)) return;
    if (p != 0 && p != kPostureTumbling) SetMotion(kMotionStand, 0, 0, 0);
    if (p != 0) m_GrabNote = 0;  // a grabber thrown into a posture lets go
    // Over a current posture, a new one numbered below 100 is ignored. Otherwise the special
    // animation ends, tumbling over knocked-up advances the knock-down to step 4, and an old
    // posture above 100 is kept.
    if (old != 0 && p != 0) {
        if (p < 100) return;
        PlaySpecialAnim(-1, 1);
        if (p == kPostureTumbling && old == kPostureKnockedUp) {
            KnockDownStep(4);
            return;
        }
        if (old > 100) {
            m_Posture = old;
            return;
        }
    }
    m_Posture = p;
    switch (p) {
    case 0:
        m_PostureAnimA = m_PostureAnimB = 0;
        // Leaving the held posture keeps the current animation index.
        if (old != kPostureHeld) SetAnimIndex(-1);
        return;
    case kPostureTumbling: TumbleStep(0); return;
    case kPostureKnockedUp:
        if (ModelHas(17)) {
            KnockDownStep(0);
        } else {
            // Without model column 17 a knock-up becomes a stagger with no animation.
            m_Posture = kPostureStagger;
            m_PostureSub = 0;
        }
        return;
    case kPostureStagger: {
        m_PostureSub = 0;
        const int32_t anim = Item(m_pModelRow, 14, 0);
        // A stagger needs a column-14 animation that differs from the column-7 one, or the old
        // posture returns. The motion stop and grab release above still happened.
        if (anim == kTxtEmptyInt || anim == Item(m_pModelRow, 7, 0)) {
            m_Posture = old;
            return;
        }
        PlaySpecialAnim(m_Facing + anim, 1);
        return;
    }
    case 3: {
        const int32_t anim = Item(m_pModelRow, 15, 0);
        if (anim == kTxtEmptyInt) {
            m_Posture = old;
            return;
        }
        PlaySpecialAnim(m_Facing + anim, 1);
        return;
    }
    case 1: {
        const int32_t anim = Item(m_pModelRow, 14, 1);
        if (anim == kTxtEmptyInt) {
            m_Posture = old;
            return;
        }
        // Posture 1 plays the column-37 sound at the role when one is given.
        const int32_t sound = Item(m_pModelRow, 37, 1);
        if (sound != kTxtEmptyInt && g_WorldSound.playEffectAt) g_WorldSound.playEffectAt(sound, {m_X, m_Y}, 0);
        PlaySpecialAnim(m_Facing + anim, 1);
        return;
    }
    default: return;
    }
}

void CRole::PlaySpecialAnim(int32_t anim, int32_t flag) {
    m_SpecialAnim = anim;
    // Any anim other than -1 becomes the animation index and restarts the player.
    if (anim != -1) {
        m_SpecialAnimActive = static_cast<uint32_t>(flag);
        SetAnimIndex(anim);
        SetAnimOrDefault(-1);
        if (CAnimPlayer* p = GetCurrentAnim()) p->Start(false);
        return;
    }
    // Ending an active special animation also ends its posture.
    if (m_SpecialAnimActive) {
        m_SpecialAnimActive = 0;
        SetPosture(0);
    }
    SetAnimIndex(-1);
}

void CRole::PostureOnStance() {
    if (HasState(kStateAlerted)) SetPosture(1);
}

void CRole::ReleaseIfHolding() {
    // GrabbedBy with handle 0 frees a held role, as the release pattern in OnHit does.
    if (m_Posture == kPostureHeld) GrabbedBy(0, 0, 0);
}

// ---------------------------------------------------------------- the hit

int CRole::OnHit(CGameObj* obj) {
    CMagic* magic = AsMagic(obj);
    if (!magic) return 0;
    const CSkillDef* def = magic->GetSkill();
    const int32_t kind = def ? def->kind : 0;
    // Kind 3 does no harm: it moves the role up to 20 cells along the line toward the magic's
    // target, 64 world units to a cell, then takes the landing cell's move class.
    if (kind == 3) {
        const CGamePoint target = magic->GetTargetPoint();
        const CGamePoint reached =
            TraceCellLine(GetCell(), {target.x / 64, target.y / 64}, 20, 1, 1, m_WalkClass);
        EnterCell(reached.x, reached.y, 0);
        if (const CMapCell* cell = g_CurMapGrid ? g_CurMapGrid->GetCell(reached.x, reached.y) : nullptr)
            SetWalkClass(static_cast<uint8_t>(cell->GetMoveClass()));
        return 1;
    }
    // The circle group finds its staggered members at its own update.
    if (kind == 0 && !((!IsUntargetable() && IsWalkClassRestricted() == magic->IsWalkClassRestricted()) ||
                       magic->m_Kind == 6))
        return 0;
    CRole* owner = magic->GetOwnerRole();
    if (!owner) return 0;
    // This handle is what GetLastAttacker reports.
    m_ExcludeHandle = owner->m_Handle;

    if (kind == 0 && HasState(kStateGuardStance)) {
        AddNu(static_cast<int32_t>(GetNuFactor()), 1);
        // Kind-6 magic gives its own direction, other magic the direction from the role to it.
        const int32_t d = magic->m_Kind == 6 ? magic->m_Direction & 7 : GetDir8({m_X, m_Y}, {magic->m_X, magic->m_Y});
        if (FoldDir(d - GetFacing8(), 8) > 2) {
            // A guard with reaction 1 puts the owner in posture 3 and reaction 2 strips its bound
            // magic. Both, and any other value but 3, push the role when value 1 is under 6, emit
            // sparks and end the hit. Reaction 3 lets the hit through.
            const int32_t mode = def ? def->guardReaction : 0;
            if (mode != 3) {
                if (mode == 1) owner->SetPosture(3);
                else if (mode == 2) owner->RemoveBoundMagic();
                if (magic->GetValue1() < 6) PlanPushStep(magic->GetValue2() * 4, 16, d, 0);
                EmitEffect(kSparkEffect);
                return 1;
            }
        }
    }

    if (owner->m_Camp != m_Camp) {
        m_Provoked = 1;
        // A role with no target takes the owner. One with a target switches half the time, unless
        // its camp lies in 10000 to 60000.
        if (!GetTarget() || (!(m_Camp >= 10000 && m_Camp <= 60000) && plat::Rand() % 2 == 0))
            SetTarget(owner, 1);
    }
    for (CGameObj* a : m_Attachments) {
        CAnimRes* res = a ? a->GetAnim() : nullptr;
        CAnimPlayer* p = res ? res->CurrentPlayer() : nullptr;
        // Attachment animations with more than one frame that have ended restart.
        if (p && p->m_FrameCount > 1 && p->IsAtEnd()) p->Start(false);
    }
    if (!g_CurScene) return 1;
    // When ResolveHit returns 0, the grab and the reaction are skipped.
    if (!ResolveHit(magic)) return 1;
    if ((m_Kind == 60 || owner->m_Kind == 60) && g_RoleHooks.countHit) g_RoleHooks.countHit(0);

    const int32_t capture = def ? def->pattern : 0;
    if (kind == 0) {
        if (!HasState(kStateAlerted)) SetState(kStateAlerted, 1, 0, nullptr);
        if (capture == kCaptureGrab) {
            // On a successful grab the owner loses its bound magic and notes this role's handle,
            // which SetPosture and Die clear.
            if (!TestFlag(kFlagNoKnock) && GrabbedBy(owner->m_Handle, def->patternCount, 1)) {
                owner->RemoveBoundMagic();
                owner->m_GrabNote = m_Handle;
                FollowGrabber(owner);
            }
        } else if (capture == kCaptureRelease) {
            GrabbedBy(0, 0, 0);
        }
    }
    // The hit may have killed or removed the role, leaving no reaction to play.
    if (m_Removed || m_Dead) return 1;

    if ((m_Motion == kMotionStand || m_Motion == 11 || m_Motion == 31) && !TestFlag(kFlagNoKnock)) {
        if (m_Posture == kPostureKnockedUp) KnockDownStep(3);
        // Value 1 picks the reaction and value 2 is its strength.
        const int32_t k = magic->GetValue1();
        const int32_t v = magic->GetValue2();
        const CGamePoint here{m_X, m_Y}, there{magic->m_X, magic->m_Y};
        const int32_t away = GetDir8(here, there);
        const int32_t d = capture == kCaptureRelease ? owner->GetFacing8() : away;
        const auto faceMagic = [&] { FaceTo(there, here); };
        switch (k) {
        case 5:
            SetFlag(kRoleBitSpin, 1);
            [[fallthrough]];
        case 2:
            SetMotion(33, d, v, 28);
            SetPosture(kPostureTumbling);
            break;
        case 1:
            SetPosture(kPostureStagger);
            SetMotion(31, d, v, 18);
            // SetPosture may refuse or revert, so the timer is set only when the stagger took
            // hold. For v=3 it is 24.
            if (m_Posture == kPostureStagger) {
                m_PostureSub = 1;
                m_PostureTimer = 8 * v;
            }
            break;
        case 3:
            if (v >= 1) SetMotion(31, d, v, 22);
            SetPosture(kPostureTumbling);
            break;
        case 4:
            TryPush(v, away, 1);
            SetPosture(kPostureStagger);
            if (m_Posture == kPostureStagger) {
                faceMagic();
                m_PostureSub = 1;
                m_PostureTimer = v / 2;
            }
            break;
        case 8:
            if (capture != kCaptureRelease) faceMagic();
            SetPosture(kPostureKnockedUp);
            if (m_Posture == kPostureKnockedUp && m_PostureSub != 4) {
                m_KnockLimit = v;
                // For v=100 the height velocity is 5, and a push distance of 65535 means no push
                // motion.
                SetHeightVelocity(v / 20, v);
                if (def && def->pushDistance != 65535) SetMotion(31, d, def->pushDistance, 8);
            }
            PlanPushStep(3, 2, away, 0);
            break;
        case 20: break;
        default:
            SetPosture(kPostureStagger);
            if (m_Posture == kPostureStagger) {
                faceMagic();
                m_PostureSub = 1;
                m_PostureTimer = v;
            }
            break;
        }
        // A hit that CountComboHit rejects turns into a tumble.
        if (!CountComboHit(magic)) SetPosture(kPostureTumbling);
    }
    // The skill's hit effect shows only while the role plays an attack animation.
    if (def && def->hitEffect != 0 && IsAttackAnim()) EmitEffect(def->hitEffect);
    return 1;
}

CGameObj* CRole::EmitEffect(int32_t id) {
    int32_t fx = 0, fy = 0;
    if (CAnimPlayer* p = GetCurrentAnim())
        if (const CAnimFrame* f = p->CurrentFrame()) {
            fx = f->m_X;
            fy = f->m_Y;
        }
    // Without frame offsets the effect starts 80 units back on both axes. With fx 10 and fy 5 it
    // starts at m_X+20, m_Y before the jitter.
    int32_t x = m_X - 80, y = m_Y - 80;
    if (fx != 0 || fy != 0) {
        x = m_X + 2 * fy + fx;
        y = m_Y + 2 * fy - fx;
    }
    // j runs from -8 to 11 and k from 0 to 7, so the jitter adds k-4+2j to x and 4-k+2j to y.
    const int32_t j = plat::Rand() % 20 - 8;
    const int32_t k = plat::Rand() & 7;
    x += (k - 4) + 2 * j;
    y += (4 - k) + 2 * j;
    CGameObj* effect = g_CurObjMng ? g_CurObjMng->AddMagic(id, x, y, this, 1) : nullptr;
    if (effect) effect->m_Height = m_Height;
    return effect;
}

void CRole::DropRoll(int32_t flag) {
    static constexpr int32_t kAlways[4] = {1, 1, 1, 1};
    // A divisor of 1 always drops. In the rare table, entries 0 and 1 never drop, entry 2 drops
    // one time in 200 and entry 3 one time in 50. Model column 45 must name the drop.
    static constexpr int32_t kRare[4] = {0, 0, 200, 50};
    const int32_t entry = static_cast<int32_t>(m_Overrides[3].value);
    // The override is any value a state or script gave it: outside the
    // table nothing drops.
    if (entry < 0 || entry > 3) return;
    const int32_t divisor = (flag ? kAlways : kRare)[entry];
    if (divisor == 0) return;
    if (plat::Rand() % divisor != 0 || !ModelHas(45)) return;
    CGameObj* drop = g_CurObjMng ? g_CurObjMng->AddMagic(ModelInt(45), m_X, m_Y, this, 1) : nullptr;
    if (drop) drop->SetWalkClass(m_WalkClass);
}

// ---------------------------------------------------------------- per tick

void CRole::TickStateEffects() {
    // The countdown falls every tick, whatever state is on, and only the first matching state
    // below acts.
    --m_State105Countdown;
    if (HasState(kStateDarken)) {
        // A darkened role sets a nearby owned prop of its camp once every 5 ticks.
        if (m_TickCount % 5 == 1) {
            const CGamePoint cell = GetCell();
            if (COwnedProp* prop = FindOwnedPropNear(cell.x, cell.y, 5, m_Camp)) prop->SetState(1);
        }
    } else if (HasState(kStateLevelUp)) {
        if (m_State105Countdown < 0) SetState(kStateLevelUp, 0, 0, nullptr);
    } else if (HasState(112)) {
        // A still swarm scatters with a chance of 10 in 14, and a jittering one settles with 4 in
        // 14.
        const int32_t r = plat::Rand() % 14;
        if (m_pSwarm) {
            if (m_pSwarm->GetJitter() == 0) {
                if (r < 10) m_pSwarm->Scatter(80);
            } else if (r < 4) {
                m_pSwarm->Scatter(0);
            }
        }
    } else if (HasState(1)) {
        // "define.ini" may give 0 or less: the defaults stand in.
        const int32_t rate = g_PoisonRate > 0 ? g_PoisonRate : 90;
        // MaxHP 900 at rate 90 loses 10 a tick, but never when HP is 10 or less, so poison alone
        // doesn't kill. MaxHP below the rate loses nothing.
        const int32_t loss = GetMaxHP() / rate;
        if (m_Hp > static_cast<float>(loss)) AddHP(-static_cast<float>(loss));
    } else if (HasState(2)) {
        AddST(-static_cast<float>(GetMaxST() / 30));
    } else if (HasState(3)) {
        const int32_t rate = g_FireRate > 0 ? g_FireRate : 60;
        AddQi(-static_cast<float>(GetMaxQi() / rate));
    }
}
