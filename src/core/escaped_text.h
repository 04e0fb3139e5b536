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
// The inverse of DecodeEscapedText, as the print service escapes: text with non-ASCII characters as
// "\u" escapes of its UTF-16 units (a leading run of plain ASCII stays as it is), any other text as
// the hexadecimal digits of its bytes. Invalid UTF-8 goes as hexadecimal bytes.
std::string EscapeText(std::string_view utf8);
// Invalid UTF-8 gives empty text.
std::string Utf8ToWide(const char* bytes, size_t count);

} // namespace vx
