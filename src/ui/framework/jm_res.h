#pragma once
// What every panel reads besides its own row: the panel table, the six UI
// fonts and the box frame. Below the panels and their manager, so a panel
// can read its row without knowing who holds it.
#include <memory>
#include <string>

#include "core/txt_table.h"
#include "gfx/anim.h"

namespace plat { class Font; }

// Values a missing table cell reads as.
constexpr int kJMNone = 65535;

constexpr int kJMFontCount = 6;

// The panel table in use ("JMMDL.txt" or "JMMDL800.txt").
extern CTxtTable g_JMMdl;
// The six UI fonts (null until loaded).
extern std::unique_ptr<plat::Font> g_JMFonts[kJMFontCount];
// The box frame edges: sequences 0-3 top, bottom, left, right.
extern CAnimRes g_JMFrameAnim;

// "Font.txt": six fonts at most; sizes in points (pixels = points x 96 /
// 72) clamped to 6-72 pixels. Without the file, six 12-pixel fonts.
void LoadJMFonts(const std::string& path);
plat::Font* JMFont(int index);

// A table of the data folder ("mb\" + name).
std::string JMTablePath(const char* name);
// The file opens through the pack layer, as the table loader opens it.
bool JMFileOpens(const std::string& path);
// A line for the log file and the debugger.
void JMLogLine(const std::string& line);
