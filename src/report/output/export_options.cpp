// Export options the program can adjust before an export (no Qt: the file dialog is the platform's).
#include "report/output/export_options.h"
#include "platform/ascii.h"
#include "platform/interaction.h"

namespace vx::report {

std::string xlsxFileName(const std::string& name) {
    return platform::endsWithIgnoreCase(name, ".xls") ? name + "x" : name;
}

bool E2XLSOption::ShowOptionDlg() {
    auto chosen = platform::interaction().saveFileName(
        "导出 Excel 文件", {{"Excel 工作簿 (*.xlsx)", "*.xlsx"}}, xlsxFileName(fileName_));
    if (!chosen) return false;
    fileName_ = *chosen;
    return true;
}

} // namespace vx::report
