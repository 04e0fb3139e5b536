// Page-at-a-time outputs: a PDF file (our writer, or Qt's PDF engine for fonts ours cannot embed)
// and a print spooler job that the pages stream into through the CUPS API, so that a job stopped
// half-way can be cancelled in the spooler rather than printed.
#include "report/output/page_output.h"

#include "platform/ascii.h"
#include "platform/text_file.h"
#include "report/output/pdf/pdf_writer.h"
#include "report/output/qt_measurer.h"
#include "report/output/qt_painter.h"

#include <QFile>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vx::report {

namespace {

// Dots per inch of every Qt-painted PDF; divided by 2540 it gives dots per hundredth of a
// millimetre, the scale handed to paintPage.
constexpr int kPdfResolution = 1200;

// Pages painted by Qt's PDF engine into any device, one at a time.
class QtPdfPages {
  public:
    // Construction only configures the writer; painting begins with the first addPage, because the
    // first page's layout must be set before the painter begins.
    QtPdfPages(QIODevice& device, const Document& doc, const std::string& title, PaperShift shift = {})
        : doc_(doc), writer_(&device), shift_(shift) {
        writer_.setResolution(kPdfResolution);
        writer_.setTitle(QString::fromStdString(title));
        writer_.setCreator(QStringLiteral("VXPrint"));
    }
    // Ends a painter still active when no one called end(), for example after a cancelled spool.
    ~QtPdfPages() {
        if (painter_.isActive()) painter_.end();
    }

    void addPage(const Page& page) {
        // ExactMatch keeps the page's own size in millimetres instead of snapping it to a standard
        // paper.
        const QPageLayout layout = pageLayoutFor(toMm(page.width), toMm(page.height), QPageSize::ExactMatch);
        if (!painter_.isActive()) {
            writer_.setPageLayout(layout);
            if (!painter_.begin(&writer_)) throw ReportError("the PDF output could not be started");
        } else {
            // The layout is replaced only when this page differs from the previous one, then
            // newPage starts it.
            if (!(layout == writer_.pageLayout())) writer_.setPageLayout(layout);
            writer_.newPage();
        }
        if (shift_.none()) {
            paintPage(painter_, doc_, page, kPdfResolution / 2540.0);
            return;
        }
        painter_.save();
        // The shift is in millimetres and becomes dots as mm × 1200 / 25.4, so 2 mm moves 94.5
        // dots; the translation comes before the scale, so the offset itself is not scaled, and
        // save/restore keep the transform from piling up across pages.
        painter_.translate(shift_.xMm * kPdfResolution / 25.4, shift_.yMm * kPdfResolution / 25.4);
        painter_.scale(shift_.scale, shift_.scale);
        paintPage(painter_, doc_, page, kPdfResolution / 2540.0);
        painter_.restore();
    }

    // True when painting never began, so a run with no pages counts as ended.
    bool end() { return !painter_.isActive() || painter_.end(); }

  private:
    const Document& doc_;
    QPdfWriter writer_;
    QPainter painter_;
    PaperShift shift_;
};

// Writes through file_, starting with our own PdfWriter and remembering each page index written.
// If a later page needs Qt, every remembered page is replayed through Qt first. finish closes
// whichever writer is active and only then commits the file.
class PdfFileOutput : public PageOutput {
  public:
    PdfFileOutput(const Document& doc, const std::string& path) : doc_(doc), file_(openBeside(path)) {
        ours_ = std::make_unique<PdfWriter>(file_.path(), doc.title(), doc.measurer());
    }

    void addPage(const Page& page) override {
        namingTarget([&] {
            // Checked for each page; once switched, ours_ stays null, so every later page goes to
            // Qt.
            if (ours_ && !ours_->canWrite(page)) switchToQt();
            if (ours_)
                ours_->addPage(page);
            else
                qt_->addPage(page);
        });
        // Recorded only after the page was written without throwing; page numbers start at 1, so
        // page 3 is stored as index 2 for doc_.page on replay.
        written_.push_back(page.number - 1);
    }

    void finish() override {
        namingTarget([&] {
            if (ours_) {
                ours_->finish();
                ours_.reset();
            } else if (qt_) {
                if (!qt_->end()) throw ReportError("cannot write the PDF file " + file_.path());
                qt_.reset();
                // The device is closed only after qt_ is gone, so the PDF engine has written its
                // last bytes into it.
                device_.close();
            }
            // Commit comes last, so the target is replaced only by a complete file.
            file_.commit();
        });
    }

  private:
    static platform::ReplacingFile openBeside(const std::string& path) {
        try {
            return platform::ReplacingFile(path);
        } catch (const std::exception& e) {
            throw ReportError(std::string("cannot write the PDF file ") + path + ": " + e.what());
        }
    }

