#include "platform/control_escape.h"

#include <algorithm>

namespace vx::platform {

namespace {
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}
} // namespace

std::string escapeControls(std::string_view text) {
    // Nearly every text has none: return it as it is without a second look.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        return std::string(text);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 16);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isControl(c)) {
            out += ch;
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
