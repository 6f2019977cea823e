// The AI role's thinking: the tick's decision and the behaviours it calls.
#include "roles/ai/ai_role.h"

#include <algorithm>
#include <cmath>

#include "core/txt_table.h"
#include "gfx/anim.h"
#include "platform/random.h"
#include "roles/ai/role_group.h"
#include "roles/record/role_data.h"
#include "roles/magic/magic.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "world/map/grid_search.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_desc.h"
#include "world/objects/obj_mng.h"
#include "world/objects/proximity.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/sky/game_clock.h"

namespace ai_role {

constexpr int32_t kStateFleeing = 17;
constexpr int32_t kStateLocked = 18;
// Ticks a follower may spend more than 4 cells from a regrouping leader before it moves.
constexpr int32_t kRegroupTicks = 2 * 224;
constexpr int32_t kAiKindCol = 31;
constexpr int32_t kMoveClassCol = 27;
constexpr int32_t kBoundCol = 28;
constexpr int32_t kAhead = 64;

CGamePoint AiCell(const CGameObj* o) { return {o->m_X / 64, o->m_Y / 64}; }

int32_t Euclid(const CGamePoint& a, const CGamePoint& b) { return PointDistance(a, b); }

bool IsCampMonster(int32_t camp) { return camp >= 0 && camp <= 99; }

} // namespace ai_role

using namespace ai_role;

CAiRole::CAiRole() {
    m_Kind = 40;
    // Path searches and collected paths for AI roles are capped at 50 points.
    SetPathCapacity(50);
}

int CAiRole::Remove() {
    if (m_Removed) return 1;
    // The leader's record forgets this follower, else its slot would count
    // against the cap and a live follower be dropped in its place.
    if (m_LeaderHandle)
        if (CRole* leader = RoleOf(m_LeaderHandle))
            if (CRoleData* record = leader->GetRecord()) record->RemoveFollower(m_Handle);
    // The record found through m_LeaderRecordId is cleaned too, so the follower leaves every
    // record it may be in.
    if (m_LeaderRecordId != -1 && g_SceneHooks.getRecord)
        if (CRoleData* record = g_SceneHooks.getRecord(m_LeaderRecordId)) record->RemoveFollower(m_Handle);
    return CRole::Remove();
}

int32_t CAiRole::AiKind() const { return ModelHas(kAiKindCol) ? ModelInt(kAiKindCol) : 0; }

int32_t CAiRole::Sight() const { return LevelHas(5) ? LevelInt(5) : 0; }

void CAiRole::RollAttackDelay() {
    // A script may set any reaction level; a negative one would make the
    // modulus zero or negative.
    const int32_t reaction = Reaction();
    // With reaction 2 the delay is 0 to 35 plus 18, giving 18 to 53.
    m_AttackDelay = plat::Rand() % ((reaction + 2) * 9) + reaction * 9;
}

void CAiRole::Update() {
    if (m_Removed) return;
    CRole::Update();
    // The base update may remove or kill the role, so both are checked again.
    if (m_Removed || m_Dead) return;
    Think();
}

// ---------------------------------------------------------------- targets

void CAiRole::AcquireTarget() {
    if (HasState(kStateLocked) && GetTargetRole()) return;
    if (CRole* r = FindFirstRoleNear(0, -1)) {
        SetTarget(r, 1);
        if (!HasState(kStateAlerted)) {
            // When the handler returns 0, the role keeps the target but stays unalerted.
            if (!OnFirstSight()) return;
            SetState(kStateAlerted, 1, 0, nullptr);
        }
        return;
    }
    // With nothing in sight, a standing follower drops its target and alert.
    if (m_LeaderHandle && m_Motion == kMotionStand) {
        ClearTarget();
        if (HasState(kStateAlerted)) SetState(kStateAlerted, 0, 0, nullptr);
    }
}

