// The preview window of a print job, offscreen: toolbar, custom buttons, Excel export, closing.
#include "core/data_folder.h"
#include "core/launch.h"
#include "core/session.h"
#include "preview/print_view_form.h"
#include "print/print_job.h"
#include "print/printer_offsets.h"
#include "print/printer_shift.h"
#include "report/output/page_output.h"
#include "report/viewer/print_viewer.h"
#include "support/cups_spooler.h"
#include "support/pdf_text.h"
#include "support/print_service.h"
#include "support/qt_app.h"
#include "support/scoped_env.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>

using namespace vx;

namespace {

// Records what the program asks the desktop to open instead of opening it.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // The file URLs handed to QDesktopServices, in the order they arrived.
    QList<QUrl> urls;
  public slots:
    // Called by name through setUrlHandler, so it must be a slot. That is why the class has
    // Q_OBJECT and the file includes its moc output at the end.
    void open(const QUrl& url) { urls << url; }
};

// Members are built in declaration order. dir and service must exist before `session = launch()`
// uses them, and job is built from that session.
class PreviewWindowTest : public ::testing::Test {
  protected:
    // The session of the document, started as the web page starts it.
    Session launch() {
        // The data paths are set first so that anything the launch writes goes into the test's
        // temporary folder.
        SetDataPaths(DataPathsIn(dir.path()));
        // A launch string naming the sample service's host and sales order 2012/1001. With
        // isview=1, the job previews rather than prints.
        return ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + service.host() +
                              ";prodid=1;opid=7;optype=1;modeid=2012;billid=1001;printid=1;isview=1");
    }
    // The Qt application and the service's key are set up before the job loads its data from the
    // service. The template is copied in place of a download so that the report has a layout.
    void SetUp() override {
        test::qtApp();
        test::UseScrambleKey(service.key());
        ASSERT_TRUE(job.LoadPrintData());
        // The template as the job would have downloaded it.
        job.reports().m_asTplFile = dir.file("order.grf");
        std::filesystem::copy_file(service.dataDir() + "/templates/1-1-2012.grf", job.reports().m_asTplFile);
        // Opening a file URL goes to `opened` instead of the desktop, so the export test can see
        // the workbook it would open.
        QDesktopServices::setUrlHandler("file", &opened, "open");
    }
    // Undoes the URL handler and resets the process configuration, so later tests start from the
    // default.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        SetProcessConfig({});
    }
    // Pumps events until the viewer finishes layout, for at most 20 s. A timeout is not a failure
    // here; callers check the page count or state afterwards.
    void waitForLayout(report::PrintViewer& viewer) {
        QElapsedTimer timer;
        timer.start();
        while (!viewer.layoutDone() && timer.elapsed() < 20000)
            QCoreApplication::processEvents();
    }

    test::TempDir dir;
    test::ScopedScriptedInteraction ui;
    test::SamplePrintService service;
    Session session = launch();
    print::PrintJob job{session, print::PrintDestination{}};
    OpenedUrls opened;
};

} // namespace

// Opens the preview, waits for layout and checks the title, the page count, the toolbar's layout
// and a clean error text. It saves a screenshot to the build folder and checks that closing the
// form stops the viewer.
TEST_F(PreviewWindowTest, ShowsTheReportWithItsToolbarAndSavesAPicture) {
    preview::TPrintViewForm form(session);
    form.AttachReport(job.reports().GridppReport);
    form.show();
    waitForLayout(*form.GRPrintViewer1());
    EXPECT_EQ(form.windowTitle(), "打印预览");
    EXPECT_TRUE(form.GRPrintViewer1()->Running() || form.GRPrintViewer1()->layoutDone());
    EXPECT_EQ(form.GRPrintViewer1()->pageCount(), 2);
    EXPECT_EQ(form.GRPrintViewer1()->errorText(), "");
    // Fit width follows the shown window, not the size the viewer had when the report was attached.
    EXPECT_GT(form.GRPrintViewer1()->zoom(), 0.5);

    auto* toolbar = form.GRPrintViewer1()->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    int separators = 0, commands = 0;
    for (QAction* action : toolbar->actions())
        (action->isSeparator() ? separators : commands)++;
    EXPECT_EQ(separators, 5);
    EXPECT_GE(commands, 13);

    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(form.grab().save(VX_BINARY_DIR "/screenshots/preview-window.png"));
    form.close();
    EXPECT_FALSE(form.GRPrintViewer1()->Running());
}

