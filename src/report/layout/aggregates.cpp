/*
 * Implements the column totals declared in aggregates.h. Values become numbers through
 * aggregateInput, are folded into an AggState with take, and are read back with result. States for
 * separate ranges can be combined with merge. The same file also finds which aggregates a control
 * displays, by scanning Agg(field) calls in its expression, its rule conditions and the [#...#]
 * references of its text.
 */
#include "report/layout/aggregates.h"

#include "platform/convert.h"

#include <algorithm>
#include <cctype>

namespace vx::report {

using platform::Variant;

// An int32 or double widens to double, true gives 1.0 and false gives 0.0, and text goes through
// parseFloatText. Every other kind gives nullopt and so is not counted.
std::optional<double> aggregateInput(const Variant& v) {
    if (v.is<std::int32_t>()) return v.get<std::int32_t>();
    if (v.is<double>()) return v.get<double>();
    if (v.is<bool>()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is<std::string>()) return platform::parseFloatText(v.get<std::string>());
    return std::nullopt;
}

// An empty state keeps min at +infinity and max at -infinity. Merging it therefore leaves the
// other side's min and max unchanged, while sums and counts simply add.
void AggState::merge(const AggState& o) {
    sum += o.sum;
    count += o.count;
    min = std::min(min, o.min);
    max = std::max(max, o.max);
    onlyNumbers = onlyNumbers && o.onlyNumbers;
}

// Sum over no values gives 0 and Count gives 0. Avg, Min and Max give nullopt. For example, values
// 2 and 6 give an Avg of 8 / 2 = 4.
std::optional<double> AggState::result(Aggregate a) const {
    switch (a) {
    case Aggregate::Sum:
        return sum;
    case Aggregate::Count:
        return static_cast<double>(count);
    case Aggregate::Avg:
        return count ? std::optional<double>(sum / static_cast<double>(count)) : std::nullopt;
    case Aggregate::Min:
        return count ? std::optional<double>(min) : std::nullopt;
    case Aggregate::Max:
        return count ? std::optional<double>(max) : std::nullopt;
    case Aggregate::None:
        break;
    }
    return std::nullopt;
}

// The range is half-open, so first == last gives an empty state. The row indices are not checked
// here and are passed straight to records.at.
AggState aggregateRecords(const RecordTable& records, int field, Aggregate aggregate, int first, int last) {
    AggState state;
    for (int r = first; r < last; ++r)
        state.take(records.at(r, field), aggregate);
    return state;
}

// A Count with no format of its own gets no format at all. Three rows then print as "3", not as
// "3.00" from a "0.00" column format.
std::string_view totalFormat(std::string_view ownFormat, Aggregate aggregate, std::string_view columnFormat) {
    if (!ownFormat.empty()) return ownFormat;
    return aggregate == Aggregate::Count ? std::string_view() : columnFormat;
}

// For columns with aggregates None, None, Sum this returns 2. When no column has a total it
// returns the column count.
std::size_t totalLabelEnd(const DetailGridDef& grid) {
    for (std::size_t c = 0; c < grid.columns.size(); ++c)
        if (grid.columns[c].total.aggregate != Aggregate::None) return c;
    return grid.columns.size();
}

namespace {

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Each `Agg(field)` in `reference` (any case of the aggregate's name).
void aggregatesIn(std::string_view reference, std::vector<std::pair<Aggregate, std::string>>& out) {
    // Each '(' is checked in turn. The name is the run of letters, digits and underscores just
    // before it, so in "x+sum( Qty )" the name is "sum" and the field is "Qty".
    for (std::size_t open = reference.find('('); open != std::string_view::npos;
         open = reference.find('(', open + 1)) {
        std::size_t start = open;
        while (start > 0 && isNameChar(reference[start - 1]))
            --start;
        const std::size_t close = reference.find(')', open);
        // When no ')' follows, the rest of the string is skipped, since no later '(' can be closed
        // either.
        if (close == std::string_view::npos) return;
        const std::string_view name = reference.substr(start, open - start);
        for (const auto& [aggregate, aggName] : enumNames<Aggregate>())
            if (aggregate != Aggregate::None && equalsIgnoreCase(name, aggName)) {
                std::string_view field = reference.substr(open + 1, close - open - 1);
                while (!field.empty() && field.front() == ' ')
                    field.remove_prefix(1);
                while (!field.empty() && field.back() == ' ')
                    field.remove_suffix(1);
                out.emplace_back(aggregate, std::string(field));
            }
    }
}

} // namespace

std::vector<std::pair<Aggregate, std::string>> aggregatesShownBy(const ControlDef& c) {
    std::vector<std::pair<Aggregate, std::string>> out;
    // A field box's own aggregate comes first in the list.
    if (c.type == ControlType::Field && c.aggregate != Aggregate::None)
        out.emplace_back(c.aggregate, c.field);
    // An expression or a rule's condition may read totals as well as a text's references.
    if (!c.expression.empty()) aggregatesIn(c.expression, out);
    for (const auto& rule : c.rules) aggregatesIn(rule.condition, out);
    // Only Text and Barcode controls have their text scanned for references.
    if (c.type != ControlType::Text && c.type != ControlType::Barcode) return out;
    const std::string_view text = c.text;
    // In "[#Sum(Qty)#] and [#Max(Price)#]" each inner span is passed to aggregatesIn. Jumping open
    // to close resumes the search after the "#]". A "[#" without a closing "#]" ends the scan.
    for (std::size_t open = text.find("[#"); open != std::string_view::npos;
         open = text.find("[#", open + 2)) {
        const std::size_t close = text.find("#]", open + 2);
        if (close == std::string_view::npos) break;
        aggregatesIn(text.substr(open + 2, close - open - 2), out);
        open = close;
    }
    return out;
}

} // namespace vx::report
