/*
 * Builds the ActionRequest of each print-service action: its address from a base URL and the
 * action name, and its form text from the session plus values the caller passes. Each builder
 * starts from the session pairs, adds its own in a fixed order and goes through post, which fills
 * action, url and params. upload also switches the transfer to an upload form chosen by the
 * session's "ispg" flag. Most actions use m_Url as base, while GetPrintData and GetTplField can
 * target another path on the same host built from m_asOthAction.
 */
#include "net/server_actions.h"

#include "core/session.h"
#include "net/form_text.h"

namespace vx {

namespace {

// The pairs every action starts with.
FormText sessionForm(const Session& s) {
    FormText form;
    // Every request begins with these two pairs, ahead of the builder's own.
    form.add("prodid", s.m_asProdID).add("accName", s.m_asAccName);
    return form;
}

ActionRequest post(const std::string& base, const std::string& action, const FormText& form) {
    ActionRequest request;
    request.action = action;
    request.url = ActionUrl(base, action);
    request.params = form.text();
    return request;
}

ActionRequest upload(const Session& s, const FormText& form, const std::string& folder,
                     const std::string& fileName) {
    ActionRequest request = post(s.m_Url, "UploadTplFile", form);
    // Only the exact value "1" selects the decimal byte list; any other value, empty included,
    // sends upper-case hexadecimal.
    request.transfer = s.m_asIsPG == "1" ? Transfer::UploadByteList : Transfer::UploadHex;
    request.uploadFolder = folder;
    request.uploadFile = fileName;
    return request;
}

// Any m_asIsA4 other than "1", "9" or "10", empty included, falls back to "/CW".
std::string linePrefix(const Session& s) {
    if (s.m_asIsA4 == "1") return "";
    if (s.m_asIsA4 == "9") return "/OA";
    if (s.m_asIsA4 == "10") return "/WB";
    return "/CW";
}

} // namespace

std::string ActionUrl(const std::string& base, const std::string& action) {
    return base + "!do" + action + ".action";
}

std::string PrintDataBase(const Session& s) {
    // Without m_asOthAction the print data comes from m_Url like every other action; e.g. host
    // "h", m_asIsA4 "9" and m_asOthAction "/d" give the scheme followed by "h/OA/d".
    if (s.m_asOthAction.empty()) return s.m_Url;
    return ServiceScheme() + s.m_Host + linePrefix(s) + s.m_asOthAction;
}

std::string TplFieldBase(const Session& s) {
    // Only document type "887" moves GetTplField off m_Url; unlike PrintDataBase it knows only the
    // "/CW" prefix, so lines "9" and "10" also get "/CW" here.
    if (s.m_asModeID != "887") return s.m_Url;
    return ServiceScheme() + s.m_Host + (s.m_asIsA4 == "1" ? "" : "/CW") + s.m_asOthAction;
}

ActionRequest GetTplListRequest(const Session& s) {
    FormText form = sessionForm(s);
    form.add("modeid", s.m_asModeID).add("menukind", s.m_asMenukind).add("opid", s.m_asOpID);
    return post(s.m_Url, "GetTplList", form);
}

// modeid and menukind come from the caller's row, not the session; only opid is the session's.
ActionRequest GetSysTplListRequest(const Session& s, const std::string& rowModid, int menukind) {
    FormText form = sessionForm(s);
    form.add("modeid", rowModid).add("menukind", menukind).add("opid", s.m_asOpID);
    return post(s.m_Url, "GetSysTplList", form);
}

// The new template's name and base id come from the caller; modeid and opid are the session's.
ActionRequest AppendTplRequest(const Session& s, const std::string& printName, int basePrintId,
                               int menukind) {
    FormText form = sessionForm(s);
    form.add("opid", s.m_asOpID)
        .add("modeid", s.m_asModeID)
        .add("printName", printName)
        .add("printid", basePrintId)
        .add("menukind", menukind);
    return post(s.m_Url, "AppendTpl", form);
}

// modeid, printid and menukind are the row's integers; only opid comes from the session.
ActionRequest ModifTplFileRequest(const Session& s, int modid, int printid, int menukind) {
    FormText form = sessionForm(s);
    form.add("modeid", modid).add("printid", printid).add("menukind", menukind).add("opid", s.m_asOpID);
    return post(s.m_Url, "ModifTplFile", form);
}

ActionRequest DeleteTplRequest(const Session& s, int modid, int printid, int menukind) {
    FormText form = sessionForm(s);
    form.add("modeid", modid).add("printid", printid).add("menukind", menukind).add("opid", s.m_asOpID);
    return post(s.m_Url, "DeleteTpl", form);
}

ActionRequest RecoveryTplRequest(const Session& s, int modid, int printid, int menukind, int templateId) {
    FormText form = sessionForm(s);
    form.add("modeid", modid)
        .add("printid", printid)
        .add("menukind", menukind)
        .add("templateid", templateId)
        .add("opid", s.m_asOpID);
    return post(s.m_Url, "RecoveryTpl", form);
}

// Unlike UploadDesignRequest, modeid and menukind are the session's rather than the row's; only
// printid comes from the caller.
ActionRequest ImportTplFileRequest(const Session& s, int printid, const std::string& folder,
                                   const std::string& fileName) {
    FormText form = sessionForm(s);
    form.add("modeid", s.m_asModeID)
        .add("opid", s.m_asOpID)
        .add("printid", printid)
        .add("menukind", s.m_asMenukind);
    return upload(s, form, folder, fileName);
}

ActionRequest UploadDesignRequest(const Session& s, int modid, int printid, int menukind,
                                  const std::string& folder, const std::string& fileName) {
    FormText form = sessionForm(s);
    form.add("modeid", modid).add("printid", printid).add("menukind", menukind).add("opid", s.m_asOpID);
    return upload(s, form, folder, fileName);
}

ActionRequest ExportTplFileRequest(const Session& s, int modid, int printid, int menukind) {
    FormText form = sessionForm(s);
    form.add("modeid", modid)
        .add("printid", printid)
        .add("menukind", menukind)
        .add("opid", s.m_asOpID)
        .add("optype", "1");
    return post(s.m_Url, "ExportTplFile", form);
}

// Shares the ExportTplFile action with ExportTplFileRequest; the two differ in optype ("0" here,
// "1" there) and in taking the ids from the session instead of a row.
ActionRequest PrintTemplateRequest(const Session& s) {
    FormText form = sessionForm(s);
    form.add("modeid", s.m_asModeID)
        .add("printid", s.m_asPrintID)
        .add("menukind", s.m_asMenukind)
        .add("opid", s.m_asOpID)
        .add("optype", "0");
    return post(s.m_Url, "ExportTplFile", form);
}

// Sent to PrintDataBase rather than m_Url, carrying the bill id and the session's filter, with
// encode fixed to "utf8".
ActionRequest GetPrintDataRequest(const Session& s) {
    FormText form = sessionForm(s);
    form.add("modeid", s.m_asModeID)
        .add("billid", s.m_asBillID)
        .add("printid", s.m_asPrintID)
        .add("opid", s.m_asOpID)
        .add("asfilter", s.m_asFilter)
        .add("encode", "utf8");
    return post(PrintDataBase(s), "GetPrintData", form);
}

ActionRequest GetTplFieldRequest(const Session& s) {
    FormText form = sessionForm(s);
    form.add("modeid", s.m_asModeID).add("opid", s.m_asOpID);
    // The filter is sent only for "887", the same case in which TplFieldBase moves the request off
    // m_Url.
    if (s.m_asModeID == "887") form.add("asfilter", s.m_asFilter);
    return post(TplFieldBase(s), "GetTplField", form);
}

} // namespace vx
