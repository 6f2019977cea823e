// Role groups and the circle formation.
#include "roles/ai/role_group.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/random.h"
#include "roles/role/role.h"
#include "roles/save/save_mgr.h"
#include "roles/tables/skill_table.h"
#include "world/scene/world_hooks.h"
#include "world/sky/game_clock.h"

namespace role_group {

// Converts a world position to its 64-unit cell by integer division, so 130,70 lands in cell 2,1;
// negative coordinates truncate toward zero.
CGamePoint GroupCell(const CGameObj* o) { return {o->m_X / 64, o->m_Y / 64}; }

// Clamped to 0..3 because the result indexes the four-entry odds tables kOdds and kPlan.
int32_t Difficulty() { return std::clamp(g_SaveMgr.m_Difficulty, 0, 3); }

} // namespace role_group

using namespace role_group;

CRoleGroup::CRoleGroup(int32_t type, int32_t id, int32_t a, int32_t b, int32_t c) : m_Type(type), m_Id(id), m_Words{a, b, c} {}

// Each joined role's back pointer is cleared so no role keeps pointing at a destroyed group; the
// handle list needs nothing.
CRoleGroup::~CRoleGroup() {
    for (CRole* r : m_Joined) r->m_pGroup = nullptr;
}

// Only links the role; its handle reaches m_Members separately through AddMember, and a repeated
// Join adds the role again.
void CRoleGroup::Join(CRole* role) {
    role->m_pGroup = this;
    m_Joined.push_back(role);
}

// Drops every copy of the handle and of the pointer, then clears the role's back pointer.
void CRoleGroup::Leave(CRole* role) {
    RemoveMember(role->m_Handle);
    m_Joined.erase(std::remove(m_Joined.begin(), m_Joined.end(), role), m_Joined.end());
    role->m_pGroup = nullptr;
}

void CRoleGroup::AddMember(uint32_t handle) { m_Members.push_back(handle); }

void CRoleGroup::RemoveMember(uint32_t handle) { m_Members.remove(handle); }

// Starts at a random rotation slot of 0..7, with no leader and the standard radius of 256.
void CRoleGroupCircle::Reset() {
    m_Rotation = plat::Rand() % 8;
    m_Leader = 0;
    m_Radius = 256;
}

// A count below 1 is spaced as 1. Since sin(pi+a) is -sin a and cos(pi+a) is -cos a, the point is
// cx - r*sin a, cy - r*cos a, with a = (rotation+i+1)*spacing. For n 4, rotation 0 and i 0, a is
// pi/2, giving cx-r, cy; i 1 gives cx, cy+r.
CGamePoint CRoleGroupCircle::RingPoint(int32_t cx, int32_t cy, int32_t r, int32_t rotation, int32_t n, int32_t i) {
    const double spacing = 2.0 * std::numbers::pi / std::max(n, 1);
    const double angle = rotation * spacing + (i + 1) * spacing;
    return {cx + static_cast<int32_t>(r * std::sin(std::numbers::pi + angle)),
            cy + static_cast<int32_t>(r * std::cos(std::numbers::pi + angle))};
}

void CRoleGroupCircle::GroupAttack(CRole* target) {
    // A positive countdown blocks the whole volley; every member that fires shares one reset to
    // 14..27 updates.
    if (m_AttackCountdown >= 1) return;
    // Each member takes its own skill of use kind 5 for the target, as
    // UseSkillOnTarget chooses.
    for (CRole* m : m_Active) {
        if (m->m_Handle == m_Leader || !m->CanUseSkillNow(-1)) continue;
        if (m->SelectSkill(5) < 0) continue;
        if (const CSkillDef* s = m->GetCurrentSkill()) m->GiveOrder(11, s->id, static_cast<int32_t>(target->m_Handle), 0, 1, 0);
    }
    m_AttackCountdown = 14 + plat::Rand() % 14;
}

