#pragma once
// The calibration page of a printer: rulers in millimetres crossing at the middle of the paper
// and a frame 10 mm inside its edges, printed with the printer's kept shift (printer_offsets.h).
// Folded in half both ways, the paper's folds cross the rulers at what the shift is still off by.
#include "report/report.h"

#include <string>

namespace vx::print {

// The page for `printer` on `paper` (a name of report::printPaperNames(); empty: A4), saying which
// shift it was printed with.
report::ReportDefinition CalibrationPage(const std::string& printer, const std::string& paper,
                                         const report::PaperShift& shift);

// Prints the calibration page to `printer` with its kept shift; throws report::ReportError.
void PrintCalibrationPage(const std::string& printer, const std::string& paper = {});

} // namespace vx::print
