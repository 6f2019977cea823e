// What each effect record does: ApplyEffect, the child objects of class 2
// and the area sweeps of class 0. When the records fire is the magic
// object's business (magic.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/directories.h"
#include "core/txt_table.h"
#include "gfx/anim.h"
#include "gfx/image_ref.h"
#include "gfx/role_sprite.h"
#include "platform/random.h"
#include "roles/magic/anim/clone_magic.h"
#include "roles/magic/attached_magic.h"
#include "roles/magic/effect_calls.h"
#include "roles/magic/magic.h"
#include "roles/record/role_data.h"
#include "roles/role/role.h"
#include "roles/role_hooks.h"
#include "roles/swarm/point_swarm.h"
#include "roles/tables/skill_table.h"
#include "world/map/iso_grid.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_mng.h"
#include "world/objects/proximity.h"
#include "world/scene/scn_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_sound.h"
#include "world/sky/obj_light.h"
#include "world/sky/weather.h"
#include "world/things/anim_map_obj.h"
#include "world/things/map_prop.h"

// Both pointers start null; once one is set, ApplyEffect or CMagic::HitArea forwards to it and
// does nothing more.
CEffectProbe g_EffectProbe;

namespace {

constexpr float kPi = 3.1415925f;
// The most redirect hops SpawnChild follows before giving up, so rows naming each other cannot
// loop forever.
constexpr int kMaxRedirects = 8;
// Upper bound on the children one fan spawns.
constexpr int kMaxFanChildren = 64;

int32_t RangeCells(const CMagic* m) { return m->m_CastData[3]; }

// No-op without an owner; the last two order arguments are always 0.
void Order(CRole* owner, int32_t code, int32_t a, int32_t b, int32_t c) {
    if (owner) owner->GiveOrder(code, a, b, c, 0, 0);
}

void SetWeatherDefault() {
    if (g_Weather) g_Weather->SetLevel(0);
}

void RestoreZoom() {
    if (g_RoleHooks.restoreZoomTarget) g_RoleHooks.restoreZoomTarget();
}

CGamePoint CellOf(const CGamePoint& p) { return PixelToTile(p); }

// Every point SpawnPoint returns through here has both coordinates clamped to 0 or more.
CGamePoint NoNegative(CGamePoint p) { return {std::max(p.x, 0), std::max(p.y, 0)}; }

// The object handles a finder walk gives, taken in one go: a record fired
// while they are offered may start a walk of its own.
template <class First, class Next>
std::vector<ObjHandle> Collect(First first, Next next) {
    std::vector<ObjHandle> out;
    for (CGameObj* o = first(); o; o = next()) out.push_back(o->m_Handle);
    return out;
}

CGameObj* Resolve(ObjHandle h) { return h ? ResolveHandle(h) : nullptr; }

// The fewest steps between two 8-direction indices, 0 to 4: directions 1 and 7 give |−6| % 8 = 6,
// folded to 2.
int DirDiff8(int a, int b) {
    int d = std::abs(a - b) % 8;
    return d > 4 ? 8 - d : d;
}

} // namespace

// (1,0) gives π/2 with sin 1 and cos 0; (0,1) gives 0; (0,−1) and the zero vector both give −π.
float HeadingOf(int32_t dx, int32_t dy) {
    if (dx > 0) return 1.5707963f - std::atan(static_cast<float>(dy) / static_cast<float>(dx));
    if (dx < 0) return -std::atan(static_cast<float>(dy) / static_cast<float>(dx)) - 1.5707963f;
    return dy > 0 ? 0.0f : -kPi;
}

// ---------------------------------------------------------------- spawn point

