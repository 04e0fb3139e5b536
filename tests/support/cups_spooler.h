#pragma once
// A private CUPS scheduler for one test: its own configuration, spool and socket in a temporary
// folder, and a raw queue whose device is our capture backend, which writes each job's bytes and
// its options to a folder. Programs started with environment() print to it by name.
#include "support/temp_dir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vx::test {

struct CapturedJob {
    std::string data;    // the bytes CUPS delivered
    std::string options; // the job's options line (media, sides, ...)
    std::string copies;
};

class CupsSpooler {
public:
    static constexpr const char* kQueue = "vxtest";

    // `ppd`: the queue's printer description (its sizes and duplex modes, which Qt offers); empty
    // for a raw queue.
    explicit CupsSpooler(const std::string& ppd = {});
    ~CupsSpooler();
    CupsSpooler(const CupsSpooler&) = delete;
    CupsSpooler& operator=(const CupsSpooler&) = delete;

    // Empty when the scheduler runs and the queue exists; otherwise why not.
    const std::string& failure() const { return failure_; }
    // "CUPS_SERVER=<socket>": the environment a program needs to print to the queue.
    std::string serverEnvironment() const { return "CUPS_SERVER=" + socket_; }
    const std::string& socket() const { return socket_; }
    // Waits (up to the time-out) until `count` jobs have been captured; the first `count`, in order.
    std::vector<CapturedJob> waitForJobs(size_t count, int timeoutSeconds = 30) const;
    // The jobs captured so far: tests that share one spooler wait for capturedJobs() + 1.
    size_t capturedJobs() const;

    // Whether the tests may skip when CUPS cannot be started: VXPRINT_SKIP_CUPS_TESTS=1.
    static bool skipAllowed();

private:
    bool start(const std::string& ppd);
    TempDir dir_;
    std::string socket_;
    std::string captureDir_;
    std::string failure_;
    pid_t pid_ = -1;
};

} // namespace vx::test
