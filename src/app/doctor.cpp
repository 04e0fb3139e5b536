#include "app/doctor.h"

#include "app/url_protocol.h"
#include "platform/convert.h"
#include "platform/url_scheme.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace vx::app {

namespace fs = std::filesystem;

namespace {

DoctorCheck pass(std::string name, std::string detail) {
    return {std::move(name), true, std::move(detail), ""};
}
DoctorCheck fail(std::string name, std::string detail, std::string fix) {
    return {std::move(name), false, std::move(detail), std::move(fix)};
}

const char* const kRegisterFix = "Click Register in the settings panel, or run `vxprint --register`.";

DoctorCheck checkHandler(const DoctorFacts& f) {
    const std::string name = "Link handler";
    const auto& h = f.handler;
    if (!h.xdgMimeFound)
        return fail(name, "xdg-mime is not installed, so browsers cannot hand print links to any program",
                    "Install xdg-utils (sudo apt install xdg-utils).");
    if (h.desktopId.empty())
        return fail(name, std::string("no program is registered for ") + kUrlScheme + ": links",
                    kRegisterFix);
    if (!h.exec)
        return fail(name, "the registered handler " + h.desktopId + " has no desktop entry", kRegisterFix);
    const auto words = platform::splitDesktopExec(*h.exec);
    if (!words || words->empty())
        return fail(name, h.desktopId + " has an unreadable Exec line: " + *h.exec, kRegisterFix);
    const std::string program = ProgramOfExec(words->front());
    if (program != f.programPath)
        return fail(name,
                    h.desktopId + " runs " + (program.empty() ? words->front() : program) +
                        ", not this program (" + f.programPath + ")",
                    kRegisterFix);
    // Written by an older version: without a desktop environment xdg-open cannot run a quoted program.
    if (h.exec->front() == '"' && platform::desktopExecArgument(words->front()).front() != '"')
        return fail(name,
                    h.desktopId + " quotes the program path, which xdg-open cannot run outside a desktop",
                    kRegisterFix);
    return pass(name, h.desktopId + " runs this program");
}

DoctorCheck checkCups(const DoctorFacts& f) {
    if (f.cups.reachable) return pass("Print system", "CUPS answers at " + f.cups.server);
    return fail("Print system", "CUPS cannot be reached at " + f.cups.server,
                "Install and start CUPS (sudo apt install cups; sudo systemctl start cups).");
}

DoctorCheck checkPrinters(const DoctorFacts& f) {
    const std::string name = "Printers";
    const auto& c = f.cups;
    if (!c.reachable)
        return fail(name, "not known while CUPS cannot be reached", "Start CUPS first (see above).");
    if (c.printers.empty())
        return fail(
            name, "no printer is installed",
            "Add a printer in the system's printer settings; until then documents can be previewed or "
            "saved as PDF only.");
    const std::string count =
        std::to_string(c.printers.size()) + (c.printers.size() == 1 ? " printer" : " printers");
    if (c.defaultPrinter.empty())
        return fail(name, count + ", none of them the default",
                    "Choose a default printer in the printer settings (or lpoptions -d NAME).");
    return pass(name, count + ", default " + c.defaultPrinter);
}

DoctorCheck checkFont(const DoctorFacts& f) {
    if (f.font.coversChinese)
        return pass("Chinese font", f.font.family + " covers the reports' Chinese text");
    return fail("Chinese font",
                (f.font.family.empty() ? std::string("no font") : f.font.family) +
                    " has no Chinese characters",
                "Install a Chinese font (sudo apt install fonts-wqy-microhei).");
}

DoctorCheck checkFolder(const DoctorFacts::Folder& folder) {
    std::string name = folder.role;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Even where root can write: what lands there is left behind by the package manager's removal.
    if (!folder.systemPrefix.empty())
        return fail(name, folder.path + " is inside the system folder " + folder.systemPrefix,
                    "Start the program with --data-dir=DIR on a folder outside the system's folders, such as "
                    "one in this user's home.");
    if (folder.writable) return pass(name, folder.path + " is writable");
    return fail(name, folder.path + " is not writable",
                "Give this user write access to it, or start the program with --data-dir=DIR.");
}

DoctorCheck checkKey(const DoctorFacts& f) {
    const std::string name = "Scramble key";
    const std::string fix = "Set secret_char in section [VXPRINT] of " + f.settings.iniFile +
                            " (or VXPRINT_SECRET_CHAR) to the print service's key.";
    if (f.key.source.empty()) return fail(name, "not configured; scrambled replies cannot be read", fix);
    if (f.key.length < 2)
        return fail(name, "set in " + f.key.source + ", but shorter than two characters", fix);
    return pass(name, "set in " + f.key.source);
}

DoctorCheck checkSettings(const DoctorFacts& f) {
    const std::string name = "Settings";
    const auto& s = f.settings;
    if (!s.readable)
        return fail(name, s.iniFile + " cannot be read", "Give this user read access to " + s.iniFile + ".");
    if (!s.exists) return pass(name, "no " + s.iniFile + " yet: the defaults are in use");
    std::vector<std::string> problems;
    for (const auto& [key, value] : s.values) {
        if (key == "showprintview" && value != "true" && value != "false")
            problems.push_back("showprintview=" + value + " (true or false; anything else counts as false)");
        if (key == "timeout") {
            const auto seconds = platform::tryStrToInt(value);
            if (!seconds || *seconds <= 0)
                problems.push_back("timeout=" + value + " (whole seconds above 0; 60 is used instead)");
        }
    }
    if (problems.empty()) return pass(name, s.iniFile + " is valid");
    std::string detail = s.iniFile + ":";
    for (size_t i = 0; i < problems.size(); ++i)
        detail += (i ? "; " : " ") + problems[i];
    return fail(name, detail, "Correct these values in section [VXPRINT].");
}

DoctorCheck checkTrustedHosts(const DoctorFacts& f) {
    const std::string name = "Trusted hosts";
    if (f.trustedHosts.empty())
        return fail(name, "none: the user is asked about every print service, and --batch refuses them",
                    "Add the print service to trusted_hosts in section [VXPRINT] of /etc/vxprint/system.ini "
                    "(or set VXPRINT_TRUSTED_HOSTS).");
    std::string detail;
    for (const auto& host : f.trustedHosts)
        detail += (detail.empty() ? "" : ", ") + host.entry + " (" + host.source + ")";
    return pass(name, detail);
}

void checkService(const DoctorFacts::Service& s, std::vector<DoctorCheck>& checks) {
    if (!s.reached) {
        checks.push_back(fail("Print service", s.host + " cannot be reached: " + s.failure,
                              "Check the address and port, and that the print service is running."));
        return;
    }
    checks.push_back(pass("Print service", s.host + " is reachable"));
    if (s.answered)
        checks.push_back(
            pass("Service replies", s.host + " answers with a readable reply (" + s.detail + ")"));
    else
        checks.push_back(fail("Service replies",
                              s.host + " answers, but the reply cannot be read: " + s.failure,
                              "Check that the scramble key and isencry match the print service's."));
}

} // namespace

