#pragma once
// A world without a scene, made current: a handle table, a grid of grass
// and an object manager.
#include <gtest/gtest.h>

#include <memory>

#include "world/map/map_grid.h"
#include "world/objects/handle_table.h"
#include "world/objects/obj_mng.h"
#include "world/scene/world_globals.h"

namespace small_world {

class SmallWorld {
protected:
    void CreateWorld(int w, int h) {
        m_Table = std::make_unique<CHandleTable>();
        m_Grid = std::make_unique<CMapGrid>();
        ASSERT_EQ(m_Grid->Create(w, h), 1);
        g_CurHandleTable = m_Table.get();
        g_CurMapGrid = m_Grid.get();
        m_Mng = std::make_unique<CObjMng>();
        g_CurObjMng = m_Mng.get();
    }
    // The objects first: their teardown still reads the grid and handles.
    void DestroyWorld() {
        m_Mng.reset();
        m_Grid.reset();
        m_Table.reset();
        ClearCurrentWorld();
    }
    std::unique_ptr<CHandleTable> m_Table;
    std::unique_ptr<CMapGrid> m_Grid;
    std::unique_ptr<CObjMng> m_Mng;
};

} // namespace small_world
