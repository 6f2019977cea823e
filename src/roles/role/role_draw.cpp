// Drawing a role: its composed sprite raised by its height, faded through
// an off-screen surface, the halo of state 43, and its effect overlays.
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "core/txt_table.h"
#include "gfx/anim.h"
#include "gfx/image.h"
#include "gfx/light_grid.h"
#include "gfx/marker_anims.h"
#include "gfx/pixel_format.h"
#include "gfx/role_sprite.h"
#include "gfx/surface.h"
#include "gfx/trail.h"
#include "roles/magic/magic.h"
#include "roles/tables/skill_table.h"
#include "roles/role/role.h"
#include "roles/swarm/point_swarm.h"
#include "world/map/iso_grid.h"
#include "world/scene/view_scratch.h"
#include "world/scene/world_hooks.h"
#include "world/sky/weather.h"
#include "world/things/anim_map_obj.h"

namespace {

// This is the table index used when the tint bit picks the table draw mode.
constexpr int32_t kTintTable = 34;

// For {0,0,10,10} and {5,5,10,10} the result is {5,5,5,5}. No overlap keeps the corner with zero
// size, and callers test width and height.
CGameRect Intersect(const CGameRect& a, const CGameRect& b) {
    const int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int32_t x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return x1 > x0 && y1 > y0 ? CGameRect{x0, y0, x1 - x0, y1 - y0} : CGameRect{x0, y0, 0, 0};
}

} // namespace

// Only the horizontal draw offset is added here. Callers add m_DrawOffsetY and subtract m_Height
// to raise the sprite.
CGamePoint CRole::ScreenPos() const {
    CGamePoint p = g_IsoGrid.WorldToScreen(m_X, m_Y);
    p.x += m_DrawOffsetX;
    return p;
}

void CRole::UpdateScreenRect() {
    const CGamePoint a = ScreenPos();
    m_ScreenX = a.x;
    m_ScreenY = a.y;
    // Without a sprite, or when the rectangle can't be found, the screen rect collapses to zero
    // size at the foot.
    if (!m_pSprite || !m_SpriteRect.Get(m_pSprite, {a.x, a.y + m_DrawOffsetY - m_Height}, &m_ScreenRect))
        m_ScreenRect = CGameRect{a.x, a.y, 0, 0};
}

// It draws nothing and always reports 1; the drawing goes through DrawTo.
int CRole::Draw(int) { return 1; }

void CRole::DrawFaded(CSurface* surface, int32_t x, int32_t y, int32_t mode, int32_t level) {
    CGameRect full;
    if (!surface || !surface->m_pSurface || !m_pSprite || !GetRoleSpriteFullRect(m_pSprite, {x, y}, &full)) return;
    if (full.width <= 0 || full.height <= 0) return;
    std::unique_ptr<CSurface> own;
    // own holds any surface TakeViewScratch hands over, so it is freed when the function returns.
    CSurface* scratch = TakeViewScratch(full.width, full.height, own);
    if (!scratch) return;
    const CGameRect area{0, 0, full.width, full.height};
    SetRoleSpriteDrawMode(m_pSprite, mode, level, 0);
    // The sprite is drawn so that the corner of its full rectangle lands at the scratch surface's
    // origin.
    DrawRoleSprite(m_pSprite, scratch, x - full.x, y - full.y, &area);
    // Inset by the fade level, then cut by the view and the target.
    const int32_t f = m_FadeLevel;
    // For a 40x60 sprite at (100,200) with fade 5, r is {105,205,30,50} and src is {5,5,35,55}. A
    // fade of half the width or more leaves nothing to draw.
    CGameRect r{full.x + f, full.y + f, full.width - 2 * f, full.height - 2 * f};
    if (r.width <= 0 || r.height <= 0) return;
    r = Intersect(r, ViewClipRect());
    r = Intersect(r, CGameRect{0, 0, surface->m_Width, surface->m_Height});
    if (r.width <= 0 || r.height <= 0) return;
    const plat::Rect dst{r.x, r.y, r.x + r.width, r.y + r.height};
    const plat::Rect src{r.x - full.x, r.y - full.y, r.x - full.x + r.width, r.y - full.y + r.height};
    surface->m_pSurface->Blt(&dst, scratch->m_pSurface, &src, plat::DDBLT_KEYSRC | plat::DDBLT_WAIT, nullptr);
}

// Draws the current frame of overlay slot i, blended when its image has an alpha plane. An empty
// slot or a missing frame draws nothing.
void CRole::DrawOverlay(int i, CSurface* surface, int32_t x, int32_t y, const CGameRect& clip) {
    CAnimPlayer* p = m_pOverlays[i] ? m_pOverlays[i]->CurrentPlayer() : nullptr;
    const CAnimFrame* f = p ? p->CurrentFrame() : nullptr;
    if (!f) return;
    const CImage* image = f->GetImage();
    p->Draw(surface, x, y, image && image->m_pAlpha ? kDrawAlpha : kDrawCopy, -1, &clip);
}

