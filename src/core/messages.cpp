/*
 * Every message box goes through MsgBox, which removes the scramble key from both title and text
 * before handing them to the platform interaction and returns its result. MsgBox also sets a
 * process-wide flag whenever the icon bits ask for an error box. The other helpers only pick the
 * icon and button flags, so they share that masking and that flag.
 */
#include "core/messages.h"

#include "core/secret_key.h"
#include "platform/interaction.h"

namespace vx {

using namespace platform;

namespace {
// Function-local static: the flag starts false on first use and, once set, stays set for the rest
// of the process.
bool& errorBoxShown() {
    static bool shown = false;
    return shown;
}
} // namespace

int MsgBox(const std::string& message, const std::string& title, unsigned flags) {
    // Only the icon bits are compared, so MbIconError combined with any button flags still counts;
    // the flag is set before the box is shown.
    if ((flags & kIconMask) == MbIconError) errorBoxShown() = true;
    // Where a message leaves the program (a window, or its line on standard error): never the key.
    return interaction().messageBox(WithoutSecret(message), WithoutSecret(title), flags);
}

bool ErrorBoxShown() {
    return errorBoxShown();
}
int MsgError(const std::string& message, const std::string& title) {
    return MsgBox(message, title, MbIconError);
}
int MsgYesNoCancel(const std::string& message, const std::string& title) {
    return MsgBox(message, title, MbIconQuestion | MbYesNoCancel);
}
int MsgYesNo(const std::string& message, const std::string& title) {
    return MsgBox(message, title, MbIconQuestion | MbYesNo);
}
int MsgInfo(const std::string& message, const std::string& title) {
    return MsgBox(message, title, MbIconInformation);
}

} // namespace vx
