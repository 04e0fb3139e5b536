#pragma once
// Steps the template commands share: how a failure that nobody has reported yet is shown, and the
// service's own message after a command that went through.
#include "net/request_cycle.h"

#include <exception>
#include <utility>

namespace vx::templates {

// Shows an empty or unreadable reply (the cycle reports the other failures itself).
void ShowUnreadReply(const ActionResult& result, const char* action);
// The reply's errmsg in the information box "提示".
void ShowServiceMessage(const ActionResult& result);
// Shows what a command throws (a row value that is no integer, a reply value that does not
// decode) in an error box, as the application's exception display does, and ends the command.
void ShowCommandError(const std::exception& error);

template <class Command> void RunGuarded(Command&& command) {
    try {
        std::forward<Command>(command)();
    } catch (const std::exception& error) {
        ShowCommandError(error);
    }
}

} // namespace vx::templates
