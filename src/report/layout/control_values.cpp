// What controls show as values rather than as page text: for exports that keep numbers numbers
// and dates dates, and for the pictures they place.
#include "report/layout/layout_engine_p.h"

namespace vx::report {

// The record is clamped into [0, rows - 1]. With no rows, last is -1 and record becomes 0.
ControlValue DocumentState::controlValue(const Body& b, const ControlDef& c, int record,
                                         const PageContext& ctx) const {
    const int last = b.records->rows - 1;
    record = std::max(0, std::min(record, last));
    switch (c.type) {
    case ControlType::Field: {
        // A field that is not in the grid's recordset, or a body with no detail grid, falls
        // through to the text path below.
        const int field = b.def->detailGrid ? findFieldIndex(b.def->detailGrid->recordset, c.field) : -1;
        if (field < 0) break;
        const std::string& own = b.def->detailGrid->recordset.fields[std::size_t(field)].format;
        // Totals are computed before the empty-records check, so a total still shows, for example
        // a Count of 0, when there are no rows.
        if (c.aggregate != Aggregate::None) {
            const auto result = aggregateValue(b, field, c.aggregate, ctx);
            return {result ? platform::Variant(*result) : platform::Variant(),
                    std::string(totalFormat(c.format, c.aggregate, own))};
        }
        if (last < 0) return {};
        // The control's own format wins, and the field's format in the recordset is the fallback.
        return {b.records->at(record, field), c.format.empty() ? own : c.format};
    }
    case ControlType::Parameter:
        // A parameter that cannot be found gives an empty value.
        if (const ParameterDef* p = findParameter(b, c.parameter)) return {p->value, c.format};
        return {};
    case ControlType::PageNumber:
        return {platform::Variant(std::int32_t(ctx.number)), c.format};
    case ControlType::PageCount:
        return {platform::Variant(std::int32_t(ctx.count)), c.format};
    case ControlType::PrintDate:
        // With no format of its own, the print date uses "yyyy-MM-dd".
        return {platform::Variant(platform::dateTimeFromCivil(printDate)),
                c.format.empty() ? std::string("yyyy-MM-dd") : c.format};
    default:
        break;
    }
    // Every other type, and an unknown field, is exported as its page text, with no format. When
    // controlText gives nothing, the value is null.
    auto text = controlText(b, c, record, ctx);
    return {text ? platform::Variant(std::move(*text)) : platform::Variant(), {}};
}

namespace {

// The body laid out for a (sub-)report definition; the main report's when none is.
const Body& bodyFor(const DocumentState& s, const ReportDefinition* report) {
    // The body is matched by definition pointer. A null or unmatched report gives the first body.
    for (const Body& b : s.bodies)
        if (b.def == report) return b;
    return s.bodies.front();
}

} // namespace

ControlValue Document::controlValue(const ReportDefinition* report, const ControlDef& control, int record,
                                    int page) const {
    // The page count is the number of laid-out pages, and the page number is passed through as
    // given.
    PageContext ctx;
    ctx.number = page;
    ctx.count = static_cast<int>(state_->pages.size());
    return state_->controlValue(bodyFor(*state_, report), control, record, ctx);
}

ControlValue Document::groupControlValue(const ControlDef& control, int record, int groupLevel,
                                         int groupRun) const {
    PageContext ctx;
    ctx.count = static_cast<int>(state_->pages.size());
    ctx.groupLevel = groupLevel;
    // A group run at or past the number of recorded runs becomes -1.
    ctx.groupRun = groupRun < static_cast<int>(state_->groupRuns.size()) ? groupRun : -1;
    return state_->controlValue(state_->bodies.front(), control, record, ctx);
}

std::vector<Document::GroupPlace> Document::groupPlaces() const {
    std::vector<GroupPlace> out;
    // Only placements from body 0 are listed. The third field is true for footers and grid group
    // totals, and the last field marks grid group totals.
    for (std::size_t page = 0; page < state_->pages.size(); ++page)
        for (const Placement& p : state_->pages[page].items)
            if (p.body == 0 && (p.kind == PlaceKind::GroupHeader || p.kind == PlaceKind::GroupFooter ||
                                p.kind == PlaceKind::GridGroupTotal))
                out.push_back({p.flowItem, p.record, p.kind != PlaceKind::GroupHeader, p.snapshot,
                               static_cast<int>(page), p.y, p.height, p.kind == PlaceKind::GridGroupTotal});
    return out;
}

Picture Document::controlPicture(const ReportDefinition* report, const ControlDef& control,
                                 int record) const {
    return state_->controlPicture(bodyFor(*state_, report), control, record);
}

} // namespace vx::report
