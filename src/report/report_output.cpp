// The report object's outputs: printing, the kit's preview window and the exports.
#include "report/report_output.h"

#include "report/output/qt_measurer.h"
#include "report/output/qt_painter.h"
#include "report/output/qt_printer.h"
#include "report/output/xlsx_export.h"
#include "report/viewer/preview_dialog.h"

#include <QDesktopServices>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace vx::report {

std::shared_ptr<const Document> GenerateForOutput(Report& report) {
    return report.Generate(qtMeasurer());
}

bool Print(Report& report, bool showDialog) {
    auto doc = GenerateForOutput(report);
    if (!showDialog && QPrinterInfo::defaultPrinter().isNull()) throw ReportError("no printer is installed");
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, *doc);
    if (showDialog) {
        QPrintDialog dialog(&printer);
        dialog.setMinMax(1, std::max(1, doc->pageCount()));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    printDocument(*doc, printer);
    return true;
}

bool PrintWith(Report& report, const PrintOptions& options) {
    auto doc = GenerateForOutput(report);
    QPrinter printer(QPrinter::HighResolution);
    if (!options.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(options.outputFile));
    } else if (!options.printerName.empty()) {
        if (QPrinterInfo::printerInfo(QString::fromStdString(options.printerName)).isNull())
            throw ReportError("printer \"" + options.printerName + "\" is not installed");
        printer.setPrinterName(QString::fromStdString(options.printerName));
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw ReportError("no printer is installed");
    }
    configurePrinter(printer, *doc);
    printer.setCopyCount(std::max(1, options.copies));
    switch (options.duplex) {
    case PrintOptions::Duplex::Auto:
        break;
    case PrintOptions::Duplex::Off:
        printer.setDuplex(QPrinter::DuplexNone);
        break;
    case PrintOptions::Duplex::LongSide:
        printer.setDuplex(QPrinter::DuplexLongSide);
        break;
    case PrintOptions::Duplex::ShortSide:
        printer.setDuplex(QPrinter::DuplexShortSide);
        break;
    }
    if (options.fromPage > 0) {
        QPageRanges ranges;
        ranges.addRange(options.fromPage,
                        options.toPage >= options.fromPage ? options.toPage : doc->pageCount());
        printer.setPageRanges(ranges);
    }
    printDocument(*doc, printer);
    return true;
}

void PrintPreview(Report& report, bool modal) {
    auto dialog = std::make_unique<PreviewDialog>(report);
    if (!modal) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        dialog.release()->viewer()->Start(); // the window owns itself from here
        return;
    }
    dialog->viewer()->Start();
    dialog->exec();
    if (!dialog->viewer()->errorText().isEmpty())
        throw ReportError(dialog->viewer()->errorText().toStdString());
}

void ExportToPdf(Report& report, const std::string& path) {
    writePdf(*GenerateForOutput(report), path);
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
        written =
            writePngs(*GenerateForOutput(report), option.FileName(), ExportOption(option).AsFileOption().dpi)
                .front();
        break;
    }
    if (doneOpen) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(written)));
    return true;
}

} // namespace vx::report
