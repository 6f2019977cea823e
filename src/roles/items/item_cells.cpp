/*
 * Turns table cells into text and into int32 numbers that clamp instead of wrapping, for the item
 * code's prices, keys and templates.
 */
#include "roles/items/item_cells.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/txt_table.h"

std::string CellText(const CTxtRow* row, int col) {
    const char* s = row ? row->GetString(col) : nullptr;
    // Rows store an empty cell as a lone space, so it reads as "".
    if (!s || std::strcmp(s, " ") == 0) return std::string();
    return s;
}

int32_t SaturateInt(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t ParseItemInt(const char* text) {
    if (!text) return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    return SaturateInt(v);
}
