/*
 * Reads the three skill tables into records that the table owns and looks them up through an id
 * map of fixed size. Each Load first calls Begin, which empties the table, sizes the map and reads
 * the file; Begin must come first because Clear also wipes the map. Each row then goes through
 * EnterRow, which checks the column 3 id against the map and keeps the record; the caller then
 * fills the fields that only its own record type has. Effect records and Gop value lists are sized
 * by what the row really holds, not only by its count cell. Names are cut by CopySkillName so that
 * a double-byte character is never split.
 */
#include "roles/tables/skill_table.h"

#include <cstring>

#include "core/txt_table.h"
#include "platform/debug.h"

// Each global table stays empty until its Load runs, and its destructor frees its records through
// Clear.
CSkillTable g_SkillTable;
CSkillChildTable g_SkillChildTable;
CSkillGopTable g_SkillGopTable;

namespace {

// Column of the first effect record of a "Skill.ini" and a "SkillChild.ini" row.
constexpr int kSkillFirstEffectCol = 38;
// The effect count is in column 15 for SkillChild rows and in column 37 for Skill rows, so the
// records start in the column right after each count.
constexpr int kChildFirstEffectCol = 16;
// Record k starts at firstCol + 8*k, so the third Skill record (k=2) starts at 38 + 16 = 54.
constexpr int kEffectCols = 8;

// Every integer column goes through this reader. The narrowing helpers below only cast its result:
// 65535 stays 65535 in a u16 field, and 300 in a u8 field keeps only its low byte, 44.
int SkillCellInt(const CTxtFile& raw, int r, int c) {
    int v;
    raw.GetInt(r, c, &v);
    return v;
}

uint16_t SkillCellU16(const CTxtFile& raw, int r, int c) { return static_cast<uint16_t>(SkillCellInt(raw, r, c)); }
uint8_t SkillCellU8(const CTxtFile& raw, int r, int c) { return static_cast<uint8_t>(SkillCellInt(raw, r, c)); }

void SkillName(const CTxtFile& raw, int r, SkillHead* head) {
    const std::string* cell = raw.Cell(r, 1);
    CopySkillName(head->name, cell ? *cell : std::string());
}

// The effect records of a row: only those whose first column the row has.
// A record past the row's cells would be all 65535, a list no magic object
// fires with a class nothing defines, so dropping it changes nothing seen,
// while an empty count cell (65535) would otherwise cost 2 MB a row.
void ReadEffects(const CTxtFile& raw, int r, int countCol, int firstCol, std::vector<SkillEffect>* out,
                 uint16_t* count) {
    // Example: a Skill row whose count cell says 3 but which has only 54 cells keeps the records
    // at 38 and 46. The record at 54 is dropped, so effectCount becomes 2.
    const int n = SkillCellInt(raw, r, countCol);
    const int cells = raw.GetCellCount(r);
    out->clear();
    for (int k = 0; k < n && firstCol + kEffectCols * k < cells; ++k) {
        const int c = firstCol + kEffectCols * k;
        SkillEffect e;
        e.list = SkillCellInt(raw, r, c);
        e.selector = SkillCellInt(raw, r, c + 1);
        e.effectClass = SkillCellInt(raw, r, c + 2);
        e.p1 = SkillCellInt(raw, r, c + 3);
        e.p2 = SkillCellInt(raw, r, c + 4);
        e.p3 = SkillCellInt(raw, r, c + 5);
        e.spare1 = SkillCellInt(raw, r, c + 6);
        e.spare2 = SkillCellInt(raw, r, c + 7);
        out->push_back(e);
    }
    *count = static_cast<uint16_t>(out->size());
}

} // namespace

// Walks the text one character at a time. A byte in 0x81..0xFE that has a byte after it counts as
// a two-byte character; any other byte counts as one. The walk stops before any character that
// would go past 31 bytes: 30 single bytes followed by a two-byte character give n=30, and bytes 30
// and 31 stay zero.
void CopySkillName(char (&out)[kSkillNameSize], const std::string& text) {
    std::memset(out, 0, sizeof out);
    size_t n = 0;
    while (n < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[n]);
        const size_t len = (b >= 0x81 && b <= 0xFE && n + 1 < text.size()) ? 2 : 1;
        if (n + len > static_cast<size_t>(kSkillNameSize - 1)) break;
        n += len;
    }
    std::memcpy(out, text.data(), n);
}

// Builds the 34-byte form: the class word in little-endian order in bytes 0-1, then the 32 name
// bytes. The last byte is forced to 0, so the text is terminated whatever the name array holds.
void SkillHead::TextField(uint8_t (&out)[kSkillTextFieldSize]) const {
    out[0] = static_cast<uint8_t>(classWord & 0xFF);
    out[1] = static_cast<uint8_t>(classWord >> 8);
    std::memcpy(out + 2, name, kSkillNameSize);
    out[kSkillTextFieldSize - 1] = 0;
}

