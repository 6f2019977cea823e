#pragma once
// The HUD block of a save slot file: four skill groups (u32 count, then
// the i32 skill ids), the left skill, the right skill, the selected
// shortcut slot, the previous right skill, then the hotkey records (u32
// count, then i32 skill, key and kind each). Little-endian throughout.
//
// The reader checks everything before it hands anything back: a count
// above 256 or past the end of the file, a selected slot outside -1..11 or
// a hotkey kind other than 0 or 1 refuses the whole block, with the field
// named, so a damaged save never leaves the HUD half-loaded.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kHudGroupCount = 4;
constexpr uint32_t kHudBlockMaxCount = 256;

struct HudHotkey {
    int32_t skill = -1;
    int32_t key = 0;
    int32_t kind = 0;  // 1 sets the left skill, 0 the right
    bool operator==(const HudHotkey&) const = default;
};

struct HudBlock {
    std::vector<int32_t> groups[kHudGroupCount];
    int32_t left = -1;
    int32_t right = -1;
    int32_t selected = -1;
    int32_t prevRight = -1;
    std::vector<HudHotkey> hotkeys;
    bool operator==(const HudBlock&) const = default;
};

// The block's bytes.
std::string WriteHudBlock(const HudBlock& block);
// 1 when the whole block was written.
int WriteHudBlock(const HudBlock& block, FILE* file);
// Reads one block from the stream's position. False with the reason (the
// field and what is wrong); the stream position is then unspecified.
bool ReadHudBlock(FILE* file, HudBlock* out, std::string* reason);
// The same over bytes; `used` takes the block's length.
bool ReadHudBlock(const std::string& bytes, HudBlock* out, std::string* reason, size_t* used = nullptr);
