// Orders: every command that moves a role or makes it act. GiveOrder runs a
// preparation part for every code (it runs even when the role cannot move
// now) and a motion part while the role stands or walks in posture 0.
// Long orders stay the current order and ProcessOrder carries them out
// once per tick; a dodge, guard or point skill that cannot start is queued
// and retried for half a second.
//
// Fields of a skill definition read here:
//   use kind                    kind (column 2)
//   approach range in cells     rangeCells
//   minimum distance            distance2 (column 12; 0 and 65535 none)
//   cast time                   the group's "Skill.gop" time in ms
//   release flag                releaseFlag
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/txt_table.h"
#include "platform/random.h"
#include "roles/items/drops.h"
#include "roles/items/prop_rec.h"
#include "roles/magic/attached_magic.h"
#include "roles/magic/magic.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "world/buildings/bld.h"
#include "world/buildings/bld_mdl.h"
#include "world/map/grid_search.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_mng.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/proximity.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/sky/game_clock.h"
#include "world/things/anim_map_obj.h"
#include "world/things/map_prop.h"

namespace role_orders {

// An order 9, 10 or 11 whose skill argument is at or above this names a record item instead: 10003
// reads item 3.
constexpr int32_t kItemSkillBase = 10000;
// ProcessOrder raises the queued order's age once per tick and cancels the order once its age
// passes this.
constexpr int32_t kQueueTicks = 14;     // half a second, raised first
// Order 22 picks up every ground prop within this many pixels, which is three 64-pixel cells.
constexpr int32_t kPickUpReach = 192;
// Run as the action text of a building use order when the building has no script of its own.
constexpr char kNoWay[] = "Can`t go there!";
// Action text of a talk order, filled with the other role's picture name.
constexpr char kTalk[] = "talk %s";

// Pixels to cells at 64 per cell, so (130, 70) is cell (2, 1).
CGamePoint CellOf(const CGameObj* o) { return {o->m_X / 64, o->m_Y / 64}; }

// Straight-line distance, truncated: (0,0) to (3,4) gives 5, and (0,0) to (1,1) gives 1.
int32_t CellDistance(const CGamePoint& a, const CGamePoint& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

// A missing definition and the 65535 mark both give 0.
int32_t MinDistance(const CSkillDef* def) {
    return def && def->distance2 != 65535 ? def->distance2 : 0;
}

// Negative ids return null without reading the table.
const CSkillDef* SkillAt(int32_t id) { return id >= 0 ? g_SkillTable.GetAt(id) : nullptr; }

} // namespace role_orders

using namespace role_orders;

// ---------------------------------------------------------------- orders

int CRole::IsClientOwnRole() const { return g_CurScene && g_CurScene->FindTrackerByRole(m_Handle) ? 1 : 0; }

// Stores the command and its three arguments before any check can refuse them. It returns 1 only
// when the motion part is reached. It returns 0 without a scene, during a special animation, while
// held, for an item the record lacks, for a bad facing, when the role is not standing or walking,
// and when the skill checks of orders 9 to 11 fail.
int CRole::GiveOrder(int32_t code, int32_t a, int32_t b, int32_t c, int clearCurrent, int queue) {
    m_LastCommand = code;
    m_LastOrder[0] = static_cast<uint32_t>(a);
    m_LastOrder[1] = static_cast<uint32_t>(b);
    m_LastOrder[2] = static_cast<uint32_t>(c);
    if (!g_CurScene) return 0;
    // Order 26 ends the special animation here, before the test below would refuse it.
    if (code == 26) {
        EndSpecialAction();
        // Frees a held role before the hold refuses every order below.
        ReleaseIfHolding();
    }
    if (m_SpecialAnimActive || m_Posture == kPostureHeld) return 0;
    // A queueing call first drops the old queued order; orders 16 and 17 may queue themselves
    // again.
    if (queue) CancelQueuedOrder();

    // Preparation: runs whether or not the role can move now.
    switch (code) {
    case 1:
    case 2:
        // A mounted role refuses walk and run orders outright.
        if (HasMount()) return 0;
        break;
    case 9:
    case 10:
    case 11: {
        CRoleData* record = GetRecord();
        const PropRec* item = nullptr;
        // An item is looked up only with a record; without one, a value at or above the base stays
        // a plain skill id.
        if (record && a >= kItemSkillBase) {
            // From the client: an item the record does not hold is refused
            // before anything changes.
            item = record->GetItem(a - kItemSkillBase);
            if (!item || !item->m_pModelRow) return 0;
        }
        // Orders 9 and 10 set the guard state to 0; the chase order 11 leaves it as it is.
        if (code != 11) SetState(kStateGuard, 0, 0, nullptr);
        // -1 marks no item skill, and CanUseSkillNow below is then given the plain skill id
        // instead of -1.
        m_ItemSkill = -1;
        if (item) {
            m_ItemSkill = a - kItemSkillBase;
            // From here the skill id is column 10 of the item's model row.
            a = item->m_pModelRow->GetInt(10);
            // The reach is this role's while it uses the item; the shared
            // definition and every other role keep theirs.
            const int cls = record->GetClassIndex();
            m_ItemSkillId = a;
            // The reach depends on the record's class index: 320 for class 4, 304 for class 3, and
            // 224 for the rest.
            m_ItemSkillReach = cls == 4 ? 320 : cls == 3 ? 304 : 224;
        }
        // A skill whose group casts for longer than one second stops the role and removes its
        // bound magic first.
        if (const CSkillDef* def = GetKnownSkill(a)) {
            const CSkillGopDef* gop = g_SkillGopTable.GetAt(def->group);
            if (gop && gop->timeMs > 1000) {
                SetMotion(kMotionStand, 1, 0, 0);
                if (m_pBoundMagic) m_pBoundMagic->Remove();
            }
        }
        break;
    }
    case 13:
        SetState(kStateAlerted, a, 0, nullptr);
        m_StanceOpen = 0;
        break;
    case 14:
        // From packet 240: any 32-bit value; the facing indexes animations.
        if (a < 0 || a >= (m_DirCount > 0 ? m_DirCount : 8)) return 0;
        // The facing changes only while the role stands unmounted, but the order still goes on to
        // the motion part.
        if (m_Motion == kMotionStand && !HasMount()) SetDirection(a);
        break;
    case 15:
        ReleaseBoundMagic();
        break;
    case 16:
        // Only starting a guard (a nonzero) waits for CanRun and may be queued; ending it (a == 0)
        // always applies.
        if (!CanRun() && a != 0) {
            if (queue) QueueOrder(code, a, b, c);
            break;
        }
        if (CGameObj* t = GetTargetRole()) FaceTo({t->m_X, t->m_Y}, {m_X, m_Y});
        SetState(kStateGuard, a, 0, nullptr);
        // A guard that started drops its queued copy so ProcessOrder stops retrying it.
        CancelQueuedOrder();
        break;
    case 18:
        SetTargetByHandle(static_cast<ObjHandle>(a));
        break;
    default:
        break;
    }

    // The motion part.
    if (!((m_Motion < 6 || m_Motion == kMotionWalk) && IsPosture(kPostureNone))) return 0;
    // clearCurrent drops the long order before the new one replaces it.
    if (clearCurrent) ClearCurrentOrder();
    switch (code) {
    case 1:
    case 2:
        // A walk needs a mobile role that stands or walks; when MoveBySkill uses a movement skill,
        // that replaces the walk.
        if (!IsMobile() || (m_Motion != kMotionStand && m_Motion != kMotionWalk) || MoveBySkill(a, b, c)) break;
        // Order 2 turns running on; order 1 keeps the role's running flag as it is.
        if (code == 2) SetFlag(kRoleBitRunning, 1);
        // For roles that are neither kind 60 nor tracked by the scene, the distance past the stop
        // range picks the pace. Ten cells away with c = 5 leaves 5, which is under 6, so the role
        // walks.
        if (m_Kind != 60 && !IsClientOwnRole()) {
            if (CellDistance(GetCell(), {a, b}) - c < 6)
                SetFlag(kRoleBitRunning, 0);
            else if (IsPlayerCampRange() || HasState(kStateAlerted))
                SetFlag(kRoleBitRunning, 1);
        }
        // c goes on to the walk as its stop range in cells.
        SetMotion(kMotionWalk, a, b, c);
        break;
    case 3: SetFlag(kRoleBitRunning, a); break;
    case 5: SetMotion(kMotionPushed, a, b, c); break;
    case 6: SetMotion(kMotionHitReaction, a, b, c); break;
    case 7: SetMotion(kMotionReturn, a, b, c); break;
    case 8: SetMotion(kMotionJump, a, b, c); break;
    case 12: SetMotion(kMotionPlayOnce, a, b, c); break;
    case 25: SetMotion(kMotionCircle, a, b, c); break;
    case 9:
    case 10:
    case 11: {
        const CSkillDef* def = GetKnownSkill(a);
        // Skill orders go on only when the known skill has kind 7 or column 2 of the model row is
        // positive.
        if (!((def && def->kind == 7) || !g_CurScene || (m_pModelRow && m_pModelRow->GetInt(2) > 0))) return 0;
        if (!HasState(kStateAlerted)) SetState(kStateAlerted, 1, 0, nullptr);
        // Item skills pass -1 so the check does not run on the item's skill id.
        if (!CanUseSkillNow(m_ItemSkill != -1 ? -1 : a)) return 0;
        // Repeating the current order does nothing, so a retry from ProcessOrder does not restart
        // it.
        if (IsCurrentOrder(code, a, b, c)) return 0;
        SetCurrentOrder(code, a, b, c);
        // Orders 9 and 10 act at once and clear themselves. Order 11 stays current for
        // ChaseForSkill.
        if (code == 9) {
            // If b does not resolve to a role, nothing is used, but the order is still cleared.
            if (GetRoleByHandle(static_cast<ObjHandle>(b))) {
                SetMotion(kMotionStand, 0, 0, 0);
                UseSkill(a, nullptr, static_cast<ObjHandle>(b));
            }
            ClearCurrentOrder();
        } else if (code == 10) {
            SetMotion(kMotionStand, 0, 0, 0);
            // b and c are a pixel point; AttackOrMove passes cell * 64 + 32, the centre of the
            // cell.
            const CGamePoint p{b, c};
            UseSkill(a, &p, 0);
            ClearCurrentOrder();
        }
        break;
    }
    case 17:
        // A dodge that starts clears the queue; one that fails is queued, when asked, for
        // ProcessOrder to retry.
        if (TryDodge())
            CancelQueuedOrder();
        else if (queue)
            QueueOrder(code, a, b, c);
        break;
    case 19:
    case 20:
    case 21:
    case 23:
    case 24:
        // An identical long order is ignored so that it keeps its progress.
        if (IsCurrentOrder(code, a, b, c)) return 0;
        if (code == 19)
            if (CRole* other = RoleOf(static_cast<ObjHandle>(a))) other->SetOverride(7, static_cast<int32_t>(m_Handle), 100);
        SetCurrentOrder(code, a, b, c);
        break;
    case 22: {
        // Props are collected first so the pickups do not run in the middle of the
        // FindFirst/FindNext walk.
        std::vector<CMapProp*> props;
        for (CGameObj* o = FindFirstGroundObjNear(m_X, m_Y, kPickUpReach); o; o = FindNextGroundObjNear())
            if (auto* p = dynamic_cast<CMapProp*>(o)) props.push_back(p);
        for (CMapProp* p : props) PickUpProp(p, this);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Runs once per tick. It stands a role whose speed is 0, retries a queued 17, 16 or 10 order and
// ages it, then chases for order 11 every tick. Any other long order is carried on only once the
// current step is done.
void CRole::ProcessOrder() {
    if (m_Speed == 0 && m_Motion != kMotionStand) SetMotion(kMotionStand, 0, 0, 0);

    // Retries go through GiveOrder with clearCurrent 1 and queue 0, so a retry neither queues
    // itself again nor cancels the queue at its start.
    const int32_t q = m_QueuedOrder[0];
    if ((q == 17 || q == 16 || q == 10) && !IsCurrentOrder(q, m_QueuedOrder[1], m_QueuedOrder[2], m_QueuedOrder[3])) {
        // The order is copied first, because GiveOrder can cancel or overwrite the queued order
        // while it runs.
        const int32_t order[4] = {m_QueuedOrder[0], m_QueuedOrder[1], m_QueuedOrder[2], m_QueuedOrder[3]};
        GiveOrder(order[0], order[1], order[2], order[3], 1, 0);
    }
    if (m_QueuedOrder[0] != -1 && ++m_QueuedOrderAge > kQueueTicks) CancelQueuedOrder();

    if (HasNoOrder()) return;
    if (m_CurrentOrder[0] == 11) {
        ChaseForSkill();
        return;
    }
    if (!IsStepDone()) return;
    CarryOutLongOrder();
}

// Order 11 carries a skill id and a target handle. The order is dropped when the skill cannot be
// used or is unknown, or when the target is gone or is the role itself.
void CRole::ChaseForSkill() {
    const int32_t skill = m_CurrentOrder[1];
    const ObjHandle h = static_cast<ObjHandle>(m_CurrentOrder[2]);
    CGameObj* target = g_CurHandleTable ? g_CurHandleTable->Resolve(h) : nullptr;
    if (!CanUseSkillNow(skill) || !GetKnownSkill(skill) || !target || target == this) {
        ClearCurrentOrder();
        return;
    }
    const int32_t d = ObjectDistance(this, target);
    // Kinds 10 to 20 are buildings: for them reach means standing next to the building, not the
    // skill's range.
    const bool bld = target->m_Kind >= 10 && target->m_Kind <= 20;
    const bool inReach = bld ? IsNextToBld(this, h) != 0 : IsInSkillReach(skill, d) != 0;
    if (inReach) {
        // In reach but in a posture, the role waits and the order stays.
        if (IsPosture(kPostureNone)) {
            SetMotion(kMotionStand, 0, 0, 0);
            UseSkill(skill, nullptr, h);
            ClearCurrentOrder();
        }
        return;
    }
    const CGamePoint goal = CellOf(target);
    // No new walk while a step runs or while it already walks to the target's cell.
    if (!IsStepDone() || (m_Motion == kMotionWalk && m_MotionP1 == goal.x && m_MotionP2 == goal.y)) return;
    // A role that cannot keep moving is marked blocked and gives the order up.
    if (!CanKeepMoving()) {
        SetFlag(kRoleBitBlocked, 1);
        ClearCurrentOrder();
        return;
    }
    const CSkillDef* def = SkillAt(skill);
    // r is the skill's approach range in cells; a missing definition gives 1.
    const int32_t r = def ? SkillBaseCells(def) : 1;
    const int32_t m = MinDistance(def);
    // Farther than the minimum distance, the role approaches; otherwise it steps back.
    if (m < d) {
        // The stop range is half the approach range, so r = 5 stops 2 cells short. A blocked line
        // (r > 2) sets it to 2 instead.
        int32_t range = r / 2;
        if (r > 2) {
            // The line as far as R cells toward the target (or the target's
            // cell when it is nearer).
            const CGamePoint from = GetCell();
            const int32_t len = CellDistance(from, goal);
            CGamePoint to = goal;
            // Example: from (0,0) to a goal at (10,0) with r = 4, the fraction 0.4 gives the point
            // four cells out.
            if (len > r) to = PointAlongLine(from, goal, static_cast<float>(r) / static_cast<float>(len));
            if (!IsCellLineClear(from, to, 3)) range = 2;
        }
        // clearCurrent 0 keeps order 11 current while the walk runs.
        GiveOrder(1, goal.x, goal.y, range, 0, 0);
    } else {
        StepBackForSkill(goal, skill);
    }
}

// Each case sets the target cell t. It either ends the order through stop or fills text. Text runs
// as actions and ends the order; otherwise the role walks on toward t.
void CRole::CarryOutLongOrder() {
    const int32_t code = m_CurrentOrder[0];
    const int32_t a = m_CurrentOrder[1], b = m_CurrentOrder[2], c = m_CurrentOrder[3];
    CGamePoint t{0, 0};
    int32_t range = 0;
    std::string text;
    const CGamePoint own = GetCell();
    auto stop = [this] {
        SetMotion(kMotionStand, 0, 0, 0);
        ClearCurrentOrder();
    };

    switch (code) {
    case 19: {
        CRole* other = RoleOf(static_cast<ObjHandle>(a));
        // Only a scripted role can be talked to.
        if (!other || !other->m_Scripted) return stop();
        t = CellOf(other);
        // Farther than 2 cells, the role walks on toward the other role.
        if (!IsInSquare(own, t, 2)) break;
        // A kind-60 role talks only to a hostile role, or when the near search finds no role but
        // the other one.
        bool talk = m_Kind != 60;
        if (!talk) {
            talk = AreRolesHostile(this, other);
            if (!talk) {
                talk = true;
                for (CRole* r = FindFirstRoleNear(0, 8); r; r = FindNextRoleNear())
                    if (r != other) {
                        talk = false;
                        break;
                    }
            }
        }
        if (!talk) {
            stop();
            // The notice is row 125, column 1 of the text table; a missing cell shows as empty.
            const char* notice = g_TextTable.GetCell(125, 1);
            if (g_WorldHooks.showNotice) g_WorldHooks.showNotice(notice ? notice : "");
            return;
        }
        char line[300];
        const char* pic = other->GetPictureName();
        // snprintf truncates the line to 300 bytes.
        std::snprintf(line, sizeof line, kTalk, pic ? pic : "");
        text = line;
        break;
    }
    case 20: {
        auto* bld = dynamic_cast<CBld*>(g_CurHandleTable ? g_CurHandleTable->Resolve(static_cast<ObjHandle>(c)) : nullptr);
        if (!bld) return stop();
        const CBldPart* part = bld->GetPart();
        // A building part with a line offset is walked to at the ordered cell (a, b); any other
        // building at its own cell.
        t = part && (part->m_LineDx != 0 || part->m_LineDy != 0) ? CGamePoint{a, b} : CellOf(bld);
        if (!IsBldAdjacent(own, static_cast<ObjHandle>(c))) break;
        auto* mech = dynamic_cast<CMechBld*>(bld);
        // Busy buildings, mechanisms already in state 5 and non-mechanism buildings end the order
        // unused.
        if (bld->m_Busy || (mech && mech->m_State == 5) || !bld->IsMech()) return stop();
        const char* script = bld->GetScriptText();
        if (!script || !*script) {
            text = kNoWay;
        } else if (mech && mech->ShowUseText(0)) {
            return stop();
        } else {
            // The mechanism goes to state 5 before its script runs, so a second use order stops at
            // the check above.
            if (mech) mech->SetState(5, 0);
            text = script;
        }
        break;
    }
    case 21: {
        CGameObj* prop = GetPropByHandle(static_cast<ObjHandle>(a));
        if (!prop) return stop();
        t = CellOf(prop);
        // Within one cell the prop is picked up; otherwise the role walks up to a stop range of 1.
        if (IsInSquare(own, t, 1)) {
            if (auto* p = dynamic_cast<CMapProp*>(prop)) PickUpProp(p, this);
            return stop();
        }
        range = 1;
        break;
    }
    case 23: {
        auto* bld = dynamic_cast<CBld*>(g_CurHandleTable ? g_CurHandleTable->Resolve(static_cast<ObjHandle>(a)) : nullptr);
        if (!bld) return stop();
        t = CellOf(bld);
        // For building kinds 10 to 20 the part's origin offset is added to the cell.
        if (const CBldPart* part = bld->GetPart(); part && bld->m_Kind >= 10 && bld->m_Kind <= 20) {
            t.x += part->m_OriginX;
            t.y += part->m_OriginY;
        }
        if (IsNextToBld(this, static_cast<ObjHandle>(a))) {
            // Model ids 128 to 134 end the order on arrival; 135 and 136 also set the mechanism to
            // state 5.
            if (bld->m_ModelId >= 128 && bld->m_ModelId <= 134) return stop();
            if (bld->m_ModelId == 135 || bld->m_ModelId == 136) {
                if (auto* mech = dynamic_cast<CMechBld*>(bld)) mech->SetState(5, 0);
                return stop();
            }
        }
        break;
    }
    case 24: {
        CGameObj* obj = g_CurHandleTable ? g_CurHandleTable->Resolve(static_cast<ObjHandle>(a)) : nullptr;
        if (!obj) return stop();
        t = CellOf(obj);
        // Within 4 cells the order is done: without this end the role would
        // walk at the object's own cell, and be sent there again, for ever.
        if (IsInSquare(own, t, 4)) return stop();
        break;
    }
    default:
        return;
    }

    if (!text.empty()) {
        RunActions(text.c_str());
        return stop();
    }
    const uint32_t running = TestFlag(kRoleBitRunning) ? 1u : 0u;
    // The same walk target with an unchanged running flag is not ordered again; a change of the
    // running flag alone orders the walk again.
    if (m_Motion == kMotionWalk && m_MotionP1 == t.x && m_MotionP2 == t.y && running == m_RunningAtLastMotion) return;
    // clearCurrent 0 keeps the long order current during the walk.
    if (CanKeepMoving())
        GiveOrder(1, t.x, t.y, range, 0, 0);
    else
        stop();
}

void CRole::SetCurrentOrder(int32_t code, int32_t a, int32_t b, int32_t c) {
    // The old order is cleared through ClearCurrentOrder rather than just overwritten.
    ClearCurrentOrder();
    m_CurrentOrder[0] = code;
    m_CurrentOrder[1] = a;
    m_CurrentOrder[2] = b;
    m_CurrentOrder[3] = c;
}

// Overwrites any queued order; one order is held at a time.
void CRole::QueueOrder(int32_t code, int32_t a, int32_t b, int32_t c) {
    m_QueuedOrder[0] = code;
    m_QueuedOrder[1] = a;
    m_QueuedOrder[2] = b;
    m_QueuedOrder[3] = c;
}

// All four values must match.
int CRole::IsCurrentOrder(int32_t code, int32_t a, int32_t b, int32_t c) const {
    return m_CurrentOrder[0] == code && m_CurrentOrder[1] == a && m_CurrentOrder[2] == b && m_CurrentOrder[3] == c;
}

// -1 ends the special animation.
void CRole::EndSpecialAction() { PlaySpecialAnim(-1, 1); }

void CRole::ReleaseBoundMagic() {
    // A held skill lets go: its object runs the release list and ends at its
    // next tick.
    auto* m = dynamic_cast<CAttachedMagic*>(m_pBoundMagic);
    // Only a magic that is not removed and whose skill has a release flag is asked to detach.
    if (m && !m->m_Removed && m->GetSkill() && m->GetSkill()->releaseFlag) m->m_DetachRequest = 1;
}