CGamePoint SpawnPoint(CMagic* magic, int32_t mode) {
    // Every mode starts from the centre object's position, the current frame's offset, the
    // centre's height and the magic's target point.
    CGameObj* centre = magic->GetCenterObject();
    const CGamePoint c = centre ? CGamePoint{centre->m_X, centre->m_Y} : CGamePoint{0, 0};
    CGamePoint f{0, 0};
    if (CAnimPlayer* p = magic->GetCurrentPlayer())
        if (CAnimFrame* fr = p->CurrentFrame()) f = {fr->m_X, fr->m_Y};
    const int32_t h = centre ? centre->m_Height : 0;
    const CGamePoint t = magic->GetTargetPoint();
    CGamePoint out{0, 0};
    switch (mode) {
    case 0:
        if (!centre || !magic->GetCurrentPlayer()) return {0, 0};
        // Frame offset projected from the centre with the height taken off: centre (100,100),
        // frame (10,20), height 0 gives (150,130).
        out = {c.x + 2 * (f.y - h) + f.x, c.y + 2 * (f.y - h) - f.x};
        break;
    case 1: out = c; break;
    case 2:
    case 4: out = t; break;
    case 3: {
        const CGameObj* o = magic->GetTarget();
        out = o ? CGamePoint{o->m_X, o->m_Y} : t;
        break;
    }
    case 5: {
        // Like mode 0 without the height, jittered by −32 to 31 on each axis since Rand() & 63 is
        // 0 to 63.
        const int32_t rx = plat::Rand() & 63;
        const int32_t ry = plat::Rand() & 63;
        out = {c.x + 2 * f.y + f.x + rx - 32, c.y + 2 * f.y - f.x + ry - 32};
        break;
    }
    case 6: {
        // Without a range (no skill) there is nothing to draw modulo.
        const int32_t r = RangeCells(magic) * 64;
        // A range below 1 cell would make the modulo divide by zero, so the centre is used
        // instead.
        if (r < 1) {
            out = c;
            break;
        }
        // Uniform in a square of side r around the centre: 3 cells give r = 192 and offsets −96 to
        // 95.
        const int32_t rx = plat::Rand() % r;
        const int32_t ry = plat::Rand() % r;
        out = {c.x + rx - r / 2, c.y + ry - r / 2};
        break;
    }
    case 7: {
        const int32_t rx = plat::Rand() & 63;
        const int32_t ry = plat::Rand() & 63;
        out = {t.x + rx - 32, t.y + ry - 32};
        break;
    }
    case 8: {
        const int32_t rx = plat::Rand() & 127;
        const int32_t ry = plat::Rand() & 127;
        out = {t.x + rx - 64, t.y + ry - 64};
        break;
    }
    default: return {0, 0};
    }
    return NoNegative(out);
}

// ---------------------------------------------------------------- SpawnChild

namespace {

// Spawns n children across an arc of width spread. h points from the target toward the magic, so
// adding π aims each offset at the target side. Child k sits at h − spread/2 + k·spread/n; for n =
// 4 and a spread of 2π that is h − π, h − π/2, h, h + π/2. The parent's target is moved to each
// child's point before AddMagic and restored after the loop.
void BuildFan(CMagic* magic, int32_t id, const CGamePoint& p, int32_t n, float spread) {
    CRole* owner = magic->GetOwnerRole();
    const float r = static_cast<float>(RangeCells(magic) * 64);
    const CGamePoint t = magic->GetTargetPoint();
    const float h = HeadingOf(magic->m_X - t.x, magic->m_Y - t.y);
    const int32_t savedX = magic->m_TargetX, savedY = magic->m_TargetY;
    for (int32_t k = 0; k < n && g_CurObjMng; ++k) {
        const float a = h - spread / 2.0f + static_cast<float>(k) * spread / static_cast<float>(n);
        const float sx = std::sin(a + kPi) * r;
        const float sy = std::cos(a + kPi) * r;
        const int32_t ox = static_cast<int32_t>(sx), oy = static_cast<int32_t>(sy);
        // The children keep the target role: a homing one chases it.
        if (owner) {
            magic->m_TargetX = magic->m_X + ox;
            magic->m_TargetY = magic->m_Y + oy;
            // With a role owner each child starts at the spawn point and aims at its offset from
            // the magic.
            g_CurObjMng->AddMagic(id, p.x, p.y, magic, 0);
        } else {
            magic->m_TargetX = 0;
            magic->m_TargetY = 0;
            // Without a role owner the raw offset itself is used as the spawn position and the
            // target is zeroed.
            g_CurObjMng->AddMagic(id, ox, oy, magic, 0);
        }
    }
    magic->m_TargetX = savedX;
    magic->m_TargetY = savedY;
}

} // namespace