int CAiRole::OnFirstSight() {
    auto* rec = dynamic_cast<CObjDesc12*>(m_pDesc);
    // Logic 4 fires once, because it is switched to 10 first.
    if (rec && rec->m_Logic == 4) {
        rec->m_Logic = 10;
        const int32_t skill = rec->m_PatrolY;
        if (CGameObj* t = GetTargetRole()) {
            // m_PatrolY holds the skill id. Order 9 casts at the target's handle; order 10 casts
            // at a point one cell ahead in the record's direction.
            GiveOrder(9, skill, static_cast<int32_t>(t->m_Handle), 0, 1, 0);
        } else {
            CGamePoint p{m_X, m_Y};
            MoveDir8(p, rec->m_Dir & 7, kAhead);
            GiveOrder(10, skill, p.x, p.y, 1, 0);
        }
        // If no magic got bound, 0 keeps the caller from alerting.
        if (!m_pBoundMagic) return 0;
    }
    if (!IsPlayerCampRange()) ClearCurrentSkill();
    return 1;
}

void CAiRole::PickNearTarget() {
    CGameObj* o = FindFirstRoleNear(0, -1);
    if (!o && g_WorldHooks.getSelectedRole) o = g_WorldHooks.getSelectedRole();
    // Only objects of kind 30 to 100 become targets.
    if (!o || o->m_Kind < 30 || o->m_Kind > 100) return;
    SetTarget(o, 1);
    if (!HasState(kStateAlerted)) SetState(kStateAlerted, 1, 0, nullptr);
}

// ---------------------------------------------------------------- the leash

int CAiRole::UpdateLeash() {
    // The leash runs only in mode 2. Home -2 means the leash is finished, and home -1 means home
    // is still unset.
    if (m_LeashMode != 2 || m_HomeX == -2) return 0;
    const CGamePoint own = AiCell(this);
    if (m_HomeX == -1) {
        m_HomeX = own.x;
        m_HomeY = own.y;
    }
    // Returning 1 ends Think's tick, so without a target the leash gives the tick back.
    if (!GetTargetRole()) {
        if (m_LeashWord == 0 && Every(100, 3)) PickNearTarget();
        return 0;
    }
    if (!IsIdle() || m_Motion != kMotionStand || m_pBoundMagic) return 1;
    if (Every(33, 3)) PickNearTarget();
    CGameObj* t = GetTargetRole();
    if (!t) return 1;
    const CGamePoint tc = AiCell(t);
    const int32_t d = Euclid(tc, own);
    // At 13 cells or more the role walks toward the target. Under 9 it heads home, and within 3 of
    // home the leash ends. From 9 to 12 it uses a skill now and then, less often the farther the
    // target is.
    if (d >= 13) {
        if (Every(45, 3)) GiveOrder(1, tc.x, tc.y, 9, 1, 0);
    } else if (d < 9) {
        const CGamePoint home{m_HomeX, m_HomeY};
        // The walk home stops e - 8 cells short: 20 cells from home gives 12.
        const int32_t e = Euclid(home, own);
        if (e < 3)
            m_HomeX = -2;
        else
            GiveOrder(2, home.x, home.y, e - 8, 1, 0);
    } else if (CanUseSkillNow(-1) && Every(static_cast<uint32_t>(d * 22), 3)) {
        UseSkillOnTarget(AsRole(t));
    }
    return 1;
}

// ---------------------------------------------------------------- behaviours

int CAiRole::IsThreatened(CGameObj* castObject) {
    auto* m = dynamic_cast<CMagic*>(castObject);
    if (!m) return 0;
    const CSkillDef* s = m->GetSkill();
    // The flag word: a skill the caster holds until released.
    if (Reaction() < 3 && s && s->releaseFlag) return 0;
    CGameObj* t = GetTargetRole();
    if (!t) return 1;
    auto* tr = AsRole(t);
    int32_t dist = ObjectDistance(this, t);
    // Distances of 65 or more lose one cell before the reach test.
    if (dist >= 65) dist -= 64;
    return s && tr && tr->IsInSkillReach(s->id, dist) ? 1 : 0;
}

