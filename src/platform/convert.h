#pragma once
// Number conversions with the rules of the platform the print service was written against.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx::platform {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Leading blanks, an optional sign, then decimal digits or "$"/"0x" and hexadecimal digits;
// nothing may follow; the value must fit 32 bits.
std::optional<std::int32_t> tryStrToInt(std::string_view text);
// As tryStrToInt; throws ConversionError "'TEXT' is not a valid integer value".
std::int32_t strToInt(std::string_view text);

} // namespace vx::platform
