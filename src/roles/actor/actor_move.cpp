// The per-tick motion handlers: idle separation, pushes, knock-backs,
// walking along a path and the path search call.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "roles/actor/actor.h"
#include "roles/actor/actor_util.h"
#include "core/constants.h"
#include "core/txt_table.h"
#include "gfx/anim.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_mng.h"
#include "world/map/map_grid.h"
#include "world/map/path_search.h"
#include "world/objects/proximity.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

using namespace actor_util;

namespace {

CActor* ActorOf(CGameObj* obj) { return AsActor(obj); }

constexpr int32_t kFriendWaitTicks = 15;
constexpr int32_t kMaxFriendWaits = 3;
constexpr int32_t kPushClearance = 65;

// The body radius ObjectDistance takes for an object.
int32_t BodyRadius(const CGameObj* o) {
    // Non-roles, and every object while no body-radius hook is installed, count as radius 0.
    return o->IsRole() && g_WorldHooks.getBodyRadius ? g_WorldHooks.getBodyRadius(o) : 0;
}

} // namespace

// ---- idle separation and pushes

void CActor::IdleSeparation(bool second) {
    // A set 0x4000 flag turns separation off for this actor whatever its state.
    if (TestFlag(0x4000)) return;
    if (!IsMobile() && !HasState(106)) return;
    if (!IsPosture(0) && !IsTumbled() && !IsPosture(2)) return;
    // The reach is in pixels, at 64 per cell. It is 256 for a mobile actor and 128 for one that
    // only holds state 106.
    const int32_t reach = (IsMobile() ? 4 : 2) * 64;
    // Whether a body touches depends only on positions, occupants, handles
    // and radii, all counted by g_NearbyEpoch: Update's walk that found
    // none gives PostUpdate's answer while the count stands. (The walk
    // is kept, so the shared spiral's state is no part of the answer.)
    if (second && m_QuietEpoch == g_NearbyEpoch && m_QuietReach == reach && m_pQuietGrid == g_CurMapGrid &&
        m_pQuietTable == g_CurHandleTable)
        return;
    const int32_t ownRadius = BodyRadius(this);
    bool touched = false;
    for (CGameObj* o = m_NearRoles.First(m_X, m_Y, reach); o; o = m_NearRoles.Next()) {
        if (o == this) continue;
        CActor* other = ActorOf(o);
        if (!other) continue;
        // Every test is free of effects, so the one that turns most away
        // (the bodies do not touch) goes first. The distance is at least
        // the larger of |dx| and |dy| (exactly so while the square sum is
        // exact in a double), so most bodies are turned away without it.
        const int64_t far = std::max(std::llabs(int64_t(m_X) - other->m_X), std::llabs(int64_t(m_Y) - other->m_Y));
        // touch is the sum of both radii. With radii 40 and 40 and offsets (100, 30), the larger
        // offset 100 already reaches 80, so the pair is skipped without calling ObjectDistance.
        const int64_t touch = int64_t(ownRadius) + BodyRadius(other);
        // The ±2^24 bounds keep this shortcut to values where the double square sum stays exact.
        // Anything outside them falls through to the full distance test.
        if (far < (int64_t(1) << 24) && far >= touch && touch > -(int64_t(1) << 24)) continue;
        const int32_t d = ObjectDistance(this, other);
        if (d >= 0) continue;
        // From here on the answer reads more than the count covers.
        touched = true;
        // Only a standing (posture 0) other that is mobile or holds state 106 pushes this actor. A
        // body failing these tests has still marked the pass as touched.
        if (!other->IsPosture(0)) continue;
        if (!other->IsMobile() && !other->HasState(106)) continue;
        const int32_t m = other->m_PushDivisor;
        // A zero divisor means the other never pushes. It also keeps the division below from
        // dividing by zero.
        if (m == 0) continue;
        // The overlap depth divided by the other's divisor gives the step, kept between 1 and 32
        // pixels. For example, d = -40 with divisor 4 steps 10, d = -300 with divisor 2 steps 32,
        // and d = -3 with divisor 4 steps 1.
        int32_t s = std::clamp(-(d / m), 1, 32);
        // The direction runs from the other toward this actor, so the push moves it away.
        int32_t dir = DirectionTo({m_X, m_Y}, {other->m_X, other->m_Y});
        // A 16-direction actor's direction is halved into the 8 sectors TryPush works in.
        if (m_DirCount == 16) dir /= 2;
        // Without a mount, a returning other or one with divisor 1 pushes at least as far as its
        // own speed.
        if (!HasMount() && (other->m_Motion == kMotionReturn || m == 1)) s = std::max(s, other->m_Speed);
        // Only the first touching body pushes. The quiet state is not saved on this path.
        TryPush(s, dir, 1);
        return;
    }
    // The quiet answer is saved only on the first pass, only when no body touched and only when
    // the spiral's walk was kept. The second pass may then reuse it.
    if (!second && !touched && m_NearRoles.Kept()) {
        m_QuietEpoch = g_NearbyEpoch;
        m_QuietReach = reach;
        m_pQuietGrid = g_CurMapGrid;
        m_pQuietTable = g_CurHandleTable;
    }
}