    // Failures name the file the user asked for, not its temporary name.
    template <typename Step> void namingTarget(Step step) {
        try {
            step();
        } catch (const std::exception& e) {
            // Every std::exception from the step, ReportError included, leaves as a ReportError.
            throw ReportError(file_.targetNamed(e.what()));
        }
    }

    // A font our writer cannot embed (not TrueType outlines): Qt's PDF engine writes the file
    // again from its first page.
    void switchToQt() {
        ours_.reset();
        device_.setFileName(QString::fromStdString(file_.path()));
        // Truncate discards whatever our writer left at that path, so Qt's file starts empty.
        if (!device_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ReportError("cannot write the PDF file " + file_.path());
        qt_ = std::make_unique<QtPdfPages>(device_, doc_, doc_.title());
        // Earlier pages are taken again from the document by index; the current page is added
        // afterwards by the caller's branch, keeping page order.
        for (int index : written_)
            qt_->addPage(doc_.page(index));
    }

    const Document& doc_;
    platform::ReplacingFile file_;
    std::unique_ptr<PdfWriter> ours_;
    QFile device_;
    std::unique_ptr<QtPdfPages> qt_;
    std::vector<int> written_;
};

// The document's bytes as the body of a CUPS Send-Document request.
class SpoolDevice : public QIODevice {
  public:
    // Opened at construction so the PDF engine can write into it at once.
    explicit SpoolDevice(http_t* http) : http_(http) { open(QIODevice::WriteOnly); }
    const std::string& failure() const { return failure_; }
    // Further bytes go nowhere: the job is being cancelled.
    void drop() { dropped_ = true; }
    bool isSequential() const override { return true; }

  protected:
    // Write-only: reading always fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Size is reported as written even after a failure or drop, so the PDF engine keeps going;
        // only the first CUPS error is kept, and the owner checks failure() after each page.
        if (dropped_ || !failure_.empty()) return size;
        // HTTP_STATUS_CONTINUE means the request still takes data; anything else ends the upload.
        if (cupsWriteRequestData(http_, data, static_cast<size_t>(size)) != HTTP_STATUS_CONTINUE)
            failure_ = cupsLastErrorString();
        return size;
    }

  private:
    http_t* http_;
    bool dropped_ = false;
    std::string failure_;
};

// The name the spooler and the print dialog show for the document.
std::string jobTitle(const Document& doc) {
    // An empty title falls back to "report".
    return doc.title().empty() ? std::string("report") : doc.title();
}

std::string mediaName(const Document& doc, const std::string& paper) {
    // An explicit paper wins; with no pages "A4"; otherwise the standard size nearest the first
    // page, e.g. a first page of about 210 × 297 mm gives "A4".
    if (!paper.empty()) return paper;
    if (doc.pageCount() == 0) return "A4";
    return pageLayoutFor(doc, 0, QPageSize::FuzzyMatch).pageSize().key().toStdString();
}

// The one place that tells the user there is no such printer, whichever way they print.
std::string spoolerPrinter(const std::string& name) {
    // A null name asks CUPS for its default destination.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(), nullptr);
    if (!dest)
        throw ReportError(name.empty() ? "no printer is installed"
                                       : "printer \"" + name + "\" is not installed");
    // The name is copied before cupsFreeDests releases the destination it belongs to.
    std::string found = dest->name;
    cupsFreeDests(1, dest);
    return found;
}

// Resolves the printer, connects to the CUPS server, creates a job with the options and opens a
// PDF document in it. Pages are then painted by Qt into a SpoolDevice that uploads the bytes.
// finish closes the document; any failure, or destruction before finish, cancels the job.
class SpoolerOutput : public PageOutput {
  public:
    SpoolerOutput(const Document& doc, const PrintOptions& options)
        : printer_(spoolerPrinter(options.printerName)) {
        http_ =
            httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http_) throw ReportError("the print spooler cannot be reached");
        const std::string title = jobTitle(doc);
        cups_option_t* jobOptions = nullptr;
        int count = 0;
        count = cupsAddOption("media", mediaName(doc, options.paper).c_str(), count, &jobOptions);
        // Copies are sent only above one, and then collated.
        if (options.copies > 1) {
            count = cupsAddOption("copies", std::to_string(options.copies).c_str(), count, &jobOptions);
            count = cupsAddOption("Collate", "True", count, &jobOptions);
        }
        if (const char* sides = sidesValue(options.duplex))
            count = cupsAddOption("sides", sides, count, &jobOptions);
        // A first page wider than tall asks for landscape.
        if (doc.pageCount() > 0 && doc.pageWidth(0) > doc.pageHeight(0))
            count = cupsAddOption("landscape", "", count, &jobOptions);
        job_ = cupsCreateJob(http_, printer_.c_str(), title.c_str(), count, jobOptions);
        cupsFreeOptions(count, jobOptions);
        // A job id of 0 means the job was not created.
        if (job_ == 0) fail("the printer could not start the print job");
        // The final argument marks this document as the job's last.
        if (cupsStartDocument(http_, printer_.c_str(), job_, title.c_str(), CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE)
            fail("the printer could not start the print job");
        // Device and painter are created only once the spooler accepts a document, so no bytes are
        // written before the upload is open.
        device_ = std::make_unique<SpoolDevice>(http_);
        pages_ = std::make_unique<QtPdfPages>(*device_, doc, title, options.shift);
    }

