// The self-check: its rules over faked machines, its probes, and `vxprint --doctor` as a process.
#include "app/command_line.h"
#include "app/doctor.h"
#include "app/doctor_probes.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace vx::app;
using namespace vx::test;

namespace {

// A machine on which everything is in order.
DoctorFacts healthyMachine() {
    // Every fact is set so that all nine base checks pass. Each fault case below changes only one
    // part of this machine.
    DoctorFacts f;
    f.programPath = "/opt/vxprint/vxprint";
    // The handler was found through xdg-mime, has a desktop id and has an Exec line that runs
    // programPath unquoted, followed by %u.
    f.handler = {true, "vxprint.desktop", "/opt/vxprint/vxprint %u"};
    // The socket path, whether CUPS answers there, the installed printers, and the default
    // printer, which is one of them.
    f.cups = {"/run/cups/cups.sock", true, {"Office", "Label"}, "Office"};
    f.font = {"WenQuanYi Micro Hei", true};
    // Each folder has its role, its path with a trailing slash, whether it is writable, and an
    // empty system folder, meaning it lies in none.
    f.folders = {{DoctorFacts::FolderRole::DataAndLog, "/home/u/.local/state/vxprint/", true, ""},
                 {DoctorFacts::FolderRole::Templates, "/home/u/.cache/vxprint/temp/", true, ""}};
    // Only where the key was found and its length are given; the key itself never enters the
    // facts.
    f.key = {"system.ini", 32};
    f.settings = {
        "/home/u/.config/vxprint/system.ini", true, true, {{"showprintview", "true"}, {"timeout", "30"}}};
    // Each trusted host comes with the place it came from, and the report lists them in this
    // order.
    f.trustedHosts = {{"print.example.com:8080", "/etc/vxprint/system.ini"},
                      {"10.0.0.5:*", "environment variable VXPRINT_TRUSTED_HOSTS"}};
    return f;
}

// Returns the first line that begins with start. When no newline follows, substr takes the rest of
// the report. A missing line yields a readable placeholder, so a failed EXPECT_EQ shows what was
// looked for.
std::string lineOf(const std::string& report, const std::string& start) {
    for (size_t at = 0; at < report.size();) {
        const size_t eol = report.find('\n', at);
        const std::string line = report.substr(at, eol - at);
        if (line.rfind(start, 0) == 0) return line;
        at = eol == std::string::npos ? report.size() : eol + 1;
    }
    return "(no line starting with " + start + ")";
}

// A TCP socket on 127.0.0.1 bound to a free port; listening when asked. Closed with the object.
struct LoopbackPort {
    // The zeroed address has port 0, so bind lets the kernel choose a free port, and getsockname
    // reads that port back.
    explicit LoopbackPort(bool listening) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Without listen, the port is bound but accepts no connection, which gives a refused
        // connection.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && ::listen(fd, 1) != 0))
            throw std::runtime_error("no loopback port");
        host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    // A temporary LoopbackPort frees its port at the end of the full expression that created it.
    ~LoopbackPort() { ::close(fd); }
    int fd = -1;
    std::string host;
};

// Names are kept in check order, so a comparison with an expected list also checks that order.
std::vector<std::string> failedNames(const std::vector<DoctorCheck>& checks) {
    std::vector<std::string> names;
    for (const auto& c : checks)
        if (!c.passed) names.push_back(c.name);
    return names;
}

} // namespace

TEST(Doctor, AHealthyMachinePassesEveryCheck) {
    // No service is set, so the report has only the nine base lines, each starting with ✓ and with
    // its name padded to one column.
    const auto checks = RunDoctorChecks(healthyMachine());
    EXPECT_TRUE(AllPassed(checks));
    EXPECT_EQ(FormatDoctorReport(checks),
              "✓ Link handler         vxprint.desktop runs this program\n"
              "✓ Print system         CUPS answers at /run/cups/cups.sock\n"
              "✓ Printers             2 printers, default Office\n"
              "✓ Chinese font         WenQuanYi Micro Hei covers the reports' Chinese text\n"
              "✓ Data and log folder  /home/u/.local/state/vxprint/ is writable\n"
              "✓ Template folder      /home/u/.cache/vxprint/temp/ is writable\n"
              "✓ Scramble key         set in system.ini\n"
              "✓ Settings             /home/u/.config/vxprint/system.ini is valid\n"
              "✓ Trusted hosts        print.example.com:8080 (/etc/vxprint/system.ini), 10.0.0.5:* "
              "(environment variable VXPRINT_TRUSTED_HOSTS)\n");
}

