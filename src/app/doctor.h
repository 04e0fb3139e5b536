#pragma once
// The self-check behind `vxprint --doctor` and the settings panel: what the program needs from the
// machine, each as one line that passes or says how to fix it. The checks read DoctorFacts only, so
// tests can fake any machine; GatherDoctorFacts (doctor_probes.cpp) looks at the real one.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::app {

// The names, details and fixes are in the user's language (ui_language.h).
struct DoctorCheck {
    std::string name;
    bool passed = false;
    std::string detail; // what was found; never a secret
    std::string fix;    // one sentence; empty when passed
};

struct DoctorFacts {
    std::string programPath; // the running program, canonical

    struct Handler {
        bool xdgMimeFound = false;       // `xdg-mime` could be run
        std::string desktopId;           // what `xdg-mime query default` answered; empty: none
        std::optional<std::string> exec; // the Exec= value of that entry; nullopt: no entry found
    } handler;

    struct Cups {
        std::string server; // where it was looked for: a socket path or host:port
        bool reachable = false;
        std::vector<std::string> printers;
        std::string defaultPrinter; // empty: none
    } cups;

    struct Font {
        std::string family; // the family reports use when a template names none
        bool coversChinese = false;
    } font;

    enum class FolderRole { Data, Log, DataAndLog, Templates };
    struct Folder {
        FolderRole role = FolderRole::Data;
        std::string path;
        bool writable = false;
        std::string systemPrefix; // the system folder it lies in (SystemPrefixOf); empty: none
    };
    std::vector<Folder> folders;

    struct Key {
        std::string source; // "VXPRINT_SECRET_CHAR" or "system.ini"; empty: not configured
        size_t length = 0;
    } key;

    struct Settings {
        std::string iniFile;
        bool exists = false;
        bool readable = true;
        std::vector<std::pair<std::string, std::string>> values; // [VXPRINT] keys the program reads
    } settings;

    struct TrustedHost {
        std::string entry;
        std::string source; // where it is set: the variable's name or a system.ini
    };
    std::vector<TrustedHost> trustedHosts;

    struct Service {
        std::string host;
        bool reached = false;  // an HTTP reply came back
        std::string failure;   // why not, or why the reply could not be read
        bool answered = false; // the reply is a readable envelope (with the configured key)
        std::string detail;    // e.g. "errno 0"
    };
    std::optional<Service> service; // only with --doctor=HOST:PORT (or a host in the settings panel)
};

std::vector<DoctorCheck> RunDoctorChecks(const DoctorFacts& facts);

// One line a check, "✓ NAME  DETAIL" or "✗ NAME  DETAIL. Fix: FIX" (translated, the marks kept),
// the details lined up in a terminal.
std::string FormatDoctorReport(const std::vector<DoctorCheck>& checks);

bool AllPassed(const std::vector<DoctorCheck>& checks);

// The program the first word of an Exec= line starts: an absolute path made canonical, or a bare
// name looked up in PATH; empty when it cannot be found.
std::string ProgramOfExec(const std::string& firstWord);

} // namespace vx::app
