#pragma once
// Decoding of payload values, which arrive escaped (core/escaped_text.h): the same result as
// DecodeEscapedText, with the common form (hexadecimal UTF-8 digits and nothing else) decoded
// straight into a reused buffer, since a document carries one such value per cell.
#include <string>
#include <string_view>

namespace vx::print {

// Throws what DecodeEscapedText throws.
void DecodePayloadText(std::string_view raw, std::string& out);

} // namespace vx::print
