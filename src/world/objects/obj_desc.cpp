/*
 * Builds and copies the records that describe world objects before they are made. CreateObjDesc
 * maps a numeric type to a freshly allocated record. Each record class's Assign copies its base's
 * fields first, then its own only when the source has the same dynamic type. Building records
 * carry either an inline data block or, when their length is -1, fall back to the shape field of
 * the current manager's building model part. ResolveTextRef reads such a field as a two-byte
 * little-endian tag followed by text, and turns a tag-7 text that starts with '%' into a cell of
 * the global text table.
 */
#include "world/objects/obj_desc.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/txt_table.h"
#include "world/buildings/bld_mdl.h"
#include "world/objects/obj_mng_calls.h"
#include "world/scene/world_globals.h"

namespace {

template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
    // The whole buffer is zeroed first, so the copy always ends in a terminator and a null source
    // leaves an empty string. At most N - 1 bytes are copied: with N = 4, "abcdef" becomes "abc".
    std::memset(dst, 0, N);
    if (!src) return;
    size_t n = strnlen(src, N - 1);
    std::memcpy(dst, src, n);
}

} // namespace

// Only subtype, model id and position are copied; m_Type never is, so a record keeps the type its
// constructor gave it.
void CObjDesc::Assign(const CObjDesc& other) {
    m_SubType = other.m_SubType;
    m_ModelId = other.m_ModelId;
    m_X = other.m_X;
    m_Y = other.m_Y;
}

CObjDesc11::CObjDesc11() {
    m_Type = 11;
    m_SubType = 2;
}

void CObjDesc11::SetText(const char* text) { CopyText(m_Text, text); }

void CObjDesc11::Assign(const CObjDesc& other) {
    CObjDesc::Assign(other);
    // A source of another dynamic type stops here after the base fields: assigning a CObjDesc13 to
    // a CObjDesc12 copies only the CObjDesc11 part.
    const auto* o = dynamic_cast<const CObjDesc11*>(&other);
    if (!o) return;
    m_Behave1 = o->m_Behave1;
    m_Logic = o->m_Logic;
    m_MoveLevel = o->m_MoveLevel;
    m_WanderCount = o->m_WanderCount;
    std::memcpy(m_Nested, o->m_Nested, sizeof m_Nested);
    CopyText(m_Text, o->m_Text);
    std::memcpy(m_Words, o->m_Words, sizeof m_Words);
    m_LastWord = o->m_LastWord;
}

CObjDesc12::CObjDesc12() { m_Type = 12; }

void CObjDesc12::Assign(const CObjDesc& other) {
    // Same pattern as CObjDesc11: the inherited fields are copied even when the cast below fails.
    CObjDesc11::Assign(other);
    const auto* o = dynamic_cast<const CObjDesc12*>(&other);
    if (!o) return;
    m_PatrolX = o->m_PatrolX;
    m_PatrolY = o->m_PatrolY;
    m_Dir = o->m_Dir;
    m_Word = o->m_Word;
}

CObjDesc13::CObjDesc13() { m_Type = 13; }

void CObjDesc13::Assign(const CObjDesc& other) {
    CObjDesc11::Assign(other);
    const auto* o = dynamic_cast<const CObjDesc13*>(&other);
    if (!o) return;
    m_RectX = o->m_RectX;
    m_RectY = o->m_RectY;
    m_RectW = o->m_RectW;
    m_RectH = o->m_RectH;
    m_Value = o->m_Value;
}

CObjDesc14::CObjDesc14() {
    m_Type = 14;
    m_Logic = 2;
}

void CObjDesc14::Assign(const CObjDesc& other) {
    CObjDesc11::Assign(other);
    const auto* o = dynamic_cast<const CObjDesc14*>(&other);
    if (!o) return;
    m_Path = o->m_Path;
    m_PathIndex = o->m_PathIndex;
}

CObjDesc15::CObjDesc15() {
    m_Type = 15;
    m_Logic = 3;
}

void CObjDesc15::Assign(const CObjDesc& other) {
    CObjDesc11::Assign(other);
    const auto* o = dynamic_cast<const CObjDesc15*>(&other);
    if (!o) return;
    m_A = o->m_A;
    m_S = o->m_S;
    m_D = o->m_D;
    m_PointX = o->m_PointX;
    m_PointY = o->m_PointY;
    m_Word = o->m_Word;
}

