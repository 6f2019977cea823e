// The role's set-up (Init, the model rows, the composed sprite), its view
// notices, targets, removal and the small queries the other role files share.
#include "roles/role/role.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/txt_table.h"
#include "gfx/role_sprite.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "roles/save/save_mgr.h"
#include "roles/swarm/point_swarm.h"
#include "roles/tables/model_tables.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_desc.h"
#include "world/objects/obj_mng.h"
#include "world/scene/scn_mng.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/view_tracker.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/sky/obj_light.h"
#include "world/things/anim_map_obj.h"

namespace {

// Views are refreshed only after a move of 128 position units on either axis, which is two cells
// at the 64 per cell that OpenReturnPortal divides by.
constexpr int32_t kViewStep = 128;

// "%s初始态招式%d错误，坐标（%d,%d）"
constexpr char kBadInitialSkill[] =
    "%s\xb3\xf5\xca\xbc\xcc\xac\xd5\xd0\xca\xbd%d\xb4\xed\xce\xf3\xa3\xac\xd7\xf8\xb1\xea\xa3\xa8%d,%d\xa3\xa9";

// An empty cell reads " ".
const char* RowText(const CTxtRow* row, int col) {
    // A null row and a blank cell both give "", so callers never get null.
    const char* s = row ? row->GetString(col) : nullptr;
    return s && std::string(s) != " " ? s : "";
}

// The sprite of the model's columns 4, 6 and 5, its main part bound so the
// role's animation set exists from the start.
CRoleSprite* ComposeSprite(const CTxtRow* row) {
    // The parts are passed in column order 4, 6, 5.
    CRoleSprite* s = CreateRoleSprite(RowText(row, 4), RowText(row, 6), RowText(row, 5));
    if (s && s->m_pMainPart) s->m_pMainPart->EnsureBound();
    return s;
}

} // namespace

// Column 12 lists the action animations; a placement names one by its item
// number, and an item the row lacks falls back to the first.
int32_t ActionAnimItem(const CTxtRow* row, int32_t item) {
    if (!row || !row->HasValue(12)) return kTxtEmptyInt;
    const int32_t v = row->GetIntItem(12, item);
    // Without column 12 the result is kTxtEmptyInt. A placement naming item 3 on a row that lists
    // only two items gets item 0.
    return v != kTxtEmptyInt ? v : row->GetIntItem(12, 0);
}

namespace {

// Only a to z are upper-cased and all other bytes are compared as they are; the final test also
// requires both strings to end together.
bool EqualsNoCaseAscii(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return *a == *b;
}

} // namespace

int32_t CRole::s_ConfusedCamp = 99;
int32_t CRole::s_DrawingElsewhere = 1;

// Frees each node from the head, then leaves the list empty.
void RoleChangeList::Clear() {
    while (head) {
        RoleChangeNode* n = head->next;
        delete head;
        head = n;
    }
    tail = nullptr;
    count = 0;
}

// The class bit decides the cast, so no dynamic type check is made; a null object or a non-role
// gives null.
CRole* AsRole(CGameObj* obj) { return obj && (obj->m_ClassBits & kClassBitRole) ? static_cast<CRole*>(obj) : nullptr; }
const CRole* AsRole(const CGameObj* obj) {
    return obj && (obj->m_ClassBits & kClassBitRole) ? static_cast<const CRole*>(obj) : nullptr;
}

CRolePackCalls g_RolePackCalls;

CRole* RoleOf(ObjHandle handle) { return AsRole(GetRoleByHandle(handle)); }

// The class bit lets AsRole accept the object. Kind 31 is the default that subclasses overwrite,
// as CRole60 does with 60. m_pGroup is still null here, so ClearTarget only resets the handle.
CRole::CRole() {
    m_ClassBits |= kClassBitRole;
    m_Kind = 31;
    ClearTarget();
    m_ChangeList1.Clear();
    m_ChangeList2.Clear();
    m_KeptStateFlag = 1;
    m_KeptStateFlag = 0;
}

