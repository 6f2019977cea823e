/*
 * Runs the corpse and body-part life cycle as a state machine: SetState calls OnLeaveState for the
 * old state, then OnEnterState for the new one, and Tick moves the object from falling to lying to
 * lingering and finally removes it. While falling, a corpse claims its map cell's occupant word.
 * It gives the cell back when it leaves that state, when it is removed, or when it is destroyed
 * while the grid is still current. Drawing composes the role sprite, either at a light level or
 * with a colour effect, and can scale it through a scratch surface. An effect animation is placed
 * from the rectangle of one sprite part and drawn on top. Body parts change how the fall starts:
 * they fly backwards, and when they come to lie they leave a mark animation.
 */
#include "world/things/corpse.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/directories.h"
#include "core/txt_table.h"
#include "gfx/image.h"
#include "gfx/light_grid.h"
#include "gfx/pixel_format.h"
#include "gfx/rle_image.h"
#include "gfx/role_sprite.h"
#include "gfx/surface.h"
#include "platform/random.h"
#include "platform/text.h"
#include "world/map/iso_grid.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_desc.h"
#include "world/objects/obj_mng.h"
#include "world/scene/view_scratch.h"
#include "world/sky/weather.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"
#include "world/scene/world_sound.h"

namespace {

int LightingOn() { return WorldLightingOn(); }

// A table cell as text: an empty cell reads as " ", which names nothing.
const char* CellText(const CTxtRow* row, int col) {
    const char* s = row ? row->GetString(col) : nullptr;
    // A null row or a null cell also comes back as the empty string, so callers can pass the
    // result straight on without checking it.
    if (!s || std::strcmp(s, " ") == 0) return "";
    return s;
}

// Inclusive overlap test, true when the rectangles share at least one pixel. With x 0 and width
// 10, `a` spans 0..9, so a `b` starting at x 10 does not meet it. A zero width makes right equal
// to x-1, so an empty rectangle never meets anything.
bool Meets(const CGameRect& a, const CGameRect& b) {
    const int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.width - 1, b.x + b.width - 1);
    const int32_t bottom = std::min(a.y + a.height - 1, b.y + b.height - 1);
    return left <= right && top <= bottom;
}

} // namespace

// ------------------------------------------------------------------ base

CCorpseBase::CCorpseBase() {
    Register(-1);
    m_Height = 0;
}

CCorpseBase::~CCorpseBase() {
    // Only while the grid is still the current one: a world being torn down
    // may already have let its grid go.
    if (m_State == kFalling && m_pGrid && m_pGrid == g_CurMapGrid) ReleaseCell();
}

// Null until Init has given the object a grid and a description (PlaceAt does both).
CMapCell* CCorpseBase::OwnCell() const {
    if (!m_pGrid || !m_pDesc) return nullptr;
    return m_pGrid->GetCell(m_pDesc->m_X, m_pDesc->m_Y);
}

void CCorpseBase::ReleaseCell() {
    CMapCell* cell = OwnCell();
    // The cell is cleared only when its occupant matches this handle cut to 16 bits, so a cell
    // that another object holds is left alone.
    if (cell && cell->m_Occupant == static_cast<uint16_t>(m_Handle)) cell->SetOccupant(kNoObj);
}

int32_t CCorpseBase::RoleInt(int col) const { return m_pRoleRow ? m_pRoleRow->GetInt(col) : kTxtEmptyInt; }

int CCorpseBase::Remove() {
    if (m_State == kFalling) ReleaseCell();
    return CAnimMapObj::Remove();
}

int CCorpseBase::PlaceAt(int, int x, int y, int dir, int modelId, int height) {
    m_pRoleRow = g_RoleMdlTable.GetRow(modelId);
    Init(new CObjDesc);
    SetPos(x, y);
    // The object keeps its pixel position while the description keeps the tile, and OwnCell reads
    // that tile.
    const CGamePoint cell = PixelToTile(CGamePoint{x, y});
    m_pDesc->m_X = cell.x;
    m_pDesc->m_Y = cell.y;
    m_Height = height;
    m_Dir = dir;
    return 1;
}

