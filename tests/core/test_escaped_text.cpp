#include "core/escaped_text.h"
#include "platform/convert.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(EscapedText, Decodes) {
    const struct {
        const char* label;
        std::string in, out;
    } cases[] = {
        {"empty", "", ""},
        {"unicode escapes", "\\u4E2D\\u6587", "中文"},
        {"plain prefix", "ab\\u4E2D", "ab中"},
        {"lower-case digits", "\\u4e2d", "中"},
        {"ascii through an escape", "\\u41\\u0042", "AB"},
        {"hex utf-8", "E4B8AD", "中"},
        {"hex with blanks and case", "e4 b8 ad", "中"},
        {"hex with 0x and dashes", "0xE4-0xB8-0xAD", "中"},
        {"hex trimmed", "\t E4B8AD \r\n", "中"},
        {"only separators", " - ", ""},
        {"invalid utf-8 gives empty text", "FFFE", ""},
        {"low 16 bits of a long escape", "\\u14E2D", "中"},
        {"surrogate pair joins", "\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
        {"lone surrogate", "\\uD83D", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeEscapedText(c.in), c.out) << c.label;
}

// An odd count of hex digits throws EscapedTextError with its own message; FAIL() catches a call
// that throws nothing. Bad hex digits, a bad or empty escape, or text after an escape throw
// ConversionError instead.
TEST(EscapedText, Failures) {
    try {
        DecodeEscapedText("E4B8A");
        FAIL();
    } catch (const EscapedTextError& e) {
        EXPECT_STREQ(e.what(), "The hexadecimal string length must be an even number");
    }
    for (const char* bad : {"ZZ", "\\u4E2G", "\\u", "\\u4E2D文", "\\u-1"})
        EXPECT_THROW(DecodeEscapedText(bad), platform::ConversionError) << bad;
}

// A null pointer, a zero length, and each of the truncated, overlong and surrogate-encoding
// sequences give empty text, never a partial result.
TEST(EscapedText, Utf8ToWide) {
    EXPECT_EQ(Utf8ToWide(nullptr, 3), "");
    EXPECT_EQ(Utf8ToWide("abc", 0), "");
    EXPECT_EQ(Utf8ToWide("\xE4\xB8\xAD", 3), "中");
    EXPECT_EQ(Utf8ToWide("\xE4\xB8", 2), "");         // truncated
    EXPECT_EQ(Utf8ToWide("\xC0\xAF", 2), "");         // overlong
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80", 3), "");     // encoded surrogate
}