CRole::~CRole() {
    // The group is left first, while m_pGroup is still set; the attachments, overlays and swarm
    // are owned and deleted, and the cell is left last.
    if (m_pGroup && g_RolePackCalls.leave) g_RolePackCalls.leave(this);
    for (CGameObj*& a : m_Attachments) {
        delete a;
        a = nullptr;
    }
    for (CAnimRes*& o : m_pOverlays) {
        delete o;
        o = nullptr;
    }
    delete m_pSwarm;
    m_pSwarm = nullptr;
    m_ChangeList1.Clear();
    m_ChangeList2.Clear();
    LeaveCell();
}

// ---------------------------------------------------------------- rows

int CRole::ModelHas(int col) const { return m_pModelRow && m_pModelRow->HasValue(col); }
// Missing rows read as 0, which looks like a stored 0; ModelHas and LevelHas tell the two apart.
int32_t CRole::ModelInt(int col) const { return m_pModelRow ? m_pModelRow->GetInt(col) : 0; }
int CRole::LevelHas(int col) const { return m_pLevelRow && m_pLevelRow->HasValue(col); }
int32_t CRole::LevelInt(int col) const { return m_pLevelRow ? m_pLevelRow->GetInt(col) : 0; }

// ---------------------------------------------------------------- set-up

int CRole::Init(CObjDesc* desc) {
    if (!desc) return 0;
    CMapObj::Init(desc);
    // A role of kind 60 keeps its walk class instead of taking the class of its start cell.
    if (m_Kind != 60) {
        CMapGrid* grid = Grid();
        const CMapCell* cell = grid ? grid->GetCell(desc->m_X, desc->m_Y) : nullptr;
        if (cell) SetWalkClass(static_cast<uint8_t>(cell->GetMoveClass()));
    }
    // Record word 30 of 1 joins the group of words 31-34.
    auto* rec = dynamic_cast<CObjDesc11*>(desc);
    // A join happens only when the record word is 1, the manager has a group registry and the pack
    // hook is installed.
    if (rec && rec->m_Words[0] == 1 && g_CurObjMng && g_CurObjMng->m_pRoleGroups && g_RolePackCalls.join)
        g_RolePackCalls.join(this, g_CurObjMng->m_pRoleGroups, rec->m_Words[1], rec->m_Words[2], rec->m_Words[3],
                             rec->m_LastWord);
    return 1;
}

int CRole::InitModel(const void* model) { return InitFromModel(static_cast<const CTxtRow*>(model)); }

int CRole::InitFromModel(const CTxtRow* row) {
    m_InitFlag = 0;
    m_pModelRow = row;
    if (!row) return 0;
    // Column 1 is the id shared by the skill-list table and the private (level) table.
    const int32_t id = row->GetInt(1);
    m_pSkillRow = g_RoleSkillListTable.GetRow(id);
    m_pLevelRow = g_RolePrivateTable.GetRow(id);
    m_DerivedWord = static_cast<uint16_t>(row->GetInt(2));
    SetCamp(row->GetInt(34));
    m_RoleBits = 0;
    // The light radius is column 26 * 240 / 64 + 480: a value of 32 gives 120 + 480 = 600.
    if (row->HasValue(20) && row->GetInt(20) != 0 && g_CurLightList)
        g_CurLightList->Add(m_Handle, 0, row->GetInt(26) * 240 / 64 + 480, 0xFFFFFF, 0xFFFFFF);
    m_TrailEffect = row->GetInt(46);
    SetRadius(row->HasValue(26) ? row->GetInt(26) : 0);
    const CGamePoint cell = GetCell();
    // A model with column 44 set to 1 enters its cell in mode 2. A role that cannot take its cell
    // is removed, but the result is still 1.
    if (!EnterCell(cell.x, cell.y, row->GetInt(44) == 1 ? 2 : 1)) {
        Remove();
        return 1;
    }
    const CGamePoint at = GetCell();
    SetTilePos(at.x, at.y);
    if (LevelHas(7)) m_StandAnim = LevelInt(7);
    FillPools();
    // Column 43 below 3 means 8 directions, otherwise 16; SetupAppearance and IsAttackAnim use
    // this count.
    m_DirCount = row->GetInt(43) < 3 ? 8 : 16;
    m_SpecialDeath = 0;
    // A level-row column 11 of 10000 or more makes the role untouchable, and for camps outside 0
    // to 99 it also marks a special death.
    if (LevelHas(11) && LevelInt(11) >= 10000) {
        SetFlag(kRoleBitUntouchable, 1);
        if (m_Camp < 0 || m_Camp > 99) m_SpecialDeath = 1;
    }
    m_DeathAction = row->HasValue(40) ? row->GetInt(40) : 0;
    const int32_t v = LevelHas(6) ? LevelInt(6) : 0;
    // Level column 6 scaled by difficulty: v = 10 gives 22, 10, 5 and 3 for difficulties 0, 1, 2
    // and 3 or higher.
    switch (g_SaveMgr.m_Difficulty) {
    case 0: m_AiValue = 2 * v + 2; break;
    case 1: m_AiValue = v; break;
    case 2: m_AiValue = v / 2; break;
    default: m_AiValue = v / 3; break;
    }
    const char* picture = GetPictureName();
    // A picture name of "auto", in any case, marks the role as scripted.
    m_Scripted = picture && EqualsNoCaseAscii(picture, "auto") ? 1 : 0;
    return 1;
}