void CCorpseBase::SetState(int32_t s) {
    // Setting the same state again does nothing, so entry effects such as the +8/+16 sequence jump
    // never run twice. OnLeaveState runs before m_State changes, so it still sees the old state.
    if (s == m_State) return;
    OnLeaveState(m_State);
    m_State = s;
    OnEnterState(s);
}

void CCorpseBase::OnEnterState(int32_t s) {
    if (s == kFalling) {
        // The cell is taken only when it is empty. A cell that another object already holds stays
        // theirs, and ReleaseCell will not clear it later.
        if (CMapCell* cell = OwnCell(); cell && cell->m_Occupant == kNoObj)
            cell->SetOccupant(static_cast<uint16_t>(m_Handle));
        SetDrawLayer(5);
    } else if (s == kLying) {
        m_Height = 0;
        m_Countdown = 0;
        if (CAnimRes* anim = GetCurAnim())
            SwitchSequence(*anim, anim->m_CurSeq + (RoleInt(43) >= 3 ? 16 : 8));
        SetDrawLayer(0);
    } else if (s == kLingering) {
        m_Countdown = 0;
        RequestRedraw();
    }
}

void CCorpseBase::OnLeaveState(int32_t s) {
    if (s == kFalling) ReleaseCell();
}

int CCorpseBase::StepAnim() {
    if (m_State == kFalling && m_Countdown >= 1) return 1;  // holds the first death frame
    if (CAnimRes* anim = GetCurAnim())
        if (CAnimPlayer* p = anim->CurrentPlayer()) p->Step();
    return 1;
}

int CCorpseBase::Tick() {
    if (!StepAnim()) return 0;
    // Height drops by 4 each tick while it is positive. From 10 it goes 6, 2, -2 and stops there;
    // entering the lying state sets it back to 0.
    if (m_Height > 0) m_Height -= 4;
    const auto atEnd = [this] {
        CAnimRes* anim = GetCurAnim();
        CAnimPlayer* p = anim ? anim->CurrentPlayer() : nullptr;
        return p && p->IsAtEnd();
    };
    switch (m_State) {
    case kFalling:
        // Once the countdown reaches 0, the sound and end-of-animation checks run on every later
        // tick until the state changes.
        if (m_Countdown <= 0) {
            if (m_Effect.IsBound() && g_WorldSound.playEffectAt)
                g_WorldSound.playEffectAt(CCorpse::kFallSound, CGamePoint{m_X, m_Y}, 0);
            if (atEnd()) SetState(kLying);
        }
        // The countdown keeps going below zero. CCorpsePart uses the negative count to time its
        // flight.
        --m_Countdown;
        break;
    case kLying: {
        // Post-increment, so the first check sees 0. The corpse therefore lies for at least 202
        // ticks (c reaches 201) and also until its animation ends.
        const int32_t c = m_Countdown++;
        if (c > kLyingTicks && atEnd()) SetState(kLingering);
        break;
    }
    case kLingering: {
        const ViewRect* v = GetViewRect();
        // Any tick in view resets the count, so only consecutive ticks out of view add up. With a
        // limit of 100, the corpse goes on the 102nd such tick.
        if (Meets(m_ScreenRect, CGameRect{v->x, v->y, v->width, v->height})) {
            m_Countdown = 0;
        } else {
            const int32_t c = m_Countdown++;
            if (c > m_OffscreenLimit) {
                Remove();
                // Returns 0 so the caller knows the object has just removed itself.
                return 0;
            }
        }
        break;
    }
    default: break;
    }
    return 1;
}

// ---------------------------------------------------------------- corpse

CCorpse::CCorpse() {
    m_Kind = 25;
    m_OffscreenLimit = 100;
    // m_pPool is set only when filing succeeded, so the destructor removes the corpse only from a
    // pool that accepted it.
    if (g_CurObjMng && g_CurObjMng->AddToCorpsePool(this) != -1) m_pPool = g_CurObjMng;
}

