// Printing through a real spooler: the tests' private cupsd (support/cups_spooler.h) with a queue
// whose device keeps each job's bytes and options. The kit's Print and the print viewer's Print go
// to that queue by name through the page outputs; the test reads back what CUPS delivered. Where
// the spooler cannot start (no cupsd, not root) the tests fail with the reason, or skip with it when
// VXPRINT_SKIP_CUPS_TESTS=1.
#include "report/report.h"
#include "report/report_output.h"
#include "report/viewer/print_viewer.h"
#include "sample_order.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/spooler_suite.h"
#include "support/temp_dir.h"

#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>

namespace vx::report {
namespace {

const char* const kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VXCAPT.PPD"
*Manufacturer: "VX"
*Product: "(Capture)"
*ModelName: "VX Capture"
*ShortNickName: "VX Capture"
*NickName: "VX Capture"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 DocumentSetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultFont: Courier
)ppd";

class Spooler : public test::SpoolerSuite<Spooler> {
  public:
    static std::string spoolerPpd() { return kPpd; }

  protected:
    void TearDown() override { ::unsetenv("PRINTER"); }

    // The next job the printer receives.
    static test::CapturedJob nextJob(size_t before) {
        const auto jobs = spooler_->waitForJobs(before + 1);
        return jobs.size() == before + 1 ? jobs.back() : test::CapturedJob{};
    }
    std::string pdfInfo(const test::CapturedJob& job) {
        test::writeFile(dir.file("job.pdf"), job.data);
        return test::runProcess({"/usr/bin/pdfinfo", dir.file("job.pdf")}).out;
    }
    std::string pdfText(const test::CapturedJob& job) {
        test::writeFile(dir.file("job.pdf"), job.data);
        return test::runProcess({"/usr/bin/pdftotext", dir.file("job.pdf"), "-"}).out;
    }

    test::TempDir dir;
    test::ScopedScriptedInteraction ui;
};

// A viewer showing `report`, its layout under way: printing lays out the rest first.
void startViewer(PrintViewer& viewer, Report& report) {
    viewer.SetReport(&report);
    viewer.Start();
}

// The kit's Print and the viewer's Print reach the printer the same way, with the same options.
TEST_F(Spooler, NamedPrinterCopiesDuplexAndPageRangeReachCups) {
    test::SampleOrder order;
    PrintViewer viewer;
    PrintOptions options;
    options.printerName = test::CupsSpooler::kQueue;
    options.copies = 2;
    options.duplex = PrintOptions::Duplex::LongSide;
    options.fromPage = 2;
    options.toPage = 2;
    const struct {
        const char* caller;
        std::function<void()> print;
    } callers[] = {
        {"the kit's PrintWith", [&] { ASSERT_TRUE(PrintWith(order.main, options)); }},
        {"the viewer's Print",
         [&] {
             startViewer(viewer, order.main);
             viewer.print(options);
             EXPECT_TRUE(viewer.layoutDone());
             EXPECT_FALSE(viewer.Busy());
         }},
    };
    std::vector<std::string> optionLines;
    for (const auto& c : callers) {
        SCOPED_TRACE(c.caller);
        const size_t before = spooler_->capturedJobs();
        c.print();
        EXPECT_TRUE(ui->shown().empty()) << ui->shown()[0].message;
        const test::CapturedJob job = nextJob(before);
        ASSERT_FALSE(job.data.empty()) << "no job reached the backend";
        EXPECT_EQ(job.copies, "2");
        EXPECT_NE(job.options.find("sides=two-sided-long-edge"), std::string::npos) << job.options;
        EXPECT_NE(job.options.find("media=A4"), std::string::npos) << job.options;
        EXPECT_TRUE(std::regex_search(pdfInfo(job), std::regex(R"(Pages:\s+1\n)"))); // page 2 only
        EXPECT_NE(pdfText(job).find("第2页 共2页"), std::string::npos);
        // The job's number differs; the rest of the line does not.
        optionLines.push_back(std::regex_replace(job.options, std::regex(R"(job-uuid=\S+|\d{6,})"), ""));
    }
    ASSERT_EQ(optionLines.size(), 2u);
    EXPECT_EQ(optionLines[0], optionLines[1]);
}

// Cancel in the viewer's progress window stops the pages between two: the spooler cancels the job,
// and the printer receives nothing.
TEST_F(Spooler, CancellingTheViewersPrintLeavesTheQueueEmptyAndNothingPrinted) {
    test::SampleOrder order(400); // about a dozen pages
    PrintViewer viewer;
    startViewer(viewer, order.main);
    PrintOptions options;
    options.printerName = test::CupsSpooler::kQueue;
    const size_t before = spooler_->capturedJobs();
    for (int cancelAt : {0, 1}) {
        SCOPED_TRACE("cancelled with " + std::to_string(cancelAt) + " pages sent");
        int sentAtCancel = -1;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* progress = viewer.findChild<QProgressDialog*>();
            if (progress && sentAtCancel < 0 && progress->value() >= cancelAt) {
                sentAtCancel = progress->value();
                progress->cancel();
            }
        });
        watcher.start();
        viewer.print(options);
        watcher.stop();
        EXPECT_EQ(sentAtCancel, cancelAt);
        EXPECT_TRUE(ui->shown().empty()) << ui->shown()[0].message;
        EXPECT_FALSE(viewer.Busy());
        EXPECT_EQ(queuedJobs("not-completed"), "");
    }
    EXPECT_EQ(spooler_->waitForJobs(before + 1, 3).size(), before) << "a cancelled job reached the printer";
    ASSERT_GT(viewer.pageCount(), 10);
}

// Whichever way the user prints, one check says that the printer is missing, in the same words;
// with a default printer the same ways reach it.
TEST_F(Spooler, EveryWayToThePrinterReportsAMissingPrinterAlike) {
    test::SampleOrder order;
    PrintViewer viewer;
    startViewer(viewer, order.main);
    PrintOptions missing;
    missing.printerName = "no-such-printer";
    // The viewer shows its failures; the kit's calls throw them.
    auto failureOf = [&](const std::function<void()>& print) -> std::string {
        const size_t shown = ui->shown().size();
        try {
            print();
        } catch (const ReportError& e) {
            return e.what();
        }
        return ui->shown().size() > shown ? ui->shown().back().message : "printed";
    };
    const struct {
        const char* caller;
        bool defaultPrinter; // prints to the default printer, else to "no-such-printer"
        std::function<void()> print;
    } callers[] = {
        {"the kit's Print without the dialog", true, [&] { Print(order.main, false); }},
        {"the kit's PrintWith", true, [&] { PrintWith(order.main, {}); }},
        {"the viewer's quick print", true, [&] { viewer.quickPrint(); }},
        {"the kit's PrintWith a name", false, [&] { PrintWith(order.main, missing); }},
        {"the viewer's Print to a name", false, [&] { viewer.print(missing); }},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.caller);
        EXPECT_EQ(failureOf(c.print), c.defaultPrinter ? "no printer is installed"
                                                       : "printer \"no-such-printer\" is not installed");
        if (!c.defaultPrinter) continue;
        ::setenv("PRINTER", test::CupsSpooler::kQueue, 1); // the user's default printer
        const size_t before = spooler_->capturedJobs();
        EXPECT_EQ(failureOf(c.print), "printed");
        EXPECT_NE(nextJob(before).data.rfind("%PDF", 0), std::string::npos);
        ::unsetenv("PRINTER");
    }
}

} // namespace
} // namespace vx::report
