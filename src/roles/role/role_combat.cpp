// One hit of a magic object on a role, from the dodge roll to death; the
// combo that decides whether the player's hits still count; stagger; and
// what a kill gives: experience, notices and drops.
//
// The combo's skill groups and attackers are the role's two change lists;
// its weight is comboLoad.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/define_values.h"
#include "core/txt_table.h"
#include "platform/random.h"
#include "roles/items/drops.h"
#include "roles/magic/anim/magic_factory.h"
#include "roles/magic/attached_magic.h"
#include "roles/magic/magic.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role/role_numbers.h"
#include "roles/role_hooks.h"
#include "roles/save/save_mgr.h"
#include "roles/tables/skill_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_sound.h"

using role_num::Sat;
using role_num::ToInt;

namespace {
// State ids checked during a hit: no dodge, weak attacker, double hit and soften.
constexpr int32_t kStateNoDodge = 63;
constexpr int32_t kStateWeak = 64;
constexpr int32_t kStateDoubleHit = 59;
constexpr int32_t kStateSoften = 44;

// Player camps lie in 10000 to 60000, both ends included.
bool IsPlayerCampValue(int32_t camp) { return camp >= 10000 && camp <= 60000; }

// Looks only at value[0] of each node, from head to tail.
bool ListHas(const RoleChangeList& l, int32_t v) {
    for (const RoleChangeNode* n = l.head; n; n = n->next)
        if (n->value[0] == v) return true;
    return false;
}
// Appends at the tail and counts the node; callers test ListHas first, so the values in a list
// stay distinct.
void ListAdd(RoleChangeList& l, int32_t v) {
    auto* n = new RoleChangeNode;
    n->value[0] = v;
    if (l.tail) l.tail->next = n;
    else l.head = n;
    l.tail = n;
    ++l.count;
}

// Level is column 2 of the level row, or 0 without a role or row.
int32_t LevelOf(const CRole* r) { return r && r->m_pLevelRow ? r->m_pLevelRow->GetInt(2) : 0; }

// e x L x f / (D x M + L x f); -1 when the denominator is not positive
// (the element is then skipped).
int64_t ElementShare(int64_t e, int64_t level, int64_t f, int64_t defence, int64_t max) {
    // Example: e 30, level 40, f 50, defence 100, max 200 gives a denominator of 20000 + 2000 =
    // 22000 and 60000 / 22000 = 2 in integers.
    const int64_t den = defence * max + level * f;
    return den > 0 ? e * level * f / den : -1;
}

void PlaySoundAt(int32_t id, int32_t x, int32_t y) {
    if (g_WorldSound.playEffectAt) g_WorldSound.playEffectAt(id, {x, y}, 0);
}
} // namespace

// ---------------------------------------------------------------- hit resolution

