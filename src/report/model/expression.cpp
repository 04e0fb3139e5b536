/*
 * Compiles report expressions into a flat Program and evaluates it. Parser is a recursive-descent
 * parser with one token of lookahead, one method per precedence level (or, and, not, comparison,
 * '&', sum, product, sign, primary). Each level builds Nodes that refer to their operands by index
 * into Program::nodes, with literals, field names and aggregate totals pooled in vectors of their
 * own. Expression::parse turns errors, thrown as ParseFault, into an ExpressionError with a
 * character column. Evaluator walks from the root and asks the ExpressionScope for names and
 * totals by pool index, so callers read names() and totals() to learn what each index means.
 */
#include "report/model/expression.h"

#include "platform/ascii.h"
#include "platform/convert.h"
#include "platform/utf8.h"
#include "report/model/display_format.h"
#include "report/model/value_coercion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

// The functions' help lines are English here and translated where the expression editor shows them
// (context "vx::report::ExpressionEditor"); the marker only lets lupdate find them.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace vx::report {

using platform::Variant;

namespace {

enum class Fn : std::uint8_t {
    If,
    Round,
    Abs,
    Len,
    Left,
    Right,
    Mid,
    Trim,
    Format,
    Capital,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
};

// doc is what the editor lists, and its name is matched in any case. parseCall rejects a call
// whose argument count is outside minArgs..maxArgs.
struct FunctionInfo {
    ExpressionFunction doc;
    Fn fn;
    int minArgs, maxArgs;
};

// Order matters: parseCall takes entry 9 for "大写", so that entry must stay the capital function.
const std::array<FunctionInfo, 21> kFunctions = {{
    {{"if", "if(condition, then, else)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "then when the condition holds, else otherwise")},
     Fn::If,
     3,
     3},
    {{"round", "round(number, digits)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor",
                        "the number rounded half away from zero (digits: 0 if left out)")},
     Fn::Round,
     1,
     2},
    {{"abs", "abs(number)", QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the number without its sign")},
     Fn::Abs,
     1,
     1},
    {{"len", "len(text)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the number of characters of the text")},
     Fn::Len,
     1,
     1},
    {{"left", "left(text, n)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the first n characters of the text")},
     Fn::Left,
     2,
     2},
    {{"right", "right(text, n)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the last n characters of the text")},
     Fn::Right,
     2,
     2},
    {{"mid", "mid(text, start, n)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor",
                        "n characters of the text from character start (from 1)")},
     Fn::Mid,
     2,
     3},
    {{"trim", "trim(text)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the text without spaces at either end")},
     Fn::Trim,
     1,
     1},
    {{"format", "format(value, \"#,##0.00\")",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the value as text in a display format")},
     Fn::Format,
     2,
     2},
    {{"capital", "capital(amount)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the amount in Chinese capital figures (大写)")},
     Fn::Capital,
     1,
     1},
    {{"year", "year(date)", QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the year of a date")},
     Fn::Year,
     1,
     1},
    {{"month", "month(date)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the month of a date, 1 to 12")},
     Fn::Month,
     1,
     1},
    {{"day", "day(date)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the day of the month of a date")},
     Fn::Day,
     1,
     1},
    {{"hour", "hour(date)", QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the hour of a time, 0 to 23")},
     Fn::Hour,
     1,
     1},
    {{"minute", "minute(date)", QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the minute of a time")},
     Fn::Minute,
     1,
     1},
    {{"second", "second(date)", QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the second of a time")},
     Fn::Second,
     1,
     1},
    // Aggregates: read the running totals of a field over the records; Fn unused.
    {{"Sum", "Sum(field)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the sum of the field over all records")},
     Fn::If,
     1,
     1},
    {{"Count", "Count(field)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "how many records have a value in the field")},
     Fn::If,
     1,
     1},
    {{"Avg", "Avg(field)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the average of the field over all records")},
     Fn::If,
     1,
     1},
    {{"Min", "Min(field)", QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the least value of the field")},
     Fn::If,
     1,
     1},
    {{"Max", "Max(field)",
      QT_TRANSLATE_NOOP("vx::report::ExpressionEditor", "the greatest value of the field")},
     Fn::If,
     1,
     1},
}};

// Copies the docs once at static initialisation so expressionFunctions can return a span over
// them.
const std::array<ExpressionFunction, kFunctions.size()> kFunctionDocs = [] {
    std::array<ExpressionFunction, kFunctions.size()> out{};
    for (std::size_t i = 0; i < kFunctions.size(); ++i)
        out[i] = kFunctions[i].doc;
    return out;
}();

enum class Op : std::uint8_t { Const, Name, Total, Neg, Not, Arith, Concat, And, Or, Compare, Call };
enum class Cmp : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

// kids hold indices into Program::nodes, and add() stores every operand before the node that uses
// it.
struct Node {
    Op op = Op::Const;
    std::uint8_t sub = 0;    // Compare: Cmp; Call: Fn
    std::uint32_t index = 0; // Const: constants; Name: names; Total: totals
    std::vector<std::uint32_t> kids;
    // ops has one character fewer than kids.
    std::string ops; // Arith: the operator before each kid after the first ('+', '-', '*', '/', '%')
};

} // namespace

