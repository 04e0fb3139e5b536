#pragma once
// A print job's watcher for tests: records what the job reports, as text, and cancels the job when
// a given event has been reported.
#include "print/print_progress.h"

#include <functional>
#include <string>
#include <vector>

namespace vx::test {

class ProgressRecorder : public print::PrintProgress {
  public:
    // Cancels the job once an event with exactly this text was reported ("" never).
    std::string cancelAfter;

    void stepStarted(print::PrintStep step) override { add({Kind::Step, 0, 0, print::PrintStepText(step)}); }
    void pagesLaidOut(int pages, bool complete) override {
        add({Kind::LaidOut, pages, complete ? 1 : 0, {}});
    }
    void pagesSent(int sent, int total) override { add({Kind::Sent, sent, total, {}}); }
    bool cancelRequested() override { return cancel_; }

    // One line an event: "step 获取打印数据", "laid out 3", "laid out 9 complete", "sent 2/9".
    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        for (const auto& e : events_)
            lines.push_back(text(e));
        return lines;
    }

    // The events with each run of page counts that grow one by one written as one line:
    // "laid out 1-9 complete", "sent 1-9/9". A count that skips or repeats starts a new line.
    std::vector<std::string> summary() const {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < events_.size();) {
            const Event& first = events_[i];
            std::size_t j = i + 1;
            if (first.kind != Kind::Step)
                while (j < events_.size() && events_[j].kind == first.kind &&
                       events_[j].a == events_[j - 1].a + 1 &&
                       (first.kind != Kind::Sent || events_[j].b == first.b) &&
                       (first.kind != Kind::LaidOut || events_[j - 1].b == 0))
                    ++j;
            const Event& last = events_[j - 1];
            if (j - i == 1) {
                lines.push_back(text(first));
            } else if (first.kind == Kind::LaidOut) {
                lines.push_back("laid out " + std::to_string(first.a) + "-" + std::to_string(last.a) +
                                (last.b ? " complete" : ""));
            } else {
                lines.push_back("sent " + std::to_string(first.a) + "-" + std::to_string(last.a) + "/" +
                                std::to_string(last.b));
            }
            i = j;
        }
        return lines;
    }

  private:
    enum class Kind { Step, LaidOut, Sent };
    struct Event {
        Kind kind;
        int a, b;
        std::string step;
    };
    static std::string text(const Event& e) {
        switch (e.kind) {
        case Kind::Step:
            return "step " + e.step;
        case Kind::LaidOut:
            return "laid out " + std::to_string(e.a) + (e.b ? " complete" : "");
        case Kind::Sent:
            return "sent " + std::to_string(e.a) + "/" + std::to_string(e.b);
        }
        return {};
    }
    void add(Event e) {
        events_.push_back(std::move(e));
        if (!cancelAfter.empty() && text(events_.back()) == cancelAfter) cancel_ = true;
    }
    std::vector<Event> events_;
    bool cancel_ = false;
};

} // namespace vx::test
