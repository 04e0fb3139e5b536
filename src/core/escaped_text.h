#pragma once
// Decoding of the escaped text in which the print service sends every text value (and the launch
// key "accname" arrives): "\u" escapes, or hexadecimal digits of UTF-8 bytes. Results are UTF-8.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

class EscapedTextError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws EscapedTextError (odd hex length) or platform::ConversionError (digits that are not hex).
std::string DecodeEscapedText(std::string_view text);
std::string HexUtf8ToWide(std::string_view text);
// Invalid UTF-8 gives empty text.
std::string Utf8ToWide(const char* bytes, size_t count);

} // namespace vx
