/*
 * Checks that formatValue turns each kind of value (doubles, integers, numeric and other text,
 * dates, date-times, booleans and null) into the text its format string asks for, with an empty
 * format falling back to a default rendering per type. A second table checks chineseCapitalAmount
 * alone, down to its zero rules, rounding and sign, and its refusal of an amount too large.
 */
#include "report/model/display_format.h"

#include <gtest/gtest.h>

namespace vx::report {
namespace {

using platform::Date;
using platform::DateTime;
using platform::Variant;

// Hour, minute and second default to zero, so at(2026, 3, 8) is exactly midnight, which is what
// lets the no-format case print the date alone.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::dateTimeFromCivil({y, mo, d, h, mi, s});
}

// One row of the table: the label is streamed into the failure message so a failing row names
// itself, and the Variant may hold a double, an integer, text, a bool, a Date, a DateTime or
// nothing.
struct FormatCase {
    const char* label;
    Variant value;
    const char* format;
    const char* expected;
};

// The rows pin down edge rules: 2.675 must give 2.68 although the nearest double lies just below
// it; -0.001 rounds to "0.00" with no minus sign; 999.995 carries into a new digit and a new
// group; percent scales by 100 before rounding, so 0.125 becomes 12.5 and then 13%.
TEST(DisplayFormat, TableOfValuesAndFormats) {
    const FormatCase cases[] = {
        {"two decimals", 1234.5, "#0.00", "1234.50"},
        {"two decimals round half up", 2.675, "#0.00", "2.68"},
        {"two decimals negative", -3.456, "#0.00", "-3.46"},
        {"negative rounding to zero", -0.001, "#0.00", "0.00"},
        {"grouping", 1234567.891, "#,##0.00", "1,234,567.89"},
        {"grouping small", 12.0, "#,##0.00", "12.00"},
        {"grouping negative", -1234567.0, "#,##0.00", "-1,234,567.00"},
        {"carry into new digit", 999.995, "#,##0.00", "1,000.00"},
        {"optional decimals", 12.5, "#0.########", "12.5"},
        {"optional decimals integral", 12.0, "#0.########", "12"},
        {"optional decimals many", 0.123456789, "#0.########", "0.12345679"},
        {"percent", 0.125, "0%", "13%"},
        {"percent one decimal", 0.1234, "0.0%", "12.3%"},
        {"integer value", Variant(42), "#0.00", "42.00"},
        {"currency prefix", 5.0, "¥#,##0.00", "¥5.00"},
        {"quoted suffix", 3.0, "#0\"元\"", "3元"},
        {"sections negative", -5.0, "#0.00;(#0.00)", "(5.00)"},
        {"sections zero", 0.0, "#0.00;-#0.00;\"-\"", "-"},
        {"no format double", 0.1, "", "0.1"},
        {"no format integral double", 3.0, "", "3"},
        {"no format int", Variant(-7), "", "-7"},
        {"date slash", Date{platform::daysFromCivil(2026, 1, 5)}, "yyyy/MM/dd", "2026/01/05"},
        {"date-time dash", at(2026, 1, 5, 9, 7, 3), "yyyy-MM-dd HH:mm:ss", "2026-01-05 09:07:03"},
        {"time only", at(2026, 1, 5, 14, 30, 0), "HH:mm:ss", "14:30:00"},
        {"twelve-hour", at(2026, 1, 5, 14, 30, 0), "h:mm AP", "2:30 PM"},
        {"chinese date", at(2026, 3, 8), "yyyy年M月d日", "2026年3月8日"},
        {"lower-case month without MM", at(2026, 3, 8), "yyyy-mm-dd", "2026-03-08"},
        {"date-time without format at midnight", at(2026, 3, 8), "", "2026-03-08"},
        {"date-time without format", at(2026, 3, 8, 1, 2, 3), "", "2026-03-08 01:02:03"},
        {"boolean true", true, "是:否", "是"},
        {"boolean false", false, "是:否", "否"},
        {"boolean from integer", Variant(1), "是:否", "是"},
        {"boolean without format", true, "", "True"},
        {"numeric text", Variant("1234.5"), "#,##0.00", "1,234.50"},
        {"non-numeric text", Variant("abc"), "#0.00", "abc"},
        {"null", Variant(), "#0.00", ""},
        {"capitals", 1234.5, "大写", "壹仟贰佰叁拾肆元伍角整"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value, c.format), c.expected) << c.label;
}

// Zeros inside the integer collapse to one 零 (1004 gives 壹仟零肆元整), trailing zeros vanish, 零 stands
// before the fen when the jiao is zero (10.05), and 整 closes the text only when there are no fen.
// 0.285 rounds up to 贰角玖分.
TEST(DisplayFormat, ChineseCapitalAmounts) {
    const std::pair<double, const char*> cases[] = {
        {1234.50, "壹仟贰佰叁拾肆元伍角整"},
        {0, "零元整"},
        {1, "壹元整"},
        {10, "壹拾元整"},
        {15.6, "壹拾伍元陆角整"},
        {1004, "壹仟零肆元整"},
        {1040, "壹仟零肆拾元整"},
        {10000, "壹万元整"},
        {100050, "壹拾万零伍拾元整"},
        {100000001, "壹亿零壹元整"},
        {1000000000000, "壹万亿元整"},
        {10.05, "壹拾元零伍分"},
        {1000.05, "壹仟元零伍分"},
        {0.5, "伍角整"},
        {0.05, "伍分"},
        {0.56, "伍角陆分"},
        {1200.30, "壹仟贰佰元叁角整"},
        {0.285, "贰角玖分"},
        {-42, "负肆拾贰元整"},
        {60036000.07, "陆仟零叁万陆仟元零柒分"},
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(chineseCapitalAmount(amount), expected) << amount;
    // Past some bound the function returns no text at all; 1e17 is beyond it.
    EXPECT_FALSE(chineseCapitalAmount(1e17));
}

} // namespace
} // namespace vx::report
