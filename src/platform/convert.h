#pragma once
// Text to values: how the program, its datasets and the report kit read numbers, booleans and dates
// from text. One set of forms, so that a text reads as the same value wherever it is assigned.
//
// StrToInt (service replies, settings, template ids): leading blanks, an optional sign, then decimal
// digits or "$"/"0x" and hexadecimal digits, as the platform the print service was written against
// reads them.
//
// Value texts (print data, dataset fields, report fields and parameters), blanks at both ends ignored:
//   integers: an optional sign and decimal digits ("12", "-3"), or a decimal number whose value is
//             whole ("12.0", "1.5E3"); the value must fit 32 bits.
//   floats:   an optional sign, digits with an optional "." part and an optional exponent ("1234.5",
//             "-.5", "1.5E3"); no thousands separators, no "inf"/"nan".
//   booleans: "1", "True", "T", "是" and "0", "False", "F", "否" (letters in any case): the digits
//             and words the data carry and the kit's own display texts read back.
//   dates:    the order and separators of a short date and a time format ("yyyy-M-d" and "H:mm:ss":
//             "2024-5-6", "2024-05-06 07:08", "2024-05-06T07:08:09.0"); a two-digit year falls within
//             fifty years of today; fractions of a second are dropped.
#include "platform/locale_formats.h"
#include "platform/variant.h"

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

// Nothing may follow the digits; the value must fit 32 bits.
std::optional<std::int32_t> tryStrToInt(std::string_view text);
// As tryStrToInt; throws ConversionError "'TEXT' is not a valid integer value".
std::int32_t strToInt(std::string_view text);

std::optional<std::int32_t> parseIntegerText(std::string_view text);
std::optional<double> parseFloatText(std::string_view text);
std::optional<bool> parseBooleanText(std::string_view text);
// A date with an optional time of day, in whole seconds, in the forms of `formats`.
std::optional<DateTime> parseDateTimeText(std::string_view text, const LocaleFormats& formats);

} // namespace vx::platform
