#include "net/server_actions.h"

#include "core/session.h"
#include "net/form_text.h"

namespace vx {

namespace {

// The pairs every action starts with.
FormText sessionForm() {
    FormText form;
    form.add("prodid", m_asProdID).add("accName", m_asAccName);
    return form;
}

ActionRequest post(const std::string& base, const std::string& action, const FormText& form) {
    ActionRequest request;
    request.action = action;
    request.url = ActionUrl(base, action);
    request.params = form.text();
    return request;
}

ActionRequest upload(const FormText& form, const std::string& folder, const std::string& fileName) {
    ActionRequest request = post(m_Url, "UploadTplFile", form);
    request.transfer = m_asIsPG == "1" ? Transfer::UploadByteList : Transfer::UploadHex;
    request.uploadFolder = folder;
    request.uploadFile = fileName;
    return request;
}

std::string linePrefix() {
    if (m_asIsA4 == "1") return "";
    if (m_asIsA4 == "9") return "/OA";
    if (m_asIsA4 == "10") return "/WB";
    return "/CW";
}

} // namespace

std::string ActionUrl(const std::string& base, const std::string& action) {
    return base + "!do" + action + ".action";
}

std::string PrintDataBase() {
    if (m_asOthAction.empty()) return m_Url;
    return ServiceScheme() + m_Host + linePrefix() + m_asOthAction;
}

std::string TplFieldBase() {
    if (m_asModeID != "887") return m_Url;
    return ServiceScheme() + m_Host + (m_asIsA4 == "1" ? "" : "/CW") + m_asOthAction;
}

ActionRequest GetTplListRequest() {
    FormText form = sessionForm();
    form.add("modeid", m_asModeID).add("menukind", m_asMenukind).add("opid", m_asOpID);
    return post(m_Url, "GetTplList", form);
}

ActionRequest GetSysTplListRequest(const std::string& rowModid, int menukind) {
    FormText form = sessionForm();
    form.add("modeid", rowModid).add("menukind", menukind).add("opid", m_asOpID);
    return post(m_Url, "GetSysTplList", form);
}

ActionRequest AppendTplRequest(const std::string& printName, int basePrintId, int menukind) {
    FormText form = sessionForm();
    form.add("opid", m_asOpID)
        .add("modeid", m_asModeID)
        .add("printName", printName)
        .add("printid", basePrintId)
        .add("menukind", menukind);
    return post(m_Url, "AppendTpl", form);
}

ActionRequest ModifTplFileRequest(int modid, int printid, int menukind) {
    FormText form = sessionForm();
    form.add("modeid", modid).add("printid", printid).add("menukind", menukind).add("opid", m_asOpID);
    return post(m_Url, "ModifTplFile", form);
}

ActionRequest DeleteTplRequest(int modid, int printid, int menukind) {
    FormText form = sessionForm();
    form.add("modeid", modid).add("printid", printid).add("menukind", menukind).add("opid", m_asOpID);
    return post(m_Url, "DeleteTpl", form);
}

ActionRequest RecoveryTplRequest(int modid, int printid, int menukind, int templateId) {
    FormText form = sessionForm();
    form.add("modeid", modid)
        .add("printid", printid)
        .add("menukind", menukind)
        .add("templateid", templateId)
        .add("opid", m_asOpID);
    return post(m_Url, "RecoveryTpl", form);
}

ActionRequest ImportTplFileRequest(int printid, const std::string& folder, const std::string& fileName) {
    FormText form = sessionForm();
    form.add("modeid", m_asModeID)
        .add("opid", m_asOpID)
        .add("printid", printid)
        .add("menukind", m_asMenukind);
    return upload(form, folder, fileName);
}

ActionRequest UploadDesignRequest(int modid, int printid, int menukind, const std::string& folder,
                                  const std::string& fileName) {
    FormText form = sessionForm();
    form.add("modeid", modid).add("printid", printid).add("menukind", menukind).add("opid", m_asOpID);
    return upload(form, folder, fileName);
}

ActionRequest ExportTplFileRequest(int modid, int printid, int menukind) {
    FormText form = sessionForm();
    form.add("modeid", modid)
        .add("printid", printid)
        .add("menukind", menukind)
        .add("opid", m_asOpID)
        .add("optype", "1");
    return post(m_Url, "ExportTplFile", form);
}

ActionRequest PrintTemplateRequest() {
    FormText form = sessionForm();
    form.add("modeid", m_asModeID)
        .add("printid", m_asPrintID)
        .add("menukind", m_asMenukind)
        .add("opid", m_asOpID)
        .add("optype", "0");
    return post(m_Url, "ExportTplFile", form);
}

ActionRequest GetPrintDataRequest() {
    FormText form = sessionForm();
    form.add("modeid", m_asModeID)
        .add("billid", m_asBillID)
        .add("printid", m_asPrintID)
        .add("opid", m_asOpID)
        .add("asfilter", m_asFilter)
        .add("encode", "utf8");
    return post(PrintDataBase(), "GetPrintData", form);
}

ActionRequest GetTplFieldRequest() {
    FormText form = sessionForm();
    form.add("modeid", m_asModeID).add("opid", m_asOpID);
    if (m_asModeID == "887") form.add("asfilter", m_asFilter);
    return post(TplFieldBase(), "GetTplField", form);
}

} // namespace vx
