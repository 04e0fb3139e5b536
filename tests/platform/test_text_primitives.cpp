// The small text rules every part shares: ASCII case, hex digits, UTF-8 decoding and encoding.
#include "platform/ascii.h"
#include "platform/base64.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

TEST(TextPrimitives, AsciiCaseLeavesOtherBytesAlone) {
    EXPECT_TRUE(equalsIgnoreCase("PageTotals", "pagetotals"));
    EXPECT_FALSE(equalsIgnoreCase("pageTotal", "pageTotals"));
    EXPECT_FALSE(equalsIgnoreCase("@", "`")); // differ by the case bit, but not letters
    // Only ASCII letters fold. The non-ASCII bytes must match exactly.
    EXPECT_TRUE(equalsIgnoreCase("金额A", "金额a"));
    EXPECT_EQ(asciiLower("Ab金Z"), "ab金z");
    EXPECT_EQ(asciiUpper("x.grf"), "X.GRF");
    EXPECT_TRUE(endsWithIgnoreCase("报表.GRF", ".grf"));
    EXPECT_TRUE(endsWithIgnoreCase(".xls", ".XLS"));
    // The suffix must fit inside the text: xls is shorter than .xls.
    EXPECT_FALSE(endsWithIgnoreCase("xls", ".xls"));
    // .xls appears in a.xlsx but not at its end, so it does not count.
    EXPECT_FALSE(endsWithIgnoreCase("a.xlsx", ".xls"));
}

TEST(TextPrimitives, HexDigits) {
    // Any char outside 0-9, a-f and A-F gives -1, including neighbours such as / and g.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'F', 15},
                                          {'g', -1}, {'/', -1}, {'G', -1}};
    for (const auto& [c, v] : cases)
        EXPECT_EQ(hexDigitValue(c), v) << c;
    // hexDigit uses the low four bits, so 0xAB gives B. Upper case is the default, and false
    // selects lower case.
    EXPECT_EQ(hexDigit(0xAB), 'B');
    EXPECT_EQ(hexDigit(10, false), 'a');
}

// Every malformed sequence takes one byte and reads as U+FFFD, so measuring and drawing advance
// through broken text alike.
TEST(TextPrimitives, Utf8DecodeAtEachKindOfSequence) {
    struct Case {
        const char* what;
        std::string bytes;
        char32_t cp;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "A", U'A', 1},
        {"two bytes", "\xC3\xA9", U'é', 2},
        {"three bytes", "金", U'金', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"stray continuation", "\x80x", 0xFFFD, 1},
        {"cut short at the end", "\xE9\x87", 0xFFFD, 1},
        {"broken continuation",
         "\xE9"
         "A\x91",
         0xFFFD, 1},
        {"invalid lead byte", "\xFF", 0xFFFD, 1},
        {"beyond Unicode", "\xF4\x90\x80\x80", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        const Utf8Char d = decodeUtf8At(c.bytes, 0);
        EXPECT_EQ(d.cp, c.cp) << c.what;
        EXPECT_EQ(d.length, c.length) << c.what;
    }
}

TEST(TextPrimitives, Utf8EncodeRoundTripsThroughTheDecoder) {
    // The values sit at the length boundaries: U+07FF and U+0800 between two and three bytes,
    // U+FFFD and U+10000 around four bytes, and U+10FFFF as the highest code point.
    for (char32_t cp : {U'\0', U'A', U'\u07FF', U'\u0800', U'金', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        std::string text;
        appendUtf8(text, cp);
        EXPECT_TRUE(isValidUtf8(text)) << static_cast<unsigned>(cp);
        const Utf8Char d = decodeUtf8At(text, 0);
        EXPECT_EQ(d.cp, cp);
        EXPECT_EQ(d.length, text.size());
    }
}

// The strict decoder (stored files): every length round-trips; anything off the alphabet fails.
TEST(TextPrimitives, Base64EncodesWithPaddingAndDecodesStrictly) {
    std::string bytes;
    // Lengths 0 through 7 cover every padding case (none, one = and two =), and bytes from 0xF0 up
    // exercise values past ASCII.
    for (int n = 0; n < 8; ++n, bytes += static_cast<char>(0xF0 + n))
        EXPECT_EQ(base64DecodeStrict(base64Encode(bytes)), bytes) << n;
    EXPECT_EQ(base64Encode("PNG"), "UE5H");
    // Two input bytes give three characters and one =.
    EXPECT_EQ(base64Encode("\x89P"), "iVA=");
    // Each must fail: nothing may follow padding, at most two = are allowed, and a blank or a
    // character from the URL-safe alphabet is rejected.
    const std::pair<const char*, const char*> bad[] = {{"iVA=x", "data after the padding"},
                                                       {"iV==A", "data after the padding"},
                                                       {"i===", "three ="},
                                                       {"iV A", "a blank"},
                                                       {"iV-A", "the URL alphabet"}};
    for (const auto& [text, what] : bad)
        EXPECT_FALSE(base64DecodeStrict(text)) << what;
}

} // namespace
} // namespace vx::platform
