/*
 * Attaches a skill cast to its caster and runs it alongside the caster's animation.
 * CAttachedMagicList::CreateAttachedMagic checks the skill, builds a CAttachedMagic whose Init
 * fixes the target point and direction, links it, binds it to the owning role, starts the skill
 * animation and sends a packet to viewers. Each Step ticks every live object and unlinks the ones
 * marked removed. Tick keeps the magic on its owner and drives a stage (1 plain animation, 2 dash,
 * 3 and 4 leap), ending it when the owner leaves that motion or animation; SetStage issues the
 * owner's order for a stage, and Remove returns the role to its normal animation through Detach.
 */
#include "roles/magic/attached_magic.h"

#include "core/packet.h"

#include <cmath>

#include "gfx/anim.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "roles/tables/skill_table.h"
#include "world/map/iso_grid.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/scene/scene_hooks.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/things/anim_map_obj.h"

namespace {

// The owner's m_Motion value stage 2 depends on: SetStage(2) removes the magic at once if the
// owner is not in it, and Tick drops back to stage 1 once it ends.
constexpr int32_t kMotionDash = 32;

// Converts the pixel point to its tile and returns the role standing there; null without a grid or
// cell, when the occupant word is kNoObj or 0, or when AsRole rejects the occupant.
CRole* RoleOnCell(const CGamePoint& pixel) {
    if (!g_CurMapGrid) return nullptr;
    const CGamePoint c = PixelToTile(pixel);
    const CMapCell* cell = g_CurMapGrid->GetCell(c.x, c.y);
    if (!cell || cell->m_Occupant == kNoObj || cell->m_Occupant == 0) return nullptr;
    return AsRole(ResolveHandle16(cell->m_Occupant));
}

// Motion values 20 to 30 inclusive count as a leap; stages 3 and 4 last only while the owner stays
// in this range.
bool InLeap(const CRole* r) { return r->m_Motion >= 20 && r->m_Motion <= 30; }

// The range in cells that Init stores; callers multiply it by 64 to get a pixel reach, so 3 cells
// give 192.
int32_t Cells(const CAttachedMagic* m) { return m->m_CastData[3]; }

} // namespace

// out must hold at least 9 bytes; the target is the point Init settled on, so viewers see the
// clamped aim rather than the requested one.
void MakeAttachedMagicPacket(uint8_t* out, ObjHandle owner, int32_t skillId, int32_t x, int32_t y) {
    PacketFields f;
    f.type = kPacketAttachedMagic;
    f.handle = owner;
    f.id = skillId;
    f.x = x;
    f.y = y;
    WritePacket(f, out, 9);
}

// ---------------------------------------------------------------- CAttachedMagic

CAttachedMagic::CAttachedMagic() { m_Kind = 7; }

// An actor owner supplies its own current animation; any other owner falls back to its anim
// resource's current player, and a missing owner or resource gives null.
CAnimPlayer* CAttachedMagic::GetCurrentPlayer() {
    CGameObj* o = GetOwner();
    if (CActor* a = dynamic_cast<CActor*>(o)) return a->GetCurrentAnim();
    CAnimRes* res = o ? o->GetAnim() : nullptr;
    return res ? res->CurrentPlayer() : nullptr;
}

CAnimRes* CAttachedMagic::GetAnimRes() {
    CRole* r = GetOwnerRole();
    return r ? r->GetAnimSet() : nullptr;
}

int32_t CAttachedMagic::GetSkillByte() const { return m_pSkill ? m_pSkill->col27 : 0; }