int CSkillGopDef::FindValue(int32_t v) const {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == v) return static_cast<int>(i);
    return -1;
}

// The map is emptied before the records it points to are deleted. m_Records owns every record; the
// map only borrows them.
template <class Def>
void CSkillTableOf<Def>::Clear() {
    m_Map.RemoveAll();
    for (Def* d : m_Records) delete d;
    m_Records.clear();
    m_Loaded = 0;
}

// Takes a position in file order, counting only rows that were kept, while GetAt takes an id. An
// index out of range gives null.
template <class Def>
const Def* CSkillTableOf<Def>::GetRecord(int i) const {
    if (i < 0 || i >= static_cast<int>(m_Records.size())) return nullptr;
    return m_Records[static_cast<size_t>(i)];
}

// m_Loaded is set before the file is read, so IsLoaded is 1 after any Load attempt, even when the
// file did not open.
template <class Def>
bool CSkillTableOf<Def>::Begin(const char* path, int mapSize, CTxtFile* raw) {
    Clear();
    m_Map.SetSize(mapSize);
    m_Loaded = 1;
    return raw->Load(path) != 0;
}

// Row numbers in the debugger line are 1-based (r + 1). A slot is filled only when it is empty, so
// for a duplicate id the first row wins the map. EnterRow still keeps the later record, so
// GetRecord and GetCount see both.
template <class Def>
bool CSkillTableOf<Def>::Enter(const CTxtFile& raw, int r, int id, Def* def) {
    if (id < 0 || id >= m_Map.GetSize()) {
        plat::DebugPrintf("Skill table : <%s> row %d : id %d is outside 0..%d, the row is skipped\n",
                          raw.GetName().c_str(), r + 1, id, m_Map.GetSize() - 1);
        return false;
    }
    if (!m_Map.GetAt(id)) m_Map.SetAt(id, def);
    return true;
}

namespace {
// These overloads choose the key field for each record type: Gop records keep the key in groupId,
// the other two in id.
void SetRowId(CSkillDef* d, uint16_t id) { d->id = id; }
void SetRowId(CSkillChildDef* d, uint16_t id) { d->id = id; }
void SetRowId(CSkillGopDef* d, uint16_t id) { d->groupId = id; }
} // namespace

// The key is set before Enter runs, so a record that goes into the map already carries it. A
// rejected record is deleted here and never reaches m_Records. For example, an empty column 3
// reads as 65535, which is outside 0..2999 for Skill.ini.
template <class Def>
Def* CSkillTableOf<Def>::EnterRow(const CTxtFile& raw, int r) {
    const int id = SkillCellInt(raw, r, 3);
    auto* d = new Def;
    SetRowId(d, static_cast<uint16_t>(id));
    if (!Enter(raw, r, id, d)) {
        delete d;
        return nullptr;
    }
    m_Records.push_back(d);
    d->classWord = SkillCellU16(raw, r, 0);
    SkillName(raw, r, d);
    return d;
}

// The template's members are defined only in this file, so each of the three table types is
// instantiated explicitly here.
template class CSkillTableOf<CSkillDef>;
template class CSkillTableOf<CSkillChildDef>;
template class CSkillTableOf<CSkillGopDef>;

