#include "net/request_cycle.h"

#include "core/messages.h"
#include "core/session.h"
#include "net/reply.h"

namespace vx {

std::string SendRequest(TVXHttp& http, const ActionRequest& request) {
    switch (request.transfer) {
    case Transfer::UploadHex:
        return http.DoUpFile(request.url, request.params, request.uploadFolder, request.uploadFile);
    case Transfer::UploadByteList:
        return http.DoUpPgFile(request.url, request.params, request.uploadFolder, request.uploadFile);
    case Transfer::Post:
        break;
    }
    return http.DoPost(request.url, request.params);
}

ActionResult RunServerAction(const ActionRequest& request, pugi::xml_document& reply) {
    ActionResult result;
    auto http = std::make_unique<TVXHttp>();
    if (!http->Init(m_Host)) {
        result.status = ActionStatus::InitFailed;
        return result;
    }
    const std::string text = SendRequest(*http, request);
    result.http = std::move(http);
    if (!HttpMessage(text)) {
        result.status = ActionStatus::ConnectionFailed;
        return result;
    }
    reply.reset();
    if (text.empty()) {
        result.status = ActionStatus::EmptyReply;
        result.failure = "The print service sent an empty reply to " + request.action;
        return result;
    }
    try {
        ResponseEnvelope envelope = LoadEnvelopeInPlace(reply, DecodeResponse(text));
        result.envelope = envelope.element;
        if (envelope.errnum == -1) {
            std::string message = ReplyText(envelope.element, "errmsg");
            result.status = ActionStatus::Rejected;
            MsgError(message, "错误");
            return result;
        }
        result.data = envelope.data;
        result.status = ActionStatus::Ok;
    } catch (const ReplyError& e) {
        result.status = ActionStatus::BadReply;
        result.failure = e.what();
        result.envelope = {};
    }
    return result;
}

} // namespace vx
