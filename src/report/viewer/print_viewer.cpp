/*
 * A preview widget that lays a report out bit by bit. Start opens a generation job and lays out
 * the first page at once. A zero-interval timer then runs layoutSlice, which steps the job until
 * kSliceMs has passed and then updates the progress bar, the view and the toolbar. The toolbar is
 * rebuilt from a list of tool numbers: numbers in the toolDef table become buttons that go through
 * triggerTool, and the rest become a separator, the page box, the zoom box, the export menu or
 * custom buttons. Printing and exporting first finish the layout synchronously (finishLayout) and
 * then send pages through sendWithProgress. refreshChrome mirrors the shared state current_, zoom_
 * and the page count into the widgets.
 */
#include "report/viewer/print_viewer.h"

#include "report/viewer/print_viewer_p.h"

#include <QResizeEvent>
#include <QShowEvent>

#include "platform/interaction.h"
#include "report/output/page_output.h"
#include "report/output/qt_measurer.h"
#include "report/output/qt_painter.h"
#include "report/report.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vx::report {

namespace {
// Both a toolbar button's caption and an entry of the zoom box.
constexpr const char* kFitWidth = QT_TRANSLATE_NOOP("vx::report::PrintViewer", "Fit width");
constexpr const char* kFitPage = QT_TRANSLATE_NOOP("vx::report::PrintViewer", "Whole page");
// The tool numbers the toolbar starts with, in order; ResetToolbarContent and AddToolbarControl
// replace the list, and UpdateToolbar rebuilds the toolbar from it.
const int kDefaultToolbar[] = {1, 16, 14, 15, 17, 18, 1, 11, 12, 13, 1, 8, 9, 10, 1, 60, 61, 1, 19};
} // namespace

PrintViewer::PrintViewer(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(this);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolbar_);

    auto* splitter = new QSplitter(this);
    // The page list sits hidden on the left of the splitter; the ToolPageList button toggles it.
    pageList_ = new QListWidget(splitter);
    pageList_->setMaximumWidth(160);
    pageList_->hide();
    scroll_ = new QScrollArea(splitter);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new PageView(*this);
    scroll_->setWidget(view_);
    // With resizing off, the view keeps the size it sets for itself, so zooming changes the scroll
    // range instead of squeezing the pages.
    scroll_->setWidgetResizable(false);
    // Extra width goes to the scroll area, not the page list.
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(6, 2, 6, 2);
    status_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    // Per-mille range: showLayoutProgress scales the job's progress by 1000 to fill it.
    progress_->setRange(0, 1000);
    progress_->setMaximumWidth(240);
    progress_->hide();
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(progress_);
    layout->addLayout(statusRow);

    timer_ = new QTimer(this);
    // A zero interval fires whenever the event loop is idle, so layout slices interleave with
    // painting and input.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { layoutSlice(); });
    // clear() reports row -1, which is ignored; a row equal to current_ (set by refreshChrome)
    // does nothing.
    connect(pageList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != current_) setCurrentPage(row);
    });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!continuous_ || !document_) return;
        // In continuous mode the current page is the one under a point one third down the
        // viewport; with value 2000 and a viewport 600 high, that is pageAt(2200). It sets
        // current_ directly, because setCurrentPage would scroll again.
        int page = view_->pageAt(value + scroll_->viewport()->height() / 3);
        if (page != current_) {
            current_ = page;
            refreshChrome();
        }
    });
    for (int t : kDefaultToolbar)
        tools_.push_back(t);
    // Builds the default toolbar now; later list changes show only after another UpdateToolbar.
    UpdateToolbar();
    setFocusPolicy(Qt::StrongFocus);
}

PrintViewer::~PrintViewer() = default;

// Drops the document and the job, so nothing shows until the next Start.
void PrintViewer::SetReport(report::Report* report) {
    Stop();
    report_ = report;
    document_.reset();
    job_.reset();
    view_->dropCache();
    view_->relayout();
}