int CRole::ResolveHit(CMagic* magic) {
    if (!magic) return 0;
    const CSkillDef* def = magic->GetSkill();
    // The gap between the eight-way direction to the magic and the facing is folded into 0 to 4:
    // direction 7 with facing 1 gives 6, then 2.
    int32_t d = std::abs(GetDir8({m_X, m_Y}, {magic->m_X, magic->m_Y}) - GetFacing8());
    if (d > 4) d = 8 - d;
    const int32_t dodgeFactor = GetDodgeFactor(d);

    CRole* attacker = magic->GetOwnerRole();
    if (!attacker) return 0;

    const int32_t hit = ToInt(static_cast<double>(static_cast<float>(attacker->GetHR()) * magic->GetScaledA()));
    int32_t defence = 0;
    const int32_t dp = GetDP();
    // Defence depends on stance: 1 when held, a quarter of DP while moving, a third in another
    // posture (kind 60 excepted), and full DP standing still.
    if (m_Posture == kPostureHeld) defence = 1;
    else if (m_Motion != kMotionStand) defence = dp / 4;
    else if (m_Kind != 60 && m_Posture != 0) defence = dp / 3;
    else defence = dp;
    // Dodge is defence scaled by the direction factor as a percent, and is halved under the
    // no-dodge state.
    int32_t dodge = Sat(int64_t{defence} * dodgeFactor / 100);
    if (HasState(kStateNoDodge)) dodge = ToInt(dodge * 0.5);

    // The magic misses when a roll below dodge is at least hit: dodge 100 and hit 60 miss on 60 to
    // 99, while hit at or above dodge never misses.
    if (dodge > 2 && plat::Rand() % dodge >= hit) return 0;

    int32_t damage = ToInt(static_cast<double>(static_cast<float>(attacker->GetAP()) * magic->GetScaledB()));
    if (attacker->HasState(kStateWeak)) damage = ToInt(damage * 0.5);
    const int64_t level = LevelOf(attacker);
    // Index 0 is ice, 1 fire and 2 poison, matching GetLevelPercent(i); each element with a
    // positive percent adds its share to the damage.
    const int32_t maxDp[3] = {g_MaxIceDp, g_MaxFireDp, g_MaxPoisonDp};
    const int32_t ownDp[3] = {GetIceDP(), GetFireDP(), GetPoisonDP()};
    int32_t element[3];
    for (int i = 0; i < 3; ++i) {
        element[i] = magic->GetLevelPercent(i);
        if (element[i] > 0)
            if (const int64_t e = ElementShare(element[i], level, 50, ownDp[i], maxDp[i]); e >= 0) damage = Sat(damage + e);
    }

    // The hurt sound from column 37 plays on one roll out of five.
    if (m_pModelRow && m_pModelRow->HasValue(37) && m_pModelRow->GetInt(37) > 0 && damage != 0 &&
        plat::Rand() % 5 == 1)
        PlaySoundAt(m_pModelRow->GetInt(37), m_X, m_Y);

    // Roles with AI kind 20 or 21 take no damage: they select skill 3 and aim it 192 units toward
    // the magic, drop items, lose exactly 1 HP, and kind 21 also staggers.
    const int32_t aiKind = m_pModelRow ? m_pModelRow->GetInt(31) : 0;
    if (aiKind == 20 || aiKind == 21) {
        SelectSkill(3);
        if (const CSkillDef* skill = GetCurrentSkill()) {
            if (m_pBoundMagic) m_pBoundMagic->Remove();
            CGamePoint p{m_X, m_Y};
            MoveDir8(p, GetDir8({m_X, m_Y}, {magic->m_X, magic->m_Y}), 192);
            GiveOrder(10, skill->id, p.x, p.y, 0, 0);
        }
        HandleDeathDrops(0, 0);
        ClearCurrentSkill();
        m_Hp -= 1.0f;
        if (aiKind == 21) {
            AddStagger(1);
            SetPosture(kPostureStagger);
            DropRoll(1);
        }
        return 0;
    }

    // A hit clears the busy state.
    if (HasState(kStateBusy)) SetState(kStateBusy, 0, 0, nullptr);
    // Hits from the same camp are halved, and the damage is split over the distinct attackers in
    // the second list: 30 damage with 3 attackers gives 10, never below 1.
    if (attacker->m_Camp == m_Camp) damage = ToInt(damage * 0.5);
    if (m_ChangeList2.count > 1) damage /= m_ChangeList2.count;
    damage = std::max(damage, 1);

    const int32_t ap = attacker->GetAP();
    // A divisor below 1 gives the cap, as an endless ratio would.
    float r = 8.0f;
    if (ap >= 1) {
        r = static_cast<float>(damage) / static_cast<float>(ap);
        if (r > 3.0f) r = std::min((r - 3.0f) * 0.1f + 3.0f, 8.0f);
    }
    attacker->AddNu(ToInt(attacker->GetNuFactor() * r), 1);
    const int32_t maxHp = GetMaxHP();
    // The target's ratio is damage over max HP times 25, eased past 3 at an eighth per unit: 40 of
    // 100 HP gives 10, then 3.875.
    r = 10.0f;
    if (maxHp >= 1) {
        r = static_cast<float>(damage) / static_cast<float>(maxHp) * 25.0f;
        if (r > 3.0f) r = std::min((r - 3.0f) * 0.125f + 3.0f, 10.0f);
    }
    AddNu(ToInt(GetNuFactor() * r), 1);

    CRoleData* rec = GetRecord();
    // Element defences come from the record, and are 0 without one.
    const int32_t recDp[3] = {rec ? rec->GetIceDp() : 0, rec ? rec->GetFireDp() : 0, rec ? rec->GetPoisonDp() : 0};
    // Both 0 and 65535 mean the skill has no side state.
    if (def && def->sideState != 0 && def->sideState != 65535 && def->sideStateChance > 0) {
        int64_t c = def->sideStateChance;
        // Each element the magic carries multiplies the percent chance by its share; a share of 0
        // makes c 0, and the roll can then never succeed.
        const int32_t roll = plat::Rand() % 100;
        if (rec)
            for (int i = 0; i < 3; ++i)
                if (const int64_t q = ElementShare(1, level, 100, recDp[i], maxDp[i]); element[i] > 0 && q >= 0) c *= q;
        if (roll < c) {
            // A double-hit side state doubles this hit's damage instead of being set.
            if (def->sideState == kStateDoubleHit) {
                damage = Sat(int64_t{damage} * 2);
            } else {
                // The state's parameter is scaled by the element shares in the same way, using f =
                // 50.
                int64_t p = def->sideStateParam;
                if (rec)
                    for (int i = 0; i < 3; ++i)
                        if (const int64_t q = ElementShare(1, level, 50, recDp[i], maxDp[i]); element[i] > 0 && q >= 0) p *= q;
                SetState(def->sideState, 1, Sat(p), magic);
            }
        }
    }

    int32_t stagger = ToInt(static_cast<double>(static_cast<float>(attacker->GetSH()) * magic->GetScaledC()));
    // Soften halves both damage and stagger; the steady state forces both to 1.
    if (HasState(kStateSoften)) {
        damage = ToInt(damage * 0.5);
        stagger = ToInt(stagger * 0.5);
    } else if (HasState(kStateSteadyA)) {
        damage = 1;
        stagger = 1;
    }
    // Stagger jitters by about a quarter either way: s = 40 becomes 40 + (0 to 19) - 10, so 30 to
    // 49.
    if (stagger / 2 > 0) stagger = stagger + plat::Rand() % (stagger / 2) - stagger / 4;
    AddStagger(stagger);

    // Skills whose column 27 is zero roll drops on each landed hit.
    if (def && def->col27 == 0) DropRoll(1);
    if (def && def->alwaysState[0] != 0 && def->alwaysState[0] != 65535)
        SetState(def->alwaysState[0], 1, def->alwaysState[1], magic);

    const float before = m_Hp;
    AddHP(-static_cast<float>(damage));
    // Pending HP is lowered by the HP actually lost, only once it is already 0 or less: from 50 to
    // 20 HP takes 30 off.
    if (m_PendingHp <= 0) m_PendingHp = Sat(int64_t{m_PendingHp} - ToInt(before - m_Hp));

    // On death the death action plays first, only when m_DeathAction is 0 or more, then Die runs
    // with the skill's death mode.
    if (m_Hp <= 0.0f) {
        if (m_DeathAction >= 0) PlayDeathOnce();
        Die(def ? def->deathMode : 0, 0);
    }
    m_HitFlag = 1;
    m_HitCountdown = 1;
    // 1 means the hit landed; a miss, a missing attacker or the AI 20/21 path return 0.
    return 1;
}

