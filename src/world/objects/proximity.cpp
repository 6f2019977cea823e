/*
 * Runs proximity searches for the object manager over its role and magic lists, over marked map
 * cells and over ground-object cells, each as a FindFirst/FindNext pair. Role, magic and marked
 * searches all keep their centre, reach and direction window in the same manager fields, so
 * starting one moves the centre for any other still in progress. List walks keep their position in
 * a CListWalk, while the cell searches keep theirs in file-level spiral iterators, so only one
 * marked and one ground search can run at a time. A FindNext is only meaningful after its
 * FindFirst.
 */
#include "world/objects/proximity.h"

#include <cmath>
#include <cstdlib>

#include "world/map/grid_search.h"
#include "world/map/iso_grid.h"
#include "world/map/map_grid.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

namespace {

// Position of the marked-cell search between FindNextMarked calls.
CSpiralIter g_Spiral;
CSpiralIter g_PropSpiral;  // the ground objects' walk, apart from the marks'
// Set by each marked-search start; read by FindNextMarkedNear to decide whether the direction
// window applies.
bool g_FindCone = false;

// Only roles get a body radius, and only when the hook is installed; every other object counts as
// a point.
int32_t Radius(const CGameObj* o) {
    return o->IsRole() && g_WorldHooks.getBodyRadius ? g_WorldHooks.getBodyRadius(o) : 0;
}

// 64-bit squares cannot overflow for 32-bit coordinates, and the root is truncated: dx 3, dy 4
// gives 5, while dx 1, dy 1 gives 1.
int32_t TruncDist(int64_t dx, int64_t dy) { return static_cast<int32_t>(std::sqrt(double(dx * dx + dy * dy))); }

// Within `reach` of the centre by both axes and by the truncated root.
bool Near(int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t reach) {
    const int64_t dx = int64_t(x) - ox, dy = int64_t(y) - oy;
    // The axis tests reject far objects before the root is taken. The test is strict: with dx 3
    // and dy 4, reach 6 passes but reach 5 fails.
    return std::llabs(dx) < reach && std::llabs(dy) < reach && TruncDist(dx, dy) < reach;
}

// The direction from the object to the centre lies within spread steps.
bool InCone(int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t dir, int32_t spread) {
    int32_t d = std::abs(GetDir8({x, y}, {ox, oy}) - dir);
    // The eight directions wrap, so a difference of 7 folds to 1. For example, dir 0 and a found
    // direction of 7 are one step apart.
    if (d > 4) d = 8 - d;
    return d <= spread;
}

bool MagicActive(const CGameObj* m) {
    // Without the hook, the object's own m_Active field decides.
    return g_WorldHooks.isMagicActive ? g_WorldHooks.isMagicActive(m) != 0 : m->m_Active != 0;
}

} // namespace

// ---------------------------------------------------------- list walks

namespace {

template <class Match>
CGameObj* WalkFrom(CListWalk& walk, CObjList& list, Match match) {
    // Resumes from the node saved by the previous call, or from the head on the first call.
    for (CObjNode* n = walk.m_pNext; n; n = n->Next()) {
        auto* o = static_cast<CGameObj*>(n);
        if (!match(o)) continue;
        // Saving the successor before returning lets the next call continue after the returned
        // object.
        walk.m_pNext = n->Next();
        return o;
    }
    walk.m_pNext = nullptr;
    // The list cursor saved by StartWalk is put back only when the walk runs to its end.
    list.SetCursor(walk.m_pSavedCursor);
    walk.m_pSavedCursor = nullptr;
    return nullptr;
}

void StartWalk(CListWalk& walk, CObjList& list, bool cone) {
    walk.m_pSavedCursor = list.Cursor();
    walk.m_pNext = list.Head();
    walk.m_Cone = cone;
}

// The direction window of a cone search.
struct FindCone {
    int32_t dir;
    int32_t spread;
};

// The finder's centre and reach, and with a cone its direction window (a
// search without one leaves the last window as it was).
void SetFind(CObjMng& mng, int32_t x, int32_t y, int32_t reach, const FindCone* cone) {
    mng.m_FindX = x, mng.m_FindY = y, mng.m_FindRadius = reach;
    // A search without a cone keeps the old window, but its walk has m_Cone false, so that window
    // is never read.
    if (cone) mng.m_FindDir = cone->dir, mng.m_FindSpread = cone->spread;
}

void StartFind(CObjMng& mng, CListWalk& walk, CObjList& list, int32_t x, int32_t y, int32_t reach,
               const FindCone* cone) {
    SetFind(mng, x, y, reach, cone);
    StartWalk(walk, list, cone != nullptr);
}

// The marked-cell spiral over the cells within the reach (at least 1 ring).
void StartMarked(CObjMng& mng, int32_t x, int32_t y, int32_t r, const FindCone* cone) {
    // The +1 lets the strict distance test admit exactly r, and the +32 adds half a 64-pixel cell.
    // For r 100 the reach is 133 and the spiral covers 2 rings; for r 10, 43/64 is 0, so the ring
    // count is raised to 1.
    SetFind(mng, x, y, r + 1 + 32, cone);
    g_FindCone = cone != nullptr;
    const int32_t cells = mng.m_FindRadius / 64;
    g_Spiral.Init(x / 64, y / 64, cells < 1 ? 1 : cells);
}

} // namespace

