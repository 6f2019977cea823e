/*
 * Keeps a list of lights that follow game objects and stamps them into the light grid. While its
 * object resolves, a light moves to the object's position each tick and switches between two spots
 * every six ticks. Once the handle stops resolving, it shrinks by 10 radius per tick until the
 * list's Update deletes it. Draw first fills the grid with the weather's level, then stamps each
 * light at its screen position. AddBldLight turns a light kind into a radius and a colour pair.
 */
#include "world/sky/obj_light.h"

#include "gfx/light_grid.h"
#include "world/objects/game_obj.h"
#include "world/map/iso_grid.h"
#include "world/sky/weather.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

} // namespace

// Returns 0 once a dying light has shrunk far enough, and the list then deletes it. With radius
// 320, the counter grows by 10 from 0, and the last spot made has radius 60. On the next tick, 320
// - 260 = 60 < 61 ends it.
int CObjLight::Update() {
    if (m_Dying) {
        // Without a first spot the radius is 0, so the test below returns 0 before m_pSpot1 is
        // read.
        const int32_t radius = m_pSpot1 ? m_pSpot1->m_Radius : 0;
        if (radius - m_Counter < 61) return 0;
        m_Counter += 10;
        m_pCurrent = g_LightGrid.GetSpot(radius - m_Counter, m_pSpot1->m_Color);
        return 1;
    }
    CGameObj* obj = ResolveHandle(m_Handle);
    if (!obj) {
        m_Dying = 1;
        m_Counter = 0;
        return 1;
    }
    // Objects of kinds 10 to 20 give their own light position; every other kind is lit at its
    // world position.
    if (obj->m_Kind >= 10 && obj->m_Kind <= 20) {
        const CGamePoint p = obj->GetLightPos();
        m_X = p.x;
        m_Y = p.y;
    } else {
        m_X = obj->m_X;
        m_Y = obj->m_Y;
    }
    // The swap runs on counts 1, 7, 13 and so on. When both spots are the same spot, nothing
    // visibly changes.
    if (++m_Counter % 6 == 1) m_pCurrent = m_pCurrent != m_pSpot1 ? m_pSpot1 : m_pSpot2;
    return 1;
}

CObjLightList::~CObjLightList() { RemoveAll(); }

int CObjLightList::Add(ObjHandle handle, int32_t kind, int32_t radius, uint32_t colour, int32_t colour2) {
    // Adds nothing and returns 0 unless the host hook exists and reports a client.
    if (!g_WorldHooks.hostHasClient || !g_WorldHooks.hostHasClient()) return 0;
    auto* l = new CObjLight;
    l->m_Handle = handle;
    l->m_Kind = kind;
    l->m_pSpot1 = g_LightGrid.GetSpot(radius, colour);
    // A second colour of -1 makes the second spot the same as the first, so the light does not
    // flicker.
    l->m_pSpot2 = g_LightGrid.GetSpot(radius, colour2 == -1 ? colour : static_cast<uint32_t>(colour2));
    l->m_pCurrent = l->m_pSpot1;
    AddTail(l);
    return 1;
}

void CObjLightList::Update() {
    CObjNode* n = Head();
    while (n) {
        CObjNode* next = n->Next();
        auto* l = static_cast<CObjLight*>(n);
        // The successor is read before this because deleting the light unlinks its node.
        if (!l->Update()) delete l;  // unlinks
        n = next;
    }
}

void CObjLightList::Draw() {
    // Without weather, the grid is filled at level 15.
    g_LightGrid.Fill(g_Weather ? g_Weather->m_Light : 15);
    const int option = WorldDisplayOption();
    if (option != 1 && option != 2) return;
    for (CObjNode* n = Head(); n; n = n->Next()) {
        auto* l = static_cast<CObjLight*>(n);
        // Option 1 stamps only kind-0 lights, and always their first spot, so nothing flickers.
        // Option 2 stamps every light's current spot.
        if (option == 1 && l->m_Kind != 0) continue;
        CLightMap* spot = option == 1 ? l->m_pSpot1 : l->m_pCurrent;
        if (!spot) continue;
        const CGamePoint s = g_IsoGrid.WorldToScreen(l->m_X, l->m_Y);
        g_LightGrid.Stamp(spot, s.x, s.y);
    }
}

int AddBldLight(ObjHandle handle, int32_t lightKind) {
    if (!g_CurLightList) return 0;
    const uint32_t white = Rgb(255, 255, 255);
    switch (lightKind) {
    case 1: return g_CurLightList->Add(handle, lightKind, 320, white, static_cast<int32_t>(Rgb(220, 220, 220)));
    case 2: return g_CurLightList->Add(handle, lightKind, 320, white, static_cast<int32_t>(white));
    case 3: return g_CurLightList->Add(handle, lightKind, 800, white, static_cast<int32_t>(Rgb(230, 230, 230)));
    case 4: return g_CurLightList->Add(handle, lightKind, 800, white, static_cast<int32_t>(white));
    default: return 0;
    }
}
