#pragma once
// The current world: what CWorld::MakeCurrent switches (g_CurScene lives
// with the scenes). Nearly every world operation works on these.
#include <cstdint>

class CMapGrid;
class CObjMng;
class CHandleTable;
class CAttachedMagicList;
class CObjLightList;

extern CMapGrid* g_CurMapGrid;
extern CObjMng* g_CurObjMng;
extern CHandleTable* g_CurHandleTable;
extern CAttachedMagicList* g_CurMagicList;
extern CObjLightList* g_CurLightList;

// All five null (no world current).
void ClearCurrentWorld();

// Puts back the world that was current when it was made: for work that may
// switch worlds as a side effect in the middle of another world's build
// (the loading bar drawing the panels).
class CCurrentWorldKeeper {
public:
    CCurrentWorldKeeper();
    ~CCurrentWorldKeeper();
    CCurrentWorldKeeper(const CCurrentWorldKeeper&) = delete;
    CCurrentWorldKeeper& operator=(const CCurrentWorldKeeper&) = delete;

private:
    CMapGrid* m_Grid;
    CObjMng* m_Mng;
    CHandleTable* m_Handles;
    CAttachedMagicList* m_Magic;
    CObjLightList* m_Lights;
    CMapGrid* m_CoordMap;
    int32_t m_CoordWidth;
};
