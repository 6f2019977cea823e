/*
 * CTxtFile reads a tab-separated text file line by line through the shared g_SharedFile into rows
 * of string cells, dropping rows whose cells are all empty, and offers bounds-checked typed reads
 * that report kTxtEmptyInt or kTxtEmptyFloat for missing or empty cells. CTxtTable builds on a
 * CTxtFile: it skips header rows and turns each remaining row into a CTxtRow that caches each
 * cell's text and the integer of its first '*'-item. It also indexes rows by the integer in a key
 * column. Rows are found by key through that index, by position, by string, or by a value search
 * whose cursor is set by FindFirstRow and advanced by FindNextRow, so FindNextRow continues
 * whichever search ran last.
 */
#include "core/txt_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/ini_file.h"
#include "core/pack_file.h"
#include "core/strings.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/random.h"
#include "platform/text.h"

CTxtTable g_TextTable;
CTxtTable g_ScnInfoMdl;
CTxtTable g_ScnSoundMdl;
CTxtTable g_RandPropTable;
CTxtTable g_PropMdlTable;
CTxtTable g_RoleMdlTable;
CTxtTable g_BeastieMdlTable;
CTxtTable g_PropGemFuncTable;
CTxtTable g_ActMdlTable;
CTxtTable g_RolePrivateTable;
CTxtTable g_PlayerInitTable;
CTxtTable g_PlayerSkillTable;
CTxtTable g_TriggerQuestTable;
CTxtTable g_RoleQuestTable;
CTxtFile g_RoleEffectFile;

