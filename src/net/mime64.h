#pragma once
// Base64, the "=" escape codecs and the repeating-key XOR scrambler shared with the print service.
// Byte strings are std::string (one byte per char).
#include <string>
#include <string_view>

namespace vx {

// Every byte becomes "=" and two upper-case hex digits.
std::string MimeEncode(std::string_view bytes);
// "=" followed by two hex digits (either case) becomes that byte; anything else is copied.
std::string MimeDecode(std::string_view text);

// Standard Base64 with "=" padding, one unbroken line.
std::string Base64Encode2(std::string_view bytes);
// Decodes up to the first "="; CR, LF, tab and blank are skipped; any other character outside the
// alphabet counts as 63. Never fails.
std::string Base64Decode2(std::string_view text);
// Stream form: `out` is emptied and filled.
void Base64Decode2(std::string_view text, std::string& out);
// The same, decoding into the text's own memory (a large reply is never held twice).
void Base64DecodeInPlace(std::string& text);

// XORs byte n with key character (n mod (L-1)); the L-th key character is never used, as the print
// service does. Symmetric; a key of any length from two characters on. Throws std::invalid_argument
// for a key shorter than two characters.
void SetEncrypt(std::string& bytes, std::string_view key);

} // namespace vx
