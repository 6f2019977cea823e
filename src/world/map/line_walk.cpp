/*
 * Answers line and neighbourhood questions on the current map grid. Line tests step along a
 * segment either one rounded cell at a time with LineStepper or in half-cell samples, and judge
 * each cell by walk class, occupant and, in some modes, terrain. The spiral finders drive the
 * shared g_SpiralIter and g_CellSearchRect, so a First call must precede its Next calls, and two
 * searches cannot interleave. CNearRoleWalk keeps the occupied cells of its spiral and reuses them
 * while the grid's occupancy bits stay unchanged.
 */
#include "world/map/line_walk.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/txt_table.h"
#include "world/objects/game_obj.h"
#include "world/map/grid_search.h"
#include "world/map/iso_grid.h"
#include "world/map/map_grid.h"
#include "world/scene/world_globals.h"
#include "world/scene/world_hooks.h"

CGridSearchHooks g_GridSearchHooks;

namespace {

constexpr float kPi = 3.1415925f;

int32_t CampOf(const CGameObj* role) { return g_WorldHooks.getRoleCamp ? g_WorldHooks.getRoleCamp(role) : 0; }

// Mode 0 needs a walkable, empty cell and mode 1 only the walk class. Modes 3 and 4 need the walk
// class only on terrain 2 to 9 or 3 to 9. Mode 2 and any other value fail every cell.
bool ModePasses(const CMapCell& c, int mode, int32_t walkClass) {
    switch (mode) {
        case 0: return CellPassesWithRole(c, walkClass, kNoObj);
        case 1: return c.AllowsWalkClass(walkClass);
        case 3: return CellPassesClass2To9(c, walkClass);
        case 4: return CellPassesClass3To9(c, walkClass);
        default: return false;
    }
}

// Floor below a fraction of 0.5, ceiling from it.
int32_t RoundCell(float v) {
    // Rounds half up: 2.5 gives 3, 2.49 gives 2, and -0.5 gives 0, since its fraction above -1 is
    // exactly 0.5.
    const float f = std::floor(v);
    return int32_t(v - f < 0.5f ? f : std::ceil(v));
}

// n is the straight-line length truncated, and each step is a 1/n share of the vector, so step n
// lands on the target. From (0,0) to (3,4), n is 5 and the steps are 0.6 and 0.8, giving the cells
// (1,1), (1,2), (2,2), (2,3) and (3,4).
struct LineStepper {
    float x, y, sx, sy;
    int32_t n;
    LineStepper(const CGamePoint& from, const CGamePoint& to) : x(float(from.x)), y(float(from.y)) {
        const float dx = float(to.x - from.x), dy = float(to.y - from.y);
        n = int32_t(std::sqrt(dx * dx + dy * dy));
        sx = n ? dx / float(n) : 0.0f;
        sy = n ? dy / float(n) : 0.0f;
    }
    CGamePoint Step() {
        x += sx;
        y += sy;
        return {RoundCell(x), RoundCell(y)};
    }
};

// Samples every half cell while t is below the truncated length, truncating each offset toward
// zero. From (0,0) to (3,0) it checks x offsets 0, 0, 1, 1, 2 and 2, so the start cell is checked
// and (3,0) is not.
bool SampleLine(const CGamePoint& from, const CGamePoint& to, int32_t walkClass, bool free) {
    const CMapGrid* grid = g_CurMapGrid;
    if (!grid) return false;
    auto ok = [&](int32_t x, int32_t y) {
        const CMapCell* c = grid->GetCell(x, y);
        return c && c->AllowsWalkClass(walkClass) && (!free || c->m_Occupant == kNoObj);
    };
    if (from == to) return ok(from.x, from.y);
    const float dx = float(to.x - from.x), dy = float(to.y - from.y);
    const float len = std::sqrt(dx * dx + dy * dy);
    const int32_t whole = int32_t(len);
    const float ux = dx / len, uy = dy / len;
    for (float t = 0.0f; t < float(whole); t += 0.5f)
        if (!ok(from.x + int32_t(t * ux), from.y + int32_t(t * uy))) return false;
    return true;
}

} // namespace

int g_DirCounter = 0;

bool CellPassesWithRole(const CMapCell& c, int32_t walkClass, uint16_t roleHandle) {
    return c.AllowsWalkClass(walkClass) && (c.m_Occupant == roleHandle || c.m_Occupant == kNoObj);
}

bool CellPassesClass2To9(const CMapCell& c, int32_t walkClass) {
    return c.m_Terrain < 2 || c.m_Terrain > 9 || c.AllowsWalkClass(walkClass);
}

