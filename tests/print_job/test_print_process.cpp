// The program as the web page starts it, in --batch: exit status, messages, files and the spooler.
#include "support/cups_spooler.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vx::test;

namespace {

// Each test runs the built executable as a child process and checks only its exit code, stderr,
// the files it writes and what the spooler receives.
class PrintProcessTest : public ::testing::Test {
  protected:
    // Builds the command line: --batch, a data directory inside the temporary directory, the
    // caller's options, and last the launch URL for the sample service's host with the given
    // items. The key goes into the environment first, and the caller's entries are appended after
    // it.
    ProcessResult print(const std::string& items, const std::vector<std::string>& options,
                        const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv{VXPRINT_EXE, "--batch", "--data-dir=" + dir.path()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("ZEVIdadudODADudadAzu:host=" + service.host() + ";prodid=1;opid=7;optype=1;" + items);
        std::vector<std::string> fullEnv{"VXPRINT_SECRET_CHAR=" + service.key()};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        return runProcess(argv, fullEnv);
    }
    TempDir dir;
    SamplePrintService service;
};

} // namespace

// The same order is written twice, and the output file's extension alone selects PDF or workbook.
TEST_F(PrintProcessTest, SalesOrderToPdfAndWorkbook) {
    auto pdf = print("modeid=2012;billid=1001;printid=1", {"--output=" + dir.file("order.pdf")});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    EXPECT_EQ(pdf.err, "");
    auto info = runProcess({"/usr/bin/pdfinfo", dir.file("order.pdf")});
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;

    auto xlsx = print("modeid=2012;billid=1001;printid=1", {"--output=" + dir.file("order.xlsx")});
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err;
    // unzip -p writes the first sheet's XML to stdout, so the cell text and values can be searched
    // directly.
    auto sheet = runProcess({"/usr/bin/unzip", "-p", dir.file("order.xlsx"), "xl/worksheets/sheet1.xml"});
    EXPECT_NE(sheet.out.find("三相异步电动机"), std::string::npos);
    EXPECT_NE(sheet.out.find("<v>79500</v>"), std::string::npos); // amounts are numbers, not text
}

// Each case must exit with status 1 and print exactly this stderr text, with no other output.
TEST_F(PrintProcessTest, FailuresExitWithStatusOne) {
    const struct {
        const char* label;
        std::string items;
        std::vector<std::string> options;
        std::string stderrText;
    } cases[] = {
        {"no output in batch",
         "modeid=2012;billid=1001;printid=1",
         {},
         "[错误] In batch mode a document is printed with --output=FILE or --printer=NAME.\n"},
        {"unknown document",
         "modeid=2012;billid=999;printid=1",
         {"--output=" + dir.file("x.pdf")},
         "[错误] 单据不存在（类型 2012，单据 999）\n"},
        {"unknown document type",
         "modeid=2999;billid=1001;printid=77",
         {"--output=" + dir.file("x.pdf")},
         "[错误] 单据不存在（类型 2999，单据 1001）\n"},
        {"output that is no PDF or workbook",
         "modeid=2012;billid=1001;printid=1",
         {"--output=" + dir.file("x.doc")},
         "[错误] Error generating print file!\r\nThe output file must end in .pdf or .xlsx: " +
             dir.file("x.doc") + "\n"},
    };
    for (const auto& c : cases) {
        auto r = print(c.items, c.options);
        EXPECT_EQ(r.exitCode, 1) << c.label;
        EXPECT_EQ(r.err, c.stderrText) << c.label;
        // None of the cases may leave x.pdf behind, including the two whose output path names it.
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf"))) << c.label;
    }
}

// The environment entry added after the fixture's own gives a key other than the service's; only
// the error prefix is checked, not the wording.
TEST_F(PrintProcessTest, WrongKeyIsReportedNotPrinted) {
    auto r = print("modeid=2012;billid=1001;printid=1", {"--output=" + dir.file("x.pdf")},
                   {"VXPRINT_SECRET_CHAR=00000000000000000000000000000000"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("[错误] "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

TEST_F(PrintProcessTest, PrintsThroughTheSpooler) {
    CupsSpooler spooler;
    // A spooler that could not start skips the test only when skipping is allowed; otherwise the
    // test fails and says how to skip.
    if (!spooler.failure().empty()) {
        if (CupsSpooler::skipAllowed()) GTEST_SKIP() << spooler.failure();
        FAIL() << spooler.failure() << " (set VXPRINT_SKIP_CUPS_TESTS=1 to skip printer tests)";
    }
    // serverEnvironment() is passed to the child so that its print goes to this private spooler.
    auto r = print("modeid=2012;billid=1001;printid=1", {std::string("--printer=") + CupsSpooler::kQueue},
                   {spooler.serverEnvironment()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto jobs = spooler.waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    // rfind with position 0 returns 0 only when the data begins with "%PDF".
    EXPECT_EQ(jobs[0].data.rfind("%PDF", 0), 0u) << jobs[0].data.substr(0, 40);
    EXPECT_NE(jobs[0].options.find("media="), std::string::npos) << jobs[0].options;
    writeFile(dir.file("job.pdf"), jobs[0].data);
    auto text = runProcess({"/usr/bin/pdftotext", dir.file("job.pdf"), "-"});
    // The bill code from the sample data must appear in the printed text, which shows the document
    // itself arrived.
    EXPECT_NE(text.out.find("SO-2026-1001"), std::string::npos);
}
