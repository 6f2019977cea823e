// The player's own role: standing idle it plays a fidget now and then,
// then thinks like any other role.
#include <algorithm>
#include <cstdlib>

#include "core/txt_table.h"
#include "gfx/anim.h"
#include "platform/random.h"
#include "roles/record/role_data.h"
#include "roles/role/player_role.h"
#include "roles/role/role.h"
#include "roles/role/role_posture_util.h"

namespace {
// The model-row column whose items are the fidget animations; item 0 is never played, since Update
// lifts every pick to at least 1.
constexpr int kFidgetCol = 8;
// The same id as kStateGuard in role.h: while that state is on, the role does not fidget.
constexpr int32_t kStateNoFidget = 106;
} // namespace

// Any positive result of the base set-up becomes 1, anything else 0.
int CRole60::SetupAppearance(const char* spriteSet) { return CRole::SetupAppearance(spriteSet) > 0 ? 1 : 0; }

void CRole60::Update() {
    // The player's role is always alerted.
    if (!HasState(kStateAlerted)) SetState(kStateAlerted, 1, 0, nullptr);
    // The countdown runs only while the role stands with no bound magic, no target, no state 106
    // and no stand bit.
    if (m_Motion == kMotionStand && !m_pBoundMagic && !m_TargetHandle && !HasState(kStateNoFidget) &&
        !(m_RoleBits & kRoleBitStand)) {
        --m_FidgetCountdown;
        const CAnimPlayer* anim = GetCurrentAnim();
        // A fidget waits until the current animation, if any, has ended and the countdown has
        // reached 0.
        if ((!anim || anim->IsAtEnd()) && m_FidgetCountdown <= 0) {
            const int n = m_pModelRow ? m_pModelRow->GetItemCount(kFidgetCol) : 0;
            // At least two items are needed because item 0 is skipped; with fewer the countdown is
            // not reset.
            if (n > 1) {
                // Two draws favour the low items. With n = 4 and a first draw of 3, the second
                // draw subtracts 0 to 2, giving 3, 2 or 1; a first draw of 0 is raised to 1.
                int32_t i = plat::Rand() % n;
                if (i > 0) i -= plat::Rand() % i;
                if (i < 1) i = 1;
                const int32_t item = role_posture::Item(m_pModelRow, kFidgetCol, i);
                // The item is the first animation of a block of directions, so adding the facing
                // picks the one the role faces.
                if (item != kTxtEmptyInt) PlaySpecialAnim(item + m_Facing, 1);
                // After a fidget the next one comes 168 to 447 ticks later.
                m_FidgetCountdown = plat::Rand() % 280 + 168;
            }
        }
    } else if (m_FidgetCountdown < 280) {
        // Once the role stops being idle, a countdown below 280 is pushed back to 280 to 559
        // ticks, so it never fidgets the moment it stands again; a longer countdown is kept.
        m_FidgetCountdown = plat::Rand() % 280 + 280;
    }
    // The fidget check runs before the AI update on every tick.
    CAiRole::Update();
}

// The base constructor sets kind 31; this one replaces it with 60 and gives the first fidget a
// delay of 280 to 559 ticks.
CRole60::CRole60() {
    m_Kind = 60;
    m_DataId = 1;
    SetPathCapacity(500);
    m_FidgetCountdown = plat::Rand() % 280 + 280;
}

// ---------------------------------------------------------------- attributes
// From the live player record and its class row; a role without a record
// (no hook, no record yet) keeps the level row's.

namespace {
const CTxtRow* ClassRow(const CRoleData* rec) { return rec ? rec->m_pClassRow : nullptr; }
int32_t ClassInt(const CRoleData* rec, int col) {
    const CTxtRow* row = ClassRow(rec);
    // A missing cell or record reads as 0.
    return row && row->HasValue(col) ? row->GetInt(col) : 0;
}
float ClassFloat(const CRoleData* rec, int col) {
    const CTxtRow* row = ClassRow(rec);
    // The cell is parsed with atof, so fractional percentages are kept.
    const char* s = row && row->HasValue(col) ? row->GetString(col) : nullptr;
    return s ? static_cast<float>(std::atof(s)) : 0.0f;
}
// 2147483520 is the largest float below 2^31, so the cast cannot overflow.
int32_t Trunc(float v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0f, 2147483520.0f)); }
constexpr int kClassDodgeCol = 6;
constexpr int kClassStRegenCol = 19;
constexpr int kClassStDrainCol = 20;
constexpr int32_t kStateNoHpRegen = 41;
constexpr int32_t kStateNoQiRegen = 40;
} // namespace