// Kind 2000 rows redirect to one of columns 4 to 8 at random, kind 1 does nothing, and 400, 455
// and 456 act on the magic or its objects directly. Any other kind spawns a child object at the
// mode's spawn point.
void SpawnChild(int32_t id, CMagic* magic, int32_t arg, int32_t mode) {
    if (!magic) return;
    const CSkillChildDef* def = id >= 0 ? g_SkillChildTable.GetAt(id) : nullptr;
    // A row may name others (itself too): a bounded number of redirects.
    for (int redirects = 0; def && def->kind == 2000; ++redirects) {
        if (redirects >= kMaxRedirects) return;
        const int32_t ids[5] = {def->col4, def->col5, def->col6, def->col7, def->col8};
        id = ids[plat::Rand() % 5];
        def = id >= 0 ? g_SkillChildTable.GetAt(id) : nullptr;
    }
    if (!def || def->kind == 1) return;
    switch (def->kind) {
    case 400: {
        CGameObj* centre = magic->GetCenterObject();
        if (centre && g_CurLightList) {
            // The first three entries are packed into one colour value, the first in the lowest
            // byte.
            const uint32_t colour = def->col9_14[0] | (def->col9_14[1] << 8) | (def->col9_14[2] << 16);
            g_CurLightList->Add(centre->m_Handle, 1, def->col4, colour, -1);
        }
        return;
    }
    case 455: {
        // Mode 3 applies the override to the target, any other mode to the owner; non-role objects
        // are skipped.
        CGameObj* o = mode == 3 ? magic->GetTarget() : magic->GetOwner();
        if (CRole* r = AsRole(o)) r->SetOverride(def->col4, def->col5, def->col6);
        return;
    }
    case 456: magic->ScheduleAreaHit(def->col4, def->col9_14[1], def->col9_14[2]); return;
    default: break;
    }
    if (!magic->GetCenterObject() || !g_CurObjMng) return;
    // Mode 3 spawns on the target object, so it needs one to exist.
    if (mode == 3 && !magic->GetTarget()) return;
    const CGamePoint p = SpawnPoint(magic, mode);
    const CSkillDef* skill = magic->GetSkill();
    // Fires only once per magic because m_FanFlag is set here; later kind 201 children from the
    // same magic spawn singly.
    if (def->kind == 201 && !magic->m_FanFlag && skill && (skill->pattern == 2 || skill->pattern == 3)) {
        magic->m_FanFlag = 1;
        // A missing cell reads 65535: the count is held to what a fan can be.
        const int32_t n = std::min<int32_t>(static_cast<int32_t>(skill->patternCount) - 1, kMaxFanChildren);
        if (n > 0) {
            // Pattern 3 spreads the children over a full circle, pattern 2 over a third of π. The
            // fan spawns patternCount − 1 children in place of the single child; a count of 1 or
            // less falls through to the single child.
            BuildFan(magic, id, p, n, skill->pattern == 3 ? 2.0f * kPi : kPi * 0.33333334f);
            return;
        }
    }
    CGameObj* child = g_CurObjMng->AddMagic(id, p.x, p.y, magic, 0);
    // A nonzero arg is an object handle: a magic child takes it as its target, and the child moves
    // to 1 px off that object's position.
    if (!child || !arg) return;
    if (CMagic* m = AsMagic(child)) m->m_TargetHandle = static_cast<ObjHandle>(arg);
    if (CGameObj* o = Resolve(static_cast<ObjHandle>(arg))) child->SetPos(o->m_X + 1, o->m_Y + 1);
}

// ---------------------------------------------------------------- summons