// Parser views text while lexing, so text is set before parsing starts. names and totals hold each
// entry once; Name and Total nodes store the index of their entry.
struct Expression::Program {
    std::string text;
    std::vector<Node> nodes;
    std::vector<Variant> constants;
    std::vector<std::string> names;
    std::vector<Total> totals;
    std::uint32_t root = 0;
};

namespace {

// --- parsing ------------------------------------------------------------------------------------

struct ParseFault {
    // offset is a byte offset into the text; Expression::parse turns it into a character column.
    std::size_t offset;
    std::string message;
};

// These non-ASCII characters are operators and must not start a name.
bool isOperatorChar(char32_t cp) {
    return cp == U'×' || cp == U'÷' || cp == U'−';
}
// Any non-ASCII character except U+FFFD, the operator characters and the ideographic space may
// start a name, so field names like 单号 need no braces.
bool isNameStart(char32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_' ||
           (cp >= 0x80 && cp != 0xFFFD && !isOperatorChar(cp) && cp != 0x3000); // not the ideographic space
}
// Digits and '.' may continue a name, so "a.b1" is one name.
bool isNamePart(char32_t cp) {
    return isNameStart(cp) || (cp >= '0' && cp <= '9') || cp == '.';
}

enum class Tok { End, Number, String, Name, BracedName, Punct };

struct Token {
    Tok kind = Tok::End;
    std::size_t offset = 0;
    std::string text; // Name, String, BracedName; Punct: the operator, ASCII ("*" for "×" ...)
    double number = 0;
};

class Parser {
  public:
    // Reads the first token at once, so tok_ always holds the next unconsumed token. A lexing
    // error can therefore be thrown from construction.
    explicit Parser(Expression::Program& p) : p_(p), s_(p.text) { next(); }

    // Any token left over after a whole expression is an error: "1 2" reports "unexpected number".
    std::uint32_t parseAll() {
        const std::uint32_t root = parseOr(0);
        if (tok_.kind != Tok::End) fail(tok_.offset, "unexpected " + describe(tok_));
        return root;
    }

  private:
    [[noreturn]] void fail(std::size_t offset, std::string message) {
        throw ParseFault{offset, std::move(message)};
    }

    static std::string describe(const Token& t) {
        switch (t.kind) {
        case Tok::End:
            return "end of the expression";
        case Tok::Number:
            return "number";
        case Tok::String:
            return "text \"" + t.text + "\"";
        case Tok::Name:
        case Tok::BracedName:
            return "name \"" + t.text + "\"";
        case Tok::Punct:
            break;
        }
        return "\"" + t.text + "\"";
    }

    // Also skips the ideographic space (U+3000), which is why names may not contain it.
    void skipSpace() {
        while (pos_ < s_.size()) {
            const auto [cp, len] = platform::decodeUtf8At(s_, pos_);
            if (cp != ' ' && cp != '\t' && cp != '\r' && cp != '\n' && cp != 0x3000) break;
            pos_ += len;
        }
    }