bool CellPassesClass3To9(const CMapCell& c, int32_t walkClass) {
    return c.m_Terrain < 3 || c.m_Terrain > 9 || c.AllowsWalkClass(walkClass);
}

// Returns the last stepped cell that is walkable for the class and empty, or from if there is
// none. A missing cell, or one the mode rejects, ends the trace. Without stopAtTarget the trace
// runs on past the target until it is blocked or out of steps.
CGamePoint TraceCellLine(const CGamePoint& from, const CGamePoint& to, int32_t maxSteps, int stopAtTarget, int mode,
                         int32_t walkClass) {
    CGamePoint last = from;
    LineStepper line(from, to);
    const CMapGrid* grid = g_CurMapGrid;
    if (!grid || line.n == 0 || maxSteps < 0) return last;
    // maxSteps + 1 steps; INT32_MAX means no bound but the grid.
    for (int64_t i = 1; i <= int64_t(maxSteps) + 1; ++i) {
        const CGamePoint p = line.Step();
        const CMapCell* c = grid->GetCell(p.x, p.y);
        if (!c || !ModePasses(*c, mode, walkClass)) break;
        // In modes 1, 3 and 4 a cell can pass the mode yet be occupied or not walkable; the trace
        // goes through it without making it the result.
        if (c->AllowsWalkClass(walkClass) && c->m_Occupant == kNoObj) last = p;
        // Stops once step n, the target, has been reached, but only if a free cell other than from
        // was found.
        if (stopAtTarget && i >= line.n && last != from) return last;
    }
    return last;
}

// Tests exactly n stepped cells with walk class 1, so the start cell is never tested and the
// target is step n. A zero-length line is clear.
bool IsCellLineClear(const CGamePoint& from, const CGamePoint& to, int mode) {
    LineStepper line(from, to);
    const CMapGrid* grid = g_CurMapGrid;
    for (int32_t i = 0; i < line.n; ++i) {
        const CGamePoint p = line.Step();
        const CMapCell* c = grid ? grid->GetCell(p.x, p.y) : nullptr;
        if (!c) return false;
        const bool ok = mode == 0 ? c->AllowsWalkClass(1) && c->m_Occupant == kNoObj : ModePasses(*c, mode, 1);
        if (!ok) return false;
    }
    return true;
}

bool IsLinePassable(const CGamePoint& from, const CGamePoint& to, int32_t walkClass) {
    return SampleLine(from, to, walkClass, false);
}

bool IsLineFree(const CGamePoint& from, const CGamePoint& to, int32_t walkClass) {
    return SampleLine(from, to, walkClass, true);
}

// Goes the given fraction of PointDistance along the direction from a to b, truncating each
// offset; a fraction above 1 goes past b.
CGamePoint PointAlongLine(const CGamePoint& a, const CGamePoint& b, float fraction) {
    const int32_t dist = PointDistance(a, b);
    const float angle = std::atan2(float(b.y - a.y), float(b.x - a.x));
    const float d = fraction * float(dist);
    return {a.x + int32_t(d * std::cos(angle)), a.y + int32_t(d * std::sin(angle))};
}

bool IsPlayerCamp(int32_t camp) {
    // Without the hook or a controlled role this is false, even for camp 0.
    const CGameObj* role = g_GridSearchHooks.getControlledRole ? g_GridSearchHooks.getControlledRole() : nullptr;
    return role && CampOf(role) == camp;
}

// Directions 0 to 6 are multiples of a quarter pi, with 6 given as -pi/4; 7 and any other value
// give 0.
float Dir8ToAngle(int d) {
    switch (d) {
        case 0: return kPi / 4;
        case 1: return kPi / 2;
        case 2: return 3 * kPi / 4;
        case 3: return kPi;
        case 4: return 5 * kPi / 4;
        case 5: return 3 * kPi / 2;
        case 6: return -kPi / 4;
        default: return 0.0f;
    }
}

// The table is not in turning order: 1 adds pi, 2 adds a half pi and 4 a quarter pi. 0 and values
// outside 1 to 7 leave the angle as it is.
void AddDirAngle(int d, float* angle) {
    static const float kTurn[8] = {0.0f,         kPi,          kPi / 2,          3 * kPi / 2,
                                   kPi / 4,      5 * kPi / 4,  3 * kPi / 4,      7 * kPi / 4};
    if (d >= 1 && d <= 7) *angle += kTurn[d];
}