TEST(Doctor, EachFaultFailsItsChecksWithTheFix) {
    const struct {
        const char* label;
        std::function<void(DoctorFacts&)> fault;
        std::vector<std::string> failed;
        std::string line; // the first failed check's line, whole
    } cases[] = {
        {"no CUPS",
         [](DoctorFacts& f) {
             // An unreachable CUPS fails Printers too, since no printer list can be had.
             f.cups = {"/run/cups/cups.sock", false, {}, ""};
         },
         {"Print system", "Printers"},
         "✗ Print system         CUPS cannot be reached at /run/cups/cups.sock. Fix: Install and start CUPS "
         "(sudo apt install cups; sudo systemctl start cups)."},
        {"no printer",
         [](DoctorFacts& f) { f.cups.printers.clear(), f.cups.defaultPrinter.clear(); },
         {"Printers"},
         "✗ Printers             no printer is installed. Fix: Add a printer in the system's printer "
         "settings; "
         "until then documents can be previewed or saved as PDF only."},
        {"no default printer",
         [](DoctorFacts& f) { f.cups.defaultPrinter.clear(); },
         {"Printers"},
         "✗ Printers             2 printers, none of them the default. Fix: Choose a default printer in the "
         "printer settings (or lpoptions -d NAME)."},
        {"no CJK font",
         [](DoctorFacts& f) {
             // A font without Chinese characters fails only its own check.
             f.font = {"DejaVu Sans", false};
         },
         {"Chinese font"},
         "✗ Chinese font         DejaVu Sans has no Chinese characters. Fix: Install a Chinese font "
         "(sudo apt install fonts-wqy-microhei)."},
        {"read-only data folder",
         [](DoctorFacts& f) { f.folders[0].writable = false; },
         {"Data and log folder"},
         "✗ Data and log folder  /home/u/.local/state/vxprint/ is not writable. Fix: Give this user write "
         "access "
         "to it, or start the program with --data-dir=DIR."},
        {"data folder inside a system folder, writable as root",
         [](DoctorFacts& f) {
             // Both folders are writable but lie inside a system folder, so both checks fail
             // anyway.
             f.folders = {{DoctorFacts::FolderRole::DataAndLog, "/usr/bin/", true, "/usr"},
                          {DoctorFacts::FolderRole::Templates, "/usr/bin/temp/", true, "/usr"}};
         },
         {"Data and log folder", "Template folder"},
         "✗ Data and log folder  /usr/bin/ is inside the system folder /usr. Fix: Start the program with "
         "--data-dir=DIR on a folder outside the system's folders, such as one in this user's home."},
        {"wrong handler registered",
         [](DoctorFacts& f) {
             // The handler's Exec names another program than programPath, so the report names both
             // programs.
             f.handler = {true, "other-print.desktop", "/usr/bin/other-print %u"};
         },
         {"Link handler"},
         "✗ Link handler         other-print.desktop runs /usr/bin/other-print, not this program "
         "(/opt/vxprint/vxprint). Fix: Click Register in the settings panel, or run `vxprint --register`."},
        {"handler of an older version, quoted",
         [](DoctorFacts& f) { f.handler.exec = "\"/opt/vxprint/vxprint\" %u"; },
         {"Link handler"},
         "✗ Link handler         vxprint.desktop quotes the program path, which xdg-open cannot run outside "
         "a "
         "desktop. Fix: Click Register in the settings panel, or run `vxprint --register`."},
        {"no handler",
         [](DoctorFacts& f) {
             // An empty desktop id with xdg-mime present means nothing is registered for the
             // scheme.
             f.handler = {true, "", std::nullopt};
         },
         {"Link handler"},
         "✗ Link handler         no program is registered for zevidadudodadudadazu: links. Fix: Click "
         "Register "
         "in the settings panel, or run `vxprint --register`."},
        {"handler without entry",
         [](DoctorFacts& f) { f.handler.exec.reset(); },
         {"Link handler"},
         "✗ Link handler         the registered handler vxprint.desktop has no desktop entry. Fix: Click "
         "Register "
         "in the settings panel, or run `vxprint --register`."},
        {"no xdg-utils",
         [](DoctorFacts& f) { f.handler = {}; },
         {"Link handler"},
         "✗ Link handler         xdg-mime is not installed, so browsers cannot hand print links to any "
         "program. "
         "Fix: Install xdg-utils (sudo apt install xdg-utils)."},
        {"no key",
         [](DoctorFacts& f) { f.key = {}; },
         {"Scramble key"},
         "✗ Scramble key         not configured; scrambled replies cannot be read. Fix: Set secret_char in "
         "section "
         "[VXPRINT] of /home/u/.config/vxprint/system.ini (or VXPRINT_SECRET_CHAR) to the print service's "
         "key."},
        {"one-character key",
         [](DoctorFacts& f) {
             // A key of length 1 fails; the message asks for at least two characters.
             f.key = {"VXPRINT_SECRET_CHAR", 1};
         },
         {"Scramble key"},
         "✗ Scramble key         set in VXPRINT_SECRET_CHAR, but shorter than two characters. Fix: Set "
         "secret_char "
         "in section [VXPRINT] of /home/u/.config/vxprint/system.ini (or VXPRINT_SECRET_CHAR) to the print "
         "service's key."},
        {"bad system.ini values",
         [](DoctorFacts& f) {
             // Only lower-case true or false is valid, and timeout must be a whole number above 0.
             // Both bad values are listed in one line, in the order given.
             f.settings.values = {{"showprintview", "TRUE"}, {"timeout", "-5"}};
         },
         {"Settings"},
         "✗ Settings             /home/u/.config/vxprint/system.ini: showprintview=TRUE (true or false; "
         "anything "
         "else counts as false); timeout=-5 (whole seconds above 0; 60 is used instead). Fix: Correct these "
         "values "
         "in section [VXPRINT]."},
        {"unreadable system.ini",
         [](DoctorFacts& f) { f.settings.readable = false; },
         {"Settings"},
         "✗ Settings             /home/u/.config/vxprint/system.ini cannot be read. Fix: Give this user read "
         "access to /home/u/.config/vxprint/system.ini."},
        {"no trusted print service",
         [](DoctorFacts& f) { f.trustedHosts.clear(); },
         {"Trusted hosts"},
         "✗ Trusted hosts        none: the user is asked about every print service, and --batch refuses "
         "them. Fix: Add the print service to trusted_hosts in section [VXPRINT] of /etc/vxprint/system.ini "
         "(or set VXPRINT_TRUSTED_HOSTS)."},
        {"print service down",
         [](DoctorFacts& f) {
             // The fields are: host, whether it is reachable, the error text, whether the reply is
             // readable, and the detail. An unreachable service fails only Print service, since no
             // reply is tried.
             f.service = DoctorFacts::Service{"127.0.0.1:9", false, "Connection refused", false, ""};
         },
         {"Print service"},
         "✗ Print service        127.0.0.1:9 cannot be reached: Connection refused. Fix: Check the address "
         "and "
         "port, and that the print service is running."},
        {"print service with another key",
         [](DoctorFacts& f) {
             // The service is reachable but its reply cannot be read, so only Service replies
             // fails.
             f.service =
                 DoctorFacts::Service{"127.0.0.1:8080", true, "the reply is not well-formed", false, ""};
         },
         {"Service replies"},
         "✗ Service replies      127.0.0.1:8080 answers, but the reply cannot be read: the reply is not "
         "well-formed. Fix: Check that the scramble key and isencry match the print service's."},
    };
    // Each case starts again from the healthy machine, so only its own fault shows. lineOf finds
    // the first failed line by its ✗.
    for (const auto& c : cases) {
        DoctorFacts facts = healthyMachine();
        c.fault(facts);
        const auto checks = RunDoctorChecks(facts);
        EXPECT_FALSE(AllPassed(checks)) << c.label;
        EXPECT_EQ(failedNames(checks), c.failed) << c.label;
        const std::string report = FormatDoctorReport(checks);
        EXPECT_EQ(lineOf(report, "✗"), c.line) << c.label;
    }
}

