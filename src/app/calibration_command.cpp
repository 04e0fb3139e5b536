/*
 * Prints a printer's calibration page on the given paper and reports the outcome. A failure thrown
 * by the print step is shown as a translated error box and yields 1. Success puts a translated
 * confirmation naming the printer on standard output and yields 0.
 */
#include "app/calibration_command.h"

#include "core/messages.h"
#include "platform/control_escape.h"
#include "platform/interaction.h"
#include "platform/translation.h"
#include "print/calibration_page.h"

#include <cstdio>
#include <exception>

namespace vx::app {

int RunCalibrationCommand(const std::string& printer, const std::string& paper) {
    try {
        print::PrintCalibrationPage(printer, paper);
    } catch (const std::exception& e) {
        MsgError(platform::withArgs(
                     platform::translate("vx::app::Calibration", "Cannot print the calibration page: %1"),
                     {e.what()}),
                 platform::kErrorTitle);
        return 1;
    }
    // The printer name is escaped before it is written, so control characters in the argument
    // cannot act on the terminal.
    std::puts(platform::withArgs(
                  platform::translate("vx::app::Calibration", "The calibration page went to printer %1."),
                  {platform::escapeControls(printer)})
                  .c_str());
    return 0;
}

} // namespace vx::app