    void next() {
        skipSpace();
        tok_ = Token{};
        tok_.offset = pos_;
        if (pos_ >= s_.size()) return;
        const auto [cp, len] = platform::decodeUtf8At(s_, pos_);
        // Reads digits, an optional fraction and an exponent. The exponent is taken only when a
        // digit follows it and its sign: "2ex" lexes as 2, then the name "ex".
        if (cp >= '0' && cp <= '9') {
            std::size_t end = pos_;
            auto digits = [&] {
                while (end < s_.size() && s_[end] >= '0' && s_[end] <= '9')
                    ++end;
            };
            digits();
            if (end < s_.size() && s_[end] == '.') {
                ++end;
                digits();
            }
            if (end < s_.size() && (s_[end] == 'e' || s_[end] == 'E')) {
                std::size_t save = end++;
                if (end < s_.size() && (s_[end] == '+' || s_[end] == '-')) ++end;
                if (end < s_.size() && s_[end] >= '0' && s_[end] <= '9')
                    digits();
                else
                    end = save;
            }
            auto value = platform::parseFloatText(s_.substr(pos_, end - pos_));
            // A literal beyond double range, as 1e999, is refused here.
            if (!value || !std::isfinite(*value)) fail(pos_, "not a number");
            tok_.kind = Tok::Number;
            tok_.number = *value;
            pos_ = end;
            return;
        }
        // Either quote opens text, there are no backslash escapes, and bytes are copied as they
        // are, so UTF-8 passes through.
        if (cp == '"' || cp == '\'') {
            const char quote = static_cast<char>(cp);
            std::size_t i = pos_ + 1;
            std::string text;
            // A quote written twice stands for itself.
            for (;;) {
                if (i >= s_.size()) fail(pos_, "text without its closing quote");
                if (s_[i] == quote) {
                    // 'it''s' gives it's.
                    if (i + 1 < s_.size() && s_[i + 1] == quote) {
                        text += quote;
                        i += 2;
                        continue;
                    }
                    break;
                }
                text += s_[i++];
            }
            tok_.kind = Tok::String;
            tok_.text = std::move(text);
            pos_ = i + 1;
            return;
        }
        // A braced name takes every byte up to the first '}', spaces and operators included, so
        // {单价 (元)} is one name; it cannot contain '}'.
        if (cp == '{') {
            const std::size_t close = s_.find('}', pos_ + 1);
            if (close == std::string_view::npos) fail(pos_, "name without its closing \"}\"");
            tok_.kind = Tok::BracedName;
            tok_.text = std::string(s_.substr(pos_ + 1, close - pos_ - 1));
            if (tok_.text.empty()) fail(pos_, "empty name");
            pos_ = close + 1;
            return;
        }
        if (isNameStart(cp)) {
            std::size_t end = pos_;
            while (end < s_.size()) {
                const auto c = platform::decodeUtf8At(s_, end);
                if (!isNamePart(c.cp)) break;
                end += c.length;
            }
            tok_.kind = Tok::Name;
            tok_.text = std::string(s_.substr(pos_, end - pos_));
            pos_ = end;
            return;
        }
        // Two-character operators are tried first, so "<=" is not read as "<" then "=".
        static constexpr std::string_view kTwo[] = {"<=", ">=", "<>", "!=", "==", "&&", "||"};
        for (std::string_view two : kTwo)
            if (s_.substr(pos_, 2) == two) {
                tok_.kind = Tok::Punct;
                tok_.text = std::string(two);
                pos_ += 2;
                return;
            }
        tok_.kind = Tok::Punct;
        // The Unicode operators are stored as their ASCII forms, so the grammar checks only ASCII.
        if (cp == U'×')
            tok_.text = "*";
        else if (cp == U'÷')
            tok_.text = "/";
        else if (cp == U'−')
            tok_.text = "-";
        else if (cp < 0x80 &&
                 std::string_view("+-*/%&=<>!(),").find(static_cast<char>(cp)) != std::string_view::npos)
            tok_.text = std::string(1, static_cast<char>(cp));
        else
            fail(pos_, "unexpected character \"" + std::string(s_.substr(pos_, len)) + "\"");
        pos_ += len;
    }

    bool isPunct(std::string_view p) const { return tok_.kind == Tok::Punct && tok_.text == p; }
    // Keywords match in any case and only as plain names; {and} in braces is a field.
    bool isKeyword(std::string_view k) const {
        return tok_.kind == Tok::Name && platform::equalsIgnoreCase(tok_.text, k);
    }

    // Depth grows only at nesting points (parentheses, a sign, not, a call), not along a chain,
    // and parsing stops past kMaxExpressionDepth, bounding the parser's recursion.
    void enter(int depth) {
        if (depth > kMaxExpressionDepth)
            fail(tok_.offset, "nested more than " + std::to_string(kMaxExpressionDepth) + " deep");
    }

    // Returns the new node's index, which the parent stores in kids.
    std::uint32_t add(Node n) {
        p_.nodes.push_back(std::move(n));
        return static_cast<std::uint32_t>(p_.nodes.size() - 1);
    }

    // A chain of one precedence as one node with its operands, so that a long sum costs no depth.
    template <typename IsOp, typename Sub> std::uint32_t chain(Op op, int depth, IsOp isOp, Sub sub) {
        // Parses operands at the same depth while the current token is an operator of this level.
        // "1+2-3" becomes one Arith node with kids for 1, 2 and 3 and ops "+-". A single operand
        // is returned with no node.
        std::uint32_t first = sub(depth);
        // The symbol is read before next() consumes its token.
        std::optional<char> symbol = isOp();
        if (!symbol) return first;
        Node n;
        n.op = op;
        n.kids.push_back(first);
        while (symbol) {
            next();
            n.ops += *symbol;
            n.kids.push_back(sub(depth));
            symbol = isOp();
        }
        return add(std::move(n));
    }