// The preview's Print takes the printer's offsets as the print job does; its PDF file stays unshifted.
TEST_F(PreviewWindowTest, PrintFromThePreviewTakesThePrintersOffsets) {
    // Printer tests need a CUPS spooler. Without one the test fails, unless skipping is allowed.
    test::CupsSpooler spooler;
    if (!spooler.failure().empty()) {
        if (test::CupsSpooler::skipAllowed()) GTEST_SKIP() << spooler.failure();
        FAIL() << spooler.failure() << " (set VXPRINT_SKIP_CUPS_TESTS=1 to skip printer tests)";
    }
    test::ScopedEnv server("CUPS_SERVER", spooler.socket());
    // Offsets of 10 and 5 for the test queue. The expected PDF shifts below read them as
    // millimetres.
    ASSERT_TRUE(print::SetPrinterShift(test::CupsSpooler::kQueue, {10, 5, 1}));
    print::ShiftKitPrintsByPrinterOffsets(); // as the program does at start
    preview::TPrintViewForm form(session);
    form.AttachReport(job.reports().GridppReport);
    form.show();
    report::PrintViewer& viewer = *form.GRPrintViewer1();
    waitForLayout(viewer);
    report::PrintOptions toFile;
    toFile.outputFile = dir.file("plain.pdf");
    // The unshifted PDF printed to a file serves as the reference for the word's position.
    viewer.print(toFile);
    report::PrintOptions toPrinter;
    toPrinter.printerName = test::CupsSpooler::kQueue;
    viewer.print(toPrinter);
    // Clears the print adjustment before the form closes, so that later prints in the process are
    // not shifted.
    report::setPrintAdjustment(nullptr);
    form.close();

    const auto jobs = spooler.waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    test::writeFile(dir.file("printed.pdf"), jobs[0].data);
    const auto plain = test::pdfWordPosition(dir.file("plain.pdf"), "SO-2026-1001");
    const auto printed = test::pdfWordPosition(dir.file("printed.pdf"), "SO-2026-1001");
    ASSERT_GE(plain.first, 0);
    // 10 mm is 10 × 72 / 25.4 ≈ 28.35 pt and 5 mm is ≈ 14.17 pt. A half-point tolerance allows for
    // rounding in the PDF text positions.
    EXPECT_NEAR(printed.first - plain.first, 10 * 72 / 25.4, 0.5);
    EXPECT_NEAR(printed.second - plain.second, 5 * 72 / 25.4, 0.5);
}

// Buttons 99 and 49 show nothing, while button 100 shows a message naming its id. The title comes
// from the document's mode name with "-Print" appended.
TEST_F(PreviewWindowTest, CustomButtons) {
    preview::TPrintViewForm form(session);
    form.AttachReport(job.reports().GridppReport);
    form.show();
    form.GRPrintViewer1CustomButtonClick(99);
    form.GRPrintViewer1CustomButtonClick(49);
    EXPECT_TRUE(ui->shown().empty());
    form.GRPrintViewer1CustomButtonClick(100);
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].message, "执行自定义按钮任务, BtnID=100");
    EXPECT_EQ(ui->shown()[0].title, "销售订单-Print");
    EXPECT_EQ(ui->shown()[0].flags, 0u);
}

// Each click consumes one queued file-dialog answer. A cancelled dialog writes nothing and leaves
// the viewer not busy. A chosen name is written, then handed to the desktop to open, with no
// message box.
TEST_F(PreviewWindowTest, ExcelExportWritesTheRowsAndOpensTheWorkbook) {
    preview::TPrintViewForm form(session);
    form.AttachReport(job.reports().GridppReport);
    form.show();
    waitForLayout(*form.GRPrintViewer1());

    ui->queueFileName(std::nullopt); // cancelled: nothing written, the viewer is usable again
    form.GRPrintViewer1CustomButtonClick(61);
    EXPECT_FALSE(form.GRPrintViewer1()->Busy());
    EXPECT_TRUE(opened.urls.isEmpty());

    const std::string workbook = dir.file("CustomExport.xlsx");
    ui->queueFileName(workbook);
    form.GRPrintViewer1CustomButtonClick(50);
    ASSERT_TRUE(std::filesystem::exists(workbook));
    EXPECT_FALSE(form.GRPrintViewer1()->Busy());
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), workbook);
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_TRUE(preview::TPrintViewForm::defaultExportFile().endsWith("CustomExport.xlsx"));
}

// Both ways of closing are tried on a fresh form each time: the viewer's close button signal and
// the window's close.
TEST_F(PreviewWindowTest, CloseButtonAndCloseBoxBothStopTheViewer) {
    for (bool viaButton : {true, false}) {
        preview::TPrintViewForm form(session);
        form.AttachReport(job.reports().GridppReport);
        form.show();
        ASSERT_TRUE(form.GRPrintViewer1()->Running());
        if (viaButton)
            emit form.GRPrintViewer1()->closeButtonClicked();
        else
            form.close();
        EXPECT_FALSE(form.GRPrintViewer1()->Running()) << viaButton;
        EXPECT_FALSE(form.isVisible()) << viaButton;
    }
}

#include "test_preview_window.moc"
