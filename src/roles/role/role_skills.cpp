// Skills in use: the learnt rows of the player's record, what a skill
// costs and whether the role can pay it and has the body parts for it,
// range and reach, the use itself and combo chains.
//
// Fields of a skill definition read here:
//   Qi and Nu cost percentages   column 6, items 1 and 2 (col6[0], col6[1])
//   body-part requirement code   column 4
//   minimum distance             column 12 (distance2)
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/txt_table.h"
#include "gfx/role_sprite.h"
#include "roles/magic/attached_magic.h"
#include "roles/magic/effect_calls.h"
#include "roles/magic/magic.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role/role_numbers.h"
#include "roles/tables/skill_table.h"
#include "world/map/grid_search.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"

using role_num::Sat;
using role_num::ToInt;

namespace {
// Columns of a learnt row in the player skill table. Column 1 holds the learnt skill id, which is
// also the level GetSkillLevel reports.
constexpr int kRowSkillId = 1;
constexpr int kRowGroup = 3;
constexpr int kRowTreeSlot = 4;
constexpr int kRowQiCost = 11;
constexpr int kRowNuCost = 12;
constexpr int kRowRange = 13;


// Returns -1 for a null definition or a group missing from the group table.
int CategoryOf(const CSkillDef* def) {
    const CSkillGopDef* gop = def ? g_SkillGopTable.GetAt(def->group) : nullptr;
    return gop ? gop->category : -1;
}

// Row cost times a percentage of one definition.
int64_t CostOf(const CTxtRow* row, int col, int32_t percent) {
    // An empty cost cell counts as 0. The 64-bit product keeps large costs from overflowing, and
    // the division truncates: base 40 at 50 percent gives 20.
    const int64_t base = row->HasValue(col) ? row->GetInt(col) : 0;
    return base * percent / 100;
}

// The row cost comes from the role's learnt row for the skill's group, so a group the role has not
// learnt costs 0.
int32_t Cost(const CRole* role, int32_t skillId, int wholeGroup, int col, int item) {
    const CSkillDef* def = skillId >= 0 ? g_SkillTable.GetAt(skillId) : nullptr;
    if (!def) return 0;
    const CTxtRow* row = role->GetSkillRow(def->group);
    if (!row) return 0;
    const CSkillGopDef* gop = g_SkillGopTable.GetAt(def->group);
    // When the whole group is asked for and the skill heads the group's list, the cost is the sum
    // for every listed skill. For example, base 40 with percentages 50, 50 and 100 gives 20 + 20 +
    // 40 = 80.
    if (wholeGroup && gop && !gop->values.empty() && gop->values[0] == skillId) {
        int64_t sum = 0;
        for (int32_t id : gop->values)
            if (const CSkillDef* d = id >= 0 ? g_SkillTable.GetAt(id) : nullptr) sum += CostOf(row, col, d->col6[item]);
        return Sat(sum);
    }
    return Sat(CostOf(row, col, def->col6[item]));
}

// A role without a sprite shows no body part, so every part requirement fails.
bool Shown(const CRoleSprite* sprite, const char* part) { return sprite && IsRoleSpritePartShown(sprite, part); }
} // namespace

// ---------------------------------------------------------------- learnt rows

const CTxtRow* CRole::GetSkillRow(int32_t group) const {
    const CRoleData* rec = GetRecord();
    if (!rec) return nullptr;
    // Returns the first learnt row of the group, in the record's learnt order.
    for (int32_t id : rec->m_LearnedSkills)
        if (const CTxtRow* r = g_PlayerSkillTable.GetRow(id); r && r->GetInt(kRowGroup) == group) return r;
    return nullptr;
}

int32_t CRole::GetSkillLevel(int32_t group) const {
    // Returns -2 without a record and -1 when the group is not learnt; callers tell these apart.
    if (!GetRecord()) return -2;
    const CTxtRow* r = GetSkillRow(group);
    return r ? r->GetInt(kRowSkillId) : -1;
}

int32_t CRole::GetSkillBonus(int32_t group) const {
    const CRoleData* rec = GetRecord();
    return rec ? rec->CountSkillPower(group) : 0;
}

const CTxtRow* CRole::GetSkillRowBySlot(int32_t slot) const {
    const CRoleData* rec = GetRecord();
    if (!rec) return nullptr;
    for (int32_t id : rec->m_LearnedSkills)
        if (const CTxtRow* r = g_PlayerSkillTable.GetRow(id); r && r->GetInt(kRowTreeSlot) == slot) return r;
    return nullptr;
}

// ---------------------------------------------------------------- costs

int32_t CRole::GetSkillQiCost(int32_t skillId, int wholeGroup) const { return Cost(this, skillId, wholeGroup, kRowQiCost, 0); }
int32_t CRole::GetSkillNuCost(int32_t skillId, int wholeGroup) const { return Cost(this, skillId, wholeGroup, kRowNuCost, 1); }

