#include "print/step_timings.h"

namespace vx::print {

namespace {
std::string milliseconds(StepTimings::Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}
} // namespace

StepTimings::StepTimings(PrintProgress* inner, Clock::time_point start) : inner_(inner), start_(start) {}

void StepTimings::stepStarted(PrintStep step) {
    steps_.push_back({step, Clock::now()});
    if (inner_) inner_->stepStarted(step);
}

void StepTimings::pagesLaidOut(int pages, bool complete) {
    pages_ = pages;
    if (inner_) inner_->pagesLaidOut(pages, complete);
}

void StepTimings::pagesSent(int sent, int total) {
    if (inner_) inner_->pagesSent(sent, total);
}

bool StepTimings::cancelRequested() {
    return inner_ && inner_->cancelRequested();
}

void StepTimings::bytesReceived(std::uint64_t bytes) {
    if (inner_) inner_->bytesReceived(bytes);
}

void StepTimings::handOver() {
    if (inner_) inner_->handOver();
}

std::string StepTimings::report(Clock::time_point now) const {
    std::string line = "timings: start-up ";
    line += milliseconds((steps_.empty() ? now : steps_.front().began) - start_);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Clock::time_point end = i + 1 < steps_.size() ? steps_[i + 1].began : now;
        line += ", " + PrintStepText(steps_[i].step) + " " + milliseconds(end - steps_[i].began);
        if (steps_[i].step == PrintStep::Layout) line += " (" + std::to_string(pages_) + " pages)";
    }
    line += ", total " + milliseconds(now - start_);
    return line;
}

StepTimings::Clock::time_point ProgramStart() {
    static const StepTimings::Clock::time_point start = StepTimings::Clock::now();
    return start;
}

} // namespace vx::print
