// The print job's step boundaries, where its watcher hears of the progress and may cancel: between
// the requests, between slices of layout, between pages sent.
#include "core/application.h"
#include "core/log.h"
#include "net/transfer.h"
#include "print/print_job.h"
#include "report/output/page_output.h"

namespace vx::print {

namespace {
// Layout reports after each page, so that a window watching it handles its events between them.
constexpr int kPagesPerSlice = 1;
} // namespace

bool PrintJob::proceedTo(PrintStep step) {
    try {
        beginStep(step);
        return true;
    } catch (const PrintCancelled& cancel) {
        endCancelled(cancel.step());
        return false;
    }
}

void PrintJob::beginStep(PrintStep step) {
    throwIfCancelled();
    currentStep_ = step;
    progress_->stepStarted(step);
}

bool PrintJob::cancelRequested() {
    return progress_->cancelRequested() || SignalCancelRaised();
}

void PrintJob::throwIfCancelled() {
    // The step named is the one the cancel interrupted (or followed, at a step boundary).
    if (cancelRequested()) throw PrintCancelled(currentStep_);
}

void PrintJob::endCancelled(PrintStep step) {
    cancelled_ = true;
    WriteLog("用户取消了打印（" + PrintStepText(step) + "）.", "打印");
    RequestTerminate();
}

std::shared_ptr<const report::Document> PrintJob::layOut() {
    auto layout = binding_.GridppReport.StartGeneration(report::outputMeasurer());
    // The main report has taken its copy of the merged rows (its events ran): they go, so that a
    // long document is not held twice while it is laid out and written.
    data_.ReleaseMergedRows();
    for (;;) {
        throwIfCancelled();
        bool done = false;
        try {
            done = layout->step(kPagesPerSlice);
        } catch (const report::ReportError&) {
            throw;
        } catch (const std::runtime_error& e) {
            throw report::ReportError(e.what()); // as a generation in one go reports it
        }
        progress_->pagesLaidOut(layout->document()->pageCount(), done);
        if (done) {
            binding_.GridppReport.FinishGeneration(*layout);
            return layout->document();
        }
    }
}

void PrintJob::sendPages(const report::Document& doc, report::PageOutput& output,
                         const std::vector<int>& pages) {
    const bool whole = report::sendPages(doc, output, pages, [this](int sent, int total) {
        if (sent > 0) progress_->pagesSent(sent, total);
        return !cancelRequested();
    });
    if (!whole) throw PrintCancelled(currentStep_); // the output, unfinished, leaves nothing behind
}

} // namespace vx::print