    std::uint32_t parseOr(int depth) {
        // The only level that checks depth on entry; it is reached from the top, from parentheses
        // and from call arguments.
        enter(depth);
        return chain(
            Op::Or, depth,
            [&]() -> std::optional<char> {
                if (isKeyword("or") || isPunct("||")) return '|';
                return std::nullopt;
            },
            [&](int d) { return parseAnd(d); });
    }
    std::uint32_t parseAnd(int depth) {
        return chain(
            Op::And, depth,
            [&]() -> std::optional<char> {
                if (isKeyword("and") || isPunct("&&")) return '&';
                return std::nullopt;
            },
            [&](int d) { return parseNot(d); });
    }
    // "not" binds looser than a comparison, so "not a = b" negates the comparison.
    std::uint32_t parseNot(int depth) {
        if (isKeyword("not") || isPunct("!")) {
            next();
            enter(depth + 1);
            Node n;
            n.op = Op::Not;
            n.kids.push_back(parseNot(depth + 1));
            return add(std::move(n));
        }
        return parseCompare(depth);
    }
    // Comparisons do not chain. In "a < b < c" the second "<" is left over and parseAll reports
    // it. "=" and "==" both mean equal, and "<>" and "!=" both mean not equal.
    std::uint32_t parseCompare(int depth) {
        const std::uint32_t left = parseConcat(depth);
        static constexpr std::pair<std::string_view, Cmp> kCmp[] = {
            {"=", Cmp::Eq}, {"==", Cmp::Eq}, {"<>", Cmp::Ne}, {"!=", Cmp::Ne},
            {"<", Cmp::Lt}, {"<=", Cmp::Le}, {">", Cmp::Gt},  {">=", Cmp::Ge}};
        for (const auto& [symbol, cmp] : kCmp)
            if (isPunct(symbol)) {
                next();
                Node n;
                n.op = Op::Compare;
                n.sub = static_cast<std::uint8_t>(cmp);
                n.kids = {left, parseConcat(depth)};
                return add(std::move(n));
            }
        return left;
    }
    // '&' binds looser than '+', so "a & 1+2" joins a with 3.
    std::uint32_t parseConcat(int depth) {
        return chain(
            Op::Concat, depth,
            [&]() -> std::optional<char> {
                if (isPunct("&")) return '&';
                return std::nullopt;
            },
            [&](int d) { return parseSum(d); });
    }
    std::uint32_t parseSum(int depth) {
        return chain(
            Op::Arith, depth,
            [&]() -> std::optional<char> {
                // The lexer has already turned '−' into "-", so the first character is the
                // operator.
                if (isPunct("+") || isPunct("-")) return tok_.text[0];
                return std::nullopt;
            },
            [&](int d) { return parseProduct(d); });
    }
    std::uint32_t parseProduct(int depth) {
        return chain(
            Op::Arith, depth,
            [&]() -> std::optional<char> {
                if (isPunct("*") || isPunct("/") || isPunct("%")) return tok_.text[0];
                return std::nullopt;
            },
            [&](int d) { return parseUnary(d); });
    }
    std::uint32_t parseUnary(int depth) {
        // A leading '+' adds no node. Each sign adds a depth level, so "--x" is two negations.
        if (isPunct("-") || isPunct("+")) {
            const bool negate = isPunct("-");
            next();
            enter(depth + 1);
            const std::uint32_t operand = parseUnary(depth + 1);
            if (!negate) return operand;
            Node n;
            n.op = Op::Neg;
            n.kids.push_back(operand);
            return add(std::move(n));
        }
        return parsePrimary(depth);
    }

    // Each literal gets its own slot; equal literals are not merged.
    std::uint32_t constant(Variant v) {
        p_.constants.push_back(std::move(v));
        Node n;
        n.op = Op::Const;
        n.index = static_cast<std::uint32_t>(p_.constants.size() - 1);
        return add(std::move(n));
    }

    // Names are pooled by exact bytes, so "Qty" and "qty" are two names. The index is what
    // ExpressionScope::name receives.
    std::uint32_t nameIndex(const std::string& name) {
        for (std::size_t i = 0; i < p_.names.size(); ++i)
            if (p_.names[i] == name) return static_cast<std::uint32_t>(i);
        p_.names.push_back(name);
        return static_cast<std::uint32_t>(p_.names.size() - 1);
    }

