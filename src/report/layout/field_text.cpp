// What text-like controls and `[#name#]` references show.
#include "report/layout/layout_engine_p.h"
#include "report/model/display_format.h"

#include <algorithm>

namespace vx::report {

// Walks from this body up its chain of `parent` indexes and returns the first parameter whose name
// matches regardless of case, so a sub-report's own parameter hides a same-named one further up.
// The loop stops once `parent` is negative. `b` must be an element of `bodies`, because its index
// is found by pointer difference.
const ParameterDef* DocumentState::findParameter(const Body& b, std::string_view name) const {
    for (int i = static_cast<int>(&b - bodies.data()); i >= 0;
         i = bodies[static_cast<std::size_t>(i)].parent) {
        for (const auto& p : bodies[static_cast<std::size_t>(i)].def->parameters)
            if (equalsIgnoreCase(p.name, name)) return &p;
    }
    return nullptr;
}

// Gives nullopt when the body has no detail grid or the grid's recordset lacks the field. The
// value is formatted with `format`, or with the field's own format when `format` is empty.
std::optional<std::string> DocumentState::fieldText(const Body& b, std::string_view name, int record,
                                                    std::string_view format) const {
    if (!b.def->detailGrid) return std::nullopt;
    const auto& recordset = b.def->detailGrid->recordset;
    const int field = findFieldIndex(recordset, name);
    if (field < 0) return std::nullopt;
    if (format.empty()) format = recordset.fields[static_cast<std::size_t>(field)].format;
    return formatValue(b.records->at(record, field), format);
}

// Tries the interpretations in a fixed order, and the first match wins: an aggregate call such as
// `Sum(Amount)`, then a record field, then a parameter, then a built-in name. A field or parameter
// called `PageNumber` therefore hides the built-in one.
NameRef DocumentState::bindName(const Body& b, std::string_view name) const {
    using K = NameRef::Kind;
    NameRef ref;
    // The find check runs before `back()`, so an empty name never reaches it. For "Sum(Amount)",
    // open is 3 and the inner substring is substr(4, 11 - 3 - 2) = "Amount".
    if (std::size_t open = name.find('('); open != std::string_view::npos && name.back() == ')') {
        // A prefix that is not an aggregate name falls through, and the whole text is then looked
        // up as a field, parameter or built-in.
        if (auto agg = parseName<Aggregate>(name.substr(0, open))) {
            ref.kind = K::Total;
            ref.aggregate = *agg;
            // The result is still a Total when the inner field is not found, so it prints empty
            // rather than being treated as an unknown name.
            if (b.def->detailGrid)
                ref.field = findFieldIndex(b.def->detailGrid->recordset,
                                           name.substr(open + 1, name.size() - open - 2));
            return ref;
        }
    }
    if (b.def->detailGrid) {
        if (int field = findFieldIndex(b.def->detailGrid->recordset, name); field >= 0) {
            ref.kind = K::Field;
            ref.field = field;
            return ref;
        }
    }
    if (const ParameterDef* p = findParameter(b, name)) {
        ref.kind = K::Parameter;
        ref.parameter = p;
        return ref;
    }
    // Built-ins are compared with exact case, unlike parameters. The names are distinct, so at
    // most one of them matches.
    static constexpr std::pair<std::string_view, K> kBuiltIn[] = {
        {"PageNumber", K::PageNumber}, {"PageCount", K::PageCount}, {"PrintDate", K::PrintDate},
        {"PrintTime", K::PrintTime},   {"Title", K::Title},         {"CopyCaption", K::CopyCaption}};
    for (const auto& [builtIn, kind] : kBuiltIn)
        if (name == builtIn) ref.kind = kind;
    return ref;
}

// Turns a bound name into display text; nullopt comes back only for an Unknown name. A Total
// prints "" when its field or aggregate is unresolved or no value exists, and "?" while its group
// run is still being laid out.
std::optional<std::string> DocumentState::nameText(const Body& b, const NameRef& ref, int record,
                                                   const PageContext& ctx) const {
    using K = NameRef::Kind;
    switch (ref.kind) {
    case K::Unknown:
        return std::nullopt;
    case K::Total: {
        if (ref.field < 0 || ref.aggregate == Aggregate::None) return std::string();
        if (!aggregateKnown(ctx)) return std::string("?"); // as a page count not yet known
        auto result = aggregateValue(b, ref.field, ref.aggregate, ctx);
        if (!result) return std::string();
        const auto& field = b.def->detailGrid->recordset.fields[static_cast<std::size_t>(ref.field)];
        // The explicit format is empty here, so the total's format comes only from the aggregate
        // and the field's own format.
        return formatNumber(*result, totalFormat({}, ref.aggregate, field.format));
    }
    case K::Field:
        return formatValue(b.records->at(record, ref.field),
                           b.def->detailGrid->recordset.fields[static_cast<std::size_t>(ref.field)].format);
    case K::Parameter:
        return formatValue(ref.parameter->value, {});
    case K::PageNumber:
        return std::to_string(ctx.number);
    case K::PageCount:
        return ctx.countKnown ? std::to_string(ctx.count) : std::string("?");
    case K::PrintDate:
        return formatDateTime(printDate, "yyyy-MM-dd");
    case K::PrintTime:
        return formatDateTime(printDate, "yyyy-MM-dd HH:mm:ss");
    case K::Title:
        // The title is always the main report's, even when `b` is a sub-report's body.
        return bodies.front().def->title;
    case K::CopyCaption:
        return copyCaption(ctx);
    }
    return std::nullopt;
}

// Gives the same resolution as nameText, but as a raw value for expressions. Anything not yet
// known (an incomplete group total or page count) is an empty Variant rather than "?".
platform::Variant DocumentState::nameValue(const Body& b, const NameRef& ref, int record,
                                           const PageContext& ctx) const {
    using K = NameRef::Kind;
    using platform::Variant;
    switch (ref.kind) {
    case K::Unknown:
        return {};
    case K::Total: {
        if (ref.field < 0 || ref.aggregate == Aggregate::None || !aggregateKnown(ctx)) return {};
        auto result = aggregateValue(b, ref.field, ref.aggregate, ctx);
        return result ? Variant(*result) : Variant();
    }
    case K::Field:
        return b.records->at(record, ref.field);
    case K::Parameter:
        return ref.parameter->value;
    case K::PageNumber:
        return Variant(static_cast<std::int32_t>(ctx.number));
    case K::PageCount:
        return ctx.countKnown ? Variant(static_cast<std::int32_t>(ctx.count)) : Variant();
    case K::PrintDate:
        // PrintDate keeps only the calendar day of `printDate`, as a day count; PrintTime keeps
        // the full date and time.
        return Variant(
            platform::Date{platform::daysFromCivil(printDate.year, printDate.month, printDate.day)});
    case K::PrintTime:
        return Variant(platform::dateTimeFromCivil(printDate));
    case K::Title:
        return Variant(bodies.front().def->title);
    case K::CopyCaption:
        return Variant(copyCaption(ctx));
    }
    return {};
}

// A negative `ctx.copy` means the page context names no copy, and the document's own `copy` is
// used instead. A copy past the end of `copyCaptions` gets a static empty string, since the return
// is a reference.
const std::string& DocumentState::copyCaption(const PageContext& ctx) const {
    static const std::string none;
    const int c = ctx.copy >= 0 ? ctx.copy : copy;
    return c < static_cast<int>(copyCaptions.size()) ? copyCaptions[static_cast<std::size_t>(c)] : none;
}

// Binds every plain name and every total of the expression, in the expression's own order, so
// index i of `names` and `totals` answers the scope's name(i) and total(i). `anyKnown` becomes
// true once any name binds or any total's field is found.
BoundExpression DocumentState::bindExpression(const Body& b, Expression expression) const {
    BoundExpression out;
    for (const auto& name : expression.names()) {
        out.names.push_back(bindName(b, name));
        out.anyKnown = out.anyKnown || out.names.back().kind != NameRef::Kind::Unknown;
    }
    for (const auto& total : expression.totals()) {
        NameRef ref;
        ref.kind = NameRef::Kind::Total;
        ref.aggregate = total.aggregate;
        // Without a detail grid, a total's field is never looked up, so it cannot count toward
        // `anyKnown`.
        if (b.def->detailGrid) ref.field = findFieldIndex(b.def->detailGrid->recordset, total.field);
        out.anyKnown = out.anyKnown || ref.field >= 0;
        out.totals.push_back(ref);
    }
    out.expression = std::move(expression);
    return out;
}

namespace {

// Adapter through which an Expression asks for its i-th name or total during evaluation. It holds
// only references, so it must not outlive the evaluate call that makes it as a temporary.
class BodyScope final : public ExpressionScope {
  public:
    BodyScope(const DocumentState& s, const Body& b, const BoundExpression& e, int record,
              const PageContext& ctx)
        : s_(s), b_(b), e_(e), record_(record), ctx_(ctx) {}
    platform::Variant name(std::size_t i) const override {
        return s_.nameValue(b_, e_.names[i], record_, ctx_);
    }
    platform::Variant total(std::size_t i) const override {
        return s_.nameValue(b_, e_.totals[i], record_, ctx_);
    }

