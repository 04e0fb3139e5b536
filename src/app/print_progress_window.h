#pragma once
// The print-mode face of the main window: which document prints, the job's steps with the current
// one marked, a progress bar and Cancel. The job runs on the window's thread and reports at each
// step, slice of layout and page, and every few ms while a request runs; the panel handles the
// window's events there, so that it repaints and a click on Cancel is seen at once. When a
// preview takes over, the window hides: it never waits behind the preview.
#include "print/print_progress.h"

#include <QFrame>

#include <map>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vx::app {

class PrintProgressPanel : public QFrame, public print::PrintProgress {
    Q_OBJECT
  public:
    // `document`: the document type's title; `bill`: the bill number; `lastStep`: where the pages
    // go (SendToPrinter or WriteFile).
    PrintProgressPanel(const QString& document, const QString& bill, print::PrintStep lastStep,
                       QWidget* parent = nullptr);

    void stepStarted(print::PrintStep step) override;
    void pagesLaidOut(int pages, bool complete) override;
    void pagesSent(int sent, int total) override;
    bool cancelRequested() override { return cancelRequested_; }
    void bytesReceived(std::uint64_t bytes) override;
    void handOver() override;

    // What Cancel does; also the main window's answer to being closed while the job runs.
    void requestCancel();

    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return bar_; }
    QString stepText() const;
    QString detailText() const;
    int pagesLaidOut() const { return laidOut_; }

  private:
    void markSteps(print::PrintStep current);
    void letWindowRun();

    bool cancelRequested_ = false;
    int laidOut_ = 0;
    print::PrintStep lastStep_;
    std::map<print::PrintStep, QLabel*> steps_;
    QLabel* heading_;
    QLabel* detail_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    print::PrintStep current_ = print::PrintStep::FetchData;
};

} // namespace vx::app