// Returns a new record the caller owns, or null for an unknown type. Type 16 has no class of its
// own: it is a CObjDesc12 relabelled 16 with logic 4, the same record AddRole builds for a
// patrolling role.
CObjDesc* CreateObjDesc(uint32_t type) {
    switch (type) {
    case 11: return new CObjDesc11;
    case 12: return new CObjDesc12;
    case 13: {
        auto* d = new CObjDesc13;
        d->m_Logic = 1;
        return d;
    }
    case 14: return new CObjDesc14;
    case 15: return new CObjDesc15;
    case 16: {
        auto* d = new CObjDesc12;
        d->m_Type = 16;
        d->m_Logic = 4;
        return d;
    }
    case 101: return new CBldRec;
    case 102: return new CBldTextRec;
    default: return nullptr;
    }
}

CBldRec::CBldRec() {
    m_Type = 101;
    m_SubType = 3;
}

void CBldRec::SetData(const uint8_t* data, int n) {
    m_Data.clear();
    // m_DataLen keeps n even when n <= 0 and no block is made. For example, n = 1 allocates 3
    // zeroed bytes and copies 1; n = 10 allocates 11 and copies 10.
    m_DataLen = n;
    if (n > 0) {
        // At least a whole tag and a text terminator, so the block always
        // reads as a text field.
        m_Data.assign(static_cast<size_t>(n < 2 ? 2 : n) + 1, 0);
        if (data) std::memcpy(m_Data.data(), data, static_cast<size_t>(n));
    }
}

void CBldRec::Assign(const CObjDesc& other) {
    CObjDesc::Assign(other);
    const auto* o = dynamic_cast<const CBldRec*>(&other);
    if (!o) return;
    m_Word = o->m_Word;
    // When the source has no block, only its length is taken, so a length of -1 carries over and
    // GetShape goes to the model's part.
    if (o->GetData())
        SetData(o->GetData(), o->m_DataLen);
    else
        m_DataLen = o->m_DataLen;
}

const uint8_t* CBldRec::GetShape() const {
    // A length of -1 marks a record with no block of its own; its shape then comes from the
    // building part of its model id.
    if (m_DataLen != -1) return GetData();
    return GetBldPartShape(m_ModelId);
}

CBldTextRec::CBldTextRec() {
    m_Type = 102;
    m_SubType = 4;
}

void CBldTextRec::SetText(const char* text) { CopyText(m_Text, text); }

void CBldTextRec::Assign(const CObjDesc& other) {
    CBldRec::Assign(other);
    const auto* o = dynamic_cast<const CBldTextRec*>(&other);
    if (!o) return;
    CopyText(m_Text, o->m_Text);
}

const uint8_t* GetBldPartShape(uint16_t modelId) {
    // Null when there is no current manager, no getBldMdl call, no model, or no part for the id.
    CBldMdl* mdl = g_CurObjMng && g_ObjMngCalls.getBldMdl ? g_ObjMngCalls.getBldMdl(g_CurObjMng) : nullptr;
    const CBldPart* part = mdl ? mdl->GetPart(modelId) : nullptr;
    return part ? part->ShapeField() : nullptr;
}

const char* ResolveTextRef(const uint8_t* field) {
    if (!field) return nullptr;
    // field must hold a two-byte tag, low byte first, followed by terminated text.
    const uint16_t tag = static_cast<uint16_t>(field[0] | (field[1] << 8));
    const char* text = reinterpret_cast<const char*>(field + 2);
    if (tag != 7 || text[0] != '%') return text;
    // Every '%' is dropped before parsing, so "%12%" yields 12. strtol stops at the first
    // non-digit, and text with no digits parses as 0.
    std::string digits;
    for (const char* p = text; *p; ++p)
        if (*p != '%') digits += *p;
    const long id = std::strtol(digits.c_str(), nullptr, 10);
    // An id outside the int range yields an empty string instead of a lookup.
    if (id < 0 || id > 0x7FFFFFFF) return "";
    // Row id, column 1 of the text table; a missing cell gives an empty string rather than null.
    const char* ui = g_TextTable.GetCell(static_cast<int>(id), 1);
    return ui ? ui : "";
}
