/*
 * Checks and builds the byte layout of save files. Writer appends little-endian integers and
 * length-prefixed NUL-ended strings, and Reader walks bytes the same way. Reader keeps a place
 * label and the first failure, so a refusal names the field where it happened. AppendTrailer seals
 * a layout with a trailer holding the magic, the layout's length and its CRC-32, and SplitLayout
 * strips and verifies that trailer. CheckRecord and CheckHudBlock walk a slot file's record and
 * HUD block without building anything, so damage is found before any game state is touched.
 */
#include "roles/save/save_format.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace savefmt {

namespace {

// Opens the twelve-byte trailer; SplitLayout looks for it at the file's end to decide whether a
// trailer is present.
constexpr char kMagic[4] = {'V', 'T', 'S', 'V'};

// Little-endian whatever the host's byte order: bytes 01 02 00 00 give 513.
uint32_t GetU32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(u[0]) | static_cast<uint32_t>(u[1]) << 8 | static_cast<uint32_t>(u[2]) << 16 |
           static_cast<uint32_t>(u[3]) << 24;
}

// Counts from 1 for the reader of a reason: Of("item", 16, 40) gives "item 17 of 40".
std::string Of(const char* what, int32_t i, int32_t n) {
    return std::string(what) + " " + std::to_string(i + 1) + " of " + std::to_string(n);
}

// A count of entries: refused when negative. A count too large for the
// file ends in a truncation at the first entry missing, which names it.
bool Count(Reader& r, const char* what, int32_t* n) {
    // The place is set before the read, so a truncated count is reported as that count.
    r.Place(std::string(what) + " count");
    if (!r.I32(n)) return false;
    if (*n < 0) return r.Fail(std::string(what) + " count " + std::to_string(*n));
    return true;
}

} // namespace

// Lowest byte first, matching GetU32: 513 goes out as 01 02 00 00.
Writer& Writer::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

// The length counts the closing NUL: "ab" goes out as 03 00 00 00 'a' 'b' 00, while an empty
// string is a bare length of 0.
Writer& Writer::Str(std::string_view s) {
    if (s.empty()) return U32(0);
    U32(static_cast<uint32_t>(s.size() + 1));
    b_.append(s);
    b_.push_back('\0');
    return *this;
}

// An empty string still gets length 1 and a lone NUL, so Reader::Str with needLength set accepts
// it.
Writer& Writer::StrNonEmpty(std::string_view s) {
    if (!s.empty()) return Str(s);
    U32(1);
    b_.push_back('\0');
    return *this;
}

// Starts from zlib's initial CRC value and carries it across pieces of at most 2^30 bytes, so the
// result is the same as a single pass over the bytes.
uint32_t Crc32(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a 32-bit length; feed larger inputs in pieces.
    while (!bytes.empty()) {
        const size_t n = bytes.size() > (1u << 30) ? (1u << 30) : bytes.size();
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
        bytes.remove_prefix(n);
    }
    return static_cast<uint32_t>(crc);
}

// The length and CRC cover only the bytes before the trailer, which is the span SplitLayout later
// cuts out and checks.
void AppendTrailer(std::string* bytes) {
    const uint32_t len = static_cast<uint32_t>(bytes->size());
    const uint32_t crc = Crc32(*bytes);
    Writer w;
    w.U32(len).U32(crc);
    bytes->append(kMagic, 4);
    bytes->append(w.bytes());
}

// A file that is too short for a trailer, or that does not end in one, is accepted whole as its
// layout. When a trailer is present, its length must equal the bytes before it exactly, and only
// then is the CRC compared.
bool SplitLayout(std::string_view file, std::string_view* layout, std::string* reason) {
    *layout = file;
    if (file.size() < kTrailerSize || std::memcmp(file.data() + file.size() - kTrailerSize, kMagic, 4) != 0)
        return true;
    const char* t = file.data() + file.size() - kTrailerSize;
    const uint32_t len = GetU32(t + 4);
    const uint32_t crc = GetU32(t + 8);
    if (len != file.size() - kTrailerSize) {
        *reason = "trailer gives " + std::to_string(len) + " bytes, the file holds " +
                  std::to_string(file.size() - kTrailerSize);
        return false;
    }
    *layout = file.substr(0, len);
    if (Crc32(*layout) != crc) {
        *reason = "checksum mismatch";
        return false;
    }
    return true;
}

// Only the first failure is kept, so later reads that fail because of it do not overwrite the real
// cause.
bool Reader::Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
}

// Once the reader has failed, every further read returns false without moving, which lets callers
// chain reads and check once.
bool Reader::U32(uint32_t* v) {
    if (!ok()) return false;
    if (left() < 4) return Truncated();
    *v = GetU32(b_.data() + pos_);
    pos_ += 4;
    return true;
}

// Reinterprets the bits, so 0xFFFFFFFF becomes -1, which the pool-index checks allow.
bool Reader::I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
}

bool Reader::Skip(size_t n) {
    if (!ok()) return false;
    if (left() < n) return Truncated();
    pos_ += n;
    return true;
}

