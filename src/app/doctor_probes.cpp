/*
 * Gathers the facts the self-check reads by looking at the real machine: the program's path, the
 * link handler, CUPS, the report font, the data folders, the key, the settings file, the trusted
 * hosts and optionally the print service. GatherDoctorFacts runs each probe in turn and fills one
 * DoctorFacts, and RunDoctorCommand passes that to RunDoctorChecks and prints the report. Waits
 * are bounded: each CUPS connection attempt by kCupsConnectMs, and xdg-mime by 5 s to start and 5
 * s to finish. The folder probes share the paths from dataPaths(), and the key and CUPS probes
 * read the process environment first.
 */
#include "app/doctor_probes.h"

#include "app/url_protocol.h"
#include "core/data_folder.h"
#include "core/ini_values.h"
#include "core/session.h"
#include "core/trusted_hosts.h"
#include "net/protocol.h"
#include "platform/ini_file.h"
#include "platform/url_scheme.h"
#include "report/output/qt_measurer.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPrinterInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vx::app {

namespace fs = std::filesystem;

namespace {

// Exists only to give tr() a translation context for the print-service failure texts below.
class Doctor {
    Q_DECLARE_TR_FUNCTIONS(Doctor)
};

// Applies to each address tried, so a host that resolves to two addresses can take up to 4 s.
constexpr int kCupsConnectMs = 2000;

// Returns the value of the first line that starts exactly with "ServerName ": "ServerName
// print:631" gives "print:631". It returns empty when the file is missing or unreadable, or when
// no line matches.
std::string serverNameIn(const std::string& clientConf) {
    std::error_code ec;
    if (!fs::exists(clientConf, ec)) return {};
    auto text = platform::IniFile::load(clientConf);
    if (!text) return {};
    // client.conf is "Directive value" lines without sections.
    std::istringstream lines(text->text());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ServerName ", 0) == 0) return line.substr(11);
    }
    return {};
}

// A non-blocking connect signals completion as writability, and a refused connect wakes poll too,
// so SO_ERROR decides whether it really connected. Any poll result other than 1 means a timeout or
// an error.
bool waitConnected(int fd, int timeoutMs) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    int error = 0;
    socklen_t len = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

// The socket only tests reachability and is closed either way. Being non-blocking, connect cannot
// wait longer than timeoutMs.
bool connectTo(const sockaddr* address, socklen_t length, int timeoutMs) {
    const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, address, length) == 0 || (errno == EINPROGRESS && waitConnected(fd, timeoutMs));
    ::close(fd);
    return ok;
}

// Empty when /proc/self/exe cannot be read.
std::string canonicalProgram() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// Chinese coverage counts only when the family is among the installed ones.
DoctorFacts::Font probeReportFont() {
    const QString family = report::resolvedFamily("");
    const bool installed = QFontDatabase::families().contains(family);
    const bool chinese =
        installed && QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
    return {family.toStdString(), chinese};
}

// When the server cannot be reached, the printer list and the default stay empty.
DoctorFacts::Cups probeCups() {
    DoctorFacts::Cups cups;
    cups.server = CupsServer();
    cups.reachable = CanConnect(cups.server, kCupsConnectMs);
    if (!cups.reachable) return cups;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        cups.printers.push_back(name.toStdString());
    cups.defaultPrinter = QPrinterInfo::defaultPrinterName().toStdString();
    return cups;
}

// Reports only where the key comes from and its length, never the key itself. The variable wins
// over system.ini, and an empty variable counts as unset.
DoctorFacts::Key probeKey() {
    if (const char* env = std::getenv("VXPRINT_SECRET_CHAR"); env && *env)
        return {"VXPRINT_SECRET_CHAR", std::string(env).size()};
    const std::string fromIni = ReadIniString("VXPRINT", "secret_char", "");
    if (fromIni.empty()) return {};
    return {"system.ini", fromIni.size()};
}