void PrintViewer::Start() {
    // Stopping first keeps the timer from running a slice of the old job. Clearing error_ lets
    // refreshChrome write the status line again.
    Stop();
    error_.clear();
    if (!report_) return;
    running_ = true;
    current_ = 0;
    pageList_->clear();
    view_->dropCache();
    LayoutOptions options;
    // The page override and flags are read only here, so setPageSetup and the flags take effect at
    // the next Start.
    options.pageOverride = pageOverride_;
    options.firstCopyOnly = firstCopyOnly_;
    options.outlineLabelCells = outlineLabelCells_;
    try {
        job_ = report_->StartGeneration(qtMeasurer(), options);
        document_ = job_->document();
        // A single step before the first timer slice, so a page shows as soon as the window
        // appears.
        job_->step(1); // the first page at once
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    view_->relayout();
    refit();
    // When one step was enough, no timer runs and layoutFinished is emitted right away.
    progress_->setVisible(!job_->done());
    if (!job_->done()) timer_->start();
    refreshChrome();
    emit pagesChanged();
    if (job_->done()) emit layoutFinished();
}

void PrintViewer::Stop() {
    timer_->stop();
    running_ = false;
    progress_->hide();
}

bool PrintViewer::layoutDone() const {
    return job_ && job_->done();
}

void PrintViewer::layoutSlice() {
    // The job may have been dropped by fail or SetReport while the timer was still queued.
    if (!job_ || job_->done()) {
        timer_->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        // Each pass is one step, so a slice can run one step past kSliceMs.
        while (!job_->done() && clock.elapsed() < kSliceMs)
            job_->step(1);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    showLayoutProgress();
}

void PrintViewer::showLayoutProgress() {
    // The job's progress is scaled by 1000 for the bar's range; for example 0.25 shows as 250.
    progress_->setValue(int(job_->progress() * 1000));
    view_->relayout();
    if (job_->done()) {
        timer_->stop();
        progress_->hide();
        if (report_) report_->FinishGeneration(*job_); // what laying out the rows found, to the log
        view_->dropCache(); // "page x of y" now knows y
        emit layoutFinished();
    }
    // Runs on every slice, so the page total and list grow while layout goes on.
    refreshChrome();
    emit pagesChanged();
}

// With document and job reset, pageCount is 0 and layoutDone is false. error_ stays until the next
// Start, and while it is set refreshChrome leaves the message in the status line. A modal
// PrintPreview reads it after the window closes.
void PrintViewer::fail(const QString& message) {
    timer_->stop();
    progress_->hide();
    error_ = message;
    document_.reset();
    job_.reset();
    view_->relayout();
    status_->setText(message);
    emit generationFailed(message);
}

void PrintViewer::SetBusy(bool busy) {
    busy_ = busy;
    // Only the toolbar is disabled; keys, scrolling and the page list still work.
    toolbar_->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

int PrintViewer::pageCount() const {
    return document_ ? document_->pageCount() : 0;
}

void PrintViewer::setCurrentPage(int index) {
    // This early return keeps the clamp below from getting an upper bound of -1 on an empty
    // document.
    if (pageCount() == 0) return;
    // For example, -1 becomes 0, and 10 with 5 pages becomes 4, so Previous on the first page and
    // PageDown on the last are harmless.
    current_ = std::clamp(index, 0, pageCount() - 1);
    view_->relayout();
    // Scrolls to kGap above the page's top, so the gap above the page shows.
    if (continuous_) scroll_->verticalScrollBar()->setValue(view_->pageTop(current_) - kGap);
    refreshChrome();
}

void PrintViewer::setZoom(double zoom) {
    // Fixed mode makes later resizes leave the zoom alone (see refit).
    zoomMode_ = ZoomMode::Fixed;
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    view_->dropCache();
    view_->relayout();
    // Re-scrolls to the current page, whose position moved with the zoom.
    setCurrentPage(current_);
}

void PrintViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit();
}

void PrintViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refit();
}

// Only the fit modes follow the window's size; a fixed zoom is kept.
void PrintViewer::refit() {
    if (zoomMode_ == ZoomMode::FitWidth)
        fitWidth();
    else if (zoomMode_ == ZoomMode::FitPage)
        fitPage();
}

void PrintViewer::fitWidth() {
    // The mode is set before the empty check, so a refit after pages arrive still applies it.
    zoomMode_ = ZoomMode::FitWidth;
    if (pageCount() == 0) return;
    // maximumViewportSize does not depend on whether a scroll bar is showing now; the scroll bar's
    // width is taken off so the result fits once it appears.
    const double available =
        scroll_->maximumViewportSize().width() - 2 * kGap - scroll_->verticalScrollBar()->sizeHint().width();
    // Uses the first page's width. For example, 800 px available for a page 1000 px wide at zoom 1
    // gives 0.8, and the result is kept within 0.1 to 8.
    zoom_ = std::clamp(available / (document_->pageWidth(0) * pxPerLu(1)), 0.1, 8.0);
    view_->dropCache();
    view_->relayout();
    refreshChrome();
}

void PrintViewer::fitPage() {
    zoomMode_ = ZoomMode::FitPage;
    if (pageCount() == 0) return;
    // Uses the current page and the current viewport; the smaller ratio fits both sides, so w 0.9
    // and h 0.6 give 0.6.
    const double w =
        (scroll_->viewport()->width() - 2 * kGap) / (document_->pageWidth(current_) * pxPerLu(1));
    const double h =
        (scroll_->viewport()->height() - 2 * kGap) / (document_->pageHeight(current_) * pxPerLu(1));
    zoom_ = std::clamp(std::min(w, h), 0.1, 8.0);
    view_->dropCache();
    view_->relayout();
    setCurrentPage(current_);
}

void PrintViewer::setContinuous(bool on) {
    continuous_ = on;
    view_->relayout();
    setCurrentPage(current_);
}

void PrintViewer::setPageSetup(std::optional<PageSetup> page) {
    // Only stored; the next Start lays out with it.
    pageOverride_ = std::move(page);
}

void PrintViewer::refreshChrome() {
    const int count = pageCount();
    const bool done = layoutDone();
    // Each widget pointer is null when the toolbar list has no such tool.
    if (pageBox_) {
        // The signal blocker keeps these updates from coming back through valueChanged into
        // setCurrentPage.
        QSignalBlocker block(pageBox_);
        // With no pages the range is 0 to 1; otherwise it is 1 to count.
        pageBox_->setRange(count ? 1 : 0, std::max(1, count));
        pageBox_->setValue(current_ + 1);
    }
    // Shows, for example, " / 12… " while layout runs and " / 12 " when it is done.
    if (pageTotal_) pageTotal_->setText(QStringLiteral(" / %1%2 ").arg(count).arg(done ? "" : "…"));
    // Items are only appended for new pages; Start clears the list.
    while (pageList_->count() < count)
        pageList_->addItem(tr("Page %1").arg(pageList_->count() + 1));
    {
        QSignalBlocker block(pageList_);
        pageList_->setCurrentRow(current_);
    }
    if (zoomBox_) {
        QSignalBlocker block(zoomBox_);
        zoomBox_->setEditText(QStringLiteral("%1%").arg(int(std::lround(zoom_ * 100))));
    }
    // While error_ is set, the failure message stays in the status line.
    if (error_.isEmpty())
        status_->setText(count == 0  ? QString()
                         : !done     ? tr("Laying out… %1 pages done").arg(count)
                         : count > 1 ? tr("%1 pages").arg(count)
                                     : tr("1 page"));
}

// These two only edit the list; nothing changes on screen until UpdateToolbar.
void PrintViewer::ResetToolbarContent() {
    tools_.clear();
}
void PrintViewer::AddToolbarControl(int type) {
    tools_.push_back(type);
}

void PrintViewer::UpdateToolbar() {
    toolbar_->clear();
    // The pointers are reset, so refreshChrome sees only the widgets that the new list creates.
    pageBox_ = nullptr;
    pageTotal_ = nullptr;
    zoomBox_ = nullptr;
    for (int t : tools_)
        addTool(t);
    refreshChrome();
}

void PrintViewer::addTool(int type) {
    QStyle* st = style();
    // Each button calls triggerTool with its own number, so table buttons and custom buttons share
    // one dispatch.
    auto button = [&](const QString& text, QStyle::StandardPixmap icon) {
        QAction* a = toolbar_->addAction(st->standardIcon(icon), text);
        connect(a, &QAction::triggered, this, [this, type] { triggerTool(type); });
        return a;
    };
    // Table entries come first; numbers that are not in the table fall to the switch.
    if (const ToolDef* tool = toolDef(type)) {
        button(tr(tool->caption), tool->icon);
        return;
    }
    switch (type) {
    case ToolSeparator:
        toolbar_->addSeparator();
        break;
    case ToolPageNumber: {
        pageBox_ = new QSpinBox(toolbar_);
        pageBox_->setMinimumWidth(64);
        pageTotal_ = new QLabel(toolbar_);
        toolbar_->addWidget(pageBox_);
        toolbar_->addWidget(pageTotal_);
        // The spin box counts from 1 and pages from 0.
        connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
        break;
    }
    case ToolZoomBox: {
        zoomBox_ = new QComboBox(toolbar_);
        zoomBox_->setEditable(true);
        // The translated captions are captured by value and compared with the activated text;
        // everything else is read as a percent, so "150%" gives 1.5. Text that yields no positive
        // number, such as "abc", is ignored.
        const QString fitWidthText = tr(kFitWidth), fitPageText = tr(kFitPage);
        zoomBox_->addItems({fitWidthText, fitPageText, "50%", "75%", "100%", "125%", "150%", "200%", "300%"});
        toolbar_->addWidget(zoomBox_);
        connect(zoomBox_, &QComboBox::textActivated, this, [=, this](const QString& text) {
            if (text == fitWidthText)
                fitWidth();
            else if (text == fitPageText)
                fitPage();
            else if (int percent = QString(text).remove('%').trimmed().toInt(); percent > 0)
                setZoom(percent / 100.0);
        });
        break;
    }
    case ToolExport: {
        auto* tool = new QToolButton(toolbar_);
        tool->setText(tr("Export"));
        tool->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(tool);
        menu->addAction(tr("PDF file…"), this, [this] { exportPdf(); });
        menu->addAction(tr("PNG images…"), this, [this] { exportPng(); });
        // Excel from the menu emits its own id; PreviewDialog treats it like kExcelButton, and
        // other hosts get the signal.
        menu->addAction(tr("Excel workbook…"), this,
                        [this] { emit customButtonClicked(kExcelFromExportMenu); });
        tool->setMenu(menu);
        toolbar_->addWidget(tool);
        break;
    }
    default:
        // A custom number gets a generic caption; clicking it emits customButtonClicked with that
        // number.
        if (type >= ToolFirstCustom) button(tr("Button %1").arg(type), QStyle::SP_CommandLink);
        break; // numbers without a meaning add nothing
    }
}

// The toolbar's buttons: number, caption, icon and what a click does. Numbers not here are the
// separator, the widgets addTool builds, custom buttons, or nothing.
const PrintViewer::ToolDef* PrintViewer::toolDef(int type) {
    static const ToolDef kTools[] = {
        {ToolFirstPage, QT_TR_NOOP("First page"), QStyle::SP_MediaSkipBackward,
         [](PrintViewer& v) { v.setCurrentPage(0); }},
        {ToolLastPage, QT_TR_NOOP("Last page"), QStyle::SP_MediaSkipForward,
         [](PrintViewer& v) { v.setCurrentPage(v.pageCount() - 1); }},
        {ToolZoomIn, QT_TR_NOOP("Zoom in"), QStyle::SP_ArrowUp,
         [](PrintViewer& v) { v.setZoom(v.zoom_ * 1.25); }},
        {ToolZoomOut, QT_TR_NOOP("Zoom out"), QStyle::SP_ArrowDown,
         [](PrintViewer& v) { v.setZoom(v.zoom_ / 1.25); }},
        {ToolRefresh, QT_TR_NOOP("Refresh"), QStyle::SP_BrowserReload, [](PrintViewer& v) { v.Start(); }},
        {ToolPriorPage, QT_TR_NOOP("Previous page"), QStyle::SP_ArrowBack,
         [](PrintViewer& v) { v.setCurrentPage(v.current_ - 1); }},
        {ToolNextPage, QT_TR_NOOP("Next page"), QStyle::SP_ArrowForward,
         [](PrintViewer& v) { v.setCurrentPage(v.current_ + 1); }},
        {ToolFitWidth, kFitWidth, QStyle::SP_ToolBarHorizontalExtensionButton,
         [](PrintViewer& v) { v.fitWidth(); }},
        {ToolFitPage, kFitPage, QStyle::SP_TitleBarMaxButton, [](PrintViewer& v) { v.fitPage(); }},
        {ToolPageSetup, QT_TR_NOOP("Page setup"), QStyle::SP_FileDialogDetailedView,
         [](PrintViewer& v) { v.pageSetup(); }},
        {ToolPrint, QT_TR_NOOP("Print"), QStyle::SP_DialogSaveButton,
         [](PrintViewer& v) { v.printWithDialog(); }},
        {ToolQuickPrint, QT_TR_NOOP("Print now"), QStyle::SP_DialogApplyButton,
         [](PrintViewer& v) { v.quickPrint(); }},
        {ToolPageList, QT_TR_NOOP("Page list"), QStyle::SP_FileDialogListView,
         [](PrintViewer& v) { v.pageList_->setVisible(!v.pageList_->isVisible()); }},
        {ToolClose, QT_TR_NOOP("Close"), QStyle::SP_DialogCloseButton,
         [](PrintViewer& v) { emit v.closeButtonClicked(); }},
        {ToolContinuous, QT_TR_NOOP("Continuous/single page"), QStyle::SP_FileDialogContentsView,
         [](PrintViewer& v) { v.setContinuous(!v.continuous_); }},
        {ToolExcel, QT_TR_NOOP("Export to Excel"), QStyle::SP_DriveFDIcon,
         [](PrintViewer& v) { emit v.customButtonClicked(kExcelButton); }},
    };
    // A linear search over the table; a number listed twice would find its first entry.
    for (const ToolDef& tool : kTools)
        if (tool.id == type) return &tool;
    return nullptr;
}

void PrintViewer::triggerTool(int type) {
    if (const ToolDef* tool = toolDef(type))
        tool->action(*this);
    else if (type >= ToolFirstCustom)
        emit customButtonClicked(type);
}

// Returns false when there is no job or the layout failed. Otherwise it runs the rest of the
// layout synchronously, which blocks the window until done.
bool PrintViewer::finishLayout() {
    if (!job_) return false;
    if (job_->done()) return true;
    try {
        job_->runToEnd();
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return false;
    }
    showLayoutProgress(); // the window shows the whole document, as after the last slice
    return true;
}

namespace {
constexpr int kProgressDelayMs = 400; // a few pages go out without a window flashing up

void showFailure(const std::exception& e) {
    platform::interaction().messageBox(e.what(), platform::kErrorTitle,
                                       platform::MbOk | platform::MbIconError);
}
} // namespace

void PrintViewer::sendWithProgress(const QString& label,
                                   const std::function<std::unique_ptr<PageOutput>(const Document&)>& open,
                                   const std::vector<int>& pages) {
    const std::shared_ptr<const Document> doc = document_; // kept should the report start over
    // The range is the number of pages to send; the callback reports pages sent.
    QProgressDialog progress(label, tr("Cancel"), 0, int(pages.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when sending takes longer than the delay.
    progress.setMinimumDuration(kProgressDelayMs);
    // Without these two, reaching the maximum would reset and hide the dialog while the callback
    // still reads wasCanceled.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    SetBusy(true);
    try {
        // Cancelled: the unfinished output leaves no file and no job in the spooler.
        sendPages(*doc, *open(*doc), pages, [&progress](int sent, int) {
            progress.setValue(sent);
            QCoreApplication::processEvents(); // repaint, and take a click on Cancel
            // Returning false tells sendPages to stop.
            return !progress.wasCanceled();
        });
    } catch (const std::exception& e) {
        // Failures go to a message box instead of the caller; the busy state is undone after the
        // catch.
        showFailure(e);
    }
    SetBusy(false);
}

void PrintViewer::printWithDialog() {
    // The layout is finished before the dialog opens, so the dialog gets the complete document.
    if (!finishLayout()) return;
    // print calls finishLayout again, which returns at once because the job is done.
    if (auto options = askPrintOptions(*document_, this)) print(*options);
}

void PrintViewer::quickPrint() {
    // Default-constructed options, the same ones Print uses without a dialog.
    if (finishLayout()) print({});
}

void PrintViewer::print(const PrintOptions& options) {
    if (!finishLayout()) return;
    sendWithProgress(
        tr("Printing…"),
        [&options](const Document& doc) {
            // options is captured by reference; the lambda runs inside sendWithProgress, while
            // options is still alive.
            PrintOptions adjusted = options; // the printer's own shift, as every print has it
            adjustPrint(adjusted);
            return openPrinterOutput(doc, adjusted);
        },
        selectedPages(*document_, options));
}

void PrintViewer::pageSetup() {
    if (!report_) return;
    // Starts from the earlier override, or else from the report's own page.
    PageSetup page = pageOverride_ ? *pageOverride_ : report_->Definition().page;
    QPrinter printer(QPrinter::HighResolution);
    auto [w, h] = paperSizeMm(page);
    printer.setPageLayout(pageLayoutFor(
        w, h, QPageSize::FuzzyMatch,
        QMarginsF(page.margins.left, page.margins.top, page.margins.right, page.margins.bottom)));
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QPageLayout chosen = printer.pageLayout();
    // Sizes without an entry here become Custom, with the size taken in millimetres.
    switch (chosen.pageSize().id()) {
    case QPageSize::A3:
        page.paper = PaperSize::A3;
        break;
    case QPageSize::A4:
        page.paper = PaperSize::A4;
        break;
    case QPageSize::A5:
        page.paper = PaperSize::A5;
        break;
    case QPageSize::B5:
        page.paper = PaperSize::B5;
        break;
    case QPageSize::Letter:
        page.paper = PaperSize::Letter;
        break;
    default: {
        page.paper = PaperSize::Custom;
        QSizeF mm = chosen.pageSize().size(QPageSize::Millimeter);
        page.width = mm.width();
        page.height = mm.height();
    }
    }
    page.orientation =
        chosen.orientation() == QPageLayout::Landscape ? Orientation::Landscape : Orientation::Portrait;
    QMarginsF m = chosen.margins(QPageLayout::Millimeter);
    page.margins.left = m.left();
    page.margins.top = m.top();
    page.margins.right = m.right();
    page.margins.bottom = m.bottom();
    // Stored as the override, and the report is laid out again at once with it.
    pageOverride_ = page;
    Start();
}

void PrintViewer::exportPdf() {
    auto file = platform::interaction().saveFileName(tr("Export PDF file").toStdString(),
                                                     {{tr("PDF files").toStdString(), "*.pdf"}},
                                                     report_ ? report_->Title() + ".pdf" : "report.pdf");
    if (!file || !finishLayout()) return;
    sendWithProgress(
        tr("Exporting…"), [&file](const Document& doc) { return openPdfOutput(doc, *file); },
        selectedPages(*document_, {}));
}

void PrintViewer::exportPng() {
    auto file = platform::interaction().saveFileName(tr("Export PNG images").toStdString(),
                                                     {{tr("PNG images").toStdString(), "*.png"}},
                                                     report_ ? report_->Title() + ".png" : "report.png");
    if (!file || !finishLayout()) return;
    try {
        // 150 dpi, and without the progress dialog that PDF and print get.
        writePngs(*document_, *file, 150);
    } catch (const std::exception& e) {
        showFailure(e);
    }
}

void PrintViewer::keyPressEvent(QKeyEvent* event) {
    // Home and End move pages only with Ctrl; without it they go to the base class.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(current_ + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentPage(current_ - 1);
        break;
    case Qt::Key_Home:
        if (ctrl)
            setCurrentPage(0);
        else
            QWidget::keyPressEvent(event);
        break;
    case Qt::Key_End:
        if (ctrl)
            setCurrentPage(pageCount() - 1);
        else
            QWidget::keyPressEvent(event);
        break;
    case Qt::Key_Plus:
    // Equal counts as plus, so Ctrl+= zooms in as well; +, = and - without Ctrl are dropped
    // without reaching the base class.
    case Qt::Key_Equal:
        if (ctrl) setZoom(zoom_ * 1.25);
        break;
    case Qt::Key_Minus:
        if (ctrl) setZoom(zoom_ / 1.25);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace vx::report
