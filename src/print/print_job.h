#pragma once
// One print job: fetch the document's data, fetch its template, print or preview, delete the
// downloaded template. The main window owns one and runs it when the operation type is "1".
#include "net/transfer.h"
#include "print/print_data.h"
#include "print/print_progress.h"
#include "print/report_binding.h"
#include "report/output/print_options.h"

#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vx::report {
class Document;
class PageOutput;
} // namespace vx::report

namespace vx::print {

// Where the printout goes when it is neither previewed nor printed through the print dialog.
struct PrintDestination {
    PrintDestination(std::optional<std::string> output = {}, std::optional<std::string> printer = {},
                     bool batchMode = false)
        : outputFile(std::move(output)), printerName(std::move(printer)), batch(batchMode) {}
    std::optional<std::string> outputFile; // ".pdf" or ".xlsx"
    std::optional<std::string> printerName;
    bool batch = false; // no window or dialog may open
    // With printerName: the job's options. copies also repeats the pages of a PDF outputFile
    // (collated); duplex and paper are the printer's only.
    int copies = 1;
    report::PrintOptions::Duplex duplex = report::PrintOptions::Duplex::Auto;
    std::string paper; // empty: the document's paper
    // A label template: the labels left empty on the first sheet instead of the template's.
    std::optional<int> labelSkip;
};

class PrintJob {
  public:
    // The job of the session's document.
    explicit PrintJob(Session session, PrintDestination destination = {});
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Who watches the job and may cancel it (owned by the caller, alive while the job runs);
    // nullptr: nobody.
    void setProgress(PrintProgress* progress) { progress_ = progress ? progress : &noProgress_; }
    // The watcher cancelled the job: it ended at a step or page boundary, leaving no output.
    bool cancelled() const { return cancelled_; }

    // The program's own preview window (it lives above this library); called with the main report.
    std::function<void(report::Report&)> showPreviewWindow;

    // LoadPrintData and, when it succeeds and no step asked to terminate, LoadPrintTemplate.
    // Failures have been shown.
    void Run();
    bool LoadPrintData();
    void LoadPrintTemplate();
    // Previews (our window or the kit's) or prints the main report; failures are shown and ask the
    // application to terminate. LoadPrintTemplate previews when the process's preview choice is set.
    void PrintReport(bool preview);

    // The template reply came without xml_data: nothing was printed and nothing was shown.
    bool sentNoTemplate() const { return sentNoTemplate_; }

    PrintData& data() { return data_; }
    ReportBinding& reports() { return binding_; }
    pugi::xml_document& XMLDocument1() { return reply_; }

  private:
    void printOrWrite();
    // Announces the step; false (the cancel logged) when the watcher cancelled the job first.
    bool proceedTo(PrintStep step);
    // Announces the step; throws PrintCancelled when the watcher cancelled the job.
    void beginStep(PrintStep step);
    // The watcher, or a signal (--batch), asks the job to stop.
    bool cancelRequested();
    void throwIfCancelled();
    void endCancelled(PrintStep step);
    std::shared_ptr<const report::Document> layOut();
    void sendPages(const report::Document& doc, report::PageOutput& output, const std::vector<int>& pages);

    NoPrintProgress noProgress_;
    PrintProgress* progress_ = &noProgress_;
    bool cancelled_ = false;
    // The job's requests tell the watcher their bytes and end at once when it cancels.
    TickingTransferWatch transferWatch_{[this](std::uint64_t received) {
        progress_->bytesReceived(received);
        return !cancelRequested();
    }};
    PrintStep currentStep_ = PrintStep::FetchData;
    PrintDestination destination_;
    Session session_;
    PrintData data_;
    pugi::xml_document reply_;
    ReportBinding binding_{data_, session_};
    bool sentNoTemplate_ = false;
};

} // namespace vx::print
