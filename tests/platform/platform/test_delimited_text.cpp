/*
 * Checks two text readers with case tables: splitDelimitedText, which breaks a line into items at
 * semicolons and blanks with double quotes for quoting, and tryStrToInt, which reads a 32-bit
 * integer. Each row's label or input is streamed into the failure message, so a failing row names
 * itself.
 */
#include "platform/convert.h"
#include "platform/delimited_text.h"

#include <gtest/gtest.h>

using namespace vx::platform;

TEST(DelimitedText, SplitsLikeTheFrameworkStringList) {
    const struct {
        const char* label;
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"empty", "", {}},
        {"blanks only", "  \t ", {}},
        {"items", "a=1;b=2", {"a=1", "b=2"}},
        {"trailing delimiter adds an empty item", "a;", {"a", ""}},
        {"empty middle item", "a;;b", {"a", "", "b"}},
        {"blank splits", "a b;c", {"a", "b", "c"}},
        {"quoted keeps blanks and delimiters", "\"a b;c\";d", {"a b;c", "d"}},
        {"doubled quote", "\"say \"\"x\"\"\"", {"say \"x\""}},
        {"text right after a closing quote is a new item", "\"a\"b", {"a", "b"}},
        {"unclosed quote runs to the end", "\"abc", {"abc"}},
        {"leading blanks skipped", "   a", {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitDelimitedText(c.in), c.out) << c.label;
}

TEST(Convert, IntegerTextForms) {
    // A leading $ or 0x marks hexadecimal. Hex text is read as the 32-bit pattern, so $FFFFFFFF
    // gives -1, while decimal 2147483648 is out of range and gives nothing. Leading blanks are
    // skipped but a trailing blank fails.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"12", 12},      {"-3", -3},           {"+7", 7},       {"  42", 42},        {"$FF", 255},
        {"0x10", 16},    {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}, {"2147483648", std::nullopt},
        {"$FFFFFFFF", -1}, {"", std::nullopt}, {"1 ", std::nullopt}, {"1.5", std::nullopt}, {"$", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(tryStrToInt(text), value) << text;
}
