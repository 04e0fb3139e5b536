/*
 * Turns text into values. tryStrToInt and strToInt read 32-bit integers in the platform's literal
 * syntax, with "$" or "0x" for hex. The parse*Text functions trim blanks first and read integers,
 * decimals, booleans and date-times. parseIntegerText falls back to parseFloatText, which tries
 * the exact plainDecimal before from_chars. parseDateTimeText takes the order and separators of
 * date and time from the given LocaleFormats.
 */
#include "platform/convert.h"

#include "platform/ascii.h"
#include "platform/control_escape.h"
#include "platform/translation.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>

namespace vx::platform {

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    size_t p = 0;
    // Only leading spaces are skipped; a trailing space is not a digit, so the text fails.
    while (p < text.size() && text[p] == ' ')
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    int base = 10;
    if (p < text.size() && text[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    // A sign or prefix with no digits after it fails.
    if (p >= text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; p < text.size(); ++p) {
        int digit;
        char c = text[p];
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // The check runs after each digit, so value stays below 2^36 and cannot overflow the
        // uint64.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal literals cover the full 32-bit pattern, as the platform reads them.
        auto bits = static_cast<std::uint32_t>(value);
        auto result = static_cast<std::int32_t>(bits);
        return negative ? -result : result;
    }
    if (negative) {
        // The magnitude may reach 2147483648 only when negative: "-2147483648" passes and
        // "2147483648" fails.
        if (value > 0x80000000ull) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    }
    if (value > 0x7FFFFFFFull) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t strToInt(std::string_view text) {
    if (auto v = tryStrToInt(text)) return *v;
    // Control characters in the text appear escaped in the message.
    throw ConversionError(withArgs(translate("vx::platform::Convert", "'%1' is not a valid integer value"),
                                   {escapeControls(text)}));
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Checks the shape [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool isDecimalNumber(std::string_view s) {
    size_t p = 0;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    size_t digits = 0;
    while (p < s.size() && isDigit(s[p]))
        ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && isDigit(s[p]))
            ++p, ++digits;
    }
    // The mantissa needs a digit before or after the dot: "." and "e5" fail, while ".5" and "5."
    // pass.
    if (digits == 0) return false;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        size_t exponentDigits = 0;
        while (p < s.size() && isDigit(s[p]))
            ++p, ++exponentDigits;
        // An "e" must have exponent digits, so "1e" and "1e+" fail.
        if (exponentDigits == 0) return false;
    }
    return p == s.size();
}

// Amounts as the service writes them ("18.50", "-3", "0.125"): with at most 15 significant digits
// and 22 decimals, digits and power of ten are exact doubles, so one division rounds correctly.
// Anything else is left to the general conversion.
std::optional<double> plainDecimal(std::string_view s) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t p = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++p;
    std::uint64_t mantissa = 0;
    int significant = 0, decimals = 0, digits = 0;
    bool dot = false;
    for (; p < s.size(); ++p) {
        const char c = s[p];
        if (isDigit(c)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            // Leading zeros are not counted while mantissa is still 0: "0.000125" has 3
            // significant digits and 6 decimals.
            if (mantissa > 0 && ++significant > 15) return std::nullopt;
            decimals += dot;
            ++digits;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    // A text of "." or "-" alone has no digits. "18.50" gives 1850 / 1e2 = 18.5.
    if (digits == 0 || decimals > 22) return std::nullopt;
    const double value =
        decimals == 0 ? static_cast<double>(mantissa) : static_cast<double>(mantissa) / kPow10[decimals];
    return negative ? -value : value;
}

// Reads 1 to maxDigits decimal digits at text[p].
std::optional<int> readNumber(std::string_view text, size_t& p, size_t maxDigits, size_t* count = nullptr) {
    size_t start = p;
    int value = 0;
    // With maxDigits 4, "2024" reads 2024, but "20245" fails because a fifth digit follows. count
    // receives the number of digits read.
    while (p < text.size() && isDigit(text[p]) && p - start < maxDigits)
        value = value * 10 + (text[p++] - '0');
    if (p == start || (p < text.size() && isDigit(text[p]))) return std::nullopt;
    if (count) *count = p - start;
    return value;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Order of year, month and day in a short date format, and its separator.
struct DateOrder {
    char parts[3] = {'y', 'm', 'd'};
    char separator = '-';
};

DateOrder dateOrderOf(const std::string& format) {
    DateOrder order;
    int found = 0;
    bool separatorSeen = false;
    bool quoted = false;
    for (char c : format) {
        // Text inside quote marks is skipped, so the letters of a literal are not taken as parts.
        if (c == '\'' || c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // OR-ing with 0x20 folds ASCII capitals, so "MM" and "mm" both give 'm'.
        char lower = static_cast<char>(c | 0x20);
        if (lower == 'y' || lower == 'm' || lower == 'd') {
            bool repeated = false;
            for (int i = 0; i < found; ++i)
                repeated = repeated || order.parts[i] == lower;
            // Repeated letters are ignored: "dd/MM/yyyy" gives d, m, y with separator '/'.
            if (!repeated && found < 3) order.parts[found++] = lower;
        } else if (!isLetter(c) && !separatorSeen) {
            order.separator = c;
            separatorSeen = true;
        }
    }
    // Without all three parts the default y-m-d order is used, and its "-" separator with it.
    if (found != 3) return DateOrder{};
    return order;
}

char timeSeparatorOf(const std::string& format) {
    // Returns the first character that is neither a letter nor a quote mark, e.g. ':' in
    // "HH:mm:ss", or ':' when there is none.
    for (char c : format)
        if (!isLetter(c) && c != '\'' && c != '"') return c;
    return ':';
}

int currentYear() {
    using namespace std::chrono;
    // This is the year of today's date in system_clock time, which is UTC.
    return static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year());
}

bool validDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap years: February has 29 days in 2000 but not in 1900.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

} // namespace

std::optional<std::int32_t> parseIntegerText(std::string_view text) {
    std::string_view s = trimmed(text);
    size_t p = 0;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    // Up to 10 digits after the sign fit an int64 without overflow; a longer text or one with
    // other characters goes to the float path.
    if (p < s.size() && s.size() - p <= 10) {
        std::int64_t value = 0;
        size_t q = p;
        while (q < s.size() && isDigit(s[q]))
            value = value * 10 + (s[q++] - '0');
        if (q == s.size()) {
            if (negative) value = -value;
            // "-2147483648" passes and "2147483648" fails.
            if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
            return static_cast<std::int32_t>(value);
        }
    }
    // "12.0" or "1.5E3": accepted when the value is whole.
    auto asFloat = parseFloatText(s);
    // "12.0" and "1.5E3" give 12 and 1500, while "1.5" fails because it is not whole.
    if (!asFloat || *asFloat != std::trunc(*asFloat) || *asFloat < INT32_MIN || *asFloat > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*asFloat);
}

std::optional<double> parseFloatText(std::string_view text) {
    std::string_view s = trimmed(text);
    // plainDecimal handles the common forms exactly. The shape check keeps "inf" and "nan", which
    // from_chars would accept, out.
    if (auto plain = plainDecimal(s)) return plain;
    if (!isDecimalNumber(s)) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1); // from_chars takes no "+"
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // An exponent too large for a double ends in an error or a non-finite value, and the text
    // fails.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<bool> parseBooleanText(std::string_view text) {
    std::string_view s = trimmed(text);
    // Accepts "1"/"0", "true"/"false" and "t"/"f" in any ASCII case, and the Chinese words for yes
    // and no.
    if (s == "1" || equalsIgnoreCase(s, "true") || equalsIgnoreCase(s, "t") || s == "是") return true;
    if (s == "0" || equalsIgnoreCase(s, "false") || equalsIgnoreCase(s, "f") || s == "否") return false;
    return std::nullopt;
}

std::optional<DateTime> parseDateTimeText(std::string_view text, const LocaleFormats& formats) {
    const std::string_view s = trimmed(text);
    const DateOrder order = dateOrderOf(formats.shortDate);
    const char timeSeparator = timeSeparatorOf(formats.time);

    size_t p = 0;
    int year = 0, month = 0, day = 0;
    size_t yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        // The parts come in the locale's order and are split by exactly its separator; no
        // separator comes before the first part.
        if (i > 0 && (p >= s.size() || s[p++] != order.separator)) return std::nullopt;
        const bool isYear = order.parts[i] == 'y';
        // The year takes up to 4 digits and the month and day up to 2; yearDigits records how many
        // digits the year had.
        auto value = readNumber(s, p, isYear ? 4 : 2, isYear ? &yearDigits : nullptr);
        if (!value) return std::nullopt;
        (isYear ? year : order.parts[i] == 'm' ? month : day) = *value;
    }
    // One- or two-digit years land in the hundred years that start fifty years back. With the
    // window starting at 1975, "24" becomes 1924, which is below the start, so it turns into 2024;
    // "80" becomes 1980.
    if (yearDigits <= 2) {
        // Two-digit years fall within fifty years of today, as the platform's conversion does.
        const int windowStart = currentYear() - 50;
        year += windowStart / 100 * 100;
        if (year < windowStart) year += 100;
    }
    // Rejects impossible values such as month 13 or day 31 in April.
    if (!validDate(year, month, day)) return std::nullopt;

    CivilTime civil{year, month, day, 0, 0, 0};
    if (p < s.size()) {
        // A time follows either a 'T' directly or one or more blanks.
        if (s[p] == 'T') {
            ++p;
        } else {
            if (!isBlank(s[p])) return std::nullopt;
            while (p < s.size() && isBlank(s[p]))
                ++p;
        }
        auto hour = readNumber(s, p, 2);
        // Hour and minute are required, joined by the time format's separator; seconds are
        // optional.
        if (!hour || p >= s.size() || s[p++] != timeSeparator) return std::nullopt;
        auto minute = readNumber(s, p, 2);
        if (!minute) return std::nullopt;
        std::optional<int> second = 0;
        if (p < s.size() && s[p] == timeSeparator) {
            ++p;
            second = readNumber(s, p, 2);
            if (!second) return std::nullopt;
            if (p < s.size() && s[p] == '.') {
                ++p;
                size_t fractionStart = p;
                while (p < s.size() && isDigit(s[p]))
                    ++p;
                // A dot needs at least one digit after it. The fraction is read but dropped, so
                // seconds stay whole.
                if (p == fractionStart) return std::nullopt;
            }
        }
        // Nothing may follow the time, and an hour of 24 or minutes or seconds of 60 fail.
        if (p != s.size() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
        civil.hour = *hour;
        civil.minute = *minute;
        civil.second = *second;
    }
    // A date with no time gives midnight.
    return dateTimeFromCivil(civil);
}

} // namespace vx::platform