// readable starts true, so a missing file reads as exists=false, readable=true. An existing file
// is readable only when it both loads and passes access(R_OK).
DoctorFacts::Settings probeSettings() {
    DoctorFacts::Settings s;
    s.iniFile = dataPaths().iniFile;
    std::error_code ec;
    s.exists = fs::exists(s.iniFile, ec);
    if (!s.exists) return s;
    auto ini = platform::IniFile::load(s.iniFile);
    s.readable = ini.has_value() && ::access(s.iniFile.c_str(), R_OK) == 0;
    if (!ini) return s;
    for (const char* key : {"showprintview", "timeout"})
        if (auto value = ini->value("VXPRINT", key)) s.values.emplace_back(key, *value);
    return s;
}

// The system prefix is judged on the resolved path, so a symlink into a system folder is caught;
// if resolving fails, the path is used as given.
DoctorFacts::Folder probeFolder(DoctorFacts::FolderRole role, const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    return {role, path, FolderWritable(path), SystemPrefixOf(ec ? path : real.string())};
}

// "/home/u/vx/vxprint.log" gives "/home/u/vx/", with the trailing slash kept for the comparison
// with paths.base.
std::string folderOf(const std::string& file) {
    return fs::path(file).parent_path().string() + "/";
}

} // namespace

// If xdg-mime cannot start, xdgMimeFound stays false. If it runs past 5 s, it is killed and
// desktopId stays empty. Exec is looked up only when an id came back.
DoctorFacts::Handler ProbeLinkHandler() {
    DoctorFacts::Handler h;
    QProcess xdgMime;
    xdgMime.start(QStringLiteral("xdg-mime"),
                  {QStringLiteral("query"), QStringLiteral("default"),
                   QStringLiteral("x-scheme-handler/") + QString::fromLatin1(kUrlScheme)});
    if (!xdgMime.waitForStarted(5000)) return h;
    h.xdgMimeFound = true;
    if (!xdgMime.waitForFinished(5000)) {
        xdgMime.kill();
        xdgMime.waitForFinished(1000);
        return h;
    }
    h.desktopId = QString::fromUtf8(xdgMime.readAllStandardOutput()).trimmed().toStdString();
    if (!h.desktopId.empty())
        h.exec = platform::desktopEntryExec(h.desktopId, platform::desktopEntryFolders());
    return h;
}

// The order is: CUPS_SERVER, ~/.cups/client.conf, /etc/cups/client.conf, then the local socket if
// it exists, else localhost:631.
std::string CupsServer() {
    if (const char* env = std::getenv("CUPS_SERVER"); env && *env) return env;
    if (const char* home = std::getenv("HOME"); home && *home) {
        if (std::string name = serverNameIn(std::string(home) + "/.cups/client.conf"); !name.empty())
            return name;
    }
    if (std::string name = serverNameIn("/etc/cups/client.conf"); !name.empty()) return name;
    std::error_code ec;
    if (fs::exists("/run/cups/cups.sock", ec)) return "/run/cups/cups.sock";
    return "localhost:631";
}

// A leading '/' means a Unix socket. The path must be shorter than sun_path so that the zeroed
// address keeps a terminating NUL.
bool CanConnect(const std::string& server, int timeoutMs) {
    if (server.empty()) return false;
    if (server.front() == '/') {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (server.size() >= sizeof address.sun_path) return false;
        server.copy(address.sun_path, server.size());
        return connectTo(reinterpret_cast<const sockaddr*>(&address), sizeof address, timeoutMs);
    }
    // host, host:port, [v6 address] or [v6 address]:port
    std::string host = server, port = "631";
    // "[::1]:8631" gives host "::1" and port "8631". "cups:632" splits at its one colon. A bare
    // "::1" has several colons, so it stays whole as the host, with port 631.
    if (server.front() == '[') {
        const size_t close = server.find(']');
        if (close == std::string::npos) return false;
        host = server.substr(1, close - 1);
        // When nothing follows ']', the compare is against an empty tail and fails, so the port
        // stays 631.
        if (server.compare(close + 1, 1, ":") == 0) port = server.substr(close + 2);
    } else if (const size_t colon = server.find(':');
               colon != std::string::npos && colon == server.rfind(':')) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    // Each resolved address is tried in turn until one connects.
    for (addrinfo* a = found; a && !ok; a = a->ai_next)
        ok = connectTo(a->ai_addr, a->ai_addrlen, timeoutMs);
    ::freeaddrinfo(found);
    return ok;
}

