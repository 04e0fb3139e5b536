#pragma once
// Outputs of a laid-out document: printer and Excel workbook (PDF and PNG are in qt_painter.h).
#include "report/layout.h"

#include <string>

class QPrinter;

namespace vx::report {

class E2XLSOption;

// Paper size and orientation of the document's first page, full-page painting.
void configurePrinter(QPrinter& printer, const Document& doc);
// Paints the pages the printer's page ranges select (all when none); throws ReportError.
void printDocument(const Document& doc, QPrinter& printer);

// A workbook built from the report's data: one sheet with the header block, column titles,
// typed cells in the columns' display formats, totals, footer texts and sub-report tables.
// Throws ReportError.
void writeXlsx(const Document& doc, const E2XLSOption& options);

} // namespace vx::report
