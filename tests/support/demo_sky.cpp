/*
 * Rebuilds the demo's scene table from the demo rows, lets the caller edit only the row named
 * "Start", and writes the whole table back over mb/ScnInfo.txt.
 */
#include "demo_sky.h"

#include <algorithm>

#include "datagen/demo_world.h"
#include "datagen/table_writer.h"

namespace vtest {

bool SetDemoStartSky(const std::string& folder, const std::function<void(datagen::ScnInfoRow&)>& change,
                     std::string* error) {
    datagen::Table table = {datagen::ScnInfoHeader()};
    for (datagen::ScnInfoRow row : datagen::DemoScnInfoRows()) {
        if (row.name == "Start") change(row);
        table.push_back(datagen::BuildScnInfoRow(row));
    }
    // A slash is added only when needed, so "out" and "out/" both give "out/mb/ScnInfo.txt"; an
    // empty folder gives a relative path.
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "mb/ScnInfo.txt";
    if (datagen::WriteTable(path, table)) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

void HoldPlainRain(datagen::ScnInfoRow& start) {
    std::fill(std::begin(start.weights), std::end(start.weights), -1);
    start.weights[0] = 100;
}

} // namespace vtest
