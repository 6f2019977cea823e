#pragma once
// Reading the item tables' cells: the text of a cell and the numbers in
// it, clamped to the int32 range so a table with huge numbers cannot wrap
// a sum or a price.
#include <cstdint>
#include <string>

class CTxtRow;

// The cell's text; "" for an empty or absent cell (rows keep " " there).
std::string CellText(const CTxtRow* row, int col);
// A decimal number at the start of the text (after blanks), clamped to the
// int32 range; 0 when there is none.
int32_t ParseItemInt(const char* text);
int32_t SaturateInt(int64_t value);
