#include "report/layout/report_data.h"

namespace vx::report {

const platform::Variant& RecordTable::at(int record, int field) const {
    static const platform::Variant null;
    if (field < 0 || record < 0 || record >= rows || static_cast<std::size_t>(field) >= columns.size())
        return null;
    const auto& column = columns[static_cast<std::size_t>(field)];
    return static_cast<std::size_t>(record) < column.size() ? column[static_cast<std::size_t>(record)] : null;
}

const ReportData* ReportData::subReportFor(const ControlDef* control) const {
    for (const auto& [c, data] : subReports)
        if (c == control) return data.get();
    return nullptr;
}

} // namespace vx::report
