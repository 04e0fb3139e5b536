/*
 * Converts a variant value to a declared DataType. Text is read with the platform's integer, float
 * and boolean parsers, or with a date reader that tries three year-first patterns in turn. Besides
 * text, only numbers headed for a boolean change. Any text that none of the readers accept keeps
 * its original value instead of raising an error.
 */
#include "report/model/value_coercion.h"

#include "platform/convert.h"
#include "platform/locale_formats.h"

#include <array>

namespace vx::report {

using platform::Variant;

std::optional<platform::DateTime> parseDateTime(std::string_view text) {
    // The entries differ only in the date separator and share the time pattern "H:mm:ss"; the loop
    // below tries them in this order and keeps the first that parses.
    static const std::array<platform::LocaleFormats, 3> kForms{{
        {"yyyy-M-d", "", "H:mm:ss"},
        {"yyyy/M/d", "", "H:mm:ss"},
        {"yyyy.M.d", "", "H:mm:ss"},
    }};
    for (const platform::LocaleFormats& form : kForms)
        if (auto value = platform::parseDateTimeText(text, form)) return value;
    return std::nullopt;
}

Variant coerceToType(Variant value, DataType type) {
    // A text target, or a null value, is returned untouched, so null stays null for every type.
    if (type == DataType::Text || value.isNull()) return value;
    if (const auto* text = std::get_if<std::string>(&value.storage())) {
        // Empty text and all-space text both find no non-space character, so "   " into Integer
        // becomes a null Variant rather than staying text.
        if (text->find_first_not_of(' ') == std::string::npos) return Variant();
        switch (type) {
        case DataType::Integer:
            if (auto i = platform::parseIntegerText(*text)) return Variant(*i);
            // Integer text that parseIntegerText rejects is tried as a float, so "1.5" into
            // Integer yields the double 1.5.
            [[fallthrough]];
        case DataType::Float:
            if (auto d = platform::parseFloatText(*text)) return Variant(*d);
            return value;
        case DataType::Boolean:
            if (auto b = platform::parseBooleanText(*text)) return Variant(*b);
            return value;
        case DataType::DateTime:
            if (auto dt = parseDateTime(*text)) return Variant(*dt);
            return value;
        case DataType::Text:
            break;
        }
        return value;
    }
    // Non-text values change only for a Boolean target: an int32 or double becomes true when
    // nonzero, so 3 gives true and 0.0 gives false.
    if (type == DataType::Boolean) {
        if (value.is<std::int32_t>()) return Variant(value.get<std::int32_t>() != 0);
        if (value.is<double>()) return Variant(value.get<double>() != 0);
    }
    return value;
}

} // namespace vx::report