CCorpse::~CCorpse() {
    DestroyRoleSprite(&m_pSprite);
    if (m_pPool) m_pPool->RemoveFromCorpsePool(this);
}

CAnimRes* CCorpse::GetCurAnim() { return GetRoleSpriteAnim(m_pSprite); }

int CCorpse::SetSprite(const char* variants) {
    if (!variants) variants = CellText(m_pRoleRow, 5);
    DestroyRoleSprite(&m_pSprite);
    m_pSprite = CreateRoleSprite(CellText(m_pRoleRow, 4), CellText(m_pRoleRow, 6), variants);
    // The death sequence is role column 19 plus the facing; for example, 40 + 3 gives 43.
    if (CAnimRes* anim = GetCurAnim()) SwitchSequence(*anim, RoleInt(19) + m_Dir);
    return 1;
}

int CCorpse::Tick() {
    CCorpseBase::Tick();
    return 1;
}

int CCorpse::StepAnim() {
    // This is the same hold as in the base: while the fall countdown is positive, neither the
    // effect nor the sprite advances.
    if (m_State == kFalling && m_Countdown >= 1) return 1;
    if (CAnimPlayer* p = m_Effect.IsBound() ? m_Effect.CurrentPlayer() : nullptr) {
        p->Step();
        // The effect is released when its animation ends, so it plays once; after that DrawEffect
        // draws nothing.
        if (p->IsAtEnd()) m_Effect.Release();
    }
    return CCorpseBase::StepAnim();
}

void CCorpse::SetEffect(int n) {
    // The number is kept even when it selects nothing. CCorpsePart checks it against -1 when the
    // part comes to lie.
    m_EffectNo = n;
    m_Effect.Release();
    const char* part = nullptr;
    // Each number picks the sprite part whose rectangle places the effect. Number 3 only copies
    // the current frame's offset and binds no animation; unknown numbers leave the effect
    // released.
    switch (n) {
    case 1:
    case 4: part = "HD"; break;
    case 2: part = "CA"; break;
    case 6:
    case 7: part = "TK"; break;
    case 3: {
        CAnimRes* anim = GetCurAnim();
        CAnimPlayer* p = anim ? anim->CurrentPlayer() : nullptr;
        if (const CAnimFrame* f = p ? p->CurrentFrame() : nullptr) {
            m_EffectX = f->m_X;
            m_EffectY = f->m_Y;
        }
        return;
    }
    default: return;
    }
    CGameRect r;
    // The rectangle is taken at origin (0,0), so the effect offset is relative to the sprite
    // anchor. If the part has no rectangle, nothing is bound.
    if (!GetRoleSpriteRect(m_pSprite, CGamePoint{0, 0}, &r, part)) return;
    switch (n) {
    case 1:
        // A head wider than 48 by role column 26 gets the big effect.
        m_Effect.Bind(RoleInt(26) > 48 ? kHeadEffectBig : kHeadEffectSmall);
        [[fallthrough]];
    // Number 4 places the effect at the head top like number 1, but binds no animation.
    case 4:
        m_EffectX = r.x + r.width / 2;
        m_EffectY = r.y;
        break;
    case 2:
        // Centred on the trunk like the head's effect, at its top.
        m_Effect.Bind(kTrunkEffect);
        m_EffectX = r.x + r.width / 2;
        m_EffectY = r.y;
        break;
    case 6:
        m_Effect.Bind(kLimbEffect);
        // The left limb plays the sequence of the facing and sits at the part's left edge, 5
        // pixels above its top.
        SwitchSequence(m_Effect, m_Dir);
        m_EffectX = r.x;
        m_EffectY = r.y - 5;
        break;
    case 7:
        m_Effect.Bind(kLimbEffect);
        // The right limb plays the opposite facing, for example 6 to 2 or 5 to 1, at the part's
        // right edge.
        SwitchSequence(m_Effect, (m_Dir + 4) & 7);
        m_EffectX = r.x + r.width;
        m_EffectY = r.y - 5;
        break;
    default: break;
    }
}

