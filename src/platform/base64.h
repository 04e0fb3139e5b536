#pragma once
// Standard Base64 (RFC 4648, "+/" and "=" padding): the one encoder and the strict decoder.
// Readers that must accept damaged input (the print service's replies) keep their own lenient
// decoding over the same alphabet.
#include <optional>
#include <string>
#include <string_view>

namespace vx::platform {

inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One unbroken line with "=" padding.
std::string base64Encode(std::string_view bytes);
// Nothing for a character outside the alphabet, data after the padding or more than two "=".
std::optional<std::string> base64DecodeStrict(std::string_view text);

} // namespace vx::platform
