/*
 * Turns the LaunchUrl into launch items, and the items into a Session. It also derives the service
 * address from the "isa4" line and builds the parameter lines that start-up logs. The steps run in
 * order: SplitLaunchUrl, then ReadLaunchParameters, which uses GetParamValue. ForceLocaleFormats
 * stands apart; it overwrites the program's date and time formats in place.
 */
#include "core/session.h"

#include "core/escaped_text.h"
#include "core/ini_values.h"
#include "platform/delimited_text.h"
#include "platform/ini_file.h"
#include "platform/locale_formats.h"

namespace vx {

namespace {
// Length of the fixed scheme prefix that the LaunchUrl starts with; the items begin right after
// it.
constexpr size_t kSchemePrefixLength = 21; // "ZEVIdadudODADudadAzu:"

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // The search resumes past the inserted text, so a replacement that contains `from` is
        // never replaced again.
        pos += to.size();
    }
}
} // namespace

LaunchItems SplitLaunchUrl(const std::string& launchUrl) {
    std::string text = launchUrl;
    replaceAll(text, "%7C", "|");
    replaceAll(text, "%5C", "\\");
    // The check runs after the replacements, so it counts the replaced text. Anything no longer
    // than the prefix yields no items.
    if (text.size() <= kSchemePrefixLength) return {};
    return platform::splitDelimitedText(std::string_view(text).substr(kSchemePrefixLength), ';');
}

std::string GetParamValue(const LaunchItems& items, const std::string& key) {
    for (const auto& item : items) {
        size_t eq = item.find('=');
        // A bare item (no "=") never matches: the search goes on to a later "key=value".
        if (eq == std::string::npos) continue;
        // The item is split at its first "=", so the value keeps later ones: "billid=a=b" gives
        // "a=b". The first matching item wins over any later duplicate.
        if (platform::equalsIgnoreCase(item.substr(0, eq), key)) return item.substr(eq + 1);
    }
    return {};
}

std::string ServiceScheme() {
    // Exact, case-sensitive "true"; a missing key reads as "false".
    return ReadIniString("VXPRINT", "https", "false") == "true" ? "https://" : "http://";
}

ServiceLine ServiceLineFor(const std::string& isA4) {
    if (isA4 == "1") return {"/common/print/printdata", "billid"};
    if (isA4 == "9") return {"/OA/common/print/printdata", "id"};
    if (isA4 == "10") return {"/WB/common/print/printdata", "billid"};
    // Every other value, including "0" and an empty string, takes this line.
    return {"/ERP/common/print/printdata", "billid"};
}

Session ReadLaunchParameters(const LaunchItems& items) {
    Session s;
    // An absent key yields an empty string, which replaces the member's default. A URL without
    // "isa4" leaves m_asIsA4 empty, not "0"; the same holds for ispg, isencry and isview.
    s.m_Host = GetParamValue(items, "host");
    s.m_asProdID = GetParamValue(items, "prodid");
    s.m_asAccName = DecodeEscapedText(GetParamValue(items, "accname"));
    s.m_asOpID = GetParamValue(items, "opid");
    s.m_asOpType = GetParamValue(items, "optype");
    s.m_asModeID = GetParamValue(items, "modeid");
    s.m_asPrintID = GetParamValue(items, "printid");
    s.m_asMenukind = GetParamValue(items, "menukind");
    s.m_asBillID = GetParamValue(items, "billid");
    s.m_asIsA4 = GetParamValue(items, "isa4");
    s.m_asIsPG = GetParamValue(items, "ispg");
    s.m_asEncry = GetParamValue(items, "isencry");
    s.m_asFilter = GetParamValue(items, "asfilter");
    s.m_asOthAction = GetParamValue(items, "dataurl");
    s.m_asPrintView = GetParamValue(items, "isview");

    ServiceLine line = ServiceLineFor(s.m_asIsA4);
    s.m_Url = ServiceScheme() + s.m_Host + line.path;
    s.m_asKeyField = line.keyField;
    return s;
}

std::vector<std::string> LaunchParameterLines(const Session& s) {
    // The rows point into `s`, so the lines must be built while `s` is alive. m_asTitle,
    // m_asTplPath and m_asPrintView are not among them.
    const std::pair<const char*, const std::string*> rows[] = {
        {"host", &s.m_Host},           {"url", &s.m_Url},
        {"prodid", &s.m_asProdID},     {"accname", &s.m_asAccName},
        {"opid", &s.m_asOpID},         {"optype", &s.m_asOpType},
        {"modeid", &s.m_asModeID},     {"printid", &s.m_asPrintID},
        {"menukind", &s.m_asMenukind}, {"billid", &s.m_asBillID},
        {"a4flag", &s.m_asIsA4},       {"pgflag", &s.m_asIsPG},
        {"keyfield", &s.m_asKeyField}, {"encryflag", &s.m_asEncry},
        {"m_asFilter", &s.m_asFilter}, {"m_asOthAction", &s.m_asOthAction},
    };
    std::vector<std::string> lines;
    for (const auto& [name, value] : rows)
        lines.push_back(std::string(name) + "=" + *value); // escaped by the log, as all it writes
    return lines;
}

bool ForceLocaleFormats() {
    auto& formats = platform::localeFormats();
    bool changed = false;
    // `changed` turns true only when an item actually differed, so a second call returns false.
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

} // namespace vx
