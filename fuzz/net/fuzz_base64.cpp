// Base64 decoding never fails, agrees with re-encoding for clean input, and the scrambler is symmetric
// and matches its byte-by-byte rule for a key of any length (the first two bytes pick the length).
#include "net/mime64.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string bytes = vx::Base64Decode2(text);
    if (bytes.size() > size) std::abort();
    if (vx::Base64Decode2(vx::Base64Encode2(text)) != text) std::abort();
    if (vx::MimeDecode(vx::MimeEncode(text)) != text) std::abort();

    // Key lengths from 2 to 10,001 reach both sides of the scrambler's 4,096-byte pattern.
    const size_t keyLength = size >= 2 ? 2 + (data[0] | (data[1] << 8)) % 10000 : 32;
    std::string key(keyLength, '\0');
    for (size_t i = 0; i < keyLength; ++i)
        key[i] = static_cast<char>(size > 2 ? data[2 + i % (size - 2)] + i / (size - 2) : 'A' + i % 26);
    std::string scrambled = text;
    vx::SetEncrypt(scrambled, key);
    for (size_t i = 0; i < size; ++i)
        if (scrambled[i] != static_cast<char>(text[i] ^ key[i % (keyLength - 1)])) std::abort();
    vx::SetEncrypt(scrambled, key);
    if (scrambled != text) std::abort();
    return 0;
}
