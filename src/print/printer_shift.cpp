#include "print/printer_shift.h"

#include "print/printer_offsets.h"
#include "report/output/page_output.h"

namespace vx::print {

void ApplyPrinterShift(report::PrintOptions& options) {
    options.shift = options.outputFile.empty() ? PrinterShift(report::installedPrinter(options.printerName))
                                               : report::PaperShift{};
}

void ShiftKitPrintsByPrinterOffsets() {
    report::setPrintAdjustment(&ApplyPrinterShift);
}

} // namespace vx::print
