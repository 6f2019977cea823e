/*
 * Keeps the union rectangle from GetRoleSpriteFullRect between frames. Get reads the sprite's
 * action and frame and checks them with Matches against the snapshot Keep stored: sprite, main
 * part, action, frame and each part's binding. Only on a mismatch does it compute the rectangle
 * again, at the origin, before moving it by the anchor. Forget makes the next Get compute again.
 */
#include "roles/role/sprite_rect.h"

#include "gfx/role_sprite.h"

namespace {

template <class Visit>
void ForEachPart(const CRoleSprite* sprite, Visit visit) {
    // Main parts come first and overlays after; Matches and Keep rely on this order, and
    // m_MainCount records where the split falls.
    for (const auto& p : sprite->m_Parts) visit(*p);
    for (const auto& p : sprite->m_Overlays) visit(*p);
}

} // namespace

CSpriteRectCache::PartKey CSpriteRectCache::KeyOf(const CRolePart& p) {
    const CTrailAnim& a = p.m_Anim;
    return {&p, a.m_Id, a.m_EntryValue, a.m_pLib, a.m_pPlayers.get(), a.m_SeqCount};
}

bool CSpriteRectCache::Matches(const CRoleSprite* sprite, int32_t action, int32_t frame) const {
    // The size checks run first, so m_Parts[i++] below never reads past the kept keys.
    if (!m_Valid || sprite != m_pSprite || sprite->m_pMainPart != m_pMain || action != m_Action || frame != m_Frame ||
        sprite->m_Parts.size() != m_MainCount || sprite->m_Parts.size() + sprite->m_Overlays.size() != m_Parts.size())
        return false;
    size_t i = 0;
    bool same = true;
    ForEachPart(sprite, [&](const CRolePart& p) { same = same && m_Parts[i++] == KeyOf(p); });
    return same;
}

void CSpriteRectCache::Keep(const CRoleSprite* sprite, int32_t action, int32_t frame) {
    m_pSprite = sprite;
    m_pMain = sprite->m_pMainPart;
    m_Action = action;
    m_Frame = frame;
    m_MainCount = sprite->m_Parts.size();
    m_Parts.clear();
    ForEachPart(sprite, [&](const CRolePart& p) { m_Parts.push_back(KeyOf(p)); });
    m_Valid = true;
}

int CSpriteRectCache::Get(CRoleSprite* sprite, const CGamePoint& anchor, CGameRect* out) {
    if (!sprite || !sprite->m_pMainPart || !out) return 0;
    int32_t action = 0, frame = 0;
    sprite->CurrentActionFrame(&action, &frame);
    if (!Matches(sprite, action, frame)) {
        // Every part's frame rectangle moves with the anchor, and so does
        // their union: the one at the origin serves every anchor.
        m_Rect = {};
        m_Sized = GetRoleSpriteFullRect(sprite, {0, 0}, &m_Rect);
        Keep(sprite, action, frame);
    }
    *out = m_Rect;
    // An empty rectangle is returned unmoved.
    if (m_Rect.width > 0 && m_Rect.height > 0) {
        out->x += anchor.x;
        out->y += anchor.y;
    }
    return m_Sized;
}