void CCorpse::UpdateScreenRect() {
    const CGamePoint a = g_IsoGrid.WorldToScreen(m_X, m_Y);
    m_ScreenX = a.x;
    m_ScreenY = a.y;
    // Without a sprite rectangle, a zero-size rectangle never meets the view, so a lingering
    // corpse then counts as out of view.
    if (!GetRoleSpriteFullRect(m_pSprite, a, &m_ScreenRect)) m_ScreenRect = CGameRect{a.x, a.y, 0, 0};
}

void CCorpse::DrawEffect(CSurface* surface, const CGameRect* clip, int lit) {
    CAnimPlayer* p = m_Effect.IsBound() ? m_Effect.CurrentPlayer() : nullptr;
    const CAnimFrame* f = p ? p->CurrentFrame() : nullptr;
    CImage* image = f ? f->GetImage() : nullptr;
    if (!image) return;
    const int32_t x = m_ScreenX + m_EffectX, y = m_ScreenY + m_EffectY;
    // Pictures with an alpha plane always draw with alpha. Lit RLE pictures take the light level
    // at the corpse anchor, not at the effect's own position.
    if (image->m_pAlpha) {
        f->Draw(surface, x, y, kDrawAlpha, -1, clip);
    } else if (lit && image->IsRle()) {
        CGameRect r;
        f->GetRect(x, y, &r);
        g_LightGrid.DrawAtLevel(surface, static_cast<CRleImage*>(image), r.x, r.y,
                                g_LightGrid.LevelAt(m_ScreenX, m_ScreenY), clip);
    } else {
        f->Draw(surface, x, y, kDrawCopy, -1, clip);
    }
}

int CCorpse::Draw(CSurface* surface) {
    UpdateScreenRect();
    const CGameRect view = ViewClipRect();
    const CGamePoint anchor{m_ScreenX, m_ScreenY};
    // While falling, the overlays are drawn blended before the main sprite, so they end up beneath
    // it.
    if (m_State == kFalling) {
        SetRoleSpriteOverlayDrawMode(m_pSprite, kDrawBlend, 8);
        DrawRoleSpriteOverlays(m_pSprite, surface, anchor.x, anchor.y, &view);
    }
    const int lit = LightingOn();
    // The unlit path draws at the anchor without height, while the lit unscaled path lifts the
    // sprite by m_Height. DrawScaled ignores height in both paths.
    if (!lit) {
        SetRoleSpriteDrawMode(m_pSprite, kDrawCopy, -1, 0);
        if (m_SizeStep)
            DrawScaled(surface, anchor);
        else
            DrawRoleSprite(m_pSprite, surface, anchor.x, anchor.y, &view);
    } else {
        // A value in column 8 of the second row replaces the light level with that colour effect.
        // Otherwise the weather's light level is used when there is weather, and the light grid
        // when there is not.
        if (!m_pSecondRow || !m_pSecondRow->HasValue(8)) {
            const int32_t level =
                g_Weather ? g_Weather->GetLightLevelAt(anchor.x, anchor.y, 1) : g_LightGrid.LevelAt(anchor.x, anchor.y);
            SetRoleSpriteDrawMode(m_pSprite, kDrawTable, level, 0);
        } else {
            SetRoleSpriteColorEffect(m_pSprite, m_pSecondRow->GetInt(8), nullptr);
        }
        if (m_SizeStep)
            DrawScaled(surface, anchor);
        else
            DrawRoleSprite(m_pSprite, surface, anchor.x, anchor.y - m_Height, &view);
    }
    DrawEffect(surface, &view, lit);
    return 1;
}

