// The print viewer: pages while the layout is still running, toolbar from tool-control numbers,
// button events, failures, and the kit's own modal preview.
#include "report/report.h"
#include "report/report_output.h"
#include "report/viewer/print_viewer.h"
#include "sample_order.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vx::report {
namespace {

// Captures the report by reference, so the report must outlive every fetch. Record i gets itemno
// i, goodsname "商品i" and amount 1.0.
void feedLong(Report& report, int rows) {
    report.OnFetchRecord = [&report, rows] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= rows; ++i) {
            rs.Append();
            report.FieldByDBName("itemno")->SetValue(i);
            report.FieldByDBName("goodsname")->SetValue("商品" + std::to_string(i));
            report.FieldByDBName("amount")->SetValue(1.0);
            rs.Post();
        }
    };
}

class Viewer : public ::testing::Test {
  protected:
    // Widgets cannot be made without a Qt application, so one is ensured before each test.
    void SetUp() override { test::qtApp(); }
};

TEST_F(Viewer, ShowsTheFirstPagesWhileTheRestIsLaidOut) {
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/long_document.grf"));
    feedLong(report, 10000);
    PrintViewer viewer;
    viewer.resize(1000, 800);
    viewer.show();
    viewer.SetReport(&report);
    QSignalSpy finished(&viewer, &PrintViewer::layoutFinished);
    // Start returns with at least one page ready while the layout goes on; the checks below depend
    // on that.
    viewer.Start();
    EXPECT_TRUE(viewer.Running());
    EXPECT_GE(viewer.pageCount(), 1);
    EXPECT_FALSE(viewer.layoutDone());
    // The rest of the layout advances only as events are processed. The 10000-pass cap keeps a
    // stalled layout from hanging the test.
    for (int i = 0; i < 10000 && !viewer.layoutDone(); ++i)
        test::qtApp().processEvents();
    ASSERT_TRUE(viewer.layoutDone());
    // layoutFinished fires exactly once, after the last page.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_GT(viewer.pageCount(), 200);
    viewer.setCurrentPage(viewer.pageCount() - 1);
    EXPECT_EQ(viewer.currentPage(), viewer.pageCount() - 1);
    viewer.Stop();
    EXPECT_FALSE(viewer.Running());
}

TEST_F(Viewer, ToolbarFromToolControlNumbersAndItsEvents) {
    test::SampleOrder order;
    PrintViewer viewer;
    viewer.resize(1200, 900);
    viewer.SetReport(&order.main);
    viewer.ResetToolbarContent();
    // Type 1 appears five times, matching the five separators counted below. 100 is the custom
    // button whose number customButtonClicked carries.
    for (int type : {1, 16, 14, 15, 17, 18, 1, 11, 12, 13, 1, 8, 9, 10, 1, 60, 61, 1, 19, 100})
        viewer.AddToolbarControl(type);
    viewer.UpdateToolbar();
    auto* toolbar = viewer.findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    int separators = 0, buttons = 0;
    for (QAction* a : toolbar->actions())
        (a->isSeparator() ? separators : buttons)++;
    EXPECT_EQ(separators, 5);
    EXPECT_EQ(
        buttons,
        16); // 13 buttons, the custom one, and the page box (a spin box and a label), zoom box, export menu

    viewer.show();
    viewer.Start();
    for (int i = 0; i < 1000 && !viewer.layoutDone(); ++i)
        test::qtApp().processEvents();
    // The sample order lays out to exactly two pages; the page stepping below relies on that.
    ASSERT_EQ(viewer.pageCount(), 2);

    QSignalSpy closes(&viewer, &PrintViewer::closeButtonClicked);
    QSignalSpy customs(&viewer, &PrintViewer::customButtonClicked);
    viewer.triggerTool(ToolClose);
    // ToolExcel is reported through customButtonClicked with 61, not handled by the viewer itself.
    viewer.triggerTool(ToolExcel);
    viewer.triggerTool(100);
    viewer.triggerTool(99); // no meaning: nothing
    EXPECT_EQ(closes.count(), 1);
    ASSERT_EQ(customs.count(), 2);
    EXPECT_EQ(customs.at(0).at(0).toInt(), 61);
    EXPECT_EQ(customs.at(1).at(0).toInt(), 100);

    viewer.triggerTool(ToolNextPage);
    EXPECT_EQ(viewer.currentPage(), 1);
    // Next page on the last page stays put, as prior page does at page 0.
    viewer.triggerTool(ToolNextPage);
    EXPECT_EQ(viewer.currentPage(), 1);
    viewer.triggerTool(ToolPriorPage);
    EXPECT_EQ(viewer.currentPage(), 0);
    viewer.setZoom(1.0);
    viewer.triggerTool(ToolZoomIn);
    // One zoom-in step from 1.0 gives 1.25.
    EXPECT_DOUBLE_EQ(viewer.zoom(), 1.25);
    viewer.triggerTool(ToolFitPage);
    EXPECT_LT(viewer.zoom(), 1.0);
    // While busy, the whole toolbar is disabled.
    viewer.SetBusy(true);
    EXPECT_FALSE(toolbar->isEnabled());
    viewer.SetBusy(false);

    viewer.triggerTool(ToolFitWidth);
    const std::string shots = std::string(VX_BINARY_DIR) + "/report-shots";
    std::filesystem::create_directories(shots);
    // The screenshot is saved for a person to look at; nothing checks it.
    viewer.grab().save(QString::fromStdString(shots + "/viewer.png"));
}

