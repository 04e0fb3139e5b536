// What text-like controls and `[#name#]` references show.
#include "report/layout/layout_engine_p.h"
#include "report/model/display_format.h"

namespace vx::report {

const ParameterDef* DocumentState::findParameter(const Body& b, std::string_view name) const {
    for (int i = static_cast<int>(&b - bodies.data()); i >= 0;
         i = bodies[static_cast<std::size_t>(i)].parent) {
        for (const auto& p : bodies[static_cast<std::size_t>(i)].def->parameters)
            if (equalsIgnoreCase(p.name, name)) return &p;
    }
    return nullptr;
}

std::optional<std::string> DocumentState::fieldText(const Body& b, std::string_view name, int record,
                                                    std::string_view format) const {
    if (!b.def->detailGrid) return std::nullopt;
    const auto& recordset = b.def->detailGrid->recordset;
    const int field = findFieldIndex(recordset, name);
    if (field < 0) return std::nullopt;
    if (format.empty()) format = recordset.fields[static_cast<std::size_t>(field)].format;
    return formatValue(b.records->at(record, field), format);
}

DocumentState::TextPart DocumentState::referenceOf(const Body& b, std::string_view name) const {
    using Kind = TextPart::Kind;
    TextPart part;
    if (std::size_t open = name.find('('); open != std::string_view::npos && name.back() == ')') {
        if (auto agg = parseName<Aggregate>(name.substr(0, open))) {
            part.kind = Kind::Aggregate;
            part.aggregate = *agg;
            if (b.def->detailGrid)
                part.field = findFieldIndex(b.def->detailGrid->recordset,
                                            name.substr(open + 1, name.size() - open - 2));
            return part;
        }
    }
    if (b.def->detailGrid) {
        part.field = findFieldIndex(b.def->detailGrid->recordset, name);
        if (part.field >= 0) {
            part.kind = Kind::Field;
            return part;
        }
    }
    if ((part.parameter = findParameter(b, name)))
        part.kind = Kind::Parameter;
    else if (name == "PageNumber")
        part.kind = Kind::PageNumber;
    else if (name == "PageCount")
        part.kind = Kind::PageCount;
    else if (name == "PrintDate")
        part.kind = Kind::PrintDate;
    else if (name == "PrintTime")
        part.kind = Kind::PrintTime;
    else if (name == "Title")
        part.kind = Kind::Title;
    // An unknown name prints as nothing, as an unset field would.
    else
        part.kind = Kind::Nothing;
    return part;
}

const std::vector<DocumentState::TextPart>& DocumentState::textParts(const Body& b,
                                                                     std::string_view text) const {
    std::lock_guard lock(textPartsMutex_);
    TextParts& parts = textParts_[static_cast<std::size_t>(&b - bodies.data())];
    if (auto found = parts.find(text); found != parts.end()) return found->second;
    auto [it, added] = parts.try_emplace(std::string(text));
    const std::string_view own = it->first;
    std::vector<TextPart>& out = it->second;
    auto literal = [&](std::string_view run) {
        if (!run.empty()) out.push_back({TextPart::Kind::Literal, run});
    };
    std::size_t pos = 0;
    while (pos < own.size()) {
        std::size_t open = own.find("[#", pos);
        std::size_t close = open == std::string_view::npos ? open : own.find("#]", open + 2);
        if (close == std::string_view::npos) {
            literal(own.substr(pos));
            break;
        }
        literal(own.substr(pos, open - pos));
        out.push_back(referenceOf(b, own.substr(open + 2, close - open - 2)));
        pos = close + 2;
    }
    return out;
}

std::string DocumentState::partText(const Body& b, const TextPart& part, int record,
                                    const PageContext& ctx) const {
    using Kind = TextPart::Kind;
    switch (part.kind) {
    case Kind::Literal:
        return std::string(part.literal);
    case Kind::Aggregate:
        return aggregateText(b, part.aggregate, part.field, {});
    case Kind::Field:
        return formatValue(b.records->at(record, part.field),
                           b.def->detailGrid->recordset.fields[static_cast<std::size_t>(part.field)].format);
    case Kind::Parameter:
        return formatValue(part.parameter->value, {});
    case Kind::PageNumber:
        return std::to_string(ctx.number);
    case Kind::PageCount:
        return ctx.countKnown ? std::to_string(ctx.count) : std::string("?");
    case Kind::PrintDate:
        return formatDateTime(printDate, "yyyy-MM-dd");
    case Kind::PrintTime:
        return formatDateTime(printDate, "yyyy-MM-dd HH:mm:ss");
    case Kind::Title:
        return bodies.front().def->title;
    case Kind::Nothing:
        break;
    }
    return {};
}

std::string DocumentState::expandText(const Body& b, std::string_view text, int record,
                                      const PageContext& ctx) const {
    if (text.find("[#") == std::string_view::npos) return std::string(text);
    std::string out;
    for (const TextPart& part : textParts(b, text)) {
        if (part.kind == TextPart::Kind::Literal)
            out += part.literal;
        else
            out += partText(b, part, record, ctx);
    }
    return out;
}

std::string DocumentState::aggregateText(const Body& b, Aggregate agg, std::string_view field,
                                         std::string_view format) const {
    if (!b.def->detailGrid) return {};
    return aggregateText(b, agg, findFieldIndex(b.def->detailGrid->recordset, field), format);
}

std::string DocumentState::aggregateText(const Body& b, Aggregate agg, int index,
                                         std::string_view format) const {
    if (!b.def->detailGrid || index < 0) return {};
    const auto& recordset = b.def->detailGrid->recordset;
    auto result = fieldTotal(b, index, agg).result(agg);
    if (!result) return {};
    return formatNumber(*result,
                        totalFormat(format, agg, recordset.fields[static_cast<std::size_t>(index)].format));
}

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

std::optional<std::string> DocumentState::controlText(const Body& b, const ControlDef& c, int record,
                                                      const PageContext& ctx) const {
    switch (c.type) {
    case ControlType::Text:
        return expandText(b, c.text, record, ctx);
    case ControlType::Field:
        if (c.aggregate != Aggregate::None) return aggregateText(b, c.aggregate, c.field, c.format);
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
    default:
        return std::nullopt;
    }
}

std::string DocumentState::exportText(const ControlDef& c, int record) const {
    PageContext ctx;
    ctx.count = static_cast<int>(pages.size());
    return controlText(bodies.front(), c, record, ctx).value_or(std::string());
}

} // namespace vx::report
