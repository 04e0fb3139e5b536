#pragma once
// UTF-8: the one decoder that measuring and drawing text share (so the PDF advances exactly as
// layout measured, malformed bytes included), and the one encoder.
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::platform {

struct Utf8Char {
    char32_t cp;
    std::size_t length; // bytes taken
};

// The character at byte `i` (< s.size()). A byte that does not start a well-formed sequence (a
// stray continuation, a lead byte whose sequence is cut short or broken, a value beyond Unicode)
// decodes as U+FFFD one byte long, so any text can be measured and drawn alike.
inline Utf8Char decodeUtf8At(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return {c, 1};
    const std::size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return {0xFFFD, 1};
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {0xFFFD, 1};
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp > 0x10FFFF) return {0xFFFD, 1};
    return {cp, len};
}

// Writes `codePoint` as UTF-8 at `out` (room for 4 bytes); returns the position after it.
inline char* putUtf8(char* out, char32_t codePoint) {
    const char32_t cp = codePoint;
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

void appendUtf8(std::string& out, char32_t codePoint);
bool isValidUtf8(std::string_view bytes);

} // namespace vx::platform
