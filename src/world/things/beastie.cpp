/*
 * Runs creatures of kind 27 from a text row. The row's columns give the animation, movement class,
 * walk and flee speeds, sounds and behaviour flags. Each Tick steps the animation, then acts by
 * state. A dead creature waits 500 ticks before it is removed. A companion copies its owner's
 * position. A jumping or in-water creature runs its own step. Otherwise the creature wanders or
 * walks toward its target cell, and the player role can make it flee, push it or squash it. The
 * cell position lives in m_pDesc, the pixel position in m_X and m_Y. MakeBeastie builds a flying
 * or walking creature and, when column 16 is set, a companion that follows it.
 */
#include "world/things/beastie.h"

#include <cstdlib>

#include "core/txt_table.h"
#include "gfx/image.h"
#include "platform/random.h"
#include "world/things/anim_objs.h"
#include "world/things/creature_area.h"
#include "world/things/fly_beastie.h"
#include "world/map/iso_grid.h"
#include "world/map/line_walk.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_desc.h"
#include "world/objects/obj_mng.h"
#include "world/objects/proximity.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_sound.h"

namespace {

CGamePoint PosOf(const CGameObj& o) { return CGamePoint{o.m_X, o.m_Y}; }

// Each coordinate / 64, truncating toward zero.
CGamePoint CellOf(const CGamePoint& world) { return CGamePoint{world.x / 64, world.y / 64}; }

} // namespace

CBeastie::CBeastie() {
    Register(-1);
    m_Act = -1;
    m_Kind = 27;
}

CBeastie::~CBeastie() = default;

int CBeastie::InitModel(const void* model) {
    CAnimMapObj::InitModel(model);
    m_pRow = static_cast<const CTxtRow*>(model);
    // A companion takes its animation from column 16, a plain creature from column 2.
    Bind(static_cast<uint32_t>(RowInt(m_pRow, m_Companion ? 16 : 2)));
    m_Dir = 5;
    // Sets the idle state and the walking speed from column 5.
    OnArrive();
    if (RowInt(m_pRow, 7) == 1) AddCreatureLight(m_Handle);
    if (RowInt(m_pRow, 3) == 3) SetDrawLayer(1);
    return 1;
}

int CBeastie::InitAsCompanion(const CTxtRow* row, ObjHandle owner) {
    m_pRow = row;
    // Without a column-16 animation, returns 0 and the creature is left unbound.
    if (RowInt(row, 16) == kEmptyCol) return 0;
    m_Companion = 1;
    SetOwner(owner);
    return InitModel(row);
}

void CBeastie::SetTarget(const CGamePoint& cell) {
    // A fleeing creature stays in flight when it gets a new target.
    if (m_State != kFlee) m_State = kWalk;
    m_Target = cell;
}

void CBeastie::SetState(int32_t s) {
    // Water seeking is cleared on every call, even when the state does not change.
    m_WaterSeek = 0;
    if (s == m_State) return;
    m_State = s;
    if (s == kDead) {
        const int32_t sound = RowInt(m_pRow, 15);
        if (sound != kEmptyCol) g_WorldSound.playEffectAt(sound, PosOf(*this), 0);
    } else if (s == kInWater) {
        // The splash is registered only if it got a handle and an object manager exists; otherwise
        // it is deleted.
        auto* splash = new COneShotAnimObj;
        if (splash->m_Handle && g_CurObjMng) {
            splash->SetPos(m_X, m_Y);
            splash->SetAnimation(kSplashAnim);
            g_CurObjMng->Register(splash->m_Handle);
        } else {
            delete splash;
        }
        SetDrawLayer(5);
        g_WorldSound.playEffectAt(kSplashSound, PosOf(*this), 0);
    }
}

int CBeastie::CanEnter(const CGamePoint& cell) const {
    // Companions may enter any cell. Otherwise column 3 chooses the rule: 0 and 3 test the walk
    // class, 2 requires surface 4, and any other value allows every cell.
    if (m_Companion) return 1;
    const CMapCell* c = g_CurMapGrid ? g_CurMapGrid->GetCell(cell.x, cell.y) : nullptr;
    if (!c) return 0;
    switch (RowInt(m_pRow, 3)) {
    case 0:
    case 3: return c->AllowsWalkClass(m_WalkClass) ? 1 : 0;
    case 2: return c->IsSurface4() ? 1 : 0;
    default: return 1;
    }
}

int CBeastie::MayStepOn(const CGamePoint& world) const {
    const CGamePoint c = CellOf(world);
    // Points past the grid's edge are allowed.
    if (!g_CurMapGrid || !g_CurMapGrid->GetCell(c.x, c.y)) return 1;  // walks on past the edge
    return CanEnter(c);
}

