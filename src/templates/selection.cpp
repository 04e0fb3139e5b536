#include "templates/selection.h"

#include "platform/ascii.h"

namespace vx::templates {

SelectionProblem CheckSelection(const SelectionState& state) {
    if (platform::trimBlanks(state.name).empty()) return SelectionProblem::NoName;
    // Every mode acts on the chosen row: New copies it, Recover applies it, Leading-In replaces it.
    if (state.templateRowVisible && (state.key == 0 || state.displayText.empty()))
        return SelectionProblem::NoTemplate;
    return SelectionProblem::None;
}

const char* SelectionProblemText(SelectionProblem problem) {
    switch (problem) {
    case SelectionProblem::NoName:
        return "Enter a name!";
    case SelectionProblem::NoTemplate:
        return "Select a template!";
    case SelectionProblem::None:
        break;
    }
    return "";
}

} // namespace vx::templates