void CRole::DrawParts(CSurface* surface, int32_t x, int32_t y, const CGameRect& clip) {
    // The plain display draws with no colour effect, faded when m_FadeLevel is set.
    if (!WorldDisplayOption()) {
        SetRoleSpriteColorEffect(m_pSprite, 0);
        if (m_FadeLevel)
            DrawFaded(surface, x, y, kDrawCopy, -1);
        else
            DrawRoleSprite(m_pSprite, surface, x, y, &clip);
        return;
    }
    // The lit display: the class's colour effect, the tint of bit 0x100, or
    // the light level under the role. Parts with an alpha plane are left
    // out of it.
    g_DrawAlphaSpriteParts = 0;
    const CGamePoint at = ScreenPos();
    // The light level comes from the weather when there is one, otherwise from the light grid.
    const int32_t level = g_Weather ? g_Weather->GetLightLevelAt(at.x, at.y, 1) : g_LightGrid.LevelAt(at.x, at.y);
    const int32_t cls = GetModelClass();
    if (cls > 0 && cls != 9 && cls != 50 && cls != kTxtEmptyInt)
        SetRoleSpriteColorEffect(m_pSprite, cls);
    else if (m_RoleBits & kRoleBitTint)
        SetRoleSpriteDrawMode(m_pSprite, kDrawTable, kTintTable, 1);
    else
        SetRoleSpriteDrawMode(m_pSprite, kDrawTable, level, 0);
    if (m_FadeLevel)
        DrawFaded(surface, x, y, kDrawTable, level);
    else
        DrawRoleSprite(m_pSprite, surface, x, y, &clip);
    if (HasState(kStateHalo)) {
        // The halo draws four blended copies at the diagonal offsets of 3 pixels over the body.
        // The swing afterimages are drawn only when there is no halo.
        SetRoleSpriteDrawMode(m_pSprite, kDrawBlend, 8, 1);
        for (const CGamePoint d : {CGamePoint{3, 3}, CGamePoint{3, -3}, CGamePoint{-3, 3}, CGamePoint{-3, -3}})
            DrawRoleSprite(m_pSprite, surface, x + d.x, y + d.y, &clip);
    } else if (m_RoleBits & kRoleBitSwing) {
        DrawSwingAfterimages(surface, x, y, clip);
    }
    // This is restored on the only path that cleared it.
    g_DrawAlphaSpriteParts = 1;
}

// Ghosts of the right hand's frame behind a swing: one at 32 pixels along
// the facing, three at 64 (facing and two sectors either side) for a reach
// above 127, five at 96 (also three sectors either side) above 191.
void CRole::DrawSwingAfterimages(CSurface* surface, int32_t x, int32_t y, const CGameRect& clip) {
    CMagic* cast = AsMagic(m_pBoundMagic);
    CTrailAnim* hand = m_pSprite ? GetRoleSpritePartAnim(m_pSprite, "RH") : nullptr;
    // A part follows the main part's sequence and frame.
    CTrailAnim* main = GetRoleSpriteAnim(m_pSprite);
    CAnimPlayer* mainPlayer = main ? main->CurrentPlayer() : nullptr;
    // The hand part is read at the main part's sequence and frame. Without a bound magic or such a
    // frame nothing is drawn.
    CAnimPlayer* player = hand && mainPlayer ? hand->Player(main->m_CurSeq) : nullptr;
    const CAnimFrame* frame = player ? player->FrameAt(mainPlayer->m_CurFrame) : nullptr;
    if (!cast || !frame) return;
    const CImage* picture = frame->GetImage();
    const int32_t mode = picture && picture->m_pAlpha ? kDrawAlphaFaded : kDrawBlend;
    // A cast with no skill has range 0, so only the first group, whose minimum is INT32_MIN, is
    // drawn.
    const int32_t range = cast->GetSkill() ? GetSkillRange(cast->GetSkill()->id) : 0;
    struct Ghosts {
        int32_t step, level, minRange;
        std::vector<int32_t> turns;
    };
    // The groups are drawn at levels 8, 4 and 2, and the loop stops at the first group the range
    // doesn't reach. A range of 150 draws 1+3 = 4 ghosts.
    const Ghosts groups[] = {{32, 8, INT32_MIN, {0}}, {64, 4, 128, {0, 2, -2}}, {96, 2, 192, {0, 2, -2, 3, -3}}};
    const int32_t facing = GetFacing8();
    for (const Ghosts& g : groups) {
        if (range < g.minRange) break;
        for (int32_t turn : g.turns) {
            CGamePoint d{0, 0};
            // This wraps negative turns: facing 1 with turn -2 gives ((-1)%8+8)%8 = 7.
            MoveDir8(d, ((facing + turn) % 8 + 8) % 8, g.step);
            const CGamePoint off = CIsoGrid::WorldToScreenDelta(d.x, d.y);
            // The offset is subtracted, so the ghosts fall behind the facing.
            frame->Draw(surface, x - off.x, y - off.y, mode, g.level, &clip);
        }
    }
}