// Each getter below takes the value from the live record when there is one, and otherwise falls
// back to the AI role's level-row value.
int32_t CRole60::GetAP() { const CRoleData* r = GetRecord(); return r ? r->GetAP() : CAiRole::GetAP(); }
int32_t CRole60::GetDP() { const CRoleData* r = GetRecord(); return r ? r->GetDP() : CAiRole::GetDP(); }
int32_t CRole60::GetMaxHP() { const CRoleData* r = GetRecord(); return r ? r->GetMaxHP() : CAiRole::GetMaxHP(); }
int32_t CRole60::GetMaxQi() { const CRoleData* r = GetRecord(); return r ? r->GetMaxQi() : CAiRole::GetMaxQi(); }
int32_t CRole60::GetMaxST() { const CRoleData* r = GetRecord(); return r ? r->GetST() : CAiRole::GetMaxST(); }
// The record keeps max Nu as a float; it is clamped and truncated toward zero.
int32_t CRole60::GetMaxNu() { const CRoleData* r = GetRecord(); return r ? Trunc(r->m_MaxNu) : CAiRole::GetMaxNu(); }
int32_t CRole60::GetHR() { const CRoleData* r = GetRecord(); return r ? r->GetHR() : CAiRole::GetHR(); }
int32_t CRole60::GetDodgeFactor(int32_t facingDiff) {
    const CRoleData* r = GetRecord();
    // With a record, dodge is a flat class value (column 6) and the facing difference is ignored.
    return r ? ClassInt(r, kClassDodgeCol) : CAiRole::GetDodgeFactor(facingDiff);
}
float CRole60::GetHPRegen() {
    const CRoleData* r = GetRecord();
    if (!r) return CAiRole::GetHPRegen();
    // The resume value is a percentage of max HP: 500 max HP at 2 gives 10.0. State 41 stops
    // regeneration.
    return HasState(kStateNoHpRegen) ? 0.0f : static_cast<float>(GetMaxHP()) * r->GetHPResume() * 0.01f;
}
float CRole60::GetQiRegen() {
    const CRoleData* r = GetRecord();
    if (!r) return CAiRole::GetQiRegen();
    // Unlike HP, state 40 gives -1.0, which drains Qi instead of stopping it.
    return HasState(kStateNoQiRegen) ? -1.0f : static_cast<float>(GetMaxQi()) * r->GetQiResume() * 0.01f;
}
float CRole60::GetSTRegen() {
    const CRoleData* r = GetRecord();
    // Class column 19 is a percentage of max ST: 200 at "1.5" gives 3.0.
    return r ? static_cast<float>(GetMaxST()) * ClassFloat(r, kClassStRegenCol) * 0.01f : CAiRole::GetSTRegen();
}
float CRole60::GetSTDrain() {
    const CRoleData* r = GetRecord();
    return r ? ClassFloat(r, kClassStDrainCol) : CAiRole::GetSTDrain();
}
float CRole60::GetNuFactor() { const CRoleData* r = GetRecord(); return r ? r->GetNu() : CAiRole::GetNuFactor(); }
int32_t CRole60::GetSH() { const CRoleData* r = GetRecord(); return r ? r->GetSH() : CAiRole::GetSH(); }
int32_t CRole60::GetRunSpeed() { const CRoleData* r = GetRecord(); return r ? r->GetSP() : CAiRole::GetRunSpeed(); }
int32_t CRole60::GetIceDP() { const CRoleData* r = GetRecord(); return r ? r->GetIceDp() : CAiRole::GetIceDP(); }
int32_t CRole60::GetFireDP() { const CRoleData* r = GetRecord(); return r ? r->GetFireDp() : CAiRole::GetFireDP(); }
int32_t CRole60::GetPoisonDP() { const CRoleData* r = GetRecord(); return r ? r->GetPoisonDp() : CAiRole::GetPoisonDP(); }
