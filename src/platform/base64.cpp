/*
 * Converts bytes to standard Base64 and back. The encoder writes whole four-character groups and
 * pads the last one. The decoder feeds six bits per character into a small bit buffer and emits a
 * byte whenever eight are ready.
 */
#include "platform/base64.h"

#include <cstdint>

namespace vx::platform {

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // The output size is fixed up front: 5 bytes give (5+2)/3*4 = 8 characters.
    out.resize((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        o[0] = kBase64Alphabet[v >> 18];
        o[1] = kBase64Alphabet[(v >> 12) & 63];
        o[2] = kBase64Alphabet[(v >> 6) & 63];
        o[3] = kBase64Alphabet[v & 63];
        o += 4;
    }
    size_t rest = bytes.size() - i;
    // One leftover byte yields two characters and "=="; two leftover bytes yield three characters
    // and "=".
    if (rest == 1) {
        std::uint32_t v = in[i] << 16;
        o[0] = kBase64Alphabet[v >> 18];
        o[1] = kBase64Alphabet[(v >> 12) & 63];
        o[2] = o[3] = '=';
    } else if (rest == 2) {
        std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        o[0] = kBase64Alphabet[v >> 18];
        o[1] = kBase64Alphabet[(v >> 12) & 63];
        o[2] = kBase64Alphabet[(v >> 6) & 63];
        o[3] = '=';
    }
    return out;
}

std::optional<std::string> base64DecodeStrict(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding) return std::nullopt; // data after padding
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) return std::nullopt;
        // Only the bits below `bits` are read, so older bits shifted out of buffer do not matter.
        // For "TQ==", the values 19 and 16 give 12 bits, which make one byte 0x4D, and the 4
        // leftover bits are dropped.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    // "=" is only counted during the loop; more than two fail here.
    if (padding > 2) return std::nullopt;
    return out;
}

} // namespace vx::platform
