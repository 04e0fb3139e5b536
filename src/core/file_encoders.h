#pragma once
// The two text forms in which file contents are uploaded.
#include <string>
#include <string_view>

namespace vx {

// Upper-case hexadecimal, no separators; empty input gives empty text.
std::string StreamToHex(std::string_view bytes);
// Decimal values separated by ",": bytes 0x47 0x00 0xFF give "71,0,255".
std::string StreamToByteList(std::string_view bytes);

} // namespace vx