void CCorpse::DrawScaled(CSurface* surface, const CGamePoint& anchor) {
    CGameRect full;
    if (!surface || !surface->m_pSurface || !GetRoleSpriteFullRect(m_pSprite, anchor, &full)) return;
    CGameRect grown = full;
    InflateRectPercent(grown, m_SizeStep, 0);
    if (grown.width <= 0 || grown.height <= 0) return;
    // This is the part of the grown rectangle that lies on the surface. If none of it does, the
    // method returns without drawing.
    const int32_t dx0 = std::max(grown.x, 0), dy0 = std::max(grown.y, 0);
    const int32_t dx1 = std::min(grown.x + grown.width, surface->m_Width);
    const int32_t dy1 = std::min(grown.y + grown.height, surface->m_Height);
    if (dx0 >= dx1 || dy0 >= dy1) return;
    // The picture at its natural size goes to the scratch surface's top-left
    // corner.
    std::unique_ptr<CSurface> own;
    // `own` holds any surface handed back through it until this method returns.
    CSurface* scratch = TakeViewScratch(full.width, full.height, own);
    if (!scratch) return;
    const CGameRect area{0, 0, full.width, full.height};
    // The offset puts the sprite rectangle's top-left corner at (0,0) of the scratch surface.
    DrawRoleSprite(m_pSprite, scratch, anchor.x - full.x, anchor.y - full.y, &area);
    const plat::Rect natural{0, 0, full.width, full.height};
    const uint32_t keyed = plat::DDBLT_KEYSRC | plat::DDBLT_WAIT;

    const plat::Rect whole{grown.x, grown.y, grown.x + grown.width, grown.y + grown.height};
    // When the grown picture lies wholly on the surface, one keyed stretch blit is enough.
    if (dx0 == whole.left && dy0 == whole.top && dx1 == whole.right && dy1 == whole.bottom) {
        surface->m_pSurface->Blt(&whole, scratch->m_pSurface, &natural, keyed, nullptr);
        return;
    }
    // Cut by the destination's edge: stretched whole first, so every pixel
    // samples the picture exactly as it would unclipped, then the visible
    // part copied.
    CSurface stretched(grown.width, grown.height, 1);
    if (!stretched.m_pSurface) return;
    // The stretch into this surface is unkeyed, so key-coloured pixels survive into it. The colour
    // key set here makes the final keyed blit drop them.
    stretched.SetColorKey(g_PixelFormat.ColorKey());
    const plat::Rect all{0, 0, grown.width, grown.height};
    stretched.m_pSurface->Blt(&all, scratch->m_pSurface, &natural, plat::DDBLT_WAIT, nullptr);
    // This is the visible part in stretched coordinates. With grown.x at -10, dx0 is 0, so the
    // source starts at column 10.
    const plat::Rect src{dx0 - grown.x, dy0 - grown.y, dx1 - grown.x, dy1 - grown.y};
    const plat::Rect dst{dx0, dy0, dx1, dy1};
    surface->m_pSurface->Blt(&dst, stretched.m_pSurface, &src, keyed, nullptr);
}

int CCorpse::DrawClipped(CSurface* surface, const CGameRect& clip) {
    UpdateScreenRect();
    // This path is always unlit and at height 0, and it returns 0 without drawing when the corpse
    // lies outside the clip.
    if (!Meets(m_ScreenRect, clip)) return 0;
    if (m_State == kFalling) {
        SetRoleSpriteOverlayDrawMode(m_pSprite, kDrawBlend, 8);
        DrawRoleSpriteOverlays(m_pSprite, surface, m_ScreenX, m_ScreenY, &clip);
    }
    SetRoleSpriteDrawMode(m_pSprite, kDrawCopy, -1, 0);
    DrawRoleSprite(m_pSprite, surface, m_ScreenX, m_ScreenY, &clip);
    DrawEffect(surface, &clip, 0);
    return 1;
}

