// The text forms values are read from (platform/convert.h): what the datasets and the report kit
// both accept.
#include "platform/convert.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vx::platform;

namespace {

// Fixed patterns keep the results independent of the machine's locale: a year-first date, a second
// pattern with quoted literal text, and an H:mm:ss time.
LocaleFormats forcedFormats() {
    return {"yyyy-M-d", "yyyy'年'M'月'd'日'", "H:mm:ss"};
}

// Hour, minute and second default to zero, so at(y, mo, d) is midnight of that day.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return dateTimeFromCivil({y, mo, d, h, mi, s});
}

} // namespace

TEST(ValueText, NumberForms) {
    const struct {
        const char* text;
        std::optional<std::int32_t> integer;
        std::optional<double> number;
    } cases[] = {
        {"12", 12, 12.0},
        {"-3", -3, -3.0},
        {"+7", 7, 7.0},
        {"  42 \r\n", 42, 42.0},
        {"1234.5", std::nullopt, 1234.5},
        {"1.5E3", 1500, 1500.0},
        {"12.0", 12, 12.0},
        {"-.5", std::nullopt, -0.5},
        {"5.", 5, 5.0},
        {"2147483647", 2147483647, 2147483647.0},
        {"-2147483648", INT32_MIN, -2147483648.0},
        {"2147483648", std::nullopt, 2147483648.0},
        {"1e400", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"1,234.5", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"$1F", std::nullopt, std::nullopt},
        {"0x1F", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseIntegerText(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(parseFloatText(c.text), c.number) << '"' << c.text << '"';
    }
}

// Dates are read in the order the date pattern sets, with an optional time after a blank or T. A
// fraction of a second is dropped. Impossible calendar values (2023-2-29, month 13, hour 24), a
// year of five digits and any trailing text fail.
TEST(ValueText, DateForms) {
    const auto forced = forcedFormats();
    // A day-first date with an empty second pattern and a dotted time shows that the accepted
    // order follows the formats passed in, not a fixed one.
    const LocaleFormats dayFirst{"dd/MM/yyyy", "", "HH.mm.ss"};
    const struct {
        const char* label;
        const char* text;
        LocaleFormats formats;
        std::optional<DateTime> expected;
    } cases[] = {
        {"date only", "2024-5-6", forced, at(2024, 5, 6)},
        {"padded", "2024-05-06", forced, at(2024, 5, 6)},
        {"with time", "2024-5-6 7:08:09", forced, at(2024, 5, 6, 7, 8, 9)},
        {"without seconds", "2024-5-6 7:08", forced, at(2024, 5, 6, 7, 8, 0)},
        {"fraction dropped", "2024-05-06 07:08:09.999", forced, at(2024, 5, 6, 7, 8, 9)},
        {"T separator", "2024-05-06T07:08:09", forced, at(2024, 5, 6, 7, 8, 9)},
        {"leap day", "2024-2-29", forced, at(2024, 2, 29)},
        {"no leap day", "2023-2-29", forced, std::nullopt},
        {"month 13", "2024-13-1", forced, std::nullopt},
        {"hour 24", "2024-5-6 24:00:00", forced, std::nullopt},
        {"wrong separator", "2024/5/6", forced, std::nullopt},
        {"trailing text", "2024-5-6 7:08:09 x", forced, std::nullopt},
        {"time only", "7:08:09", forced, std::nullopt},
        {"five-digit year", "20245-1-1", forced, std::nullopt},
        {"empty", "", forced, std::nullopt},
        {"day first format", "06/05/2024 07.08.09", dayFirst, at(2024, 5, 6, 7, 8, 9)},
        {"day first rejects year first", "2024-5-6", dayFirst, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDateTimeText(c.text, c.formats), c.expected) << c.label;
}

// Accepted: the digits 1 and 0, the words true and false and their first letters t and f in any
// case, and two single Chinese characters. Text with extra characters, other digits or yes fails.
TEST(ValueText, BooleanForms) {
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"1", true},         {"0", false},           {"True", true},        {"FALSE", false},
        {"t", true},         {"F", false},           {"是", true},          {"否", false},
        {" true\r\n", true}, {"2", std::nullopt},    {"yes", std::nullopt}, {"tru", std::nullopt},
        {"", std::nullopt},  {"是的", std::nullopt}, {"-1", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseBooleanText(text), value) << '"' << text << '"';
}