    std::uint32_t parsePrimary(int depth) {
        // Copied because next() replaces tok_.
        const Token t = tok_;
        switch (t.kind) {
        case Tok::Number:
            next();
            return constant(Variant(t.number));
        case Tok::String:
            next();
            return constant(Variant(t.text));
        case Tok::BracedName: {
            next();
            Node n;
            n.op = Op::Name;
            n.index = nameIndex(t.text);
            return add(std::move(n));
        }
        case Tok::Name: {
            next();
            // A name followed by "(" is always a call, even "true(".
            if (isPunct("(")) return parseCall(t, depth);
            // true, false and null match in any case and become constants, not names.
            if (platform::equalsIgnoreCase(t.text, "true")) return constant(Variant(true));
            if (platform::equalsIgnoreCase(t.text, "false")) return constant(Variant(false));
            if (platform::equalsIgnoreCase(t.text, "null")) return constant(Variant());
            // Catches a keyword where a value should be, as in "1 + and" or "and 1".
            for (std::string_view keyword : {"and", "or", "not"})
                if (platform::equalsIgnoreCase(t.text, keyword))
                    fail(t.offset, "\"" + t.text + "\" needs a value before and after it");
            Node n;
            n.op = Op::Name;
            n.index = nameIndex(t.text);
            return add(std::move(n));
        }
        case Tok::Punct:
            if (t.text == "(") {
                next();
                enter(depth + 1);
                const std::uint32_t inner = parseOr(depth + 1);
                if (!isPunct(")")) fail(tok_.offset, "\")\" expected, found " + describe(tok_));
                next();
                return inner;
            }
            break;
        case Tok::End:
            fail(t.offset, "a value is missing at the end");
        }
        // Reached for any other punctuation, such as ")" or ",", where a value should be.
        fail(t.offset, "a value expected, found " + describe(t));
    }

    // Looks up the function in any case; "大写" also names capital. A name that parseName<Aggregate>
    // reads as an aggregate other than None becomes a Total node. Its one argument must be a field
    // name, bare or braced, not an expression.
    std::uint32_t parseCall(const Token& name, int depth) {
        const FunctionInfo* info = nullptr;
        for (const auto& f : kFunctions)
            if (platform::equalsIgnoreCase(f.doc.name, name.text)) info = &f;
        if (!info && name.text == kCapitalAmountFormat) info = &kFunctions[9];
        if (!info) fail(name.offset, "unknown function \"" + name.text + "\"");
        next(); // "("
        enter(depth + 1);
        if (auto agg = parseName<Aggregate>(info->doc.name); agg && *agg != Aggregate::None) {
            if (tok_.kind != Tok::Name && tok_.kind != Tok::BracedName)
                fail(tok_.offset, std::string(info->doc.name) + "() takes the name of a field");
            const std::string field = tok_.text;
            next();
            if (!isPunct(")")) fail(tok_.offset, "\")\" expected, found " + describe(tok_));
            next();
            // Totals are pooled on aggregate and field, so two Sum(金额) share one total and one
            // index into ExpressionScope::total.
            std::uint32_t index = 0;
            while (index < p_.totals.size() &&
                   !(p_.totals[index].aggregate == *agg && p_.totals[index].field == field))
                ++index;
            if (index == p_.totals.size()) p_.totals.push_back({*agg, field});
            Node n;
            n.op = Op::Total;
            n.index = index;
            return add(std::move(n));
        }
        Node n;
        n.op = Op::Call;
        n.sub = static_cast<std::uint8_t>(info->fn);
        // "f()" passes here, but the count check below rejects it, as every function needs at
        // least one value.
        if (!isPunct(")")) {
            for (;;) {
                n.kids.push_back(parseOr(depth + 1));
                if (isPunct(",")) {
                    next();
                    continue;
                }
                break;
            }
            if (!isPunct(")")) fail(tok_.offset, "\",\" or \")\" expected, found " + describe(tok_));
        }
        const int count = static_cast<int>(n.kids.size());
        // Example message: "mid(text, start, n) takes 2 or 3 values, not 1".
        if (count < info->minArgs || count > info->maxArgs)
            fail(name.offset,
                 std::string(info->doc.signature) + " takes " +
                     (info->minArgs == info->maxArgs
                          ? std::to_string(info->minArgs)
                          : std::to_string(info->minArgs) + " or " + std::to_string(info->maxArgs)) +
                     (info->maxArgs == 1 ? " value" : " values") + ", not " + std::to_string(count));
        next(); // ")"
        return add(std::move(n));
    }