  private:
    const DocumentState& s_;
    const Body& b_;
    const BoundExpression& e_;
    int record_;
    const PageContext& ctx_;
};

} // namespace

platform::Variant DocumentState::evaluate(const Body& b, const BoundExpression& e, int record,
                                          const PageContext& ctx) const {
    return e.expression.evaluate(BodyScope(*this, b, e, record, ctx));
}

// A reference names what it always named; otherwise, when it is an expression, it computes. An
// expression whose names are all unknown prints nothing, as an unknown name always has.
TextCode DocumentState::compileText(const Body& b, std::string_view text) const {
    using Part = TextCode::Part;
    // Splits a text into parts: literal runs and one part per `[#...#]` reference. `begin` and
    // `end` bound the reference's content, and each delimiter is two characters. For "Total:
    // [#Sum(Amount)#]", begin is 9 and end is 20, the literal is substr(0, 9 - 2 - 0) = "Total: ",
    // and pos moves to 22.
    TextCode code;
    std::size_t pos = 0;
    auto literal = [&](std::string_view piece) {
        if (piece.empty()) return;
        if (!code.parts.empty() && code.parts.back().kind == Part::Kind::Literal)
            code.parts.back().literal += piece;
        else
            code.parts.push_back({Part::Kind::Literal, std::string(piece), {}, 0});
    };
    for (const TextReference& ref : textReferences(text)) {
        literal(text.substr(pos, ref.begin - 2 - pos));
        pos = ref.end + 2;
        const std::string_view content = text.substr(ref.begin, ref.end - ref.begin);
        Part part;
        part.kind = Part::Kind::Nothing;
        part.name = bindName(b, content);
        // A name that binds is used as it stands. Only otherwise is the content parsed as an
        // expression.
        if (part.name.kind != NameRef::Kind::Unknown) {
            part.kind = Part::Kind::Name;
        } else if (auto parsed = Expression::parse(content); std::holds_alternative<Expression>(parsed)) {
            BoundExpression bound = bindExpression(b, std::get<Expression>(std::move(parsed)));
            // An expression is kept when it binds at least one name or total, or uses none at all
            // (such as `1+2`). Otherwise, like text that fails to parse, it stays Nothing and
            // prints empty.
            if (bound.anyKnown || (bound.expression.names().empty() && bound.expression.totals().empty())) {
                part.kind = Part::Kind::Expression;
                part.expression = code.expressions.size();
                code.expressions.push_back(std::move(bound));
            }
        }
        code.parts.push_back(std::move(part));
    }
    // min keeps `substr` from being asked for a start past the end of the text.
    literal(text.substr(std::min(pos, text.size())));
    return code;
}

// Concatenates the parts for one record and page. A Name part that yields nullopt adds nothing,
// and expression results are formatted with no format.
std::string DocumentState::expandCode(const Body& b, const TextCode& code, int record,
                                      const PageContext& ctx) const {
    using Kind = TextCode::Part::Kind;
    std::string out;
    for (const auto& part : code.parts) {
        switch (part.kind) {
        case Kind::Literal:
            out += part.literal;
            break;
        case Kind::Name:
            if (auto value = nameText(b, part.name, record, ctx)) out += *value;
            break;
        case Kind::Expression:
            out += formatValue(evaluate(b, code.expressions[part.expression], record, ctx), {});
            break;
        case Kind::Nothing:
            break;
        }
    }
    return out;
}

CellCode DocumentState::compileCell(const Body& b, const std::string& expression,
                                    const std::vector<FormatRule>& rules) const {
    // Faults were refused when the template was read; one set since (by a program) shows nothing.
    CellCode code;
    // An empty or unparsable expression leaves `code.expression` unset, and controlText then
    // prints an empty string.
    if (!expression.empty())
        if (auto parsed = Expression::parse(expression); std::holds_alternative<Expression>(parsed))
            code.expression = bindExpression(b, std::get<Expression>(std::move(parsed)));
    // Rules whose condition fails to parse are dropped. `rulesSetFont` records whether any kept
    // rule sets any font member, which rowHeight uses to decide whether a record's rules must be
    // evaluated to measure it.
    for (const auto& rule : rules)
        if (auto parsed = Expression::parse(rule.condition); std::holds_alternative<Expression>(parsed)) {
            code.rules.push_back({&rule, bindExpression(b, std::get<Expression>(std::move(parsed)))});
            const Font& f = rule.font;
            code.rulesSetFont = code.rulesSetFont || f.family || f.size || f.bold || f.italic || f.underline;
        }
    return code;
}

std::optional<CellStyle> DocumentState::cellStyle(const Body& b, const CellCode& code, int record,
                                                  const PageContext& ctx) const {
    // Gives nullopt only when there are no rules; otherwise a style is returned even if no
    // condition holds.
    if (code.rules.empty()) return std::nullopt;
    CellStyle style;
    bool visibleSet = false;
    // Every rule whose condition is true is applied in order. Each one's font is layered on with
    // `over`, while colour and fill keep the first true rule's non-empty value, and visibility
    // keeps the first true rule that sets it.
    for (const auto& r : code.rules) {
        if (!Expression::truth(evaluate(b, r.condition, record, ctx))) continue;
        const FormatRule& rule = *r.rule;
        style.font = style.font.over(rule.font);
        if (!style.color) style.color = rule.color;
        if (!style.fill) style.fill = rule.fill;
        if (!visibleSet && rule.visible) {
            style.visible = *rule.visible;
            visibleSet = true;
        }
    }
    return style;
}

// Compiles a control's code once per body and control address, under `codeMutex_`. The unique_ptr
// keeps the CellCode at a fixed address, so the returned reference stays valid after the lock is
// released.
const CellCode& DocumentState::controlCode(const Body& b, const ControlDef& c) const {
    const auto key =
        std::make_pair(static_cast<std::size_t>(&b - bodies.data()), static_cast<const void*>(&c));
    std::lock_guard lock(codeMutex_);
    auto& slot = controlCode_[key];
    if (!slot) slot = std::make_unique<CellCode>(compileCell(b, c.expression, c.rules));
    return *slot;
}

// Returns a shared_ptr, so the caller keeps its code even if it was never stored. At or above
// 20000 cached texts, new texts are compiled for each use and not stored.
std::shared_ptr<const TextCode> DocumentState::textCode(const Body& b, std::string_view text) const {
    // By the text itself: any caller's text is found again, and a stale one never is. A template's
    // texts are bounded (kMaxReferences); past that, a text is compiled for its one use.
    constexpr std::size_t kMaxCachedTexts = 20000;
    auto key = std::make_pair(static_cast<std::size_t>(&b - bodies.data()), std::string(text));
    std::lock_guard lock(codeMutex_);
    if (auto found = textCode_.find(key); found != textCode_.end()) return found->second;
    auto code = std::make_shared<const TextCode>(compileText(b, text));
    if (textCode_.size() < kMaxCachedTexts) textCode_.emplace(std::move(key), code);
    return code;
}

std::string DocumentState::expandText(const Body& b, std::string_view text, int record,
                                      const PageContext& ctx) const {
    // A text with no `[#` is returned as it is, without compiling or caching.
    if (text.find("[#") == std::string_view::npos) return std::string(text);
    return expandCode(b, *textCode(b, text), record, ctx);
}

// Works as a Total does in nameText, but the control's explicit `format` is passed to totalFormat.
std::string DocumentState::aggregateText(const Body& b, Aggregate agg, std::string_view field,
                                         std::string_view format, const PageContext& ctx) const {
    if (!b.def->detailGrid) return {};
    const auto& recordset = b.def->detailGrid->recordset;
    int index = findFieldIndex(recordset, field);
    if (index < 0) return {};
    if (!aggregateKnown(ctx)) return "?"; // as a page count not yet known
    auto result = aggregateValue(b, index, agg, ctx);
    if (!result) return {};
    return formatNumber(*result,
                        totalFormat(format, agg, recordset.fields[static_cast<std::size_t>(index)].format));
}

// Whole-report totals are cached per body, field and whether counting. Every aggregate other than
// Count shares one Sum pass over rows 0 to `rows`, and `result(aggregate)` then reads the
// requested aggregate from it.
const AggState& DocumentState::fieldTotal(const Body& b, int field, Aggregate aggregate) const {
    const bool counting = aggregate == Aggregate::Count;
    const auto key = std::make_tuple(static_cast<std::size_t>(&b - bodies.data()), field, counting);
    std::lock_guard lock(totalsMutex_);
    auto found = totals_.find(key);
    if (found == totals_.end())
        found = totals_
                    .emplace(key,
                             aggregateRecords(*b.records, field, counting ? Aggregate::Count : Aggregate::Sum,
                                              0, b.records->rows))
                    .first;
    return found->second;
}

std::optional<double> DocumentState::aggregateValue(const Body& b, int field, Aggregate aggregate,
                                                    const PageContext& ctx) const {
    // With no group run, or a level outside the body's groups, the whole report's totals are used.
    if (ctx.groupRun < 0 || ctx.groupLevel < 0 || static_cast<std::size_t>(ctx.groupLevel) >= b.groups.size())
        return fieldTotal(b, field, aggregate).result(aggregate);
    const auto& tracked = b.groups[static_cast<std::size_t>(ctx.groupLevel)].tracked;
    const auto& run = groupRuns[static_cast<std::size_t>(ctx.groupRun)];
    // The group level keeps only certain (field, counting) keys, and the key's position in
    // `tracked` indexes the run's fields. An untracked key gives nullopt, which prints empty.
    const auto it = std::find(tracked.begin(), tracked.end(), AggKey{field, aggregate == Aggregate::Count});
    if (it == tracked.end()) return std::nullopt;
    return run.fields[static_cast<std::size_t>(it - tracked.begin())].result(aggregate);
}

// Whole-report totals are computed over every record at once, so they are always known. A group's
// totals are known only once its run is complete.
bool DocumentState::aggregateKnown(const PageContext& ctx) const {
    return ctx.groupRun < 0 || groupRuns[static_cast<std::size_t>(ctx.groupRun)].complete;
}

std::optional<std::string> DocumentState::controlText(const Body& b, const ControlDef& c, int record,
                                                      const PageContext& ctx) const {
    switch (c.type) {
    case ControlType::Text:
    case ControlType::Field:
        // A control with an expression always uses it, ahead of its text, field or aggregate. An
        // expression that failed to compile prints an empty string.
        if (!c.expression.empty()) {
            const CellCode& code = controlCode(b, c);
            return code.expression ? formatValue(evaluate(b, *code.expression, record, ctx), c.format)
                                   : std::string();
        }
        if (c.type == ControlType::Text) return expandText(b, c.text, record, ctx);
        if (c.aggregate != Aggregate::None) return aggregateText(b, c.aggregate, c.field, c.format, ctx);
        return fieldText(b, c.field, record, c.format).value_or(std::string());
    case ControlType::Parameter: {
        const ParameterDef* p = findParameter(b, c.parameter);
        return p ? formatValue(p->value, c.format) : std::string();
    }
    case ControlType::PageNumber:
        return formatNumber(ctx.number, c.format);
    case ControlType::PageCount:
        return ctx.countKnown ? formatNumber(ctx.count, c.format) : std::string("?");
    case ControlType::PrintDate:
        return formatDateTime(printDate, c.format.empty() ? "yyyy-MM-dd" : c.format);
    // Other control types are not text-like, and nullopt tells the caller there is no text.
    default:
        return std::nullopt;
    }
}

// Exports see no particular page: a fresh context whose page count is the number of pages laid out
// so far, always in the main report's body.
std::string DocumentState::exportText(const ControlDef& c, int record) const {
    PageContext ctx;
    ctx.count = static_cast<int>(pages.size());
    return controlText(bodies.front(), c, record, ctx).value_or(std::string());
}

} // namespace vx::report