int CSkillTable::Load(const char* path) {
    CTxtFile raw;
    if (!Begin(path, kMapSize, &raw)) return 1;
    for (int r = 0; r < raw.GetRowCount(); ++r) {
        CSkillDef* d = EnterRow(raw, r);
        if (!d) continue;
        d->kind = SkillCellU16(raw, r, 2);
        d->col4 = SkillCellU8(raw, r, 4);
        d->group = SkillCellU16(raw, r, 5);
        raw.GetIntList(r, 6, d->col6, 2);
        d->col7 = SkillCellU8(raw, r, 7);
        d->col8 = SkillCellU8(raw, r, 8);
        d->col9 = SkillCellU16(raw, r, 9);
        d->animBase = SkillCellU16(raw, r, 10);
        d->range = SkillCellInt(raw, r, 11);
        d->distance2 = SkillCellU16(raw, r, 12);
        d->magicValue1 = SkillCellU16(raw, r, 13);
        // Columns 14 and 18 are both two-item lists, and the same scratch pair is reused for each.
        int two[2];
        raw.GetIntList(r, 14, two, 2);
        d->magicValue2 = static_cast<uint16_t>(two[0]);
        d->pushDistance = static_cast<uint16_t>(two[1]);
        d->pattern = SkillCellU16(raw, r, 15);
        d->patternCount = SkillCellU16(raw, r, 16);
        raw.GetIntList(r, 17, d->alwaysState, 2);
        raw.GetIntList(r, 18, two, 2);
        d->sideState = two[0];
        d->sideStateParam = two[1];
        d->sideStateChance = SkillCellInt(raw, r, 19);
        d->targetClamp = SkillCellU8(raw, r, 20);
        d->col21_22[0] = SkillCellU8(raw, r, 21);
        d->col21_22[1] = SkillCellU8(raw, r, 22);
        d->deathMode = SkillCellU8(raw, r, 23);
        d->hitEffect = SkillCellInt(raw, r, 24);
        d->col25 = SkillCellU8(raw, r, 25);
        d->guardReaction = SkillCellU8(raw, r, 26);
        int c27;
        // This is the only column whose GetInt result is checked; a failed read stores 0 instead
        // of the converted value.
        d->col27 = raw.GetInt(r, 27, &c27) ? static_cast<uint8_t>(c27) : 0;
        raw.GetFloat(r, 28, &d->scaleA);
        raw.GetFloat(r, 29, &d->scaleC);
        raw.GetFloat(r, 30, &d->scaleB);
        d->col31 = SkillCellInt(raw, r, 31);
        d->col32 = SkillCellInt(raw, r, 32);
        d->col33 = SkillCellInt(raw, r, 33);
        d->heightRule = SkillCellU8(raw, r, 34);
        raw.GetIntList(r, 35, d->levelPercent, 3);
        // A level-percent item of 65535, which is what an empty list item reads as, becomes 0.
        for (int32_t& p : d->levelPercent)
            if (p == 65535) p = 0;
        d->col36 = SkillCellInt(raw, r, 36);
        ReadEffects(raw, r, 37, kSkillFirstEffectCol, &d->effects, &d->effectCount);
        // These values are worked out after every column is read. A range of 200 gives 3 cells; a
        // range of 40 gives 0, which is raised to 1. distance2 uses a shift with no floor, so 130
        // gives 2 and 40 gives 0.
        d->rangeCells = d->range / 64;
        if (d->rangeCells < 1) d->rangeCells = 1;
        d->distance2Cells = static_cast<int32_t>(static_cast<uint32_t>(d->distance2) >> 6);
        d->releaseFlag = 0;
        // releaseFlag looks only at the records ReadEffects kept, so a record that lies past the
        // row's cells never sets it.
        for (const SkillEffect& e : d->effects)
            if (e.list == 4) d->releaseFlag = 1;
    }
    return 1;
}

// Follows the same steps as CSkillTable::Load with fewer columns. Columns 9-14 are stored one byte
// each, so a value above 255 keeps only its low byte.
int CSkillChildTable::Load(const char* path) {
    CTxtFile raw;
    if (!Begin(path, kMapSize, &raw)) return 1;
    for (int r = 0; r < raw.GetRowCount(); ++r) {
        CSkillChildDef* d = EnterRow(raw, r);
        if (!d) continue;
        d->kind = SkillCellU16(raw, r, 2);
        d->col4 = SkillCellInt(raw, r, 4);
        d->col5 = SkillCellInt(raw, r, 5);
        d->col6 = SkillCellInt(raw, r, 6);
        d->col7 = SkillCellInt(raw, r, 7);
        d->col8 = SkillCellInt(raw, r, 8);
        for (int k = 0; k < 6; ++k) d->col9_14[k] = SkillCellU8(raw, r, 9 + k);
        ReadEffects(raw, r, 15, kChildFirstEffectCol, &d->effects, &d->effectCount);
    }
    return 1;
}

void CSkillGopTable::FreeSkillGopRecord(CSkillGopDef* def) { delete def; }

// Column 6 holds the value count and the values start at column 7. count is set from the values
// actually kept, so GetValue's bound always matches the vector size. rowIndex is the zero-based
// row in the file.
int CSkillGopTable::Load(const char* path) {
    CTxtFile raw;
    if (!Begin(path, kMapSize, &raw)) return 1;
    for (int r = 0; r < raw.GetRowCount(); ++r) {
        CSkillGopDef* d = EnterRow(raw, r);
        if (!d) continue;
        d->pictureId = SkillCellU16(raw, r, 2);
        d->timeMs = SkillCellInt(raw, r, 4);
        d->category = SkillCellInt(raw, r, 5);
        // As with effect records, only values whose cells the row has: an
        // empty or oversized count cell must not size the list.
        const int n = SkillCellInt(raw, r, 6);
        const int cells = raw.GetCellCount(r);
        for (int k = 0; k < n && 7 + k < cells; ++k) d->values.push_back(SkillCellInt(raw, r, 7 + k));
        d->count = static_cast<int32_t>(d->values.size());
        d->rowIndex = r;
    }
    return 1;
}

// A -1 result can also be a stored value, so a caller that needs to tell the two apart must check
// GetAt first.
int32_t CSkillGopTable::GetValue(int id, int i) const {
    const CSkillGopDef* d = GetAt(id);
    if (!d || i < 0 || i >= d->count) return -1;
    return d->values[static_cast<size_t>(i)];
}