namespace {

// p2 names the role to add; −1 takes the owner's model-row id and also dresses the summon as the
// owner and turns nearby roles against it. Ids outside 0 to 65535 are rejected because AddRole
// takes a 16-bit id, and the summon appears on the target point's cell.
void SummonRole(CMagic* magic, CRole* owner, int32_t p2) {
    if (!g_CurObjMng) return;
    int32_t id = p2;
    if (p2 == -1) {
        if (!owner || !owner->m_pModelRow) return;
        id = owner->m_pModelRow->GetInt(1);
    }
    if (id < 0 || id > 65535) return;
    const CGamePoint cell = CellOf(magic->GetTargetPoint());
    CRole* r = AsRole(g_CurObjMng->AddRole(static_cast<uint16_t>(id), cell.x, cell.y, 0, 0, 0, -1, -1));
    if (!r) return;
    r->SetPictureName("Summon");
    // Only owners in camps 10000 to 60000 record the summon as a follower.
    if (owner && owner->m_Camp >= 10000 && owner->m_Camp <= 60000)
        if (CRoleData* rec = owner->GetRecord()) rec->AddFollower(r);
    if (p2 != -1 || !owner) return;
    if (owner->m_pSprite) r->SetSpriteSet(GetRolePartFileName(owner->m_pSprite, true).c_str());
    r->SetState(8, 1, 0, nullptr);
    std::vector<ObjHandle> foes;
    // The nearby roles are gathered first and re-resolved by handle, because SetTarget may start a
    // search of its own.
    for (CRole* f = r->FindFirstRoleNear(0, 8); f; f = r->FindNextRoleNear()) foes.push_back(f->m_Handle);
    for (ObjHandle h : foes)
        if (CRole* f = AsRole(Resolve(h))) {
            f->SetTarget(r, 0);
            f->m_CurrentOrder[0] = -1;
        }
}

// The prop the owner holds is the item lying on the map under its feet
// (its cell's ground-object word): a role keeps no prop handle of its own.
// It becomes the owner's drop (by handle, and by its picture name, which is
// how a named role's drops are found on its death), with its whole pile.
void TakeHeldProp(CRole* owner) {
    if (!owner || !g_CurScene || !g_CurObjMng || !g_CurMapGrid) return;
    const CGamePoint c = owner->GetCell();
    const CMapCell* cell = g_CurMapGrid->GetCell(c.x, c.y);
    if (!cell || cell->m_GroundObj == kNoObj) return;
    auto* prop = dynamic_cast<CMapProp*>(ResolveHandle16(cell->m_GroundObj));
    // A removed prop or one without a table row is left alone.
    if (!prop || prop->m_Removed || !prop->m_pRow) return;
    g_CurObjMng->SetPropToObj(owner->m_Handle, prop->m_pRow->GetInt(1), prop->m_Count, owner->GetPictureName());
    prop->Remove();
}

void SubCode(CMagic* magic, CRole* owner, int32_t p1, int32_t p2) {
    switch (p1) {
    case 1: {
        // Moves the target p2 × 64 px from the settled aim, two direction indices on from the
        // magic's direction: direction 0 with p2 = 3 gives 192 px along direction 2.
        CGamePoint p{magic->m_StartX, magic->m_StartY};
        MoveDir8(p, (magic->m_Direction + 2) & 7, p2 * 64);
        magic->m_TargetX = p.x;
        magic->m_TargetY = p.y;
        break;
    }
    case 2: if (owner) owner->TryPush(p2, magic->m_Direction, 1); break;
    case 3: magic->m_PeriodicEnabled = p2; break;
    case 4: if (owner) owner->m_PushDivisor = 1; break;
    case 5: if (owner) owner->m_PushDivisor = 5; break;
    case 6:
        // Only owners with 8 directions turn to the opposite facing; 16-direction roles are
        // skipped.
        if (owner && owner->m_DirCount != 16) {
            owner->SetDirection((owner->m_Facing + 4) % 8);
            owner->SetAnimOrDefault(-1);
        }
        break;
    case 8: TakeHeldProp(owner); break;
    case 9:
        if (owner)
            if (CAnimPlayer* p = owner->GetCurrentAnim()) p->m_CurFrame = p2;
        break;
    case 10: if (owner) owner->TurnBy(1); break;
    case 11:
        // Without a record nothing happens; when the return portal cannot open, the magic is
        // removed.
        if (owner && owner->GetRecord() && !owner->GetRecord()->OpenReturnPortal(0)) magic->Remove();
        break;
    case 12:
        if (auto* a = dynamic_cast<CAttachedMagic*>(magic)) a->m_FollowUp = p2;
        break;
    case 13: if (owner) owner->SetMotion(kMotionSlide, magic->m_Direction, p2, 0); break;
    case 14: magic->SetValue1(3); magic->SetValue2(p2); break;
    case 19:
        if (!owner) break;
        // p2 of 0 restores the saved position; any other value saves the current one.
        if (p2 == 0) owner->RestorePosition();
        else owner->SavePosition();
        break;
    case 20: SummonClones(magic, 1, 2, p2); break;
    case 22: SummonClones(magic, 3, 0, p2); break;
    case 24: SummonClones(magic, 5, 0, p2); break;
    case 25: SummonClones(magic, 6, 0, p2); break;
    case 32: if (owner) owner->Die(p2, 1); break;
    case 33: if (owner) owner->RestoreAndLevel(); break;
    case 34: SummonRole(magic, owner, p2); break;
    case 35: if (owner) owner->SetMotion(kMotionStand, 0, 0, 0); break;
    case 39: if (g_Weather) g_Weather->SetLevel(p2); break;
    case 42: if (owner && owner->m_pSwarm) owner->m_pSwarm->Scatter(0); break;
    case 43: if (owner && owner->m_pSwarm) owner->m_pSwarm->Scatter(53); break;
    case 44:
    case 45:
        if (owner && owner->m_pSwarm) {
            const CGamePoint t = magic->GetTargetPoint();
            owner->m_pSwarm->FlyTo(t.x, t.y, 28);
        }
        break;
    default: break;
    }
}

// Chains into skill skillId. Without an owner role only weather and zoom are reset; otherwise the
// magic is removed and the owner gets a new cast order, with the scene-change flag at 0 around it.
void FollowUp(CMagic* magic, CRole* owner, CRole* target, int32_t skillId) {
    if (!owner) {
        SetWeatherDefault();
        RestoreZoom();
        return;
    }
    if (g_RoleHooks.setSceneChangeFlag) g_RoleHooks.setSceneChangeFlag(0);
    magic->Remove();
    auto* attached = dynamic_cast<CAttachedMagic*>(magic);
    if (attached) attached->Detach();
    const CSkillDef* skill = magic->GetSkill();
    // The follow-up goes at the target role when the skill clamps its target or the range is 0
    // cells; otherwise it goes at a point.
    const bool onTarget = target && ((skill && skill->targetClamp == 1) || magic->m_CastData[3] == 0);
    if (onTarget) {
        Order(owner, 9, skillId, static_cast<int32_t>(target->m_Handle), 0);
    } else {
        CGamePoint aim = magic->GetTargetPoint();
        // If the cast had a direction, the new aim is 128 px from the owner's current position
        // along it: origin (0,0) and aim (300,400) give sin 0.6 and cos 0.8, so owner plus
        // (76,102).
        if (attached && (attached->m_SavedX != aim.x || attached->m_SavedY != aim.y)) {
            const float h = HeadingOf(aim.x - attached->m_SavedX, aim.y - attached->m_SavedY);
            aim = {owner->m_X + static_cast<int32_t>(std::sin(h) * 128.0f),
                   owner->m_Y + static_cast<int32_t>(std::cos(h) * 128.0f)};
        }
        Order(owner, 10, skillId, aim.x, aim.y);
    }
    // The order bound a new magic to the owner: it inherits the hit list, and the target handle
    // when aimed at a target. If nothing new was bound, the owner's state and the view are reset.
    if (CMagic* next = AsMagic(owner->m_pBoundMagic); next && next != magic) {
        magic->CopyHitListTo(next);
        if (onTarget) next->m_TargetHandle = magic->m_TargetHandle;
    } else {
        SetWeatherDefault();
        owner->SetOverride(6, 0, 5);
        owner->SetHeightVelocity(-10, 0);
        RestoreZoom();
    }
    if (g_RoleHooks.setSceneChangeFlag) g_RoleHooks.setSceneChangeFlag(1);
}

void AnimAtSpawn(CMagic* magic, int32_t anim, int32_t dir, int32_t mode) {
    if (!g_CurObjMng) return;
    const CGamePoint p = SpawnPoint(magic, mode);
    // The animation object takes the magic's walk class.
    if (CGameObj* o = g_CurObjMng->AddAnimObj(anim, dir, p.x, p.y)) o->SetWalkClass(magic->m_WalkClass);
}

} // namespace

