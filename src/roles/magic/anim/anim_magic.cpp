/*
 * Builds and runs the shared base of visible magic. InitFromDefinition takes a skill-child row and
 * a parent magic, copies the parent's cast data, handles, direction and skill, picks a walk class
 * and fits the target point to the skill's range, then calls the virtual Start. Tick advances
 * timers and frame effects and eases the scale level toward its target. UpdateScreenRect and
 * SetScreenRectAt turn the world position into a screen rectangle grown by the scale level, which
 * Draw uses with column 9 to choose a draw mode. OnCollide ends the object when it meets magic of
 * another camp.
 */
#include "roles/magic/anim/anim_magic.h"

#include <cmath>

#include "gfx/anim.h"
#include "gfx/image.h"
#include "gfx/light_grid.h"
#include "gfx/rle_image.h"
#include "platform/random.h"
#include "roles/role/role.h"
#include "roles/tables/skill_table.h"
#include "world/map/iso_grid.h"
#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/things/anim_map_obj.h"

CAnimMagic::CAnimMagic() {
    m_Kind = 6;
    m_Height = 0;
}

CAnimMagic::~CAnimMagic() = default;

// A missing row and any column outside 9-14 both read as 0, so callers can test modes without
// checking the row first; column 12, for example, reads col9_14[3].
int32_t CAnimMagic::Col(int column) const {
    if (!m_pDef || column < 9 || column > 14) return 0;
    return m_pDef->col9_14[column - 9];
}

int32_t CAnimMagic::RandMod(int32_t n) {
    if (n == 0) return 0;
    return plat::Rand() % n;
}

CGameObj* CAnimMagic::Followed() const { return m_FollowHandle ? ResolveHandle(m_FollowHandle) : nullptr; }

void CAnimMagic::SetFollowHandle(ObjHandle handle) {
    m_FollowHandle = handle;
    // The object sits one pixel right and down of the followed one; a handle that no longer
    // resolves leaves the position unchanged.
    if (CGameObj* o = Followed()) SetPos(o->m_X + 1, o->m_Y + 1);
}

void CAnimMagic::SetScaleLevel(int32_t level) {
    m_ScaleTarget = level;
    // While m_TickCounter is 0 the level jumps; after that Tick moves m_ScaleLevel one step per
    // call toward the target.
    if (m_TickCounter == 0) m_ScaleLevel = level;
}

void CAnimMagic::SetScale(int32_t level, int32_t mode) {
    // Only SetScreenRectAt reads the mode: a non-zero mode grows the rectangle evenly above and
    // below, while 0 puts all the extra height on top.
    m_ScaleMode = mode;
    SetScaleLevel(level);
}

int CAnimMagic::InitFromDefinition(const CSkillChildDef* def, CGameObj* parent) {
    InitModel(nullptr);
    m_ModelId = kModelId;
    m_pDef = def;
    if (def) SetupEffectLists(def->effects.data(), static_cast<int>(def->effects.size()));
    // Only a magic parent hands on cast data, handles, direction and skill; a null or non-magic
    // parent leaves them as they were.
    if (CMagic* p = AsMagic(parent)) {
        m_ParentHandle = p->m_Handle;
        for (int i = 0; i < 4; ++i) m_CastData[i] = p->m_CastData[i];
        m_TargetHandle = p->m_TargetHandle;
        m_OwnerHandle = p->m_OwnerHandle;
        m_Direction = p->m_Direction;
        SetSkill(p->GetSkill());
        // With an owner role the parent's target point is kept. The walk class comes from the
        // owner if it is restricted, else from a restricted target, else it stays unchanged.
        if (CRole* owner = p->GetOwnerRole()) {
            m_TargetX = p->m_TargetX;
            m_TargetY = p->m_TargetY;
            const CGameObj* target = p->GetTarget();
            if (owner->IsWalkClassRestricted()) SetWalkClass(owner->m_WalkClass);
            else if (target && target->IsWalkClassRestricted()) SetWalkClass(target->m_WalkClass);
        } else {
            // With no owner and no target handle, the role standing on the parent's tile becomes
            // the target; kNoObj marks a cell with no occupant.
            if (m_TargetHandle == 0 && g_CurMapGrid) {
                const CGamePoint c = PixelToTile({p->m_X, p->m_Y});
                if (const CMapCell* cell = g_CurMapGrid->GetCell(c.x, c.y))
                    if (CRole* r = AsRole(cell->m_Occupant == kNoObj ? nullptr : ResolveHandle16(cell->m_Occupant)))
                        m_TargetHandle = r->m_Handle;
            }
            m_TargetX = p->m_X;
            m_TargetY = p->m_Y;
            if (const CSkillDef* s = GetSkill()) {
                // Cast data 2 gets the skill's distance in 64-pixel tiles and cast data 3 its
                // range in cells; both are read again by later steps.
                m_CastData[2] = s->distance2 / 64;
                m_CastData[3] = s->rangeCells;
                const int32_t dx = m_TargetX - m_X, dy = m_TargetY - m_Y;
                const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
                const int32_t rangePx = m_CastData[3] * 64;
                // The point is kept only when the skill clamps (targetClamp 1) and the point lies
                // within range. Otherwise it is moved along its line to exactly the range, which
                // also pushes a nearer point outward.
                const bool keep = s->targetClamp == 1 && d <= rangePx;
                // A target on the object itself has no line to move along.
                if (!keep && d > 0) {
                    // Example: range 3 cells is 192 px and the target is 400 px east, so f = 0.001
                    // * (1000 / 400 * 192) = 0.48 and the target lands 192 px east.
                    const float f = 0.001f * (1000.0f / static_cast<float>(d) * static_cast<float>(rangePx));
                    m_TargetX = m_X + static_cast<int32_t>(static_cast<float>(dx) * f);
                    m_TargetY = m_Y + static_cast<int32_t>(static_cast<float>(dy) * f);
                }
            }
        }
    }
    // The start point takes the fitted target after every branch, so a call without a magic parent
    // also sets it.
    m_StartX = m_TargetX;
    m_StartY = m_TargetY;
    SetDrawLayer(1);
    // Start is virtual: each subclass binds its animation and picks its first sequence from the
    // row here.
    Start();
    StepTimers();
    return 1;
}

