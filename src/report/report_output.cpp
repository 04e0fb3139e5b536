// The report object's outputs: printing, the kit's preview window and the exports.
#include "report/report_output.h"

#include "report/preview_dialog.h"
#include "report/qt_measurer.h"
#include "report/qt_output.h"
#include "report/qt_painter.h"

#include <QDesktopServices>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace vx::report {

void configurePrinter(QPrinter& printer, const Document& doc) {
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(doc.title().empty() ? std::string("report") : doc.title()));
    if (doc.pageCount() > 0) printer.setPageLayout(pageLayoutFor(doc, 0, QPageSize::FuzzyMatch));
}

void printDocument(const Document& doc, QPrinter& printer) {
    const QPageRanges ranges = printer.pageRanges();
    QPainter painter;
    // Each page carries its own size (roll paper: each segment as long as its content). The paper
    // the print dialog left stands while the pages keep the size of page 1. Qt takes a new layout
    // for the page that follows, so it is set before that page is started.
    Lu width = doc.pageCount() > 0 ? doc.pageWidth(0) : 0,
       height = doc.pageCount() > 0 ? doc.pageHeight(0) : 0;
    auto takeSizeOf = [&](int i) {
        if (doc.pageWidth(i) == width && doc.pageHeight(i) == height) return;
        if (!printer.setPageLayout(pageLayoutFor(doc, i, QPageSize::FuzzyMatch)))
            throw ReportError("the printer cannot change the paper size between pages");
        width = doc.pageWidth(i);
        height = doc.pageHeight(i);
    };
    bool started = false;
    const double pxPerLu = printer.resolution() / 2540.0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (!ranges.isEmpty() && !ranges.contains(i + 1)) continue;
        takeSizeOf(i);
        if (!started) {
            if (!painter.begin(&printer)) throw ReportError("the printer could not start the print job");
            started = true;
        } else if (!printer.newPage()) {
            throw ReportError("the printer refused a new page");
        }
        // The offset of the paper's corner from the painter's origin where the printer cannot
        // paint the whole sheet.
        const QPointF origin = -printer.paperRect(QPrinter::DevicePixel).topLeft();
        paintPage(painter, doc, doc.page(i), pxPerLu, origin);
    }
    if (!started && !painter.begin(&printer)) throw ReportError("the printer could not start the print job");
    if (!painter.end()) throw ReportError("the print job failed");
}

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
