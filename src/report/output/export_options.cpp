// Export options the program can adjust before an export (no Qt: the file dialog is the platform's).
#include "report/output/export_options.h"
#include "platform/ascii.h"
#include "platform/interaction.h"
#include "platform/translation.h"

namespace vx::report {

std::string xlsxFileName(const std::string& name) {
    return platform::endsWithIgnoreCase(name, ".xls") ? name + "x" : name;
}

bool E2XLSOption::ShowOptionDlg() {
    // The dialog adds the pattern to the caption: "Excel workbook (*.xlsx)".
    auto chosen = platform::interaction().saveFileName(
        platform::translate("vx::report::E2XLSOption", "Export to Excel"),
        {{platform::translate("vx::report::E2XLSOption", "Excel workbook"), "*.xlsx"}},
        xlsxFileName(fileName_));
    if (!chosen) return false;
    fileName_ = *chosen;
    return true;
}

} // namespace vx::report
