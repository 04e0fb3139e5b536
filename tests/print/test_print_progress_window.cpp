// The print-mode main window while a long bill is laid out or its data come over a slow link: it
// shows the job, keeps handling its events, and Cancel stops the job at once. Offscreen; screenshots
// of the window during layout and during the download go to the build folder for a person to look
// at. When a preview opens, the window gets out of its way.
#include "app/mode_design_form.h"
#include "app/print_progress_window.h"
#include "app/transfer_wait.h"
#include "app/ui_language.h"
#include "core/application.h"
#include "core/data_folder.h"
#include "core/session.h"
#include "net/raw_server.h"
#include "platform/translation.h"
#include "support/fresh_process.h"
#include "support/print_service.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace vx;
using namespace std::chrono_literals;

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
    EXPECT_EQ(exitCode, app::kExitCancelled);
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
    EXPECT_EQ(panel->stepText(), QStringLiteral("Writing the output file"));
    EXPECT_EQ(panel->detailText(), QStringLiteral("Written 2 / 2 pages"));
    EXPECT_EQ(panel->progressBar()->maximum(), 2);
    EXPECT_EQ(panel->progressBar()->value(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.pdf")));
}

namespace {

struct SlowPeer {
    const char* name;
    bool trickles; // a long reply at a few KB/s; else the service never answers
};
constexpr SlowPeer kSlowPeers[] = {{"trickling", true}, {"silent", false}};

// The desktop's language, as the program installs it, for one test: run the test binary with
// LANG=zh_CN.UTF-8 to see the download's picture in Chinese. Gone afterwards, so that the other
// tests of the binary see the English source texts.
struct DesktopLanguage {
    DesktopLanguage() : chosen(app::InstallTranslations()) {}
    ~DesktopLanguage() {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        platform::setTranslator(nullptr);
    }
    std::string chosen;
};

class SlowServiceWindowTest : public ::testing::TestWithParam<SlowPeer> {
  protected:
    void SetUp() override {
        test::qtApp();
        if (GetParam().trickles) server.pace(256, 50ms);
        language.emplace();
    }
    void TearDown() override { language.reset(); }
    std::optional<DesktopLanguage> language;
    test::TempDir dir;
    test::FreshProcess process{dir.path()};
    test::ScopedScriptedInteraction ui;
    test::RawServer server{
        [](const std::string&) { return test::RawServer::response("200 OK", std::string(1 << 20, '<')); },
        GetParam().trickles ? test::RawServer::Mode::Answer : test::RawServer::Mode::NeverAnswer};
};

} // namespace

TEST_P(SlowServiceWindowTest, TheWindowRunsWhileTheDataComeAndCancelEndsTheJobAtOnce) {
    app::CommandLine cl;
    cl.output = dir.file("out.pdf");
    cl.launchUrl = "ZEVIdadudODADudadAzu:host=" + server.host() +
                   ";prodid=1;opid=7;optype=1;modeid=2012;billid=1;printid=1;isencry=false";
    app::TModeDesignForm form(cl);
    // A 50 ms timer of the window's thread: it fires only while the window's events are handled.
    constexpr int kTickMs = 50, kCancelAfterMs = 1000;
    int ticks = 0;
    QElapsedTimer sinceRequest;
    std::optional<qint64> cancelledAt;
    QString detail;
    QImage screenshot;
    QTimer ticker;
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        app::PrintProgressPanel* panel = form.printProgress();
        if (!panel || panel->stepText() != QStringLiteral("获取打印数据") || cancelledAt) return;
        if (!sinceRequest.isValid()) sinceRequest.start();
        ++ticks;
        if (sinceRequest.elapsed() >= kCancelAfterMs) {
            detail = panel->detailText();
            screenshot = form.grab().toImage();
            cancelledAt = sinceRequest.elapsed();
            QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        }
    });
    ticker.start();
    form.show();
    const int exitCode = QApplication::exec();
    const qint64 endedAt = sinceRequest.elapsed();
    ticker.stop();

    ASSERT_TRUE(cancelledAt) << "the request never let the window's timer run";
    EXPECT_GE(ticks, kCancelAfterMs / kTickMs / 2); // the timer kept firing during the request
    EXPECT_LT(endedAt - *cancelledAt, 200);         // the job ended at once, not at a time-out
    EXPECT_EQ(exitCode, app::kExitCancelled);
    EXPECT_TRUE(ui->shown().empty()) << ui->shown()[0].message;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    EXPECT_NE(test::readFile(dir.file("vxprint.log")).find("用户取消了打印（获取打印数据）."),
              std::string::npos);
    if (GetParam().trickles) {
        // The bytes so far, in the words of the progress texts.
        EXPECT_TRUE(detail.startsWith(app::ReceivedText(0).section(QLatin1Char(' '), 0, 0)))
            << detail.toStdString();
        EXPECT_NE(detail, app::ReceivedText(0));
        QDir().mkpath(VX_BINARY_DIR "/screenshots");
        const std::string suffix = language->chosen.empty() ? "" : "_" + language->chosen;
        screenshot.save(
            QString::fromStdString(VX_BINARY_DIR "/screenshots/print_progress_download" + suffix + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, SlowServiceWindowTest, ::testing::ValuesIn(kSlowPeers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintWindowTest, ThePreviewTakesOverFromTheProgressWindow) {
    app::CommandLine cl;
    cl.launchUrl = "ZEVIdadudODADudadAzu:host=" + service.host() +
                   ";prodid=1;opid=7;optype=1;modeid=2012;billid=1001;printid=1;isview=1";
    app::TModeDesignForm form(cl);
    std::optional<bool> windowShownWithPreview;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!preview || windowShownWithPreview) return;
        windowShownWithPreview = form.isVisible();
        preview->reject();
    });
    watcher.start();
    form.show();
    QApplication::exec();
    watcher.stop();
    ASSERT_TRUE(windowShownWithPreview) << "no preview opened";
    EXPECT_FALSE(*windowShownWithPreview); // never left behind the preview
    EXPECT_TRUE(ui->shown().empty());
}
