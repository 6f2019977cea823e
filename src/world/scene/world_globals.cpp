/*
 * Holds the five current-world pointers, null at start, and a keeper that captures them with the
 * coordinate map when made and restores them when destroyed, so a nested world switch cannot leave
 * the wrong world current.
 */
#include "world/scene/world_globals.h"

#include "core/geometry.h"

CMapGrid* g_CurMapGrid = nullptr;
CObjMng* g_CurObjMng = nullptr;
CHandleTable* g_CurHandleTable = nullptr;
CAttachedMagicList* g_CurMagicList = nullptr;
CObjLightList* g_CurLightList = nullptr;

void ClearCurrentWorld() {
    g_CurMapGrid = nullptr;
    g_CurObjMng = nullptr;
    g_CurHandleTable = nullptr;
    g_CurMagicList = nullptr;
    g_CurLightList = nullptr;
}

CCurrentWorldKeeper::CCurrentWorldKeeper()
    : m_Grid(g_CurMapGrid), m_Mng(g_CurObjMng), m_Handles(g_CurHandleTable), m_Magic(g_CurMagicList),
      m_Lights(g_CurLightList), m_CoordMap(GetCoordMap()), m_CoordWidth(GetCoordHalfWidth() * 2) {}

CCurrentWorldKeeper::~CCurrentWorldKeeper() {
    g_CurMapGrid = m_Grid;
    g_CurObjMng = m_Mng;
    g_CurHandleTable = m_Handles;
    g_CurMagicList = m_Magic;
    g_CurLightList = m_Lights;
    // A null coordinate map is restored with width 0.
    SetCoordMap(m_CoordMap, m_CoordMap ? m_CoordWidth : 0);
}
