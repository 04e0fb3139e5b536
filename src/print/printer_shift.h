#pragma once
// Which shift a print takes (report::PaperShift): the one rule for the print job, the print dialog
// and the kit's own windows (the preview's Print).
#include "report/output/print_options.h"

namespace vx::print {

// Printing to a printer takes the offsets kept for it (system.ini, printer_offsets.h): the named
// printer's, or the default printer's when none is named; a print written to a file takes none.
// Throws report::ReportError when no such printer is installed.
void ApplyPrinterShift(report::PrintOptions& options);

// Makes the kit's own windows apply the rule to what they print; the program calls it at start.
void ShiftKitPrintsByPrinterOffsets();

} // namespace vx::print
