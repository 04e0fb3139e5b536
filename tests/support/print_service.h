#pragma once
// Starts the sample print service (vxprint-service) for one test: 127.0.0.1, a free port, a fresh
// copy of the sample data in a folder of its own; stops it and removes the folder afterwards.
//
//   vx::test::SamplePrintService service;          // scrambled replies with the demo key
//   service.applyTo(session);                       // m_Host, m_Url, m_asEncry; the process key
//   ... run the program's code, or start the program with "host=" + service.host() ...
//   service.requests().back().body                  // what the service received
//
// A test program that uses it links vx_print_service and depends on the executable:
//   add_dependencies(<test> vxprint-service)
// Template files come from samples/templates/, then from tests/net/data/ (placeholders).
#include "core/session.h"
#include "request_log.h"
#include "sample_service.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vx::test {

struct PrintServiceOptions {
    bool plain = false;                  // replies unscrambled (the session's isencry=false)
    std::string key = service::kDemoKey; // scramble key of the replies
    std::vector<std::string> templateDirs = {VX_SOURCE_DIR "/tests/net/data"};
    std::string samplesDir; // documents/ and templates/; empty: the repository's samples/
    std::string tlsCert, tlsKey; // both set: HTTPS with this certificate and key (PEM files)
};

class SamplePrintService {
  public:
    explicit SamplePrintService(PrintServiceOptions options = {}) : options_(std::move(options)) { start(); }
    ~SamplePrintService() { stop(); }
    SamplePrintService(const SamplePrintService&) = delete;
    SamplePrintService& operator=(const SamplePrintService&) = delete;

    // "127.0.0.1:PORT", the LaunchUrl's "host".
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // The service's data folder (documents/, templates/, templates.ini, requests.log).
    std::string dataDir() const { return root_.path() + "/data"; }
    const std::string& key() const { return options_.key; }
    bool plain() const { return options_.plain; }

    // The request log as written, and parsed: one entry per request, oldest first.
    std::string requestLog() const { return readFile(dataDir() + "/requests.log"); }
    std::vector<service::LoggedRequest> requests() const { return service::ParseRequestLog(requestLog()); }
    void clearRequestLog() const { writeFile(dataDir() + "/requests.log", ""); }

    // Points `session` at this service on a service line ("isa4"): m_Host, m_asIsA4, m_Url,
    // m_asKeyField and m_asEncry; and the process's scramble key. m_Url begins as system.ini's
    // "https" setting says.
    void applyTo(Session& session, const std::string& isa4 = "0") const {
        session.m_Host = host_;
        session.m_asIsA4 = isa4;
        ServiceLine line = ServiceLineFor(isa4);
        session.m_Url = ServiceScheme() + session.m_Host + line.path;
        session.m_asKeyField = line.keyField;
        session.m_asEncry = options_.plain ? "false" : "true";
        UseScrambleKey(options_.key);
    }

    // Everything the service printed (its first line names the port).
    std::string output() const { return readFile(root_.file("service.out")); }

  private:
    void start() {
        const std::string program = VX_BINARY_DIR "/tools/print-service/vxprint-service";
        std::vector<std::string> args = {program, "--port=0", "--bind=127.0.0.1", "--data=" + dataDir(),
                                         "--key=" + options_.key};
        if (options_.plain) args.push_back("--plain");
        if (!options_.samplesDir.empty()) args.push_back("--samples=" + options_.samplesDir);
        if (!options_.tlsCert.empty()) {
            args.push_back("--tls-cert=" + options_.tlsCert);
            args.push_back("--tls-key=" + options_.tlsKey);
        }
        for (const auto& dir : options_.templateDirs)
            args.push_back("--template-dir=" + dir);

        const std::string out = root_.file("service.out");
        // Everything the child needs is built before the fork: it only opens, duplicates and execs.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
            }
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = output();
            const size_t at = text.find("listening on ");
            const size_t eol = at == std::string::npos ? at : text.find('\n', at);
            if (eol != std::string::npos) {
                host_ = text.substr(at + 13, eol - at - 13);
                port_ = std::stoi(host_.substr(host_.rfind(':') + 1));
                return;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("vxprint-service ended at start-up:\n" + text);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop();
        throw std::runtime_error("vxprint-service did not start:\n" + output());
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    PrintServiceOptions options_;
    TempDir root_;
    pid_t pid_ = -1;
    std::string host_;
    int port_ = 0;
};

} // namespace vx::test
