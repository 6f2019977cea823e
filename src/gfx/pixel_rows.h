#pragma once
// What the reference and the fast kernels share below their own loops.
// Pixels may sit at any byte address (library frames are not aligned), so
// every 16- and 32-bit access goes through these unaligned aliases. The keyed
// row is the reference's loop and the fast kernels' tail after their vector
// part, so both leave the same bytes by construction.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixrow {

typedef uint16_t U16 __attribute__((aligned(1), may_alias));
typedef uint32_t U32 __attribute__((aligned(1), may_alias));

inline uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }
inline const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
inline U16* Px(uint8_t* p) { return reinterpret_cast<U16*>(p); }
inline const U16* Px(const uint8_t* p) { return reinterpret_cast<const U16*>(p); }

// A key above 0xFFFF matches no 16-bit pixel: the keyed copy is then a plain
// copy of h rows of w pixels, done here (true); false leaves it to the caller.
inline bool CopyUnkeyed(uint8_t* d, const uint8_t* s, int32_t w, int32_t h, int32_t dstPitch, int32_t srcPitch,
                        uint32_t key) {
    if (key <= 0xFFFF) return false;
    for (int32_t y = 0; y < h; ++y, d += dstPitch, s += srcPitch) std::memmove(d, s, static_cast<size_t>(w) * 2);
    return true;
}

// Pixels [x, w) of one row: d = s where s != k. Written as a select so the
// compiler can vectorise it; a keyed pixel is stored back unchanged.
inline void KeyedRow(uint8_t* d, const uint8_t* s, int32_t x, int32_t w, uint16_t k) {
    U16* dp = Px(d);
    const U16* sp = Px(s);
    for (; x < w; ++x) {
        const uint16_t v = sp[x], under = dp[x];
        dp[x] = v != k ? v : under;
    }
}

} // namespace pixrow
