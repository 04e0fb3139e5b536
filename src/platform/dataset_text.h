#pragma once
// Text forms that dataset fields accept when a text is assigned to a number, boolean or date field.
//
// Integers: optional blanks, an optional sign and decimal digits ("12", "-3"), or a decimal number
// whose value is whole ("12.0", "1.5E3"); the value must fit 32 bits. Floats: optional blanks, an
// optional sign, digits with an optional "." part and an optional exponent ("1234.5", "-.5",
// "1.5E3"); no thousands separators, no "inf"/"nan". Dates: the order and separators of the
// program's short date and time formats ("yyyy-M-d" and "H:mm:ss": "2024-5-6", "2024-05-06
// 07:08:09", "2024-05-06 07:08:09.0"); fractions of a second are dropped.
#include "platform/locale_formats.h"
#include "platform/variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::platform {

std::optional<std::int32_t> parseIntegerText(std::string_view text);
std::optional<double> parseFloatText(std::string_view text);
// "True"/"False" (any case), "1"/"0".
std::optional<bool> parseBooleanText(std::string_view text);
// A date with an optional time of day, in whole seconds.
std::optional<DateTime> parseDateTimeText(std::string_view text, const LocaleFormats& formats);

// The text as an error message quotes it: control characters escaped, long texts cut so that a
// message box stays readable.
std::string quotedForMessage(std::string_view text);

} // namespace vx::platform
