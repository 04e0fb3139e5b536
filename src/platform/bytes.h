#pragma once
// Equality of short byte runs (names, cell texts) without a library call each time: the readers
// compare one or two per value of a long document.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx::platform {

inline bool sameBytes(const char* a, const char* b, std::size_t n) {
    while (n >= 8) {
        std::uint64_t u, v;
        std::memcpy(&u, a, 8);
        std::memcpy(&v, b, 8);
        if (u != v) return false;
        a += 8, b += 8, n -= 8;
    }
    while (n > 0) {
        if (*a != *b) return false;
        ++a, ++b, --n;
    }
    return true;
}

} // namespace vx::platform