    Expression::Program& p_;
    // s_ views p_.text, which must outlive the parser.
    std::string_view s_;
    std::size_t pos_ = 0;
    Token tok_;
};

// --- evaluating ---------------------------------------------------------------------------------

std::optional<double> number(const Variant& v) {
    // Null reads as 0, true as 1 and empty text as 0. Other text is a number only if it reads as
    // one, and dates have no number.
    struct Visitor {
        std::optional<double> operator()(std::monostate) const { return 0.0; }
        std::optional<double> operator()(std::int32_t i) const { return i; }
        std::optional<double> operator()(double d) const { return d; }
        std::optional<double> operator()(bool b) const { return b ? 1.0 : 0.0; }
        std::optional<double> operator()(platform::Date) const { return std::nullopt; }
        std::optional<double> operator()(platform::DateTime) const { return std::nullopt; }
        std::optional<double> operator()(const std::string& s) const {
            if (s.empty()) return 0.0;
            return platform::parseFloatText(s);
        }
    };
    return std::visit(Visitor{}, v.storage());
}

// A number result; what is no finite number has no value.
Variant numberValue(double d) {
    return std::isfinite(d) ? Variant(d) : Variant();
}

// Text is returned as it is; anything else becomes plain display text, so null is empty and 3.0 is
// "3".
std::string text(const Variant& v) {
    if (v.is<std::string>()) return v.get<std::string>();
    return formatValue(v, {});
}

// Text is read with parseDateTime; numbers are not dates.
std::optional<platform::DateTime> dateOf(const Variant& v) {
    if (v.is<platform::DateTime>()) return v.get<platform::DateTime>();
    if (v.is<platform::Date>()) return platform::toDateTime(v.get<platform::Date>());
    if (v.is<std::string>()) return parseDateTime(v.get<std::string>());
    return std::nullopt;
}

// Booleans count as numeric, so true = 1 compares as numbers.
bool isNumeric(const Variant& v) {
    return v.is<double>() || v.is<std::int32_t>() || v.is<bool>();
}

// Characters of a UTF-8 text as byte offsets: [0] = 0 ... [n] = size.
std::vector<std::size_t> characterBounds(std::string_view s) {
    // "单号" gives {0, 3, 6}, two characters.
    std::vector<std::size_t> out{0};
    for (std::size_t i = 0; i < s.size();) {
        i += platform::decodeUtf8At(s, i).length;
        out.push_back(i);
    }
    return out;
}

std::size_t clampCount(double n, std::size_t most) {
    // Negative and NaN counts become 0, and fractions are truncated, so 2.9 counts as 2.
    if (!(n > 0)) return 0;
    return n >= static_cast<double>(most) ? most : static_cast<std::size_t>(n);
}

class Evaluator {
  public:
    // Holds references only and serves one evaluate call.
    Evaluator(const Expression::Program& p, const ExpressionScope& scope) : p_(p), scope_(scope) {}

    Variant eval(std::uint32_t index) const {
        const Node& n = p_.nodes[index];
        switch (n.op) {
        case Op::Const:
            return p_.constants[n.index];
        case Op::Name:
            return scope_.name(n.index);
        case Op::Total:
            return scope_.total(n.index);
        case Op::Neg: {
            // A sign on a non-number, as -"abc", gives null.
            auto x = number(eval(n.kids[0]));
            return x ? numberValue(-*x) : Variant();
        }
        case Op::Not:
            return Variant(!Expression::truth(eval(n.kids[0])));
        // And and Or stop at the first deciding operand, so later operands are not evaluated; the
        // result is always a boolean.
        case Op::And:
            for (auto k : n.kids)
                if (!Expression::truth(eval(k))) return Variant(false);
            return Variant(true);
        case Op::Or:
            for (auto k : n.kids)
                if (Expression::truth(eval(k))) return Variant(true);
            return Variant(false);
        // Null operands add nothing: "a" & null is "a".
        case Op::Concat: {
            std::string out;
            for (auto k : n.kids)
                out += text(eval(k));
            return Variant(std::move(out));
        }
        case Op::Arith:
            return arith(n);
        case Op::Compare:
            return Variant(compare(static_cast<Cmp>(n.sub), eval(n.kids[0]), eval(n.kids[1])));
        case Op::Call:
            return call(static_cast<Fn>(n.sub), n.kids);
        }
        return {};
    }

  private:
    // Evaluates every operand first. In a chain of only '+', any text that is no number joins all
    // operands as text: "No. " + 12 is "No. 12", while "1" + 2 is 3. Otherwise operands fold left
    // to right, so 10-2-3 is 5, and any operand that is no number gives null.
    Variant arith(const Node& n) const {
        std::vector<Variant> values;
        values.reserve(n.kids.size());
        for (auto k : n.kids)
            values.push_back(eval(k));
        // "+" joins texts when one of its operands is a text that is no number: "No. " + 单号.
        const bool onlyPlus = n.ops.find_first_not_of('+') == std::string::npos;
        if (onlyPlus && std::any_of(values.begin(), values.end(),
                                    [](const Variant& v) { return v.is<std::string>() && !number(v); })) {
            std::string joined;
            for (const auto& v : values)
                joined += text(v);
            return Variant(std::move(joined));
        }
        std::optional<double> acc = number(values[0]);
        // acc is empty when the first operand is no number, which ends the loop with null.
        for (std::size_t i = 1; i < values.size() && acc; ++i) {
            const std::optional<double> x = number(values[i]);
            if (!x) return {};
            switch (n.ops[i - 1]) {
            case '+':
                *acc += *x;
                break;
            case '-':
                *acc -= *x;
                break;
            case '*':
                *acc *= *x;
                break;
            case '/': // no value rather than infinity
                if (*x == 0) return {};
                *acc /= *x;
                break;
            case '%':
                if (*x == 0) return {};
                *acc = std::fmod(*acc, *x);
                break;
            }
        }
        // An overflow to infinity also gives null.
        return acc ? numberValue(*acc) : Variant();
    }

