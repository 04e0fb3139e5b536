#include "net/mime64.h"

#include "net/base64_avx2.h"
#include "platform/ascii.h"
#include "platform/base64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace vx {

namespace {

using platform::kBase64Alphabet;

constexpr std::uint8_t kSkip = 64; // CR, LF, tab and blank: line breaks of wrapped Base64
constexpr std::uint8_t kStop = 65; // "=" ends the data

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table)
        v = 63; // everything outside the alphabet counts as 63
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::uint8_t>(i);
    table['\r'] = table['\n'] = table['\t'] = table[' '] = kSkip;
    table['='] = kStop;
    return table;
}
constexpr auto kDecode = makeDecodeTable();

} // namespace

std::string MimeEncode(std::string_view bytes) {
    std::string out;
    out.resize(bytes.size() * 3);
    char* o = out.data();
    for (unsigned char b : bytes) {
        *o++ = '=';
        *o++ = platform::hexDigit(b >> 4);
        *o++ = platform::hexDigit(b);
    }
    return out;
}

std::string MimeDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            int hi = platform::hexDigitValue(text[i + 1]);
            int lo = platform::hexDigitValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string Base64Encode2(std::string_view bytes) {
    return platform::base64Encode(bytes);
}

namespace {

// The characters before the first "=".
std::string_view beforePadding(std::string_view text) {
    if (const void* eq = std::memchr(text.data(), '=', text.size()))
        text = text.substr(0, static_cast<const char*>(eq) - text.data());
    return text;
}

// Decodes n characters at `in` to `o`; the number of bytes written. `o` may be `in` itself: every
// step reads its input before it writes, and writes no further than it has read (the vector path
// stores 32 bytes for every 24 it decodes, 32 characters on from where it read).
size_t decodeInto(const unsigned char* in, size_t n, unsigned char* const out) {
    unsigned char* o = out;
    size_t i = 0;
    static const bool avx2 = detail::cpuHasAvx2();
    if (avx2) {
        i = detail::decodeBase64BlocksAvx2(in, n, o);
        o += i / 4 * 3;
    }
    // Fast path: whole groups of four alphabet characters.
    while (i + 4 <= n) {
        std::uint8_t a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]],
                     d = kDecode[in[i + 3]];
        if ((a | b | c | d) & 0xC0) break; // a skip character: finish on the slow path
        std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
        o += 3;
        i += 4;
    }
    // Slow path: skip blanks and line breaks, keep the group position across them.
    std::uint32_t acc = 0;
    int position = 0;
    for (; i < n; ++i) {
        std::uint8_t v = kDecode[in[i]];
        if (v == kSkip) continue;
        acc = (acc << 6) | v;
        if (++position == 4) {
            o[0] = static_cast<unsigned char>(acc >> 16);
            o[1] = static_cast<unsigned char>(acc >> 8);
            o[2] = static_cast<unsigned char>(acc);
            o += 3;
            position = 0;
            acc = 0;
        }
    }
    if (position == 2) {
        *o++ = static_cast<unsigned char>(acc >> 4);
    } else if (position == 3) {
        *o++ = static_cast<unsigned char>(acc >> 10);
        *o++ = static_cast<unsigned char>(acc >> 2);
    }
    return static_cast<size_t>(o - out);
}

} // namespace

void Base64Decode2(std::string_view text, std::string& out) {
    text = beforePadding(text);
    // Slack for the vector path.
    out.resize(text.size() / 4 * 3 + 16);
    const size_t length = decodeInto(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                     reinterpret_cast<unsigned char*>(out.data()));
    out.resize(length);
}

void Base64DecodeInPlace(std::string& text) {
    const size_t n = beforePadding(text).size();
    auto* data = reinterpret_cast<unsigned char*>(text.data());
    text.resize(decodeInto(data, n, data));
}

std::string Base64Decode2(std::string_view text) {
    std::string out;
    Base64Decode2(text, out);
    return out;
}

void SetEncrypt(std::string& bytes, std::string_view key) {
    if (key.size() < 2) throw std::invalid_argument("The scramble key must have at least two characters");
    // Key characters 1 to L-1 in turn: the cycle is L-1 bytes long.
    const size_t period = key.size() - 1;
    // A pattern of whole cycles, long enough for the compiler to vectorise the XOR.
    // A key longer than the chunk is its own pattern: at least one whole cycle, never zero bytes.
    constexpr size_t kChunk = 4096;
    const size_t patternLength = std::max<size_t>(kChunk / period, 1) * period;
    std::string pattern;
    pattern.reserve(patternLength);
    while (pattern.size() < patternLength)
        pattern.append(key.substr(0, period));

    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + patternLength <= n; i += patternLength)
        for (size_t j = 0; j < patternLength; ++j)
            data[i + j] ^= p[j];
    for (size_t j = 0; i < n; ++i, ++j)
        data[i] ^= p[j];
}

} // namespace vx
