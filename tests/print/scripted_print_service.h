#pragma once
// A print service for the replies the sample service never sends: GetPrintData and ExportTplFile
// are answered with the given envelopes, unscrambled (the session's isencry=false); every request
// is recorded. Listens on 127.0.0.1.
#include "print/payload.h"
#include "net/raw_server.h"

#include <string>

namespace vx::test {

// <response><errno>0</errno><errmsg/>PAYLOAD</response>; the payload is "<xml_data>…</xml_data>"
// or nothing.
inline std::string envelope(const std::string& payload) {
    return "<response><errno>0</errno><errmsg></errmsg>" + payload + "</response>";
}

// A one-row document whose only header field is "billid" with the value `billid`.
inline std::string oneRowDocument(const std::string& billid) {
    return envelope("<xml_data>" + fieldList("master_field", {{"billid", "int|4"}}) + headerElements() +
                    rowList("master_data", {{{"billid", billid}}}) + "</xml_data>");
}

class ScriptedPrintService {
  public:
    ScriptedPrintService(std::string printData, std::string templateReply)
        : printData_(std::move(printData)), templateReply_(std::move(templateReply)),
          server_([this](const std::string& request) { return answer(request); }) {}

    std::string host() const { return server_.host(); }
    // Whether a request for the action came in.
    bool asked(const std::string& action) const {
        for (const auto& request : server_.requests())
            if (request.find("!do" + action + ".action") != std::string::npos) return true;
        return false;
    }

  private:
    std::string answer(const std::string& request) const {
        if (request.find("!doGetPrintData.action") != std::string::npos)
            return RawServer::response("200 OK", printData_);
        if (request.find("!doExportTplFile.action") != std::string::npos)
            return RawServer::response("200 OK", templateReply_);
        return RawServer::response("404 Not Found", "");
    }

    std::string printData_;
    std::string templateReply_;
    RawServer server_;
};

} // namespace vx::test
