#pragma once
// A test suite that prints to one private scheduler (support/cups_spooler.h) for all its tests:
// libcups reads the server's address once a process, so the suite starts it before the first test
// and points CUPS_SERVER at it. Where it cannot start, each test fails with the reason, or skips
// with it when VXPRINT_SKIP_CUPS_TESTS=1.
//
//   class PrintTest : public test::SpoolerSuite<PrintTest> { ... };  // a raw queue
//   (a suite whose queue needs a printer description defines `static std::string spoolerPpd()`)
#include "support/cups_spooler.h"
#include "support/process.h"
#include "support/qt_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vx::test {

template <typename Suite> class SpoolerSuite : public ::testing::Test {
  protected:
    static std::string spoolerPpd() { return {}; }

    static void SetUpTestSuite() {
        spooler_ = std::make_unique<CupsSpooler>(Suite::spoolerPpd());
        if (spooler_->failure().empty()) ::setenv("CUPS_SERVER", spooler_->socket().c_str(), 1);
    }
    static void TearDownTestSuite() { spooler_.reset(); }
    void SetUp() override {
        if (!spooler_->failure().empty()) {
            if (CupsSpooler::skipAllowed()) GTEST_SKIP() << spooler_->failure();
            FAIL() << spooler_->failure() << " (set VXPRINT_SKIP_CUPS_TESTS=1 to skip printer tests)";
        }
        qtApp();
    }

    // The queue's jobs: "not-completed" (waiting or printing) or "completed" (done or cancelled).
    static std::string queuedJobs(const char* which) {
        return runProcess({"/usr/bin/lpstat", "-W", which, "-o", CupsSpooler::kQueue},
                          {spooler_->serverEnvironment()})
            .out;
    }

    static inline std::unique_ptr<CupsSpooler> spooler_;
};

} // namespace vx::test
