/*
 * Turns a HudBlock into the little-endian bytes laid out in hud_block.h and back again. The writer
 * appends every field in that fixed order with PutU32 and PutI32. The byte reader walks the same
 * order through a ByteReader, which refuses any read that would run past the end. Each count
 * passes through Count before its records are read, so the record reads that follow are never
 * short. The stream reader reads the rest of the file, parses it as bytes, then seeks back to just
 * past the block.
 */
#include "ui/hud/hud_block.h"

namespace {

// Reads little-endian values from a string it only refers to, so the string must outlive the
// reader; the position moves only when a read succeeds.
class ByteReader {
public:
    explicit ByteReader(const std::string& b) : b_(b) {}
    // Cannot go below zero: every read checks left() before it moves pos_.
    size_t left() const { return b_.size() - pos_; }
    size_t pos() const { return pos_; }
    bool U32(uint32_t* v) {
        if (left() < 4) return false;
        // The first byte is the lowest: the bytes 02 01 00 00 read as 258.
        const auto* p = reinterpret_cast<const uint8_t*>(b_.data() + pos_);
        *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
             static_cast<uint32_t>(p[3]) << 24;
        pos_ += 4;
        return true;
    }
    bool I32(int32_t* v) {
        uint32_t u = 0;
        if (!U32(&u)) return false;
        *v = static_cast<int32_t>(u);
        return true;
    }

private:
    const std::string& b_;
    size_t pos_ = 0;
};

void PutU32(std::string& out, uint32_t v) {
    // Lowest byte first, so 258 is written as 02 01 00 00, the order U32 reads.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

// A count: at most 256 and its records within the bytes left.
bool Count(ByteReader& r, const std::string& field, size_t recordSize, uint32_t* n, std::string* reason) {
    // Each refusal sets the reason and then yields false through the comma operator.
    if (!r.U32(n)) return *reason = field + ": truncated", false;
    if (*n > kHudBlockMaxCount) return *reason = field + ": count " + std::to_string(*n) + " above 256", false;
    // The product cannot overflow: n is at most 256 and records are 4 or 12 bytes. Example: 3
    // hotkeys need 36 bytes left.
    if (static_cast<size_t>(*n) * recordSize > r.left())
        return *reason = field + ": count " + std::to_string(*n) + " runs past the end of the file", false;
    return true;
}

} // namespace

// The field order here must match ReadHudBlock exactly. Even an empty block is 36 bytes: four zero
// counts, four skills and the hotkey count.
std::string WriteHudBlock(const HudBlock& block) {
    std::string out;
    for (const auto& g : block.groups) {
        PutU32(out, static_cast<uint32_t>(g.size()));
        for (int32_t id : g) PutI32(out, id);
    }
    PutI32(out, block.left);
    PutI32(out, block.right);
    PutI32(out, block.selected);
    PutI32(out, block.prevRight);
    PutU32(out, static_cast<uint32_t>(block.hotkeys.size()));
    for (const HudHotkey& h : block.hotkeys) {
        PutI32(out, h.skill);
        PutI32(out, h.key);
        PutI32(out, h.kind);
    }
    return out;
}

int WriteHudBlock(const HudBlock& block, FILE* file) {
    if (!file) return 0;
    const std::string bytes = WriteHudBlock(block);
    // 1 only when fwrite took every byte.
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 1 : 0;
}

bool ReadHudBlock(const std::string& bytes, HudBlock* out, std::string* reason, size_t* used) {
    std::string why;
    // A local fallback, so every refusal below can set *reason without testing for null.
    if (!reason) reason = &why;
    ByteReader r(bytes);
    // Parsed into a local, so *out changes only when the whole block passes.
    HudBlock b;
    for (int g = 0; g < kHudGroupCount; ++g) {
        const std::string field = "HUD skill group " + std::to_string(g);
        uint32_t n = 0;
        if (!Count(r, field, 4, &n, reason)) return false;
        b.groups[g].resize(n);
        // The read result is not checked because Count has already confirmed n * 4 bytes are left.
        for (uint32_t i = 0; i < n; ++i) r.I32(&b.groups[g][i]);
    }
    if (!r.I32(&b.left) || !r.I32(&b.right) || !r.I32(&b.selected) || !r.I32(&b.prevRight))
        return *reason = "HUD skills: truncated", false;
    // -1 means no slot is selected; 0..11 are the twelve shortcut slots.
    if (b.selected < -1 || b.selected > 11)
        return *reason = "HUD selected slot: " + std::to_string(b.selected) + " outside -1..11", false;
    uint32_t h = 0;
    if (!Count(r, "HUD hotkeys", 12, &h, reason)) return false;
    b.hotkeys.resize(h);
    for (uint32_t i = 0; i < h; ++i) {
        HudHotkey& k = b.hotkeys[i];
        r.I32(&k.skill);
        r.I32(&k.key);
        r.I32(&k.kind);
        if (k.kind != 0 && k.kind != 1)
            return *reason = "HUD hotkey " + std::to_string(i) + ": kind " + std::to_string(k.kind) + " is not 0 or 1",
                   false;
    }
    // Bytes after the block are left alone; `used` tells the caller where the block ends.
    if (used) *used = r.pos();
    *out = std::move(b);
    return true;
}

bool ReadHudBlock(FILE* file, HudBlock* out, std::string* reason) {
    std::string why;
    if (!reason) reason = &why;
    if (!file) return *reason = "HUD block: no file", false;
    // The rest of the file bounds every count.
    const long start = std::ftell(file);
    std::string bytes;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) bytes.append(buf, n);
    size_t used = 0;
    if (!ReadHudBlock(bytes, out, reason, &used)) return false;
    // Leave the stream just after the block, as a field-by-field read would.
    if (start >= 0) std::fseek(file, start + static_cast<long>(used), SEEK_SET);
    return true;
}
