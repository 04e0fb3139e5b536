#pragma once
// --batch on a terminal: the print job's progress as one line of standard error, rewritten in
// place. Message boxes clear it first, so that their "[TITLE] MESSAGE" lines stand alone. When
// standard error is not a terminal (scripts, tests) nothing is installed and nothing extra written.
#include "platform/interaction.h"
#include "print/print_progress.h"

#include <cstdio>
#include <memory>
#include <string>

namespace vx::app {

class TerminalProgress : public print::PrintProgress {
  public:
    // `heading`: the document type's title and bill number, first on the line.
    TerminalProgress(std::FILE* out, std::string heading);
    ~TerminalProgress() override;

    void stepStarted(print::PrintStep step) override;
    void pagesLaidOut(int pages, bool complete) override;
    void pagesSent(int sent, int total) override;
    bool cancelRequested() override { return false; } // Ctrl-C: the job reads the signal's flag
    void bytesReceived(std::uint64_t bytes) override;

    // Erases the line (before other output, and at the end).
    void clear();

  private:
    void show(const std::string& detail);
    std::FILE* out_;
    std::string heading_;
    std::string step_;
    std::string detail_;
    bool shown_ = false;
};

// Passes message boxes on to `inner` after clearing the progress line.
class LineClearingInteraction : public platform::Interaction {
  public:
    LineClearingInteraction(std::unique_ptr<platform::Interaction> inner, TerminalProgress& line)
        : inner_(std::move(inner)), line_(line) {}
    int messageBox(const std::string& message, const std::string& title, unsigned flags) override;
    std::optional<std::string> openFileName(const std::string& title,
                                            const std::vector<platform::FileFilter>& filters,
                                            const std::string& initialDir) override;
    std::optional<std::string> saveFileName(const std::string& title,
                                            const std::vector<platform::FileFilter>& filters,
                                            const std::string& suggestedPath) override;
    int choose(const std::string& message, const std::string& title,
               const std::vector<std::string>& buttons) override;
    bool canAsk() const override { return inner_->canAsk(); }
    void beginBusy() override { inner_->beginBusy(); }
    void endBusy() override { inner_->endBusy(); }
    // Hands the wrapped backend back.
    std::unique_ptr<platform::Interaction> release() { return std::move(inner_); }

  private:
    std::unique_ptr<platform::Interaction> inner_;
    TerminalProgress& line_;
};

// While alive: the progress line on standard error and the interaction that clears it, when
// standard error is a terminal; otherwise nothing at all. progress() is null in the second case.
class BatchProgressLine {
  public:
    explicit BatchProgressLine(const std::string& heading);
    ~BatchProgressLine();
    BatchProgressLine(const BatchProgressLine&) = delete;
    BatchProgressLine& operator=(const BatchProgressLine&) = delete;
    print::PrintProgress* progress() { return line_.get(); }

  private:
    std::unique_ptr<TerminalProgress> line_;
};

} // namespace vx::app
