/*
 * Runs one cast skill effect as a world object. SetupEffectLists sorts the skill's effect records
 * into lists by their list field, and each record later fires through ApplyEffect. Each tick
 * StepTimers fires timed records as the tick counter reaches them, periodic records on multiples
 * of their period, area sweeps when the centre object moves, and a countdown hit. StepFrameEffects
 * fires frame records as the animation advances and, for drag skills, pulls hit roles along.
 * CanHit filters a contact by line of sight, camp and height before HitRole records it in the hit
 * list. Owner, target and hit roles are held as handles and resolved on each use, so a removed
 * object reads as null.
 */
#include "roles/magic/magic.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/txt_table.h"
#include "gfx/anim.h"
#include "roles/magic/effect_calls.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "world/buildings/bld.h"
#include "world/map/iso_grid.h"
#include "world/map/line_walk.h"
#include "world/objects/handle_table.h"
#include "world/scene/world_hooks.h"
#include "world/things/anim_map_obj.h"

namespace {
// Skills whose sideState is one of these two values are drag skills: a hit role gets the state on
// hit, follows the magic each frame and loses the state when the magic is destroyed.
constexpr int32_t kDragStateA = 109;
constexpr int32_t kDragStateB = 110;

// A null skill is never a drag skill.
bool IsDragState(const CSkillDef* s) {
    return s && (s->sideState == kDragStateA || s->sideState == kDragStateB);
}

// Data values into integers: saturated outside the range, truncated inside.
int32_t SaturatingInt(float v) {
    // Casting NaN to int is undefined, so NaN reads 0. 2147483647.0f rounds to 2^31 as a float, so
    // the next check catches every value past the top: 3e9f gives INT32_MAX and -7.9f gives -7.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}
} // namespace

// ---------------------------------------------------------------- CMagic

CMagic::CMagic() { Register(-1); }

// Undoes HitRole for drag skills: each hit handle that still resolves to a role gets the side
// state with 0, where the hit set it with 1. Handles whose object is gone are skipped.
CMagic::~CMagic() {
    if (IsDragState(m_pSkill))
        for (ObjHandle h : m_HitList.Handles())
            if (CRole* r = AsRole(Lookup(h))) r->SetState(m_pSkill->sideState, 0, 0, nullptr);
    m_HitList.Clear();
}

CMagic* AsMagic(CGameObj* obj) { return dynamic_cast<CMagic*>(obj); }

CGameObj* CMagic::Lookup(ObjHandle handle) const {
    // Handle 0 means no object.
    if (!handle) return nullptr;
    // The table the object lives in, whatever world is current.
    if (CHandleTable* t = GetTable()) return t->Resolve(handle);
    // Without a table, the global resolver is used.
    return ResolveHandle(handle);
}

int CMagic::Remove() {
    // Removal runs once: a second call returns 1 without firing the remove records again.
    if (m_Removed) return 1;
    CGameObj::Remove();
    // Remove records fire after the base removal, with this magic as their subject.
    RunAll(kListRemove, this);
    return 1;
}

void CMagic::SetSkill(const CSkillDef* def) {
    m_pSkill = def;
    // A null definition clears the skill but leaves m_Value1 and m_Value2 at their old values.
    if (!def) return;
    m_Value1 = def->magicValue1;
    m_Value2 = def->magicValue2;
}

CGameObj* CMagic::GetOwner() const { return Lookup(m_OwnerHandle); }
CRole* CMagic::GetOwnerRole() const { return AsRole(GetOwner()); }
CGameObj* CMagic::GetTarget() const { return Lookup(m_TargetHandle); }
CRole* CMagic::GetTargetRole() const { return AsRole(GetTarget()); }

CGamePoint CMagic::GetTargetPoint() const {
    // A target that still resolves gives its live position; once it is gone, the stored point is
    // used.
    if (const CGameObj* t = GetTarget()) return {t->m_X, t->m_Y};
    return {m_TargetX, m_TargetY};
}

// Record pointers are kept, so the records array must outlive the lists. Timed and frame records
// fire in array order, and each cursor stops at the first record not yet due, so a late record
// placed before an early one holds back those behind it. A list index outside [0, kListPeriodic),
// for example -1, files the record as periodic.
void CMagic::SetupEffectLists(const SkillEffect* records, int n) {
    for (auto& l : m_Lists) l.clear();
    // The tick counter and both cursors restart, so a new set of records fires from its first
    // record.
    m_TickCounter = 0;
    m_NextTimed = 0;
    m_NextFrame = 0;
    if (!records) return;
    for (int i = 0; i < n; ++i) {
        const int list = records[i].list;
        m_Lists[list >= 0 && list < kListPeriodic ? list : kListPeriodic].push_back(&records[i]);
    }
}

void CMagic::ScheduleAreaHit(int32_t shape, int32_t radius, int32_t cells) {
    // No sweep is armed without a centre object. The last position (-100,-100) makes the first
    // check in StepTimers hit at once unless the centre is within 62 pixels of it on both axes; a
    // centre at (0,0) is 100 away, so it is hit on the next step.
    if (!GetCenterObject()) return;
    m_SweepShape = shape;
    m_SweepRadius = radius;
    m_SweepCells = cells;
    m_SweepLastX = -100;
    m_SweepLastY = -100;
}

void CMagic::Fire(const SkillEffect* record, CMagic* magic, int32_t arg) { ApplyEffect(record, magic, arg); }

void CMagic::RunAll(int list, CMagic* magic) {
    if (list < 0 || list >= kListCount) return;
    // A record may end the object's lists (a new definition): walk a copy.
    const std::vector<const SkillEffect*> records = m_Lists[list];
    for (const SkillEffect* r : records) Fire(r, magic, 0);
}

void CMagic::RunSelected(int list, CMagic* magic, int32_t code, int32_t arg) {
    if (list < 0 || list >= kListCount) return;
    const std::vector<const SkillEffect*> records = m_Lists[list];
    for (const SkillEffect* r : records)
        if (r->selector == code || r->selector == -1) Fire(r, magic, arg);
}

void CMagic::RunPeriodic(int list, CMagic* magic, int32_t tick) {
    if (list < 0 || list >= kListCount) return;
    const std::vector<const SkillEffect*> records = m_Lists[list];
    for (const SkillEffect* r : records) {
        // A period of 0 has no multiple to fire on.
        if (r->selector == 0) continue;
        // A record fires when tick is a multiple of its selector: with selector 5, at ticks 5, 10
        // and 15. StepTimers passes the counter after incrementing it, so tick 0 never comes from
        // there.
        if (tick % r->selector == 0) Fire(r, magic, 0);
    }
}

// A timed record is due when its selector is at most the counter before the increment, so selector
// 0 fires on the first step. Periodic records then see the incremented counter.
void CMagic::StepTimers() {
    // The size is re-read on every pass because firing a record may replace the lists.
    while (m_NextTimed >= 0 && m_NextTimed < static_cast<int32_t>(m_Lists[kListTimed].size())) {
        const SkillEffect* r = m_Lists[kListTimed][static_cast<size_t>(m_NextTimed)];
        if (r->selector > m_TickCounter) break;
        // The cursor moves before the record fires, so the record counts as done even if firing it
        // changes the lists. r points into the records array, not into the vector.
        ++m_NextTimed;
        Fire(r, this, 0);
    }
    ++m_TickCounter;
    if (!m_Lists[kListPeriodic].empty() && m_PeriodicEnabled) RunPeriodic(kListPeriodic, this, m_TickCounter);
    if (m_SweepShape != -1) {
        // Without a centre object the sweep has no position: skipped.
        if (CGameObj* c = GetCenterObject()) {
            // A new area hit needs the centre to have moved 63 pixels or more on either axis since
            // the last hit.
            if (std::abs(c->m_X - m_SweepLastX) >= 63 || std::abs(c->m_Y - m_SweepLastY) >= 63) {
                HitArea(m_SweepShape, m_SweepRadius, m_SweepCells, 0);
                m_SweepLastX = c->m_X;
                m_SweepLastY = c->m_Y;
            }
        }
    }
    // Counts down only while positive. The step that takes it to 0 hits once if m_Kind is 7; a
    // start of 2 gives the hit on the second step and none after.
    if (m_Countdown > 0 && --m_Countdown == 0 && m_Kind == 7) HitArea(1, 0, 1, 0);
}

void CMagic::StepFrameEffects() {
    if (IsDragState(m_pSkill)) {
        for (ObjHandle h : m_HitList.Handles()) {
            CGameObj* o = Lookup(h);
            // The walk ends at the first handle that no longer resolves. That handle is removed,
            // and the handles after it are not moved this frame.
            if (!o) {
                m_HitList.Remove(h);
                break;
            }
            CGamePoint p{o->m_X, o->m_Y};
            // OrbitStep moves p relative to the magic's own position, and the object is then
            // placed there.
            OrbitStep(p, m_X, m_Y, 64, 8);
            o->SetPos(p.x, p.y);
        }
    }
    while (m_NextFrame >= 0 && m_NextFrame < static_cast<int32_t>(m_Lists[kListFrame].size())) {
        CAnimPlayer* player = GetCurrentPlayer();
        // With no player, or a frame below the record's selector, the cursor stays put, so the
        // record fires on a later frame.
        if (!player) return;
        const SkillEffect* r = m_Lists[kListFrame][static_cast<size_t>(m_NextFrame)];
        if (player->m_CurFrame < r->selector) return;
        ++m_NextFrame;
        Fire(r, this, 0);
    }
}

void CMagic::HitRole(ObjHandle handle) {
    // Hit records run only for a handle that resolves to a role, with code 1 and the handle as
    // arg. The handle joins the hit list in every case.
    if (CRole* r = AsRole(Lookup(handle))) {
        RunSelected(kListHit, this, 1, static_cast<int32_t>(handle));
        if (IsDragState(m_pSkill)) r->SetState(m_pSkill->sideState, 1, 0, nullptr);
    }
    m_HitList.Add(handle);
}

void CMagic::CopyHitListTo(CMagic* other) const {
    if (!other) return;
    // Only handles that still resolve are copied, and they are added to what the other magic
    // already holds.
    for (ObjHandle h : m_HitList.Handles())
        if (Lookup(h)) other->m_HitList.Add(h);
}

// Returns 1 when the contact counts. A role needs a clear cell line. With no owner, or a skill of
// pattern 1, the owner camp stays -1. For a kind 0 skill the role's height must lie within a
// window of the base: with base 0, a role at height 70 fails the usual window of 65 but passes 85
// if it has state 101. heightRule narrows the window to exact equality, and force skips the height
// test.
int CMagic::CanHit(CGameObj* other, int force) {
    if (!other) return 0;
    const CGamePoint mine = PixelToTile({m_X, m_Y});
    const CGamePoint theirs = PixelToTile({other->m_X, other->m_Y});
    CRole* role = AsRole(other);
    if (role && !IsCellLineClear(mine, theirs, 3)) return 0;
    CGameObj* owner = GetOwner();
    int32_t ownerCamp = -1;
    if (owner && !(m_pSkill && m_pSkill->pattern == 1)) {
        if (const CActor* a = dynamic_cast<const CActor*>(owner)) ownerCamp = a->m_Camp;
        else if (COwnedProp* p = dynamic_cast<COwnedProp*>(owner)) ownerCamp = p->GetOwnerCamp();
    }
    int32_t heightBase = 0;
    // A kind 6 magic measures from its own height, or from 0 below 70. Others measure from the
    // owner's height, or from 0 without an owner.
    if (m_Kind == 6) heightBase = m_Height < 70 ? 0 : m_Height;
    else if (owner) heightBase = owner->m_Height;
    if (role) {
        if (m_pSkill && m_pSkill->kind == 0) {
            if (role->m_Camp == ownerCamp) return 0;
            int32_t window = role->HasState(101) ? 85 : 65;
            if (m_pSkill->heightRule) window = 1;
            if (!force && std::abs(role->m_Height - heightBase) >= window) return 0;
        }
        // The role may refuse the hit. Otherwise the hit is recorded, and a magic with no pierce
        // removes itself.
        if (!role->OnHit(this)) return 0;
        m_HitSomething = 1;
        HitRole(role->m_Handle);
        if (m_Pierce == 0) Remove();
        return 1;
    }
    // Objects of kind 10 to 20 are handed on only if they are buildings.
    if (other->m_Kind >= 10 && other->m_Kind <= 20) {
        if (CBld* b = dynamic_cast<CBld*>(other)) return b->OnMagicHit(this);
        return 0;
    }
    // Another magic decides the collision itself.
    if (CMagic* m = AsMagic(other)) return m->OnCollide(this);
    return 0;
}

// ---------------------------------------------------------------- owner-scaled values

float CMagic::Scaled(float skillValue, int rowCol) const {
    // Multiplies skillValue by a factor read from the owner's row for the skill group, at column
    // rowCol. Without an owner role the result is 0; with no row the factor is 1. A value in
    // [0,1000) is the factor itself. From 1000 up, the bonus for column 3 is divided by the whole
    // part of v-1000: v 1004 with bonus 12 gives 3, and v 1000.5 gives 1. A negative v reads the
    // same column of the row in slot -v (-2 reads slot 2), and stays v if that row is missing.
    CRole* owner = GetOwnerRole();
    if (!owner) return 0.0f;
    float factor = 1.0f;
    const CTxtRow* row = m_pSkill ? owner->GetSkillRow(m_pSkill->group) : nullptr;
    if (row) {
        const float v = row->GetFloat(rowCol);
        if (v >= 0.0f && v < 1000.0f) {
            factor = v;
        } else if (v >= 1000.0f) {
            const int32_t d = SaturatingInt(v - 1000.0f);
            // (v - 1000) below 1 truncates to 0: no division.
            factor = d != 0 ? static_cast<float>(owner->GetSkillBonus(row->GetInt(3))) / static_cast<float>(d) : 1.0f;
        } else {
            const CTxtRow* other = owner->GetSkillRowBySlot(SaturatingInt(-v));
            factor = other ? other->GetFloat(rowCol) : v;
        }
    }
    return factor * skillValue;
}

// Columns 8, 9 and 10 scale scaleA, scaleB and scaleC; with no skill the result is 0.
float CMagic::GetScaledA() const { return Scaled(m_pSkill ? m_pSkill->scaleA : 0.0f, 8); }
float CMagic::GetScaledB() const { return Scaled(m_pSkill ? m_pSkill->scaleB : 0.0f, 9); }
float CMagic::GetScaledC() const { return Scaled(m_pSkill ? m_pSkill->scaleC : 0.0f, 10); }

int32_t CMagic::GetLevelPercent(int i) const {
    const CRole* owner = GetOwnerRole();
    // Column 17+i of the owner's level row times the skill's percent, in 64 bits and truncated:
    // 200 at 150 gives 300. An i outside 0 to 2, or a missing owner, row or skill, gives 0.
    if (i < 0 || i > 2 || !owner || !owner->m_pLevelRow || !m_pSkill) return 0;
    const int64_t v = static_cast<int64_t>(owner->m_pLevelRow->GetInt(17 + i)) * m_pSkill->levelPercent[i] / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- hooks

void InstallMagicHooks() {
    // An object that is not a CMagic gives owner 0 and skill kind -1, and so does a magic without
    // a skill.
    g_WorldHooks.getMagicOwner = [](const CGameObj* magic) -> ObjHandle {
        const CMagic* m = dynamic_cast<const CMagic*>(magic);
        return m ? m->m_OwnerHandle : 0;
    };
    g_WorldHooks.getMagicSkillKind = [](const CGameObj* magic) -> int32_t {
        const CMagic* m = dynamic_cast<const CMagic*>(magic);
        return m && m->m_pSkill ? m->m_pSkill->kind : -1;
    };
    // Reads m_Active of any object, without a type check; null gives 0.
    g_WorldHooks.isMagicActive = [](const CGameObj* magic) -> int {
        return magic && magic->m_Active ? 1 : 0;
    };
}
