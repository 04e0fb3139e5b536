#pragma once
// The sample print service: answers every ServerAction of the catalogue from its data folder and
// serves the template files by GET.
#include "documents.h"
#include "form_fields.h"
#include "reply_writer.h"
#include "request_log.h"
#include "template_store.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace vx::service {

// Demo scramble key, used when neither --key nor VXPRINT_SECRET_CHAR gives one.
inline constexpr const char* kDemoKey = "5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B";
// Where template files are served: GET /print/tpl/<file name>.
inline constexpr const char* kTemplateUrlFolder = "/print/tpl/";

struct ServiceConfig {
    std::filesystem::path dataDir; // prepared: documents/, templates/, templates.ini
    bool plain = false;            // replies not scrambled
    std::string key = kDemoKey;
    bool echoRequests = false; // one line per request on standard output too
};

// The action an address names: ".../base!doName.action", or ".../base/doName" (service line "9").
struct ActionAddress {
    std::string base;
    std::string action;
};
std::optional<ActionAddress> ParseActionPath(const std::string& path);

// The bytes of an uploaded file: hexadecimal, or a decimal list ("71,0,255"); nullopt when the
// text is neither. One byte written as two decimal digits reads as hexadecimal.
std::optional<std::string> DecodeUploadedFile(std::string_view text);

class PrintService {
  public:
    explicit PrintService(ServiceConfig config);

    // The reply to one action (not yet scrambled). Unknown actions are the caller's business.
    Reply answer(const std::string& action, const FormFields& fields);
    // The HTTP body of a reply: Base64 of the scrambled XML, or the XML itself when plain.
    std::string encode(const Reply& reply) const;
    // The Content-Type of an action's reply.
    const char* contentType() const;
    // The file a GET path names inside the template store; nullopt for anything else.
    std::optional<std::filesystem::path> templateFile(const std::string& urlPath) const;

    // Routes, request log and error handling on an httplib server.
    void install(httplib::Server& server);

    static bool isAction(const std::string& action);

  private:
    Reply listTemplates(const FormFields& f, bool system) const;
    Reply appendTemplate(const FormFields& f);
    Reply templateLocation(const FormFields& f, bool forPrinting) const;
    Reply deleteTemplate(const FormFields& f);
    Reply recoverTemplate(const FormFields& f);
    Reply uploadTemplate(const FormFields& f);
    Reply printData(const FormFields& f) const;
    Reply fieldCatalogue(const FormFields& f) const;
    // Written before the reply goes out, so a client that has its reply finds the line.
    // `body`: the request body as the handler read it (a POST reads its own).
    void logRequest(const httplib::Request& req, const httplib::Response& res, const std::string& body);
    // Print data depend on the request alone (the documents do not change while the service
    // runs), so each distinct request is answered with the body encoded for its first asking;
    // gzip, when the client takes it, is done here once rather than by the server on every reply.
    void sendPrintData(const httplib::Request& req, httplib::Response& res, const FormFields& fields);

    ServiceConfig config_;
    std::mutex mutex_;
    TemplateStore templates_;
    Documents documents_;
    RequestLog log_;
    struct EncodedReply {
        std::shared_ptr<const std::string> text, gzip;
    };
    // By modeid and billid; under mutex_.
    std::map<std::pair<std::string, std::string>, EncodedReply> printDataReplies_;
};

} // namespace vx::service
