/*
 * Draws the minimap panel: the map picture chosen by the world's radar id, scrolled to follow the
 * view port, with marker icons for item props, portals and roles. While the world has a radar id
 * and the panel is active, Update rebuilds on the pending flag and then every fifth tick of the
 * shared g_MiniMapTick. Rebuild gets the scroll offset from MiniMapOffset and places markers
 * through MiniMapRoleKind and the iso grid. Draw paints the map region at that offset, clipped to
 * the view area, then the markers, the frame and the scene name. Hiding resets the offset and
 * queues a rebuild.
 */
#include "ui/map/jm_minimap.h"

#include "client/client.h"
#include "client/painter.h"
#include "client/selection.h"
#include "gfx/image.h"
#include "roles/role/role.h"
#include "world/map/iso_grid.h"
#include "world/map/line_walk.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world.h"

CJMMiniMap* g_JMMiniMap = nullptr;
// Shared by every minimap and counted only in active updates.
uint32_t g_MiniMapTick = 0;

// Names carry the file's prefix: unity batches join this file with others.
namespace {

// Picture-name prefixes are compared with ASCII case ignored.
bool MiniStartsWithNoCase(const char* text, const char* prefix) {
    // Only the prefix's length is compared. "BossA" matches "boss"; a shorter text fails at its
    // terminator.
    if (!text) return false;
    for (; *prefix; ++text, ++prefix) {
        char a = *text, b = *prefix;
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The player's role and the view port of the client, null when missing.
CRole* MiniPlayerRole() { return g_Client && g_Client->m_pSelection ? g_Client->m_pSelection->GetRole() : nullptr; }

// The map picture's frame of a map number: the first sequence when the
// number lies outside the picture's sequences.
CAnimPlayer* MiniMapPlayer(CAnimRes& pic, int32_t number) {
    // Null when the picture has no sequences.
    if (pic.m_SeqCount <= 0) return nullptr;
    return pic.Player(number >= 0 && number < pic.m_SeqCount ? number : 0);
}

CImage* MiniCurrentImage(CAnimPlayer* p) {
    CAnimFrame* f = p ? p->CurrentFrame() : nullptr;
    return f ? f->GetImage() : nullptr;
}

// Truncates toward zero: -17 gives -1, not -2.
int32_t MiniDiv16(int32_t v) { return v / 16; }

// An item of a '*' list in a cell; 0 when missing.
int32_t MiniItemOr0(const CJM& jm, int col, int i) {
    const int v = jm.ColItem(col, i);
    return v == kJMNone ? 0 : v;
}

} // namespace

// Checked in order: the player, then the same camp, then hostile roles, which are marked only as
// bosses when marked and their picture starts with "boss". Any other role needs a mark and a
// picture not starting with "t_".
int32_t MiniMapRoleKind(const MiniMapRoleFacts& f) {
    if (f.isPlayer) return kMarkerPlayer;
    if (f.sameCamp) return kMarkerAlly;
    if (f.hostile) return f.marked && MiniStartsWithNoCase(f.picture, "boss") ? kMarkerBoss : kMarkerNone;
    return f.marked && !MiniStartsWithNoCase(f.picture, "t_") ? kMarkerFriend : kMarkerNone;
}

// Example: view x 3200 gives cell 200; view width 640 gives 40, so with an area 100 wide gx is 30
// and o.x is 170. With a picture 1000 wide, a panel 120 wide and no margins, 170 lies within
// 0..900 and stays.
CGamePoint MiniMapOffset(const MiniMapGeometry& g) {
    const int32_t cx = MiniDiv16(g.viewX), cy = MiniDiv16(g.viewY);
    const int32_t gx = (g.areaW - MiniDiv16(g.viewW)) / 2, gy = (g.areaH - MiniDiv16(g.viewH)) / 2;
    CGamePoint o{cx - gx, cy - gy};
    const int32_t mx = g.margins ? g.picW / 4 : 0, my = g.margins ? g.picH / 4 : 0;
    // A picture more than twice the panel follows the view inside its
    // margins; a smaller one stays put, centred on the panel.
    if (g.picW / 2 > g.panelW) {
        if (o.x < mx) o.x = mx;
        else if (o.x > g.picW - g.areaW - mx) o.x = g.picW - g.areaW - mx;
    } else {
        // Example: a picture 200 wide in a panel 120 wide gives 50 - (120 - 100) / 2 = 40,
        // whatever the view.
        o.x = g.picW / 4 - (g.panelW - g.picW / 2) / 2;
    }
    if (g.picH / 2 > g.panelH) {
        if (o.y < my) o.y = my;
        else if (o.y > g.picH - g.areaH - my) o.y = g.picH - g.areaH - my;
    } else {
        o.y = g.picH / 4 - (g.panelH - g.picH / 2) / 2;
    }
    return o;
}

CJMMiniMap::CJMMiniMap() { g_JMMiniMap = this; }

CJMMiniMap::~CJMMiniMap() {
    // The markers are cleared before the global is released.
    ClearMarkers();
    if (g_JMMiniMap == this) g_JMMiniMap = nullptr;
}

int CJMMiniMap::Init(int rowId) {
    CJM::Init(rowId);
    const int icons = ColItem(3, 1);
    // The marker pictures stay unbound when column 3 has no item 1.
    if (icons != kJMNone) m_MarkerPics.Bind(static_cast<uint32_t>(icons));
    return 1;
}

void CJMMiniMap::Release() {
    ClearMarkers();
    m_MarkerPics.Release();
    CJM::Release();
}

// Null without a client, without a world, or while the world's radar id is -1; every update and
// draw depends on it.
CWorld* CJMMiniMap::MappedWorld() {
    CWorld* world = g_Client ? g_Client->m_pWorld : nullptr;
    return world && world->m_RadarId != -1 ? world : nullptr;
}

void CJMMiniMap::SetActive(int on) {
    m_Active = on ? 1 : 0;
    // Turning the map on while it is shown rebuilds at once rather than waiting for a tick.
    if (m_Active && m_Shown) Rebuild();
}

void CJMMiniMap::Show(int shown, int mode) {
    CJM::Show(shown, mode);
    if (!m_Shown) {
        m_RebuildPending = 1;
        m_OffsetX = m_OffsetY = 0;
    } else {
        // The map area is the panel's width and its height less 20.
        m_ViewW = m_Width;
        m_ViewH = m_Height - 20;
    }
}

void CJMMiniMap::Update() {
    // When there is no map or the panel is inactive, even the base update is skipped and the tick
    // does not advance.
    if (!MappedWorld() || !m_Active) return;
    CJM::Update();
    ++g_MiniMapTick;
    if (m_RebuildPending) {
        Rebuild();
        m_RebuildPending = 0;
    }
    // Rebuilds on ticks 1, 6, 11 and so on, and can run right after a pending rebuild on the same
    // tick.
    if (g_MiniMapTick % 5 == 1) Rebuild();
}

void CJMMiniMap::Rebuild() {
    CWorld* world = MappedWorld();
    CPainter* vp = g_Client ? g_Client->m_pViewPort : nullptr;
    CRole* player = MiniPlayerRole();
    // Without a world, view port or player, the old offset and markers stay.
    if (!world || !vp || !player) return;

    const CGameRect& v = vp->m_View;
    MiniMapGeometry g;
    g.viewX = v.x, g.viewY = v.y, g.viewW = v.width, g.viewH = v.height;
    g.panelW = m_Width, g.panelH = m_Height;
    g.areaW = m_ViewW, g.areaH = m_ViewH;
    if (CImage* img = MiniCurrentImage(MiniMapPlayer(m_Pic, world->m_RadarId))) {
        g.picW = img->m_Width;
        g.picH = img->m_Height;
    }
    // The quarter margins follow the sign of a value of the player's map
    // grid that the loaded map grid does not carry: they stay off.
    g.margins = 0;
    const CGamePoint o = MiniMapOffset(g);
    m_OffsetX = o.x;
    m_OffsetY = o.y;

    // The marker list is rebuilt from empty on every call.
    ClearMarkers();
    const int32_t cx = MiniDiv16(v.x), cy = MiniDiv16(v.y);
    // Markers sit in map-area coordinates: the object's screen position divided by 16, shifted by
    // the view cell and less the scroll offset.
    const auto place = [&](const CGameObj* obj, int32_t kind) {
        const CGamePoint s = g_IsoGrid.WorldToScreen(obj->m_X, obj->m_Y);
        AddMarker(MiniDiv16(s.x) + cx - m_OffsetX, MiniDiv16(s.y) + cy - m_OffsetY, kind);
    };
    CObjMng& mng = world->m_ObjMng;
    for (CObjNode* n = mng.m_Props.Head(); n; n = n->Next()) {
        auto* obj = static_cast<CGameObj*>(n);
        // Only props of kind 23 get item markers.
        if (obj->m_Kind == 23) place(obj, kMarkerItem);
    }
    for (CObjNode* n = mng.m_Portals.Head(); n; n = n->Next())
        if (const CGameObj* obj = static_cast<CObjRefNode*>(n)->m_pObj) place(obj, kMarkerPortal);
    for (CObjNode* n = mng.m_Roles.Head(); n; n = n->Next()) {
        auto* obj = static_cast<CGameObj*>(n);
        if (!obj->IsRole()) continue;
        // If the cast fails, the camp and mark tests are false, so such a role can only be the
        // player or a hostile unmarked role.
        const auto* role = dynamic_cast<const CRole*>(obj);
        MiniMapRoleFacts f;
        f.isPlayer = obj == player;
        f.sameCamp = role && role->m_Camp == player->m_Camp;
        f.hostile = AreRolesHostile(obj, player);
        f.marked = role && role->m_TalkId != -1;
        f.picture = obj->GetPictureName();
        const int32_t kind = MiniMapRoleKind(f);
        if (kind != kMarkerNone) place(obj, kind);
    }
}

int CJMMiniMap::Draw(CSurface* surface) {
    CWorld* world = MappedWorld();
    if (!world || !m_Active || !IsShown()) return 0;
    // The map's origin is shifted by item 1 of columns 5 and 6; a missing item shifts by 0.
    const int ox = m_X + MiniItemOr0(*this, 5, 1), oy = m_Y + MiniItemOr0(*this, 6, 1);
    const CGameRect clip{ox, oy, m_ViewW, m_ViewH};
    CAnimPlayer* map = MiniMapPlayer(m_Pic, world->m_RadarId);
    CImage* img = MiniCurrentImage(map);
    // Nothing is drawn, but 1 is returned, while there is no image or the map area exceeds the
    // picture.
    if (!img || m_ViewW > img->m_Width || m_ViewH > img->m_Height) return 1;
    map->DrawRegion(surface, ox, oy, m_Width, m_Height, m_OffsetX, m_OffsetY, m_DrawMode, m_DrawLevel, &clip);
    for (const Marker& mk : m_Markers) {
        // A marker kind outside the icon sequences draws icon 0.
        CAnimPlayer* icon = m_MarkerPics.Player(mk.kind >= 0 && mk.kind < m_MarkerPics.m_SeqCount ? mk.kind : 0);
        CImage* iconImg = MiniCurrentImage(icon);
        if (!iconImg) continue;
        // Icons with an alpha channel use kDrawAlpha; the others use the panel's own mode and
        // level.
        if (iconImg->m_pAlpha) icon->Draw(surface, ox + mk.x, oy + mk.y, kDrawAlpha, -1, &clip);
        else icon->Draw(surface, ox + mk.x, oy + mk.y, m_DrawMode, m_DrawLevel, &clip);
    }
    // Drawn at the panel origin after the markers, so the frame lies on top of them.
    if (CAnimPlayer* frame = m_MarkerPics.CurrentPlayer()) frame->Draw(surface, m_X, m_Y, m_DrawMode, m_DrawLevel, nullptr);
    if (const char* name = world->GetScnName())
        DrawColorText(surface, m_X + MiniItemOr0(*this, 5, 2), m_Y + MiniItemOr0(*this, 6, 2), name, 1);
    return 1;
}