// Returns 0, leaving the object unset, for a negative or unknown skill id or a null owner;
// otherwise fills target, position and direction and returns 1. The target fields must be settled
// before the clamp below, which reads them.
int CAttachedMagic::Init(CGameObj* owner, int32_t skillId, const CGamePoint* point, ObjHandle target) {
    const CSkillDef* skill = skillId >= 0 ? g_SkillTable.GetAt(skillId) : nullptr;
    if (!skill || !owner) return 0;
    CRole* role = AsRole(owner);
    m_ParentHandle = m_Handle;
    // Integer division, so a distance2 of 200 stores 3.
    m_CastData[2] = skill->distance2 / 64;
    // A role owner may report its own range for the skill; other owners use the table's
    // rangeCells.
    m_CastData[3] = role ? role->GetSkillRangeCells(skillId) : skill->rangeCells;
    CGameObj* t = target ? ResolveHandle(target) : nullptr;
    if (t) {
        m_TargetHandle = target;
        m_TargetX = t->m_X;
        m_TargetY = t->m_Y;
    } else {
        // With no resolvable target the aim is the given point, or the owner's own position when
        // point is null.
        const CGamePoint p = point ? *point : CGamePoint{owner->m_X, owner->m_Y};
        m_TargetX = p.x;
        m_TargetY = p.y;
        CRole* on = RoleOnCell(p);
        // The owner standing on its own aim cell is never taken as its own target; 0 means no
        // target.
        m_TargetHandle = on && on != owner ? on->m_Handle : 0;
    }
    SetSkill(skill);
    SetupEffectLists(skill->effects.data(), static_cast<int>(skill->effects.size()));
    m_OwnerHandle = owner->m_Handle;
    SetWalkClass(owner->m_WalkClass);
    SetPos(owner->m_X, owner->m_Y);
    // The cast origin is kept apart from m_X/m_Y because FollowUp measures the original aim
    // heading from it after the owner has moved.
    m_SavedX = owner->m_X;
    m_SavedY = owner->m_Y;
    m_Direction = GetDir8({m_TargetX, m_TargetY}, {m_X, m_Y});
    if (role) {
        role->SetComboChain(skill);
        const int32_t reach = Cells(this) * 64;
        // Aiming at one's own position: the aim is pushed out along the role's facing by the full
        // reach, e.g. 192 px for 3 cells.
        if (m_TargetX == m_X && m_TargetY == m_Y) {
            m_Direction = role->GetFacing8();
            CGamePoint p{m_TargetX, m_TargetY};
            MoveDir8(p, m_Direction, reach);
            m_TargetX = p.x;
            m_TargetY = p.y;
        }
        const double dx = m_TargetX - m_X, dy = m_TargetY - m_Y;
        const int32_t d = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
        // Unless targetClamp is 1 and the aim is already within reach, the aim is rescaled onto
        // the same line at exactly the reach. Start (0,0), aim (300,400): d = 500, reach 192 gives
        // f = 0.384 and aim (115,153). d > 0 keeps the division defined; a reach of 0 collapses
        // the aim onto the start.
        if (d > 0 && !(skill->targetClamp == 1 && d <= reach)) {
            // Put the point on the line at exactly the reach.
            const float f = 0.001f * (1000.0f / static_cast<float>(d) * static_cast<float>(reach));
            m_TargetX = m_X + static_cast<int32_t>(static_cast<float>(m_TargetX - m_X) * f);
            m_TargetY = m_Y + static_cast<int32_t>(static_cast<float>(m_TargetY - m_Y) * f);
        }
        if (g_RoleHooks.recordAction) g_RoleHooks.recordAction(role, skill->group, m_Direction, 0);
    }
    // The settled aim is also kept as m_StartX/Y; SubCode 1 later offsets the target from this
    // point.
    m_StartX = m_TargetX;
    m_StartY = m_TargetY;
    return 1;
}

// Returns 0 once the magic is removed, which tells Step to unlink it, and 1 while it lives. Timers
// run first, then the owner role's detach request, then the stage checks, and frame effects only
// if still alive.
int CAttachedMagic::Tick() {
    CGameObj* owner = GetOwner();
    if (!owner) {
        Remove();
        return 0;
    }
    StepTimers();
    // StepTimers can fire records that remove the magic, such as effect class 10, so nothing else
    // may run after that.
    if (m_Removed) return 0;
    if (CRole* r = AsRole(owner)) {
        // A detach request runs the release-list records before removal, so they still see the
        // owner bound to this magic.
        if (m_DetachRequest) {
            RunAll(kListRelease, this);
            Remove();
            return 0;
        }
        SetPos(r->m_X, r->m_Y);
        switch (m_Stage) {
        case 1: {
            // Stage 1: the animation index divided by the direction count gives the sequence
            // group. With n = 8 and animBase 40, index 43 is group 5 and the magic stays, while 48
            // is group 6, meaning the owner switched animation, and it ends without the end list.
            // A non-positive m_DirCount is read as 8 to avoid dividing by zero.
            const int32_t n = r->m_DirCount > 0 ? r->m_DirCount : 8;
            CAnimPlayer* p = r->GetCurrentAnim();
            if (m_pSkill && r->GetCurrentAnimIndex() / n != m_pSkill->animBase / n) {
                Remove();
                return 0;
            }
            // Only a skill animation that plays to its end runs the end-list records.
            if (p && p->IsAtEnd()) {
                RunAll(kListEnd, this);
                Remove();
                return 0;
            }
            break;
        }
        case 2:
            // The dash has ended; SetStage(1) then decides from the previous stage 2 whether the
            // animation goes on or the magic ends.
            if (r->m_Motion != kMotionDash) SetStage(1);
            break;
        case 3:
            if (!InLeap(r)) SetStage(1);
            break;
        case 4:
            // Stage 4 ends together with the leap: the magic is removed even when SetStage(1)
            // would have kept it.
            if (!InLeap(r)) {
                SetStage(1);
                Remove();
            }
            break;
        default: break;
        }
        // SetStage can remove the magic, so frame effects are skipped in that case.
        if (m_Removed) return 0;
    }
    // Owners that are not roles skip the stage logic and only step frame effects.
    StepFrameEffects();
    return 1;
}