int CRole::SetupAppearance(const char* spriteSet) {
    if (m_Removed || !m_pModelRow) return 0;
    const CTxtRow* row = m_pModelRow;
    DestroyRoleSprite(&m_pSprite);
    m_pSprite = ComposeSprite(row);
    // A set of "NULL" counts the same as none.
    if (spriteSet && *spriteSet && std::string(spriteSet) != "NULL") {
        // Split at '*' and joined again: empty pieces drop out.
        std::string joined;
        // For example, "a**b*" becomes "a*b".
        for (const char* p = spriteSet; *p;) {
            const char* e = p;
            while (*e && *e != '*') ++e;
            if (e > p) {
                if (!joined.empty()) joined += '*';
                joined.append(p, e);
            }
            p = *e ? e + 1 : e;
        }
        // If the parts are refused, the set text is shown and the sprite is rebuilt from the model
        // row alone.
        if (!m_pSprite || !SetRoleSpriteParts(m_pSprite, joined.c_str())) {
            plat::MessageBox(spriteSet, "");
            DestroyRoleSprite(&m_pSprite);
            m_pSprite = ComposeSprite(row);
        }
    }
    SetDirection(plat::Rand() % m_DirCount);
    SetMotion(kMotionStand, 0, 0, 0);
    SetAnimIndex(-1);
    SetAnimOrDefault(-1);
    CGameRect r{};
    // The label sits 10 above the sprite's height; with no sprite or rectangle it is just 10.
    m_LabelHeight = (m_pSprite && GetRoleSpriteRect(m_pSprite, {0, 0}, &r) ? r.height : 0) + 10;

    auto* rec = dynamic_cast<CObjDesc11*>(m_pDesc);
    auto* rec12 = dynamic_cast<CObjDesc12*>(m_pDesc);
    const int32_t mode = rec ? rec->m_Logic : -1;
    // Idle modes 0 and 4 start in the placement's action animation and facing; the low 16 bits
    // give the first animation of the block.
    if (mode == 0 || mode == 4) {
        const int32_t anim = ActionAnimItem(row, rec12 ? rec12->m_PatrolX : 0);
        const int32_t facing = rec12 ? rec12->m_Dir : 0;
        m_ItemSkill = -1;
        SetDirection(facing);
        SetAnimIndex((anim & 0xFFFF) + m_Facing);
        if (mode == 4) {
            m_InitialActionOpen = 0;
            const int32_t skill = rec12 ? rec12->m_PatrolY : 0;
            // A mode-4 skill the role cannot use now turns the record into mode 0, clears both
            // patrol words and reports the model name (column 0), the skill and the position.
            if (!CanUseSkillNow(skill)) {
                rec->m_Logic = 0;
                char text[256];
                std::snprintf(text, sizeof text, kBadInitialSkill, RowText(row, 0), skill, rec->m_X, rec->m_Y);
                plat::MessageBox(text, "");
                if (rec12) {
                    rec12->m_PatrolX = 0;
                    rec12->m_PatrolY = 0;
                }
                SetAnimIndex(-1);
            }
        }
    } else {
        SetAnimIndex(-1);
    }
    UpdateSpeed(0);
    SetAnimOrDefault(-1);
    if (g_CurScene) g_CurScene->UpdateViews(m_Handle);
    // Animations of more than two frames start on a random frame, so roles placed together are out
    // of step.
    if (CAnimPlayer* p = GetCurrentAnim(); p && p->m_FrameCount > 2) p->m_CurFrame = plat::Rand() % p->m_FrameCount;
    // Level-row column 8: the model class, then the initial state.
    if (m_pLevelRow && m_pLevelRow->GetIntItem(8, 1) != kTxtEmptyInt)
        SetState(m_pLevelRow->GetIntItem(8, 1), 1, 0, nullptr);
    return 1;
}