int CCorpse::DrawOnSurface(CSurface* surface) {
    UpdateScreenRect();
    CAnimRes* anim = GetCurAnim();
    CAnimPlayer* p = anim ? anim->CurrentPlayer() : nullptr;
    const CAnimFrame* f = p ? p->CurrentFrame() : nullptr;
    const CImage* image = f ? f->GetImage() : nullptr;
    if (image && image->m_pAlpha) return 0;
    const CGameRect view = ViewClipRect();
    if (!LightingOn()) {
        SetRoleSpriteDrawMode(m_pSprite, kDrawCopy, -1, 0);
        DrawRoleSprite(m_pSprite, surface, m_ScreenX, m_ScreenY, &view);
        return 1;
    }
    // The flag is cleared only around the lit draw and then set back to 1.
    g_DrawAlphaSpriteParts = 0;
    SetRoleSpriteDrawMode(m_pSprite, kDrawTable, g_LightGrid.LevelAt(m_ScreenX, m_ScreenY), 0);
    DrawRoleSprite(m_pSprite, surface, m_ScreenX, m_ScreenY - m_Height, &view);
    g_DrawAlphaSpriteParts = 1;
    return 1;
}

// ------------------------------------------------------------ body part

CCorpsePart::CCorpsePart() {
    // The flight speed is 2 or 3 until SetPart chooses another.
    m_Speed = 2 + plat::Rand() % 2;
    m_Kind = 26;
    m_OffscreenLimit = 100;
}

CCorpsePart::~CCorpsePart() = default;

int CCorpsePart::Tick() {
    // The part moves only while the countdown is between 0 and -29, which is the first 30 ticks
    // after the hold ends. The negated speed moves it against its flight direction.
    if (m_State == kFalling && m_Countdown <= 0 && m_Countdown > -kFlightTicks) {
        CGamePoint p{m_X, m_Y};
        MoveDir8(p, m_FlightDir, -m_Speed);
        m_X = p.x;
        m_Y = p.y;
    }
    return CCorpseBase::Tick();
}

void CCorpsePart::OnEnterState(int32_t s) {
    if (s == kFalling) {
        // A part takes no cell and plays faster.
        SetDrawLayer(1);
        if (CAnimRes* anim = GetCurAnim()) anim->SetDelayOffset(-5);
        // Entering the falling state resets the flight direction to the facing, replacing any turn
        // SetPart gave it earlier.
        m_FlightDir = m_Dir;
    } else {
        CCorpseBase::OnEnterState(s);
    }
    // This runs only on entering the lying state, and only after SetEffect has been called.
    if (s != kLying || m_EffectNo == -1) return;
    CGameRect r;
    if (!GetRoleSpriteRect(m_pSprite, CGamePoint{0, 0}, &r, m_PartName.c_str())) return;
    // The part's screen offset turned back into a world offset.
    const int32_t cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    // For example, a centre offset of (4, 3) gives a world offset of (10, 2).
    if (g_CurObjMng) g_CurObjMng->AddAnimObj(kFlingMarkAnim, -1, m_X + 2 * cy + cx, m_Y + 2 * cy - cx);
}

void CCorpsePart::SetPart(const char* name) {
    m_PartName = name ? name : "";
    const char* n = m_PartName.c_str();
    if (plat::EqualsNoCase(n, "HD")) {
        SetEffect(1);
        // Speeds: the head gets 8-9, the limbs 4-7 and are turned one direction step, the trunk
        // 5-6, and any other part 3-4 along its facing.
        m_Speed = 8 + plat::Rand() % 2;
    } else if (plat::EqualsNoCase(n, "LA")) {
        SetEffect(6);
        m_Speed = 4 + plat::Rand() % 4;
        // The & 7 wraps the direction, so 0 - 1 becomes 7 (and 7 + 1 becomes 0 for the right
        // limb).
        m_FlightDir = (m_FlightDir - 1) & 7;
    } else if (plat::EqualsNoCase(n, "RA")) {
        SetEffect(7);
        m_Speed = 4 + plat::Rand() % 4;
        m_FlightDir = (m_FlightDir + 1) & 7;
    } else if (plat::EqualsNoCase(n, "TK")) {
        SetEffect(2);
        m_Speed = 5 + plat::Rand() % 2;
    } else {
        m_Speed = 3 + plat::Rand() % 2;
        m_FlightDir = m_Dir;
    }
}
