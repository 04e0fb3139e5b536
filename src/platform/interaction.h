#pragma once
// How the program talks to the person in front of it: message boxes and file dialogs.
// Two backends: Qt widgets (qt_interaction.h) and a scripted one for --batch and tests.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::platform {

// Windows dialog results; callers compare against these.
enum DialogResult : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

// Windows message-box flags that the program uses.
enum MessageFlags : unsigned {
    MbOk = 0x00,
    MbYesNoCancel = 0x03,
    MbYesNo = 0x04,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
};
// The title of the program's error boxes. Whether an error was shown is read from the box's
// kind (MbIconError), never from this text.
inline constexpr char kErrorTitle[] = "错误";

constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;

// A dialog shows the caption followed by the pattern in brackets: "grf Files (*.grf)".
struct FileFilter {
    std::string caption; // "grf Files"
    std::string pattern; // "*.grf"
};

class Interaction {
  public:
    virtual ~Interaction() = default;
    // Shows a modal message box; returns a DialogResult.
    virtual int messageBox(const std::string& message, const std::string& title, unsigned flags) = 0;
    // Open / save dialogs; nullopt when the user cancels.
    virtual std::optional<std::string> openFileName(const std::string& title,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::string& initialDir) = 0;
    virtual std::optional<std::string> saveFileName(const std::string& title,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::string& suggestedPath) = 0;
    // A question with its own buttons; returns the index of the one chosen. Escape (and closing
    // the box) chooses the last one, which must therefore be the safe answer.
    virtual int choose(const std::string& message, const std::string& title,
                       const std::vector<std::string>& buttons) = 0;
    // Whether there is someone to ask: false where questions can only take their default (--batch).
    virtual bool canAsk() const { return true; }
    // The user's documents folder, where file dialogs start when nothing better is known.
    virtual std::string documentsFolder() const;
    // Long work: the wait cursor of a blocking request.
    virtual void beginBusy() {}
    virtual void endBusy() {}
};

// Non-interactive backend. Each box writes "[TITLE] MESSAGE" to standard error (when echo is on)
// and is answered from the queue of scripted answers, else with the default answer of its buttons:
// OK for an OK box, No for Yes/No, Cancel for Yes/No/Cancel.
class ScriptedInteraction : public Interaction {
  public:
    struct Shown {
        std::string message;
        std::string title;
        unsigned flags;
        int answer;
    };

    explicit ScriptedInteraction(bool echoToStderr = true) : echo_(echoToStderr) {}

    int messageBox(const std::string& message, const std::string& title, unsigned flags) override;
    std::optional<std::string> openFileName(const std::string& title, const std::vector<FileFilter>& filters,
                                            const std::string& initialDir) override;
    std::optional<std::string> saveFileName(const std::string& title, const std::vector<FileFilter>& filters,
                                            const std::string& suggestedPath) override;
    // Answered from the same queue (a button index), else with the last button. Recorded in shown()
    // with flags MbIconQuestion.
    int choose(const std::string& message, const std::string& title,
               const std::vector<std::string>& buttons) override;
    bool canAsk() const override { return canAsk_; }
    std::string documentsFolder() const override;
    void setDocumentsFolder(std::string folder) { documentsFolder_ = std::move(folder); }
    // Tests of a window mode's questions; --batch leaves it off.
    void setCanAsk(bool canAsk) { canAsk_ = canAsk; }

    void queueAnswer(int answer) { answers_.push_back(answer); }
    void queueFileName(std::optional<std::string> path) { fileNames_.push_back(std::move(path)); }

    const std::vector<Shown>& shown() const { return shown_; }
    // Where each file dialog started: the open dialogs' folder, the save dialogs' suggested path.
    const std::vector<std::string>& fileDialogStarts() const { return fileDialogStarts_; }
    bool errorShown() const;
    void clear() { shown_.clear(); }

    static int defaultAnswer(unsigned flags);

  private:
    // The queued answer, else `answer`; echoed in --batch and kept for the tests.
    int answerAndRecord(const std::string& message, const std::string& title, unsigned flags, int answer);
    bool echo_;
    bool canAsk_ = false;
    std::deque<int> answers_;
    std::deque<std::optional<std::string>> fileNames_;
    std::vector<Shown> shown_;
    std::vector<std::string> fileDialogStarts_;
    std::string documentsFolder_;
};

// The wait cursor for as long as one blocking operation runs (a request, a report generation).
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The process-wide backend. Defaults to a ScriptedInteraction that echoes to standard error.
Interaction& interaction();
// Installs a backend; returns the previous one so tests can restore it.
std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> backend);

} // namespace vx::platform