void CBeastie::PlayAct(int32_t i) {
    m_Act = -1;
    if (i >= 0) {
        // Item i of column 12 names the act. A valid act doubles the walking speed, and no act
        // restores it.
        const int32_t v = m_pRow ? m_pRow->GetIntItem(12, i) : kEmptyCol;
        if (v != kEmptyCol) {
            m_Act = v;
            m_Speed = 2 * RowInt(m_pRow, 5);
        }
    }
    if (m_Act == -1) m_Speed = RowInt(m_pRow, 5);
}

int CBeastie::Tick() {
    // When the animation step fails, the tick reports 0 without acting.
    if (!RunAnimStep(*this)) return 0;
    ++m_Timer;
    if (m_State == kDead) {
        if (m_Timer > 500) Remove();
        return 1;
    }
    if (m_Companion) {
        CGameObj* owner = ResolveHandle(m_Owner);
        if (!owner) {
            Remove();
            return 1;
        }
        // A companion shares its owner's draw layer only when that layer is 5; otherwise it uses
        // layer 0.
        SetDrawLayer(owner->m_DrawLayer == 5 ? 5 : 0);
        SetPos(owner->m_X, owner->m_Y);
        return 1;
    }
    if (m_State == kJump) {
        JumpToWater();
        return 1;
    }
    if (m_State == kInWater) {
        StayInWater();
        return 1;
    }
    if (m_State == kIdle)
        Wander();
    else
        WalkStep();

    CGameObj* role = PlayerRole();
    // With column 10 set to 1, each tick has a 1-in-10 chance to flee from a player role within
    // 420.
    if (RowInt(m_pRow, 10) == 1 && m_State != kFlee && plat::Rand() % 10 == 1) {
        if (role && PointDistance(PosOf(*this), PosOf(*role)) < 420) FleeFrom(role->m_Handle);
    }
    if (!role) return 1;
    const int32_t dist = PointDistance(PosOf(*this), PosOf(*role));
    const int32_t motion = PlayerMotion(role);
    // A pushable creature (column 11 is 3) is pushed only when it is inside the role's body
    // radius, the role's motion is not 1, and its height is 5 or less.
    if (RowInt(m_pRow, 11) == 3 && dist < PlayerBodyRadius(role) && motion != 1 && PlayerHeight(role) <= 5) {
        // A row without a push divisor cannot be pushed.
        const int32_t divisor = RowInt(m_pRow, 12);
        if (divisor != 0) {
            // Same argument order that WalkStep uses to head for its target, so the push points
            // from the role toward the creature. Speed 12 with divisor 3 moves it 4 pixels.
            const int dir = GetDir8(PosOf(*this), PosOf(*role));
            CGamePoint p = PosOf(*this);
            MoveDir8(p, dir, PlayerSpeed(role) / divisor);
            const CGamePoint c = CellOf(p);
            if (g_CurMapGrid && g_CurMapGrid->GetCell(c.x, c.y) && CanEnter(c)) SetPos(p.x, p.y);
        }
    }
    // A creature with more than 24 sequences dies when the role is within 32 and its motion is not
    // 1. The squashed sequence is 24 plus the direction.
    if (m_SeqCount > 24 && motion != 1 && dist < 32) {
        m_Timer = 0;
        SetState(kDead);
        SwitchSequence(*this, m_Dir + 24);
    }
    return 1;
}

void CBeastie::Wander() {
    const int32_t idle = RowInt(m_pRow, 13);
    // The idle sound plays with a 1-in-500 chance per tick.
    if (idle != kEmptyCol && plat::Rand() % 500 == 10) g_WorldSound.playEffectAt(idle, PosOf(*this), 0);
    // A creature with no speed never picks a wander target.
    if (m_Speed < 1) return;
    CGamePoint target;
    if (PickWanderCell(m_pDesc, 0, &target)) SetTarget(target);
}

