// Printing a laid-out document through a QPrinter.
#include "report/output/qt_printer.h"

#include "report/model/report_error.h"
#include "report/output/qt_painter.h"

#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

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

} // namespace vx::report
