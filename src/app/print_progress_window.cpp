/*
 * Implements the panel that the print job drives through the PrintProgress callbacks. The
 * constructor builds a heading, one label per step (three fixed steps plus the destination step),
 * a busy progress bar, a detail line and Cancel. The callbacks update the bar and detail line and
 * then run the event loop, so the window repaints and a Cancel click sets the flag that the job
 * reads through cancelRequested(). markSteps restyles the step rows: rows before the current step
 * get a check, the current row an arrow, and later rows grey. The destination row is re-keyed when
 * the job announces the other destination.
 */
#include "app/print_progress_window.h"

#include "app/transfer_wait.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx::app {

using print::PrintStep;

namespace {
// Step names come from the print layer's ShownPrintStepText, so the row labels and stepText() use
// the same wording.
QString stepName(PrintStep step) {
    return QString::fromStdString(print::ShownPrintStepText(step));
}

// The font is built from a list of families, so a later family stands in when an earlier one is
// absent on the machine.
QFont panelFont(int pixels, bool bold) {
    QFont font(QStringList{QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
} // namespace

PrintProgressPanel::PrintProgressPanel(const QString& document, const QString& bill, PrintStep lastStep,
                                       QWidget* parent)
    : QFrame(parent), lastStep_(lastStep) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 24);
    layout->setSpacing(10);

    heading_ = new QLabel(this);
    heading_->setFont(panelFont(20, true));
    // Without a bill number the heading is the title alone; document "Invoice" with bill "42"
    // reads "Invoice    bill 42".
    heading_->setText(bill.isEmpty() ? document : tr("%1    bill %2").arg(document, bill));
    heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(heading_);
    layout->addSpacing(14);

    auto* list = new QGridLayout;
    list->setHorizontalSpacing(12);
    list->setVerticalSpacing(8);
    int row = 0;
    // There are four rows in a fixed order. The fourth row is keyed by whichever destination the
    // constructor received.
    for (PrintStep step : {PrintStep::FetchData, PrintStep::FetchTemplate, PrintStep::Layout, lastStep}) {
        auto* label = new QLabel(stepName(step), this);
        label->setFont(panelFont(15, false));
        list->addWidget(label, row++, 0);
        steps_[step] = label;
    }
    layout->addLayout(list);
    layout->addStretch(1);

    bar_ = new QProgressBar(this);
    // A range of 0..0 makes QProgressBar show a busy indicator instead of a percentage.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(18);
    layout->addWidget(bar_);

    auto* bottom = new QHBoxLayout;
    detail_ = new QLabel(this);
    detail_->setFont(panelFont(13, false));
    bottom->addWidget(detail_, 1);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setMinimumWidth(110);
    bottom->addWidget(cancel_);
    layout->addLayout(bottom);
    // The handler only sets a flag; the job notices it the next time it calls cancelRequested().
    connect(cancel_, &QPushButton::clicked, this, &PrintProgressPanel::requestCancel);

    // FetchData is marked as current before any stepStarted arrives, so the panel never appears
    // with no step marked.
    markSteps(PrintStep::FetchData);
}

void PrintProgressPanel::requestCancel() {
    // A second click, or a close while cancelling, changes nothing; the button stays disabled and
    // reads "Cancelling…".
    if (cancelRequested_) return;
    cancelRequested_ = true;
    cancel_->setEnabled(false);
    cancel_->setText(tr("Cancelling…"));
}

void PrintProgressPanel::stepStarted(PrintStep step) {
    current_ = step;
    markSteps(step);
    // Each new step goes back to busy, which drops whatever page total the previous step left on
    // the bar.
    bar_->setRange(0, 0); // busy until pages can be counted against a total
    detail_->clear();
    letWindowRun();
}

void PrintProgressPanel::pagesLaidOut(int pages, bool complete) {
    laidOut_ = pages;
    // While layout runs, the text counts pages so far and the bar stays busy. Only a complete
    // count gives the bar a range: pagesLaidOut(12, true) sets 0..12 at value 12, which is full.
    detail_->setText((complete ? tr("%1 pages in all") : tr("%1 pages laid out")).arg(pages));
    if (complete) {
        bar_->setRange(0, pages);
        bar_->setValue(pages);
    }
    letWindowRun();
}

void PrintProgressPanel::pagesSent(int sent, int total) {
    // For example, pagesSent(3, 10) shows 30%. A total of 0 gives the range 0..0, which is the
    // busy indicator again.
    bar_->setRange(0, total);
    bar_->setValue(sent);
    detail_->setText(current_ == PrintStep::WriteFile
                         ? tr("Written %1 / %2 pages").arg(sent).arg(total)
                         : tr("Sent %1 / %2 pages").arg(sent).arg(total));
    letWindowRun();
}

void PrintProgressPanel::bytesReceived(std::uint64_t bytes) {
    // A byte count of zero leaves the detail line as it is. The text is set only when the string
    // changes, since this callback comes every few ms.
    if (bytes > 0) {
        const QString text = ReceivedText(bytes);
        if (detail_->text() != text) detail_->setText(text);
    }
    letWindowRun();
}

void PrintProgressPanel::handOver() {
    // The whole top-level window hides, not only the panel; the panel and its state stay alive.
    window()->hide();
}

QString PrintProgressPanel::stepText() const {
    return stepName(current_);
}

QString PrintProgressPanel::detailText() const {
    return detail_->text();
}

void PrintProgressPanel::markSteps(PrintStep current) {
    // Where the pages go is one step on screen, whichever of the two the job announces.
    if (current == PrintStep::SendToPrinter || current == PrintStep::WriteFile) {
        if (current != lastStep_) {
            // The destination row's label moves to the new key, so the fourth row keeps its place
            // and only its text changes. For example, a panel built with SendToPrinter that is
            // then told WriteFile re-keys the label, and lastStep_ becomes WriteFile.
            steps_[current] = steps_[lastStep_];
            steps_.erase(lastStep_);
            lastStep_ = current;
        }
    }
    // done starts true and turns false at the current row, so rows above it get a check and rows
    // below it go grey. A step that matches no row leaves every row checked.
    bool done = true;
    for (PrintStep step : {PrintStep::FetchData, PrintStep::FetchTemplate, PrintStep::Layout, lastStep_}) {
        QLabel* label = steps_[step];
        if (step == current) done = false;
        const QString name = stepName(step);
        if (step == current) {
            label->setText(QStringLiteral("▶  %1…").arg(name));
            label->setStyleSheet(QStringLiteral("color: #1a5fb4; font-weight: bold;"));
        } else if (done) {
            label->setText(QStringLiteral("✓  %1").arg(name));
            label->setStyleSheet(QStringLiteral("color: #26a269;"));
        } else {
            label->setText(QStringLiteral("    %1").arg(name));
            label->setStyleSheet(QStringLiteral("color: #9a9996;"));
        }
    }
}

// Any handler, requestCancel included, can run inside this call, that is, in the middle of one of
// the callbacks above.
void PrintProgressPanel::letWindowRun() {
    // The job is between two pieces of work: repaint, and take a click on Cancel.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace vx::app
