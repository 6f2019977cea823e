#pragma once
// Large zeroed blocks: surface pixels, object handle tables. Each is a
// fresh allocation unless the process asked to keep freed blocks: one that
// makes and frees the same big blocks over and over (a fuzz target starting
// a game per input) then gets them back without the allocator mapping,
// faulting in and unmapping the pages every time. A kept block is zeroed
// before it is handed out again, so its new owner sees what a fresh
// allocation gives whatever the block held before. Under AddressSanitizer a
// kept block is poisoned, so a stale access to it still reports.
#include <cstddef>
#include <cstdint>

namespace plat {

// A zeroed block of `bytes` (at least 1); FreeBlock gives it back with the
// same size.
uint8_t* NewZeroedBlock(size_t bytes);
void FreeBlock(uint8_t* block, size_t bytes);

// Freed blocks of at least kKeptBlockMin bytes are kept, oldest handed out
// first, up to `maxBytes` in all (0, the default: none kept; lowering the
// limit frees what no longer fits).
constexpr size_t kKeptBlockMin = 64 * 1024;
void KeepFreedBlocks(size_t maxBytes);
// Bytes kept now.
size_t KeptBlockBytes();

} // namespace plat