// MoveDir8 turns the step and 8-sector direction into a pixel offset from (0, 0). Blocking checks
// and the move itself are left to TryPushOffset.
int CActor::TryPush(int32_t step, int32_t dir, int chain) {
    CGamePoint off{0, 0};
    MoveDir8(off, dir, step);
    return TryPushOffset(off.x, off.y, chain);
}

int CActor::TryPushOffset(int32_t dx, int32_t dy, int chain) {
    // Motions numbered above 5 cannot be pushed; 0 reports the push as refused.
    if (m_Motion > 5) return 0;
    if (dx == 0 && dy == 0) return 1;
    const CGamePoint pos{m_X, m_Y};
    const CGamePoint target{m_X + dx, m_Y + dy};
    const int32_t d0 = GetDir8(target, pos);
    // Three neighbour cells are checked: the one in the push's direction and the sector on each
    // side of it.
    const int32_t dirs[3] = {d0, (d0 + 7) % 8, (GetDir8(target, pos) + 1) % 8};
    CMapGrid* grid = Grid();
    const CGamePoint own = GetCell();
    // Cell occupants hold only the low 16 bits of a handle, so the own mark is compared in that
    // form.
    const uint16_t me = static_cast<uint16_t>(m_Handle & 0xFFFF);
    for (int32_t d : dirs) {
        const CGamePoint nb{own.x + kDir8Step[d].x, own.y + kDir8Step[d].y};
        CMapCell* cell = grid ? grid->GetCell(nb.x, nb.y) : nullptr;
        if (!cell) continue;  // outside the grid nothing blocks
        if (cell->m_Occupant != kNoObj && cell->m_Occupant != me) {
            if (CActor* other = ActorOf(cell->GetRole())) {
                // An immobile role on a checked cell always blocks. A mobile one blocks only when
                // the bodies overlap and it cannot be pushed on in turn.
                if (!other->IsMobile()) return 0;
                if (ObjectDistance(this, other) < 0) {
                    // chain allows one link only: the pushed role gets chain 0, so it refuses to
                    // pass the push on to a third body.
                    if (!chain) return 0;
                    if (!other->TryPushOffset(dx, dy, 0)) return 0;
                }
            }
        }
        // A cell the walk class may not enter blocks only when the target comes within 65 pixels
        // of its centre, so a push can graze the edge of such a cell.
        if (!CellAllowsWalkClass(cell, m_WalkClass)) {
            const CGamePoint c = CellCentre(nb);
            if (DistanceTrunc(target.x - c.x, target.y - c.y) < kPushClearance) return 0;
        }
    }
    // The pixel move comes first. The cell is then taken as target / 64, and EnterCell's result
    // does not change the reported success.
    SetPixelPos(target.x, target.y);
    EnterCell(target.x / 64, target.y / 64, 0);
    return 1;
}

void CActor::StartKnockBack() {
    // Strength above 16 keeps half its excess and is capped at 32: 30 becomes 23, and 60 would
    // give 38 and is cut to 32. Strengths of 16 and below stay as they are.
    if (m_MotionP2 > 16) m_MotionP2 = std::min((m_MotionP2 - 16) / 2 + 16, 32);
    m_MotionP3 = 0;
}

