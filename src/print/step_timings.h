#pragma once
// --timings: how long each step of a print job took, heard from the job's own progress events and
// passed on to the watcher it wraps (the window, the terminal line, or none).
#include "print/print_progress.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vx::print {

class StepTimings : public PrintProgress {
  public:
    using Clock = std::chrono::steady_clock;

    // `inner` may be null; `start`: when the program began (its start-up is the first figure).
    StepTimings(PrintProgress* inner, Clock::time_point start);

    void stepStarted(PrintStep step) override;
    void pagesLaidOut(int pages, bool complete) override;
    void pagesSent(int sent, int total) override;
    bool cancelRequested() override;
    void bytesReceived(std::uint64_t bytes) override;
    void handOver() override;

    // One line, the running step ended now: "timings: start-up 75 ms, 获取打印数据 40 ms, 获取打印模板
    // 3 ms, 生成打印文件 120 ms (1667 pages), 写入输出文件 60 ms, total 310 ms".
    std::string report(Clock::time_point now = Clock::now()) const;

  private:
    struct Step {
        PrintStep step;
        Clock::time_point began;
    };
    PrintProgress* inner_;
    Clock::time_point start_;
    std::vector<Step> steps_;
    int pages_ = 0;
};

// When the program began, as far as it can tell (its libraries are loaded by then): fixed by the
// first call, which main makes first thing.
StepTimings::Clock::time_point ProgramStart();

} // namespace vx::print