int CRole::CanUseSkill(const CSkillDef* skill) {
    if (!skill) return 0;
    const int32_t qi = GetSkillQiCost(skill->id, 1);
    // The check uses whole-group costs, while PaySkillCost charges only the single skill. A cost
    // of 0 never blocks.
    if (qi != 0 && static_cast<float>(qi) > m_Qi) return 0;
    const int32_t nu = GetSkillNuCost(skill->id, 1);
    if (nu != 0 && nu > m_Nu) return 0;
    // Category 3 skills are refused in scenes of type below 2.
    if (CategoryOf(skill) == 3 && g_CurScene && g_CurScene->GetScnType() < 2) return 0;
    const CRoleSprite* s = m_pSprite;
    // Each column 4 code names the sprite parts that must be shown; any other code needs none.
    switch (skill->col4) {
    case 1: return Shown(s, "LA") ? 1 : 0;
    case 2: return Shown(s, "RA") ? 1 : 0;
    case 3: return Shown(s, "RA") || Shown(s, "LA") ? 1 : 0;
    case 4: return Shown(s, "HD") ? 1 : 0;
    case 5: return Shown(s, "RH") ? 1 : 0;
    case 6: return Shown(s, "RA") && Shown(s, "LA") ? 1 : 0;
    case 7: return Shown(s, "RF") && Shown(s, "LF") ? 1 : 0;
    case 8: return Shown(s, "LH") ? 1 : 0;
    default: return 1;
    }
}

void CRole::PaySkillCost(const CSkillDef* skill) {
    if (!skill) return;
    CRoleData* rec = GetRecord();
    if (CategoryOf(skill) == 3) {
        // Category 3 skills cost no Qi or Nu. A player-camp role (10000 to 60000) instead uses up
        // its reserved item, and the reservation is cleared even without a record.
        if (m_Camp >= 10000 && m_Camp <= 60000 && m_ReservedItem != -1) {
            if (rec) rec->UseItem(rec->GetItem(m_ReservedItem));
            m_ReservedItem = -1;
        }
        return;
    }
    if (!rec) return;
    const int32_t qi = GetSkillQiCost(skill->id, 0);
    const int32_t nu = GetSkillNuCost(skill->id, 0);
    // Pending Qi is reduced only while it is below 1.
    if (m_PendingQi < 1) m_PendingQi = Sat(int64_t{m_PendingQi} - qi);
    AddQi(-static_cast<float>(qi));
    const RoleFlag* free = rec->FindFlagQuiet("xdjsy");
    // Nu is skipped when the record holds a flag of that name with value 10.
    if (!free || free->m_Value != 10) AddNu(-nu, 0);
}

// ---------------------------------------------------------------- range

int32_t CRole::SkillBaseRange(const CSkillDef* def) const {
    if (!def) return 0;
    // The skill of the held item in use takes the item's reach instead of the definition's range.
    return m_ItemSkill != -1 && def->id == m_ItemSkillId ? m_ItemSkillReach : def->range;
}

int32_t CRole::SkillBaseCells(const CSkillDef* def) const {
    if (!def) return 1;
    // Item reach turns into cells at 64 per cell, with at least 1. For example, reach 200 gives 3.
    return m_ItemSkill != -1 && def->id == m_ItemSkillId ? std::max(m_ItemSkillReach / 64, 1) : def->rangeCells;
}

int32_t CRole::GetSkillRange(int32_t skillId) const {
    const CSkillDef* def = skillId >= 0 ? g_SkillTable.GetAt(skillId) : nullptr;
    if (!def) return 0;
    const int32_t range = SkillBaseRange(def);
    // A range below 1 comes back negated, so 0 gives 0 and -50 gives 50. INT32_MIN cannot be
    // negated and maps to INT32_MAX.
    if (range < 1) return range == INT32_MIN ? INT32_MAX : -range;
    const CTxtRow* row = GetSkillRow(def->group);
    if (!row || !row->HasValue(kRowRange)) return range;
    int32_t k = row->GetInt(kRowRange);
    if (k < 0) {
        // A negative multiplier -k points to the learnt-table row k, whose column 13 is used
        // instead.
        const CTxtRow* other = k == INT32_MIN ? nullptr : g_PlayerSkillTable.GetRow(-k);
        if (!other || !other->HasValue(kRowRange)) return range;
        k = other->GetInt(kRowRange);
    }
    // The learnt row scales the base range. For example, range 64 with multiplier 2 gives 128.
    return Sat(int64_t{range} * k);
}

