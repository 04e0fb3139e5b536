#pragma once
// What a print job tells whoever watches it (the main window, the preview, --batch's terminal line),
// and how the watcher asks it to stop. The job calls these on its own thread between steps, between
// slices of layout and between pages sent; a watcher with a window lets it handle its events there.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vx::print {

enum class PrintStep {
    FetchData,     // 获取打印数据
    FetchTemplate, // 获取打印模板
    Layout,        // 生成打印文件
    SendToPrinter, // the pages go to the print spooler
    WriteFile,     // the pages go to the --output file
};

// The step's name as the log writes it.
std::string PrintStepText(PrintStep step);
// The step's name as the progress window and the terminal line show it: the three steps the
// business system names keep their own names; the other two are ours and translated.
std::string ShownPrintStepText(PrintStep step);

class PrintProgress {
  public:
    virtual ~PrintProgress() = default;
    virtual void stepStarted(PrintStep step) = 0;
    // After each slice of layout; `complete` on the last one, when `pages` is the page count.
    virtual void pagesLaidOut(int pages, bool complete) = 0;
    // After each page that reached the printer or the file.
    virtual void pagesSent(int sent, int total) = 0;
    // Asked at every step, slice and page boundary, and while a request runs; true ends the job
    // there.
    virtual bool cancelRequested() = 0;
    // At short intervals while a request of the job runs: the bytes of its reply received so far.
    virtual void bytesReceived(std::uint64_t) {}
    // The job's pages go to a preview window of their own: the watcher's window gets out of its way.
    virtual void handOver() {}
};

// Watches nothing and never cancels: the job's default.
class NoPrintProgress : public PrintProgress {
  public:
    void stepStarted(PrintStep) override {}
    void pagesLaidOut(int, bool) override {}
    void pagesSent(int, int) override {}
    bool cancelRequested() override { return false; }
};

// Unwinds a job that its watcher cancelled; the job catches it, so it never leaves the job.
class PrintCancelled : public std::runtime_error {
  public:
    explicit PrintCancelled(PrintStep step);
    PrintStep step() const { return step_; }

  private:
    PrintStep step_;
};

} // namespace vx::print
