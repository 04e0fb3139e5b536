// What text-like controls and `[#name#]` references show.
#include "report/layout/layout_engine_p.h"
#include "report/model/display_format.h"

#include <algorithm>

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

std::optional<std::string> DocumentState::resolveName(const Body& b, std::string_view name, int record,
                                                      const PageContext& ctx) const {
    if (std::size_t open = name.find('('); open != std::string_view::npos && name.back() == ')') {
        if (auto agg = parseName<Aggregate>(name.substr(0, open)))
            return aggregateText(b, *agg, name.substr(open + 1, name.size() - open - 2), {}, ctx);
    }
    if (auto value = fieldText(b, name, record, {})) return value;
    if (const ParameterDef* p = findParameter(b, name)) return formatValue(p->value, {});
    if (name == "PageNumber") return std::to_string(ctx.number);
    if (name == "PageCount") return ctx.countKnown ? std::to_string(ctx.count) : std::string("?");
    if (name == "PrintDate") return formatDateTime(printDate, "yyyy-MM-dd");
    if (name == "PrintTime") return formatDateTime(printDate, "yyyy-MM-dd HH:mm:ss");
    if (name == "Title") return bodies.front().def->title;
    return std::nullopt;
}

std::string DocumentState::expandText(const Body& b, std::string_view text, int record,
                                      const PageContext& ctx) const {
    if (text.find("[#") == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find("[#", pos);
        std::size_t close = open == std::string_view::npos ? open : text.find("#]", open + 2);
        if (close == std::string_view::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        std::string_view name = text.substr(open + 2, close - open - 2);
        // An unknown name prints as nothing, as an unset field would.
        if (auto value = resolveName(b, name, record, ctx)) out += *value;
        pos = close + 2;
    }
    return out;
}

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
    if (ctx.groupRun < 0 || ctx.groupLevel < 0 || static_cast<std::size_t>(ctx.groupLevel) >= b.groups.size())
        return fieldTotal(b, field, aggregate).result(aggregate);
    const auto& tracked = b.groups[static_cast<std::size_t>(ctx.groupLevel)].tracked;
    const auto& run = groupRuns[static_cast<std::size_t>(ctx.groupRun)];
    const auto it = std::find(tracked.begin(), tracked.end(), AggKey{field, aggregate == Aggregate::Count});
    if (it == tracked.end()) return std::nullopt;
    return run.fields[static_cast<std::size_t>(it - tracked.begin())].result(aggregate);
}

bool DocumentState::aggregateKnown(const PageContext& ctx) const {
    return ctx.groupRun < 0 || groupRuns[static_cast<std::size_t>(ctx.groupRun)].complete;
}

std::optional<std::string> DocumentState::controlText(const Body& b, const ControlDef& c, int record,
                                                      const PageContext& ctx) const {
    switch (c.type) {
    case ControlType::Text:
        return expandText(b, c.text, record, ctx);
    case ControlType::Field:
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
