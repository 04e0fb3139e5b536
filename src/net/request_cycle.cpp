/*
 * Runs one print-service action from the address check to a parsed reply. FetchServerReply vets
 * the session's address and host, creates and initialises a TVXHttp, sends with SendRequest,
 * screens the text through HttpMessage and unscrambles it. RunServerAction then parses the decoded
 * text into the caller's document and shows errno -1 as an error message. Reply problems end as an
 * ActionStatus rather than an exception, and the client stays on the result after the send so that
 * a template download can reuse it.
 */
#include "net/request_cycle.h"

#include "core/messages.h"
#include "core/trusted_hosts.h"
#include "net/reply.h"
#include "net/service_address.h"
#include "platform/control_escape.h"
#include "platform/interaction.h"
#include "platform/translation.h"

namespace vx {

// Pre-read uploadContent takes precedence over the file path for both upload forms, with the
// transfer choosing hexadecimal or a decimal list; a Post request ignores uploadContent.
std::string SendRequest(TVXHttp& http, const ActionRequest& request) {
    if (request.transfer != Transfer::Post && request.uploadContent)
        return http.DoUpContent(request.url, request.params, *request.uploadContent,
                                request.transfer == Transfer::UploadHex ? TVXHttp::FileForm::Hex
                                                                        : TVXHttp::FileForm::ByteList);
    switch (request.transfer) {
    case Transfer::UploadHex:
        return http.DoUpFile(request.url, request.params, request.uploadFolder, request.uploadFile);
    case Transfer::UploadByteList:
        return http.DoUpPgFile(request.url, request.params, request.uploadFolder, request.uploadFile);
    case Transfer::Post:
        break;
    }
    // Reached only for Transfer::Post, since both upload cases return from the switch.
    return http.DoPost(request.url, request.params);
}

ActionReply FetchServerReply(const Session& session, const ActionRequest& request) {
    ActionReply reply;
    // Checked before a client exists: a hostile LaunchUrl reaches neither a name server nor a host.
    if (std::string problem = ServiceAddressProblem(session); !problem.empty()) {
        MsgError(problem, platform::kErrorTitle);
        reply.status = ActionStatus::BadAddress;
        return reply;
    }
    // Asked before the first request; template downloads follow on this host.
    if (!ConfirmServiceHost(session.m_Host, request.action)) {
        reply.status = ActionStatus::BadAddress;
        return reply;
    }
    auto http = std::make_unique<TVXHttp>();
    // On failure the client is dropped with this function, so an InitFailed result carries no
    // http.
    if (!http->Init(session.m_Host, session.m_asIsA4)) {
        reply.status = ActionStatus::InitFailed;
        return reply;
    }
    std::string text = SendRequest(*http, request);
    // The client is moved in before the connection check, so it survives a connection failure, an
    // empty reply and a bad reply alike.
    reply.http = std::move(http);
    if (!HttpMessage(text)) {
        reply.status = ActionStatus::ConnectionFailed;
        return reply;
    }
    // An empty body contains neither failure phrase, so it passes HttpMessage and is caught here.
    if (text.empty()) {
        reply.status = ActionStatus::EmptyReply;
        reply.failure = platform::withArgs(
            platform::translate("vx::ServerAction", "The print service sent an empty reply to %1"),
            {request.action});
        return reply;
    }
    try {
        // The text is moved in so that DecodeResponse can unscramble it in the same buffer.
        reply.text = DecodeResponse(session, std::move(text));
        reply.status = ActionStatus::Ok;
    } catch (const ReplyError& e) {
        reply.status = ActionStatus::BadReply;
        reply.failure = e.what();
    }
    return reply;
}

ActionResult RunServerAction(const Session& session, const ActionRequest& request,
                             pugi::xml_document& reply) {
    ActionResult result;
    ActionReply fetched = FetchServerReply(session, request);
    result.http = std::move(fetched.http);
    result.status = fetched.status;
    result.failure = std::move(fetched.failure);
    // For these three the caller's document keeps its previous content; EmptyReply and BadReply
    // empty it below, so no stale nodes remain.
    if (fetched.status == ActionStatus::BadAddress || fetched.status == ActionStatus::InitFailed ||
        fetched.status == ActionStatus::ConnectionFailed)
        return result;
    reply.reset();
    if (fetched.status != ActionStatus::Ok) return result;
    try {
        // Parsing in place hands the decoded text's memory to `reply`, and every node in the
        // result points into that document.
        ResponseEnvelope envelope = LoadEnvelopeInPlace(reply, std::move(fetched.text));
        result.envelope = envelope.element;
        if (envelope.errnum == -1) {
            // A missing or undecodable errmsg throws here and ends as BadReply with nothing shown,
            // not as Rejected.
            std::string message = platform::escapeControls(ReplyText(envelope.element, "errmsg"));
            result.status = ActionStatus::Rejected;
            MsgError(message, platform::kErrorTitle);
            return result;
        }
        result.data = envelope.data;
        result.status = ActionStatus::Ok;
    } catch (const ReplyError& e) {
        result.status = ActionStatus::BadReply;
        result.failure = e.what();
        // The envelope set before the failure is cleared, so a BadReply result never carries
        // nodes; data is not assigned on this path.
        result.envelope = {};
    }
    return result;
}

} // namespace vx