// ---------------------------------------------------------------- stagger

void CRole::SetStaggerThreshold(int initial) {
    // A first call splits max HP over the items in column 24 (300 HP over 3 gives 100); a later
    // call raises the threshold by max/6 plus a roll below max/4, so 120 HP adds 20 to 49.
    const int32_t max = GetMaxHP();
    if (initial) {
        const int32_t parts = m_pModelRow ? m_pModelRow->GetItemCount(24) : 0;
        m_StaggerThreshold = parts >= 2 ? max / parts : max;
    } else if (max / 4 > 2) {
        const int32_t grow = plat::Rand() % (max / 4) + max / 6;
        m_StaggerThreshold = Sat(int64_t{m_StaggerThreshold} + grow);
    }
    m_StaggerAccum = 0;
}

// Past the threshold a part is lost, but a role that CanLosePart holds out until the total passes
// twice the threshold.
void CRole::AddStagger(int32_t s) {
    m_StaggerAccum = Sat(int64_t{m_StaggerAccum} + s);
    if (m_StaggerAccum <= m_StaggerThreshold) return;
    if (CanLosePart() && int64_t{m_StaggerAccum} <= int64_t{m_StaggerThreshold} * 2) return;
    LosePart(0);
}

// ---------------------------------------------------------------- combo

