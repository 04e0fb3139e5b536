// What a print job reports to its watcher, and how it ends when the watcher cancels it: in-process
// against the sample print service, into a PDF or workbook.
#include "core/application.h"
#include "core/data_folder.h"
#include "core/launch.h"
#include "core/session.h"
#include "print/print_job.h"
#include "progress_recorder.h"
#include "support/fresh_process.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace vx;

namespace {

const std::string kSmallOrder = "modeid=2012;billid=1001;printid=1";
const std::string kLongOrder = "modeid=2012;billid=9001;printid=1"; // 10,000 detail rows

class PrintProgressTest : public ::testing::Test {
  protected:
    void SetUp() override { test::qtApp(); }

    void run(const std::string& items, const std::string& output, test::ProgressRecorder& recorder) {
        const Session session = ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + service.host() +
                                               ";prodid=1;opid=7;optype=1;" + items);
        test::UseScrambleKey(service.key());
        ClearTerminateRequest(); // one job per process in the program; here each job starts afresh
        job = std::make_unique<print::PrintJob>(
            session, print::PrintDestination{dir.file(output), std::nullopt, true});
        job->setProgress(&recorder);
        job->Run();
    }
    int pdfPages(const std::string& file) {
        std::smatch m;
        const std::string info = test::runProcess({"/usr/bin/pdfinfo", dir.file(file)}).out;
        return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
    }
    // Files other than the log and the template folder: outputs, whole or partial.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename();
            if (name != "vxprint.log" && name != "temp") found.push_back(name);
        }
        return found;
    }
    int templateRequests() const {
        int count = 0;
        for (const auto& request : service.requests())
            count += request.path.find("doExportTplFile") != std::string::npos;
        return count;
    }

    test::TempDir dir;
    test::FreshProcess process{dir.path()};
    test::ScopedScriptedInteraction ui;
    test::SamplePrintService service;
    std::unique_ptr<print::PrintJob> job;
};

} // namespace

TEST_F(PrintProgressTest, EventsOfASmallAndALongJob) {
    const struct {
        const char* label;
        std::string items;
        std::string output;
        bool pages; // whether the output is written page by page (PDF), else at once (workbook)
    } cases[] = {
        {"small order to PDF", kSmallOrder, "small.pdf", true},
        {"long order to PDF", kLongOrder, "long.pdf", true},
        {"small order to workbook", kSmallOrder, "small.xlsx", false},
    };
    for (const auto& c : cases) {
        test::ProgressRecorder recorder;
        run(c.items, c.output, recorder);
        ASSERT_TRUE(ui->shown().empty()) << c.label << ": " << ui->shown()[0].message;
        ASSERT_TRUE(std::filesystem::exists(dir.file(c.output))) << c.label;
        const int pages = c.pages ? pdfPages(c.output) : 2;
        const std::string n = std::to_string(pages);
        std::vector<std::string> expected{"step 获取打印数据", "step 获取打印模板", "step 生成打印文件",
                                          "laid out 1-" + n + " complete", "step 写入输出文件"};
        if (c.pages) expected.push_back("sent 1-" + n + "/" + n);
        EXPECT_EQ(recorder.summary(), expected) << c.label;
        EXPECT_FALSE(job->cancelled()) << c.label;
    }
    EXPECT_GT(pdfPages("long.pdf"), 200); // a long job: hundreds of slices and pages
}

TEST_F(PrintProgressTest, CancelEndsTheJobAtTheNextBoundaryWithoutOutput) {
    const struct {
        const char* label;
        std::string cancelAfter; // the event after which the watcher asks to cancel
        std::string loggedStep;  // the step the log names
        int templateRequests;
    } cases[] = {
        {"while the data are fetched", "step 获取打印数据", "获取打印数据", 0},
        {"while the template is fetched", "step 获取打印模板", "获取打印模板", 1},
        {"during layout", "laid out 5", "生成打印文件", 1},
        {"while pages are written", "sent 3/", "写入输出文件", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ui->clear();
        ClearTerminateRequest();
        service.clearRequestLog();
        std::filesystem::remove(dir.file("vxprint.log"));
        test::ProgressRecorder recorder;
        // The page total is not known in advance: "sent 3/" matches through the run below.
        recorder.cancelAfter = c.cancelAfter;
        if (c.cancelAfter == "sent 3/") {
            test::ProgressRecorder probe;
            run(kLongOrder, "probe.pdf", probe);
            recorder.cancelAfter = "sent 3/" + std::to_string(pdfPages("probe.pdf"));
            std::filesystem::remove(dir.file("probe.pdf"));
            service.clearRequestLog();
            std::filesystem::remove(dir.file("vxprint.log"));
        }
        run(kLongOrder, "long.pdf", recorder);

        // Nothing is reported after the event the cancel followed: the job stopped right there.
        ASSERT_FALSE(recorder.events().empty());
        EXPECT_EQ(recorder.events().back(), recorder.cancelAfter);
        EXPECT_TRUE(job->cancelled());
        EXPECT_TRUE(TerminateRequested()); // the program ends as after a failure
        EXPECT_TRUE(ui->shown().empty());  // the user asked for it: no error box
        EXPECT_EQ(templateRequests(), c.templateRequests);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{}); // no output, not even a partial one
        const std::string& templates = dataPaths().tempDir;
        EXPECT_TRUE(!std::filesystem::exists(templates) || std::filesystem::is_empty(templates));
        const std::string log = test::readFile(dir.file("vxprint.log"));
        EXPECT_NE(log.find("[打印] 用户取消了打印（" + c.loggedStep + "）."), std::string::npos) << log;
        EXPECT_EQ(log.find("打印结束."), std::string::npos) << log;
    }
}

TEST_F(PrintProgressTest, AnEarlierOutputFileStaysUntilTheNewOneIsWhole) {
    test::writeFile(dir.file("order.pdf"), "the earlier printout");
    test::ProgressRecorder cancelling;
    cancelling.cancelAfter = "sent 1/2";
    run(kSmallOrder, "order.pdf", cancelling);
    ASSERT_TRUE(job->cancelled());
    EXPECT_EQ(test::readFile(dir.file("order.pdf")), "the earlier printout");
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"order.pdf"});

    test::ProgressRecorder whole;
    run(kSmallOrder, "order.pdf", whole);
    EXPECT_EQ(pdfPages("order.pdf"), 2);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"order.pdf"});
}