    ~SpoolerOutput() override {
        if (!finished_) cancel();
        if (http_) httpClose(http_);
    }

    void addPage(const Page& page) override {
        pages_->addPage(page);
        // SpoolDevice swallows errors, so each page is checked here.
        if (!device_->failure().empty()) fail("the print spooler refused the page: " + device_->failure());
    }

    void finish() override {
        // Ending the painter writes the closing PDF bytes, which can fail too, so the device
        // failure is checked again afterwards.
        const bool ended = pages_->end();
        if (!ended || !device_->failure().empty()) fail("the print job failed");
        if (cupsFinishDocument(http_, printer_.c_str()) != IPP_STATUS_OK) fail("the print job failed");
        finished_ = true;
    }

  private:
    static const char* sidesValue(PrintOptions::Duplex duplex) {
        switch (duplex) {
        case PrintOptions::Duplex::Auto:
            return nullptr; // the queue's default
        case PrintOptions::Duplex::Off:
            return "one-sided";
        case PrintOptions::Duplex::LongSide:
            return "two-sided-long-edge";
        case PrintOptions::Duplex::ShortSide:
            return "two-sided-short-edge";
        }
        return nullptr;
    }

    [[noreturn]] void fail(const std::string& what) {
        // Read before cancel(), whose own CUPS calls could replace the last error.
        const std::string reason = cupsLastErrorString() ? cupsLastErrorString() : "";
        cancel();
        // Keeps the destructor from cancelling a second time.
        finished_ = true; // cancelled already
        throw ReportError(what + (reason.empty() ? "" : ": " + reason));
    }

