// The report object's outputs: printing, the kit's preview window and the exports.
#include "report/report_output.h"

#include "report/output/page_output.h"
#include "report/output/qt_measurer.h"
#include "report/output/qt_painter.h"
#include "report/output/xlsx_export.h"
#include "report/viewer/preview_dialog.h"

#include <QDesktopServices>
#include <QUrl>

namespace vx::report {

namespace {
// The pages the options select, to the printer (or file) they name.
void printPages(const Document& doc, PrintOptions options) {
    // options is a by-value copy, so adjustPrint changes only this copy before the printer opens.
    adjustPrint(options);
    sendPages(doc, *openPrinterOutput(doc, options), selectedPages(doc, options));
}
} // namespace

// The one place where every output here generates its document, so all of them lay out with the
// same Qt measurer.
std::shared_ptr<const Document> GenerateForOutput(Report& report) {
    return report.Generate(qtMeasurer());
}

bool Print(Report& report, bool showDialog) {
    // The document is generated before the dialog opens, even when the user then cancels.
    auto doc = GenerateForOutput(report);
    // A cancelled dialog returns false before anything is sent.
    PrintOptions options; // without the dialog: the default printer
    if (showDialog) {
        auto chosen = askPrintOptions(*doc);
        if (!chosen) return false;
        options = *chosen;
    }
    printPages(*doc, options);
    return true;
}

bool PrintWith(Report& report, const PrintOptions& options) {
    // Returns true whenever it returns; failures reach the caller as exceptions.
    printPages(*GenerateForOutput(report), options);
    return true;
}

void PrintPreview(Report& report, bool modal) {
    auto dialog = std::make_unique<PreviewDialog>(report);
    if (!modal) {
        // Qt deletes the window when it closes; release stops the unique_ptr from deleting it too
        // at return.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog.release()->viewer()->Start(); // the window owns itself from here
        return;
    }
    // Layout starts before exec, so it runs inside the dialog's event loop; the error is read only
    // after the window closes.
    dialog->viewer()->Start();
    dialog->exec();
    if (!dialog->viewer()->errorText().isEmpty())
        throw ReportError(dialog->viewer()->errorText().toStdString());
}

void ExportToPdf(Report& report, const std::string& path) {
    auto doc = GenerateForOutput(report);
    // The empty options select pages as a default PrintOptions would.
    sendPages(*doc, *openPdfOutput(*doc, path), selectedPages(*doc, {}));
}

void ExportToXlsx(Report& report, const E2XLSOption& options) {
    writeXlsx(*GenerateForOutput(report), options);
}

bool Export(Report& report, bool doneOpen) {
    if (!report.PreparedExport()) throw ReportError("Export without PrepareExport");
    // A copy: generation runs the events, which may load the template again.
    const ExportOption option = *report.PreparedExport();
    if (option.FileName().empty()) throw ReportError("no file name for the export");
    std::string written;
    switch (option.Type()) {
    case ExportType::Excel: {
        E2XLSOption excel = *ExportOption(option).AsE2XLSOption();
        // xlsxFileName rewrites the name before export; written takes the rewritten name, so
        // doneOpen opens the file actually written.
        excel.SetFileName(xlsxFileName(excel.FileName()));
        ExportToXlsx(report, excel);
        written = excel.FileName();
        break;
    }
    case ExportType::Pdf:
        ExportToPdf(report, option.FileName());
        written = option.FileName();
        break;
    case ExportType::Png:
        // writePngs gives the written file names, and only the first is kept for doneOpen.
        written =
            writePngs(*GenerateForOutput(report), option.FileName(), ExportOption(option).AsFileOption().dpi)
                .front();
        break;
    }
    if (doneOpen) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(written)));
    return true;
}

} // namespace vx::report
