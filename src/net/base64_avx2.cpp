// Vectorised Base64 decoding after the published nibble-lookup technique: validate 32 characters
// with two table lookups, map them to 6-bit values with a third, then pack with multiply-adds.
#include "net/base64_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vx::detail {

#if !defined(__x86_64__)
bool cpuHasAvx2() { return false; }
size_t decodeBase64BlocksAvx2(const unsigned char*, size_t, unsigned char*) { return 0; }
#else
bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) size_t decodeBase64BlocksAvx2(const unsigned char* in, size_t n,
                                                                unsigned char* out) {
    const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                           0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                           0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                             -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibbleMask = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i mergeBytes = _mm256_set1_epi32(0x01400140);
    const __m256i mergeWords = _mm256_set1_epi32(0x00011000);
    const __m256i packLanes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5,
                                               4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i packHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);

    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibbleMask);
        const __m256i lo = _mm256_and_si256(chars, nibbleMask);
        const __m256i invalid = _mm256_and_si256(_mm256_shuffle_epi8(lutLo, lo), _mm256_shuffle_epi8(lutHi, hi));
        if (!_mm256_testz_si256(invalid, invalid)) break;
        const __m256i roll = _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(_mm256_cmpeq_epi8(chars, slash), hi));
        const __m256i values = _mm256_add_epi8(chars, roll);
        const __m256i words = _mm256_madd_epi16(_mm256_maddubs_epi16(values, mergeBytes), mergeWords);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, packLanes), packHalves);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
        out += 24;
    }
    return i;
}
#endif

} // namespace vx::detail
