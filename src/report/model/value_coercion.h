#pragma once
// Values set on fields and parameters, and read from template files, take the type they are declared
// with. Texts are read as platform/convert.h reads them, so that a text means the same value in the
// program's datasets and in a report.
#include "platform/variant.h"
#include "report/model/template_model.h"

#include <optional>
#include <string_view>

namespace vx::report {

// Converts a value for a field or parameter of `type`: text that reads as the type becomes that
// type, empty text into a non-text type becomes null, integers into a boolean type become booleans;
// everything else is returned unchanged. An integer text that is no 32-bit integer becomes a float.
platform::Variant coerceToType(platform::Variant value, DataType type);
// A date with an optional time of day, year first, its parts joined by "-" (the program's date form
// and the template files'), "/" (the kit's default date display form) or ".": "2026-1-5",
// "2026/01/05 08:30", "2026.01.05 08:30:15".
std::optional<platform::DateTime> parseDateTime(std::string_view text);

} // namespace vx::report
