#include "print/print_data_text.h"

#include "core/escaped_text.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vx::print {

namespace {

constexpr std::uint8_t kNotHex = 0xFF;

constexpr std::array<std::uint8_t, 256> makeHexTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table)
        v = kNotHex;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return table;
}
constexpr auto kHex = makeHexTable();

// Pairs of hex digits into bytes; false (out half-written) when a character is not a hex digit.
bool decodePlainHex(std::string_view raw, std::string& out) {
    out.resize(raw.size() / 2);
    const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
    bool ascii = true;
    for (size_t i = 0, o = 0; i < raw.size(); i += 2, ++o) {
        const std::uint8_t hi = kHex[in[i]], lo = kHex[in[i + 1]];
        if ((hi | lo) & 0xF0) return false;
        const auto byte = static_cast<unsigned char>(hi << 4 | lo);
        ascii = ascii && byte < 0x80;
        out[o] = static_cast<char>(byte);
    }
    // Invalid UTF-8 decodes to empty text.
    if (!ascii && !platform::isValidUtf8(out)) out.clear();
    return true;
}

// Writes a code point as UTF-8 at `o`; returns the position after it.
char* putUtf8(char* o, char32_t cp) {
    if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<char>(0xE0 | (cp >> 12));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<char>(0xF0 | (cp >> 18));
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return o;
}

// "\u" escapes after a plain prefix. Each escape's digits run to the next "\u" or the end and are
// one hexadecimal number of at most 32 bits, whose low 16 bits are a UTF-16 unit; surrogate pairs
// join, a lone surrogate becomes "?". False (out half-written) for anything else, which the general
// decoder then reports.
bool decodeUnicodeEscapes(std::string_view raw, size_t first, std::string& out) {
    // An escape takes at least three characters and gives at most three bytes (a pair: four for
    // at least six), so the text never grows.
    out.resize(raw.size());
    char* const begin = out.data();
    char* o = std::copy_n(raw.data(), first, begin);
    char16_t pendingHigh = 0;
    size_t p = first;
    while (p < raw.size()) {
        p += 2; // "\u"
        const size_t start = p;
        std::uint64_t value = 0;
        while (p < raw.size() && !(raw[p] == '\\' && p + 1 < raw.size() && raw[p + 1] == 'u')) {
            const std::uint8_t digit = kHex[static_cast<unsigned char>(raw[p])];
            if (digit == kNotHex) return false;
            value = value << 4 | digit;
            if (value > 0xFFFFFFFFu) return false;
            ++p;
        }
        if (p == start) return false;
        const auto unit = static_cast<char16_t>(value & 0xFFFF);
        if (pendingHigh) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                o = putUtf8(o, 0x10000 + ((char32_t(pendingHigh) - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
                continue;
            }
            *o++ = '?';
            pendingHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            pendingHigh = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            *o++ = '?';
        else
            o = putUtf8(o, unit);
    }
    if (pendingHigh) *o++ = '?';
    out.resize(static_cast<size_t>(o - begin));
    return true;
}

} // namespace

void DecodePayloadText(std::string_view raw, std::string& out) {
    const size_t escape = raw.find("\\u");
    if (escape == std::string_view::npos) {
        if (raw.size() % 2 == 0 && decodePlainHex(raw, out)) return;
    } else if (decodeUnicodeEscapes(raw, escape, out)) {
        return;
    }
    out = DecodeEscapedText(raw);
}

} // namespace vx::print