    // If either side is a date, both sides are read as dates (text is parsed) and compared in
    // seconds. Otherwise, if either side is numeric, both are read as numbers, so null = 0 and 10
    // = "10" both hold. When a conversion fails, the texts are compared bytewise and
    // case-sensitively, so "10" < "9".
    static bool compare(Cmp cmp, const Variant& a, const Variant& b) {
        int order = 0;
        const auto da = a.is<platform::Date>() || a.is<platform::DateTime>() ? dateOf(a) : std::nullopt;
        const auto db = b.is<platform::Date>() || b.is<platform::DateTime>() ? dateOf(b) : std::nullopt;
        std::optional<double> na, nb;
        if (da || db) {
            const auto xa = da ? da : dateOf(a), xb = db ? db : dateOf(b);
            if (xa && xb) {
                na = static_cast<double>(xa->seconds);
                nb = static_cast<double>(xb->seconds);
            }
        } else if (isNumeric(a) || isNumeric(b)) {
            na = number(a);
            nb = number(b);
        }
        if (na && nb) {
            order = *na < *nb ? -1 : *na > *nb ? 1 : 0;
        } else {
            const std::string ta = text(a), tb = text(b);
            order = ta.compare(tb) < 0 ? -1 : ta == tb ? 0 : 1;
        }
        switch (cmp) {
        case Cmp::Eq:
            return order == 0;
        case Cmp::Ne:
            return order != 0;
        case Cmp::Lt:
            return order < 0;
        case Cmp::Le:
            return order <= 0;
        case Cmp::Gt:
            return order > 0;
        case Cmp::Ge:
            return order >= 0;
        }
        return false;
    }