// ---------------------------------------------------------------- small operations

int CRole::SetPictureName(const char* name) {
    if (!m_pDesc) return 0;
    const uint32_t type = m_pDesc->m_Type;
    auto* rec = dynamic_cast<CObjDesc11*>(m_pDesc);
    // Returns 0 with no record, the record type when it is outside 10 to 17 or not a CObjDesc11,
    // and otherwise the length of the stored text.
    if (type < 10 || type > 17 || !rec) return static_cast<int>(type);
    rec->SetText(name);
    return static_cast<int>(std::string(rec->m_Text).size());
}

void CRole::NotifyViews() {
    if (g_CurScene) g_CurScene->UpdateViews(m_Handle);
}

void CRole::UntrackRole() {
    if (g_CurScene) g_CurScene->UntrackAll(m_Handle);
}

void CRole::NotifyViewsIfMoved() {
    if (!g_CurScene) return;
    // A move of 100 in x and 50 in y updates nothing; a move of 130 in x updates the views and
    // makes the current point the new reference.
    if (std::abs(m_X - m_LastViewX) < kViewStep && std::abs(m_Y - m_LastViewY) < kViewStep) return;
    // The player's own view moved with it: until the client places the view
    // again this frame, its old rectangle would judge the others wrongly.
    if (m_Kind == 60)
        if (CViewTracker* own = g_CurScene->FindTrackerByRole(m_Handle)) own->m_ViewPending = 1;
    g_CurScene->UpdateViews(m_Handle);
    m_LastViewX = m_X;
    m_LastViewY = m_Y;
}

CActor* CRole::GetTargetRole() {
    CGameObj* t = GetTarget();
    // Only kinds 30 to 100 count as role targets.
    return t && t->m_Kind >= 30 && t->m_Kind <= 100 ? dynamic_cast<CActor*>(t) : nullptr;
}

int CRole::CanRun() {
    // Running needs all of these: not busy, no no-run bit, posture 0, running allowed, no bound
    // magic, at least 5 stamina, and model column 16 present.
    return !HasState(kStateBusy) && !(m_RoleBits & kRoleBitNoRun) && m_Posture == 0 && m_RunAllowed &&
                   !m_pBoundMagic && m_St >= 5.0f && ModelHas(16)
               ? 1
               : 0;
}

void CRole::ClearOtherStates() {
    for (int32_t k = 0; k < 128; ++k)
        if (k != m_KeptState && m_States[k]) EndState(k);
    // Ends "pseudo-state 128", which is no state: SetState refuses it.
    if (m_KeptState >= 0 && m_KeptState < 128 && m_States[m_KeptState]) EndState(128);
    m_KeptStateFlag = 0;
}

