#pragma once
// A typed value as datasets and reports hold it: null, 32-bit integer, double, boolean, date,
// date-time or text. Dates are civil (no time zone), in whole seconds.
#include <cstdint>
#include <string>
#include <variant>

namespace vx::platform {

struct Date {
    std::int32_t days = 0; // days since 1970-01-01
    friend bool operator==(Date, Date) = default;
};

struct DateTime {
    std::int64_t seconds = 0; // seconds since 1970-01-01 00:00:00
    friend bool operator==(DateTime, DateTime) = default;
};

struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

std::int32_t daysFromCivil(int year, int month, int day);
CivilTime civilFromDateTime(DateTime value);
DateTime dateTimeFromCivil(const CivilTime& civil);
// The wall-clock time now, in the local time zone.
CivilTime localNow();
inline DateTime toDateTime(Date d) {
    return DateTime{static_cast<std::int64_t>(d.days) * 86400};
}

class Variant {
  public:
    using Storage = std::variant<std::monostate, std::int32_t, double, bool, Date, DateTime, std::string>;

    Variant() = default;
    Variant(std::int32_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(Date v) : value_(v) {}
    Variant(DateTime v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    template <typename T> bool is() const { return std::holds_alternative<T>(value_); }
    template <typename T> const T& get() const { return std::get<T>(value_); }
    const Storage& storage() const { return value_; }

    // Display text without a format: integers and doubles as the shortest exact text,
    // booleans "True"/"False", dates "yyyy-M-d", date-times "yyyy-M-d H:mm:ss", null "".
    std::string toString() const;
    // Numeric view: integers, doubles and booleans; 0 for anything else.
    double toDouble() const;

    friend bool operator==(const Variant&, const Variant&) = default;

  private:
    Storage value_;
};

} // namespace vx::platform
