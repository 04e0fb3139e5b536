#pragma once
// Session globals: written at start-up from the LaunchUrl (and, for the key field and the print
// header values, by the print-data retrieval); read by everything else.
#include <string>
#include <vector>

namespace vx {

inline std::string m_asExtPath;  // data folder, with trailing "/"
inline std::string m_Host;       // server, "name[:port]"
inline std::string m_Url;        // base URL of the print service
inline std::string m_asTitle;    // window and application title
inline std::string m_asProdID;   // "prodid"
inline std::string m_asAccName;  // "accname", decoded
inline std::string m_asOpID;     // "opid"
inline std::string m_asOpType;   // "1" print, "2" design, else settings
inline std::string m_asModeID;   // document type id
inline std::string m_asBillID;   // document id
inline std::string m_asPrintID;  // template id for printing
inline std::string m_asMenukind; // menu kind
inline std::string m_asTplPath;  // local template folder, with trailing "/"
inline std::string m_asIsA4 = "0";
inline std::string m_asIsPG = "0";
inline std::string m_asKeyField = "billid";
inline std::string m_asEncry = "true";
inline std::string m_asFilter;
inline std::string m_asPrintView = "0";
inline std::string m_asOthAction;

// Print header values, filled by the print-data retrieval.
inline std::string m_asReportname;
inline std::string m_asAccsetname;
inline std::string m_asCompanyname;
inline std::string m_asPrintor;
inline std::string m_asPrintdate;

// The reply scramble key; configuration, never logged or shown.
inline std::string secret_char;

// The "preview before print" choice read at start-up.
inline bool g_previewBeforePrint = false;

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

// Reads the 15 keys into the globals (accname decoded) and derives m_Url and m_asKeyField.
// Throws what DecodeEscapedText throws for a malformed accname.
void AssignLaunchParameters(const LaunchItems& items);

// The lines of the parameter block that start-up logs under the title "打印参数" ("host=…").
std::vector<std::string> LaunchParameterLines();

// Sets the program's date and time formats to the forced ones; true when any had to change.
bool ForceLocaleFormats();

// Restores the initial values of every global (tests, and a second parse in one process).
void ResetSessionGlobals();

} // namespace vx