    Variant call(Fn fn, const std::vector<std::uint32_t>& kids) const {
        // if evaluates only the branch it takes; every other function evaluates its first argument
        // up front.
        if (fn == Fn::If) return eval(Expression::truth(eval(kids[0])) ? kids[1] : kids[2]);
        const Variant a = eval(kids[0]);
        switch (fn) {
        case Fn::Round: {
            const auto x = number(a);
            const double digits =
                std::clamp(std::trunc(kids.size() > 1 ? number(eval(kids[1])).value_or(0) : 0), -15.0, 15.0);
            if (!x) return {};
            // As display formats round (half away from zero on the decimal value as written), so
            // round(2.675, 2) and format(2.675, "0.00") agree.
            const double scale = digits < 0 ? std::pow(10.0, -digits) : 1;
            const std::string pattern =
                digits > 0 ? "0." + std::string(static_cast<std::size_t>(digits), '0') : std::string("0");
            const auto rounded = platform::parseFloatText(formatNumber(*x / scale, pattern));
            return rounded ? numberValue(*rounded * scale) : Variant();
        }
        case Fn::Abs: {
            auto x = number(a);
            return x ? numberValue(std::fabs(*x)) : Variant();
        }
        case Fn::Len:
            // Counts characters, not bytes: len("单号") is 2.
            return Variant(static_cast<double>(characterBounds(text(a)).size() - 1));
        case Fn::Left:
        case Fn::Right: {
            const std::string s = text(a);
            const auto bounds = characterBounds(s);
            const std::size_t chars = bounds.size() - 1;
            // n is clamped to 0..length: left("单号12", 2) is "单号", and right("abc", 9) is "abc".
            const std::size_t n = clampCount(number(eval(kids[1])).value_or(0), chars);
            return Variant(fn == Fn::Left ? s.substr(0, bounds[n]) : s.substr(bounds[chars - n]));
        }
        case Fn::Mid: {
            const std::string s = text(a);
            const auto bounds = characterBounds(s);
            const std::size_t chars = bounds.size() - 1;
            // start counts from 1 and is 1 when not a number. A start below 1 begins at the first
            // character, and one past the end gives empty text. mid("abcdef", 2, 3) is "bcd"; with
            // n left out, the rest of the text is taken.
            const double start = number(eval(kids[1])).value_or(1);
            const std::size_t from = clampCount(start - 1, chars);
            const std::size_t n =
                kids.size() > 2 ? clampCount(number(eval(kids[2])).value_or(0), chars - from) : chars - from;
            return Variant(s.substr(bounds[from], bounds[from + n] - bounds[from]));
        }
        case Fn::Trim: {
            std::string s = text(a);
            // Trims only ASCII space, tab, CR and LF; the ideographic space stays.
            const auto first = s.find_first_not_of(" \t\r\n");
            if (first == std::string::npos) return Variant(std::string());
            return Variant(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
        }
        case Fn::Format:
            // The format argument is made text first, so format(x, 0) uses the format "0".
            return Variant(formatValue(a, text(eval(kids[1]))));
        case Fn::Capital: {
            auto x = number(a);
            // Null is refused even though it reads as 0, so capital(null) is null while
            // capital("") is 零元整.
            if (!x || a.isNull()) return {};
            auto capital = chineseCapitalAmount(*x);
            return capital ? Variant(std::move(*capital)) : Variant();
        }
        case Fn::Year:
        case Fn::Month:
        case Fn::Day:
        case Fn::Hour:
        case Fn::Minute:
        case Fn::Second: {
            const auto d = dateOf(a);
            if (!d) return {};
            const platform::CivilTime c = platform::civilFromDateTime(*d);
            const int part = fn == Fn::Year     ? c.year
                             : fn == Fn::Month  ? c.month
                             : fn == Fn::Day    ? c.day
                             : fn == Fn::Hour   ? c.hour
                             : fn == Fn::Minute ? c.minute
                                                : c.second;
            // Date parts come back as doubles, like every other number result.
            return Variant(static_cast<double>(part));
        }
        case Fn::If:
            break;
        }
        return {};
    }

    const Expression::Program& p_;
    const ExpressionScope& scope_;
};

} // namespace

std::variant<Expression, ExpressionError> Expression::parse(std::string_view text) {
    // The limit counts bytes; the column it reports counts characters.
    if (text.size() > kMaxExpressionLength)
        return ExpressionError{"longer than " + std::to_string(kMaxExpressionLength) + " bytes",
                               characterColumn(text, kMaxExpressionLength)};
    auto program = std::make_shared<Program>();
    program->text = std::string(text);
    try {
        // The constructor reads the first token, so lexing errors at the start are caught here
        // too.
        Parser parser(*program);
        program->root = parser.parseAll();
    } catch (const ParseFault& fault) {
        return ExpressionError{fault.message, characterColumn(text, fault.offset)};
    }
    Expression e;
    e.program_ = std::move(program);
    return e;
}

const std::string& Expression::text() const {
    return program_->text;
}
// Distinct names in order of first use; position i is the index ExpressionScope::name receives.
const std::vector<std::string>& Expression::names() const {
    return program_->names;
}
// Position i is the index ExpressionScope::total receives.
const std::vector<Expression::Total>& Expression::totals() const {
    return program_->totals;
}

Variant Expression::evaluate(const ExpressionScope& scope) const {
    // An Expression with no program evaluates to null.
    if (!program_) return {};
    return Evaluator(*program_, scope).eval(program_->root);
}

// Booleans count as they are, numbers when non-zero and texts when non-empty, so "0" and "false"
// are true. Null is false, and any other value, such as a date, is true.
bool Expression::truth(const Variant& value) {
    if (value.is<bool>()) return value.get<bool>();
    if (value.is<double>()) return value.get<double>() != 0;
    if (value.is<std::int32_t>()) return value.get<std::int32_t>() != 0;
    if (value.is<std::string>()) return !value.get<std::string>().empty();
    return !value.isNull();
}

std::span<const ExpressionFunction> expressionFunctions() {
    return kFunctionDocs;
}

// Records the byte range between the markers of each "[#...#]". Markers do not nest, so "[#a
// [#b#]" gives "a [#b". An opening marker with no closing one ends the search.
std::vector<TextReference> textReferences(std::string_view text) {
    std::vector<TextReference> out;
    for (std::size_t open = text.find("[#"); open != std::string_view::npos; open = text.find("[#", open)) {
        const std::size_t close = text.find("#]", open + 2);
        if (close == std::string_view::npos) break;
        out.push_back({open + 2, close});
        open = close + 2;
    }
    return out;
}

// Returns the 1-based column of the character at a byte offset; an offset past the end counts the
// whole text. In "单号 x", byte 7 is column 4.
std::size_t characterColumn(std::string_view text, std::size_t offset) {
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++column)
        i += platform::decodeUtf8At(text, i).length;
    return column;
}

} // namespace vx::report
