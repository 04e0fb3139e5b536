// The print-mode main window while a long bill is laid out: it shows the job, keeps handling its
// events between slices of layout, and Cancel stops the job at the next slice. Offscreen; a
// screenshot of the window during layout goes to the build folder for a person to look at.
#include "app/mode_design_form.h"
#include "app/print_progress_window.h"
#include "core/application.h"
#include "core/data_folder.h"
#include "core/session.h"
#include "support/fresh_process.h"
#include "support/print_service.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace vx;

namespace {

// Counts the paint events that reach the widgets of one window.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            window_.isAncestorOf(static_cast<QWidget*>(watched)))
            ++paints;
        return false;
    }

  private:
    QWidget& window_;
};

class PrintWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::qtApp();
        test::UseScrambleKey(service.key());
    }

    app::CommandLine printCommand(const std::string& items) const {
        app::CommandLine cl;
        cl.output = dir.file("out.pdf");
        cl.launchUrl = "ZEVIdadudODADudadAzu:host=" + service.host() + ";prodid=1;opid=7;optype=1;" + items;
        return cl;
    }

    test::TempDir dir;
    test::FreshProcess process{dir.path()};
    test::ScopedScriptedInteraction ui;
    test::SamplePrintService service;
};

} // namespace

TEST_F(PrintWindowTest, LayoutRunsInSlicesBetweenWindowEventsAndCancelStopsIt) {
    app::TModeDesignForm form(printCommand("modeid=2012;billid=9001;printid=1")); // 10,000 rows
    PaintCounter counter(form);
    int ticksDuringLayout = 0, paintsBeforeLayout = -1, pagesAtCancel = -1;
    QImage screenshot;
    // A zero timer runs whenever the window's events are handled: between two slices of layout it
    // can only run when the job lets the event loop run there.
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        app::PrintProgressPanel* panel = form.printProgress();
        if (!panel || panel->stepText() != QStringLiteral("生成打印文件") || panel->pagesLaidOut() == 0)
            return;
        if (++ticksDuringLayout == 1) paintsBeforeLayout = counter.paints;
        if (panel->pagesLaidOut() >= 60 && pagesAtCancel < 0) {
            screenshot = form.grab().toImage();
            pagesAtCancel = panel->pagesLaidOut();
            QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        }
    });
    watcher.start();
    form.show();
    const int exitCode = QApplication::exec();
    watcher.stop();

    ASSERT_GE(pagesAtCancel, 60) << "Cancel was never reached during layout";
    EXPECT_GE(ticksDuringLayout, 60);              // the event loop ran between the slices
    EXPECT_GT(counter.paints, paintsBeforeLayout); // and the window repainted during layout
    app::PrintProgressPanel* panel = form.printProgress();
    EXPECT_EQ(panel->pagesLaidOut(), pagesAtCancel); // no slice after the click
    EXPECT_FALSE(panel->cancelButton()->isEnabled());
    EXPECT_EQ(exitCode, 1); // as after a failure
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    EXPECT_NE(test::readFile(dir.file("vxprint.log")).find("用户取消了打印（生成打印文件）."),
              std::string::npos);

    // The window keeps its size and place; the progress covers it.
    EXPECT_EQ(form.size(), QSize(580, 400));
    EXPECT_EQ(panel->geometry(), form.rect());
    ASSERT_EQ(screenshot.size(), QSize(580, 400));
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    screenshot.save(VX_BINARY_DIR "/screenshots/print_progress_window.png");
}

TEST_F(PrintWindowTest, AWholeJobEndsWithTheWindowShowingItsPages) {
    app::TModeDesignForm form(printCommand("modeid=2012;billid=1001;printid=1"));
    form.show();
    // The exit status also counts error boxes of earlier tests in this process: not checked here.
    QApplication::exec();
    ASSERT_TRUE(ui->shown().empty()) << ui->shown()[0].message;
    app::PrintProgressPanel* panel = form.printProgress();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->stepText(), QStringLiteral("写入输出文件"));
    EXPECT_EQ(panel->detailText(), QStringLiteral("已写入 2 / 2 页"));
    EXPECT_EQ(panel->progressBar()->maximum(), 2);
    EXPECT_EQ(panel->progressBar()->value(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.pdf")));
}
