#include "print/print_data_text.h"

#include "core/escaped_text.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Sixteen hex digits into eight bytes; false when one of them is not a hex digit.
bool decodeHex16(const unsigned char* in, char* out, bool& ascii) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // Digits: c - '0' <= 9. Letters: (c | 0x20) - 'a' <= 5. Unsigned "<=" as min(x, limit) == x.
    const __m128i digit = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(text, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF) return false;
    const __m128i nibbles = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                         _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // Each 16-bit lane holds (high nibble, low nibble) in memory order.
    const __m128i high = _mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4);
    const __m128i low = _mm_srli_epi16(nibbles, 8);
    const __m128i bytes = _mm_packus_epi16(_mm_or_si128(high, low), _mm_setzero_si128());
    ascii = ascii && (_mm_movemask_epi8(bytes) & 0xFF) == 0;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    return true;
}
#endif

#if defined(__SSE2__)
// Two escapes of four digits, followed by a third escape, at `in` (16 readable bytes):
// "\uXXXX\uXXXX\u". False when the bytes are anything else.
bool twoEscapes(const char* in, char16_t& first, char16_t& second) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i pattern = _mm_setr_epi8('\\', 'u', 0, 0, 0, 0, '\\', 'u', 0, 0, 0, 0, '\\', 'u', 0, 0);
    constexpr int kMarks = 0x30C3;  // bytes 0, 1, 6, 7, 12, 13
    constexpr int kDigits = 0x0F3C; // bytes 2 to 5 and 8 to 11
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(text, pattern)) & kMarks) != kMarks) return false;
    const __m128i digit = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(text, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    if ((_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) & kDigits) != kDigits) return false;
    const __m128i nibbles = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                         _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    const __m128i high = _mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4);
    const __m128i low = _mm_srli_epi16(nibbles, 8);
    // Byte k holds the digits 2k and 2k + 1: bytes 1, 2 are the first unit, 4, 5 the second.
    const auto bytes = static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(_mm_packus_epi16(_mm_or_si128(high, low), _mm_setzero_si128())));
    first = static_cast<char16_t>((bytes >> 8 & 0xFF) << 8 | (bytes >> 16 & 0xFF));
    second = static_cast<char16_t>((bytes >> 32 & 0xFF) << 8 | (bytes >> 40 & 0xFF));
    return true;
}
#endif

bool isSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Pairs of hex digits into bytes; false (out half-written) when a character is not a hex digit.
bool decodePlainHex(std::string_view raw, std::string& out) {
    out.resize(raw.size() / 2);
    const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
    bool ascii = true;
    size_t i = 0, o = 0;
#if defined(__SSE2__)
    for (; i + 16 <= raw.size(); i += 16, o += 8)
        if (!decodeHex16(in + i, out.data() + o, ascii)) return false;
#endif
    // Through a local pointer: a char store could otherwise change `out` itself, which would then
    // be read again for every byte.
    char* const dst = out.data();
    unsigned seen = 0; // every byte ORed: its top bit tells whether all are ASCII
    for (; i < raw.size(); i += 2, ++o) {
        const std::uint8_t hi = kHex[in[i]], lo = kHex[in[i + 1]];
        if ((hi | lo) & 0xF0) return false;
        const auto byte = static_cast<unsigned char>(hi << 4 | lo);
        seen |= byte;
        dst[o] = static_cast<char>(byte);
    }
    ascii = ascii && seen < 0x80;
    // Invalid UTF-8 decodes to empty text.
    if (!ascii && !platform::isValidUtf8(out)) out.clear();
    return true;
}

using platform::putUtf8;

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
#if defined(__SSE2__)
        char16_t first, second;
        if (!pendingHigh && p + 16 <= raw.size() && twoEscapes(raw.data() + p, first, second) &&
            !isSurrogate(first) && !isSurrogate(second)) {
            o = putUtf8(o, first);
            o = putUtf8(o, second);
            p += 12;
            continue;
        }
#endif
        p += 2; // "\u"
        // The usual escape: four digits, then the next escape or the end.
        if (p + 4 == raw.size() || (p + 6 <= raw.size() && raw[p + 4] == '\\' && raw[p + 5] == 'u')) {
            const auto* d = reinterpret_cast<const unsigned char*>(raw.data() + p);
            const std::uint8_t a = kHex[d[0]], b = kHex[d[1]], c = kHex[d[2]], e = kHex[d[3]];
            const auto unit = static_cast<char16_t>(a << 12 | b << 8 | c << 4 | e);
            // Surrogates take the general steps below.
            if (((a | b | c | e) & 0xF0) == 0 && !pendingHigh && (unit < 0xD800 || unit > 0xDFFF)) {
                o = putUtf8(o, unit);
                p += 4;
                continue;
            }
        }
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
    // Most values are plain hexadecimal; a backslash makes this fail at once.
    if (raw.size() % 2 == 0 && decodePlainHex(raw, out)) return;
    const size_t escape = raw.find("\\u");
    if (escape != std::string_view::npos && decodeUnicodeEscapes(raw, escape, out)) {
        return;
    }
    out = DecodeEscapedText(raw);
}

} // namespace vx::print
