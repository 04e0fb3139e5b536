#pragma once
// The request cycle every ServerAction follows: init the client, send, check for a connection
// failure, decode, load the envelope into the caller's document, report errno -1.
#include "net/http_client.h"
#include "net/server_actions.h"

#include <memory>
#include <pugixml.hpp>
#include <string>

namespace vx {

enum class ActionStatus {
    Ok,               // errno is not -1; `data` is xml_data (null when the reply has none)
    BadAddress,       // already shown or logged: the LaunchUrl's host or dataurl is no address, or the
                      // host is not trusted; nothing was sent
    InitFailed,       // already shown: "初始化HTTP失败!"
    ConnectionFailed, // already shown by HttpMessage (and logged by TVXHttp), or cancelled by the
                      // user (nothing shown; the caller ends as after a failure)
    Rejected,         // errno -1: the decoded errmsg has been shown with MsgError
    EmptyReply,       // nothing shown; some actions end quietly on it, for others it is a bad reply
    BadReply,         // nothing shown; `failure` says why (the caller shows it with its own heading)
};

struct ActionResult {
    ActionStatus status = ActionStatus::BadReply;
    std::string failure;     // EmptyReply, BadReply: the reason
    pugi::xml_node envelope; // Ok, Rejected: the envelope element (errmsg: ReplyText(envelope, "errmsg"))
    pugi::xml_node data;     // Ok: xml_data, or null
    // The action's client once Init has succeeded, so that a template download can follow on it.
    std::unique_ptr<TVXHttp> http;

    bool ok() const { return status == ActionStatus::Ok; }
    // The user has already been told about the failure.
    bool reported() const {
        return status == ActionStatus::BadAddress || status == ActionStatus::InitFailed ||
               status == ActionStatus::ConnectionFailed || status == ActionStatus::Rejected;
    }
};

// The first half of the cycle, for a caller that reads the reply text itself (ReadEnvelopeStreamed):
// status Ok with the decoded reply in `text`, or BadAddress, InitFailed, ConnectionFailed (shown),
// EmptyReply or BadReply (the reply does not decode; `failure` says why).
struct ActionReply {
    ActionStatus status = ActionStatus::BadReply;
    std::string failure;
    std::string text;
    std::unique_ptr<TVXHttp> http;
};
ActionReply FetchServerReply(const Session& session, const ActionRequest& request);

// Runs one ServerAction; the reply is loaded into `reply` (replacing its content), which must
// outlive the nodes of the result. Never throws for anything the server sends.
ActionResult RunServerAction(const Session& session, const ActionRequest& request, pugi::xml_document& reply);

// Sends an already built request on an initialised client; the FailureText or reply body.
std::string SendRequest(TVXHttp& http, const ActionRequest& request);

} // namespace vx