TEST(Doctor, AnsweringPrintServiceAddsTwoPassingLines) {
    DoctorFacts facts = healthyMachine();
    facts.service = DoctorFacts::Service{"127.0.0.1:8080", true, "", true, "errno 0"};
    const auto checks = RunDoctorChecks(facts);
    EXPECT_TRUE(AllPassed(checks));
    // A service adds two checks after the nine base checks, at indices 9 and 10.
    EXPECT_EQ(checks.size(), 11u);
    EXPECT_EQ(checks[9].detail, "127.0.0.1:8080 is reachable");
    EXPECT_EQ(checks[10].detail, "127.0.0.1:8080 answers with a readable reply (errno 0)");
}

TEST(Doctor, CommandLine) {
    // --doctor without a value checks no service. With a value, the address is stored, and a
    // bracketed IPv6 host with a port is accepted.
    EXPECT_TRUE(ParseCommandLine({"--doctor"}).doctor);
    EXPECT_FALSE(ParseCommandLine({"--doctor"}).doctorService);
    const auto withHost = ParseCommandLine({"--doctor=erp.example:8080"});
    EXPECT_TRUE(withHost.doctor);
    EXPECT_EQ(withHost.doctorService, "erp.example:8080");
    EXPECT_EQ(ParseCommandLine({"--doctor=[::1]:8080"}).error, "");
    // An empty value, a path, user information, a query, or a missing host name is each refused.
    for (const char* bad : {"--doctor=", "--doctor=a/b", "--doctor=u@h:1", "--doctor=h:1?x", "--doctor=:80"})
        EXPECT_NE(ParseCommandLine({bad}).error, "") << bad;
}