void CBeastie::WalkStep() {
    if (!m_pDesc) return;
    // Each blocked step picks a new target near the creature's cell and tries again. After 8
    // retries the creature gives up and goes idle.
    for (int attempts = 0;;) {
        const CGamePoint dc{m_pDesc->m_X, m_pDesc->m_Y};
        if (m_Target == dc) {
            OnArrive();
            return;
        }
        m_Dir = GetDir8(m_Target, dc);
        CGamePoint probe = PosOf(*this);
        // The probe looks half a cell, 32 pixels, ahead.
        MoveDir8(probe, m_Dir, 32);
        CGamePoint dest = PosOf(*this);
        MoveDir8(dest, m_Dir, m_Speed);
        // The step itself must land where the creature may go too: a
        // diagonal step can cut the corner of a cell the probe skipped, and
        // a speed above 32 overshoots the probe.
        if (MayStepOn(probe) && MayStepOn(dest)) {
            SetPos(dest.x, dest.y);
            break;
        }
        // While seeking water, a blocked step keeps the target 8 times in 10 instead of
        // retargeting.
        if (m_WaterSeek && plat::Rand() % 10 < 8) break;  // stays this tick
        if (attempts >= 8) {
            OnArrive();
            return;
        }
        m_Target = NextDirPoint(dc, 5);
        ++attempts;
    }
    // The descriptor's cell follows the pixel position after each step.
    const CGamePoint c = PixelToTile(PosOf(*this));
    m_pDesc->m_X = c.x;
    m_pDesc->m_Y = c.y;
    const int32_t d = PointDistance(m_Target, c);
    if (d > 3 && RowInt(m_pRow, 11) == 1 && plat::Rand() % 50 == 1) PlayAct(0);
    // Once within 8 cells of its water target, the creature jumps if that cell has surface 4.
    // Either way, water seeking ends.
    if (m_WaterSeek && d < 8) {
        const CMapCell* t = g_CurMapGrid ? g_CurMapGrid->GetCell(m_Target.x, m_Target.y) : nullptr;
        if (t && t->m_Surface == 4) SetState(kJump);
        m_WaterSeek = 0;
    }
}

void CBeastie::OnArrive() {
    // On arrival a fleeing creature flees again if the role is still within 480 and a new flight
    // exists; otherwise it goes idle.
    if (m_State == kFlee) {
        CGameObj* role = PlayerRole();
        if (role && PointDistance(PosOf(*this), PosOf(*role)) < 480 && FleeFrom(role->m_Handle)) return;
    }
    SetState(kIdle);
    m_Speed = RowInt(m_pRow, 5);
}

int CBeastie::FleeFrom(ObjHandle handle) {
    m_WaterSeek = 0;
    CGameObj* obj = ResolveHandle(handle);
    if (!obj || !m_pDesc) return 0;
    const CGamePoint own{m_pDesc->m_X, m_pDesc->m_Y};
    const CGamePoint oc = RoleCell(obj);
    // Decide where to go first: with no water, area or path there is no
    // flight at all.
    const CGamePoint water = RowInt(m_pRow, 11) == 2 ? FindSpecialCellNear(own) : CGamePoint{-1, -1};
    const int32_t logic = CreatureLogic(m_pDesc);
    const int32_t n = CreaturePathCount(m_pDesc);
    // Returns 0 and leaves the state unchanged when there is no water cell, logic 1 or path point
    // to flee to.
    if (water.x == -1 && logic != 1 && n < 1) return 0;

    SetState(kFlee);
    m_Speed = RowInt(m_pRow, 6);
    const int32_t sound = RowInt(m_pRow, 14);
    if (sound != kEmptyCol && plat::Rand() % 3 == 1) g_WorldSound.playEffectAt(sound, PosOf(*this), 0);
    if (water.x != -1) {
        m_WaterSeek = 1;
        SetTarget(water);
        return 1;
    }
    CGamePoint target;
    if (logic == 1) {
        target = StepAwayToRange(oc, own, 5, 0);
    } else {
        // Picks the path point farthest from the role's cell by Manhattan distance, keeping the
        // earlier point on ties. With the role at (10,10), the point (5,14) at 9 beats (12,10) at
        // 2.
        int32_t best = 0;
        target = CreaturePathPoint(m_pDesc, 0);
        for (int32_t i = 0; i < n; ++i) {
            const CGamePoint p = CreaturePathPoint(m_pDesc, i);
            const int32_t d = std::abs(oc.y - p.y) + std::abs(oc.x - p.x);
            if (d > best) {
                best = d;
                target = p;
            }
        }
    }
    SetTarget(target);
    return 1;
}

void CBeastie::JumpToWater() {
    if (!m_pDesc) return;
    const CGamePoint start = TileToPixel(CGamePoint{m_pDesc->m_X, m_pDesc->m_Y});
    const CGamePoint dest = TileToPixel(m_Target);
    const int32_t total = PointDistance(start, dest);
    const int32_t remaining = PointDistance(PosOf(*this), dest);
    // Height falls by 10 while more than half the distance remains and rises afterward. Because
    // height is added to screen y, the drawing lifts and then lands.
    m_Height += remaining > total / 2 ? -10 : 10;
    // Without a positive speed the jump would never arrive: land at once.
    if (m_Speed > 0 && remaining > 2 * m_Speed) {
        m_Dir = GetDir8(dest, PosOf(*this));
        CGamePoint p = PosOf(*this);
        MoveDir8(p, m_Dir, 2 * m_Speed);
        SetPos(p.x, p.y);
    } else {
        SetPos(dest.x, dest.y);
        SetState(kInWater);
    }
}

