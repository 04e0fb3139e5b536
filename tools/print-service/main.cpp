// vxprint-service: the sample print service for the demo and the integration tests.
#include "data_folder.h"
#include "sample_service.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

using namespace vx::service;
namespace fs = std::filesystem;

// Printed by --help; the option parsing below must be kept in step with it.
constexpr const char* kUsage = R"(Usage: vxprint-service [OPTIONS]
The sample print service: answers the print program's requests from a data folder.

  --port=N            port to listen on (default 8080; 0 = any free port)
  --bind=ADDRESS      address to listen on (default 127.0.0.1)
  --data=DIR          data folder; filled from the samples when it holds no templates.ini
                      (default: a new folder under the temporary directory)
  --samples=DIR       sample folder with documents/ and templates/ (default: the repository's)
  --template-dir=DIR  a further folder searched for template files (may be repeated)
  --key=KEY           scramble key of the replies (default: $VXPRINT_SECRET_CHAR, else the demo key)
  --plain             send replies unscrambled (for clients started with isencry=false)
  --tls-cert=FILE     serve HTTPS with this PEM certificate (chain); needs --tls-key
  --tls-key=FILE      the certificate's PEM private key
  --help              this text

The first line on standard output is "listening on ADDRESS:PORT"; then one line per request.
)";

// Holds the usage text's defaults until an option replaces them; a repeated option overrides
// earlier values, except --template-dir, which appends.
struct Options {
    std::string bind = "127.0.0.1";
    int port = 8080;
    fs::path data;
    fs::path samples = VX_SAMPLES_DIR;
    std::vector<fs::path> templateDirs;
    std::string key;
    bool plain = false;
    std::string tlsCert, tlsKey;
};

// Matches only the "name=" form and takes everything after that prefix: "--port=8080" gives
// "8080", while "--port" or "--portx=1" do not match and end as unknown options.
bool takeValue(const std::string& arg, const char* name, std::string& value) {
    const std::string prefix = std::string(name) + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    value = arg.substr(prefix.size());
    return true;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "vxprint-service: %s\n", message.c_str());
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--plain") {
            o.plain = true;
        } else if (takeValue(arg, "--port", value)) {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            // A nonzero *end, as for "80x", means text was left after the number, so the value is
            // refused, as are an empty value and numbers outside 0..65535.
            if (value.empty() || *end || port < 0 || port > 65535) fail("bad port: " + value);
            o.port = static_cast<int>(port);
        } else if (takeValue(arg, "--bind", value)) {
            o.bind = value;
        } else if (takeValue(arg, "--data", value)) {
            o.data = value;
        } else if (takeValue(arg, "--samples", value)) {
            o.samples = value;
        } else if (takeValue(arg, "--template-dir", value)) {
            o.templateDirs.emplace_back(value);
        } else if (takeValue(arg, "--tls-cert", value)) {
            o.tlsCert = value;
        } else if (takeValue(arg, "--tls-key", value)) {
            o.tlsKey = value;
        } else if (takeValue(arg, "--key", value)) {
            o.key = value;
        } else {
            fail("unknown option " + arg + " (see --help)");
        }
    }
    // An empty --key= counts as no key: the environment variable is used when set and non-empty,
    // else kDemoKey.
    if (o.key.empty()) {
        const char* env = std::getenv("VXPRINT_SECRET_CHAR");
        o.key = env && *env ? env : kDemoKey;
    }
    // The length is checked only for scrambled replies; --plain accepts any key.
    if (!o.plain && o.key.size() < 2) fail("the scramble key must have at least two characters");
    if (o.tlsCert.empty() != o.tlsKey.empty()) fail("--tls-cert and --tls-key go together");
    if (o.data.empty()) {
        // mkdtemp replaces the XXXXXX in the string's own buffer, so afterwards pattern holds the
        // created folder's name.
        std::string pattern = (fs::temp_directory_path() / "vxprint-service-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fail("cannot create a data folder under the temporary directory");
        o.data = pattern;
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

    // The sample templates folder is searched first, then each --template-dir in the order given.
    SampleSources sources;
    sources.documents = options.samples / "documents";
    sources.templateFolders.push_back(options.samples / "templates");
    for (const auto& dir : options.templateDirs)
        sources.templateFolders.push_back(dir);

    std::unique_ptr<PrintService> service;
    // A failure while preparing the folder or building the service exits with status 2 before a
    // port is bound.
    try {
        for (const auto& warning : PrepareDataFolder(options.data, sources))
            std::fprintf(stderr, "vxprint-service: %s\n", warning.c_str());
        service =
            std::make_unique<PrintService>(ServiceConfig{options.data, options.plain, options.key, true});
    } catch (const std::exception& e) {
        fail(e.what());
    }

    // SIGINT and SIGTERM stop the server from a thread of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set before the server and the stopper thread exist. Every thread created later
    // inherits it, so the two signals are taken only by sigwait in the stopper.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // SSLServer derives from Server, so both kinds are held and used through the base type.
    std::unique_ptr<httplib::Server> tlsOrPlain;
    if (options.tlsCert.empty())
        tlsOrPlain = std::make_unique<httplib::Server>();
    else
        tlsOrPlain = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
    httplib::Server& server = *tlsOrPlain;
    if (!server.is_valid())
        fail("cannot use the certificate " + options.tlsCert + " and key " + options.tlsKey);
    service->install(server);
    // With port 0 the server picks a free port and returns it, or -1 on failure; otherwise
    // bind_to_port reports success and the requested port is used.
    const int port = options.port == 0
                         ? server.bind_to_any_port(options.bind)
                         : (server.bind_to_port(options.bind, options.port) ? options.port : -1);
    if (port < 0) fail("cannot listen on " + options.bind + ":" + std::to_string(options.port));

    std::atomic<bool> finished = false;
    // stopSignals is captured by value. finished tells the stopper that listen_after_bind has
    // returned, so it can end without forcing the exit.
    std::thread stopper([&server, &finished, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
        // Idle keep-alive connections hold the server's threads for seconds: do not wait for them.
        // Every reply and every stored file is written completely before it is answered.
        for (int i = 0; i < 50 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // After at most 50 waits of 10 ms the process ends at once; _Exit runs no destructors or
        // atexit handlers, hence the explicit flush of stdout.
        if (!finished) {
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
    // Printed only after binding, so the reported port is the real one even for --port=0.
    std::printf("listening on %s:%d\n", options.bind.c_str(), port);
    std::printf("data folder %s, replies %s%s\n", options.data.c_str(), options.plain ? "plain" : "scrambled",
                options.tlsCert.empty() ? "" : ", over HTTPS");
    std::fflush(stdout);
    server.listen_after_bind();
    finished = true;
    if (stopper.joinable()) {
        // listen_after_bind also returns on its own errors: wake the stopper then.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return 0;
}
