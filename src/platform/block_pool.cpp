#include "platform/block_pool.h"

#include <cstring>
#include <mutex>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace plat {

namespace {

struct KeptBlock {
    uint8_t* block;
    size_t bytes;
};

// At most this many blocks are kept: the list never grows past the room
// reserved for it, so keeping and handing out allocate nothing (a fuzz
// target counts an input's allocations against its frees).
constexpr size_t kMaxKeptBlocks = 64;

struct BlockPool {
    BlockPool() { kept.reserve(kMaxKeptBlocks + 1); }
    std::mutex lock;
    std::vector<KeptBlock> kept;  // oldest first
    size_t keptBytes = 0;
    size_t maxBytes = 0;

    // Drops the oldest blocks until the kept bytes and count fit.
    void Trim() {
        while ((keptBytes > maxBytes || kept.size() > kMaxKeptBlocks) && !kept.empty()) {
            const KeptBlock k = kept.front();
            kept.erase(kept.begin());
            keptBytes -= k.bytes;
            ASAN_UNPOISON_MEMORY_REGION(k.block, k.bytes);
            delete[] k.block;
        }
    }
};

BlockPool& Pool() {
    static BlockPool* s_pool = new BlockPool;  // outlives every static that frees a block at exit
    return *s_pool;
}

} // namespace

uint8_t* NewZeroedBlock(size_t bytes) {
    if (bytes == 0) bytes = 1;
    BlockPool& pool = Pool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it) {
            if (it->bytes != bytes) continue;
            uint8_t* block = it->block;
            pool.kept.erase(it);
            pool.keptBytes -= bytes;
            ASAN_UNPOISON_MEMORY_REGION(block, bytes);
            std::memset(block, 0, bytes);
            return block;
        }
    }
    return new uint8_t[bytes]();
}

void FreeBlock(uint8_t* block, size_t bytes) {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    BlockPool& pool = Pool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (bytes >= kKeptBlockMin && bytes <= pool.maxBytes) {
            ASAN_POISON_MEMORY_REGION(block, bytes);
            pool.kept.push_back({block, bytes});
            pool.keptBytes += bytes;
            pool.Trim();
            return;
        }
    }
    delete[] block;
}

void KeepFreedBlocks(size_t maxBytes) {
    BlockPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.maxBytes = maxBytes;
    pool.Trim();
}

size_t KeptBlockBytes() {
    BlockPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.keptBytes;
}

} // namespace plat
