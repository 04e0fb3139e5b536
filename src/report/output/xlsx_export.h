#pragma once
// Public API of the report kit.
// The Excel export of a laid-out document.
#include "report/layout/layout.h"
#include "report/output/export_options.h"

namespace vx::report {

// A workbook built from the report's data: one sheet with the header block, column titles,
// typed cells in the columns' display formats, totals, footer texts and sub-report tables.
// Throws ReportError.
void writeXlsx(const Document& doc, const E2XLSOption& options);

} // namespace vx::report