void CAiRole::DodgeTarget() {
    CRole* t = AsRole(GetTargetRole());
    if (!t) {
        if (HasState(kStateGuard)) GiveOrder(16, 0, 0, 0, 1, 0);
        return;
    }
    if (m_Posture != kPostureNone) return;
    const int32_t reaction = Reaction();
    // A tumbling target is attacked: always without m_TumbleAux, otherwise with a 1 in 140 chance.
    if (t->m_Posture == kPostureTumbling) {
        RollAttackDelay();
        if (!t->m_TumbleAux || plat::Rand() % 140 == 0) UseSkillOnTarget(t);
        return;
    }
    if (!CanRun()) return;
    if (!HasState(kStateGuard)) {
        // An unguarded role reacts with chance 1 in reaction*9+1, so 1 in 19 at reaction 2.
        if (plat::Rand() % (reaction * 9 + 1) != 0) return;
        auto* m = dynamic_cast<CMagic*>(t->m_pBoundMagic);
        // Order 16 with 1 is given only against threatening magic whose skill has positive scaleA.
        if (m && IsThreatened(m) && m->GetSkill() && m->GetSkill()->scaleA > 0.0f) {
            GiveOrder(16, 1, 0, 0, 1, 0);
            FaceTo({t->m_X, t->m_Y}, {m_X, m_Y});
        }
        return;
    }
    if (plat::Rand() % (reaction * 9 + 4) == 0) FaceTo({t->m_X, t->m_Y}, {m_X, m_Y});
    // A guarding role does nothing more while threatened; otherwise it gets order 16 with 0 and a
    // possible counter.
    if (IsThreatened(t->m_pBoundMagic)) return;
    GiveOrder(16, 0, 0, 0, 1, 0);
    // The counter chance is reaction*6+2 in reaction*10+1, so 14 in 21 at reaction 2. The group 2
    // skill is cast only when the target is in reach.
    if (plat::Rand() % (reaction * 10 + 1) < reaction * 6 + 2 && SelectSkill(2) >= 0) {
        const CSkillDef* s = GetCurrentSkill();
        if (s && IsInSkillReach(s->id, ObjectDistance(this, t)))
            GiveOrder(11, s->id, static_cast<int32_t>(t->m_Handle), 0, 1, 0);
    }
    ClearCurrentSkill();
}

int CAiRole::KeepDistance() {
    // AI kind 1 only, and only while the target reports a stronger role other than this one.
    if (AiKind() != 1) return 0;
    CRole* t = AsRole(GetTargetRole());
    if (!t) return 0;
    const int32_t r = ObjectDistance(this, t);
    if (r < 128 && m_KeepAway) return 0;
    CRole* stronger = t->FindStrongerRole();
    if (!stronger || stronger == this) return 0;
    if (m_Motion != kMotionStand) return 1;
    // Under 320 pixels the role backs off 6 cells, and over 512 it walks to within 6 cells. In
    // between it faces the target and rarely (1 in 112) uses a skill.
    if (r < 320) {
        StepAwayFrom(t, 6);
        return 1;
    }
    if (r > 512) {
        const CGamePoint tc = AiCell(t);
        GiveOrder(1, tc.x, tc.y, 6, 1, 0);
        return 1;
    }
    if (CanUseSkillNow(-1) && plat::Rand() % 112 == 5) UseSkillOnTarget(t);
    FaceTo({t->m_X, t->m_Y}, {m_X, m_Y});
    return 1;
}

