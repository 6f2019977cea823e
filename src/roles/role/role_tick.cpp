// The role's three per-tick operations: the animation step (slot 25) and
// TickAction (slot 5) from the object manager's update, Update (slot 11)
// from its action pass.
#include <algorithm>

#include "core/packet.h"
#include "core/txt_table.h"
#include "gfx/anim.h"
#include "gfx/role_sprite.h"
#include "platform/random.h"
#include "roles/role/role.h"
#include "roles/swarm/point_swarm.h"
#include "world/map/line_walk.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_sound.h"

namespace {
constexpr int kFootstepSound = 12;
} // namespace

// ---------------------------------------------------------------- slot 25

int CRole::StepAnimation() {
    // The direction count falls back to 8 when unset. Animation indices come in groups of n
    // directions, so index / n names the action whatever the facing; with n = 8, indices 16 and 23
    // are both group 2.
    const int32_t n = m_DirCount > 0 ? m_DirCount : 8;
    // While the guard state holds, order 16 is given again whenever the playing action group
    // differs from the group of the model row's GetIntItem(16, 0) index.
    if (HasState(kStateGuard) && m_pModelRow && GetCurrentAnimIndex() / n != m_pModelRow->GetIntItem(16, 0) / n)
        GiveOrder(16, 0, 0, 0, 0, 0);
    CAnimPlayer* p = GetCurrentAnim();
    // A dead role plays its current animation once to the end. Then, if the model row has value
    // 19, it selects that animation plus the facing and holds its last frame. Returning 0 makes
    // TickAction stop at once.
    if (m_Dead) {
        if (p && !p->IsAtEnd()) {
            p->Step();
        } else if (m_pModelRow && m_pModelRow->HasValue(19)) {
            SelectAnim(m_pModelRow->GetInt(19) + m_Facing);
            // The max keeps the frame at 0 for an animation with no frames.
            if (CAnimPlayer* q = GetCurrentAnim()) q->m_CurFrame = std::max(0, q->m_FrameCount - 1);
        }
        return 0;
    }
    // Held animations (kRoleBitPlaying) are not advanced here. Tumbling, posture 1 and guard play
    // once and stop at the end; every other posture loops, backwards when m_ReverseFlag is set.
    if (p && !(m_RoleBits & kRoleBitPlaying)) {
        if (m_Posture == kPostureTumbling || m_Posture == 1 || HasState(kStateGuard))
            p->Step();
        else if (m_ReverseFlag)
            p->StepLoopBack();
        else
            p->StepLoop();
    }
    // An animation its owner holds (0x200) never ends a special action.
    m_AnimAtEnd = !(m_RoleBits & kRoleBitPlaying) && (!p || p->IsAtEnd()) ? 1 : 0;
    // Null overlays and overlays without a player are skipped. A multi-sequence overlay whose
    // sequence has ended restarts at sequence 0; any other overlay loops its current player.
    for (CAnimRes* o : m_pOverlays) {
        CAnimPlayer* q = o ? o->CurrentPlayer() : nullptr;
        if (!q) continue;
        if (o->m_SeqCount > 1 && q->IsAtEnd()) {
            o->m_CurSeq = 0;
            if (CAnimPlayer* r = o->CurrentPlayer()) r->Start(false);
        } else {
            q->StepLoop();
        }
    }
    // 1 tells TickAction the role is alive, so the rest of its tick runs.
    return 1;
}

// ---------------------------------------------------------------- slot 5

