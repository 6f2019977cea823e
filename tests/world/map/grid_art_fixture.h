#pragma once
// A world test on a grid drawn as ASCII art (datagen::BuildMapFromAscii),
// made the current map, and the objects a test places on it.
#include <memory>
#include <string>
#include <vector>

#include "datagen/map_writer.h"
#include "world/map/map_grid.h"
#include "../world_fixture.h"

namespace wtest {

class GridArtTest : public WorldTest {
protected:
    void TearDown() override {
        g_CurMapGrid = nullptr;
        objs.clear();
        WorldTest::TearDown();
    }
    void Art(const std::vector<std::string>& rows) {
        const datagen::MapSpec m = datagen::BuildMapFromAscii(rows);
        grid.Create(m.width, m.height);
        for (size_t i = 0; i < m.cells.size(); ++i) {
            grid.Cells()[i].m_Walkable = m.cells[i].walkable;
            grid.Cells()[i].m_Terrain = m.cells[i].terrain;
        }
        g_CurMapGrid = &grid;
    }

    CMapGrid grid;
    std::vector<std::unique_ptr<CTestObj>> objs;
};

} // namespace wtest