CGameObj* CObjMng::NextRole(CListWalk& walk) {
    return WalkFrom(walk, m_Roles, [&](CGameObj* o) {
        // The reach grows by the role's body radius, so a body that touches the circle counts even
        // when its centre lies outside it.
        if (!Near(m_FindX, m_FindY, o->m_X, o->m_Y, m_FindRadius + Radius(o))) return false;
        return !walk.m_Cone || InCone(m_FindX, m_FindY, o->m_X, o->m_Y, m_FindDir, m_FindSpread);
    });
}

CGameObj* CObjMng::NextMagic(CListWalk& walk) {
    return WalkFrom(walk, m_Magic, [&](CGameObj* o) {
        // Inactive magic is skipped before any distance test; active magic gets a fixed 32 added
        // to the reach.
        if (!MagicActive(o) || !Near(m_FindX, m_FindY, o->m_X, o->m_Y, m_FindRadius + 32)) return false;
        return !walk.m_Cone || InCone(m_FindX, m_FindY, o->m_X, o->m_Y, m_FindDir, m_FindSpread);
    });
}

CGameObj* CObjMng::FindFirstRoleNear(int32_t x, int32_t y, int32_t r) {
    // The reach is r+1 so that Near's strict test accepts a distance of exactly r.
    StartFind(*this, m_RoleWalk, m_Roles, x, y, r + 1, nullptr);
    return NextRole(m_RoleWalk);
}

// Shares m_RoleWalk with the cone search, and the cone flag lives in the walk, so after
// FindFirstRoleInCone this keeps filtering by the window.
CGameObj* CObjMng::FindNextRoleNear() { return NextRole(m_RoleWalk); }

CGameObj* CObjMng::FindFirstRoleInCone(int32_t x, int32_t y, int32_t dir, int32_t r, int32_t spread) {
    const FindCone cone{dir, spread};
    StartFind(*this, m_RoleWalk, m_Roles, x, y, r + 1, &cone);
    return NextRole(m_RoleWalk);
}

CGameObj* CObjMng::FindNextRoleInCone() { return NextRole(m_RoleWalk); }

CGameObj* CObjMng::FindFirstMagicNear(int32_t x, int32_t y, int32_t r) {
    StartFind(*this, m_MagicWalk, m_Magic, x, y, r + 1, nullptr);
    return NextMagic(m_MagicWalk);
}

// Continues whichever magic search was started last on m_MagicWalk.
CGameObj* CObjMng::FindNextMagicNear() { return NextMagic(m_MagicWalk); }

CGameObj* CObjMng::FindFirstMagicInCone(int32_t x, int32_t y, int32_t dir, int32_t r, int32_t spread) {
    const FindCone cone{dir, spread};
    StartFind(*this, m_MagicWalk, m_Magic, x, y, r + 1, &cone);
    return NextMagic(m_MagicWalk);
}

CGameObj* CObjMng::FindNextMagicInCone() { return NextMagic(m_MagicWalk); }

// ---------------------------------------------------------- marked cells

CGameObj* CObjMng::FindFirstMarkedNear(int32_t x, int32_t y, int32_t r) {
    StartMarked(*this, x, y, r, nullptr);
    return FindNextMarkedNear();
}

CGameObj* CObjMng::FindNextMarkedNear() {
    CMapGrid* grid = g_CurMapGrid;
    if (!grid) return nullptr;
    // Each cell is measured from its pixel centre, not from the marked object's position.
    for (CGamePoint c; g_Spiral.Next(&c);) {
        const CMapCell* cell = grid->GetCell(c.x, c.y);
        if (!cell || cell->m_ObjMark == kNoObj) continue;
        const CGamePoint centre = TileToPixel(c);
        if (TruncDist(int64_t(centre.x) - m_FindX, int64_t(centre.y) - m_FindY) >= m_FindRadius) continue;
        if (g_FindCone && !InCone(m_FindX, m_FindY, centre.x, centre.y, m_FindDir, m_FindSpread)) continue;
        return ResolveHandle16(cell->m_ObjMark);
    }
    return nullptr;
}

CGameObj* CObjMng::FindFirstMarkedInCone(int32_t x, int32_t y, int32_t dir, int32_t r, int32_t spread) {
    const FindCone cone{dir, spread};
    StartMarked(*this, x, y, r, &cone);
    return FindNextMarkedNear();
}

CGameObj* CObjMng::FindNextMarkedInCone() {
    // Forces the window on, so a walk begun with FindFirstMarkedNear is filtered by the last
    // window from here on.
    g_FindCone = true;
    return FindNextMarkedNear();
}