// g_DirCounter is shared and cycles 1, 2, ..., 7, 0, so the first call moves in direction 1 and
// each later call takes the next direction.
CGamePoint NextDirPoint(const CGamePoint& point, int32_t step) {
    g_DirCounter = g_DirCounter >= 7 ? 0 : g_DirCounter + 1;
    CGamePoint p = point;
    MoveDir8(p, g_DirCounter, step);
    return p;
}

// percent maps to a truncated length l, and each band of l adds one rectangle that follows l.
// Percent 50 gives l 110, with {0, 26, 15, 71} as the second rectangle. From about 100.45 percent
// l reaches 222 and nothing is written.
int BuildGaugeRects(std::vector<CGaugeRect>* rects, int32_t* count, int32_t percent) {
    const int32_t l = int32_t(double(percent) * 0.01 * 221.0);
    std::vector<CGaugeRect> r;
    if (l >= 222) return 0;
    if (l <= 0) {
        r = {{73, 71, 74, 93}};
    } else if (l <= 65) {
        r = {{73 - l, 71, 74, 93}};
    } else if (l <= 127) {
        r = {{8, 71, 74, 93}, {0, 136 - l, 15, 71}};
    } else if (l <= 195) {
        r = {{8, 71, 74, 93}, {0, 9, 15, 71}, {15, 0, l - 112, 19}};
    } else {
        r = {{8, 71, 74, 93}, {0, 9, 15, 71}, {15, 0, 81, 19}, {71, 19, 93, l - 176}};
    }
    if (rects) *rects = r;
    if (count) *count = int32_t(r.size());
    return 1;
}

// ------------------------------------------------------- spiral finders

namespace {

// Half-open on both axes. The far edges are summed in 64 bits, so an edge near INT32_MAX cannot
// overflow.
bool InSearchRect(const CGameObj* o) {
    const CCellSearchRect& r = g_CellSearchRect;
    return o->m_X >= r.x && o->m_X < int64_t(r.x) + r.width && o->m_Y >= r.y && o->m_Y < int64_t(r.y) + r.height;
}

// Each call resumes the shared spiral where the last one stopped. Cells off the grid are skipped,
// and objects outside g_CellSearchRect are passed over.
template <class Pick>
CGameObj* NextNear(Pick pick) {
    const CMapGrid* grid = g_CurMapGrid;
    if (!grid) return nullptr;
    CGamePoint p;
    while (g_SpiralIter.Next(&p)) {
        const CMapCell* c = grid->GetCell(p.x, p.y);
        if (!c) continue;
        CGameObj* o = pick(*c);
        if (o && InSearchRect(o)) return o;
    }
    return nullptr;
}

} // namespace

CGameObj* FindNextRoleNear() {
    const CMapGrid* grid = g_CurMapGrid;
    // Visits every spiral cell when g_SpiralCellByCell is set or there is no grid; NextNear then
    // returns null for the missing grid.
    if (!grid || g_SpiralCellByCell) return NextNear([](const CMapCell& c) { return c.GetRole(); });
    // Only an occupied cell can give a role: the others are skipped by the
    // grid's occupancy bits, in the spiral's order.
    CGamePoint p;
    const CHandleTable* table = g_CurHandleTable;
    while (g_SpiralIter.NextOccupied(*grid, &p)) {
        // CMapCell::GetRole, from the grid's copy of the occupant words.
        CGameObj* o = table ? table->Resolve16(grid->OccupantAt(p.x, p.y)) : nullptr;
        if (o && o->IsRole() && InSearchRect(o)) return o;
    }
    return nullptr;
}

CGameObj* FindFirstRoleNear(int32_t x, int32_t y, int32_t r) {
    BeginCellSearch(x, y, r);
    return FindNextRoleNear();
}

bool g_NearRoleWalkCache = true;

