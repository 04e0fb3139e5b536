/*
 * A dialog that fills its whole area with a PrintViewer and takes its title from the report. The
 * viewer's close button rejects the dialog, and both Excel button ids lead to exportExcel.
 * exportExcel asks for the workbook options, then writes the viewer's current document with the
 * toolbar disabled and shows any failure in a message box.
 */
#include "report/viewer/preview_dialog.h"

#include "platform/interaction.h"
#include "report/output/xlsx_export.h"
#include "report/report.h"

#include <QVBoxLayout>

namespace vx::report {

// report_ is a reference that the dialog keeps for exportExcel, so the report must outlive the
// dialog.
PreviewDialog::PreviewDialog(report::Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setWindowTitle(report.Title().empty()
                       ? tr("Print preview")
                       : tr("Print preview - %1").arg(QString::fromStdString(report.Title())));
    resize(1100, 860);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    viewer_ = new PrintViewer(this);
    layout->addWidget(viewer_);
    // No layout starts here; callers start it through viewer()->Start().
    viewer_->SetReport(&report);
    connect(viewer_, &PrintViewer::closeButtonClicked, this, &QDialog::reject);
    // Custom button ids other than these two are ignored by the dialog.
    connect(viewer_, &PrintViewer::customButtonClicked, this, [this](int id) {
        if (id == kExcelButton || id == kExcelFromExportMenu) exportExcel();
    });
}

void PreviewDialog::exportExcel() {
    E2XLSOption options;
    // The default name is the report title, or "report" when the title is empty, plus ".xlsx"; a
    // declined option dialog exports nothing.
    options.SetFileName((report_.Title().empty() ? std::string("report") : report_.Title()) + ".xlsx");
    if (!options.ShowOptionDlg()) return;
    viewer_->SetBusy(true);
    try {
        // document() is null before Start or after a failed generation; the export is then skipped
        // silently.
        if (auto doc = viewer_->document()) {
            // The layout may still be running; the workbook needs the data only, not the pages.
            writeXlsx(*doc, options);
        }
    } catch (const std::exception& e) {
        platform::interaction().messageBox(e.what(), platform::kErrorTitle,
                                           platform::MbOk | platform::MbIconError);
    }
    // Runs after the catch as well, so the toolbar comes back after a std::exception too.
    viewer_->SetBusy(false);
}

} // namespace vx::report
