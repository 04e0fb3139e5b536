#include "core/session.h"

#include "core/escaped_text.h"
#include "core/ini_values.h"
#include "platform/delimited_text.h"
#include "platform/ini_file.h"
#include "platform/locale_formats.h"

namespace vx {

namespace {
constexpr size_t kSchemePrefixLength = 21; // "ZEVIdadudODADudadAzu:"

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}
} // namespace

LaunchItems SplitLaunchUrl(const std::string& launchUrl) {
    std::string text = launchUrl;
    replaceAll(text, "%7C", "|");
    replaceAll(text, "%5C", "\\");
    if (text.size() <= kSchemePrefixLength) return {};
    return platform::splitDelimitedText(std::string_view(text).substr(kSchemePrefixLength), ';');
}

std::string GetParamValue(const LaunchItems& items, const std::string& key) {
    for (const auto& item : items) {
        size_t eq = item.find('=');
        // A bare item (no "=") never matches: the search goes on to a later "key=value".
        if (eq == std::string::npos) continue;
        if (platform::equalsIgnoreCase(item.substr(0, eq), key)) return item.substr(eq + 1);
    }
    return {};
}

std::string ServiceScheme() {
    return ReadIniString("VXPRINT", "https", "false") == "true" ? "https://" : "http://";
}

ServiceLine ServiceLineFor(const std::string& isA4) {
    if (isA4 == "1") return {"/common/print/printdata", "billid"};
    if (isA4 == "9") return {"/OA/common/print/printdata", "id"};
    if (isA4 == "10") return {"/WB/common/print/printdata", "billid"};
    return {"/ERP/common/print/printdata", "billid"};
}

void AssignLaunchParameters(const LaunchItems& items) {
    m_Host = GetParamValue(items, "host");
    m_asProdID = GetParamValue(items, "prodid");
    m_asAccName = DecodeEscapedText(GetParamValue(items, "accname"));
    m_asOpID = GetParamValue(items, "opid");
    m_asOpType = GetParamValue(items, "optype");
    m_asModeID = GetParamValue(items, "modeid");
    m_asPrintID = GetParamValue(items, "printid");
    m_asMenukind = GetParamValue(items, "menukind");
    m_asBillID = GetParamValue(items, "billid");
    m_asIsA4 = GetParamValue(items, "isa4");
    m_asIsPG = GetParamValue(items, "ispg");
    m_asEncry = GetParamValue(items, "isencry");
    m_asFilter = GetParamValue(items, "asfilter");
    m_asOthAction = GetParamValue(items, "dataurl");
    m_asPrintView = GetParamValue(items, "isview");

    ServiceLine line = ServiceLineFor(m_asIsA4);
    m_Url = ServiceScheme() + m_Host + line.path;
    m_asKeyField = line.keyField;
}

std::vector<std::string> LaunchParameterLines() {
    const std::pair<const char*, const std::string*> rows[] = {
        {"host", &m_Host},           {"url", &m_Url},
        {"prodid", &m_asProdID},     {"accname", &m_asAccName},
        {"opid", &m_asOpID},         {"optype", &m_asOpType},
        {"modeid", &m_asModeID},     {"printid", &m_asPrintID},
        {"menukind", &m_asMenukind}, {"billid", &m_asBillID},
        {"a4flag", &m_asIsA4},       {"pgflag", &m_asIsPG},
        {"keyfield", &m_asKeyField}, {"encryflag", &m_asEncry},
        {"m_asFilter", &m_asFilter}, {"m_asOthAction", &m_asOthAction},
    };
    std::vector<std::string> lines;
    for (const auto& [name, value] : rows)
        lines.push_back(std::string(name) + "=" + *value); // escaped by the log, as all it writes
    return lines;
}

bool ForceLocaleFormats() {
    auto& formats = platform::localeFormats();
    bool changed = false;
    auto force = [&changed](std::string& item, const char* wanted) {
        if (item != wanted) {
            item = wanted;
            changed = true;
        }
    };
    force(formats.shortDate, "yyyy-M-d");
    force(formats.longDate, "yyyy'年'M'月'd'日'");
    force(formats.time, "H:mm:ss");
    return changed;
}

void ResetSessionGlobals() {
    for (std::string* s : {&m_asExtPath,    &m_Host,         &m_Url,           &m_asTitle,   &m_asProdID,
                           &m_asAccName,    &m_asOpID,       &m_asOpType,      &m_asModeID,  &m_asBillID,
                           &m_asPrintID,    &m_asMenukind,   &m_asTplPath,     &m_asFilter,  &m_asOthAction,
                           &m_asReportname, &m_asAccsetname, &m_asCompanyname, &m_asPrintor, &m_asPrintdate})
        s->clear();
    m_asIsA4 = "0";
    m_asIsPG = "0";
    m_asKeyField = "billid";
    m_asEncry = "true";
    m_asPrintView = "0";
    g_previewBeforePrint = false;
}

} // namespace vx
