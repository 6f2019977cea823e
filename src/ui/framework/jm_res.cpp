#include "ui/framework/jm_res.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/directories.h"
#include "core/log.h"
#include "core/pack_file.h"
#include "platform/debug.h"
#include "platform/font.h"

CTxtTable g_JMMdl;
std::unique_ptr<plat::Font> g_JMFonts[kJMFontCount];
CAnimRes g_JMFrameAnim;

void JMLogLine(const std::string& line) {
    WriteLog(kLogFile, line.c_str());
    plat::OutputDebugString(line);
}

bool JMFileOpens(const std::string& path) {
    CPackFile f;
    const bool ok = f.Open(path.c_str(), "rb") != -2;
    f.Close();
    return ok;
}

std::string JMTablePath(const char* name) { return std::string(GetMbDirectory()) + name; }

namespace {

// Points at 96 pixels per inch, rounded to the nearest pixel as MulDiv
// rounds (halves away from zero): 14 points are 19 pixels.
int PointsToPixels(int points) {
    const int64_t scaled = static_cast<int64_t>(points) * 96;
    const int64_t pixels = (scaled < 0 ? scaled - 36 : scaled + 36) / 72;
    return static_cast<int>(std::clamp<int64_t>(pixels, INT32_MIN, INT32_MAX));
}

// Column 2 of a "Font.txt" row: the factor on the face's average width,
// 0 (or an empty cell) for the natural width. What is no number, or
// negative, keeps the natural width; the factor is held to 0.25-4 so a
// slip of the pen cannot make text a pixel or a screen wide.
constexpr float kMinWidthFactor = 0.25f, kMaxWidthFactor = 4.0f;
float FontWidthFactor(const CTxtRow* row, int rowNo) {
    const char* cell = row->GetString(2);
    if (!cell) return 0.0f;
    std::string text(cell);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    text.erase(0, start);
    if (text.empty()) return 0.0f;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    char line[160];
    if (end == text.c_str() || *end != 0 || !std::isfinite(value) || value < 0.0) {
        std::snprintf(line, sizeof line, "Font.txt row %d: width factor \"%.32s\" is no factor, using the natural width\n",
                      rowNo, text.c_str());
        JMLogLine(line);
        return 0.0f;
    }
    if (value == 0.0) return 0.0f;
    const float clamped = static_cast<float>(std::clamp(value, double(kMinWidthFactor), double(kMaxWidthFactor)));
    if (clamped != static_cast<float>(value)) {
        std::snprintf(line, sizeof line, "Font.txt row %d: width factor %g, using %g\n", rowNo, value, double(clamped));
        JMLogLine(line);
    }
    return clamped;
}

} // namespace

// ---------------------------------------------------------------- fonts

plat::Font* JMFont(int index) {
    if (index < 0 || index >= kJMFontCount) index = 0;
    if (!g_JMFonts[index]) g_JMFonts[index] = std::make_unique<plat::Font>(12, plat::FW_NORMAL, "");
    return g_JMFonts[index].get();
}

void LoadJMFonts(const std::string& path) {
    for (auto& f : g_JMFonts) f.reset();
    CTxtTable table;
    // The table loader shows a box for a missing file; fonts are optional.
    if (JMFileOpens(path)) table.Load(path.c_str(), -1, 1, 1);
    const int rows = std::min(table.GetRowCount(), kJMFontCount);
    if (table.GetRowCount() > kJMFontCount)
        JMLogLine("Font.txt: " + std::to_string(table.GetRowCount()) + " fonts, only the first 6 are made\n");
    for (int i = 0; i < rows; ++i) {
        CTxtRow* row = table.GetRowAt(i);
        const int points = row->GetInt(1);
        int pixels = points == kJMNone ? 12 : PointsToPixels(points);
        if (pixels < 6 || pixels > 72) {
            const int clamped = std::clamp(pixels, 6, 72);
            char line[128];
            std::snprintf(line, sizeof line, "Font.txt row %d: size %d pixels, using %d\n", i + 1, pixels, clamped);
            JMLogLine(line);
            pixels = clamped;
        }
        const char* face = row->GetString(3);
        const float factor = FontWidthFactor(row, i + 1);
        int width = 0;
        if (factor > 0.0f) {
            const plat::Font natural(-pixels, plat::FW_NORMAL, face ? face : "");
            width = std::max(1, static_cast<int>(std::lround(natural.AverageCharWidth() * static_cast<double>(factor))));
        }
        g_JMFonts[i] = std::make_unique<plat::Font>(-pixels, plat::FW_NORMAL, face ? face : "", width);
    }
    if (rows < kJMFontCount)
        JMLogLine("Font.txt: " + std::to_string(rows) + " fonts, the other " + std::to_string(kJMFontCount - rows) +
                " are the default 12 pixels\n");
    for (int i = rows; i < kJMFontCount; ++i) g_JMFonts[i] = std::make_unique<plat::Font>(-12, plat::FW_NORMAL, "");
}
