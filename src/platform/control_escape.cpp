#include "platform/control_escape.h"

#include <algorithm>
#include <utility>

namespace vx::platform {

namespace {
constexpr char kHex[] = "0123456789abcdef";

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}
// Lead bytes of the invisible characters below: a text without any of these (nearly every text)
// needs no second look.
bool mayStartInvisible(unsigned char c) {
    return c == 0xC2 || c == 0xE2;
}
// The code point of an invisible character at `text[i]` that can hide or reorder what a reader
// sees, and its length in bytes; 0 when there is none. C1 controls (U+0080..U+009F, among them
// NEL and CSI), the line and paragraph separators (U+2028, U+2029) and the bidi embeddings,
// overrides and isolates (U+202A..U+202E, U+2066..U+2069).
std::pair<unsigned, std::size_t> invisibleAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (byte(0) == 0xC2 && i + 1 < text.size() && byte(1) >= 0x80 && byte(1) <= 0x9F) return {byte(1), 2};
    if (byte(0) != 0xE2 || i + 2 >= text.size()) return {0, 0};
    const unsigned cp = 0x2000u | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    if ((byte(1) & 0xC0) != 0x80 || (byte(2) & 0xC0) != 0x80) return {0, 0};
    if ((cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) return {cp, 3};
    return {0, 0};
}
} // namespace

std::string escapeControls(std::string_view text) {
    if (std::none_of(text.begin(), text.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return isControl(c) || mayStartInvisible(c);
        }))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (mayStartInvisible(c)) {
            if (const auto [cp, length] = invisibleAt(text, i); length > 0) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += kHex[(cp >> shift) & 0x0F];
                i += length - 1;
                continue;
            }
        }
        if (!isControl(c)) {
            out += text[i];
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string quotedForMessage(std::string_view text) {
    constexpr size_t kShown = 64;
    if (text.size() <= kShown) return "'" + escapeControls(text) + "'";
    // Cut at a character boundary so the message stays valid UTF-8.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "'" + escapeControls(text.substr(0, cut)) + "...' (" + std::to_string(text.size()) + " bytes)";
}

} // namespace vx::platform