int CRole::IsInSkillReach(int32_t skillId, int32_t distance) const {
    const int64_t r = GetSkillRange(skillId);
    // The usable reach is shorter than the range by a band margin: range 100 gives 68 and range
    // 200 gives 104. A range of 0 gives -16, so no distance is in reach.
    const int64_t reach = r <= 64 ? r - 16 : r <= 128 ? r - 32 : r <= 192 ? r - 48 : r - 96;
    if (distance >= reach) return 0;
    const CSkillDef* def = skillId >= 0 ? g_SkillTable.GetAt(skillId) : nullptr;
    // An empty cell (65535) names no minimum either.
    if (def && def->distance2 != 0 && def->distance2 != 65535 && distance < def->distance2) return 0;
    return 1;
}

int32_t CRole::GetSkillRangeCells(int32_t skillId) const {
    const CSkillDef* def = skillId >= 0 ? g_SkillTable.GetAt(skillId) : nullptr;
    if (!def) return 0;
    if (!GetSkillRow(def->group)) return SkillBaseCells(def);
    // The value is the role's own: the shared definition keeps its cells.
    return std::max(GetSkillRange(skillId) / 64, 1);
}

// ---------------------------------------------------------------- use

CMagic* CRole::UseSkill(int32_t skillId, const CGamePoint* point, ObjHandle target) {
    // The skill must be known to the role and payable before any target or facing changes.
    const CSkillDef* def = GetKnownSkill(skillId);
    if (!def || !CanUseSkill(def)) return nullptr;
    CRole* t = AsRole(ResolveHandle(target));
    if (t && m_TargetHandle == 0) SetTarget(t, 0);
    CGamePoint aim{m_X, m_Y};
    if (point) aim = *point;
    else if (t) aim = {t->m_X, t->m_Y};
    if (GetSkillRange(skillId) != 0 && (point || t)) FaceTo(aim, {m_X, m_Y});
    CAttachedMagicList* list = g_CurMagicList;
    CMagic* magic = list ? list->CreateAttachedMagic(m_Handle, skillId, point, target) : nullptr;
    if (!magic) return nullptr;
    // The payment is skipped for magic that carries its own cost.
    if (!magic->m_OwnCost) PaySkillCost(def);
    m_QueuedOrder[0] = -1;
    return magic;
}

// The chain: m_SkillAux2 the group, m_SkillAux3 the index in its list.
void CRole::SetComboChain(const CSkillDef* skill) {
    if (!skill) return;
    m_SkillAux2 = skill->group;
    const CSkillGopDef* gop = g_SkillGopTable.GetAt(skill->group);
    // FindValue gives the skill's index in the group list. UseNextComboSkill reads the next entry
    // after it.
    m_SkillAux3 = gop ? gop->FindValue(skill->id) : -1;
}

CMagic* CRole::UseNextComboSkill(const CGamePoint* point, ObjHandle target) {
    // An index past the end of the list gives a negative id and ends the chain.
    const int32_t id = g_SkillGopTable.GetValue(m_SkillAux2, m_SkillAux3 + 1);
    if (id < 0) return nullptr;
    if (!CanUseSkillNow(id)) return nullptr;
    return UseSkill(id, point, target);
}

int32_t CRole::GetListedSkill(int32_t i) const {
    // Column 1 counts the listed groups, capped at 200, and the groups start at column 2.
    if (!m_pSkillRow || i < 0 || i >= std::min(m_pSkillRow->GetInt(1), 200) || !m_pSkillRow->HasValue(2 + i)) return -1;
    const int32_t group = m_pSkillRow->GetInt(2 + i);
    // Without a record a listed group counts as learnt.
    if (GetRecord() && !GetSkillRow(group)) return -1;
    return group;
}

int CRole::CastAtCell(int32_t x, int32_t y, int32_t spread) {
    // Only alerted roles outside the player camps cast at a cell.
    if (!HasState(kStateAlerted) || (m_Camp >= 10000 && m_Camp <= 60000)) return 0;
    if (SelectSkill(9) < 0) return 0;
    const CSkillDef* skill = GetCurrentSkill();
    if (!skill) return 0;
    CGamePoint cell{x, y};
    // A spread of 2 or more first moves the cell through FindOpenDirPoint, with spread - 1 passed
    // as its second argument.
    if (spread >= 2) cell = FindOpenDirPoint(cell, spread - 1);
    if (!g_CurMapGrid || !g_CurMapGrid->FindNearestFree(&cell, m_WalkClass, 6)) return 0;
    const CGamePoint mine = GetCell();
    const double dx = cell.x - mine.x, dy = cell.y - mine.y;
    // Cells nearer than 6 are refused. For example, dx 3 and dy 4 give 5.
    if (std::sqrt(dx * dx + dy * dy) < 6.0) return 0;
    if (CanUseSkillNow(skill->id)) {
        SetMotion(kMotionStand, 0, 0, 0);
        // Aims at the pixel centre of the cell: cell 10 gives 672.
        const CGamePoint centre{cell.x * 64 + 32, cell.y * 64 + 32};
        UseSkill(skill->id, &centre, 0);
    }
    // Returns 1 once the cell passes the checks, even when the skill cannot be used now.
    return 1;
}