    // Ends the upload unfinished and cancels the job, so that the spooler prints none of it.
    void cancel() {
        // Dropped first, so the bytes the painter writes while it is destroyed next go nowhere.
        if (device_) device_->drop();
        pages_.reset();
        if (http_) {
            // Closing the connection abandons the unfinished upload.
            httpClose(http_);
            http_ = nullptr;
        }
        // The job is cancelled over the default connection, because http_ is already closed.
        if (job_ != 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
        job_ = 0;
    }

    std::string printer_;
    http_t* http_ = nullptr;
    int job_ = 0;
    bool finished_ = false;
    std::unique_ptr<SpoolDevice> device_;
    std::unique_ptr<QtPdfPages> pages_;
};

} // namespace

std::string installedPrinter(const std::string& name) {
    return spoolerPrinter(name);
}

std::vector<std::string> installedPrinters() {
    cups_dest_t* dests = nullptr;
    // Entries with an instance are skipped, so each queue is listed once.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance) names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string>& printPaperNames() {
    // Names that CUPS and the spooler's printer descriptions know as media.
    static const std::vector<std::string> names = {"A3", "A4", "A5", "B5", "Letter", "Legal"};
    return names;
}

std::optional<std::string> printPaperName(std::string_view name) {
    for (const std::string& known : printPaperNames())
        if (platform::equalsIgnoreCase(known, name)) return known;
    return std::nullopt;
}

std::shared_ptr<const TextMeasurer> outputMeasurer() {
    return qtMeasurer();
}

std::unique_ptr<PageOutput> openPdfOutput(const Document& doc, const std::string& path) {
    return std::make_unique<PdfFileOutput>(doc, path);
}

std::unique_ptr<PageOutput> openPrinterOutput(const Document& doc, const PrintOptions& options) {
    // With an output file, the print options other than the path play no part.
    if (!options.outputFile.empty()) return openPdfOutput(doc, options.outputFile);
    return std::make_unique<SpoolerOutput>(doc, options);
}

std::optional<PrintOptions> askPrintOptions(const Document& doc, QWidget* parent) {
    // The dialog offers the paper and orientation of the document's first page.
    QPrinter printer(QPrinter::HighResolution);
    // The full page is used, so the dialog's layout covers the whole paper.
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(jobTitle(doc)));
    if (doc.pageCount() > 0) printer.setPageLayout(pageLayoutFor(doc, 0, QPageSize::FuzzyMatch));
    QPrintDialog dialog(&printer, parent);
    // The upper bound is at least 1, so an empty document still gets a valid range.
    dialog.setMinMax(1, std::max(1, doc.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PrintOptions options;
    // Choosing PDF output in the dialog yields a file path instead of a printer name.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        options.outputFile = printer.outputFileName().toStdString();
    else
        options.printerName = printer.printerName().toStdString();
    options.copies = std::max(1, printer.copyCount());
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.duplex = PrintOptions::Duplex::Off;
        break;
    case QPrinter::DuplexLongSide:
        options.duplex = PrintOptions::Duplex::LongSide;
        break;
    case QPrinter::DuplexShortSide:
        options.duplex = PrintOptions::Duplex::ShortSide;
        break;
    case QPrinter::DuplexAuto:
        options.duplex = PrintOptions::Duplex::Auto;
        break;
    }
    // fromPage and toPage are set only for an explicit range; otherwise they keep PrintOptions'
    // defaults.
    if (printer.printRange() == QPrinter::PageRange) {
        options.fromPage = printer.fromPage();
        options.toPage = printer.toPage();
    }
    return options;
}

namespace {
// Atomic, so setting and reading it from different threads does not race; null means no
// adjustment.
std::atomic<void (*)(PrintOptions&)> tPrintAdjustment{nullptr};
} // namespace

void setPrintAdjustment(void (*adjust)(PrintOptions& options)) {
    tPrintAdjustment = adjust;
}

void adjustPrint(PrintOptions& options) {
    if (auto adjust = tPrintAdjustment.load()) adjust(options);
}

std::vector<int> selectedPages(const Document& doc, const PrintOptions& options) {
    int first = 0, last = doc.pageCount() - 1;
    // A fromPage of 0 or less selects every page. The 1-based range becomes 0-based, and a toPage
    // below fromPage means to the end. With 10 pages, 3–5 gives 2, 3, 4; 3–1 gives 2…9; 12–12
    // gives none.
    if (options.fromPage > 0) {
        first = options.fromPage - 1;
        if (options.toPage >= options.fromPage) last = std::min(last, options.toPage - 1);
    }
    std::vector<int> pages;
    for (int i = first; i <= last; ++i)
        pages.push_back(i);
    return pages;
}

namespace {

// Paints the pages on a thread of its own, one ahead of the caller, so that painting a page and
// writing the one before it overlap. At most one painted page waits: the pages held stay a few,
// however many the document has.
class PagesAhead {
  public:
    PagesAhead(const Document& doc, const std::vector<int>& pages) : doc_(doc), pages_(pages) {
        // With one page or none, no thread is started and next() gets pages on the caller's
        // thread; pages_ is held by reference, so the vector must outlive this object.
        if (pages_.size() > 1) painter_ = std::jthread([this] { paintAll(); });
    }
    ~PagesAhead() {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so a painter waiting for a free slot wakes and returns.
            stopped_ = true;
        }
        changed_.notify_all();
    } // the painter is joined after it has seen the stop

    // The next page in order; throws what painting it threw.
    Page next() {
        // Past the last page, at() throws std::out_of_range.
        if (!painter_.joinable()) return doc_.page(pages_.at(taken_++));
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return ready_ || failure_; });
        if (ready_) {
            Page page = std::move(*ready_);
            ready_.reset();
            ++taken_;
            // Wakes the painter, which waits for the slot to empty.
            changed_.notify_all();
            return page;
        }
        // Once painting has failed, each further call rethrows the same failure.
        std::rethrow_exception(failure_);
    }

  private:
    void paintAll() {
        for (int index : pages_) {
            std::optional<Page> page;
            try {
                // Painted outside the lock, so the caller can take the previous page meanwhile.
                page = doc_.page(index);
            } catch (...) {
                std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
                changed_.notify_all();
                return;
            }
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !ready_ || stopped_; });
            if (stopped_) return;
            ready_ = std::move(page);
            changed_.notify_all();
        }
    }

    const Document& doc_;
    const std::vector<int>& pages_;
    std::size_t taken_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Page> ready_; // painted, not yet taken
    std::exception_ptr failure_;
    bool stopped_ = false;
    std::jthread painter_; // last: joined first, while what it uses still lives
};

} // namespace

bool sendPages(const Document& doc, PageOutput& output, const std::vector<int>& pages,
               const ProceedWithPages& proceed) {
    // With 3 pages, proceed is asked (0,3), (1,3), (2,3) before the pages and (3,3) before finish.
    // On false or a throw, painted is destroyed and its thread stopped, and the output is left
    // unfinished.
    const int total = static_cast<int>(pages.size());
    PagesAhead painted(doc, pages);
    for (int sent = 0; sent < total; ++sent) {
        if (proceed && !proceed(sent, total)) return false;
        output.addPage(painted.next());
    }
    if (proceed && !proceed(total, total)) return false;
    output.finish();
    return true;
}

} // namespace vx::report