// ---------------------------------------------------------------- ApplyEffect

void ApplyEffect(const SkillEffect* record, CMagic* magic, int32_t arg) {
    // With a probe set, the record goes only to the probe, null record or magic included.
    if (g_EffectProbe.applyEffect) {
        g_EffectProbe.applyEffect(record, magic, arg);
        return;
    }
    if (!record || !magic) return;
    CRole* owner = magic->GetOwnerRole();
    CRole* target = magic->GetTargetRole();
    const int32_t p1 = record->p1, p2 = record->p2;
    const int32_t range = RangeCells(magic);
    switch (record->effectClass) {
    case 0: magic->HitArea(p1, p2, range, 0); break;
    case 1:
        // p2 of 0 or 1 plays the sound at the magic's position with p2 passed on; any other value
        // stops sound p1.
        if (p2 == 0 || p2 == 1) g_WorldSound.playEffectAt(p1, {magic->m_X, magic->m_Y}, p2);
        else g_WorldSound.stopEffect(p1);
        break;
    case 2: SpawnChild(p1, magic, arg, record->p3); break;
    case 3: AnimAtSpawn(magic, p1, magic->m_Direction, record->p3); break;
    case 17: {
        const CAnimRes* res = magic->GetAnimRes();
        // Classes 3, 17 and 4 differ only in direction: the magic's direction, the anim resource's
        // current sequence (0 without one), or −1.
        AnimAtSpawn(magic, p1, res ? res->m_CurSeq : 0, record->p3);
        break;
    }
    case 4: AnimAtSpawn(magic, p1, -1, record->p3); break;
    case 5: {
        if (!owner) break;
        const CGamePoint t = magic->GetTargetPoint();
        // Orders the owner to the far side of the target, d px past it, with d the two radii (48
        // without a target role). Owner at (0,0), aim (100,0), owner radius 32: d = 80 and the
        // point is (180,0).
        const int32_t d = owner->m_Radius + (target ? target->m_Radius : 48);
        const float h = HeadingOf(owner->m_X - t.x, owner->m_Y - t.y) + kPi;
        const CGamePoint p{t.x + static_cast<int32_t>(std::sin(h) * static_cast<float>(d)),
                           t.y + static_cast<int32_t>(std::cos(h) * static_cast<float>(d))};
        const CGamePoint c = CellOf(p);
        Order(owner, 12, c.x, c.y, range);
        break;
    }
    case 6: {
        auto* a = dynamic_cast<CAttachedMagic*>(magic);
        if (!a) break;
        a->m_StageArg = p1;
        // p1 of 1 or 2 enters stage 2 or 3 with a scheduled area hit; 3 enters stage 4; 4 enters
        // stage 2 but keeps the owner's current animation; anything else enters stage 2.
        // Non-attached magic ignores the record.
        if (p1 == 1 || p1 == 2) {
            a->SetStage(p1 == 1 ? 2 : 3);
            a->ScheduleAreaHit(1, 0, 1);
        } else if (p1 == 3) {
            a->SetStage(4);
        } else if (p1 == 4) {
            if (owner) {
                const int32_t index = owner->GetCurrentAnimIndex();
                a->SetStage(2);
                owner->SetAnimIndex(index);
            }
        } else {
            a->SetStage(2);
        }
        break;
    }
    case 7: {
        if (!owner) break;
        owner->m_Height = p1;
        CGamePoint c = CellOf(magic->GetTargetPoint());
        // Owners outside camps 10000 to 60000 have the cell moved to the nearest free one for
        // their walk class before the order.
        if ((owner->m_Camp < 10000 || owner->m_Camp > 60000) && g_CurMapGrid)
            g_CurMapGrid->FindNearestFree(&c, owner->m_WalkClass, 8);
        Order(owner, 8, c.x, c.y, range);
        break;
    }
    case 8:
        if (!owner) break;
        owner->SetFlag(static_cast<uint32_t>(p1), p2);
        // Flag 16384 also sets an override: 0 when cleared, 31 when set.
        if (p1 == 16384) owner->SetOverride(10, p2 == 0 ? 0 : 31, -1);
        break;
    case 9: FollowUp(magic, owner, target, p1); break;
    case 10: magic->Remove(); break;
    case 11:
        if (magic->m_Kind == 6) {
            // Kind 6 objects move their own height by p1, then clamp at p2: a floor when falling,
            // a cap when rising. Height 50 with p1 = −10 and p2 = 0 gives 40; height 5 gives 0.
            magic->m_Height += p1;
            magic->m_Height = p1 < 0 ? std::max(magic->m_Height, p2) : std::min(magic->m_Height, p2);
        } else if (owner) {
            owner->SetHeightVelocity(p1, p2);
        }
        break;
    case 12:
        if (magic->m_Kind == 6) {
            magic->SetScale(p1, p2);
        } else if (p1 == 0) {
            RestoreZoom();
        } else if (owner && g_RoleHooks.hasClientPlayer && g_RoleHooks.hasClientPlayer()) {
            owner->UpdateScreenRect();
            const int64_t dx = int64_t{owner->m_ScreenX} - (g_ViewRect.x + g_ViewRect.width / 2);
            const int64_t dy = int64_t{owner->m_ScreenY} - (g_ViewRect.y + g_ViewRect.height / 2);
            if (std::sqrt(static_cast<double>(dx * dx + dy * dy)) < 150.0 && g_RoleHooks.adjustZoomTarget)
                g_RoleHooks.adjustZoomTarget(0.15f);
        }
        break;
    case 13:
        if (owner)
            if (CAnimPlayer* p = owner->GetCurrentAnim()) p->m_DelayOffset = p1 == 0 ? 0 : p1 - 5;
        break;
    case 14: if (g_RoleHooks.startScreenEffect) g_RoleHooks.startScreenEffect(p1); break;
    case 16: SubCode(magic, owner, p1, p2); break;
    default: break;
    }
}