TEST(DoctorProbes, ConnectAndWriteProbes) {
    // A listening socket on 127.0.0.1 is reachable; a socket path that is not there is not.
    EXPECT_TRUE(CanConnect(LoopbackPort(true).host, 2000));
    TempDir dir;
    EXPECT_FALSE(CanConnect(dir.file("cups.sock"), 2000));
    EXPECT_FALSE(CanConnect("", 2000));

    // FolderWritable creates missing parent folders and leaves the new folder empty.
    EXPECT_TRUE(FolderWritable(dir.file("new/sub")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("new/sub"))); // the probe file is removed again
    EXPECT_FALSE(FolderWritable("/proc/vxprint-doctor"));        // even root cannot write there
}

TEST(DoctorProbes, ProgramOfExec) {
    // The ".." segment is resolved, giving the canonical path.
    EXPECT_EQ(ProgramOfExec("/opt/vxprint/../vxprint/vxprint"), "/opt/vxprint/vxprint");
    TempDir dir;
    writeFile(dir.file("tool"), "#!/bin/sh\n");
    // The file must be executable to be found along PATH.
    std::filesystem::permissions(dir.file("tool"), std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH");
    // The nonexistent first entry must be skipped. EXPECT failures do not stop the test, so PATH
    // is always restored below.
    setenv("PATH", ("/nonexistent:" + dir.path()).c_str(), 1);
    EXPECT_EQ(ProgramOfExec("tool"), std::filesystem::canonical(dir.file("tool")).string());
    EXPECT_EQ(ProgramOfExec("no-such-program-vxprint"), "");
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(DoctorProbes, LinkHandlerAsXdgMimeAnswers) {
    // Without xdg-mime there is nothing to probe, so the test is skipped rather than failed.
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdg-mime is not installed (xdg-utils)";
    qtApp();
    TempDir home;
    const struct {
        const char* name;
        std::string value;
    } env[] = {{"HOME", home.path()},
               {"XDG_DATA_HOME", home.file("share")},
               {"XDG_CONFIG_HOME", home.file("config")},
               {"XDG_DATA_DIRS", home.file("system")}};
    // Each variable's old value, or its absence, is saved so that it can be restored exactly.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& e : env) {
        const char* old = std::getenv(e.name);
        saved.emplace_back(e.name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(e.name, e.value.c_str(), 1);
    }
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::optional<std::string> savedDesktop =
        desktop ? std::optional<std::string>(desktop) : std::nullopt;
    // Unset so that the lookup does not depend on the desktop the tests run under.
    unsetenv("XDG_CURRENT_DESKTOP");

    // With the empty temporary home, nothing is registered for the scheme yet.
    EXPECT_EQ(ProbeLinkHandler().desktopId, "");
    // Another program registered for the scheme.
    std::filesystem::create_directories(home.file("share/applications"));
    std::filesystem::create_directories(home.file("config"));
    // The desktop entry declares the scheme, and mimeapps.list makes it the default. The probe
    // must report that entry's id and its Exec line as written.
    writeFile(home.file("share/applications/other-print.desktop"),
              "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other-print %u\n"
              "MimeType=x-scheme-handler/zevidadudodadudadazu;\n");
    writeFile(home.file("config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/zevidadudodadudadazu=other-print.desktop\n");
    const auto handler = ProbeLinkHandler();
    EXPECT_TRUE(handler.xdgMimeFound);
    EXPECT_EQ(handler.desktopId, "other-print.desktop");
    EXPECT_EQ(handler.exec, "/usr/bin/other-print %u");

    // Variables that were set get their old values back; variables that were absent are removed
    // again.
    for (const auto& [name, value] : saved)
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    if (savedDesktop) setenv("XDG_CURRENT_DESKTOP", savedDesktop->c_str(), 1);
}

namespace {
ProcessResult doctor(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv{VXPRINT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, env);
}

// The report with the name column's padding squeezed to one blank.
std::string compact(const std::string& report) {
    // Runs of blanks shrink to one, so "✓ Print system" followed by many blanks and then "CUPS"
    // becomes "✓ Print system CUPS", and expectations need not know the column width.
    std::string out;
    for (char c : report)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

// The exit status says whether any line failed.
void expectStatusMatchesLines(const ProcessResult& r) {
    // Status 1 is expected exactly when some line shows ✗, and 0 otherwise.
    const bool anyFailed = r.out.find("✗") != std::string::npos;
    EXPECT_EQ(r.exitCode, anyFailed ? 1 : 0) << r.out << r.err;
}
} // namespace

TEST(DoctorCommand, ChecksTheSamplePrintServiceOnLoopback) {
    SamplePrintService service;
    TempDir data, other;
    // CUPS_SERVER names a socket that does not exist, so Print system fails on any machine. The
    // key matches the service's key.
    const std::vector<std::string> env{"VXPRINT_SECRET_CHAR=" + service.key(),
                                       "CUPS_SERVER=" + other.file("none.sock")};
    auto r = doctor({"--doctor=" + service.host(), "--data-dir=" + data.path()}, env);
    expectStatusMatchesLines(r);
    EXPECT_NE(compact(r.out).find("✓ Print service"), std::string::npos) << r.out;
    EXPECT_NE(compact(r.out).find("✓ Service replies " + service.host() + " answers with a readable reply"),
              std::string::npos)
        << r.out;
    EXPECT_NE(compact(r.out).find("✓ Scramble key set in VXPRINT_SECRET_CHAR"), std::string::npos) << r.out;
    // The key must not appear anywhere in the report text.
    EXPECT_EQ(r.out.find(service.key()), std::string::npos); // the key itself is never shown
    EXPECT_NE(compact(r.out).find("✗ Print system CUPS cannot be reached at " + other.file("none.sock")),
              std::string::npos)
        << r.out;
    // The whole check sends exactly one request to the service.
    EXPECT_EQ(service.requests().size(), 1u);

    // Another key: the service answers, but its reply cannot be read.
    r = doctor({"--doctor=" + service.host(), "--data-dir=" + data.path()},
               {"VXPRINT_SECRET_CHAR=0123456789ABCDEF", "CUPS_SERVER=" + other.file("none.sock")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        compact(r.out).find("✗ Service replies " + service.host() + " answers, but the reply cannot be read"),
        std::string::npos)
        << r.out;
}

TEST(DoctorCommand, DataFolderInsideASystemFolder) {
    // Under a file, so that nothing can be created there, not even by root.
    TempDir other;
    const auto r =
        doctor({"--doctor", "--data-dir=/etc/passwd/vxprint"}, {"CUPS_SERVER=" + other.file("none.sock")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(compact(r.out).find("✗ Data and log folder /etc/passwd/vxprint/ is inside the system folder "
                                  "/etc. Fix: Start the program with --data-dir=DIR"),
              std::string::npos)
        << r.out;
}

TEST(DoctorCommand, UnreachableServiceReadOnlyFolderAndBadAddress) {
    // A port on 127.0.0.1 that nothing listens on any more.
    const std::string closed = LoopbackPort(false).host;

    auto r = doctor({"--doctor=" + closed, "--data-dir=/proc/vxprint-doctor"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(compact(r.out).find("✗ Print service " + closed + " cannot be reached: "), std::string::npos)
        << r.out;
    // When the service cannot be reached, no reply is tried, and the report has no Service replies
    // line at all.
    EXPECT_EQ(r.out.find("Service replies"), std::string::npos);
    EXPECT_NE(compact(r.out).find("✗ Data and log folder /proc/vxprint-doctor/ is not writable. Fix: "),
              std::string::npos)
        << r.out;

    // An address that is no HOST:PORT is refused before anything is looked up.
    r = doctor({"--doctor=evil.example/x?"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--doctor needs HOST:PORT"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}