// Needs an owner role: without one, m_Stage is left unchanged. The previous stage is kept so stage
// 1 can tell a finished dash from the other cases; anim is the skill's base animation turned to
// the owner's facing.
void CAttachedMagic::SetStage(int32_t stage) {
    CRole* r = GetOwnerRole();
    if (!r) return;
    const int32_t from = m_Stage;
    m_Stage = stage;
    const CGamePoint cell = PixelToTile({m_TargetX, m_TargetY});
    const int32_t anim = (m_pSkill ? m_pSkill->animBase : 0) + r->m_Facing;
    switch (stage) {
    case 2:
        // Passes the target cell and range; if the order did not put the owner into the dash
        // motion, the magic ends right away.
        r->GiveOrder(7, cell.x, cell.y, Cells(this), 0, 0);
        if (r->m_Motion != kMotionDash) Remove();
        break;
    case 3:
        r->GiveOrder(12, cell.x, cell.y, Cells(this), 0, 0);
        r->SetAnimIndex(anim);
        r->SetFlag(512, 0);
        break;
    case 4:
        // Unlike stages 2 and 3, stage 4 passes the target in pixels, not as a cell.
        r->GiveOrder(25, m_TargetX, m_TargetY, 0, 0, 0);
        r->SetAnimIndex(anim);
        break;
    case 1: {
        // Entered from any stage but 2: the magic lives on only while the owner's current
        // animation is still playing.
        if (from != 2) {
            CAnimPlayer* p = r->GetCurrentAnim();
            if (!p || p->IsAtEnd()) Remove();
            break;
        }
        // A dash that can go on, or a sweep shape of -1, restarts the skill animation at the
        // owner's present facing.
        if (r->CanKeepMoving() || m_SweepShape == -1) {
            r->SetAnimIndex(anim);
            break;
        }
        // The dash was stopped: against something in the way the owner
        // reels, in the open the effect ends.
        const CGamePoint here = r->GetCell();
        // The cells checked are the owner's own cell, the next one along its facing and the next
        // one along the following direction index (7 wraps to 0); any nonzero terrain counts as a
        // wall, and with no grid nothing does.
        const int32_t f = r->GetFacing8();
        CGamePoint ahead = here, side = here;
        MoveDir8(ahead, f, 1);
        MoveDir8(side, (f + 1) & 7, 1);
        bool wall = false;
        for (const CGamePoint& c : {here, ahead, side}) {
            const CMapCell* m = g_CurMapGrid ? g_CurMapGrid->GetCell(c.x, c.y) : nullptr;
            if (m && m->m_Terrain != 0) wall = true;
        }
        if (wall) r->SetPosture(kPostureTumbling);
        else Remove();
        break;
    }
    default: break;
    }
}

// Does nothing for an owner that is not a role. The binding is cleared only if it still points
// here, because a newer cast may already have taken it; the animation is then reset to -1 with no
// delay offset, and speed is recomputed.
void CAttachedMagic::Detach() {
    CRole* r = GetOwnerRole();
    if (!r) return;
    if (r->m_pBoundMagic == this) r->m_pBoundMagic = nullptr;
    r->SetKeptStateFlag(1);
    r->SetAnimIndex(-1);
    if (CAnimPlayer* p = r->GetCurrentAnim()) {
        p->m_DelayOffset = 0;
        // The action mode: the player's one field no one else names, the
        // sequence attribute; 5 marks an animation a skill gave back.
        p->m_Attribute = 5;
    }
    if (g_RoleHooks.stampActionTick) g_RoleHooks.stampActionTick(r);
    r->UpdateSpeed(0);
}

// Calling it again is a no-op that still returns 1, so the owner is detached only once; the base
// removal runs before Detach.
int CAttachedMagic::Remove() {
    if (m_Removed) return 1;
    CMagic::Remove();
    Detach();
    return 1;
}

// ---------------------------------------------------------------- CAttachedMagicList

CAttachedMagicList::~CAttachedMagicList() {
    // RemoveCurrent hands back the following node, which becomes the cursor, so the loop empties
    // the list from the head; each node's destructor deletes its magic.
    m_List.SetCursor(m_List.Head());
    while (m_List.Cursor()) m_List.SetCursor(m_List.RemoveCurrent());
}

