#include "report/layout/aggregates.h"

#include "platform/convert.h"

#include <algorithm>

namespace vx::report {

using platform::Variant;

std::optional<double> aggregateInput(const Variant& v) {
    if (v.is<std::int32_t>()) return v.get<std::int32_t>();
    if (v.is<double>()) return v.get<double>();
    if (v.is<bool>()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is<std::string>()) return platform::parseFloatText(v.get<std::string>());
    return std::nullopt;
}

void AggState::merge(const AggState& o) {
    sum += o.sum;
    count += o.count;
    min = std::min(min, o.min);
    max = std::max(max, o.max);
    onlyNumbers = onlyNumbers && o.onlyNumbers;
}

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

AggState aggregateRecords(const RecordTable& records, int field, Aggregate aggregate, int first, int last) {
    AggState state;
    for (int r = first; r < last; ++r)
        state.take(records.at(r, field), aggregate);
    return state;
}

std::string_view totalFormat(std::string_view ownFormat, Aggregate aggregate, std::string_view columnFormat) {
    if (!ownFormat.empty()) return ownFormat;
    return aggregate == Aggregate::Count ? std::string_view() : columnFormat;
}

std::size_t totalLabelEnd(const DetailGridDef& grid) {
    for (std::size_t c = 0; c < grid.columns.size(); ++c)
        if (grid.columns[c].total.aggregate != Aggregate::None) return c;
    return grid.columns.size();
}

} // namespace vx::report
