#pragma once
// Public API of the report kit.
// Display formats of fields, parameters and totals.
//   numbers:   "0" digit, "#" optional digit, "." decimal point, "," thousands separator, "%" times
//              100; other characters and quoted text are kept ("¥#,##0.00", "#0.00元"); up to three
//              sections "positive;negative;zero". Rounding is half away from zero on the decimal
//              value as written ("#0.00" makes 2.675 "2.68").
//   dates:     yyyy yy MM M dd d HH H hh h mm m ss s AP ap; other characters and quoted text kept.
//   booleans:  "true text:false text", e.g. "是:否" (also for numbers: non-zero is true).
//   "大写":    an amount in Chinese capital figures, 1234.5 -> "壹仟贰佰叁拾肆元伍角整".
// A null value is always empty text; an empty format gives the value's plain text.
#include "platform/variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::report {

constexpr std::string_view kCapitalAmountFormat = "大写";

std::string formatValue(const platform::Variant& value, std::string_view format);
std::string formatNumber(double value, std::string_view format);
std::string formatDateTime(const platform::CivilTime& time, std::string_view format);
// Chinese capital figures for an amount, rounded to fen; nullopt beyond 10^16.
std::optional<std::string> chineseCapitalAmount(double amount);

} // namespace vx::report