int CAiRole::CastPeriodically() {
    const int32_t kind = AiKind();
    // Kinds 30 and 31 only. They return 1 even when they cannot cast, so nothing else runs that
    // tick.
    if (kind != 30 && kind != 31) return 0;
    if (!CanUseSkillNow(-1)) return 1;
    // Column 6 of the level gives the period in units of 56 ticks. A period of 0 casts whenever a
    // skill is free.
    const int32_t period = LevelHas(6) ? LevelInt(6) : 0;
    if (period > 0 && !Every(static_cast<uint32_t>(period) * 56, 0)) return 1;
    const CSkillDef* s = SelectSkill(-1) >= 0 ? GetCurrentSkill() : nullptr;
    if (!s) return 1;
    // Kind 31 casts on its target or, without one, looks for one; kind 30 casts one cell ahead.
    if (kind == 31) {
        if (CGameObj* t = GetTargetRole())
            GiveOrder(9, s->id, static_cast<int32_t>(t->m_Handle), 0, 1, 0);
        else if (CRole* r = FindFirstRoleNear(0, 35))
            SetTarget(r, 1);
    } else {
        CGamePoint p{m_X, m_Y};
        MoveDir8(p, GetFacing8(), kAhead);
        GiveOrder(10, s->id, p.x, p.y, 1, 0);
    }
    return 1;
}

int CAiRole::CollectAndCast() {
    if (AiKind() != 20) return 0;
    CRole* t = AsRole(GetTargetRole());
    if (!t) return 0;
    if (m_Motion != kMotionStand || m_pBoundMagic) return 1;
    if (m_KeepAway) {
        m_KeepAway = 0;
        m_CollectHandle = -1;
    }
    if (m_CollectHandle == -1) {
        // 3 in 28 ticks look for a ground object within 640 pixels. v == 11 walks toward a target
        // over 9 cells away. Under 7 cells the role backs off 9 cells; otherwise it uses a skill
        // now and then.
        const int32_t v = plat::Rand() % 28;
        if (v < 3)
            if (CGameObj* o = FindFirstGroundObjNear(m_X, m_Y, 640)) m_CollectHandle = static_cast<int32_t>(o->m_Handle);
        const CGamePoint tc = AiCell(t);
        const int32_t d = Euclid(tc, AiCell(this));
        if (d > 9 && v == 11) {
            GiveOrder(1, tc.x, tc.y, 8, 1, 0);
        } else if (d < 7) {
            StepAwayFrom(t, 9);
        } else if (CanUseSkillNow(-1) && Every(static_cast<uint32_t>(d * 9), 3)) {
            UseSkillOnTarget(t);
        }
        return 1;
    }
    CGameObj* prop = GetPropByHandle(static_cast<ObjHandle>(m_CollectHandle));
    // A vanished prop is replaced by the nearest ground object, or by -1 when there is none.
    if (!prop) {
        CGameObj* o = FindFirstGroundObjNear(m_X, m_Y, 640);
        m_CollectHandle = o ? static_cast<int32_t>(o->m_Handle) : -1;
        return 1;
    }
    // Beyond 64 pixels the role walks to the prop; within them it casts a group 6 skill at it.
    if (ObjectDistance(this, prop) > 64) {
        const CGamePoint pc = AiCell(prop);
        GiveOrder(2, pc.x, pc.y, 0, 1, 0);
        return 1;
    }
    if (SelectSkill(6) >= 0)
        if (const CSkillDef* s = GetCurrentSkill()) GiveOrder(10, s->id, prop->m_X, prop->m_Y, 1, 0);
    return 1;
}

int CRole::StepAwayFrom(CGameObj* target, int32_t cells) {
    if (!target || !IsIdle() || m_Motion != kMotionStand) return 0;
    const CGamePoint p = StepAwayToRange(AiCell(target), AiCell(this), cells, 0);
    if (!GiveOrder(1, p.x, p.y, 0, 1, 0)) return 0;
    // The target is dropped only when the walk order was taken. AI roles are then marked as
    // keeping away.
    ClearTarget();
    if (auto* ai = dynamic_cast<CAiRole*>(this)) ai->m_KeepAway = 1;
    return 1;
}

// ---------------------------------------------------------------- the tick

