#pragma once
// What the template commands ask of the selection dialog and of the designer. Both are given to
// the commands as functions, so that the window supplies the real ones and tests scripted ones.
#include "core/session.h"
#include "platform/dataset.h"

#include <functional>
#include <optional>
#include <string>

namespace vx::templates {

// The dialog's three uses; the numbers are the dialog's mode values.
enum class SelectMode { New = 1, Recover = 3, LeadingIn = 4 };

struct SelectionRequest {
    SelectMode mode = SelectMode::New;
    platform::DataSet* rows = nullptr; // the lookup's rows (printid, printname)
    std::string name;                  // Recover: the template's name, shown and not editable
    int chosenKey = 0;                 // the row chosen when the dialog opens (0: none)
};

// What OK hands back.
struct Selection {
    std::string name;     // trimmed
    int printId = 0;      // the row chosen in the lookup; 0 when none
    std::string filePath; // Leading-In: folder of the chosen file, with its trailing "/"
    std::string fileName; // Leading-In: the file's name
};

// Shows the dialog modally; nullopt when it is cancelled.
using SelectFunction = std::function<std::optional<Selection>(const SelectionRequest&)>;

// The designer: the session, the file name in its template folder, printid, menukind, modid, the new
// template's printid (empty when editing). Returns when the designer has closed; it saves and
// uploads by itself.
using DesignFunction = std::function<void(const Session& session, const std::string& fileName, int printId,
                                          int menukind, int modId, const std::string& newPrintId)>;

// The dialog's checks when it is to close with OK.
enum class SelectionProblem { None, NoName, NoTemplate };
struct SelectionState {
    SelectMode mode = SelectMode::New;
    std::string name; // as typed, untrimmed
    int key = 0;      // the lookup's printid; 0 when no row is chosen
    std::string displayText;
    bool templateRowVisible = true;
};
SelectionProblem CheckSelection(const SelectionState& state);
// "Enter a name!" / "Select a template!"; empty for None.
const char* SelectionProblemText(SelectionProblem problem);
// The title of those messages.
inline constexpr char kHintTitle[] = "hint";

} // namespace vx::templates