// m_MotionP2 is the step strength in pixels and m_MotionP1 the 8-sector direction. The slide
// stands as soon as the strength runs out or a push is refused.
void CActor::TickSlide() {
    if (m_MotionP2 < 1) {
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    ++m_MotionP3;
    if (!TryPush(m_MotionP2, m_MotionP1, 1)) {
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    // The counter rises twice a tick. From 0 it reaches 5 on the third tick, after which the
    // strength drops by 2 each tick. Starting at 10, the pushes are 10, 10, 10, 8, 6, 4, 2, and
    // the eighth tick stands.
    if (++m_MotionP3 >= 5) m_MotionP2 -= 2;
}

void CActor::TickBounce() {
    if (m_MotionP2 < 1) {
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    ++m_MotionP3;
    // A refused push loses one strength, turns the direction round by four sectors and sets the
    // counter so decay starts at once. If the reverse push is refused too, the actor stands.
    if (!TryPush(m_MotionP2, m_MotionP1, 1)) {
        m_MotionP2 -= 1;
        m_MotionP3 = 5;
        m_MotionP1 = (m_MotionP1 + 4) % 8;
        if (!TryPush(m_MotionP2, m_MotionP1, 1)) {
            SetMotion(kMotionStand, 0, 0, 0);
            return;
        }
    }
    // On an unhindered bounce from counter 0, decay begins on the second tick, and strength then
    // falls by 1 per tick.
    if (++m_MotionP3 >= 3) m_MotionP2 -= 1;
}

// ---- walking with 8 directions

void CActor::TickWalk8() {
    // m_StepDone is 0 while the pixel step toward the last entered cell is still running; such a
    // tick only advances it.
    if (m_StepDone == 0) {
        if (AdvanceStep()) m_StepDone = 1;
        return;
    }
    // m_WaitTicks is set below when a moving friend holds the next cell.
    if (m_WaitTicks > 0) {
        --m_WaitTicks;
        return;
    }
    // A fresh search skips the arrival test once, so the first point is always stepped toward.
    // After that, arrival means the cell lies within m_MotionP3 cells (Chebyshev) of m_PathGoal.
    if (m_PathFound) {
        m_PathFound = 0;
    } else if (Chebyshev(GetCell(), m_PathGoal) <= m_MotionP3) {
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    // Points are walked from m_PathIndex down to 0, where the goal sits. A negative index means
    // the path is used up.
    if (m_PathIndex < 0) {
        ReenterWalk();
        return;
    }
    CMapGrid* grid = Grid();
    if (!grid) return;
    CGamePoint* pt = GetPathPoint(m_PathIndex);
    if (!pt) return;
    // A friend on the next point: walk past it, one point a tick.
    if (const CMapCell* c = grid->GetCell(pt->x, pt->y); c && c->PassableForCamp(m_WalkClass, m_Camp) == kPassOwnCamp) {
        // The friend is told whom it blocks, and the point it stands on is skipped.
        if (CActor* friendRole = ActorOf(c->GetRole())) friendRole->SetBlocker(m_Handle);
        --m_PathIndex;
        pt = GetPathPoint(m_PathIndex);
        if (!pt) return;
    }
    const CGamePoint pos{m_X, m_Y};
    const int32_t d = GetDir8(CellCentre(*pt), pos);
    bool cut = false;
    // Corner cut: the next point is one sector off the facing, and the point after it lies
    // straight along the facing from it. In that case the later point is entered at once. If
    // EnterCell refuses it, the normal step follows.
    if (FoldDir(d - m_Facing, 8) == 1 && m_PathIndex >= 1) {
        const CGamePoint* next = GetPathPoint(m_PathIndex - 1);
        if (next && GetDir8(*next, *pt) == m_Facing && EnterCell(next->x, next->y, 0)) {
            --m_PathIndex;
            cut = true;
        }
    }
    if (!cut) {
        bool back = false;
        // Backing is considered only for a walker that is not running and holds state 0.
        if (!TestFlag(kFlagRunning) && HasState(0)) {
            CGameObj* t = GetTarget();
            // The target must be under 320 pixels away. The walk must also lead away from it,
            // within two sectors of the direction from the target to the actor.
            if (t && DistanceTrunc(t->m_X - m_X, t->m_Y - m_Y) < 320 &&
                FoldDir(GetDir8(pos, {t->m_X, t->m_Y}) - d, 8) <= 2) {
                int hostile = 0;
                for (CGameObj* o = FindFirstRoleNear(m_X, m_Y, 320); o; o = FindNextRoleNear())
                    if (o != this && AreRolesHostile(this, o)) ++hostile;
                // Every hostile role within 320 pixels counts, the target included, so the actor
                // backs only when at most one hostile is near.
                back = hostile < 2;
            }
        }
        m_Backing = back ? 1 : 0;
        SetDirection(back ? (d + 4) % 8 : d);
        if (!EnterCell(pt->x, pt->y, 0)) {
            const CMapCell* c = grid->GetCell(pt->x, pt->y);
            CActor* holder = c ? ActorOf(c->GetRole()) : nullptr;
            // A moving same-camp holder is waited on for 15 ticks, at most 3 times in a row,
            // giving a friend up to 45 ticks to pass. A holder that is itself waiting is not
            // waited on, so two walkers in each other's way do not both sit waiting.
            if (holder && holder != this && holder->m_Camp == m_Camp && holder->m_Motion != kMotionStand &&
                holder->m_WaitTicks == 0 && m_WaitCount < kMaxFriendWaits) {
                m_WaitTicks = kFriendWaitTicks;
                ++m_WaitCount;
                return;
            }
            ReenterWalk();
            return;
        }
        m_WaitCount = 0;
    }
    PlanStepToCell(-1, -1, -1);
    m_StepDone = 0;
    --m_PathIndex;
    if (AdvanceStep()) m_StepDone = 1;
}

// ---- paths

int CActor::MoveTo(const CGamePoint& goal) {
    m_PathGoal = goal;
    m_PathIndex = 0;
    CMapGrid* grid = Grid();
    if (!grid) return 0;
    const CMapCell* cell = grid->GetCell(goal.x, goal.y);
    // A goal cell the walk class may enter and nobody occupies is searched for directly. Any other
    // goal is replaced by a reachable cell.
    if (cell && CellAllowsWalkClass(cell, m_WalkClass) && cell->m_Occupant == kNoObj) {
        if (!FindPath()) return 0;
        m_PathFound = 1;
        return 1;
    }
    return ChooseReachableGoal(goal);
}

int CActor::ChooseReachableGoal(const CGamePoint& goal) {
    CMapGrid* grid = Grid();
    const CGamePoint own = GetCell();
    // A goal within one cell counts as reached, and the actor keeps its own cell.
    if (Chebyshev(goal, own) <= 1) {
        m_PathGoal = own;
        const CGamePoint c = CellCentre(own);
        // At 8 pixels or more from the centre, a two-point path of the own cell makes TickWalk8
        // walk to the centre. Closer than that, the actor is put on the centre and 0 is returned.
        if (DistanceTrunc(c.x - m_X, c.y - m_Y) >= 8) {
            CGamePoint* p0 = GetPathPoint(0);
            CGamePoint* p1 = GetPathPoint(1);
            if (!p0 || !p1) return 0;
            *p0 = *p1 = own;
            m_PathLength = 2;
            m_PathIndex = 1;
            // The first walk tick heads for the centre without the goal test.
            m_PathFound = 1;
            return 1;
        }
        SetPixelPos(c.x, c.y);
        return 0;
    }
    auto fits = [&](const CGamePoint& p) {
        const CMapCell* c = grid->GetCell(p.x, p.y);
        return c && CellAllowsWalkClass(c, m_WalkClass) && c->m_Occupant == kNoObj;
    };
    // The first free cell on the cell line from the goal toward the actor.
    CGamePoint sub{-1, -1};
    {
        // The line is sampled at n = max(|dx|, |dy|) points with truncating division. Goal (10,
        // 10) and own (14, 12) give n 4 and the points (11, 10), (12, 11), (13, 11), then (14,
        // 12), the own cell, which ends the search.
        const int32_t dx = own.x - goal.x, dy = own.y - goal.y;
        const int32_t n = std::max(std::abs(dx), std::abs(dy));
        for (int32_t i = 1; i <= n; ++i) {
            const CGamePoint p{goal.x + dx * i / n, goal.y + dy * i / n};
            if (p.x == own.x && p.y == own.y) break;
            if (fits(p)) {
                sub = p;
                break;
            }
        }
    }
    // With no free cell on the line, the nearest free cell within 6 of the goal is used instead.
    // Failing that, nothing is walked.
    if (sub.x < 0) {
        CGamePoint p = goal;
        if (!grid->FindNearestFree(&p, m_WalkClass, 6)) return 0;
        sub = p;
    }
    // Walking toward the target: a substitute too far from it is no use,
    // unless the actor is farther still.
    const CMapCell* asked = grid->GetCell(goal.x, goal.y);
    CGameObj* target = GetTarget();
    // This rejects only when the asked-for cell holds the target itself.
    if (asked && target && asked->m_Occupant == static_cast<uint16_t>(target->m_Handle & 0xFFFF) &&
        Chebyshev(sub, goal) > m_MotionP3 && Chebyshev(own, goal) <= m_MotionP3)
        return 0;
    m_PathGoal = sub;
    if (!FindPath()) return 0;
    m_PathFound = 1;
    return 1;
}

// Runs the shared path engine from the actor's cell to m_PathGoal. It leaves point 0 of
// m_pPathPoints at the goal end and m_PathIndex on the first point to walk.
int CActor::FindPath() {
    CMapGrid* grid = Grid();
    CPathSearch* engine = ActorPathSearch();
    if (!grid || !engine || !m_pPathPoints) return 0;
    SetPathCamp(m_Camp);
    const CGamePoint own = GetCell();
    CMapCell* goal = grid->GetCell(m_PathGoal.x, m_PathGoal.y);
    // The goal cell carries the actor's own mark during the search, so an occupied goal does not
    // block the path's end. The saved occupant is put back straight after.
    const uint16_t saved = goal ? goal->m_Occupant : kNoObj;
    if (goal) goal->SetOccupant(static_cast<uint16_t>(m_Handle & 0xFFFF));
    CPathMap map(grid, m_WalkClass, m_PathGoal.x, m_PathGoal.y);
    map.m_pEngine = engine;
    // The search is bounded by m_PathCapacity, the same bound used to collect the points.
    engine->Search(MakePathKey(own.x, own.y), &map, m_PathCapacity);
    if (goal) goal->SetOccupant(saved);
    m_PathLength = map.CollectPath(m_pPathPoints, m_PathCapacity);
    // Walking starts at the second-to-last point and passes over the last one. Fewer than two
    // points fails.
    m_PathIndex = m_PathLength - 2;
    if (m_PathIndex < 0) return 0;
    // A two-point path must end on the goal. Longer paths are accepted even if point 0 is short of
    // it.
    if (m_PathIndex == 0 && (m_pPathPoints[0].x != m_PathGoal.x || m_pPathPoints[0].y != m_PathGoal.y)) return 0;
    return 1;
}

// ---- walking with 16 directions

void CActor::TickWalk16() {
    if (m_StepDone) {
        // Unlike TickWalk8, a used-up path here simply stands.
        if (m_PathIndex < 0) {
            SetMotion(kMotionStand, 0, 0, 0);
            return;
        }
        int32_t index = m_PathIndex;
        if (const CGamePoint* goal = GetPathPoint(0)) {
            // The actor's own mark is no role in its way.
            CMapCell* own = RecordedCell();
            const uint16_t mark = own ? own->m_Occupant : kNoObj;
            if (own && mark == static_cast<uint16_t>(m_Handle & 0xFFFF)) own->SetOccupant(kNoObj);
            // With a clear straight line to point 0, every intermediate point is skipped.
            if (IsLineFree(GetCell(), *goal, m_WalkClass)) index = 0;
            if (own) own->SetOccupant(mark);
        }
        const CGamePoint* pt = GetPathPoint(index);
        if (pt && index <= m_PathIndex) {
            PlanStepToCell(pt->x, pt->y, m_Speed);
            m_PathIndex = index - 1;
            m_StepDone = 0;
            m_Backing = 0;
            UpdateWalkFacing();
        } else {
            ReenterWalk();
            return;
        }
    }
    if (AdvanceStep()) m_StepDone = 1;
    // The cell under the pixel position can change mid-step. It is entered as soon as it does, and
    // a refusal drops the path.
    const CGamePoint at{m_X / 64, m_Y / 64};
    const CGamePoint own = GetCell();
    if (at.x != own.x || at.y != own.y) {
        if (!EnterCell(at.x, at.y, 0)) {
            ReenterWalk();
            return;
        }
        UpdateWalkFacing();
    }
    // Arrival is tested every tick, so a walk can stop between points once in range.
    if (Chebyshev(GetCell(), m_PathGoal) <= m_MotionP3) SetMotion(kMotionStand, 0, 0, 0);
}

void CActor::UpdateWalkFacing() {
    if (m_DirCount != 16) return;
    const CGamePoint pos{m_X, m_Y};
    const int32_t toward = DirectionTo(m_StepTarget, pos);
    if (TestFlag(kFlagRunning)) {
        // Small turns wait a few ticks, so a runner does not wobble.
        const int32_t k = FoldDir(m_Facing - toward, 16);
        if (k == 0) {
            m_TurnDelay = 0;
        } else if (k <= 2) {
            if (++m_TurnDelay >= (k == 1 ? 5 : 2)) {
                SetDirection(toward);
                m_TurnDelay = 0;
            }
        } else {
            SetDirection(toward);
            m_TurnDelay = 0;
        }
        return;
    }
    SetDirection(toward);
    CGameObj* target = HasState(0) ? GetTarget() : nullptr;
    if (!target) return;
    const int32_t t = GetDir16(pos, {target->m_X, target->m_Y});
    // The step delta is scaled by 1000 so its direction can be taken in 16 sectors even when the
    // per-tick delta is small.
    const int32_t w = GetDir16({m_X + static_cast<int32_t>(m_StepDelta[0] * 1000.0f),
                                m_Y + static_cast<int32_t>(m_StepDelta[1] * 1000.0f)},
                               pos);
    // w is the walking direction and t the direction from the target to the actor. k near 8 means
    // walking toward the target, and near 0 walking away from it.
    const int32_t k = FoldDir(w - t, 16);
    int32_t item = 1;
    // Walking toward it (k 6 to 8) faces the walk. Sideways (3 to 5) faces the target with
    // animation item 2. Walking away (0 to 2) backs, facing against the walk.
    if (k >= 6) {
        m_Backing = 0;
        m_Facing = w;
    } else if (k >= 3) {
        m_Backing = 0;
        m_Facing = (t + 8) % 16;
        item = 2;
    } else {
        m_Backing = 1;
        m_Facing = (w + 8) % 16;
    }
    // The low 16 bits of column 10's item give the animation base, and the facing is added as the
    // offset within it.
    const int32_t anim = m_pModelRow ? m_pModelRow->GetIntItem(10, item) : 0;
    SetAnimIndex(m_Facing + (anim & 0xFFFF));
}

// ---- play once and jumps

int CActor::StartJump() {
    CMapGrid* grid = Grid();
    if (!grid) return 0;
    const CGamePoint own = GetCell();
    CGamePoint target{m_MotionP1, m_MotionP2};
    const int32_t wind = WindDirection();
    if (wind >= 0) {
        // The jump's length is scaled by the folded sector angle between the jump and the wind: 0
        // gives 1.5, 1 gives 1.2, 2 gives 0.6, and 3 or 4 give 0.5.
        static const float kFactor[4] = {1.5f, 1.2f, 0.6f, 0.5f};
        const int32_t k = FoldDir(GetDir8(target, own) - wind, 8);
        target = PointAlongLine(own, target, kFactor[std::min(k, 3)]);
    }
    CGamePoint room = target;
    // The jump is refused when no free cell lies within the jump's length of the target.
    if (!grid->FindNearestFree(&room, m_WalkClass, DistanceTrunc(target.x - own.x, target.y - own.y))) return 0;
    int traceMode = 1;
    // A true jump flies with the airborne walk class and traces in mode 4; other motions trace in
    // mode 1.
    if (m_Motion == kMotionJump) {
        TakeAirborneClass(target.x, target.y);
        traceMode = 4;
    }
    if (target.x == own.x && target.y == own.y) return 0;
    CGamePoint landing;
    const CMapCell* cell = grid->GetCell(target.x, target.y);
    // An airborne class lands exactly on a free cell it may enter. Otherwise TraceCellLine picks
    // the landing along the line.
    if (m_WalkClass > 10 && cell && CellAllowsWalkClass(cell, m_WalkClass) && cell->m_Occupant == kNoObj)
        landing = target;
    else
        landing = TraceCellLine(own, target, m_MotionP3, 1, traceMode, m_WalkClass);
    SetSpeed(m_Speed * 4);
    EnterCell(landing.x, landing.y, 0);
    PlanStepToCell(-1, -1, -1);
    if (m_Motion == kMotionJump) SetJumpPhase(1);
    return 1;
}

void CActor::SetJumpPhase(int phase) {
    if (phase == 1) {
        // The rise lasts half the remaining steps, peaking 14 per half step above the current
        // height. For example, 10 steps give 5 half steps and a peak 70 higher.
        m_JumpHalfSteps = m_StepsLeft / 2;
        SetHeightVelocity(14, m_Height + m_JumpHalfSteps * 14);
        return;
    }
    // Landing: an airborne walker takes the class of the cell below.
    if (m_WalkClass > 10) {
        // Landing reads the walk class from the recorded cell, so the airborne class does not stay
        // on the ground.
        if (const CMapCell* cell = RecordedCell()) SetWalkClass(static_cast<uint8_t>(cell->GetMoveClass()));
    }
    m_JumpHalfSteps = 0;
    SetHeightVelocity(14, 0);
}

void CActor::CheckJumpApex() {
    if (m_StepsLeft == m_JumpHalfSteps) SetJumpPhase(0);
}

void CActor::TickPlayOnce() {
    // Without an animation there is nothing left to play: waiting on one
    // would hold the actor in the motion for good.
    if (!IsStepDone()) return;
    // The motion ends when kFlagPlaying is set, when there is no animation, or when the animation
    // has reached its end.
    const CAnimPlayer* anim = GetCurrentAnim();
    if (TestFlag(kFlagPlaying) || !anim || anim->IsAtEnd()) SetMotion(kMotionStand, 1, 0, 0);
}

// ---- pushed, hit and return

void CActor::PushedStep() {
    // m_MotionP1 is the push direction and m_MotionP2 the cells still to cross. A new cell is
    // taken only after the last step finished.
    if (m_StepDone && m_MotionP2 > 0) {
        CGamePoint next = GetCell();
        MoveDir8(next, m_MotionP1, 1);
        if (!EnterCell(next.x, next.y, 0)) {
            CMapGrid* grid = Grid();
            const CMapCell* cell = grid ? grid->GetCell(next.x, next.y) : nullptr;
            // A role is hopped over only with at least two cells left; anything else in the way
            // ends the push.
            if (!(cell && cell->GetRole() && m_MotionP2 > 1)) {
                SetMotion(kMotionStand, 0, 0, 0);
                return;
            }
            // Over the role in the way.
            MoveDir8(next, m_MotionP1, 1);
            if (!EnterCell(next.x, next.y, 0)) {
                SetMotion(kMotionStand, 0, 0, 0);
                return;
            }
        }
        PlanStepToCell(next.x, next.y, -1);
        m_StepDone = 0;
        // A hop spends one count, so it covers two cells for one.
        --m_MotionP2;
    }
    // The push ends once the pixel distance from m_PushOrigin reaches m_PushLimit, whatever cells
    // are left.
    if (DistanceTrunc(m_X - m_PushOrigin.x, m_Y - m_PushOrigin.y) >= m_PushLimit) {
        m_StepDone = 1;
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    // Cells used up short of the distance (the push began past its cell's
    // centre): the motion has nothing left to do and ends, a tick after its
    // last step as one that reaches its distance does.
    if (m_StepDone && m_MotionP2 <= 0) {
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    if (AdvanceStep()) m_StepDone = 1;
}

void CActor::TickPushed() { PushedStep(); }

void CActor::TickHitReaction() {
    // m_MotionP3 holds the starting count while m_MotionP2 counts down. With more than half left
    // the actor rises toward 80. Under half, it drops to 0 at speed 20 and m_MotionP3 is cleared.
    if (m_MotionP2 < m_MotionP3 / 2) {
        SetHeightVelocity(20, 0);
        m_MotionP3 = 0;
    } else if (m_MotionP2 > m_MotionP3 - m_MotionP3 / 2) {
        SetHeightVelocity(8, 80);
    } else if (!(m_MotionP2 < 6 && (m_HeightVelocity < 0 || m_Height <= 0))) {
        // In between it sinks at speed 5. The exception is its last 6 cells, when it is already
        // falling or on the ground.
        SetHeightVelocity(5, 0);
    }
    PushedStep();
    // Throwing happens only on the tick a step finishes, while the hit still runs and more than
    // one cell is left.
    if (m_Motion != kMotionHitReaction || !m_StepDone || m_MotionP2 <= 1) return;
    // Roles in the way are thrown aside, turned one sector toward the
    // throw when they stand at its edge.
    for (CGameObj* o = FindFirstRoleNear(m_X, m_Y, 192); o; o = FindNextRoleNear()) {
        CActor* other = ActorOf(o);
        if (!other || other == this || other->m_Handle == m_ExcludeHandle || other->IsUntargetable()) continue;
        // Roles within 192 pixels are tested, and only those whose model row has a column 27 value
        // are thrown.
        if (!other->m_pModelRow || !other->m_pModelRow->HasValue(27)) continue;
        int32_t dir = GetDir8({other->m_X, other->m_Y}, {m_X, m_Y});
        // Only roles within two sectors of the throw direction, seen from this actor, are thrown.
        const int32_t k = FoldDir(dir - m_MotionP1, 8);
        if (k > 2) continue;
        // A role at the edge is turned one sector toward the throw. With throw 0, a role at sector
        // 2 goes in sector 1 and one at sector 6 in sector 7.
        if (k == 2) dir = ((dir - m_MotionP1 + 8) % 8 <= 4) ? (dir + 7) % 8 : (dir + 1) % 8;
        // Each thrown role gets order 6 with its direction and half the remaining count.
        other->Order(6, static_cast<uint32_t>(dir), static_cast<uint32_t>(m_MotionP2 / 2), 10, 0, 0);
        other->SetPosture(110);
    }
}

int CActor::StartReturn() {
    // Divisor 1 makes IdleSeparation push anything touching this actor at least this actor's
    // speed.
    m_PushDivisor = 1;
    SetFlag(kFlagRunning, 1);
    UpdateSpeed(0);
    PlanStepToCell(m_MotionP1, m_MotionP2, -1);
    FaceTo({m_MotionP1, m_MotionP2}, GetCell());
    // One tick runs at once, so a return blocked at the start reports 0.
    TickReturn();
    return m_Motion == kMotionReturn ? 1 : 0;
}

void CActor::TickReturn() {
    const CGamePoint centre = CellCentre(GetCell());
    // The next cell is checked only until the actor passes its cell's centre in the facing
    // direction.
    if (IsNotPastPoint({m_X, m_Y}, centre, GetFacing8())) {
        CGamePoint next{m_X / 64, m_Y / 64};
        MoveDir8(next, GetFacing8(), 1);
        CMapGrid* grid = Grid();
        const CMapCell* cell = grid ? grid->GetCell(next.x, next.y) : nullptr;
        const uint16_t me = static_cast<uint16_t>(m_Handle & 0xFFFF);
        if (cell && cell->m_Occupant != kNoObj && cell->m_Occupant != me) {
            SetMotion(kMotionStand, 0, 0, 0);
            return;
        }
        // The return ends and m_MoveOk is cleared when the step is unfinished and the next cell
        // cannot be entered.
        if (!IsStepDone() && !EnterCell(next.x, next.y, 0)) {
            SetMotion(kMotionStand, 0, 0, 0);
            m_MoveOk = 0;
            return;
        }
    }
    if (AdvanceStep()) SetMotion(kMotionStand, 0, 0, 0);
}

// ---- circles

namespace {
// The angle of the centre as seen from (x, y), measured as atan2(dx, dy).
float CentreAngle(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    const float dx = static_cast<float>(cx - x), dy = static_cast<float>(cy - y);
    if (dx > 0.0f) return kPi2 / 2.0f - std::atan(dy / dx);
    if (dx < 0.0f) return -std::atan(dy / dx) - kPi2 / 2.0f;
    // Straight above or below, only the sign of dy decides.
    return dy < 1.0f ? -kPi2 : 0.0f;
}
} // namespace

void CActor::StartCircle() {
    m_StepsLeft = 28;
    m_PathGoal = {m_MotionP1, m_MotionP2};
    m_StepPos[0] = CentreAngle(m_MotionP1, m_MotionP2, m_X, m_Y);
    // A circle always lasts 28 ticks, adding a 28th of 2*kPi2 to the angle each tick.
    m_StepPos[1] = 2.0f * kPi2 / 28.0f;
}

void CActor::TickCircle() {
    if (!EnterCell(m_X / 64, m_Y / 64, 0)) {
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    m_StepPos[0] += m_StepPos[1];
    // The radius is taken anew each tick from the truncated distance, so truncation can shrink it.
    const int32_t r = DistanceTrunc(m_X - m_PathGoal.x, m_Y - m_PathGoal.y);
    const int32_t oldX = m_X, oldY = m_Y;
    SetPixelPos(m_PathGoal.x + static_cast<int32_t>(std::cos(m_StepPos[0] + kPi2) * static_cast<float>(r)),
                m_PathGoal.y + static_cast<int32_t>(std::sin(m_StepPos[0] + kPi2) * static_cast<float>(r)));
    // A cell that cannot be entered puts the actor back on its old position and ends the circle.
    if (!EnterCell(m_X / 64, m_Y / 64, 0)) {
        SetPixelPos(oldX, oldY);
        SetMotion(kMotionStand, 0, 0, 0);
        return;
    }
    if (--m_StepsLeft <= 0) SetMotion(kMotionStand, 0, 0, 0);
}

// ---- arcs

int CActor::StartArc() {
    CMapGrid* grid = Grid();
    if (!grid) return 0;
    const CGamePoint own = GetCell();
    const float angle = CentreAngle(m_MotionP1, m_MotionP2, m_X, m_Y);
    auto freeCell = [&](const CGamePoint& c) {
        const CMapCell* cell = grid->GetCell(c.x, c.y);
        return cell && CellAllowsWalkClass(cell, m_WalkClass) && cell->m_Occupant == kNoObj;
    };
    auto passable = [&](const CGamePoint& c) { return CellAllowsWalkClass(grid->GetCell(c.x, c.y), m_WalkClass); };
    // One sector to a side with room beyond it: a wide arc; two sectors: a short one.
    CGamePoint chosen{-1, -1};
    float change = 0.0f;
    // Wide arcs are tried on both sides before short ones. A wide arc goes one sector aside and
    // needs a passable cell beyond; a short one goes two sectors aside.
    for (int wide = 1; wide >= 0 && chosen.x < 0; --wide) {
        for (int side : {-1, 1}) {
            // The double modulo keeps negative sums in 0 to 7: m_MotionP3 0 with side -1 gives 7.
            const int32_t dir = ((m_MotionP3 + side * (wide ? 1 : 2)) % 8 + 8) % 8;
            CGamePoint c = own;
            MoveDir8(c, dir, 1);
            CGamePoint outer = c;
            MoveDir8(outer, dir, 1);
            if (!freeCell(c) || (wide && !passable(outer))) continue;
            chosen = c;
            change = static_cast<float>(side) * kPi2 * (wide ? 0.75f : 0.5f);
            break;
        }
    }
    if (chosen.x < 0) return 0;
    const CGamePoint centre = CellCentre(chosen);
    // An arc takes at least 8 steps, else one per 16 pixels to the chosen centre, so 200 pixels
    // give 12.
    m_StepsLeft = std::max(8, DistanceTrunc(centre.x - m_X, centre.y - m_Y) / 16);
    m_StepPos[0] = angle;
    m_StepPos[1] = change / static_cast<float>(m_StepsLeft);
    // m_MotionP3 turns from a direction into the arc's radius. With a target, the radius is the
    // sum of both radii.
    m_MotionP3 = DistanceTrunc(m_MotionP1 - m_X, m_MotionP2 - m_Y);
    if (CGameObj* target = GetTarget()) {
        const CActor* t = ActorOf(target);
        m_MotionP3 = m_Radius + (t ? t->m_Radius : 0);
    }
    EnterCell(chosen.x, chosen.y, 0);
    SetState(102, 1);
    return 1;
}

void CActor::TickArc() {
    m_StepPos[0] += m_StepPos[1];
    // e is how far the actor lies outside the radius r. r goes up by 1 when inside, and down by 1
    // to 4 in bands of 32 when outside, so e = 70 lowers it by 3.
    const int32_t e = DistanceTrunc(m_X - m_MotionP1, m_Y - m_MotionP2) - m_MotionP3;
    int32_t& r = m_MotionP3;
    if (e < 0) r += 1;
    else if (e < 32) r -= 1;
    else if (e < 64) r -= 2;
    else if (e < 96) r -= 3;
    else r -= 4;
    const CGamePoint next{m_MotionP1 + static_cast<int32_t>(std::cos(m_StepPos[0] + kPi2) * static_cast<float>(r)),
                          m_MotionP2 + static_cast<int32_t>(std::sin(m_StepPos[0] + kPi2) * static_cast<float>(r))};
    FaceTo(next, {m_X, m_Y});
    // State 102 set by StartArc clears when 4 steps remain.
    if (--m_StepsLeft == 4) SetState(102, 0);
    SetPixelPos(next.x, next.y);
    if (m_StepsLeft <= 0) SetMotion(kMotionStand, 0, 0, 0);
}
