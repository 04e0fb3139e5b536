/*
 * Asks for the .xlsx path an Excel export writes to, starting from xlsxFileName(fileName_), and
 * keeps the answer only when one is chosen.
 */
#include "platform/interaction.h"
#include "report/qt_output.h"
#include "report/report.h"

namespace vx::report {

bool E2XLSOption::ShowOptionDlg() {
    auto chosen = platform::interaction().saveFileName(
        "导出 Excel 文件", {{"Excel 工作簿 (*.xlsx)", "*.xlsx"}}, xlsxFileName(fileName_));
    if (!chosen) return false;
    fileName_ = *chosen;
    return true;
}

} // namespace vx::report