// Returns the new magic or null; on failure nothing is linked and no packet is sent.
CMagic* CAttachedMagicList::CreateAttachedMagic(ObjHandle ownerHandle, int32_t skillId, const CGamePoint* point,
                                               ObjHandle target) {
    CGameObj* owner = ownerHandle ? ResolveHandle(ownerHandle) : nullptr;
    const CSkillDef* skill = skillId >= 0 ? g_SkillTable.GetAt(skillId) : nullptr;
    // A kind 2 skill needs a role owner and a role target of the same camp: the target handle if
    // given, otherwise the role standing on the point.
    if (skill && skill->kind == 2) {
        CRole* ally = target ? AsRole(ResolveHandle(target)) : (point ? RoleOnCell(*point) : nullptr);
        CRole* o = AsRole(owner);
        if (!o || !ally || o->m_Camp != ally->m_Camp) return nullptr;
    }
    if (!owner) return nullptr;
    auto* magic = new CAttachedMagic;
    // A magic that fails Init or is removed while initialising is deleted here without ever being
    // linked.
    if (!magic->Init(owner, skillId, point, target) || magic->m_Removed) {
        delete magic;
        return nullptr;
    }
    auto* node = new CAttachedMagicNode;
    node->m_pMagic = magic;
    m_List.AddTail(node);
    // Init succeeded, so skill is non-null here. The role's previous bound pointer is simply
    // replaced; an older magic whose Detach runs later leaves it alone because it no longer
    // matches.
    if (CRole* r = AsRole(owner)) {
        r->m_pBoundMagic = magic;
        r->m_GrabNote = 0;  // the new cast holds the grab from here on
        // The skill animation at the current facing is started from its beginning with no delay
        // offset.
        r->SetAnimIndex(skill->animBase + r->m_Facing);
        r->SetAnimOrDefault(-1);
        if (CAnimPlayer* p = r->GetCurrentAnim()) {
            p->Start(false);
            p->m_DelayOffset = 0;
        }
        // Runs the timers once within this call instead of waiting for the next Step.
        magic->StepTimers();
    } else if (COwnedProp* prop = dynamic_cast<COwnedProp*>(owner)) {
        prop->SetState(1);
    }
    if (g_CurScene) {
        uint8_t packet[9];
        MakeAttachedMagicPacket(packet, owner->m_Handle, skillId, magic->m_TargetX, magic->m_TargetY);
        g_CurScene->SendInView(packet, owner->m_X, owner->m_Y);
    }
    return magic;
}

// Walks with the list cursor and unlinks removed magic in the same pass; nodes appended at the
// tail during a tick are reached in this same Step.
void CAttachedMagicList::Step() {
    m_List.SetCursor(m_List.Head());
    while (CObjNode* n = m_List.Cursor()) {
        CAttachedMagic* m = static_cast<CAttachedMagicNode*>(n)->m_pMagic;
        if (m && !m->m_Removed) m->Tick();
        // The tick may have added nodes behind; the cursor is still here.
        m_List.SetCursor(n);
        if (!m || m->m_Removed) m_List.SetCursor(m_List.RemoveCurrent());
        else m_List.SetCursor(n->Next());
    }
}

// Every magic is removed first, which detaches each owner while the whole list is still intact;
// only then are the nodes unlinked.
void CAttachedMagicList::RemoveAll() {
    for (CObjNode* n = m_List.Head(); n; n = n->Next())
        if (CAttachedMagic* m = static_cast<CAttachedMagicNode*>(n)->m_pMagic) m->Remove();
    m_List.SetCursor(m_List.Head());
    while (m_List.Cursor()) m_List.SetCursor(m_List.RemoveCurrent());
}

// Each node owns its magic, so unlinking and destroying a node also deletes the magic.
CAttachedMagicNode::~CAttachedMagicNode() { delete m_pMagic; }

void InstallAttachedMagicHooks() {
    // Clearing the list and removing all magic both call RemoveAll; each lambda ignores a null
    // list.
    g_WorldHooks.createMagicList = []() -> CAttachedMagicList* { return new CAttachedMagicList; };
    g_WorldHooks.clearMagicList = [](CAttachedMagicList* list) {
        if (list) list->RemoveAll();
    };
    g_WorldHooks.deleteMagicList = [](CAttachedMagicList* list) { delete list; };
    g_SceneHooks.stepMagicList = [](CAttachedMagicList* list) {
        if (list) list->Step();
    };
    g_SceneHooks.removeAllMagic = [](CAttachedMagicList* list) {
        if (list) list->RemoveAll();
    };
}
