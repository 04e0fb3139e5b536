#pragma once
// Runs a program and collects its exit status, standard output and standard error.
#include <string>
#include <vector>

namespace vx::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    long peakKiB = 0; // the process's largest resident set
};

// `extraEnv` entries ("NAME=value") replace inherited variables of the same name. The program runs
// in English (LC_ALL=C.UTF-8) unless `extraEnv` sets LC_ALL.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// A program started and not yet waited for (to signal it while it runs).
class StartedProcess {
  public:
    StartedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;
    int pid() const { return pid_; }
    // Waits for the end; the result once.
    ProcessResult finish();

  private:
    std::string outPath_, errPath_, dir_;
    int pid_ = 0;
};

} // namespace vx::test