int CAnimMagic::Tick() {
    StepTimers();
    StepFrameEffects();
    // Example: the level moves from 0 to a target of 4 over four ticks.
    if (m_ScaleLevel < m_ScaleTarget) ++m_ScaleLevel;
    else if (m_ScaleLevel > m_ScaleTarget) --m_ScaleLevel;
    return 1;
}

// A contact counts only between magic of two owner roles in different camps. A null other, a
// missing owner or the same camp returns 0 and leaves both objects alone.
int CAnimMagic::OnCollide(CMagic* other) {
    if (!other) return 0;
    CRole* mine = GetOwnerRole();
    CRole* theirs = other->GetOwnerRole();
    if (!mine || !theirs || mine->m_Camp == theirs->m_Camp) return 0;
    Remove();
    // Without hit effects a spark row is added at the position shifted by twice the height on both
    // axes. Otherwise the hit list runs against the other owner's handle.
    if (ListCount(kListHit) == 0) {
        if (g_CurObjMng) {
            const int32_t x = m_X - 2 * m_Height, y = m_Y - 2 * m_Height;
            if (CGameObj* spark = g_CurObjMng->AddMagic(kSparkId, x, y, nullptr, 1)) spark->SetWalkClass(m_WalkClass);
        }
    } else {
        RunSelected(kListHit, this, 1, static_cast<int32_t>(theirs->m_Handle));
    }
    return 1;
}

void CAnimMagic::SetScreenRectAt(const CGamePoint& a) {
    m_ScreenX = a.x;
    m_ScreenY = a.y;
    CAnimPlayer* p = CurrentPlayer();
    const CAnimFrame* f = p ? p->CurrentFrame() : nullptr;
    if (f) f->GetRect(a.x, a.y, &m_ScreenRect);
    else m_ScreenRect = CGameRect{a.x, a.y, 0, 0};
    // Each scale level grows the rectangle by 5 percent of its size, split between both sides.
    // Example: level 4 on a 100x60 frame gives k 0.2, dx 10 and dy 6, so the rectangle becomes
    // 120x72, moved left 10 and up 6 (mode non-zero) or 12 (mode 0). A rectangle with no frame
    // stays 0 wide.
    if (m_ScaleLevel != 0) {
        const float k = static_cast<float>(m_ScaleLevel) * 0.05f;
        const int32_t dx = static_cast<int32_t>(static_cast<float>(m_ScreenRect.width) * k * 0.5f);
        const int32_t dy = static_cast<int32_t>(static_cast<float>(m_ScreenRect.height) * k * 0.5f);
        m_ScreenRect.x -= dx;
        m_ScreenRect.width += 2 * dx;
        m_ScreenRect.height += 2 * dy;
        m_ScreenRect.y -= m_ScaleMode != 0 ? dy : 2 * dy;
    }
}

// The anchor is the bare iso-grid position with no height offset; CMagic300 overrides this to lift
// it.
void CAnimMagic::UpdateScreenRect() { SetScreenRectAt(g_IsoGrid.WorldToScreen(m_X, m_Y)); }

// Returns 0 only for a removed object. Column 9 picks the mode: 1 copies, 9 alpha-blends, and any
// other value lights RLE frames from the light grid when world lighting is on, else copies.
int CAnimMagic::Draw(CSurface* surface) {
    if (m_Removed) return 0;
    CAnimPlayer* p = CurrentPlayer();
    // A scaled picture is drawn by the painter, not here.
    if (m_ScaleLevel != 0 || !p) return 1;
    const CGameRect view = ViewClipRect();
    const int32_t mode = Col(9);
    if (mode == 1) {
        p->Draw(surface, m_ScreenX, m_ScreenY, kDrawCopy, -1, &view);
    } else if (mode == 9) {
        p->Draw(surface, m_ScreenX, m_ScreenY, kDrawAlpha, -1, &view);
    } else if (WorldLightingOn()) {
        const CAnimFrame* f = p->CurrentFrame();
        CImage* image = f ? f->GetImage() : nullptr;
        // The RLE path draws the frame's image at the rectangle's corner, lit at the grid level
        // sampled at the screen anchor.
        if (image && image->IsRle())
            g_LightGrid.DrawAtLevel(surface, static_cast<CRleImage*>(image), m_ScreenRect.x, m_ScreenRect.y,
                                    g_LightGrid.LevelAt(m_ScreenX, m_ScreenY), &view);
        else
            p->Draw(surface, m_ScreenX, m_ScreenY, kDrawCopy, -1, &view);
    } else {
        p->Draw(surface, m_ScreenX, m_ScreenY, kDrawCopy, -1, &view);
    }
    return 1;
}
