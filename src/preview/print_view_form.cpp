/*
 * A dialog that previews a report in a PrintViewer filling its whole area. AttachReport gives the
 * viewer the report and starts it. Each showing rebuilds the toolbar from kPreviewToolbar, and
 * closing the dialog stops the viewer if it is still running. The viewer's close button closes the
 * dialog. Custom buttons from report::ToolFirstCustom upward only show a message, while the Excel
 * button and the Excel export menu entry export the attached report to a workbook.
 */
#include "preview/print_view_form.h"

#include "core/messages.h"
#include "platform/interaction.h"
#include "report/report.h"
#include "report/report_output.h"
#include "report/viewer/print_viewer.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cstdio>

namespace vx::preview {

TPrintViewForm::TPrintViewForm(const Session& session, QWidget* owner)
    : QDialog(owner), viewer_(new report::PrintViewer(this)), m_asTitle(session.m_asTitle) {
    setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer_);
    // The design size, but never larger than the screen it opens on.
    QSize size(1248, 899);
    // Without a primary screen the design size stays. With an available area of 1366 x 768, 95% is
    // about 1298 x 730, so the dialog opens at 1248 x 730.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
    connect(viewer_, &report::PrintViewer::closeButtonClicked, this,
            &TPrintViewForm::GRPrintViewer1CloseButtonClick);
    connect(viewer_, &report::PrintViewer::customButtonClicked, this,
            &TPrintViewForm::GRPrintViewer1CustomButtonClick);
}

TPrintViewForm::~TPrintViewForm() = default;

void TPrintViewForm::AttachReport(report::Report& report) {
    report_ = &report;
    viewer_->SetReport(&report);
    viewer_->Start();
}

void TPrintViewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TPrintViewForm::FormShow() {
    // The toolbar is reset and refilled in kPreviewToolbar's order each time the dialog is shown;
    // UpdateToolbar then applies the new content.
    viewer_->ResetToolbarContent();
    for (int type : kPreviewToolbar)
        viewer_->AddToolbarControl(type);
    viewer_->UpdateToolbar();
}

void TPrintViewForm::closeEvent(QCloseEvent* event) {
    // Stop is called only while the viewer is running.
    if (viewer_->Running()) viewer_->Stop();
    event->accept();
    QDialog::closeEvent(event);
}

void TPrintViewForm::GRPrintViewer1CloseButtonClick() {
    close();
}

void TPrintViewForm::GRPrintViewer1CustomButtonClick(int btnId) {
    if (btnId >= report::ToolFirstCustom) {
        // snprintf cuts the message to fit the 64 bytes rather than overrunning.
        char text[64];
        std::snprintf(text, sizeof text, "执行自定义按钮任务, BtnID=%d", btnId);
        MsgBox(text, m_asTitle, 0);
        return;
    }
    // Other built-in button ids fall through here and do nothing.
    if (btnId == report::kExcelButton || btnId == report::kExcelFromExportMenu) exportToExcel();
}

QString TPrintViewForm::defaultExportFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location falls back to the home folder.
    if (folder.isEmpty()) folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("CustomExport.xlsx"));
}

void TPrintViewForm::exportToExcel() {
    // Before AttachReport there is nothing to export.
    if (!report_) return;
    viewer_->SetBusy(true);
    try {
        report::ExportOption* option = report_->PrepareExport(report::ExportType::Excel);
        // When PrepareExport gives no option, or one that is not an Excel option, nothing is
        // exported, but the export is still unprepared below.
        if (report::E2XLSOption* excel = option ? option->AsE2XLSOption() : nullptr) {
            // The workbook like the printout: the whole report as laid out, without a heading
            // row of its own (the page header shows the title), the sheet's grid lines or frozen
            // panes (the header block above the column titles would fill the window).
            excel->SetExportTitle(false);
            excel->SetShowGridLines(false);
            excel->SetFreezeTitles(false);
            excel->SetFileName(defaultExportFile().toStdString());
            // The report is exported only when the user accepts the options dialog.
            if (excel->ShowOptionDlg()) report::Export(*report_, true);
        }
    } catch (const std::exception& e) {
        MsgError(tr("Export failed!\n%1").arg(QString::fromUtf8(e.what())).toStdString(),
                 platform::kErrorTitle);
    }
    // This runs after both success and a caught failure, so the viewer is never left busy.
    report_->UnprepareExport();
    viewer_->SetBusy(false);
}

} // namespace vx::preview
