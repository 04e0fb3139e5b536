#pragma once
// The session: the launch values of one run, read from the LaunchUrl once at start-up and handed by
// the program's entry to whatever needs them (the print job, the template manager, the designer
// window, the request builders). The members keep the names the print service's documents give them.
#include <string>
#include <vector>

namespace vx {

struct Session {
    std::string m_Host;       // server, "name[:port]"
    std::string m_Url;        // base URL of the print service
    std::string m_asTitle;    // window and application title
    std::string m_asProdID;   // "prodid"
    std::string m_asAccName;  // "accname", decoded
    std::string m_asOpID;     // "opid"
    std::string m_asOpType;   // "1" print, "2" design, else settings
    std::string m_asModeID;   // document type id
    std::string m_asBillID;   // document id
    std::string m_asPrintID;  // template id for printing
    std::string m_asMenukind; // menu kind
    std::string m_asTplPath;  // local template folder, with trailing "/"
    std::string m_asIsA4 = "0";
    std::string m_asIsPG = "0";
    std::string m_asKeyField = "billid"; // the service line's; the print data name their own
    std::string m_asEncry = "true";
    std::string m_asFilter;
    std::string m_asPrintView = "0";
    std::string m_asOthAction;

    // The file `fileName` of the template folder (a downloaded template under its local name, the
    // export's suggested name): m_asTplPath + fileName.
    std::string TemplateFile(const std::string& fileName) const { return m_asTplPath + fileName; }
};

using LaunchItems = std::vector<std::string>;

// Applies the "%7C"/"%5C" replacements, cuts the 21-character scheme prefix and splits the items.
LaunchItems SplitLaunchUrl(const std::string& launchUrl);
// Value of the first item whose key equals `key` without regard to case; empty when absent.
std::string GetParamValue(const LaunchItems& items, const std::string& key);

// "https://" when system.ini [VXPRINT] https is "true", else "http://": how every address of the print
// service begins. The scrambling of replies is no protection (one captured reply gives the key away).
std::string ServiceScheme();

// Base URL and key field of a service line ("isa4").
struct ServiceLine {
    std::string path;
    std::string keyField;
};
ServiceLine ServiceLineFor(const std::string& isA4);

// A session holding the 15 keys (accname decoded), m_Url and m_asKeyField derived from them, and the
// initial values elsewhere. Throws what DecodeEscapedText throws for a malformed accname.
Session ReadLaunchParameters(const LaunchItems& items);

// The lines of the parameter block that start-up logs under the title "打印参数" ("host=…").
std::vector<std::string> LaunchParameterLines(const Session& session);

// Sets the program's date and time formats to the forced ones; true when any had to change.
bool ForceLocaleFormats();

} // namespace vx
