#pragma once
// What layout reads: a snapshot of a report's definition and records, and the snapshots of the
// reports attached to its sub-report controls. Generated documents keep these alive, so pages can
// be laid out again on demand while the report object goes on changing.
#include "platform/variant.h"
#include "report/model/template_model.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx::report {

// Records column by column: columns[field][record].
struct RecordTable {
    std::vector<std::vector<platform::Variant>> columns;
    int rows = 0;

    const platform::Variant& at(int record, int field) const;
};

struct ReportData {
    std::shared_ptr<const ReportDefinition> def;
    std::shared_ptr<const RecordTable> records;
    // Sub-report control (inside *def) and the data that fills it.
    std::vector<std::pair<const ControlDef*, std::shared_ptr<const ReportData>>> subReports;

    const ReportData* subReportFor(const ControlDef* control) const;
};

} // namespace vx::report