// ---------------------------------------------------------- ground objects

CGameObj* CObjMng::FindFirstPropNear(int32_t x, int32_t y, int32_t r) {
    // Uses no +1 and, later, no distance or cone test: every cell the spiral yields counts. For r
    // 100, 132/64 gives 2 rings.
    const int32_t cells = (r + 32) / 64;
    g_PropSpiral.Init(x / 64, y / 64, cells < 1 ? 1 : cells);
    return FindNextPropNear();
}

CGameObj* CObjMng::FindNextPropNear() {
    CMapGrid* grid = g_CurMapGrid;
    if (!grid) return nullptr;
    for (CGamePoint c; g_PropSpiral.Next(&c);) {
        const CMapCell* cell = grid->GetCell(c.x, c.y);
        if (!cell || cell->m_GroundObj == kNoObj) continue;
        // A handle that does not resolve is skipped and the walk goes on.
        if (CGameObj* o = ResolveHandle16(cell->m_GroundObj)) return o;
    }
    return nullptr;
}

// ---------------------------------------------------------- flying magic

CGameObj* CObjMng::FindFirstFlyingMagic() {
    // Has its own walk, so it can run alongside a magic proximity search. It takes every magic
    // object with no activity or distance filter.
    StartWalk(m_FlyingWalk, m_Magic, false);
    return FindNextFlyingMagic();
}

CGameObj* CObjMng::FindNextFlyingMagic() {
    return WalkFrom(m_FlyingWalk, m_Magic, [](CGameObj*) { return true; });
}

// ---------------------------------------------------------- helpers

int32_t ObjectDistance(const CGameObj* a, const CGameObj* b) {
    // Gap between the bodies' edges, which goes negative on overlap: centres 10 apart with radii 8
    // and 6 give -4.
    return TruncDist(int64_t(a->m_X) - b->m_X, int64_t(a->m_Y) - b->m_Y) - Radius(a) - Radius(b);
}

int IsNextToBld(const CGameObj* obj, ObjHandle handle) {
    CMapGrid* grid = g_CurMapGrid;
    if (!grid || !obj) return 0;
    // Cell marks hold only the low 16 bits of a handle.
    const uint16_t mark = static_cast<uint16_t>(handle & 0xFFFF);
    CSpiralIter s;
    // Checks the object's own cell and one ring around it for a cell that carries the mark and is
    // not walkable.
    s.Init(obj->m_X / 64, obj->m_Y / 64, 1);
    for (CGamePoint c; s.Next(&c);) {
        const CMapCell* cell = grid->GetCell(c.x, c.y);
        if (cell && cell->m_ObjMark == mark && cell->m_Walkable == 0) return 1;
    }
    return 0;
}

CGamePoint FindSpecialCellNear(const CGamePoint& at) {
    CMapGrid* grid = g_CurMapGrid;
    if (!grid) return {-1, -1};
    CSpiralIter s;
    // The point is already in cells and is searched out to 8 rings; {-1,-1} means there is no grid
    // or no match.
    s.Init(at.x, at.y, 8);
    for (CGamePoint c; s.Next(&c);) {
        const CMapCell* cell = grid->GetCell(c.x, c.y);
        if (cell && cell->m_Surface == 4 && cell->m_Walkable == 0) return c;
    }
    return {-1, -1};
}

CGameObj* GetPropByHandle(ObjHandle handle) {
    CGameObj* o = ResolveHandle(handle);
    // Null both when the handle does not resolve and when it names another kind.
    return o && o->m_Kind == 23 ? o : nullptr;
}

void SetTalkPair(CGameObj* a, CGameObj* b, int start) {
    if (start) {
        // Starting needs both objects; stopping clears flag 16 on whichever of the two is given.
        if (!a || !b) return;
        if (g_WorldHooks.setRoleFlag) {
            g_WorldHooks.setRoleFlag(a, 16, 1);
            g_WorldHooks.setRoleFlag(b, 16, 1);
        }
        if (g_WorldHooks.faceTo) {
            g_WorldHooks.faceTo(a, b);
            g_WorldHooks.faceTo(b, a);
        }
        return;
    }
    if (!g_WorldHooks.setRoleFlag) return;
    if (a) g_WorldHooks.setRoleFlag(a, 16, 0);
    if (b) g_WorldHooks.setRoleFlag(b, 16, 0);
}

const void* GetRoleSkill(int32_t ownerId, int32_t index) {
    // Ids below 10000 go to the model hook with their index. Others go to the item hook with 10000
    // taken off, and the index is unused: 10005 asks for item 5.
    if (ownerId < 10000) return g_WorldHooks.getModelSkill ? g_WorldHooks.getModelSkill(ownerId, index) : nullptr;
    return g_WorldHooks.getItemSkill ? g_WorldHooks.getItemSkill(ownerId - 10000) : nullptr;
}