// ---------------------------------------------------------------- HitArea

int HitAreaSweep(CMagic* magic, int32_t shape, int32_t radius, int32_t rangeCells, int32_t flag) {
    // Returns 0 for a null magic.
    return magic ? magic->HitArea(shape, radius, rangeCells, flag) : 0;
}

namespace {

// Buildings, then props, within the radius until the first takes the hit;
// then every flying magic object.
int OfferOthers(CMagic* magic, int32_t x, int32_t y, int32_t r) {
    CObjMng* mng = g_CurObjMng;
    if (!mng) return 0;
    int hit = 0;
    const std::vector<ObjHandle> blds =
        Collect([&] { return mng->FindFirstMarkedNear(x, y, r); }, [&] { return mng->FindNextMarkedNear(); });
    // The search stops at the first building that takes the hit; props are tried only if none did,
    // while every flying magic other than this one is offered.
    for (ObjHandle h : blds)
        if (CGameObj* o = Resolve(h); o && magic->CanHit(o, 0)) {
            hit = 1;
            break;
        }
    if (!hit) {
        const std::vector<ObjHandle> props =
            Collect([&] { return mng->FindFirstPropNear(x, y, r); }, [&] { return mng->FindNextPropNear(); });
        for (ObjHandle h : props)
            if (CGameObj* o = Resolve(h); o && magic->CanHit(o, 0)) {
                hit = 1;
                break;
            }
    }
    const std::vector<ObjHandle> flying =
        Collect([&] { return mng->FindFirstFlyingMagic(); }, [&] { return mng->FindNextFlyingMagic(); });
    for (ObjHandle h : flying)
        if (CGameObj* o = Resolve(h); o && o != magic && magic->CanHit(o, 0)) hit = 1;
    return hit;
}

// Air-only sweeps skip roles without state 101. Hits are reported through hitSoFar; the return is
// 1 only when a hit ends the walk early, which happens only when all is false.
int OfferRoles(CMagic* magic, const std::vector<ObjHandle>& roles, bool all, bool airOnly, int* hitSoFar) {
    for (ObjHandle h : roles) {
        CRole* r = AsRole(Resolve(h));
        if (!r || (airOnly && !r->HasState(101))) continue;
        if (magic->CanHit(r, 0)) {
            *hitSoFar = 1;
            if (!all) return 1;
        }
    }
    return 0;
}

} // namespace

