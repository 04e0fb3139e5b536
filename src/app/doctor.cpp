/*
 * Turns gathered DoctorFacts into pass/fail checks, each with a translated name, a detail and, on
 * failure, a fix. RunDoctorChecks runs the checks in a fixed order, and FormatDoctorReport aligns
 * them into terminal lines. The check functions only read the facts. ProgramOfExec resolves an
 * Exec line's program to a path, which the handler check compares with this program's path.
 * AllPassed decides the exit status. The Doctor class only gives the texts their translation
 * context.
 */
#include "app/doctor.h"

#include "app/url_protocol.h"
#include "platform/convert.h"
#include "platform/url_scheme.h"
#include "platform/utf8.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace vx::app {

namespace fs = std::filesystem;

namespace {

// The self-check's texts are one context of the translation.
class Doctor {
    Q_DECLARE_TR_FUNCTIONS(Doctor)
};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A passing check has an empty fix.
DoctorCheck pass(const QString& name, const QString& detail) {
    return {name.toStdString(), true, detail.toStdString(), ""};
}
DoctorCheck fail(const QString& name, const QString& detail, const QString& fix) {
    return {name.toStdString(), false, detail.toStdString(), fix.toStdString()};
}

QString registerFix() {
    return Doctor::tr("Click Register in the settings panel, or run `vxprint --register`.");
}

// The check stops at the first failure in this order: xdg-mime missing, no handler registered, no
// desktop entry, an unreadable Exec line, a different program. The last failure is a quoted
// program path that desktopExecArgument would not quote again.
DoctorCheck checkHandler(const DoctorFacts& f) {
    const QString name = Doctor::tr("Link handler");
    const auto& h = f.handler;
    if (!h.xdgMimeFound)
        return fail(
            name, Doctor::tr("xdg-mime is not installed, so browsers cannot hand print links to any program"),
            Doctor::tr("Install xdg-utils (sudo apt install xdg-utils)."));
    if (h.desktopId.empty())
        return fail(name, Doctor::tr("no program is registered for %1: links").arg(QLatin1String(kUrlScheme)),
                    registerFix());
    const QString id = q(h.desktopId);
    if (!h.exec)
        return fail(name, Doctor::tr("the registered handler %1 has no desktop entry").arg(id),
                    registerFix());
    const auto words = platform::splitDesktopExec(*h.exec);
    if (!words || words->empty())
        return fail(name, Doctor::tr("%1 has an unreadable Exec line: %2").arg(id, q(*h.exec)),
                    registerFix());
    // The resolved program is compared with programPath as a string. An empty result means no
    // executable was found on PATH, and the message then shows the raw first word.
    const std::string program = ProgramOfExec(words->front());
    if (program != f.programPath)
        return fail(name,
                    Doctor::tr("%1 runs %2, not this program (%3)")
                        .arg(id, q(program.empty() ? words->front() : program), q(f.programPath)),
                    registerFix());
    // Written by an older version: without a desktop environment xdg-open cannot run a quoted program.
    if (h.exec->front() == '"' && platform::desktopExecArgument(words->front()).front() != '"')
        return fail(
            name,
            Doctor::tr("%1 quotes the program path, which xdg-open cannot run outside a desktop").arg(id),
            registerFix());
    return pass(name, Doctor::tr("%1 runs this program").arg(id));
}

DoctorCheck checkCups(const DoctorFacts& f) {
    const QString name = Doctor::tr("Print system");
    if (f.cups.reachable) return pass(name, Doctor::tr("CUPS answers at %1").arg(q(f.cups.server)));
    return fail(name, Doctor::tr("CUPS cannot be reached at %1").arg(q(f.cups.server)),
                Doctor::tr("Install and start CUPS (sudo apt install cups; sudo systemctl start cups)."));
}

DoctorCheck checkPrinters(const DoctorFacts& f) {
    const QString name = Doctor::tr("Printers");
    const auto& c = f.cups;
    // Printers cannot be judged while CUPS is unreachable, so this check fails too and points at
    // the CUPS check.
    if (!c.reachable)
        return fail(name, Doctor::tr("not known while CUPS cannot be reached"),
                    Doctor::tr("Start CUPS first (see above)."));
    if (c.printers.empty())
        return fail(name, Doctor::tr("no printer is installed"),
                    Doctor::tr("Add a printer in the system's printer settings; until then documents can be "
                               "previewed or saved as PDF only."));
    // One printer gives "1 printer"; three give "3 printers".
    const QString count = c.printers.size() == 1
                              ? Doctor::tr("1 printer")
                              : Doctor::tr("%1 printers").arg(static_cast<qulonglong>(c.printers.size()));
    // Installed printers are not enough: the check also requires a default printer.
    if (c.defaultPrinter.empty())
        return fail(name, Doctor::tr("%1, none of them the default").arg(count),
                    Doctor::tr("Choose a default printer in the printer settings (or lpoptions -d NAME)."));
    return pass(name, Doctor::tr("%1, default %2").arg(count, q(c.defaultPrinter)));
}

DoctorCheck checkFont(const DoctorFacts& f) {
    const QString name = Doctor::tr("Chinese font");
    // An empty family means no font was found at all, and the detail says so.
    if (f.font.coversChinese)
        return pass(name, Doctor::tr("%1 covers the reports' Chinese text").arg(q(f.font.family)));
    return fail(name,
                f.font.family.empty() ? Doctor::tr("no font has Chinese characters")
                                      : Doctor::tr("%1 has no Chinese characters").arg(q(f.font.family)),
                Doctor::tr("Install a Chinese font (sudo apt install fonts-wqy-microhei)."));
}

// Templates, and any value outside the listed cases, fall through to "Template folder".
QString folderName(DoctorFacts::FolderRole role) {
    switch (role) {
    case DoctorFacts::FolderRole::Data:
        return Doctor::tr("Data folder");
    case DoctorFacts::FolderRole::Log:
        return Doctor::tr("Log folder");
    case DoctorFacts::FolderRole::DataAndLog:
        return Doctor::tr("Data and log folder");
    case DoctorFacts::FolderRole::Templates:
        break;
    }
    return Doctor::tr("Template folder");
}

DoctorCheck checkFolder(const DoctorFacts::Folder& folder) {
    const QString name = folderName(folder.role);
    const QString path = q(folder.path);
    // Even where root can write: what lands there is left behind by the package manager's removal.
    if (!folder.systemPrefix.empty())
        return fail(name, Doctor::tr("%1 is inside the system folder %2").arg(path, q(folder.systemPrefix)),
                    Doctor::tr("Start the program with --data-dir=DIR on a folder outside the system's "
                               "folders, such as one in this user's home."));
    // A folder under a system prefix has already failed above, even when it is writable.
    if (folder.writable) return pass(name, Doctor::tr("%1 is writable").arg(path));
    return fail(name, Doctor::tr("%1 is not writable").arg(path),
                Doctor::tr("Give this user write access to it, or start the program with --data-dir=DIR."));
}

DoctorCheck checkKey(const DoctorFacts& f) {
    const QString name = Doctor::tr("Scramble key");
    const QString fix =
        Doctor::tr("Set secret_char in section [VXPRINT] of %1 (or VXPRINT_SECRET_CHAR) to the "
                   "print service's key.")
            .arg(q(f.settings.iniFile));
    // An empty source means the key is set nowhere. A key of length 1 fails the next test; length
    // 2 passes.
    if (f.key.source.empty())
        return fail(name, Doctor::tr("not configured; scrambled replies cannot be read"), fix);
    if (f.key.length < 2)
        return fail(name, Doctor::tr("set in %1, but shorter than two characters").arg(q(f.key.source)), fix);
    return pass(name, Doctor::tr("set in %1").arg(q(f.key.source)));
}

DoctorCheck checkSettings(const DoctorFacts& f) {
    const QString name = Doctor::tr("Settings");
    const auto& s = f.settings;
    const QString ini = q(s.iniFile);
    if (!s.readable)
        return fail(name, Doctor::tr("%1 cannot be read").arg(ini),
                    Doctor::tr("Give this user read access to %1.").arg(ini));
    // A settings file that does not exist passes, since the defaults apply.
    if (!s.exists) return pass(name, Doctor::tr("no %1 yet: the defaults are in use").arg(ini));
    QStringList problems;
    // Only showprintview and timeout are judged; other keys are not checked. "True" is flagged
    // because only "true" and "false" count. "0", "-5" and "abc" are flagged as timeouts.
    for (const auto& [key, value] : s.values) {
        if (key == "showprintview" && value != "true" && value != "false")
            problems << Doctor::tr("showprintview=%1 (true or false; anything else counts as false)")
                            .arg(q(value));
        if (key == "timeout") {
            const auto seconds = platform::tryStrToInt(value);
            if (!seconds || *seconds <= 0)
                problems
                    << Doctor::tr("timeout=%1 (whole seconds above 0; 60 is used instead)").arg(q(value));
        }
    }
    if (problems.empty()) return pass(name, Doctor::tr("%1 is valid").arg(ini));
    // All problems share one detail, joined by "; ".
    return fail(name, ini + QStringLiteral(": ") + problems.join(QStringLiteral("; ")),
                Doctor::tr("Correct these values in section [VXPRINT]."));
}

DoctorCheck checkTrustedHosts(const DoctorFacts& f) {
    const QString name = Doctor::tr("Trusted hosts");
    if (f.trustedHosts.empty())
        return fail(name,
                    Doctor::tr("none: the user is asked about every print service, and --batch refuses them"),
                    Doctor::tr("Add the print service to trusted_hosts in section [VXPRINT] of "
                               "/etc/vxprint/system.ini (or set VXPRINT_TRUSTED_HOSTS)."));
    QStringList hosts;
    // Each host is shown with where it came from, as "entry (source)".
    for (const auto& host : f.trustedHosts)
        hosts << QStringLiteral("%1 (%2)").arg(q(host.entry), q(host.source));
    return pass(name, hosts.join(QStringLiteral(", ")));
}

// Adds one check when the service cannot be reached. When it can, two checks are added:
// reachability, and whether its reply could be read.
void checkService(const DoctorFacts::Service& s, std::vector<DoctorCheck>& checks) {
    const QString host = q(s.host);
    if (!s.reached) {
        checks.push_back(
            fail(Doctor::tr("Print service"), Doctor::tr("%1 cannot be reached: %2").arg(host, q(s.failure)),
                 Doctor::tr("Check the address and port, and that the print service is running.")));
        return;
    }
    checks.push_back(pass(Doctor::tr("Print service"), Doctor::tr("%1 is reachable").arg(host)));
    if (s.answered)
        checks.push_back(pass(Doctor::tr("Service replies"),
                              Doctor::tr("%1 answers with a readable reply (%2)").arg(host, q(s.detail))));
    else
        checks.push_back(
            fail(Doctor::tr("Service replies"),
                 Doctor::tr("%1 answers, but the reply cannot be read: %2").arg(host, q(s.failure)),
                 Doctor::tr("Check that the scramble key and isencry match the print service's.")));
}

// The columns a terminal gives the text: two for East Asian wide characters, one for the others.
size_t columnsOf(const std::string& text) {
    size_t columns = 0;
    for (size_t i = 0; i < text.size();) {
        // Decodes one UTF-8 character at a time and advances by its byte length. "打印" counts 4
        // columns, "Printers" 8.
        const platform::Utf8Char c = platform::decodeUtf8At(text, i);
        const char32_t cp = c.cp;
        const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                          (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                          (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                          (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
        columns += wide ? 2 : 1;
        i += c.length;
    }
    return columns;
}

} // namespace

// A word containing '/' is canonicalised, which resolves symlinks, "." and ".."; the word comes
// back unchanged if that fails. Otherwise PATH, or a default list when PATH is unset, is searched
// in order. An empty entry means the current folder. With PATH "/opt/x:/usr/bin", "vxprint" tries
// /opt/x/vxprint, then /usr/bin/vxprint. The first executable found wins; none gives "".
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
    // The order is fixed: handler, CUPS, printers, font, one check per folder, key, settings,
    // trusted hosts. The service checks come last, only when facts.service is set.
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
    // The width is the widest name in terminal columns, and each name is padded to width+2, so
    // every detail starts in one column. With "Printers" (8) and "Chinese font" (12), width is 12
    // and "Printers" gets 6 spaces.
    size_t width = 0;
    for (const auto& c : checks)
        width = std::max(width, columnsOf(c.name));
    std::string out;
    for (const auto& c : checks) {
        out += (c.passed ? "✓ " : "✗ ") + c.name + std::string(width + 2 - columnsOf(c.name), ' ');
        // A failed line appends its fix after the detail.
        out += c.passed ? c.detail : Doctor::tr("%1. Fix: %2").arg(q(c.detail), q(c.fix)).toStdString();
        out += '\n';
    }
    return out;
}

// An empty list counts as all passed.
bool AllPassed(const std::vector<DoctorCheck>& checks) {
    for (const auto& c : checks)
        if (!c.passed) return false;
    return true;
}

} // namespace vx::app
