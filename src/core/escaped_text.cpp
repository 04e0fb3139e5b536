#include "core/escaped_text.h"

#include "platform/convert.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vx {

namespace {
void removeAll(std::string& s, std::string_view what) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, what.size(), what) == 0) {
            i += what.size();
        } else {
            out += s[i++];
        }
    }
    s.swap(out);
}

// Turns UTF-16 code units into UTF-8; a pair of surrogates becomes one character, a lone
// surrogate becomes "?" as a code-page conversion would make it.
void appendUtf16Units(std::string& out, const std::vector<char16_t>& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            platform::appendUtf8(out, cp);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A high surrogate with no low one after it, or a low one on its own.
            out += '?';
        } else {
            platform::appendUtf8(out, u);
        }
    }
}

constexpr char kHex[] = "0123456789ABCDEF";

std::string hexBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // High nibble first: byte 0xA5 gives "A5".
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

void appendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0x0F];
}

// Decodes one UTF-8 sequence at `i` (already validated) and advances past it.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the count of continuation bytes and its masked payload bits. E4 B8 AD
    // gives 4, then 0x138, then 0x4E2D.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += 1 + extra;
    return cp;
}
} // namespace

std::string EscapeText(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8)
        ascii = ascii && c < 0x80;
    // Empty text is also taken as ASCII and gives "". "AB" gives "4142".
    if (ascii || !platform::isValidUtf8(utf8)) return hexBytes(utf8);

    // A plain prefix may not hold a backslash: "\u" would start the escapes early.
    size_t prefix = 0;
    while (prefix < utf8.size() && static_cast<unsigned char>(utf8[prefix]) < 0x80 && utf8[prefix] != '\\')
        ++prefix;
    std::string out(utf8.substr(0, prefix));
    for (size_t i = prefix; i < utf8.size();) {
        char32_t cp = nextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUnit(out, 0xD800 + (cp >> 10));
            appendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendUnit(out, cp);
        }
    }
    return out;
}

std::string Utf8ToWide(const char* bytes, size_t count) {
    if (!bytes || count == 0) return {};
    std::string_view view(bytes, count);
    // Invalid UTF-8 gives empty text, never part of it.
    if (!platform::isValidUtf8(view)) return {};
    return std::string(view);
}

std::string HexUtf8ToWide(std::string_view text) {
    size_t b = 0, e = text.size();
    // Spaces and control bytes (32 and below) are trimmed from both ends.
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    std::string digits(text.substr(b, e - b));
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    // After upper-casing, spaces, "0X" and dashes are removed anywhere, so "0x41-42" becomes
    // "4142", which decodes to "AB".
    removeAll(digits, " ");
    removeAll(digits, "0X");
    removeAll(digits, "-");
    if (digits.empty()) return {};
    // The length is checked after that cleanup, so " 414 " throws.
    if (digits.size() % 2 != 0)
        throw EscapedTextError("The hexadecimal string length must be an even number");

    std::string bytes;
    bytes.reserve(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); i += 2) {
        // Each pair is read as "$41"; digits that are not hexadecimal throw from strToInt.
        std::string pair = "$" + digits.substr(i, 2);
        bytes += static_cast<char>(platform::strToInt(pair));
    }
    // Bytes that are not valid UTF-8 give empty text.
    return Utf8ToWide(bytes.data(), bytes.size());
}

std::string DecodeEscapedText(std::string_view text) {
    if (text.empty()) return {};
    size_t first = text.find("\\u");
    if (first == std::string_view::npos) return HexUtf8ToWide(text);

    std::string out(text.substr(0, first));
    std::vector<char16_t> units;
    size_t pos = first;
    while (pos != std::string_view::npos) {
        size_t start = pos + 2;
        size_t next = text.find("\\u", start);
        std::string_view digits =
            text.substr(start, next == std::string_view::npos ? text.size() - start : next - start);
        std::string literal = "$" + std::string(digits);
        auto value = static_cast<std::uint32_t>(platform::strToInt(literal));
        // Values above 0xFFFF keep only their low 16 bits.
        units.push_back(static_cast<char16_t>(value & 0xFFFF));
        pos = next;
    }
    // All units are converted together, so a surrogate pair written as two escapes becomes one
    // character.
    appendUtf16Units(out, units);
    return out;
}

} // namespace vx
