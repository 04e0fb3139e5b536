#pragma once
#include <cstddef>

namespace vx::detail {

// Decodes whole 32-character blocks of plain alphabet characters with AVX2; stops before the first
// block that holds anything else. Returns the number of input characters consumed (a multiple of
// 32); writes 24 bytes per block and may touch 8 bytes beyond them. Needs an AVX2 processor.
size_t decodeBase64BlocksAvx2(const unsigned char* in, size_t n, unsigned char* out);

bool cpuHasAvx2();

} // namespace vx::detail
