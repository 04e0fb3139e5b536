/*
 * Draws a print job's progress as one line that is rewritten in place on a terminal stream, and
 * keeps prompts from landing on that line. TerminalProgress receives the job's progress callbacks
 * and keeps the current step text. Each callback rebuilds heading, step and detail into one line,
 * written after a carriage return and followed by erase-to-end. LineClearingInteraction wraps the
 * installed platform interaction and erases the line before each prompt is passed on.
 * BatchProgressLine joins the two: it installs the wrapper only when standard error is a terminal,
 * and on destruction clears the line and puts the previous interaction back.
 */
#include "app/terminal_progress.h"

#include "app/transfer_wait.h"

#include <QCoreApplication>

#include <unistd.h>

namespace vx::app {


TerminalProgress::TerminalProgress(std::FILE* out, std::string heading)
    : out_(out), heading_(std::move(heading)) {}

TerminalProgress::~TerminalProgress() {
    // Erases any line still shown, so later output starts at the left margin.
    clear();
}

void TerminalProgress::stepStarted(print::PrintStep step) {
    // The step text is kept so that later detail updates repeat it; showing "" resets the detail.
    step_ = print::ShownPrintStepText(step);
    show("");
}

void TerminalProgress::pagesLaidOut(int pages, bool complete) {
    // The panel's translation context is used, so the window and the terminal share the same
    // texts.
    const QString text = complete ? QCoreApplication::translate("vx::app::PrintProgressPanel", "%1 pages in all")
                                  : QCoreApplication::translate("vx::app::PrintProgressPanel", "%1 pages laid out");
    show(text.arg(pages).toStdString());
}

void TerminalProgress::pagesSent(int sent, int total) {
    show(QCoreApplication::translate("vx::app::PrintProgressPanel", "%1/%2 pages (%3%)")
             .arg(sent)
             .arg(total)
             .arg(total ? sent * 100 / total : 100)
             .toStdString());
}

void TerminalProgress::bytesReceived(std::uint64_t bytes) {
    // A count of zero leaves the line as it is.
    if (bytes == 0) return;
    const std::string detail = ReceivedText(bytes).toStdString();
    // The line is redrawn only when the formatted size changes, so frequent calls that round to
    // the same text cost nothing.
    if (detail != detail_) show(detail);
}

void TerminalProgress::show(const std::string& detail) {
    detail_ = detail;
    // Carriage return, the line, and erase to its end: the terminal shows one line, however long
    // the previous one was.
    std::string line = heading_ + "  " + step_;
    if (!detail.empty()) line += "  " + detail;
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    std::fflush(out_);
    // Lets clear() do nothing when no line was ever drawn, so no stray escape codes reach the
    // stream.
    shown_ = true;
}

void TerminalProgress::clear() {
    if (!shown_) return;
    // The same erase sequence with no text, leaving the cursor at the start of an empty line.
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    shown_ = false;
}

int LineClearingInteraction::messageBox(const std::string& message, const std::string& title,
                                        unsigned flags) {
    // The line is not redrawn after the prompt; it reappears with the next progress callback.
    line_.clear();
    return inner_->messageBox(message, title, flags);
}

int LineClearingInteraction::choose(const std::string& message, const std::string& title,
                                    const std::vector<std::string>& buttons) {
    line_.clear();
    return inner_->choose(message, title, buttons);
}

std::optional<std::string>
LineClearingInteraction::openFileName(const std::string& title,
                                      const std::vector<platform::FileFilter>& filters,
                                      const std::string& initialDir) {
    line_.clear();
    return inner_->openFileName(title, filters, initialDir);
}

std::optional<std::string>
LineClearingInteraction::saveFileName(const std::string& title,
                                      const std::vector<platform::FileFilter>& filters,
                                      const std::string& suggestedPath) {
    line_.clear();
    return inner_->saveFileName(title, filters, suggestedPath);
}

BatchProgressLine::BatchProgressLine(const std::string& heading) {
    // Off a terminal nothing is created, progress() stays null and the destructor returns at once.
    if (!::isatty(STDERR_FILENO)) return;
    line_ = std::make_unique<TerminalProgress>(stderr, heading);
    // The backend taken out becomes the wrapper's inner one. The wrapper refers to *line_, so it
    // must be uninstalled before line_ dies, and the destructor does that first.
    platform::setInteraction(
        std::make_unique<LineClearingInteraction>(platform::setInteraction(nullptr), *line_));
}

BatchProgressLine::~BatchProgressLine() {
    if (!line_) return;
    line_->clear();
    // When the wrapper is still installed, its inner backend goes back and the wrapper is deleted
    // with `installed`. When something else replaced it, that is put back unchanged.
    auto installed = platform::setInteraction(nullptr);
    if (auto* ours = dynamic_cast<LineClearingInteraction*>(installed.get()))
        platform::setInteraction(ours->release());
    else
        platform::setInteraction(std::move(installed));
}

} // namespace vx::app
