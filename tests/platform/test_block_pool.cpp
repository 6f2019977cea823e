// Kept big blocks: handed out again only zeroed, oldest first, by exact
// size, within the limits; none kept unless asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/block_pool.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VT_TEST_ASAN 1
#endif
#ifdef VT_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kBig = plat::kKeptBlockMin * 2;

// Keeps freed blocks for one test and drops them after it.
class KeepBlocks {
public:
    explicit KeepBlocks(size_t maxBytes) { plat::KeepFreedBlocks(maxBytes); }
    ~KeepBlocks() { plat::KeepFreedBlocks(0); }
    KeepBlocks(const KeepBlocks&) = delete;
    KeepBlocks& operator=(const KeepBlocks&) = delete;
};

uint8_t* Dirty(size_t bytes) {
    uint8_t* b = plat::NewZeroedBlock(bytes);
    std::memset(b, 0xA5, bytes);
    return b;
}

bool AllZero(const uint8_t* b, size_t bytes) { return std::all_of(b, b + bytes, [](uint8_t v) { return v == 0; }); }

TEST(BlockPool, NothingKeptUnlessAskedFor) {
    uint8_t* a = plat::NewZeroedBlock(kBig);
    EXPECT_TRUE(AllZero(a, kBig));
    plat::FreeBlock(a, kBig);
    EXPECT_EQ(plat::KeptBlockBytes(), 0u);
}

TEST(BlockPool, AKeptBlockComesBackZeroedOldestFirstAndBySize) {
    KeepBlocks keep(8 * kBig);
    uint8_t* a = Dirty(kBig);
    uint8_t* b = Dirty(kBig);
    uint8_t* other = Dirty(kBig + 2);
    plat::FreeBlock(a, kBig);
    plat::FreeBlock(b, kBig);
    plat::FreeBlock(other, kBig + 2);
    EXPECT_EQ(plat::KeptBlockBytes(), 3 * kBig + 2);
#ifdef VT_TEST_ASAN
    // A stale access to a kept block still reports.
    EXPECT_TRUE(__asan_address_is_poisoned(a + kBig / 2));
#endif
    uint8_t* first = plat::NewZeroedBlock(kBig);
    uint8_t* second = plat::NewZeroedBlock(kBig);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    EXPECT_TRUE(AllZero(first, kBig));
    EXPECT_TRUE(AllZero(second, kBig));
    EXPECT_EQ(plat::KeptBlockBytes(), kBig + 2);
    // No block of this size is kept: a new one.
    uint8_t* third = plat::NewZeroedBlock(kBig);
    EXPECT_TRUE(AllZero(third, kBig));
    uint8_t* again = plat::NewZeroedBlock(kBig + 2);
    EXPECT_EQ(again, other);
    EXPECT_TRUE(AllZero(again, kBig + 2));
    for (uint8_t* p : {first, second, third}) plat::FreeBlock(p, kBig);
    plat::FreeBlock(again, kBig + 2);
}

TEST(BlockPool, SmallBlocksAndBlocksPastTheLimitAreFreed) {
    KeepBlocks keep(2 * kBig);
    uint8_t* small = Dirty(plat::kKeptBlockMin - 1);
    plat::FreeBlock(small, plat::kKeptBlockMin - 1);
    EXPECT_EQ(plat::KeptBlockBytes(), 0u);
    uint8_t* huge = Dirty(3 * kBig);
    plat::FreeBlock(huge, 3 * kBig);
    EXPECT_EQ(plat::KeptBlockBytes(), 0u);
    // A third block pushes out the oldest.
    uint8_t* a = Dirty(kBig);
    uint8_t* b = Dirty(kBig);
    uint8_t* c = Dirty(kBig);
    plat::FreeBlock(a, kBig);
    plat::FreeBlock(b, kBig);
    plat::FreeBlock(c, kBig);
    EXPECT_EQ(plat::KeptBlockBytes(), 2 * kBig);
    EXPECT_EQ(plat::NewZeroedBlock(kBig), b);
    plat::FreeBlock(b, kBig);
    // A lower limit frees what no longer fits.
    plat::KeepFreedBlocks(kBig);
    EXPECT_EQ(plat::KeptBlockBytes(), kBig);
    plat::KeepFreedBlocks(0);
    EXPECT_EQ(plat::KeptBlockBytes(), 0u);
}

} // namespace