namespace {

// atoi of at most the first 255 characters.
int CellInt(const std::string& s) {
    // Only a cell longer than 255 characters pays for a copy; shorter ones are parsed in place.
    if (s.size() <= 255) return IniAtoi(s.c_str());
    return IniAtoi(s.substr(0, 255).c_str());
}

// atoi of at most the first 255 characters of an item, without a copy on
// the heap.
int ItemInt(std::string_view item) {
    // A string_view has no terminator, so the item is copied into a 256-byte buffer: 255
    // characters plus the 0.
    char buf[256];
    const size_t n = std::min<size_t>(item.size(), 255);
    item.copy(buf, n);
    buf[n] = 0;
    return IniAtoi(buf);
}

// The integer of a cell: its first '*'-item, 65535 when that is empty.
int FirstItemInt(const std::string& s) {
    // A leading '*' means the first item is empty, so "*5" gives kTxtEmptyInt, not 5; any other
    // cell goes whole to CellInt.
    if (s.empty() || s[0] == '*') return kTxtEmptyInt;
    return CellInt(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// CTxtFile

void CTxtFile::Clear() {
    rows_.clear();
    maxCols_ = 0;
    name_.clear();
}

int CTxtFile::Load(const char* path) {
    Clear();
    if (!path) path = "";
    name_ = path;
    // Only a return of -2 counts as a failed open; the name is already set, so a failed load still
    // reports its path through GetName.
    if (g_SharedFile.Open(path, "rb") == -2) {
        plat::CannotOpenBox(path);
        return 0;
    }
    // One line buffer for every load: loads share g_SharedFile and never
    // overlap, and a fresh 10 KB buffer per table was a good part of
    // reading a small one.
    static char s_buf[kTxtLineBuffer];
    char* const buf = s_buf;
    std::string line;
    StringList cells;
    int lineNo = 0;
    for (;;) {
        int stop = kTxtLineOk;
        // A return of 0 ends the file, and stop tells a clean end apart from an overlong line or a
        // last line without CR LF.
        const int got = ReadTxtLine(buf, kTxtLineBuffer, &stop);
        ++lineNo;
        if (!got) {
            if (stop == kTxtLineTooLong) {
                plat::DebugPrintf("CTxtFile::Load() : <%s> line %d : longer than %d bytes, the rest of the file is not read\n",
                                  path, lineNo, kTxtLineBuffer - 3);
            } else if (stop == kTxtLinePartial) {
                plat::DebugPrintf("CTxtFile::Load() : <%s> line %d : no CR LF at its end, the line is not read\n",
                                  path, lineNo);
            }
            // Both kinds of bad line end the load, yet Load still returns 1 with the rows read
            // before it.
            break;
        }
        line.clear();
        // CR and LF are removed wherever they occur in the line, not only at its end.
        for (const char* p = buf; *p; ++p)
            if (*p != '\r' && *p != '\n') line.push_back(*p);
        SplitFields(line.c_str(), '\t', cells);
        bool any = false;
        for (const std::string& c : cells) {
            if (!c.empty()) {
                any = true;
                break;
            }
        }
        // Blank rows are not stored, so row indexes skip them while lineNo still counts them for
        // the messages.
        if (!any) continue;
        if (int(rows_.size()) >= kTxtMaxRows) {
            plat::DebugPrintf("CTxtFile::Load() : <%s> line %d : more than %d rows, the rest of the file is not read\n",
                              path, lineNo, kTxtMaxRows);
            break;
        }
        // maxCols_ is the cell count of the widest stored row; rows keep their own lengths and are
        // not padded.
        if (int(cells.size()) > maxCols_) maxCols_ = int(cells.size());
        rows_.emplace_back(cells.begin(), cells.end());
    }
    g_SharedFile.Close();
    return 1;
}

const std::vector<std::string>* CTxtFile::RowCells(int row) const {
    if (row < 0 || row >= int(rows_.size())) return nullptr;
    return &rows_[size_t(row)];
}

void CTxtFile::EraseRow(int row) {
    if (row < 0 || row >= int(rows_.size())) return;
    rows_.erase(rows_.begin() + row);
}

int CTxtFile::GetCellCount(int row) const {
    const auto* r = RowCells(row);
    return r ? int(r->size()) : 0;
}

const std::string* CTxtFile::Cell(int row, int col) const {
    const auto* r = RowCells(row);
    if (!r || col < 0 || col >= int(r->size())) return nullptr;
    return &(*r)[size_t(col)];
}

int CTxtFile::GetInt(int row, int col, int* out) const {
    const std::string* c = Cell(row, col);
    // out is written even on failure, so callers can rely on kTxtEmptyInt for a missing or empty
    // cell without checking the return.
    const bool ok = c && !c->empty();
    if (out) *out = ok ? CellInt(*c) : kTxtEmptyInt;
    return ok ? 1 : 0;
}

int CTxtFile::GetU16(int row, int col, uint16_t* out) const {
    int v;
    const int r = GetInt(row, col, &v);
    // Only the low 16 bits are kept: 65536 gives 0 and -1 gives 65535.
    if (out) *out = uint16_t(uint32_t(v));
    return r;
}

int CTxtFile::GetU8(int row, int col, uint8_t* out) const {
    int v;
    const int r = GetInt(row, col, &v);
    if (out) *out = uint8_t(uint32_t(v));
    return r;
}

int CTxtFile::GetFloat(int row, int col, float* out) const {
    const std::string* c = Cell(row, col);
    const bool ok = c && !c->empty();
    if (out) *out = ok ? float(std::atof(c->c_str())) : kTxtEmptyFloat;
    return ok ? 1 : 0;
}

int CTxtFile::GetString(int row, int col, char* buffer, int size) const {
    // The whole buffer is zeroed first, so the result is always terminated and an empty or missing
    // cell leaves an empty string.
    if (!buffer || size < 1) return 0;
    std::memset(buffer, 0, size_t(size));
    const std::string* c = Cell(row, col);
    if (!c || c->empty()) return 0;
    // At most size - 1 bytes are copied: a cell "abcdef" with size 4 gives "abc" and returns 3.
    const size_t n = std::min(c->size(), size_t(size - 1));
    std::memcpy(buffer, c->data(), n);
    return int(n);
}

int CTxtFile::GetIntList(int row, int col, int* out, int n) const {
    if (out)
        for (int i = 0; i < n; ++i) out[i] = kTxtEmptyInt;
    const std::string* c = Cell(row, col);
    if (!c || c->empty()) return 0;
    // The items in place: no list of copies per call.
    const std::string_view text(c->c_str());
    const int count = SplitFieldCount(text, '*');
    std::string_view rest = text;  // from item i on; delimiters are single bytes
    if (out)
        for (int i = 0; i < n && i < count; ++i) {
            std::string_view item;
            SplitFieldAt(rest, '*', 0, item);
            out[i] = item.empty() ? kTxtEmptyInt : ItemInt(item);
            // Skips the item and its one-byte '*'; once the last item is reached, rest becomes
            // empty. For "3**7" the three slots get 3, kTxtEmptyInt and 7.
            rest = item.size() < rest.size() ? rest.substr(item.size() + 1) : std::string_view();
        }
    // The item count in the cell is returned, which may exceed n.
    return count;
}

int CTxtFile::FindRow(int col, int value, int startRow) const {
    // Missing and empty cells read as kTxtEmptyInt, so searching for that value finds them.
    for (int r = std::max(startRow, 0); r < int(rows_.size()); ++r) {
        int v;
        GetInt(r, col, &v);
        if (v == value) return r;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// CTxtRow

void CTxtRow::Fill(const std::vector<std::string>& cells) {
    ints_.resize(cells.size());
    strings_.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        // An empty cell is stored as a single space while its integer comes from the original
        // empty text, so HasValue stays 0 for it.
        strings_[i] = cells[i].empty() ? std::string(" ") : cells[i];
        ints_[i] = FirstItemInt(cells[i]);
    }
}

int CTxtRow::GetInt(int col) const {
    if (col < 0 || col >= int(ints_.size())) return kTxtEmptyInt;
    return ints_[size_t(col)];
}

// The pointer stays valid only until the row is filled again.
const char* CTxtRow::GetString(int col) const {
    if (col < 0 || col >= int(strings_.size())) return nullptr;
    return strings_[size_t(col)].c_str();
}

float CTxtRow::GetFloat(int col) const {
    if (col < 0 || col >= int(strings_.size())) return kTxtEmptyFloat;
    return float(std::atof(strings_[size_t(col)].c_str()));
}

int CTxtRow::GetIntItem(int col, int i) const {
    if (col < 0 || col >= int(strings_.size())) return kTxtEmptyInt;
    std::string_view item;
    if (!SplitFieldAt(strings_[size_t(col)], '*', i, item)) return kTxtEmptyInt;
    return ItemInt(item);
}

const char* CTxtRow::GetStringItem(int col, int i) const {
    // The one static string is shared by every row, so each call overwrites the text the previous
    // call returned.
    static std::string s_item;
    if (col < 0 || col >= int(strings_.size())) return nullptr;
    std::string_view item;
    if (!SplitFieldAt(strings_[size_t(col)], '*', i, item)) return nullptr;
    s_item.assign(item);
    return s_item.c_str();
}

int CTxtRow::GetItemCount(int col) const {
    if (col < 0 || col >= int(strings_.size())) return 0;
    return SplitFieldCount(strings_[size_t(col)], '*');
}

int CTxtRow::HasValue(int col) const {
    if (col < 0 || col >= int(ints_.size())) return 0;
    // A cell whose first item reads as kTxtEmptyInt counts as having no value, including one that
    // literally holds that number.
    return ints_[size_t(col)] != kTxtEmptyInt ? 1 : 0;
}

// ---------------------------------------------------------------------------
// CTxtTable

CTxtTable::~CTxtTable() = default;

void CTxtTable::Clear() {
    rows_.clear();
    index_.clear();
    cursor_ = 0;
}

CTxtRow* CTxtTable::NewRow() {
    rows_.push_back(std::make_unique<CTxtRow>());
    // index_ is kept at least 20 entries longer than the row count, but keys at or past its size
    // are still never indexed.
    if (index_.size() < rows_.size() + 20) index_.resize(rows_.size() + 20, nullptr);
    return rows_.back().get();
}

int CTxtTable::Load(const char* path, int keyCol, int headerRows, int rebuild) {
    if (headerRows < 0) headerRows = 0;
    CTxtFile raw;
    if (!raw.Load(path)) {
        // A failed file load empties the table only when rebuilding; otherwise the old rows stay.
        if (rebuild) Clear();
        return 0;
    }
    return Build(raw, keyCol, headerRows, rebuild);
}

int CTxtTable::Build(const CTxtFile& raw, int keyCol, int headerRows, int rebuild) {
    if (headerRows < 0) headerRows = 0;
    const int rawRows = raw.GetRowCount();
    if (rebuild) {
        Clear();
        const int count = rawRows - headerRows;
        if (count < 1) return 0;
        rows_.reserve(size_t(count));
        // The index holds keys from 0 to count + 19, so with 10 data rows a row keyed 40 is stored
        // but GetRow(40) returns null.
        index_.assign(size_t(count) + 20, nullptr);
    }
    name_ = raw.GetName();
    // With fewer raw rows than headers and no rebuild, the table is left unchanged but still takes
    // the new name.
    if (headerRows >= rawRows) return 1;

    for (int r = headerRows; r < rawRows; ++r) {
        int key = kTxtEmptyInt;
        if (keyCol != -1) raw.GetInt(r, keyCol, &key);
        CTxtRow* row = nullptr;
        // Without rebuild, a row whose key is already indexed is refilled in place; this merges a
        // second file over the first.
        if (keyCol != -1 && !rebuild && key >= 0 && key < int(index_.size())) row = index_[size_t(key)];
        if (!row) {
            row = NewRow();
            // r counts stored raw rows, which skip blank lines, so with one header row the first
            // data row gets rowNo_ 0.
            row->rowNo_ = r - 1;
        }
        row->Fill(*raw.RowCells(r));
        // The first row with a key keeps the index slot; later duplicates stay in rows_ but are
        // reachable only by position or search.
        if (keyCol != -1 && key >= 0 && key != kTxtEmptyInt && key < int(index_.size()) && !index_[size_t(key)])
            index_[size_t(key)] = row;
    }
    return 1;
}

CTxtRow* CTxtTable::GetRow(int key) const {
    if (key < 0 || key >= int(index_.size())) return nullptr;
    return index_[size_t(key)];
}

CTxtRow* CTxtTable::GetRowAt(int index) const {
    if (index < 0 || index >= int(rows_.size())) return nullptr;
    return rows_[size_t(index)].get();
}

const char* CTxtTable::GetCell(int key, int col) const {
    // A missing key gives "", but a missing column in an existing row gives null.
    static const char s_empty[1] = {0};
    const CTxtRow* row = GetRow(key);
    return row ? row->GetString(col) : s_empty;
}

CTxtRow* CTxtTable::FindRowByString(const char* text, int col) const {
    if (!text) return nullptr;
    for (const auto& row : rows_) {
        const char* s = row->GetString(col);
        // Compares case-insensitively and returns the first match in load order; empty cells hold
        // " ", so an empty text never matches them.
        if (s && plat::EqualsNoCase(s, text)) return row.get();
    }
    return nullptr;
}

CTxtRow* CTxtTable::FindFirstRow(int value, int col, int start) {
    cursor_ = std::max(start, 0);
    return FindNextRow(value, col);
}

CTxtRow* CTxtTable::FindNextRow(int value, int col) {
    const int n = int(rows_.size());
    if (cursor_ < 0) cursor_ = 0;
    for (; cursor_ < n; ++cursor_) {
        CTxtRow* row = rows_[size_t(cursor_)].get();
        if (row->GetInt(col) == value) {
            // The cursor moves past the match, so the next FindNextRow resumes after it.
            ++cursor_;
            return row;
        }
    }
    cursor_ = n;
    return nullptr;
}

int CTxtTable::CountRows(int value, int col) {
    int count = 0;
    // Uses the shared cursor, so a search in progress is lost and the cursor ends past the last
    // row.
    for (CTxtRow* row = FindFirstRow(value, col, 0); row; row = FindNextRow(value, col)) ++count;
    return count;
}

CTxtRow* CTxtTable::PickRandomRow(const int* cols, const int* values, int n) const {
    // With n <= 0 every row matches.
    if (n > 0 && (!cols || !values)) return nullptr;
    auto matches = [&](const CTxtRow& row) {
        for (int i = 0; i < n; ++i)
            if (row.GetInt(cols[i]) != values[i]) return false;
        return true;
    };
    int count = 0;
    for (const auto& row : rows_)
        if (matches(*row)) ++count;
    if (count == 0) return nullptr;
    // A second pass returns the k-th matching row: with 3 matches and Rand returning 7, k is 1 and
    // the second match is chosen.
    int k = plat::Rand() % count;
    for (const auto& row : rows_) {
        if (!matches(*row)) continue;
        if (k-- == 0) return row.get();
    }
    return nullptr;
}
