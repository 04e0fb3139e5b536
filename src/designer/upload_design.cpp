#include "designer/upload_design.h"

#include "core/messages.h"
#include "net/reply.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "platform/control_escape.h"
#include "platform/interaction.h"

namespace vx::designer {

UploadOutcome UploadDesign(const Session& session, const DesignUpload& design, pugi::xml_document& reply) {
    const ActionRequest request = UploadDesignRequest(session, design.modid, design.printid, design.menukind,
                                                      design.folder, design.fileName);
    ActionResult result;
    {
        platform::BusyCursor busy; // the window blocks until the service answers
        result = RunServerAction(session, request, reply);
    }
    switch (result.status) {
    case ActionStatus::Ok:
        // The service's confirmation, which may be empty; a reply without errmsg is unreadable.
        MsgInfo(platform::escapeControls(ReplyText(result.envelope, "errmsg")), "提示");
        return UploadOutcome::Accepted;
    case ActionStatus::Rejected:
        return UploadOutcome::Refused;
    case ActionStatus::EmptyReply:
        return UploadOutcome::Unanswered;
    case ActionStatus::BadReply:
        throw ReplyError(result.failure);
    case ActionStatus::BadAddress:
    case ActionStatus::InitFailed:
    case ActionStatus::ConnectionFailed:
        break;
    }
    return UploadOutcome::NotSent;
}

} // namespace vx::designer
