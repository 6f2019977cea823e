#pragma once
// The demo scene "Start"'s weather and light, set in a demo folder already
// written (WriteDemoFolder): its "ScnInfo.txt" row written again with the
// weights of the weather kinds and the day's and night's light levels a
// test asks for. The game seeds from the time in a real window, so a test
// that must meet a weather (a lightning flash in its looks) holds the
// scene to it here.
#include <functional>
#include <string>

#include "datagen/scene_tables.h"

namespace vtest {

// `change` gets Start's row as the demo writes it; every other row stays.
bool SetDemoStartSky(const std::string& folder, const std::function<void(datagen::ScnInfoRow&)>& change,
                     std::string* error);

// Plain rain only (kind 1, which flashes; the storm, kind 3, does not).
void HoldPlainRain(datagen::ScnInfoRow& start);

} // namespace vtest
