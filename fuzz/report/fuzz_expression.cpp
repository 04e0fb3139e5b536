// Run: fuzz_expression -max_len=4096 CORPUS_DIR fuzz/seeds/fuzz_expression
// Expression texts: each parses to an expression or a fault with a column inside the text, and an
// expression evaluates over a small record without crashing, whatever its values.
#include "report/model/expression.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using vx::platform::Variant;
using namespace vx::report;

class Scope : public ExpressionScope {
  public:
    explicit Scope(std::uint8_t pick) : pick_(pick) {}
    Variant name(std::size_t i) const override {
        switch ((i + pick_) % 7) {
        case 0:
            return Variant(12.5);
        case 1:
            return Variant(std::int32_t{-3});
        case 2:
            return Variant("螺丝 M6");
        case 3:
            return Variant();
        case 4:
            return Variant(true);
        case 5:
            return Variant(vx::platform::Date{20000});
        default:
            return Variant(1e308);
        }
    }
    Variant total(std::size_t i) const override { return i % 2 ? Variant(0.0) : Variant(); }

  private:
    std::uint8_t pick_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto parsed = Expression::parse(text);
    if (const auto* fault = std::get_if<ExpressionError>(&parsed)) {
        if (fault->column < 1 || fault->column > text.size() + 1 || fault->message.empty()) std::abort();
        return 0;
    }
    const Expression& e = std::get<Expression>(parsed);
    (void)e.evaluate(Scope(data[0]));
    // References in a text: each inside the text, in order.
    std::size_t last = 0;
    for (const TextReference& ref : textReferences(text)) {
        if (ref.begin < last + 2 || ref.end < ref.begin || ref.end + 2 > text.size()) std::abort();
        last = ref.end + 2;
    }
    return 0;
}
