#pragma once
// Expressions of templates: what `[#单价*数量#]`, a field box's expression, a conditional format's
// condition and a watermark compute. A small grammar evaluated over a compiled tree, so a template
// can do no more than read its record, its parameters and its page state:
//
//   or:      and { ("or" | "||") and }
//   and:     not { ("and" | "&&") not }
//   not:     ("not" | "!") not | compare
//   compare: concat [ ("=" | "==" | "<>" | "!=" | "<" | "<=" | ">" | ">=") concat ]
//   concat:  sum { "&" sum }
//   sum:     product { ("+" | "-" | "−") product }
//   product: unary { ("*" | "×" | "/" | "÷" | "%") unary }
//   unary:   ("-" | "−" | "+") unary | primary
//   primary: number | "text" | 'text' | true | false | null | name | {any name} | name "(" [or {"," or}] ")"
//            | "(" or ")"
//
// Names are letters, digits, "_" and "." (and any non-ASCII character but the operators × ÷ −), not
// starting with a digit; a name in braces may hold any character but "}". Keywords and function names
// are matched without regard to ASCII case. Parsed once; evaluating allocates only for texts.
#include "platform/variant.h"
#include "report/model/template_model.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vx::report {

// The longest expression and the deepest nesting a template may hold: bounds on the work and the
// stack an evaluation can take.
constexpr std::size_t kMaxExpressionLength = 4000;
constexpr int kMaxExpressionDepth = 48;

struct ExpressionError {
    std::string message;    // English, e.g. "unknown function \"foo\""
    std::size_t column = 1; // of the fault, from 1, in characters of the expression's text
};

// What names and totals mean while an expression is evaluated: the caller binds them once (by the
// index of Expression::names() and ::totals()) and answers each evaluation from the bound places.
class ExpressionScope {
  public:
    virtual ~ExpressionScope() = default;
    virtual platform::Variant name(std::size_t index) const = 0;
    virtual platform::Variant total(std::size_t index) const = 0;
};

class Expression {
  public:
    struct Total {
        Aggregate aggregate = Aggregate::Sum;
        std::string field;
    };

    // The expression of `text`, or where and why it is not one.
    static std::variant<Expression, ExpressionError> parse(std::string_view text);

    const std::string& text() const;
    const std::vector<std::string>& names() const; // every name it reads, each once
    const std::vector<Total>& totals() const;      // every Sum(field) etc., each once
    // Evaluated over `scope`. Never throws: what has no value (a division by zero, a number that is
    // not one, a text where a number belongs) is null, which prints as nothing.
    platform::Variant evaluate(const ExpressionScope& scope) const;
    // True when the value counts as yes: true, a number other than 0, a text other than "".
    static bool truth(const platform::Variant& value);

    struct Program;

  private:
    std::shared_ptr<const Program> program_;
};

// The functions an expression may call, with a line of help each (English; the designer translates
// them), in the order the expression editor lists them.
struct ExpressionFunction {
    std::string_view name;
    std::string_view signature;
    std::string_view help;
};
std::span<const ExpressionFunction> expressionFunctions();

// A `[#...#]` of a text: where its content starts and ends in the text (bytes).
struct TextReference {
    std::size_t begin = 0, end = 0;
};
// Every complete `[#...#]` of a text, in order; an unclosed "[#" and what follows is text.
std::vector<TextReference> textReferences(std::string_view text);

// The character column (from 1) of byte `offset` of a UTF-8 text.
std::size_t characterColumn(std::string_view text, std::size_t offset);

} // namespace vx::report
