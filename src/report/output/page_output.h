#pragma once
// Public API of the report kit.
// Outputs that take a laid-out document one page at a time, so that their caller can report each
// page and stop between pages. An output destroyed before finish() leaves nothing behind: no file,
// and no job in the print spooler. Every PDF file and every printout of the kit and of the program
// goes through these.
#include "report/layout/layout.h"
#include "report/model/report_error.h"
#include "report/output/print_options.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace vx::report {

class PageOutput {
  public:
    virtual ~PageOutput() = default;
    // Throws ReportError.
    virtual void addPage(const Page& page) = 0;
    // Completes the output; throws ReportError.
    virtual void finish() = 0;
};

// The text metrics every output lays out with (Qt's fonts; needs a QGuiApplication).
std::shared_ptr<const TextMeasurer> outputMeasurer();

// A PDF file: written beside `path` and renamed onto it by finish(), so that an earlier file of
// that name stays until the new one is whole. Our own writer writes it, or Qt's PDF engine when a
// page has a font ours cannot embed.
std::unique_ptr<PageOutput> openPdfOutput(const Document& doc, const std::string& path);

// A job in the print spooler for options.printerName (empty: the default printer), with the
// options' copies, duplex, paper and shift; pages stream into the job as they come, and
// destroying the output before finish() cancels the job. With options.outputFile set, a PDF file instead.
// Throws ReportError when that printer (or any default one) is not installed.
std::unique_ptr<PageOutput> openPrinterOutput(const Document& doc, const PrintOptions& options);

// The spooler's name of printer `name`, or of the default printer when `name` is empty; throws
// ReportError when there is no such printer.
std::string installedPrinter(const std::string& name);

// The spooler's printers by name (no instances), sorted.
std::vector<std::string> installedPrinters();

// The paper names a print job may ask for as its media (PrintOptions::paper).
const std::vector<std::string>& printPaperNames();
// The one of printPaperNames() that `name` is, without regard to ASCII case.
std::optional<std::string> printPaperName(std::string_view name);

// The print dialog for `doc`: the printer, copies, duplex and page range the user chose, or
// nothing when the dialog was cancelled.
std::optional<PrintOptions> askPrintOptions(const Document& doc, QWidget* parent = nullptr);

// What the program does to each print the kit's own windows and Print send, before the output opens
// (the printer's own shift, which the program keeps); nothing until it is set.
void setPrintAdjustment(void (*adjust)(PrintOptions& options));
void adjustPrint(PrintOptions& options);

// The pages (from 0) that options.fromPage and options.toPage select.
std::vector<int> selectedPages(const Document& doc, const PrintOptions& options);

// Asked before each page and before the output is finished, with the pages sent so far; false
// stops the output there.
using ProceedWithPages = std::function<bool(int sent, int total)>;

// Sends `pages` of `doc` into `output` one at a time and finishes it; throws ReportError. False
// when `proceed` stopped it: the output is left unfinished, so destroying it leaves nothing behind.
bool sendPages(const Document& doc, PageOutput& output, const std::vector<int>& pages,
               const ProceedWithPages& proceed = {});

} // namespace vx::report
