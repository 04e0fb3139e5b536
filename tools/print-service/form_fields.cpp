/*
 * Decodes a URL-encoded form body into ordered name/value pairs and looks values up by name.
 * ParseFormText splits at "&" and "=" before percent-decoding each part, so an encoded "%26" or
 * "%3D" stays inside its name or value.
 */
#include "form_fields.h"

namespace vx::service {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            // A "%" not followed by two hex digits, as in "%zz", is copied as it is.
            out += c;
        }
    }
    return out;
}

FormFields ParseFormText(std::string_view body) {
    FormFields fields;
    while (!body.empty()) {
        size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        // Empty pairs from "&&" or a trailing "&" are dropped: "a=1&&b" gives a=1 and b with an
        // empty value.
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos)
            fields.emplace_back(PercentDecode(pair), std::string{});
        else
            fields.emplace_back(PercentDecode(pair.substr(0, eq)), PercentDecode(pair.substr(eq + 1)));
    }
    return fields;
}

std::string FormValue(const FormFields& fields, std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return {};
}

} // namespace vx::service
