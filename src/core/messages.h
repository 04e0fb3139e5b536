#pragma once
// The program's message boxes; each returns the dialog result (platform::DialogResult).
#include <string>

namespace vx {

int MsgBox(const std::string& message, const std::string& title, unsigned flags);
int MsgError(const std::string& message, const std::string& title);
int MsgYesNoCancel(const std::string& message, const std::string& title);
int MsgYesNo(const std::string& message, const std::string& title);
int MsgInfo(const std::string& message, const std::string& title);

// Whether an error box (MbIconError, as MsgError shows) has been shown in this process: the batch
// exit status.
bool ErrorBoxShown();

} // namespace vx