int CRole::TickAction() {
    if (m_Removed) return 0;
    // StepAnimation returns 0 for a dead role, so a dead role skips everything after its animation
    // step.
    if (!StepAnimation()) return 0;
    TickValue();
    // The hit countdown stops at -1, which marks it idle.
    if (m_HitCountdown > -1) --m_HitCountdown;
    // TickPostures can remove the role, hence the second m_Removed check; its result gates the
    // death check further down.
    const int hpCheck = TickPostures();
    if (m_Removed) return 0;
    if (!CannotAct()) {
        if (m_Hp > 0.0f) m_ComboStartHp = 0.0f;
        if (m_ComboLoad > 0.0f || m_ChangeList2.count > 0) {
            // Combo load decays by 0.02 per tick; from 0.5 it reaches the 0.01 limit after about
            // 25 ticks. With a pending change list and no load, it goes negative and resets on the
            // first tick.
            m_ComboLoad -= 0.02f;
            // Forced: the living role's combo ends here, with its attackers.
            if (m_ComboLoad <= 0.01f) ResetCombo(1);
        }
    }
    if (m_SpecialAnim != -1) {
        // The special action's animation is the fixed one: every special
        // action (stagger, block, raised guard, fidget) ends with its first
        // end; the stagger notes it (sub-state 100, one timer step) first.
        if (m_Posture == kPostureStagger && m_AnimAtEnd) {
            m_PostureSub = 100;
            if (m_PostureTimer > 0) --m_PostureTimer;
        }
        const int32_t n = m_DirCount > 0 ? m_DirCount : 8;
        // The special action ends when its animation has ended, or when another action group has
        // replaced it; only the group is compared, so a turn alone does not end it.
        if (m_AnimAtEnd || GetCurrentAnimIndex() / n != m_SpecialAnim / n) {
            if (m_Posture >= 100) {
                // A posture machine owns the animation and the posture now.
                m_SpecialAnim = -1;
                m_SpecialAnimActive = 0;
            } else {
                PlaySpecialAnim(-1, 1);
            }
        }
    }
    // Die can remove the role; the tick then ends there.
    if (hpCheck && m_Hp <= 0.0f && !m_Dead) {
        Die(m_NoCorpse, 0);
        if (m_Removed) return 1;
    }
    // A positive countdown fires once: it is set to -1 at zero. A countdown of 3 kills the role
    // with m_HitDeathMode on the third tick.
    if (m_DeathCountdown > 0 && --m_DeathCountdown == 0) {
        m_DeathCountdown = -1;
        Die(m_HitDeathMode, 0);
        return 1;
    }
    if (!(m_RoleBits & kRoleBitSpin)) {
        // A held animation during motion keeps control of its animation; the announcement and
        // turning are skipped.
        if ((m_RoleBits & kRoleBitPlaying) && m_Motion != kMotionStand) return 1;
        const int32_t index = m_DefaultAnimGroup;
        // The default group is sent to the scene's watchers only when it differs from
        // m_AnnouncedAnim, so each change goes out once.
        if (GetAnimSet() && index != m_AnnouncedAnim) {
            if (g_CurScene) {
                PacketFields f;
                f.type = kPacketRoleState;
                f.sub = kRoleSubAnim;
                f.handle = m_Handle;
                f.value = index;
                uint8_t p[6];
                WritePacket(f, p, 6);
                g_CurScene->SendToWatchers(p);
            }
            m_AnnouncedAnim = index;
        }
        TurnTowardsAnim();
    } else {
        const int32_t n = m_DirCount > 0 ? m_DirCount : 8;
        // Spinning turns the facing by n/8 directions per tick (at least 1) and keeps the action
        // group and frame; with n = 16, facing 15 becomes (15 + 2) % 16 = 1.
        ++m_SpinCounter;
        const int32_t dir = (m_Facing + std::max(1, n / 8)) % n;
        CAnimPlayer* p = GetCurrentAnim();
        const int32_t frame = p ? p->m_CurFrame : 0;
        const int32_t group = GetCurrentAnimIndex() / n * n;
        m_Facing = dir;
        m_DefaultAnimGroup = group + dir;
        SelectAnim(group + dir);
        // The frame is carried over only when the new animation has enough frames.
        if (CAnimPlayer* q = GetCurrentAnim(); q && q->m_FrameCount > frame) q->m_CurFrame = frame;
    }
    // For camps 10000 to 60000, when any overlay has ended, only the first set state among 96 to
    // 99 is cleared this tick.
    if (m_Camp >= 10000 && m_Camp <= 60000) {
        bool ended = false;
        for (CAnimRes* o : m_pOverlays) {
            CAnimPlayer* q = o ? o->CurrentPlayer() : nullptr;
            if (q && q->IsAtEnd()) ended = true;
        }
        if (ended)
            for (int32_t k = 96; k <= 99; ++k)
                if (m_States[k]) {
                    SetState(k, 0, 0, nullptr);
                    break;
                }
    }
    // Overrides tick on every fifth tick count: 0, 5, 10 and so on.
    if (m_TickCount % 5 == 0) TickOverrides();
    if (m_Motion == kMotionWalk && IsPlayerCamp(m_Camp)) {
        // Walking player-camp roles play a footstep every max(18 - m_Step, 5) ticks: every 12 for
        // m_Step 6, every 5 for m_Step 20 or more.
        if (++m_FootstepTicks >= std::max(18 - m_Step, 5)) {
            m_FootstepTicks = 0;
            if (g_WorldSound.playEffectAt) g_WorldSound.playEffectAt(kFootstepSound, {m_X, m_Y}, 0);
        }
    }
    // Without model value 7, the fade level moves one step per tick toward its target.
    if (!m_pModelRow || !m_pModelRow->HasValue(7)) {
        if (m_FadeLevel < m_FadeTarget) ++m_FadeLevel;
        else if (m_FadeLevel > m_FadeTarget) --m_FadeLevel;
    }
    // The swarm's anchor follows the role before the swarm updates.
    if (m_SwarmFlag && m_pSwarm) {
        m_pSwarm->MoveAnchor(m_X, m_Y);
        m_pSwarm->Update();
    }
    if (m_StateResetWord) ClearOtherStates();
    return 1;
}

// ---------------------------------------------------------------- slot 11

void CRole::Update() {
    if (m_Removed) return;
    CActor::Update();
    ProcessOrder();
    NotifyViewsIfMoved();
    m_FirstUpdate = 1;
    UpdatePools();
    TickStateEffects();
    // Only a standing role in posture 0 with a model row reaches the idle height changes below.
    if (m_Motion != kMotionStand || m_Posture != 0 || !m_pModelRow) return;
    const int32_t mode = m_pModelRow->GetInt(27);
    // Rand() % 112 gives 0 to 111. Values 0 to 14 (15 in 112) set a rise and 15 to 28 (14 in 112)
    // a fall; all others leave the height alone.
    if (mode == -1) {
        const int r = plat::Rand() % 112;
        if (r <= 14)
            SetHeightVelocity(1, 10);
        else if (r <= 28)
            SetHeightVelocity(-1, 0);
    } else if (mode == 0 && !m_pBoundMagic) {
        // A size above 48 rises when under height 61, with 2 in 14 odds; a size of 48 or less
        // rises when under height 11, with 2 in 56 odds.
        const int32_t size = m_pModelRow->GetInt(26);
        if (size > 48 && m_Height < 61) {
            if (plat::Rand() % 14 < 2) SetHeightVelocity(6, 68);
        } else if (size <= 48 && m_Height < 11) {
            if (plat::Rand() % 56 < 2) SetHeightVelocity(1, 30);
        }
    }
}