int CRole::CountComboHit(CMagic* magic) {
    if (!magic) return 0;
    // The first hit of a combo stores the HP, whole part only, for GetComboRating.
    if (m_ComboHits == 0.0f) m_ComboStartHp = static_cast<float>(ToInt(m_Hp));
    m_ComboHits += 1.0f;
    const ObjHandle who = magic->m_OwnerHandle;
    if (who && !ListHas(m_ChangeList2, static_cast<int32_t>(who))) ListAdd(m_ChangeList2, static_cast<int32_t>(who));
    // With more than two attackers, hits after the third no longer count.
    if (m_ChangeList2.count > 2 && m_ComboHits > 3.0f) return 0;
    CRole* attacker = magic->GetOwnerRole();
    // Only kind-60 attackers are limited by the weight; others always count.
    if (!attacker || attacker->m_Kind != 60) return 1;
    const int32_t g = m_ChangeList1.count;
    // With 2 groups the limit is 3 * 0.8 + 0.2 = 2.6, and the halo doubles it to 5.2.
    float limit = static_cast<float>(g + 1) * 0.8f + 0.2f;
    if (attacker->HasState(kStateHalo)) limit *= 2.0f;
    const CSkillDef* skill = magic->GetSkill();
    const int32_t group = skill ? skill->group : -1;
    // With a skill row, each hit adds 1/per (per 2 adds 0.5), and it counts while the weight stays
    // below count * 0.8 + 0.2; this test uses the group count after adding and has no halo
    // doubling.
    if (const CTxtRow* row = skill ? attacker->GetSkillRow(group) : nullptr) {
        if (!ListHas(m_ChangeList1, group)) ListAdd(m_ChangeList1, group);
        if (!row->HasValue(19)) return 1;
        const float per = row->GetFloat(19);
        // Below 1 the weight would grow without end: nothing is added.
        if (per >= 1.0f) m_ComboLoad += 1.0f / per;
        return m_ComboLoad < static_cast<float>(m_ChangeList1.count) * 0.8f + 0.2f ? 1 : 0;
    }
    if (limit <= m_ComboLoad) return 0;
    const CSkillGopDef* gop = g_SkillGopTable.GetAt(group);
    const int32_t n = gop ? static_cast<int32_t>(gop->values.size()) : 0;
    // Without a row, the weight grows by (g * 0.1 + 0.2) over the group's entry count: g 2 and 4
    // entries add 0.1.
    if (n >= 1) m_ComboLoad += (static_cast<float>(g) * 0.1f + 0.2f) / static_cast<float>(n);
    return 1;
}

void CRole::ResetCombo(int force) {
    // Unless forced, the combo is kept while the role has at least 1 HP.
    if (!force && m_Hp >= 1.0f) return;
    m_ComboLoad = 0.0f;
    m_ChangeList1.Clear();
    m_ChangeList2.Clear();
    m_ComboHits = 0.0f;
}

int32_t CRole::GetComboRating() {
    CRole* attacker = AsRole(GetLastAttacker());
    // Only a last attacker from a player camp earns a rating.
    if (!attacker || !IsPlayerCampValue(attacker->m_Camp)) return 0;
    int32_t a = 0;
    const int64_t lost = int64_t{ToInt(m_ComboStartHp)} - ToInt(m_Hp);
    const int32_t ap = attacker->GetAP();
    // HP lost over AP adds up to 30; with fewer than 3 groups g goes negative. Example: 24 hits
    // give 18, 5 groups 12, 500 lost at AP 50 adds 10, for 40 in all.
    if (ap > 0 && lost > ap) a = static_cast<int32_t>(std::min<int64_t>(lost / ap, 30));
    const int32_t g = std::min((m_ChangeList1.count - 3) * 6, 30);
    const int32_t h = ToInt(m_ComboHits);
    const int32_t hp = h <= 18 ? std::min(h - 3, 40) : std::min((h - 18) / 2 + 15, 40);
    return hp + g + a;
}

// ---------------------------------------------------------------- kill rewards