// The folder is created as a side effect, and any failure there is ignored because mkstemp then
// fails. The answer is true only when a uniquely named file could be created; that file is removed
// again.
bool FolderWritable(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string probe = (fs::path(folder) / ".vxprint-write-test-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Sends the GetTplList request the session would send, to the service line for its A4 setting.
DoctorFacts::Service ProbePrintService(const std::string& host, const Session& session) {
    DoctorFacts::Service s;
    s.host = host;
    TVXHttp http;
    if (!http.Init(host, session.m_asIsA4)) {
        s.failure = Doctor::tr("the HTTP client cannot be set up for this address").toStdString();
        return s;
    }
    ActionRequest request = GetTplListRequest(session);
    request.url = ActionUrl("http://" + host + ServiceLineFor(session.m_asIsA4).path, "GetTplList");
    std::string reply = SendRequest(http, request);
    // A reply starting with kFailurePrefix means no HTTP reply came back, so reached stays false.
    if (reply.rfind(kFailurePrefix, 0) == 0) {
        s.failure = reply.substr(std::string(kFailurePrefix).size());
        return s;
    }
    s.reached = true;
    if (reply.empty()) {
        s.failure = Doctor::tr("the reply is empty").toStdString();
        return s;
    }
    // answered is set only when the envelope decodes with the configured key. A ReplyError leaves
    // reached true with its reason as the failure.
    try {
        pugi::xml_document doc;
        const ResponseEnvelope envelope = LoadEnvelope(doc, DecodeResponse(session, std::move(reply)));
        s.answered = true;
        s.detail = "errno " + std::to_string(envelope.errnum);
    } catch (const ReplyError& e) {
        s.failure = e.what();
    }
    return s;
}

// Probes with a default Session, as the session has no LaunchUrl here.
int RunDoctorCommand(const std::optional<std::string>& serviceHost) {
    const auto checks = RunDoctorChecks(GatherDoctorFacts(serviceHost));
    const std::string report = FormatDoctorReport(checks);
    std::fputs(report.c_str(), stdout);
    return AllPassed(checks) ? 0 : 1;
}

DoctorFacts GatherDoctorFacts(const std::optional<std::string>& serviceHost, const Session& session) {
    DoctorFacts f;
    f.programPath = canonicalProgram();
    f.handler = ProbeLinkHandler();
    f.cups = probeCups();
    f.font = probeReportFont();
    const DataPaths& paths = dataPaths();
    const std::string logFolder = folderOf(paths.logFile);
    // When the log lies in the base folder, one DataAndLog entry stands for both; otherwise each
    // folder is probed separately.
    if (logFolder == paths.base) {
        f.folders.push_back(probeFolder(DoctorFacts::FolderRole::DataAndLog, paths.base));
    } else {
        f.folders.push_back(probeFolder(DoctorFacts::FolderRole::Data, paths.base));
        f.folders.push_back(probeFolder(DoctorFacts::FolderRole::Log, logFolder));
    }
    f.folders.push_back(probeFolder(DoctorFacts::FolderRole::Templates, paths.tempDir));
    f.key = probeKey();
    f.settings = probeSettings();
    for (const TrustedHost& host : ReadTrustedHosts())
        f.trustedHosts.push_back({host.entry, TrustSourceName(host.source)});
    if (serviceHost) f.service = ProbePrintService(*serviceHost, session);
    return f;
}

} // namespace vx::app