void CRole::DrawSwarm(CSurface* surface, int32_t x, int32_t y, const CGameRect& clip) {
    CGameRect full;
    if (!m_pSwarm || !m_pSprite || !GetRoleSpriteFullRect(m_pSprite, {x, y}, &full)) return;
    if (full.width <= 0 || full.height <= 0) return;
    // The pieces are cut from the sprite as it stands now.
    CSurface picture(full.width, full.height, 1);
    if (!picture.m_pSurface) return;
    const uint16_t key = g_PixelFormat.ColorKey();
    picture.SetColorKey(key);
    // Filling with the colour key leaves every pixel the sprite doesn't cover transparent when the
    // pieces are drawn.
    picture.FillRect(key, 0, 0, full.width, full.height);
    const CGameRect area{0, 0, full.width, full.height};
    DrawRoleSprite(m_pSprite, &picture, x - full.x, y - full.y, &area);
    // The swarm needs the picture's screen corner to place its pieces.
    m_pSwarm->m_ScreenOrigin = {full.x, full.y};
    m_pSwarm->Draw(&picture, surface, clip, -1);
}

// Returns 0 with nothing drawn when there is no surface, level column 8 is 50, the role is hidden,
// or it has no sprite. Class-50 roles draw only their trail. Layers go from the ground overlays
// and the selection marker, through overlay 2, the trail and the body, to overlays 0 and 1, which
// only a living role draws.
int CRole::DrawTo(CSurface* surface, const CGameRect* clipIn) {
    if (!surface) return 0;
    if (LevelHas(8) && LevelInt(8) == 50) return 0;
    // The target's head is tracked before the hidden check, so this runs for hidden roles too.
    TrackTargetHead();
    if (m_RoleBits & kRoleBitHidden) return 0;
    const CGameRect clip = clipIn ? *clipIn : ViewClipRect();
    UpdateScreenRect();
    const CGamePoint at = ScreenPos();
    if (GetModelClass() == 50) {
        if (m_pSprite && HasRoleSpriteTrail(m_pSprite)) DrawRoleSpriteTrail(m_pSprite, surface, at.x, at.y, &clip);
        return 1;
    }
    if (!m_pSprite) return 0;
    // The ground layer (the overlay parts) at the foot.
    SetRoleSpriteOverlayDrawMode(m_pSprite, kDrawCopy, -1);
    DrawRoleSpriteOverlays(m_pSprite, surface, at.x, at.y, &clip);
    if (m_RoleBits & kRoleBitSelected) {
        CGameObj* own = g_WorldHooks.getSelectedRole ? g_WorldHooks.getSelectedRole() : nullptr;
        if (own != this) {
            // A role whose selected bit disagrees with the hook loses the bit and shows no marker.
            m_RoleBits &= ~kRoleBitSelected;
        } else {
            // The two markers are bound in order 144, 145: the second is
            // taken as the large one.
            const bool large = ModelHas(26) && ModelInt(26) > 48;
            if (CAnimPlayer* marker = g_MarkerAnims[large ? 1 : 0].CurrentPlayer())
                marker->Draw(surface, at.x, at.y, kDrawAlpha, -1, &clip);
        }
    }
    DrawOverlay(2, surface, at.x, at.y, clip);
    if (HasRoleSpriteTrail(m_pSprite)) DrawRoleSpriteTrail(m_pSprite, surface, at.x, at.y, &clip);
    DrawParts(surface, at.x, at.y + m_DrawOffsetY - m_Height, clip);
    // The swarm is not drawn while the role fades.
    if (m_SwarmFlag && m_FadeLevel == 0) DrawSwarm(surface, at.x, at.y + m_DrawOffsetY - m_Height, clip);
    if (!m_Dead) {
        DrawOverlay(0, surface, at.x, at.y, clip);
        DrawOverlay(1, surface, at.x, at.y, clip);
    }
    return 1;
}

int CRole::DrawOnSurface(CSurface* surface, const CGameRect* clip) {
    if (!surface || !m_pSprite) return 0;
    // When level column 8 has a value, only a value of 9 is drawn here.
    if (LevelHas(8) && (LevelInt(8) == 50 || LevelInt(8) != 9)) return 0;
    if ((m_RoleBits & kRoleBitHidden) || m_SwarmFlag) return 0;
    // s_DrawingElsewhere stays 0 for the draw itself and is set back afterwards.
    s_DrawingElsewhere = 0;
    SetRoleSpriteColorEffect(m_pSprite, 0);
    const CGamePoint at = ScreenPos();
    const int32_t y = at.y + m_DrawOffsetY - m_Height;
    if (m_FadeLevel)
        DrawFaded(surface, at.x, y, kDrawCopy, -1);
    else
        DrawRoleSprite(m_pSprite, surface, at.x, y, clip);
    s_DrawingElsewhere = 1;
    return 1;
}
