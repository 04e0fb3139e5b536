// The whole print job in-process against the sample print service: data, template, binding,
// sub-reports, output, and the failure paths.
#include "core/application.h"
#include "core/data_folder.h"
#include "core/launch.h"
#include "core/session.h"
#include "platform/shared_file_use.h"
#include "print/print_job.h"
#include "report/layout/report_data.h"
#include "scripted_print_service.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vx;
using platform::Variant;

namespace {

// Extracts the PDF's text with pdftotext, keeping its layout, and writes it to standard output.
// Only the captured output is returned, not the exit code.
std::string pdfText(const std::string& pdf) {
    return test::runProcess({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out;
}

// Each test gets its own temporary data folder, a scripted interaction that records message boxes
// for inspection, and a running sample print service. The job object is kept so that its data and
// reports can be inspected after Run.
class PrintJobTest : public ::testing::Test {
  protected:
    // Process config and the terminate request are program-wide. They are reset both before and
    // after each test, so a failure in one test does not leak into the next.
    void SetUp() override {
        test::qtApp();
        SetProcessConfig({});
        ClearTerminateRequest();
        // Data paths such as tempDir and the log file point into the test's temporary directory.
        SetDataPaths(DataPathsIn(dir.path()));
    }
    void TearDown() override {
        SetProcessConfig({});
        ClearTerminateRequest();
    }

    // Starts the session as the web page would, then runs the job into a PDF.
    void run(const std::string& items, const std::string& output = "out.pdf") {
        // The launch string carries the service host and fixed prodid, opid and optype items,
        // followed by the test's own semicolon-separated items.
        const Session session = ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + service.host() +
                                               ";prodid=1;opid=7;optype=1;" + items);
        // Uses the service's key, so the job and the sample service agree on it.
        test::UseScrambleKey(service.key());
        job = std::make_unique<print::PrintJob>(
            session, print::PrintDestination{dir.file(output), std::nullopt, true});
        job->Run();
    }
    // Formats each shown message box as "[title] message" on its own line. An empty string means
    // no box was shown.
    std::string errors() const {
        std::string text;
        for (const auto& box : ui->shown())
            text += "[" + box.title + "] " + box.message + "\n";
        return text;
    }
    report::Recordset& records(report::Report& r) { return r.DetailGrid()->Recordset(); }
    std::string templateFile(const std::string& name) const {
        return service.dataDir() + "/templates/" + name;
    }
    // Rewrites the service's copy of a template with one text replaced.
    void editTemplate(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = test::readFile(templateFile(name));
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        test::writeFile(templateFile(name), text.replace(at, from.size(), to));
    }

    test::TempDir dir;
    test::ScopedScriptedInteraction ui;
    test::SamplePrintService service;
    std::unique_ptr<print::PrintJob> job;
};

} // namespace

// Bill 1001 of mode 2012 has 30 detail rows in the sample service. Every row carries the header's
// customer name, which is looked up by its field name in the report's recordset. isa4=10 also
// brings the report name and account set parameters.
TEST_F(PrintJobTest, SalesOrderPrintsEveryRowHeaderParameterAndSubReport) {
    run("modeid=2012;billid=1001;printid=1;isa4=10");
    ASSERT_EQ(errors(), "");
    auto& reports = job->reports();
    auto& rows = records(reports.GridppReport);
    ASSERT_EQ(rows.RecordCount(), 30);
    // Index of the m_clientname field in the recordset, or -1 until it is found.
    int customer = -1;
    for (int i = 0; i < rows.FieldCount(); ++i)
        if (rows.FieldAt(i)->DBFieldName() == "m_clientname") customer = i;
    ASSERT_GE(customer, 0);
    for (int row = 0; row < 30; ++row) // the header value on every detail record
        ASSERT_EQ(rows.value(row, customer), Variant("苏州恒远自动化设备有限公司")) << row;
    // These parameter values are set only when the launch has isa4=10. The next test shows that
    // they stay empty with 0.
    EXPECT_EQ(reports.GridppReport.ParameterByName("报表名称")->Value(), Variant("销售订单"));
    EXPECT_EQ(reports.GridppReport.ParameterByName("账套编号")->Value(), Variant("001 华东精工"));
    EXPECT_EQ(reports.GridppReport.ParameterByName("打印人")->Value(), Variant("王晓梅"));
    EXPECT_EQ(records(reports.SubReport2).RecordCount(), 3);
    EXPECT_EQ(records(reports.SubReport3).RecordCount(), 4);
    ASSERT_EQ(records(reports.SubRptApproved).RecordCount(), 3);

    const std::string text = pdfText(dir.file("out.pdf"));
    for (const char* expected : {"SO-2026-1001", "苏州恒远自动化设备有限公司", "付款计划", "交货计划",
                                 "审批记录", "部门经理审批", "总经理审批", "001 华东精工"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The approval trail prints in payload order.
    EXPECT_LT(text.find("部门经理审批"), text.find("财务审核"));
    EXPECT_LT(text.find("财务审核"), text.find("总经理审批"));

    // The downloaded template is gone; the log has every step.
    EXPECT_TRUE(std::filesystem::is_empty(dataPaths().tempDir));
    // The log file is written into the data folder. Only the presence of each step's lines is
    // checked, not their order.
    const std::string log = test::readFile(dir.file("vxprint.log"));
    for (const char* line :
         {"[数据] 获取打印数据    Begin. ", "[数据] 获取打印数据    End. ", "[模板] 获取打印模板    Begin. ",
          "[打印] 生成打印文件    Begin. ", "[打印] 打印结束.", "[模板] 获取打印模板    End. "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// With isa4=0 the report name parameter is empty, and the account set text does not reach the PDF.
TEST_F(PrintJobTest, ReportNameAndAccountSetOnlyOnLineTen) {
    run("modeid=2012;billid=1001;printid=1;isa4=0");
    ASSERT_EQ(errors(), "");
    EXPECT_EQ(job->reports().GridppReport.ParameterByName("报表名称")->Value(), Variant(""));
    EXPECT_EQ(pdfText(dir.file("out.pdf")).find("001 华东精工"), std::string::npos);
}

TEST_F(PrintJobTest, TemplateVariantsStillPrint) {
    // Without the approval control the trail is fetched but not printed; without "打印人" the other
    // parameters are still set.
    editTemplate("1-1-2012.grf", "\"SubRptApproved\"", "\"SomethingElse\"");
    editTemplate("1-1-2012.grf", "\"打印人\"", "\"制单人\"");
    run("modeid=2012;billid=1001;printid=1;isa4=10");
    ASSERT_EQ(errors(), "");
    // The approval rows are still fetched into ApprovedSet even though no sub-report control takes
    // them.
    EXPECT_EQ(job->data().ApprovedSet.recordCount(), 3);
    EXPECT_EQ(job->reports().SubRptApproved.DetailGrid(), nullptr);
    EXPECT_EQ(job->reports().GridppReport.ParameterByName("打印人"), nullptr);
    EXPECT_EQ(job->reports().GridppReport.ParameterByName("报表名称")->Value(), Variant("销售订单"));
    EXPECT_EQ(records(job->reports().SubReport2).RecordCount(), 3);
    const std::string text = pdfText(dir.file("out.pdf"));
    EXPECT_EQ(text.find("总经理审批"), std::string::npos);
    EXPECT_NE(text.find("付款计划"), std::string::npos);
}

// The job decides from the file name which cached templates are its own. Here "10-0-x.grf" is
// removed before printing and "12-3-y.grf" is left in place.
TEST_F(PrintJobTest, CachedTemplatesOfThePrintJobAreClearedFirst) {
    std::filesystem::create_directories(dir.file("temp"));
    test::writeFile(dir.file("temp/10-0-x.grf"), "old");
    test::writeFile(dir.file("temp/12-3-y.grf"), "other");
    run("modeid=2012;billid=1001;printid=1");
    ASSERT_EQ(errors(), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("temp/10-0-x.grf")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("temp/12-3-y.grf")));
}

// Jobs of one data folder print at once: a job's clean-up leaves the templates another job has
// downloaded and still uses (one it previews may be loaded again); the last user deletes them.
TEST_F(PrintJobTest, CleanUpLeavesTemplatesAnotherJobUses) {
    std::filesystem::create_directories(dir.file("temp"));
    const std::string own = dir.file("temp/1-1-2012.grf"), cached = dir.file("temp/10-0-x.grf");
    {
        // Both guards mark their file as in use by another job for the length of this block. The
        // run must therefore keep its own downloaded template and leave the cached file's contents
        // alone.
        const platform::SharedFileUse otherJob(own), otherCachedJob(cached);
        test::writeFile(cached, "in use");
        run("modeid=2012;billid=1001;printid=1");
        ASSERT_EQ(errors(), "");
        EXPECT_TRUE(std::filesystem::exists(own));
        EXPECT_EQ(test::readFile(cached), "in use");
    }
    // When the two uses end at the close of the block, the last user deletes the files, which
    // leaves tempDir empty.
    EXPECT_TRUE(std::filesystem::is_empty(dataPaths().tempDir));
}

// Mode 2057 prints bills 11 and 12. The output is named .xlsx and is read back below as a zip
// archive.
TEST_F(PrintJobTest, FeeListShowsTheComputedAmounts) {
    run("modeid=2057;billid=11,12;printid=3", "fees.xlsx");
    ASSERT_EQ(errors(), "");
    // The print data hold no rows once the report has taken its own: the report's are read.
    EXPECT_EQ(job->data().MergedSet.recordCount(), 0);
    const report::Report& report = job->reports().GridppReport;
    const report::RecordTable& records = report.Records();
    ASSERT_GT(records.rows, 0);
    // The column index comes from the detail grid's recordset in the report definition.
    const int should = report::findFieldIndex(report.Definition().detailGrid->recordset, "m_shouldamt");
    ASSERT_GE(should, 0);
    bool anyComputed = false;
    // At least one row must have a non-null m_shouldamt, which shows the report computed the
    // amount.
    for (int row = 0; row < records.rows; ++row)
        anyComputed |= !records.at(row, should).isNull();
    EXPECT_TRUE(anyComputed);
    // The workbook holds the rows, the computed amounts among them.
    auto sheet =
        test::runProcess({"/usr/bin/unzip", "-p", dir.file("fees.xlsx"), "xl/worksheets/sheet1.xml"});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err;
    const Variant first = records.at(0, should);
    char amount[32];
    // The first amount is rounded through float and formatted with %g, which gives six significant
    // digits. That text is what the sheet XML is searched for.
    std::snprintf(amount, sizeof amount, "%g", static_cast<double>(static_cast<float>(first.toDouble())));
    EXPECT_NE(sheet.out.find(amount), std::string::npos) << amount;
    // Grouped by bill: each bill's total row sums its own rows, the report's total leaves those out.
    EXPECT_NE(sheet.out.find("本单合计"), std::string::npos);
    // SUBTOTAL with function 9 sums a range while skipping other SUBTOTAL cells. That is how the
    // report total can leave out the bill totals.
    EXPECT_NE(sheet.out.find("<f>SUBTOTAL(9,"), std::string::npos);
}

// The template file is removed from the service once, before the loop. The first case's expected
// message is about the unknown bill, not about the missing template.
TEST_F(PrintJobTest, FailuresEndWithTheirMessage) {
    const struct {
        const char* label;
        std::string items;
        std::string message;
    } cases[] = {
        {"unknown document", "modeid=2012;billid=999;printid=1",
         "[错误] 单据不存在（类型 2012，单据 999）\n"},
        {"template file gone from the service", "modeid=2012;billid=1001;printid=1",
         "[错误] 打印模板文件不存在\n"},
    };
    std::filesystem::remove(templateFile("1-1-2012.grf"));
    for (const auto& c : cases) {
        // Boxes from the previous case are cleared, so each case's message is compared on its own.
        ui->clear();
        run(c.items);
        EXPECT_EQ(errors(), c.message) << c.label;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf"))) << c.label;
    }
}

TEST_F(PrintJobTest, TemplateWithoutDetailGridEndsWithAClearMessage) {
    // A template in a valid format that has only a report header and no detail grid.
    test::writeFile(templateFile("1-1-2012.grf"),
                    R"({"format": "vxprint-report", "version": 1, "reportHeader": {"height": 10}})");
    run("modeid=2012;billid=1001;printid=1");
    EXPECT_EQ(errors(),
              "[错误] Error generating print file!\r\nThe print template has no detail grid, so the "
              "document's rows cannot be printed.\n");
    // The failure also asks the process to terminate.
    EXPECT_TRUE(TerminateRequested());
    const std::string log = test::readFile(dir.file("vxprint.log"));
    // The generation step still logs its End even though it failed, but the print-finished line is
    // never written.
    EXPECT_NE(log.find("生成打印文件    End. "), std::string::npos);
    EXPECT_EQ(log.find("打印结束."), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dataPaths().tempDir)); // the template is deleted all the same
}

// Nothing listens on port 1 of localhost. The job shows exactly one error box and writes no
// output.
TEST_F(PrintJobTest, ServiceThatIsNotThereEndsBeforePrinting) {
    test::UseScrambleKey(service.key());
    print::PrintJob lonely(
        ParseLaunchUrl("ZEVIdadudODADudadAzu:host=127.0.0.1:1;optype=1;modeid=2012;billid=1001;printid=1"),
        print::PrintDestination{dir.file("out.pdf"), std::nullopt, true});
    lonely.Run();
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].title, "错误");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
}

// The scripted peer answers GetPrintData with a one-row document whose value fails in the billid
// field. The job must end there, before ExportTplFile is ever asked.
TEST_F(PrintJobTest, FailedDataStepEndsTheJobBeforeTheTemplate) {
    test::ScriptedPrintService peer(
        test::oneRowDocument("not a number"),
        test::envelope("<xml_data><filename>31</filename><path>31</path></xml_data>"));
    print::PrintJob failing(ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + peer.host() +
                                           ";optype=1;modeid=2012;billid=1;printid=1;isencry=false"),
                            print::PrintDestination{dir.file("out.pdf"), std::nullopt, true});
    failing.Run();
    // An rfind at position 0 checks that the errors text starts with this message.
    EXPECT_EQ(errors().rfind("[错误] [Master]Error generating print data. Error field：billid\r\n", 0), 0u)
        << errors();
    EXPECT_TRUE(TerminateRequested());
    EXPECT_TRUE(peer.asked("GetPrintData"));
    EXPECT_FALSE(peer.asked("ExportTplFile")); // nothing is printed from partial data
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
}

// An empty template reply is not an error. No box is shown, no output is written and
// sentNoTemplate reports the case, while the log still closes the template step.
TEST_F(PrintJobTest, TemplateReplyWithoutDataPrintsNothingAndSaysNothing) {
    test::ScriptedPrintService peer(test::oneRowDocument("1"), test::envelope(""));
    print::PrintJob silent(ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + peer.host() +
                                          ";optype=1;modeid=2012;billid=1;printid=1;isencry=false"),
                           print::PrintDestination{dir.file("out.pdf"), std::nullopt, true});
    silent.Run();
    EXPECT_EQ(errors(), "");
    EXPECT_TRUE(silent.sentNoTemplate());
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    EXPECT_NE(test::readFile(dir.file("vxprint.log")).find("获取打印模板    End. "), std::string::npos);
}
