#pragma once
// The minimap (panel row 1): the map picture of the client's scene around
// the player's view at 1/16 of its isometric size, markers for the player,
// other roles, portals and items on the map, and the scene's name.
//
// The map picture is the panel's own picture: sequence n is the map whose
// number ("RadarID" of the scene descriptor) is n. The markers' icons are
// the animation named by item 1 of column 3: sequence k is the icon of
// marker kind k, and the current sequence (0) is the frame drawn over the
// whole panel. Markers are rebuilt every fifth update, not every tick: each
// rebuild walks every object of the world.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/anim.h"
#include "ui/framework/jm.h"

class CGameObj;
class CWorld;

// Marker kinds.
enum MiniMapMarkerKind : int32_t {
    kMarkerNone = 0,
    kMarkerPlayer = 1,
    kMarkerFriend = 2,   // another camp, not hostile, talk-marked, picture not "t_..."
    kMarkerBoss = 3,     // hostile, talk-marked, picture "boss..."
    kMarkerAlly = 4,     // the player's camp
    kMarkerItem = 5,     // an item lying on the map (kind 23)
    kMarkerPortal = 6,
};

// What a role's marker depends on.
struct MiniMapRoleFacts {
    bool isPlayer = false;
    bool sameCamp = false;  // camps compared as whole values
    bool hostile = false;
    bool marked = false;    // the role's talk mark is set
    const char* picture = nullptr;
};
// The marker kind of a role; kMarkerNone for a role that gets none.
int32_t MiniMapRoleKind(const MiniMapRoleFacts& facts);

// The picture offset of a rebuild (steps 2-4): the view port (vx, vy, vw,
// vh) in layout pixels, the panel's size, the shown map area's size, the
// picture's size and the quarter margins (0 or 1).
struct MiniMapGeometry {
    int32_t viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    int32_t panelW = 0, panelH = 0;
    int32_t areaW = 0, areaH = 0;
    int32_t picW = 0, picH = 0;
    int32_t margins = 0;
};
CGamePoint MiniMapOffset(const MiniMapGeometry& g);

class CJMMiniMap : public CJM {
public:
    struct Marker {
        int32_t x;
        int32_t y;
        int32_t kind;
    };

    CJMMiniMap();
    ~CJMMiniMap() override;

    void Update() override;
    int Draw(CSurface* surface) override;
    void Release() override;
    int Init(int rowId) override;
    void Show(int shown, int mode) override;

    void SetActive(int on);
    void Rebuild();
    void AddMarker(int32_t x, int32_t y, int32_t kind) { m_Markers.push_back({x, y, kind}); }
    void ClearMarkers() { m_Markers.clear(); }

    // The client's world when it has a map (number not -1), else null.
    static CWorld* MappedWorld();

    int32_t m_OffsetX = 0, m_OffsetY = 0;
    std::vector<Marker> m_Markers;
    CAnimRes m_MarkerPics;
    uint32_t m_Active = 1;
    uint32_t m_RebuildPending = 1;
    int32_t m_ViewW = 0, m_ViewH = 0;
};

extern CJMMiniMap* g_JMMiniMap;
// Updates of the minimap, shared by every instance.
extern uint32_t g_MiniMapTick;