// Returns 0 when the target is gone or dead, off the five-tick beat, or with fewer than two live
// mobile members; otherwise 1.
int CRoleGroupCircle::Update() {
    CRole* target = RoleOf(m_Target);
    if (!target || target->m_Dead) {
        m_Target = 0;
        return 0;
    }
    if (GetGameTickCount() % 5 != 0) return 0;
    m_Active.clear();
    for (uint32_t h : m_Members)
        if (CRole* r = RoleOf(h); r && !r->m_Dead && r->IsMobile()) m_Active.push_back(r);
    const int32_t n = static_cast<int32_t>(m_Active.size());
    if (n < 2) return 0;

    // The ring closes in on the group's radius over successive updates.
    const int32_t cx = target->m_X, cy = target->m_Y;
    const int32_t d = PointDistance({cx, cy}, {m_Active[0]->m_X, m_Active[0]->m_Y});
    // The radius comes from the first active member's distance: with m_Radius 256, d 800 gives a
    // ring of 544, then at d 544 a ring of 288, and from d 511 down the ring stays at 256.
    const int32_t r = d - m_Radius >= m_Radius ? d - m_Radius : m_Radius;
    int planning = 1;
    for (int32_t i = 0; i < n; ++i) {
        CRole* m = m_Active[static_cast<size_t>(i)];
        const CGamePoint px = RingPoint(cx, cy, r, m_Rotation, n, i);
        const CGamePoint cell{px.x / 64, px.y / 64};
        if (!m->CanUseSkillNow(-1)) {
            // Each member unable to use a skill gets a one-in-three chance to call off this
            // update's planning.
            if (plat::Rand() % 3 == 1) planning = 0;
        } else if (!m_Leader && m->m_Motion == kMotionStand) {
            const CGamePoint own = GroupCell(m);
            if (!(own == cell) && PointDistance(own, cell) > 2 && m->CanKeepMoving())
                m->GiveOrder(1, cell.x, cell.y, 0, 1, 0);
            if (plat::Rand() % 28 < 2)
                m->UseSkillOnTarget(target);
            else
                m->FaceTo({cx, cy}, {m->m_X, m->m_Y});
        }
        // A staggered member becomes the leader; with several, the last one in the list wins.
        if (m->m_Posture == kPostureStagger) m_Leader = m->m_Handle;
    }
    // Ticks down once per group update, stopping at -1 unless an attack pulls it lower.
    if (m_AttackCountdown >= 0) --m_AttackCountdown;

    if (m_Leader) {
        CRole* leader = RoleOf(m_Leader);
        // A vanished leader is cleared and this update ends without planning.
        if (!leader) {
            m_Leader = 0;
            return 1;
        }
        if (PointDistance(GroupCell(leader), GroupCell(target)) < 5) {
            // Within 5 cells the leader backs off. A winning roll lowers the countdown by 28, so a
            // countdown of 20 drops to -8 and GroupAttack fires.
            if (leader->m_Motion == kMotionStand) leader->StepAwayFrom(target, 6);
            // 60 at difficulty 2: the odds climb with the difficulty as the
            // unled attack's do; a difficulty of 100 cannot occur (0..3).
            static const int32_t kOdds[4] = {15, 30, 60, 100};
            if (plat::Rand() % 100 < kOdds[Difficulty()]) {
                m_AttackCountdown -= 28;
                GroupAttack(target);
            }
            return 1;
        }
        // A leader 5 or more cells from the target is released, and planning goes on.
        m_Leader = 0;
    }
    if (!planning) return 1;

    bool planned = false;
    int32_t k;
    // With no stronger role found, k runs 0..9: 8 tightens the ring to 192, 9 restores 256, and
    // PlanAttack may already call an attack. Otherwise k runs 0..119 and any k below 20 widens the
    // ring to 448.
    if (!target->FindStrongerRole()) {
        k = plat::Rand() % 10;
        if (k == 8) m_Radius = 192;
        if (k == 9) m_Radius = 256;
        planned = PlanAttack();
    } else {
        k = plat::Rand() % 120;
        if (k < 20) m_Radius = 448;
    }
    bool attack = planned;
    // k 0 or 1 shifts every ring slot by one place; k 2 attacks unless the hold rolls win.
    if (k == 0) {
        ++m_Rotation;
    } else if (k == 1) {
        --m_Rotation;
    } else if (k == 2 && !target->FindStrongerRole()) {
        // Either condition holding cancels the attack: a ring wider than 192 on a coin flip, or a
        // standing target on a second flip.
        const bool hold = (m_Radius > 192 && plat::Rand() % 2 == 0) ||
                          (target->m_Motion == kMotionStand && plat::Rand() % 2 == 0);
        if (!hold) attack = true;
    }
    if (attack) GroupAttack(target);
    return 1;
}

bool CRoleGroupCircle::PlanAttack() {
    static const int32_t kPlan[4] = {2, 6, 10, 20};
    // At difficulty 3 the roll wins 20 times in 600 (one in 30); at difficulty 0 it wins 2 in 600.
    return plat::Rand() % 600 < kPlan[Difficulty()];
}

CRoleGroup* CRoleGroupMgr::Find(int32_t type, int32_t id) const {
    for (const auto& g : m_Groups)
        if (g->m_Type == type && g->m_Id == id) return g.get();
    return nullptr;
}

// Only circle groups (type 1) are created on demand, and they are Reset first; for any other type
// with no existing group, the handle is not recorded and null is returned.
CRoleGroup* CRoleGroupMgr::AddMember(uint32_t handle, int32_t type, int32_t id, int32_t a, int32_t b, int32_t c) {
    CRoleGroup* g = Find(type, id);
    if (!g) {
        if (type != 1) return nullptr;
        auto circle = std::make_unique<CRoleGroupCircle>(id, a, b, c);
        circle->Reset();
        g = circle.get();
        m_Groups.push_back(std::move(circle));
    }
    g->AddMember(handle);
    return g;
}

int CRoleGroupMgr::UpdateAll() {
    // Each group's return value is ignored.
    for (const auto& g : m_Groups) g->Update();
    return 1;
}

void InstallRoleGroupHooks() {
    // The manager records the handle first; Join then links the role only when a group came back.
    g_RolePackCalls.join = [](CRole* role, CRoleGroupMgr* groups, int32_t id, int32_t a, int32_t b, int32_t c) {
        if (CRoleGroup* g = groups->AddMember(role->m_Handle, 1, id, a, b, c)) g->Join(role);
    };
    g_RolePackCalls.leave = [](CRole* role) { role->m_pGroup->Leave(role); };
    g_RolePackCalls.clearTarget = [](CRoleGroup* group) { group->m_Target = 0; };
    g_WorldHooks.createRoleGroups = []() { return new CRoleGroupMgr(); };
    g_WorldHooks.updateRoleGroups = [](CRoleGroupMgr* m) {
        if (m) m->UpdateAll();
    };
    g_WorldHooks.clearRoleGroups = [](CRoleGroupMgr* m) {
        if (m) m->RemoveAll();
    };
    g_WorldHooks.deleteRoleGroups = [](CRoleGroupMgr* m) { delete m; };
}
