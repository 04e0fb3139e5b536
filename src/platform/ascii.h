#pragma once
// ASCII character rules: names, keys, file extensions and hex digits compare and convert by
// these; bytes outside ASCII (UTF-8 text) are left as they are.
#include <string>
#include <string_view>

namespace vx::platform {

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);

bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool endsWithIgnoreCase(std::string_view text, std::string_view suffix);
// Without the blanks and control characters (bytes up to ' ') at both ends, as names typed into a
// dialog are taken.
std::string_view trimBlanks(std::string_view text);

// Value of a hex digit (either case), or -1.
constexpr int hexDigitValue(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}
// The hex digit of the low four bits of `v`.
constexpr char hexDigit(unsigned v, bool upper = true) {
    return (upper ? "0123456789ABCDEF" : "0123456789abcdef")[v & 15];
}

} // namespace vx::platform
