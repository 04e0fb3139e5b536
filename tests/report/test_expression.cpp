// The expression grammar and its values: precedence, types, what has no value, bounds, and the
// column a fault is reported at.
#include "report/model/expression.h"

#include <gtest/gtest.h>

#include <map>

namespace vx::report {
namespace {

using platform::Variant;

// Names of a small record; totals answer 100 for Sum and 4 for Count.
class RecordScope : public ExpressionScope {
  public:
    // The scope holds a reference to the expression, because name and total receive indexes into
    // its names() and totals(); it must not outlive the expression.
    RecordScope(const Expression& e, std::map<std::string, Variant> values)
        : e_(e), values_(std::move(values)) {}
    // A name missing from the record answers null, which is where "nosuch" getting null comes
    // from.
    Variant name(std::size_t i) const override {
        auto it = values_.find(e_.names()[i]);
        return it == values_.end() ? Variant() : it->second;
    }
    // Totals ignore the record entirely: Count answers 4 and every other aggregate answers 100, so
    // Sum(金额) / Count(金额) is 100 / 4 = 25.
    Variant total(std::size_t i) const override {
        return e_.totals()[i].aggregate == Aggregate::Count ? Variant(4.0) : Variant(100.0);
    }

  private:
    const Expression& e_;
    std::map<std::string, Variant> values_;
};

// 名称 has two leading spaces and one trailing space around five characters, eight in all; len
// giving 8 shows that length counts characters, not UTF-8 bytes. 备注 is null on purpose.
const std::map<std::string, Variant> kRecord = {
    {"单价", Variant(12.5)},      {"数量", Variant(std::int32_t{4})},
    {"金额", Variant(-3.0)},      {"名称", Variant("  螺丝 M6 ")},
    {"单号", Variant("SO-0012")}, {"备注", Variant()},
    {"作废", Variant(true)},      {"日期", Variant(platform::Date{platform::daysFromCivil(2026, 3, 9)})},
    {"order.no", Variant("A7")},  {"金额(元)", Variant(8.0)},
};

// Renders a parse fault as its column and message. Text is wrapped in quotes, so the text "4" and
// the number 4 cannot pass for each other in an expectation.
std::string show(std::string_view text) {
    auto parsed = Expression::parse(text);
    if (auto* e = std::get_if<ExpressionError>(&parsed))
        return "error " + std::to_string(e->column) + ": " + e->message;
    const Expression& x = std::get<Expression>(parsed);
    const Variant v = x.evaluate(RecordScope(x, kRecord));
    if (v.isNull()) return "null";
    if (v.is<bool>()) return v.get<bool>() ? "true" : "false";
    if (v.is<std::string>()) return "\"" + v.get<std::string>() + "\"";
    return v.toString();
}

// Some rows fix less obvious rules: "1 < 2 = true" fails at the "=", so comparisons do not chain;
// a null field counts as 0 in a sum and equals "", but non-numeric text in arithmetic gives null;
// round breaks ties away from zero (-2.5 to -3) and takes negative digit counts; mid is 1-based;
// left with a negative count gives "" and right past the end gives the whole text.
TEST(Expression, Evaluates) {
    const std::pair<const char*, const char*> cases[] = {
        // precedence and associativity
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        {"2 × 3 ÷ 4", "1.5"},
        {"7 − 2", "5"},
        {"-2 * -3", "6"},
        {"7 % 4", "3"},
        {"1 + 2 = 3 and not 2 > 3", "true"},
        {"false or 1 < 2 and 2 < 1", "false"},
        {"1 < 2 = true", "error 7: unexpected \"=\""},
        // fields and their types
        {"单价 * 数量", "50"},
        {"单价*数量 > 40", "true"},
        {"金额 < 0", "true"},
        {"{金额(元)} + 1", "9"},
        {"order.no & \"-\" & 数量", "\"A7-4\""},
        {"\"No. \" + 单号", "\"No. SO-0012\""},
        {"'it''s'", "\"it's\""},
        // what has no value
        {"1 / 0", "null"},
        {"5 % 0", "null"},
        {"单号 * 2", "null"},
        {"备注 + 1", "1"},
        {"备注 = \"\"", "true"},
        {"len(备注) = 0", "true"},
        {"nosuch", "null"},
        {"1e308 * 10", "null"},
        // functions
        {"if(作废, \"作废\", \"\")", "\"作废\""},
        {"if(数量 = 0, 1 / 0, 2)", "2"},
        {"round(2.675, 2)", "2.68"},
        {"round(-2.5)", "-3"},
        {"round(1234.5, -2)", "1200"},
        {"abs(金额)", "3"},
        {"len(名称)", "8"},
        {"trim(名称)", "\"螺丝 M6\""},
        {"left(trim(名称), 2)", "\"螺丝\""},
        {"right(单号, 4)", "\"0012\""},
        {"left(单号, -1) & right(单号, 99)", "\"SO-0012\""},
        {"mid(单号, 4, 2)", "\"00\""},
        {"format(单价 * 1000, \"#,##0.00\")", "\"12,500.00\""},
        {"capital(1234.5)", "\"壹仟贰佰叁拾肆元伍角整\""},
        {"大写(10)", "\"壹拾元整\""},
        {"year(日期) * 100 + month(日期)", "202603"},
        {"day(\"2026-12-05\")", "5"},
        {"year(单号)", "null"},
        {"Sum(金额) / Count(金额)", "25"},
        {"IF(TRUE, 1, 2)", "1"},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(show(text), result) << text;
}

// Columns are 1-based and count characters: in "单价 *" the two Chinese characters take columns 1
// and 2, so a fault at the end sits one past the last character, at column 5.
TEST(Expression, FaultsNameTheirColumn) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "error 1: a value is missing at the end"},
        {"单价 *", "error 5: a value is missing at the end"},
        {"(1 + 2", "error 7: \")\" expected, found end of the expression"},
        {"foo(1)", "error 1: unknown function \"foo\""},
        {"round()", "error 1: round(number, digits) takes 1 or 2 values, not 0"},
        {"if(1, 2)", "error 1: if(condition, then, else) takes 3 values, not 2"},
        {"Sum(1 + 2)", "error 5: Sum() takes the name of a field"},
        {"\"open", "error 1: text without its closing quote"},
        {"单价 # 2", "error 4: unexpected character \"#\""},
        {"1 and", "error 6: a value is missing at the end"},
        {"a b", "error 3: unexpected name \"b\""},
        {"{", "error 1: name without its closing \"}\""},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(show(text), result) << text;
}

// One parenthesis more than kMaxExpressionDepth is refused, one fewer than the limit evaluates;
// only the column prefix of the fault is compared.
TEST(Expression, BoundsDepthAndLength) {
    std::string deep(kMaxExpressionDepth + 1, '(');
    deep += "1" + std::string(kMaxExpressionDepth + 1, ')');
    EXPECT_EQ(show(deep).substr(0, 9), "error 50:");
    std::string fine(kMaxExpressionDepth - 1, '(');
    fine += "1" + std::string(kMaxExpressionDepth - 1, ')');
    EXPECT_EQ(show(fine), "1");
    // A long sum is one level, not one a term.
    std::string sum = "1";
    for (int i = 0; i < 1000; ++i)
        sum += "+1";
    EXPECT_EQ(show(sum), "1001");
    // A text one character longer than kMaxExpressionLength is refused, with the fault placed at a
    // column past the limit.
    EXPECT_EQ(show(std::string(kMaxExpressionLength + 1, '1')).substr(0, 11), "error 4001:");
    // Each prefix "not" nests one level deeper, unlike the flat sum above, so two hundred of them
    // trip the depth bound; only the word "error" is checked.
    std::string nots;
    for (int i = 0; i < 200; ++i)
        nots += "not ";
    EXPECT_EQ(show(nots + "true").substr(0, 6), "error ");
}

// textReferences returns the byte range inside each [#...#] pair, and an unclosed "[#" yields
// nothing. characterColumn turns a byte offset into a 1-based character column: in UTF-8 each
// Chinese character is three bytes, so byte 6 starts "x", the third character.
TEST(Expression, ReferencesInText) {
    const std::string text = "a[#x#]b[#y + 1#][# open";
    const auto refs = textReferences(text);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(text.substr(refs[0].begin, refs[0].end - refs[0].begin), "x");
    EXPECT_EQ(text.substr(refs[1].begin, refs[1].end - refs[1].begin), "y + 1");
    EXPECT_EQ(characterColumn("作废x", 6), 3u);
}

} // namespace
} // namespace vx::report
