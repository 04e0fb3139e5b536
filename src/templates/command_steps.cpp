/*
 * Shows a command's outcome in a message box: an unreadable reply or a thrown exception as an
 * error, and the reply's errmsg as information. Control characters in the failure, errmsg and
 * exception texts are escaped before they are shown.
 */
#include "templates/command_steps.h"

#include "core/messages.h"
#include "net/reply.h"
#include "platform/control_escape.h"
#include "platform/interaction.h"
#include "platform/translation.h"

#include <string>

namespace vx::templates {

void ShowUnreadReply(const ActionResult& result, const char* action) {
    // The action name fills %1 of the translated text, and the failure text follows on its own
    // line.
    MsgError(platform::withArgs(platform::translate("vx::templates::TemplateManager",
                                                    "The print service's reply to %1 cannot be read!"),
                                {action}) +
                 "\r\n" + platform::escapeControls(result.failure),
             platform::kErrorTitle);
}

void ShowServiceMessage(const ActionResult& result) {
    MsgInfo(platform::escapeControls(ReplyText(result.envelope, "errmsg")), "提示");
}

void ShowCommandError(const std::exception& error) {
    MsgError(platform::escapeControls(error.what()), platform::kErrorTitle);
}

} // namespace vx::templates