// Printing and the PDF export need every page: a layout still under way is run to its end first,
// and the viewer then shows it ended (once), as if it had run to the end by itself. The pages are
// those the kit's own export writes, byte for byte.
TEST_F(Viewer, PrintAndExportLayOutTheRestFirstAndWriteWhatTheKitWrites) {
    test::TempDir dir;
    // Stands in for dialogs: queueFileName answers the export's file dialog, and shown() lists the
    // messages displayed, which must stay empty.
    test::ScopedScriptedInteraction ui;
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/long_document.grf"));
    feedLong(report, 2000);
    // The kit's own export of the same report, the bytes both commands must reproduce.
    ExportToPdf(report, dir.file("kit.pdf"));

    PrintOptions toFile;
    toFile.outputFile = dir.file("printed.pdf");
    const struct {
        const char* command;
        std::string pdf;
        std::function<void(PrintViewer&)> run;
    } commands[] = {
        {"print", toFile.outputFile, [&](PrintViewer& v) { v.print(toFile); }},
        {"export", dir.file("exported.pdf"),
         [&](PrintViewer& v) {
             ui->queueFileName(dir.file("exported.pdf"));
             v.exportPdf();
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        PrintViewer viewer;
        viewer.SetReport(&report);
        QSignalSpy finished(&viewer, &PrintViewer::layoutFinished);
        viewer.Start();
        // The layout must still be running, so that the command itself has to finish it.
        ASSERT_FALSE(viewer.layoutDone());
        c.run(viewer);
        EXPECT_TRUE(ui->shown().empty()) << ui->shown()[0].message;
        EXPECT_TRUE(viewer.layoutDone());
        EXPECT_FALSE(viewer.Busy());
        // Delivers any queued signals, so a second layoutFinished would show in the count.
        for (int i = 0; i < 20; ++i)
            test::qtApp().processEvents();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(test::readFile(c.pdf), test::readFile(dir.file("kit.pdf")));
    }
}

TEST_F(Viewer, AGenerationFailureIsShownAndReported) {
    Report report;
    EXPECT_FALSE(report.LoadFromText("{broken"));
    PrintViewer viewer;
    viewer.SetReport(&report);
    QSignalSpy failed(&viewer, &PrintViewer::generationFailed);
    // The failure is reported during Start itself; no events are processed before the count is
    // checked.
    viewer.Start();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(viewer.errorText().isEmpty());
    EXPECT_EQ(viewer.pageCount(), 0);
}

TEST_F(Viewer, TheKitsPreviewWindowIsModalAndPassesFailuresBack) {
    test::SampleOrder order;
    // PrintPreview with true blocks in its modal window. The timer closes it after 200 ms; without
    // it the test would wait forever.
    QTimer::singleShot(200, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    EXPECT_NO_THROW(PrintPreview(order.main, true));

    Report broken;
    // An exception thrown while fetching comes back out of PrintPreview as a ReportError carrying
    // the same message.
    broken.OnFetchRecord = [] { throw std::runtime_error("数据集未打开"); };
    QTimer::singleShot(200, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    try {
        PrintPreview(broken, true);
        FAIL() << "no failure";
    } catch (const ReportError& e) {
        EXPECT_STREQ(e.what(), "数据集未打开");
    }
}

} // namespace
} // namespace vx::report
