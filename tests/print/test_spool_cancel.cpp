// A print job to a real spooler (a private cupsd with the capture queue), cancelled during layout
// and while its pages stream into the spooler: the queue ends empty and nothing reaches the printer.
// Root only (the capture backend); VXPRINT_SKIP_CUPS_TESTS=1 lets it skip elsewhere.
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
#include "support/spooler_suite.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

using namespace vx;

namespace {

class SpoolCancelTest : public test::SpoolerSuite<SpoolCancelTest> {
  protected:
    void run(test::ProgressRecorder& recorder) {
        const Session session = ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + service.host() +
                                               ";prodid=1;opid=7;optype=1;modeid=2012;billid=1001;printid=1");
        test::UseScrambleKey(service.key());
        ClearTerminateRequest(); // one job per process in the program; here each job starts afresh
        job = std::make_unique<print::PrintJob>(
            session, print::PrintDestination{std::nullopt, std::string(test::CupsSpooler::kQueue), true});
        job->setProgress(&recorder);
        job->Run();
    }
    test::TempDir dir;
    test::FreshProcess process{dir.path()};
    test::ScopedScriptedInteraction ui;
    test::SamplePrintService service;
    std::unique_ptr<print::PrintJob> job;
};

} // namespace

// One test, in this order: a job cancelled before it reached the spooler, one cancelled inside it,
// then a whole one, which must be the only one the printer receives.
TEST_F(SpoolCancelTest, CancelledJobsLeaveTheQueueEmptyAndNothingPrinted) {
    const struct {
        const char* label;
        std::string cancelAfter;
        int completedJobs; // in the spooler's history afterwards (a cancelled job is kept there)
    } cases[] = {
        {"cancelled during layout", "laid out 1", 0},
        {"cancelled while pages stream into the spooler", "sent 1/2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::ProgressRecorder recorder;
        recorder.cancelAfter = c.cancelAfter;
        run(recorder);
        EXPECT_TRUE(job->cancelled());
        EXPECT_TRUE(ui->shown().empty()) << ui->shown()[0].message;
        EXPECT_EQ(recorder.events().back(), c.cancelAfter);
        EXPECT_EQ(queuedJobs("not-completed"), "");
        const std::string history = queuedJobs("completed");
        EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), c.completedJobs) << history;
    }
    EXPECT_TRUE(spooler_->waitForJobs(1, 3).empty()) << "a cancelled job reached the printer";

    test::ProgressRecorder whole;
    run(whole);
    ASSERT_TRUE(ui->shown().empty()) << ui->shown()[0].message;
    EXPECT_EQ(whole.summary().back(), "sent 1-2/2");
    auto printed = spooler_->waitForJobs(1);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].data.rfind("%PDF", 0), 0u);
    EXPECT_NE(printed[0].options.find("media=A4"), std::string::npos) << printed[0].options;
    test::writeFile(dir.file("job.pdf"), printed[0].data);
    EXPECT_NE(test::runProcess({"/usr/bin/pdfinfo", dir.file("job.pdf")}).out.find("Pages:           2"),
              std::string::npos);
    EXPECT_EQ(queuedJobs("not-completed"), "");
}
