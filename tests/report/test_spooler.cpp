// Printing through a real spooler: the tests' private cupsd (support/cups_spooler.h) with a queue
// whose device keeps each job's bytes and options. Qt prints to that queue by name; the test reads
// back what CUPS delivered. Where the spooler cannot start (no cupsd, not root) the test fails with
// the reason, or skips with it when VXPRINT_SKIP_CUPS_TESTS=1.
#include "report/report.h"
#include "report/report_output.h"
#include "sample_order.h"
#include "support/cups_spooler.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(Spooler, NamedPrinterCopiesDuplexAndPageRangeReachCups) {
    test::CupsSpooler spooler(kPpd);
    if (!spooler.failure().empty()) {
        if (test::CupsSpooler::skipAllowed()) GTEST_SKIP() << spooler.failure();
        FAIL() << spooler.failure() << " (VXPRINT_SKIP_CUPS_TESTS=1 skips)";
    }
    // libcups reads the server once, so it is set before Qt's print support first asks.
    ::setenv("CUPS_SERVER", spooler.socket().c_str(), 1);
    test::qtApp();

    test::SampleOrder order;
    PrintOptions options;
    options.printerName = test::CupsSpooler::kQueue;
    options.copies = 2;
    options.duplex = PrintOptions::Duplex::LongSide;
    options.fromPage = 2;
    options.toPage = 2;
    ASSERT_TRUE(PrintWith(order.main, options));

    const auto jobs = spooler.waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u) << "no job reached the backend";
    const test::CapturedJob& job = jobs.front();
    EXPECT_EQ(job.copies, "2");
    EXPECT_NE(job.options.find("sides=two-sided-long-edge"), std::string::npos) << job.options;
    EXPECT_NE(job.options.find("media=A4"), std::string::npos) << job.options;
    test::TempDir dir;
    const std::string pdf = dir.file("job.pdf");
    test::writeFile(pdf, job.data);
    EXPECT_TRUE(std::regex_search(test::runProcess({"/usr/bin/pdfinfo", pdf}).out,
                                  std::regex(R"(Pages:\s+1\n)"))); // page 2 only
    EXPECT_NE(test::runProcess({"/usr/bin/pdftotext", pdf, "-"}).out.find("第2页 共2页"), std::string::npos);
}

} // namespace
} // namespace vx::report
