// The demo ground's blending: which cells get a grass fringe over which of
// their edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datagen/map_writer.h"

namespace {

TEST(DemoGround, FringesGoOverTheEdgesThatBorderGrass) {
    // x to the right, y down; an edge of (x, y) borders (x, y - 1) upper
    // right, (x + 1, y) lower right, (x, y + 1) lower left, (x - 1, y) upper
    // left. Outside the map counts as no grass.
    datagen::MapSpec m = datagen::BuildMapFromAscii({"....", ".,,.", "..~~"});
    datagen::AddDemoTileBlends(&m);
    ASSERT_EQ(m.ids.size(), static_cast<size_t>(datagen::kDemoMapTileCount));
    for (size_t i = 0; i < m.ids.size(); ++i) EXPECT_EQ(m.ids[i], i);
    using datagen::DemoFringeTile;
    const auto tile1 = [&](int x, int y) { return m.cells[size_t(y) * 4 + size_t(x)].tile1; };
    const struct {
        int x, y, tile;
    } cases[] = {
        {1, 1, DemoFringeTile(datagen::kTileRoad, datagen::kEdgeUpperRight | datagen::kEdgeLowerLeft | datagen::kEdgeUpperLeft)},
        {2, 1, DemoFringeTile(datagen::kTileRoad, datagen::kEdgeUpperRight | datagen::kEdgeLowerRight)},
        {2, 2, DemoFringeTile(datagen::kTileWater, datagen::kEdgeUpperLeft)},
        {3, 2, DemoFringeTile(datagen::kTileWater, datagen::kEdgeUpperRight)},
        {0, 0, 65535},  // grass keeps no second tile
        {3, 1, 65535},
    };
    for (const auto& c : cases) EXPECT_EQ(tile1(c.x, c.y), c.tile) << c.x << "," << c.y;
    EXPECT_EQ(datagen::DemoMapTileEntries().size(), static_cast<size_t>(datagen::kDemoMapTileCount));
}

} // namespace