// Shapes 10 to 19 sweep like shape − 10 but hit every role instead of the first. A positive radius
// also sets the cell range to radius / 64, at least 1 (100 gives 1, 200 gives 3); a zero radius
// takes the range in cells, times 64, as pixels.
int CMagic::HitArea(int32_t shape, int32_t radius, int32_t rangeCells, int32_t flag) {
    if (g_EffectProbe.hitArea) {
        g_EffectProbe.hitArea(this, shape, radius, rangeCells, flag);
        // A probe sees the sweep but the return is always 0.
        return 0;
    }
    if (!GetCenterObject()) return 0;
    CRole* owner = GetOwnerRole();
    // The owner's target is read before anything is hit, so hits during the sweep cannot change
    // which target is tried.
    const ObjHandle ownerTarget = owner ? owner->m_TargetHandle : 0;
    // Except for kind 6, the sweep is centred on the owner by moving the magic there first.
    if (owner && m_Kind != 6) SetPos(owner->m_X, owner->m_Y);
    int32_t cells = rangeCells, pixels = radius;
    if (radius > 0) cells = std::max(radius / 64, 1);
    else if (radius == 0) pixels = rangeCells * 64;
    const bool all = shape >= 10 && shape <= 19;
    const int32_t base = all ? shape - 10 : shape;
    CObjMng* mng = g_CurObjMng;
    int hit = 0;
    switch (base) {
    case 0:
    case 1:
    case 3: {
        if (!owner) return 0;
        // A flag of 0 with the owner in the halo state sets a countdown of 5.
        if (flag == 0 && owner->HasState(kStateHalo)) m_Countdown = 5;
        const int32_t facing = owner->GetFacing8();
        bool done = false;
        if (!all) {
            CGameObj* t = Resolve(ownerTarget);
            CRole* tr = AsRole(t);
            // First-hit sweeps try the owner's own target first: inside the radius, at most one
            // direction step off the facing, in the air for shape 3, and accepted by CanHit.
            if (tr && ObjectDistance(owner, tr) < radius &&
                DirDiff8(GetDir8({tr->m_X, tr->m_Y}, {owner->m_X, owner->m_Y}), facing) <= 1 &&
                (base != 3 || tr->HasState(101)) && CanHit(tr, 0)) {
                hit = 1;
                done = true;
            }
        }
        if (!done && mng) {
            // Otherwise roles in a cone of reach cells × 64 plus the owner's radius are offered;
            // the cone is given the facing turned by 4 indices.
            const int32_t r = cells * 64 + owner->m_Radius;
            const int32_t x = owner->m_X, y = owner->m_Y, dir = (facing + 4) % 8;
            const std::vector<ObjHandle> roles = Collect([&] { return mng->FindFirstRoleInCone(x, y, dir, r, 1); },
                                                         [&] { return mng->FindNextRoleInCone(); });
            OfferRoles(this, roles, all, base == 3, &hit);
        }
        hit |= OfferOthers(this, owner->m_X, owner->m_Y, pixels);
        return hit;
    }
    case 2:
    case 4: {
        if (!owner) return 0;
        // Kind 6 sweeps exactly the pixel radius around itself; others add the owner's radius.
        const int32_t r = m_Kind == 6 ? pixels : owner->m_Radius + pixels;
        if (mng) {
            const int32_t x = m_X, y = m_Y;
            const std::vector<ObjHandle> roles = Collect([&] { return mng->FindFirstRoleNear(x, y, r); },
                                                         [&] { return mng->FindNextRoleNear(); });
            OfferRoles(this, roles, all, base == 4, &hit);
        }
        hit |= OfferOthers(this, m_X, m_Y, pixels);
        return hit;
    }
    default: break;
    }
    switch (shape) {
    // Bases 5 to 9 land here and match no case, so they return 0. Shape 22 passes 1 to CanHit
    // where the others pass 0.
    case 21: return AsRole(GetOwner()) ? CanHit(GetOwner(), 0) : 0;
    case 22: return AsRole(GetTarget()) ? CanHit(GetTarget(), 1) : 0;
    case 23: {
        CGameObj* t = Resolve(ownerTarget);
        return t ? CanHit(t, 0) : 0;
    }
    case 24:
        // Every role on the hit list is offered again, and the result is 1 whatever CanHit
        // answers.
        for (ObjHandle h : m_HitList.Handles())
            if (CRole* r = AsRole(Resolve(h))) CanHit(r, 0);
        return 1;
    default: return 0;
    }
}
