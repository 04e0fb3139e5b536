/*
 * Holds the process-wide Interaction backend and the scripted backend's behaviour. The backend
 * lives in a function-local static, created on first use as an echoing ScriptedInteraction;
 * setInteraction swaps it and hands back the old one, and interaction() and BusyCursor both reach
 * it through current(). ScriptedInteraction answers boxes and choices from one first-in-first-out
 * queue of answers, falling back to a default for each kind, and records every box in shown_. Its
 * file dialogs pop names from a separate queue.
 */
#include "platform/interaction.h"

#include <cstdio>
#include <cstdlib>

namespace vx::platform {

namespace {
std::unique_ptr<Interaction>& current() {
    static std::unique_ptr<Interaction> backend = std::make_unique<ScriptedInteraction>();
    return backend;
}
} // namespace

Interaction& interaction() {
    // The reference stays valid only while this backend is installed or the unique_ptr returned by
    // setInteraction still holds it.
    return *current();
}

BusyCursor::BusyCursor() {
    interaction().beginBusy();
}
// If the backend is swapped while a BusyCursor lives, endBusy reaches the new backend, not the one
// that began.
BusyCursor::~BusyCursor() {
    interaction().endBusy();
}

std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> backend) {
    auto previous = std::move(current());
    // Passing null installs a fresh ScriptedInteraction, so interaction() always has an object to
    // return.
    current() = backend ? std::move(backend) : std::make_unique<ScriptedInteraction>();
    return previous;
}

int ScriptedInteraction::defaultAnswer(unsigned flags) {
    // Only the button nibble counts: MbYesNo | MbIconQuestion (0x24) masks to 0x04 and gives IdNo.
    // MbOk and unknown values give IdOk.
    switch (flags & kButtonMask) {
    case MbYesNo:
        return IdNo;
    case MbYesNoCancel:
        return IdCancel;
    default:
        return IdOk;
    }
}

int ScriptedInteraction::messageBox(const std::string& message, const std::string& title, unsigned flags) {
    return answerAndRecord(message, title, flags, defaultAnswer(flags));
}

int ScriptedInteraction::choose(const std::string& message, const std::string& title,
                                const std::vector<std::string>& buttons) {
    // The default is the last button's index; three buttons give 2, and none gives 0.
    return answerAndRecord(message, title, MbIconQuestion,
                           buttons.empty() ? 0 : static_cast<int>(buttons.size()) - 1);
}

int ScriptedInteraction::answerAndRecord(const std::string& message, const std::string& title, unsigned flags,
                                         int answer) {
    // A queued answer wins whatever the box's kind, so tests must queue answers in the combined
    // order of messageBox and choose calls.
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    if (echo_) {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
    }
    shown_.push_back({message, title, flags, answer});
    return answer;
}

std::string Interaction::documentsFolder() const {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to "/".
    return home && *home ? home : "/";
}

std::string ScriptedInteraction::documentsFolder() const {
    return documentsFolder_.empty() ? Interaction::documentsFolder() : documentsFolder_;
}

std::optional<std::string> ScriptedInteraction::openFileName(const std::string&,
                                                             const std::vector<FileFilter>&,
                                                             const std::string& start) {
    // The start is recorded even when no name is queued.
    fileDialogStarts_.push_back(start);
    // An empty queue behaves like a cancel, and so does a queued nullopt.
    if (fileNames_.empty()) return std::nullopt;
    auto name = std::move(fileNames_.front());
    fileNames_.pop_front();
    return name;
}

std::optional<std::string> ScriptedInteraction::saveFileName(const std::string& title,
                                                             const std::vector<FileFilter>& filters,
                                                             const std::string& suggestedPath) {
    // Shares the open dialog's name queue, and the suggested path is what fileDialogStarts
    // records.
    return openFileName(title, filters, suggestedPath);
}

bool ScriptedInteraction::errorShown() const {
    // Scans every box since the last clear(). Masking the icon nibble counts MbIconError | MbYesNo
    // but not MbIconWarning (0x30).
    for (const auto& box : shown_)
        if ((box.flags & kIconMask) == MbIconError) return true;
    return false;
}

} // namespace vx::platform
