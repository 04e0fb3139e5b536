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

} // namespace vx::test