namespace {

// Bits x0 .. x0 + n - 1 (n at most 31) of an occupancy row.
uint32_t RowBits(const uint64_t* row, int32_t x0, int32_t n) {
    // w is the 64-bit word holding x0 and b its bit. Bits running past that word come from the
    // next one: x0 60 and n 10 take bits 60 to 63 of row[0] and 0 to 5 of row[1]. With n at most
    // 31, that happens only when b is above 0, so the shift stays below 64.
    const int32_t w = x0 >> 6, b = x0 & 63;
    uint64_t v = row[w] >> b;
    if (b + n > 64) v |= row[w + 1] << (64 - b);
    return static_cast<uint32_t>(v & ((uint64_t(1) << n) - 1));
}

// The spiral of CSpiralIter out to the widest kept walk, as a table: the
// spiral of radius r is its first (2r + 1)^2 cells, so one table serves
// every radius. at[i] is the offset of the i-th cell, index[dy][dx] (both
// shifted by kMaxRadius) the place of an offset.
struct SpiralTable {
    static constexpr int32_t kR = CNearRoleWalk::kMaxRadius;
    static constexpr int32_t kSide = 2 * kR + 1;
    static constexpr int32_t kCells = kSide * kSide;
    CGamePoint at[kCells];
    uint16_t index[kSide][kSide];
};

// Legs run 1, 1, 2, 2, 3, 3 cells, so the first nine cells are (0,0), (0,1), (1,1), (1,0), (1,-1),
// (0,-1), (-1,-1), (-1,0) and (-1,1): the 3 x 3 square.
constexpr SpiralTable MakeSpiralTable() {
    SpiralTable t{};
    int32_t x = 0, y = 0, leg = 1, legLen = 1, steps = 0;
    t.at[0] = {0, 0};
    t.index[SpiralTable::kR][SpiralTable::kR] = 0;
    // CSpiralIter::Next's legs: +y, +x, -y, -x, one longer every second leg.
    for (int32_t i = 1; i < SpiralTable::kCells; ++i) {
        switch (leg) {
            case 1: ++y; break;
            case 2: ++x; break;
            case 3: --y; break;
            default: --x; break;
        }
        t.at[i] = {x, y};
        t.index[y + SpiralTable::kR][x + SpiralTable::kR] = static_cast<uint16_t>(i);
        if (++steps == legLen) {
            steps = 0;
            leg = leg % 4 + 1;
            if (leg == 1 || leg == 3) ++legLen;
        }
    }
    return t;
}

constexpr SpiralTable kSpiral = MakeSpiralTable();

} // namespace

CGameObj* CNearRoleWalk::First(int32_t x, int32_t y, int32_t r) {
    const CMapGrid* grid = g_CurMapGrid;
    // Pixels become cells by dividing by 64, and the radius is at least one cell: r 100 gives
    // radius 1 and r 200 gives 3.
    const int32_t cx = x / 64, cy = y / 64, radius = std::max(r / 64, 1);
    m_Spiral = !grid || g_SpiralCellByCell || !g_NearRoleWalkCache || radius > kMaxRadius;
    if (m_Spiral) {
        m_Kept = false;
        return FindFirstRoleNear(x, y, r);
    }
    // The rectangle of BeginCellSearch.
    const auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    m_RectX = sat(int64_t(x) - r);
    m_RectY = sat(int64_t(y) - r);
    m_RectW = m_RectH = sat(3 * int64_t(r));
    // The spiral's square cut to the grid: only its cells can be occupied.
    const int32_t x0 = int32_t(std::max<int64_t>(int64_t(cx) - radius, 0));
    const int32_t y0 = int32_t(std::max<int64_t>(int64_t(cy) - radius, 0));
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(cx) + radius, grid->Width() - 1));
    int32_t y1 = int32_t(std::min<int64_t>(int64_t(cy) + radius, grid->Height() - 1));
    if (x0 > x1) y1 = y0 - 1;  // wholly off the grid: no row to read
    // Kept cells are reused only when grid, centre, radius, clipped square and every row's
    // occupancy bits match. Cells, not objects, are kept, so a new occupant on an occupied cell is
    // still found.
    bool same = m_Kept && grid == m_pGrid && cx == m_CX && cy == m_CY && radius == m_Radius && x0 == m_X0 &&
                y0 == m_Y0 && x1 == m_X1 && y1 == m_Y1;
    for (int32_t row = y0; same && row <= y1; ++row)
        same = RowBits(grid->OccupiedRow(row), x0, x1 - x0 + 1) == m_Rows[row - y0];
    if (!same) {
        m_Kept = true;
        m_pGrid = grid;
        m_CX = cx, m_CY = cy, m_Radius = radius;
        m_X0 = x0, m_Y0 = y0, m_X1 = x1, m_Y1 = y1;
        for (int32_t row = y0; row <= y1; ++row) m_Rows[row - y0] = RowBits(grid->OccupiedRow(row), x0, x1 - x0 + 1);
        // The occupied cells in the spiral's order: each set bit marks its
        // place in the spiral, and the places are read back in order.
        constexpr int32_t kWords = (SpiralTable::kCells + 63) / 64;
        uint64_t places[kWords] = {};
        for (int32_t row = y0; row <= y1; ++row) {
            const uint16_t* index = kSpiral.index[row - cy + SpiralTable::kR];
            for (uint32_t bits = m_Rows[row - y0]; bits; bits &= bits - 1) {
                const int32_t at = index[x0 + __builtin_ctz(bits) - cx + SpiralTable::kR];
                places[at >> 6] |= uint64_t(1) << (at & 63);
            }
        }
        m_Cells.clear();
        // Only the first (2 radius + 1)^2 places can be set, so only those words are read, lowest
        // place first.
        const int32_t side = 2 * radius + 1, words = (side * side + 63) / 64;
        for (int32_t w = 0; w < words; ++w)
            for (uint64_t v = places[w]; v; v &= v - 1) {
                const CGamePoint& d = kSpiral.at[w * 64 + __builtin_ctzll(v)];
                m_Cells.push_back({cx + d.x, cy + d.y});
            }
    }
    m_At = 0;
    // The walk is bound by the roles' memory, read one after another:
    // ask for every occupant's line at once, before the walk reads them.
    if (const CHandleTable* table = g_CurHandleTable)
        for (const CGamePoint& p : m_Cells)
            if (const CGameObj* o = table->Resolve16(grid->OccupantAt(p.x, p.y))) __builtin_prefetch(&o->m_X);
    return Next();
}

