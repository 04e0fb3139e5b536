/*
 * Builds form text by appending name=value pairs joined with "&", and percent-encodes each value
 * so that its own "&", "=", "+" or a stray "%" cannot split or change a pair; names are appended
 * unencoded.
 */
#include "net/form_text.h"

#include <cctype>

namespace vx {

namespace {
bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// An escape the browser left in the LaunchUrl ("%20"): the service decodes it, so it goes as it is.
bool beginsEscape(std::string_view value, size_t at) {
    // Both hex digits must exist within the value, so "50%" or "%2" at the end counts as no
    // escape.
    return at + 2 < value.size() && isHexDigit(value[at + 1]) && isHexDigit(value[at + 2]);
}
} // namespace

std::string EncodeFormValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '%':
            // For example, "a%20b" stays as it is, while "50%" becomes "50%25".
            out += beginsEscape(value, i) ? "%" : "%25";
            break;
        case '&':
            out += "%26";
            break;
        case '=':
            out += "%3D";
            break;
        case '+':
            out += "%2B";
            break;
        default:
            out += c;
        }
    }
    return out;
}

FormText& FormText::add(std::string_view name, std::string_view value) {
    if (!text_.empty()) text_ += '&';
    text_ += name;
    text_ += '=';
    text_ += EncodeFormValue(value);
    return *this;
}

FormText& FormText::add(std::string_view name, int value) {
    // The decimal text from std::to_string holds no character that needs encoding.
    return add(name, std::to_string(value));
}

} // namespace vx
