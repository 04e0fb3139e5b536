#pragma once
// The catalogue of ServerActions: address and form text of each request, built from the session
// (core/session.h) and the row, dialog or designer values the caller passes.
#include "core/session.h"

#include <optional>
#include <string>

namespace vx {

// How the request text travels.
enum class Transfer {
    Post,           // DoPost
    UploadHex,      // DoUpFile: file bytes as upper-case hexadecimal
    UploadByteList, // DoUpPgFile: file bytes as a decimal list (session flag "ispg" = "1")
};

struct ActionRequest {
    std::string action; // catalogue name, e.g. "GetTplList"
    std::string url;    // base + "!do" + action + ".action" (TVXHttp adapts it for line "9")
    std::string params; // form text, pairs in catalogue order
    Transfer transfer = Transfer::Post;
    std::string uploadFolder; // uploads only: folder (with trailing "/") and file name
    std::string uploadFile;
    // Uploads: bytes the caller has already read and checked, sent instead of reading the file.
    std::optional<std::string> uploadContent;
};

// base + "!do" + action + ".action"
std::string ActionUrl(const std::string& base, const std::string& action);
// Base of GetPrintData: m_Url, or with "dataurl" set: "http://" + m_Host + line prefix + dataurl.
std::string PrintDataBase(const Session& session);
// Base of GetTplField: m_Url, or for document type "887": "http://" + m_Host + "/CW" (not on line
// "1") + dataurl.
std::string TplFieldBase(const Session& session);

// Template list of the session's document type (template list window).
ActionRequest GetTplListRequest(const Session& session);
// System templates of a row's document type (restore).
ActionRequest GetSysTplListRequest(const Session& session, const std::string& rowModid, int menukind);
// New template named `printName` from the base template `basePrintId`.
ActionRequest AppendTplRequest(const Session& session, const std::string& printName, int basePrintId,
                               int menukind);
// Where the row's template file lies, for editing.
ActionRequest ModifTplFileRequest(const Session& session, int modid, int printid, int menukind);
ActionRequest DeleteTplRequest(const Session& session, int modid, int printid, int menukind);
// Replace the row's template with the system template `templateId`.
ActionRequest RecoveryTplRequest(const Session& session, int modid, int printid, int menukind,
                                 int templateId);
// Import: upload folder + fileName as template `printid` of the session's document type.
ActionRequest ImportTplFileRequest(const Session& session, int printid, const std::string& folder,
                                   const std::string& fileName);
// Designer save: upload folder + fileName as template `printid`.
ActionRequest UploadDesignRequest(const Session& session, int modid, int printid, int menukind,
                                  const std::string& folder, const std::string& fileName);
// Where the row's template file lies, for export to a file ("optype=1").
ActionRequest ExportTplFileRequest(const Session& session, int modid, int printid, int menukind);
// Where the print job's template lies ("optype=0").
ActionRequest PrintTemplateRequest(const Session& session);
// The document's print data.
ActionRequest GetPrintDataRequest(const Session& session);
// The field catalogue of the session's document type (designer).
ActionRequest GetTplFieldRequest(const Session& session);

} // namespace vx