CGameObj* CNearRoleWalk::Next() {
    if (m_Spiral) return FindNextRoleNear();
    const CHandleTable* table = g_CurHandleTable;
    if (!table) return nullptr;
    while (m_At < m_Cells.size()) {
        const CGamePoint p = m_Cells[m_At++];
        // CMapCell::GetRole, in line: the walk spends its time here.
        CGameObj* o = table->Resolve16(m_pGrid->OccupantAt(p.x, p.y));
        // The occupant is looked up afresh, so a cell emptied since First yields nothing.
        if (o && o->IsRole() && o->m_X >= m_RectX && o->m_X < int64_t(m_RectX) + m_RectW && o->m_Y >= m_RectY &&
            o->m_Y < int64_t(m_RectY) + m_RectH)
            return o;
    }
    return nullptr;
}

CGameObj* FindNextGroundObjNear() {
    return NextNear([](const CMapCell& c) { return ResolveHandle16(c.m_GroundObj); });
}

CGameObj* FindFirstGroundObjNear(int32_t x, int32_t y, int32_t r) {
    BeginCellSearch(x, y, r);
    return FindNextGroundObjNear();
}

// Scans the 8 x 8 cells from cell + 4 down to cell - 3 and keeps the role whose anchor is nearest
// the point. On a tie the first found, with the larger y and then the larger x, stays.
CGameObj* PickRoleAtPoint(const CGamePoint& screen, const CGamePoint& cell, int allowSelf) {
    const CMapGrid* grid = g_CurMapGrid;
    if (!grid) return nullptr;
    const CGameObj* self = g_GridSearchHooks.getControlledRole ? g_GridSearchHooks.getControlledRole() : nullptr;
    CGameObj* best = nullptr;
    int32_t bestDist = 0;
    for (int32_t y = cell.y + 4; y >= cell.y - 3; --y)
        for (int32_t x = cell.x + 4; x >= cell.x - 3; --x) {
            const CMapCell* c = grid->GetCell(x, y);
            CGameObj* role = c ? c->GetRole() : nullptr;
            if (!role) continue;
            if (g_WorldHooks.isRoleDead && g_WorldHooks.isRoleDead(role)) continue;
            if (g_GridSearchHooks.isPlayerFollower && g_GridSearchHooks.isPlayerFollower(role)) continue;
            const CGameRect& r = role->m_ScreenRect;
            // A role counts only when the point falls in its screen rectangle grown by 20 pixels
            // on every side.
            if (!RectContains({r.x - 20, r.y - 20, r.width + 40, r.height + 40}, screen.x, screen.y)) continue;
            const int32_t camp = CampOf(role);
            if (camp >= 0 && camp <= 99 && g_WorldHooks.getRoleModelRow) {
                const CTxtRow* row = g_WorldHooks.getRoleModelRow(role);
                if (row && row->HasValue(31)) continue;
            }
            if (role == self && !allowSelf) continue;
            const CGamePoint anchor{g_IsoGrid.WorldToScreen(role->m_X, role->m_Y).x, r.y + r.height / 2};
            const int32_t d = PointDistance(screen, anchor);
            if (!best || d < bestDist) {
                best = role;
                bestDist = d;
            }
        }
    return best;
}
