#pragma once
// Printing a laid-out document through a QPrinter (the print dialog's printer, or one by name).
#include "report/layout/layout.h"

class QPrinter;

namespace vx::report {

// Paper size and orientation of the document's first page, full-page painting.
void configurePrinter(QPrinter& printer, const Document& doc);
// Paints the pages the printer's page ranges select (all when none); throws ReportError.
void printDocument(const Document& doc, QPrinter& printer);

} // namespace vx::report
