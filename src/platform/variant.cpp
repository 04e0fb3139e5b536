/*
 * Converts between day or second counts from 1970 and year, month and day fields using integer
 * arithmetic only. It also reads the local wall clock and renders a Variant as text or as a
 * number. Date display goes through DateTime, so both kinds share civilFromDateTime.
 */
#include "platform/variant.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace vx::platform {

// Civil-calendar conversions after the well-known days-from-civil algorithm (proleptic Gregorian).
std::int32_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, so February, with its leap day, is the last month of the
    // shifted year; January and February belong to the year before.
    y -= m <= 2;
    // Floor division for negative years, so each 400-year era is whole.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the count's origin to 1970-01-01. Example: 1970, 3, 1 gives era 4, yoe 370, doy
    // 0 and doe 135139, and 584388 + 135139 - 719468 = 59, which is 31 + 28 days.
    return era * 146097 + static_cast<int>(doe) - 719468;
}

CivilTime localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX reentrant form; its year counts from 1900 and its month from 0,
    // hence the adjustments below.
    localtime_r(&now, &local);
    return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

CivilTime civilFromDateTime(DateTime value) {
    std::int64_t days = value.seconds / 86400;
    std::int64_t rest = value.seconds % 86400;
    // Division truncates toward zero, so negative seconds are moved down a day: -1 gives days -1
    // and rest 86399, that is 23:59:59 on the day before the epoch.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Year of the era, corrected for the 4-, 100- and 400-year leap days; doy then counts from
    // March 1.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    CivilTime c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted in the shifted previous year, so they get their year back.
    c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2));
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

DateTime dateTimeFromCivil(const CivilTime& c) {
    // Fields are added as they stand, without range checks, so a second value of 60 carries into
    // the next minute.
    return DateTime{static_cast<std::int64_t>(daysFromCivil(c.year, c.month, c.day)) * 86400 + c.hour * 3600 +
                    c.minute * 60 + c.second};
}

std::string Variant::toString() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            char buffer[64];
            // to_chars without a format writes the shortest text that reads back as the same
            // double.
            auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
            return std::string(buffer, result.ptr);
        }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(Date v) const {
            CivilTime c = civilFromDateTime(toDateTime(v));
            char buffer[32];
            // No zero padding in the date part; only minutes and seconds get two digits.
            std::snprintf(buffer, sizeof buffer, "%d-%d-%d", c.year, c.month, c.day);
            return buffer;
        }
        std::string operator()(DateTime v) const {
            CivilTime c = civilFromDateTime(v);
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%d-%d-%d %d:%02d:%02d", c.year, c.month, c.day, c.hour,
                          c.minute, c.second);
            return buffer;
        }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value_);
}

double Variant::toDouble() const {
    if (auto* i = std::get_if<std::int32_t>(&value_)) return *i;
    if (auto* d = std::get_if<double>(&value_)) return *d;
    if (auto* b = std::get_if<bool>(&value_)) return *b ? 1.0 : 0.0;
    // Text, dates and null all read as 0; a string holding digits is not parsed.
    return 0.0;
}

} // namespace vx::platform