std::string ProgramOfExec(const std::string& firstWord) {
    std::error_code ec;
    if (firstWord.find('/') != std::string::npos) {
        fs::path p = fs::weakly_canonical(firstWord, ec);
        return ec ? firstWord : p.string();
    }
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + firstWord;
        if (::access(candidate.c_str(), X_OK) == 0) return fs::weakly_canonical(candidate, ec).string();
    }
    return {};
}

std::vector<DoctorCheck> RunDoctorChecks(const DoctorFacts& facts) {
    std::vector<DoctorCheck> checks{checkHandler(facts), checkCups(facts), checkPrinters(facts),
                                    checkFont(facts)};
    for (const auto& folder : facts.folders)
        checks.push_back(checkFolder(folder));
    checks.push_back(checkKey(facts));
    checks.push_back(checkSettings(facts));
    checks.push_back(checkTrustedHosts(facts));
    if (facts.service) checkService(*facts.service, checks);
    return checks;
}

std::string FormatDoctorReport(const std::vector<DoctorCheck>& checks) {
    size_t width = 0;
    for (const auto& c : checks)
        width = std::max(width, c.name.size());
    std::string out;
    for (const auto& c : checks) {
        out += (c.passed ? "✓ " : "✗ ") + c.name + std::string(width + 2 - c.name.size(), ' ') + c.detail;
        if (!c.passed) out += ". Fix: " + c.fix;
        out += '\n';
    }
    return out;
}

bool AllPassed(const std::vector<DoctorCheck>& checks) {
    for (const auto& c : checks)
        if (!c.passed) return false;
    return true;
}

} // namespace vx::app