void CRole::OnKillReward() {
    // Only kills by a player-camp role give rewards.
    CRole* killer = AsRole(GetLastAttacker());
    if (!killer || !IsPlayerCampValue(killer->m_Camp)) return;
    CRole* credited = killer;
    CRoleData* rec = killer->GetRecord();
    bool half = false;
    if (!rec) {
        // A follower's kill goes to the record that lists it, at half.
        CRoleData* local = g_RoleHooks.getLocalPlayerRecord ? g_RoleHooks.getLocalPlayerRecord() : nullptr;
        if (local && local->HasFollower(killer->m_Handle)) {
            rec = local;
            credited = AsRole(local->GetRole());
            half = true;
        }
    }
    const int32_t rating = GetComboRating();
    // Experience needs column 16 of the level row and a record; the rating is worked out first
    // either way.
    if (!rec || !m_pLevelRow || !m_pLevelRow->HasValue(16)) return;
    if (rating > 20) {
        const char* label = g_TextTable.GetCell(188, 1);
        char text[256];
        std::snprintf(text, sizeof text, "%s: %d", label ? label : "", rating);
        RoleNotice(text);
        // The rating sound is 279 up to 40, 280 up to 70, and 281 above that.
        const int sound = rating <= 40 ? 279 : rating <= 70 ? 280 : 281;
        if (g_WorldSound.playEffect) g_WorldSound.playEffect(sound, 0, 50, 0);
    }
    int64_t exp = m_pLevelRow->GetInt(16);
    int64_t gap = int64_t{rec->m_Level} - LevelOf(this);
    // Higher difficulty narrows the level gap by 6 or 12 before scaling.
    if (g_SaveMgr.m_Difficulty == 2) gap -= 6;
    else if (g_SaveMgr.m_Difficulty == 3) gap -= 12;
    // A gap of 6 to 14 scales by (15 - gap)/10: 200 experience at gap 8 gives 140; a gap of 15 or
    // more leaves a twentieth. Half credit follows, with a floor of 1.
    if (gap > 5 && gap < 15) exp = (15 - gap) * exp / 10;
    else if (gap >= 15) exp = exp / 20;
    if (half) exp /= 2;
    exp = std::max<int64_t>(exp, 1);
    // A leader whose role is not in this world still gains on its record.
    if (credited) credited->AddExp(Sat(exp));
    else rec->AddExp(Sat(exp));
    // A rating above 20 also brings rated drops.
    if (rating > 20) HandleDeathDrops(1, rating);
}

void CRole::HandleDeathDrops(int killed, int32_t rating) {
    // Props drop through the object manager; generated drops only in scene types of 2 or more,
    // keyed by model column 1.
    if (g_CurObjMng) g_CurObjMng->DropProps(this, killed);
    if (g_CurScene && g_CurScene->GetScnType() >= 2 && m_pModelRow)
        GenerateDrops(m_pModelRow->GetInt(1), {m_X, m_Y}, rating);
}

void CRole::PlayDeathOnce() {
    // The flag makes sure drops and the death sound from column 38 happen once per role.
    if (m_DeathPlayed) return;
    m_DeathPlayed = 1;
    HandleDeathDrops(1, 0);
    if (m_pModelRow && m_pModelRow->HasValue(38)) PlaySoundAt(m_pModelRow->GetInt(38), m_X, m_Y);
}

void CRole::AddExp(int32_t amount) {
    CRoleData* rec = GetRecord();
    if (!rec) return;
    const int32_t level = rec->m_Level;
    rec->AddExp(amount);
    // A level-up restores a third of max HP and Qi once, however many levels were gained.
    if (rec->m_Level == level) return;
    AddHP(static_cast<float>(rec->GetMaxHP()) * 0.33333334f);
    AddQi(static_cast<float>(rec->GetMaxQi()) * 0.33333334f);
    SetState(kStateLevelUp, 1, 0, nullptr);
}

// Strength is AP times whole HP, saturated.
int32_t CRole::GetStrength() { return Sat(int64_t{GetAP()} * ToInt(m_Hp)); }

CRole* CRole::FindStrongerRole() {
    const int32_t mine = GetStrength();
    // The current target is checked first; only player-camp roles then scan nearby roles and
    // return the first stronger one.
    if (CRole* t = AsRole(GetTargetRole()); t && t->GetStrength() > mine) return t;
    if (!IsPlayerCampValue(m_Camp)) return nullptr;
    for (CRole* r = FindFirstRoleNear(0, 10); r; r = FindNextRoleNear())
        if (r->GetStrength() > mine) return r;
    return nullptr;
}

// ---------------------------------------------------------------- hooks

void InstallCombatHooks() {
    // Each hook passes the object to the role method, and non-roles are ignored.
    g_SceneHooks.saveToSheet = [](CGameObj* role) {
        if (CRole* r = AsRole(role)) r->SaveToSheet();
    };
    g_SceneHooks.loadFromSheet = [](CGameObj* role) {
        if (CRole* r = AsRole(role)) r->LoadFromSheet();
    };
    InstallMagicHooks();
    InstallAttachedMagicHooks();
    InstallAnimMagicHooks();
}
