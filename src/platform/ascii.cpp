/*
 * Provides ASCII-only case folding, comparison and blank trimming over string views. Bytes outside
 * ASCII pass through unchanged, so folding never alters UTF-8 text.
 */
#include "platform/ascii.h"

namespace vx::platform {

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiUpper(c);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

bool endsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    // The size test comes first, so substr never starts before the text. For example, "A.GRF" ends
    // with ".grf".
    return text.size() >= suffix.size() && equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view trimBlanks(std::string_view text) {
    // Every byte up to 0x20 counts as blank, so tabs, CR, LF and other control bytes are trimmed;
    // an all-blank text becomes empty.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace vx::platform
