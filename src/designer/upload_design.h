#pragma once
// Sends the template the designer has just written to the print service, under the template's id,
// and tells the user the service's answer.
#include "core/session.h"

#include <pugixml.hpp>
#include <string>

namespace vx::designer {

// The template the designer edits, as the upload names it.
struct DesignUpload {
    int modid = 0;
    int printid = 0; // already the new template's id when one was given
    int menukind = 0;
    std::string folder;   // local template folder, with trailing "/"
    std::string fileName; // the file inside it
};

enum class UploadOutcome {
    NotSent,    // no address, no client, the file missing or the transfer failed; already shown
    Unanswered, // the service answered with nothing; nothing shown, nothing known about the file
    Refused,    // errno -1: the service's message has been shown as an error
    Accepted,   // the service's confirmation has been shown
};

// Uploads folder + fileName (as a decimal list when the session's "ispg" is "1", else as
// hexadecimal). The reply is loaded into `reply`. Throws ReplyError when the reply cannot be read:
// the save that called it is abandoned.
UploadOutcome UploadDesign(const Session& session, const DesignUpload& design, pugi::xml_document& reply);

} // namespace vx::designer