// With needLength set, a zero length is refused; otherwise it reads as an empty string. A null v
// skips the text.
bool Reader::Str(std::string* v, bool needLength) {
    uint32_t len = 0;
    if (!U32(&len)) return false;
    if (len == 0) {
        if (needLength) return Fail("empty string in " + place_);
        if (v) v->clear();
        return true;
    }
    // The size bound is checked before the space left, so a huge length is reported as such
    // instead of as a truncation.
    if (len > kMaxString) return Fail("string of " + std::to_string(len) + " bytes in " + place_);
    if (left() < len) return Truncated();
    if (b_[pos_ + len - 1] != '\0') return Fail("string without its NUL in " + place_);
    // The text ends at its first NUL, as the game's reader copies it.
    if (v) v->assign(b_.data() + pos_, strnlen(b_.data() + pos_, len - 1));
    pos_ += len;
    return true;
}

// Walks a record as three strings, 156 fixed bytes, 4-byte skills, flags of 8 bytes plus a string,
// the cursor item and slot indexes, then items. Where it stops is the record's size.
bool CheckRecord(Reader& r) {
    static const char* const kNames[] = {"the record's name", "the record's picture name", "the record's sprite part name"};
    for (const char* name : kNames) {
        r.Place(name);
        if (!r.Str(nullptr, false)) return false;
    }
    r.Place("the record's fixed fields");
    if (!r.Skip(156)) return false;

    int32_t n = 0;
    if (!Count(r, "skill", &n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        r.Place(Of("skill", i, n));
        if (!r.Skip(4)) return false;
    }
    if (!Count(r, "flag", &n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        r.Place(Of("flag", i, n));
        if (!r.Skip(8) || !r.Str(nullptr, false)) return false;
    }
    int32_t slot = 0;
    // Index -1 stands for the cursor item and is followed by kRecordSlots slots. Each slot value
    // must lie in -1..kPoolSize-1.
    for (int32_t i = -1; i < kRecordSlots; ++i) {
        r.Place(i < 0 ? std::string("the cursor item") : Of("slot", i, kRecordSlots));
        if (!r.I32(&slot)) return false;
        if (slot < -1 || slot >= kPoolSize) return r.Fail("pool index " + std::to_string(slot) + " in " +
                                                          (i < 0 ? std::string("the cursor item") : Of("slot", i, kRecordSlots)));
    }
    if (!Count(r, "item", &n)) return false;
    // Marks each pool index taken by an item, so two items sharing one index refuse the file.
    std::vector<bool> used(kPoolSize, false);
    for (int32_t i = 0; i < n; ++i) {
        r.Place(Of("item", i, n));
        int32_t id = 0, count = 0, index = 0;
        if (!r.I32(&id) || !r.I32(&count) || !r.I32(&index)) return false;
        if (index < 0 || index >= kPoolSize) return r.Fail("pool index " + std::to_string(index) + " in " + Of("item", i, n));
        if (used[static_cast<size_t>(index)])
            return r.Fail("pool index " + std::to_string(index) + " repeated in " + Of("item", i, n));
        used[static_cast<size_t>(index)] = true;
        if (!r.Skip(16) || !r.Str(nullptr, false)) return false;
    }
    return true;
}

// Reads kHudGroups lists of 4-byte entries, four skill values and the hotkeys. It is called only
// when bytes remain after the record.
bool CheckHudBlock(Reader& r) {
    // The head-up display takes at most 256 entries a list, a selected slot
    // of -1..11 and hotkey kinds 0 and 1: a block past those is refused here,
    // before the running game changes, with the field named.
    constexpr int32_t kMaxHudCount = 256;
    int32_t n = 0;
    for (int g = 0; g < kHudGroups; ++g) {
        const std::string group = "HUD skill group " + std::to_string(g);
        if (!Count(r, group.c_str(), &n)) return false;
        if (n > kMaxHudCount) return r.Fail(group + " count " + std::to_string(n) + " above 256");
        r.Place(group);
        // With n capped at 256, n*4 is at most 1024, so the skip cannot overflow.
        if (!r.Skip(static_cast<size_t>(n) * 4)) return false;
    }
    r.Place("the HUD skills");
    int32_t left = 0, right = 0, selected = 0, previous = 0;
    // Only the selected slot is range-checked; the other three values pass as read.
    if (!r.I32(&left) || !r.I32(&right) || !r.I32(&selected) || !r.I32(&previous)) return false;
    if (selected < -1 || selected > 11)
        return r.Fail("HUD selected slot " + std::to_string(selected) + " outside -1..11");
    if (!Count(r, "HUD hotkey", &n)) return false;
    if (n > kMaxHudCount) return r.Fail("HUD hotkey count " + std::to_string(n) + " above 256");
    r.Place("the HUD hotkeys");
    for (int32_t i = 0; i < n; ++i) {
        int32_t skill = 0, key = 0, kind = 0;
        if (!r.I32(&skill) || !r.I32(&key) || !r.I32(&kind)) return false;
        if (kind != 0 && kind != 1)
            return r.Fail("HUD hotkey " + std::to_string(i) + " kind " + std::to_string(kind) + " is not 0 or 1");
    }
    return true;
}

} // namespace savefmt