namespace ai_role {

// Idle modes 1-3 in motion 1 (rest countdown, wander, patrol, follow).
void IdleMove(CAiRole* self, CObjDesc11* rec) {
    // m_WanderCount is the rest countdown. Level 4 parks the role for 10000 ticks.
    if (rec->m_WanderCount > 0) {
        --rec->m_WanderCount;
        return;
    }
    if (rec->m_MoveLevel == 4) {
        rec->m_WanderCount = 10000;
        return;
    }
    // Level L rests Rand() % (L*200+10), so level 1 rests 0 to 209 ticks.
    if (rec->m_MoveLevel != 0) rec->m_WanderCount = plat::Rand() % (rec->m_MoveLevel * 200 + 10);
    const CGamePoint own = AiCell(self);
    switch (rec->m_Logic) {
    case 1: {
        // Wandering picks a cell -5 to +4 from the current one on each axis, clamped into the
        // record's box when it has one.
        CGamePoint p{own.x + plat::Rand() % 10 - 5, 0};
        p.y = own.y + plat::Rand() % 10 - 5;
        if (auto* box = dynamic_cast<CObjDesc13*>(rec)) {
            p.x = std::clamp(p.x, box->m_RectX, box->m_RectX + std::max(box->m_RectW, 0));
            p.y = std::clamp(p.y, box->m_RectY, box->m_RectY + std::max(box->m_RectH, 0));
        }
        self->GiveOrder(1, p.x, p.y, 0, 1, 0);
        break;
    }
    case 2: {
        auto* path = dynamic_cast<CObjDesc14*>(rec);
        if (!path || path->m_Path.empty()) break;
        const int32_t n = static_cast<int32_t>(path->m_Path.size());
        // An out-of-range index restarts the patrol at its first point. The index then cycles.
        if (path->m_PathIndex < 0 || path->m_PathIndex >= n) path->m_PathIndex = 0;
        const CObjDesc14::Point pt = path->m_Path[static_cast<size_t>(path->m_PathIndex)];
        self->GiveOrder(1, pt.x, pt.y, 0, 1, 0);
        path->m_PathIndex = (path->m_PathIndex + 1) % n;
        break;
    }
    case 3: {
        auto* f = dynamic_cast<CObjDesc15*>(rec);
        if (!f) break;
        // m_A is the followed role's handle and m_D the square it must stay within.
        if (f->m_A) {
            CRole* t = RoleOf(static_cast<ObjHandle>(f->m_A));
            if (!t) {
                // A lost named leader parks the role at level 4; an unnamed one is simply
                // forgotten.
                if (!self->m_FollowName.empty())
                    rec->m_MoveLevel = 4;
                else
                    f->m_A = 0;
            } else if (AreRolesHostile(self, t)) {
                f->m_A = 0;
            } else if (!IsInSquare(own, AiCell(t), f->m_D)) {
                const CGamePoint tc = AiCell(t);
                // Order 2 is used when m_S is set and the role is in the player camp range, else
                // order 1.
                self->GiveOrder(f->m_S && self->IsPlayerCampRange() ? 2 : 1, tc.x, tc.y, f->m_D, 1, 0);
            }
        } else if (self->m_FollowName.empty()) {
            // Without a name, the found role is adopted and followed after a 100-tick rest.
            if (CRole* p = self->FindFirstRoleNear(3, 6)) {
                f->m_A = static_cast<int32_t>(p->m_Handle);
                rec->m_WanderCount = 100;
            }
        } else {
            CGameObj* o = g_CurObjMng ? g_CurObjMng->GetRoleByName(self->m_FollowName.c_str()) : nullptr;
            if (o)
                f->m_A = static_cast<int32_t>(o->m_Handle);
            else
                rec->m_MoveLevel = 4;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace ai_role

int CAiRole::Think() {
    // 2: a scene in a reset.
    if (g_CurScene && g_CurScene->GetState() != 0) {
        // State 1 targets, faces and attacks while the reset counter is under 5. State 2 uses a
        // skill ahead while it is under 2. No other thinking runs.
        const int state = g_CurScene->GetState();
        if (state == 1) {
            if (CRole* r = FindFirstRoleNear(0, 20)) {
                SetTarget(r, 1);
                if (!HasState(kStateAlerted)) SetState(kStateAlerted, 1, 0, nullptr);
                FaceTo({r->m_X, r->m_Y}, {m_X, m_Y});
            }
            if (g_CurScene->m_ResetCounter < 5) UseSkillOnTarget(AsRole(GetTargetRole()));
        } else if (state == 2 && g_CurScene->m_ResetCounter < 2) {
            UseSkillAhead();
        }
        return 0;
    }
    // 3: who does not think.
    if (m_Kind == 60 || IsClientOwnRole()) return 0;
    if (m_Speed == 0 && !IsCampMonster(m_Camp)) return 0;
    if (!CanKeepMoving()) return 0;
    const CGamePoint own = AiCell(this);

    // 4: the leader.
    if (m_LeaderHandle && m_Motion == kMotionStand) {
        CRole* leader = RoleOf(m_LeaderHandle);
        if (!leader) {
            m_LeaderHandle = 0;
        } else if (leader->m_Camp < 10000 || leader->m_Camp > 60000) {
            // A follower acts only after more than 448 ticks without being within 4 cells of the
            // leader. It then takes the leader's target and walks to within 2 cells.
            const int32_t now = GetGameTickCount();
            const CGamePoint lc = AiCell(leader);
            if (now - m_RegroupTick > kRegroupTicks) {
                SetTargetByHandle(leader->m_TargetHandle);
                if (!IsInSquare(own, lc, 2) && m_Motion == kMotionStand) GiveOrder(1, lc.x, lc.y, 2, 1, 0);
            }
            if (IsInSquare(own, lc, 4)) m_RegroupTick = now;
        } else {
            // Other leaders are followed closely. Beyond 12 cells when alerted, or 5 otherwise,
            // the follower gets order 16 and walks to half that.
            const int32_t r = HasState(kStateAlerted) ? 12 : 5;
            const CGamePoint lc = AiCell(leader);
            if (!IsInSquare(own, lc, r)) {
                GiveOrder(16, 0, 0, 0, 1, 0);
                GiveOrder(1, lc.x, lc.y, r / 2, 1, 0);
                if (CanKeepMoving()) return 1;
            }
        }
    }

    // 5: fleeing.
    if (HasState(kStateFleeing)) {
        if (m_Motion != kMotionStand) return 1;
        // Threats within sight - 2 are fled with range sight / 3 + 1, so sight 9 flees threats
        // within 7 cells with range 4.
        const int32_t sight = Sight();
        CRole* threat = FindFirstRoleNear(0, sight - 2);
        const int32_t range = sight / 3 + 1;
        if (!threat) {
            const CGamePoint p = FindOpenDirPoint(own, range);
            if (p.x >= 0) GiveOrder(2, p.x, p.y, 2, 1, 0);
            SetState(kStateFleeing, 0, 0, nullptr);
            return 1;
        }
        const CGamePoint p = StepAwayToRange(AiCell(threat), own, range, 0);
        if (GiveOrder(2, p.x, p.y, 2, 1, 0)) {
            if (plat::Rand() % 2 == 0) SetState(kStateAlerted, 0, 0, nullptr);
            return 1;
        }
        SetState(kStateFleeing, 0, 0, nullptr);
        return 1;
    }

    // 6: a pending talk.
    if (Every(40, 1) && m_PendingTalk) {
        // A follower of the role to talk to stands near: go and talk to it.
        if (FindFirstRoleNear(2, 10)) GiveOrder(19, static_cast<int32_t>(m_PendingTalk), 0, 0, 1, 0);
        m_PendingTalk = 0;
    }

    // 7.
    if (UpdateLeash()) return 1;
    if (CastPeriodically()) return 1;

    // 8: not alerted.
    auto* rec = dynamic_cast<CObjDesc11*>(m_pDesc);
    const int32_t mode = rec ? rec->m_Logic : 0;
    if (!HasState(kStateAlerted)) {
        // Reactions 0 to 4 look every 14, 28, 18, 56 or 84 ticks; higher reactions look every 112.
        static const uint32_t kLook[5] = {14, 28, 18, 56, 84};
        const int32_t reaction = Reaction();
        if (Every(reaction < 5 ? kLook[reaction] : 112, 1)) AcquireTarget();
        if (m_RoleBits & kRoleBitStand) return 1;
        if (!m_LeaderHandle && !m_BoundRole && rec) {
            if (mode == 0) {
                // The record's two words name two items of column 12.
                auto* rec12 = dynamic_cast<CObjDesc12*>(rec);
                const int32_t a = rec12 ? ActionAnimItem(m_pModelRow, rec12->m_PatrolX) : kTxtEmptyInt;
                const int32_t b = rec12 ? ActionAnimItem(m_pModelRow, rec12->m_PatrolY) : kTxtEmptyInt;
                const int32_t facing = rec12 ? rec12->m_Dir : m_Facing;
                const CAnimPlayer* p = GetCurrentAnim();
                // Once animation b, offset by the facing, has played out, animation a starts.
                if (a != kTxtEmptyInt && b != kTxtEmptyInt && p && p->IsAtEnd() &&
                    GetCurrentAnimIndex() == b + facing) {
                    SetAnimIndex(a + facing);
                    return 1;
                }
            } else if (mode >= 1 && mode <= 3 && m_Motion == kMotionStand) {
                IdleMove(this, rec);
            }
        } else if (!m_LeaderHandle && m_BoundRole && (mode != 0 || (ModelHas(kBoundCol) && ModelInt(kBoundCol) != 0))) {
            // A vanished bound role ends the binding through override 7. With m_StayFlag the role
            // stops or faces the bound role.
            CRole* bound = RoleOf(m_BoundRole);
            if (!bound)
                SetOverride(7, 0, -1);
            else if (m_StayFlag && m_Motion != kMotionStand)
                SetMotion(kMotionStand, 0, 0, 0);
            else if (m_StayFlag)
                FaceTo({bound->m_X, bound->m_Y}, {m_X, m_Y});
            return 1;
        }
        // Still unalerted: nothing to fight.
        if (!HasState(kStateAlerted)) return 1;
    }

    // 9: alerted.
    if ((IsCampMonster(m_Camp) && m_HoldWord == 1) || m_pBoundMagic) return 0;

    // 10.
    CRole* target = AsRole(GetTargetRole());
    if (!target) {
        // Without a target, an idle standing role has a 2 in 56 chance a tick to use a skill and
        // look again. After 224 such ticks it drops its alert.
        if (IsIdle() && m_Motion == kMotionStand && !m_pBoundMagic && plat::Rand() % 56 < 2) {
            UseSkillOnTarget(nullptr);
            AcquireTarget();
        }
        if (++m_LostTargetTicks > 224) SetState(kStateAlerted, 0, 0, nullptr);
        target = AsRole(GetTargetRole());
    } else {
        m_LostTargetTicks = 0;
    }

    // 11, 12: a collector; a group decides for its members.
    if (CollectAndCast()) return 1;
    // Members of a group with more than one member hand their target to the group and stop here.
    if (m_pGroup && m_pGroup->GetMemberCount() > 1) {
        if (!m_pGroup->m_Target && target) m_pGroup->m_Target = target->m_Handle;
        return 0;
    }

    // 13, 14.
    DodgeTarget();
    if (target) {
        if (Every(112, 1)) {
            AcquireTarget();
        } else if (Every(112, 100) && !IsPlayerCampRange() && rec && rec->m_Nested[2] > 0) {
            // Every 112 ticks, a role outside the player camp range that has left its box walks to
            // the box centre and drops its target. The box comes from m_Nested, with a positive
            // width.
            const CGameRect box{rec->m_Nested[0], rec->m_Nested[1], rec->m_Nested[2], rec->m_Nested[3]};
            if (own.x < box.x || own.x > box.x + box.width || own.y < box.y || own.y > box.y + box.height) {
                GiveOrder(1, box.x + box.width / 2, box.y + box.height / 2, 0, 1, 0);
                ClearTarget();
            }
        }
        target = AsRole(GetTargetRole());
    }

    // 15: nothing to fight with.
    const bool hasSkills = m_pSkillRow && m_pSkillRow->HasValue(1) && m_pSkillRow->GetInt(1) > 0;
    if (!hasSkills) {
        if (IsUntargetable()) return 0;
        if (target) StepAwayFrom(target, 8);
        return 1;
    }

    // 16, 17.
    if (KeepDistance()) return 0;
    // A moving role outside the player camp range with m_StayFlag is stopped every 6th tick.
    if (!IsPlayerCampRange() && m_StayFlag) {
        if (!IsIdle() && m_Motion != kMotionStand) {
            if (++m_StayCounter % 6 == 0) {
                CancelQueuedOrder();
                SetMotion(kMotionStand, 0, 0, 0);
            }
        } else {
            m_StayCounter = 0;
        }
    }

    // 18.
    if (!target) return 1;
    const CGamePoint tc = AiCell(target);
    const int32_t d = std::abs(tc.x - own.x) + std::abs(tc.y - own.y);
    // Every 300 ticks, a target 3 sights or more away (Manhattan cells) is dropped. Otherwise,
    // every 30 ticks, a same-camp target, or any target while dodging, is dropped.
    if (Every(300, 10)) {
        if (d >= 3 * Sight()) {
            ClearTarget();
            CancelQueuedOrder();
            return 1;
        }
        if (ModelHas(kMoveClassCol) && ModelInt(kMoveClassCol) == 4)
            if (CRole* r = FindFirstRoleNear(0, 2)) SetTarget(r, 1);
    } else if (Every(30, 10) && (target->m_Camp == m_Camp || HasState(kStateDodging))) {
        ClearTarget();
        CancelQueuedOrder();
        return 1;
    }

    // 19, 20.
    const bool mayAttack = CanUseSkillNow(-1) != 0;
    if (mayAttack) {
        // A negative delay rolls a new one; otherwise it counts down. The attack below waits until
        // it is negative.
        if (m_AttackDelay < 0)
            RollAttackDelay();
        else
            --m_AttackDelay;
    }
    if (m_RoleBits & kRoleBitBlocked) {
        m_RoleBits &= ~static_cast<uint32_t>(kRoleBitBlocked);
        ClearTarget();
        CancelQueuedOrder();
        return 1;
    }

    // 21: the attack.
    target = AsRole(GetTargetRole());
    if (!target || !IsIdle() || m_Motion != kMotionStand || !mayAttack) return 1;
    if (m_SkillGroup < 0) SelectSkill(-1);
    const CSkillDef* s = GetCurrentSkill();
    if (!s) {
        if (!IsUntargetable()) StepAwayFrom(target, 8);
        return 1;
    }
    const int32_t r = GetSkillRangeCells(s->id);
    const CGamePoint goal = AiCell(target);
    // On tick 2 of every 50 the role only repositions. It steps back when the target is inside r -
    // 2 cells and r - d - 2 exceeds 1; r 8 and d 3 give 3.
    if (m_TickCount % 50 == 2) {
        if (IsInSquare(goal, own, r - 2) && r - d - 2 > 1) StepBackForSkill(goal, s->id);
        return 1;
    }
    if (m_AttackDelay >= 0) return 1;
    // A ranged skill in reach without a clear cell line first walks to within 2 cells.
    if (r > 1 && d <= r && !IsWalkClassRestricted() && !target->IsWalkClassRestricted() &&
        !IsCellLineClear(own, goal, 3)) {
        GiveOrder(1, goal.x, goal.y, 2, 1, 0);
        return 1;
    }
    m_KeepAway = 0;
    GiveOrder(11, s->id, static_cast<int32_t>(target->m_Handle), 0, 1, 0);
    ClearCurrentSkill();
    return 1;
}