int CRole::IsAttackAnim() {
    if (m_DirCount <= 0) return 0;
    // The index is rounded down to the first animation of its direction block: with 8 directions,
    // 21 gives 16, which is then matched against the attack columns 8, 10, 14, 17 and 19.
    const int32_t start = GetCurrentAnimIndex() / m_DirCount * m_DirCount;
    for (int col : {8, 10, 14, 17, 19})
        if (ModelHas(col) && ModelInt(col) == start) return 1;
    return 0;
}

// The offset is ignored; the level row is looked up again by the model's id.
void CRole::SelectAttributeRow(int32_t) {
    if (m_pModelRow) m_pLevelRow = g_RolePrivateTable.GetRow(m_pModelRow->GetInt(1));
}

void CRole::ClearTarget() {
    m_TargetHandle = 0;
    if (m_pGroup && g_RolePackCalls.clearTarget) g_RolePackCalls.clearTarget(m_pGroup);
}

int CRole::CannotAct() const {
    return HasState(kStateBusy) || m_Posture == 2 || m_Posture == 3 || m_Posture == kPostureKnockedUp ||
                   m_Posture == kPostureHeld
               ? 1
               : 0;
}

// A class override other than -1 wins over level column 8; with neither the result is -1.
int32_t CRole::GetModelClass() const {
    if (m_ClassOverride != -1) return m_ClassOverride;
    return LevelHas(8) ? LevelInt(8) : -1;
}

int CRole::IsUntargetable() { return HasState(kStateDodging) || (m_RoleBits & kRoleBitUntouchable) ? 1 : 0; }

int CRole::IsMobile() const {
    return !(m_RoleBits & kRoleBitNoMove) && m_Speed != 0 && !HasState(kStateGuard) ? 1 : 0;
}

int CRole::Remove() {
    // A second call returns 1 and repeats nothing. Before the base removal, the path is cleared,
    // the cell left and the busy state ended. Views stop tracking the role only when it is not
    // dying.
    if (m_Removed) return 1;
    m_PathLength = 0;
    m_PathIndex = 0;
    LeaveCell();
    if (m_States[kStateBusy]) SetState(kStateBusy, 0, 0, nullptr);
    if (!m_Dying) UntrackRole();
    return CMapObj::Remove();
}

int CRole::ReleaseSprites() {
    DestroyRoleSprite(&m_pSprite);
    ClearTarget();
    return 1;
}

int CRole::RestoreSprites() {
    if (!m_pModelRow) return 0;
    DestroyRoleSprite(&m_pSprite);
    m_pSprite = ComposeSprite(m_pModelRow);
    const CGamePoint c = GetCell();
    EnterCell(c.x, c.y, 1);
    const int32_t ai = ModelInt(31);
    // Roles of camps 0 to 99 with AI column 31 set to 20 or 21 regain a share of max HP by
    // difficulty, clamped to 0 to 3: 1000 max HP at difficulty 2 gives 125.
    if (m_Camp >= 0 && m_Camp <= 99 && (ai == 20 || ai == 21)) {
        static const float kShare[4] = {0.025f, 0.05f, 0.125f, 0.5f};
        const int32_t d = std::clamp(g_SaveMgr.m_Difficulty, 0, 3);
        AddHP(static_cast<float>(GetMaxHP()) * kShare[d]);
    }
    // The rebuilt sprite shows every part again, so the threshold starts
    // over from max HP (the initial form); growing it would draw a number
    // and raise it at every restore.
    SetStaggerThreshold(1);
    return 1;
}

// A handle that is not a role clears the target. SetTarget ignores its second argument.
void CRole::SetTargetByHandle(ObjHandle handle) { SetTarget(RoleOf(handle), 1); }

void CRole::SetTarget(CGameObj* target, int) { m_TargetHandle = target ? target->m_Handle : 0; }

void CRole::CancelQueuedOrder() {
    // An order code of -1 marks the queue empty, which is what IsIdle tests.
    m_QueuedOrder[0] = -1;
    m_QueuedOrderAge = 0;
}
