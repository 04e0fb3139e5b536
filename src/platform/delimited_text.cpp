/*
 * Splits a delimited list into items. Leading blanks are skipped, and each item is either a quoted
 * run or a run of characters above code 32. After each item, blanks and one delimiter with the
 * blanks after it are consumed, so two delimiters in a row give an empty item.
 */
#include "platform/delimited_text.h"

namespace vx::platform {

namespace {
bool isBlank(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}
} // namespace

std::vector<std::string> splitDelimitedText(std::string_view text, char delimiter, char quote) {
    // A NUL ends the text, as it ends a C string.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

    std::vector<std::string> items;
    size_t p = 0;
    const size_t n = text.size();
    while (p < n && isBlank(text[p])) ++p;
    while (p < n) {
        std::string item;
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    // For example, "a""b" gives a"b. An opening quote that is never closed takes
                    // the rest of the text.
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            size_t start = p;
            while (p < n && static_cast<unsigned char>(text[p]) > 32 && text[p] != delimiter) ++p;
            item.assign(text.substr(start, p - start));
        }
        items.push_back(std::move(item));
        while (p < n && isBlank(text[p])) ++p;
        if (p < n && text[p] == delimiter) {
            // For example, a; gives a and an empty item, but a; followed by a blank gives only a,
            // because the delimiter is not then the last character.
            if (p + 1 == n) items.emplace_back();
            do {
                ++p;
            } while (p < n && isBlank(text[p]));
        }
    }
    return items;
}

} // namespace vx::platform
