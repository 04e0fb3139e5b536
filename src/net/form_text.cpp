#include "net/form_text.h"

namespace vx {

std::string EncodeFormValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '%':
            out += "%25";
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
    return add(name, std::to_string(value));
}

} // namespace vx