void CBeastie::StayInWater() {
    CGameObj* role = PlayerRole();
    // The creature stays in the water while the role is within 1025 or there is no role; then it
    // returns to its home cell.
    if (!role || PointDistance(PosOf(*this), PosOf(*role)) < 1025 || !m_pDesc) return;
    m_Height = 0;
    const CGamePoint home = TileToPixel(CGamePoint{m_pDesc->m_X, m_pDesc->m_Y});
    SetPos(home.x, home.y);
    SetState(kIdle);
    SetDrawLayer(0);
}

int CBeastie::StepAnim() {
    CAnimPlayer* p = nullptr;
    // Sequence layout by direction: 0 to 7 walking, 8 to 15 idle, 16 to 23 fleeing or jumping, 24
    // and up squashed. An act's index is added to the direction. Creatures with 7 or fewer
    // sequences just loop the current one.
    if (m_SeqCount > 7) {
        if (m_Act != -1) {
            SwitchSequence(*this, m_Dir + m_Act);
            if ((p = CurrentPlayer()) && p->IsAtEnd()) PlayAct(-1);
        }
        // States ordered below kInWater choose their sequence here, but only while no act plays.
        if (m_Act == -1 && m_State < kInWater) {
            if (m_State == kDead) {
                // Only the choice of sequence is skipped: the squashed
                // sequence steps in a loop like every other until removal.
                SwitchSequence(*this, m_Dir + 24);
            } else {
                int32_t seq = m_Dir;
                if (m_State == kIdle && m_SeqCount >= 9)
                    seq = m_Dir + 8;
                else if ((m_State == kFlee || m_State == kJump) && m_SeqCount >= 16)
                    seq = m_Dir + 16;
                SwitchSequence(*this, seq);
            }
        }
        p = CurrentPlayer();
        // In a jump, the frame named in column 12 holds and the player does not step.
        if (p && m_State == kJump && p->m_CurFrame == RowInt(m_pRow, 12)) return 1;  // the jump pose holds
    }
    if ((p = CurrentPlayer())) p->StepLoop();
    return 1;
}

int CBeastie::Draw(CSurface* surface) {
    UpdateScreenRect();
    if (m_Companion) {
        CGameObj* owner = ResolveHandle(m_Owner);
        CAnimRes* anim = owner ? owner->GetAnim() : nullptr;
        CAnimPlayer* op = anim ? anim->CurrentPlayer() : nullptr;
        if (!op) return 0;
        // A companion draws its own frame matching the owner's sequence and frame, falling back to
        // sequence 0, blended at 8. It draws nothing without an owner player.
        CAnimPlayer* own = Player(anim->m_CurSeq < m_SeqCount ? anim->m_CurSeq : 0);
        CAnimFrame* f = own ? own->FrameAt(op->m_CurFrame) : nullptr;
        const CGameRect view = ViewClipRect();
        if (f) f->Draw(surface, m_ScreenX, m_ScreenY, kDrawBlend, 8, &view);
        return 1;
    }
    CAnimFrame* f = CurrentFrame();
    DrawCreatureImage(surface, f ? f->GetImage() : nullptr, m_ScreenRect.x, m_ScreenRect.y, RowInt(m_pRow, 4));
    return 1;
}

// ------------------------------------------------------------- factory

CGameObj* MakeBeastie(const CTxtRow* row) {
    CGameObj* obj = nullptr;
    if (row->GetInt(3) == 1)
        obj = new CFlyBeastie;
    else
        obj = new CBeastie;
    // An object without a handle is deleted, and the factory returns null.
    if (!obj->m_Handle) {  // no world current to hold it
        delete obj;
        return nullptr;
    }
    // The companion gets its own registration and follows the creature's handle. If it fails to
    // set up, it is deleted.
    if (row->GetInt(16) != kEmptyCol) {
        auto* companion = new CBeastie;
        if (companion->m_Handle && companion->InitAsCompanion(row, obj->m_Handle) && g_CurObjMng)
            g_CurObjMng->Register(companion->m_Handle);
        else
            delete companion;
    }
    return obj;
}

int IsBeastieLive(const CGameObj* obj) {
    const auto* b = dynamic_cast<const CBeastie*>(obj);
    // Companions and dead creatures do not count as live.
    return b && !b->m_Companion && b->m_State != CBeastie::kDead ? 1 : 0;
}
