/*
 * Tests line breaking and width measurement with FixedMeasurer, whose face gives fixed widths per
 * character. breakLines returns each line as a byte range with its width in em. An optional
 * LineStop cuts breaking short after a number of lines or once a line is measured past a width.
 * textWidthEm, fitPrefix and emToLu are checked on small worked values.
 */
#include "report/layout/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::report {
namespace {

// Breaks with wrapping on and turns each line's begin and end byte offsets into a substring of the
// input.
std::vector<std::string> linesOf(std::string_view text, double widthEm) {
    FixedMeasurer m;
    std::vector<std::string> out;
    for (const auto& l : breakLines(text, m.face({}), widthEm, true))
        out.emplace_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, BreaksAtSpacesBetweenCjkAndInsideOverlongWords) {
    struct Case {
        const char* label;
        const char* text;
        double width; // em; ASCII is half an em, CJK one em
        Lines expected;
    };
    // As an example, in "hello world" at 3 em, "hello" is 2.5 em and adding " world" would pass 3,
    // so the break falls at the space and the space is dropped.
    const Case cases[] = {
        {"fits", "abc", 5, {"abc"}},
        {"space", "hello world", 3, {"hello", "world"}},
        {"spaces trimmed at the break", "ab   cd", 1.5, {"ab", "cd"}},
        {"cjk anywhere", "中文字符串", 2, {"中文", "字符", "串"}},
        {"no closing punctuation first", "中文，字符", 2, {"中", "文，", "字符"}},
        {"no opening punctuation last", "中（文）", 3, {"中", "（文）"}},
        {"mixed latin and cjk", "abc中文", 2, {"abc", "中文"}},
        {"overlong word", "abcdefgh", 2, {"abcd", "efgh"}},
        {"numbers keep their commas", "1,234,567.89 元", 6.5, {"1,234,567.89", "元"}},
        {"forced break inside a long number", "1,234,567.89", 3, {"1,234,", "567.89"}},
        {"hard breaks", "a\nb\r\nc", 10, {"a", "b", "c"}},
        {"empty", "", 10, {""}},
        {"invalid utf-8 is measured", "\xff\xfe", 10, {"\xff\xfe"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.text, c.width), c.expected) << c.label;
}

// Breaking that stops early gives the whole breaking's first lines; a line not measured to its end
// is known to be wider than where measuring stopped.
TEST(TextLayout, BreakingStoppedEarlyGivesTheFirstLinesOfTheWhole) {
    FixedMeasurer m;
    const FaceMetrics& f = m.face({});
    const struct {
        const char* label;
        std::string text;
        double width;
        bool wrap;
        LineStop stop;
    } cases[] = {
        {"after two lines", "ab cd ef gh", 1.5, true, {2, 1e9}},
        {"after one CJK line", "中文字符串", 2, true, {1, 1e9}},
        {"no lines", "ab", 5, true, {0, 1e9}},
        {"a wide line", "abcdefgh\nij\nklmnopqrs  \r\nt", 2, false, {99, 1}},
        {"a wide last line", "ab\ncdefgh   ", 2, false, {99, 1.5}},
        {"blanks after the stop", "abc\u3000\u3000 \t\nd", 2, false, {99, 1}},
        {"blanks before the stop", "a          \nb", 2, false, {99, 1}},
    };
    for (const auto& c : cases) {
        const auto whole = breakLines(c.text, f, c.width, c.wrap);
        const auto first = breakLines(c.text, f, c.width, c.wrap, c.stop);
        // A LineStop of {n, w} yields at most n lines, each beginning and ending where the full
        // breaking put it.
        ASSERT_EQ(first.size(), std::min(whole.size(), c.stop.lines)) << c.label;
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].begin, whole[i].begin) << c.label << " line " << i;
            EXPECT_EQ(first[i].end, whole[i].end) << c.label << " line " << i;
            // A line that measuring abandoned only promises a width above the stop width; any
            // other line must match its full width exactly.
            if (whole[i].widthEm > c.stop.widthEm)
                EXPECT_GT(first[i].widthEm, c.stop.widthEm) << c.label << " line " << i;
            else
                EXPECT_DOUBLE_EQ(first[i].widthEm, whole[i].widthEm) << c.label << " line " << i;
        }
    }
}

TEST(TextLayout, WidthsAndPrefixes) {
    FixedMeasurer m;
    const FaceMetrics& f = m.face({});
    // Two ASCII characters at 0.5 em and one CJK character at 1 em make 2.0 em.
    EXPECT_DOUBLE_EQ(textWidthEm("ab中", f), 2.0);
    EXPECT_EQ(fitPrefix("ab中文", f, 2.0), 5u); // "ab中" is 5 bytes
    auto lines = breakLines("ab cd", f, 10, true);
    ASSERT_EQ(lines.size(), 1u);
    // Five ASCII characters, counting the space, give 2.5 em.
    EXPECT_DOUBLE_EQ(lines[0].widthEm, 2.5);
    // At 72 points one em is an inch, and 2540 units per inch makes a unit a hundredth of a
    // millimetre.
    EXPECT_DOUBLE_EQ(emToLu(1, 72), 2540); // one inch
}

} // namespace
} // namespace vx::report
