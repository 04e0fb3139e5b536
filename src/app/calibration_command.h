#pragma once
#include <string>

namespace vx::app {

// vxprint --calibrate=PRINTER [--paper=NAME]: prints the printer's calibration page. 0 when it
// went to the printer; 1 after the error was shown.
int RunCalibrationCommand(const std::string& printer, const std::string& paper);

} // namespace vx::app
