/*
 * Runs a private cupsd for a test. start writes a configuration rooted in the temporary folder,
 * installs the shell capture backend in the system backend folder, spawns cupsd, and adds the
 * queue with lpadmin once the socket appears. A step that fails leaves its reason in failure_,
 * which callers check before using the spooler. The backend writes each job under a dot-prefixed
 * name and then renames it, so capturedJobs and waitForJobs only see finished jobs. The destructor
 * stops cupsd with SIGTERM.
 */
#include "support/cups_spooler.h"

#include "support/process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vx::test {

namespace fs = std::filesystem;

namespace {
// Serves as both the device URI scheme and the backend's file name; lpadmin's -v value is this
// name, a colon and the capture folder.
constexpr const char* kBackendName = "vxcapture";
constexpr const char* kBackendFolder = "/usr/lib/cups/backend";

// CUPS runs a backend as root only when the file is owned by root and not readable by others.
constexpr const char* kBackendScript = R"(#!/bin/sh
# Test capture device: writes each job's bytes, options and copies to the folder of the device URI.
if [ $# -eq 0 ]; then echo 'direct vxcapture "Unknown" "VXPrint test capture"'; exit 0; fi
dir=${DEVICE_URI#vxcapture:}
tmp="$dir/.job-$1"
printf '%s\n' "$5" > "$tmp.options"
printf '%s\n' "$4" > "$tmp.copies"
if [ -n "$6" ]; then cat "$6" > "$tmp.data"; else cat > "$tmp.data"; fi
for f in options copies data; do mv "$tmp.$f" "$dir/job-$1.$f"; done
exit 0
)";

// Drops only trailing newlines and carriage returns, which the backend's printf adds to the
// options and copies files; inner ones stay.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}
} // namespace

// Only the exact value "1" allows skipping; "true" or "yes" does not.
bool CupsSpooler::skipAllowed() {
    const char* v = std::getenv("VXPRINT_SKIP_CUPS_TESTS");
    return v && std::string(v) == "1";
}

// Keeps the reason start gave and supplies a generic one only when none was set.
CupsSpooler::CupsSpooler(const std::string& ppd) {
    if (!start(ppd) && failure_.empty()) failure_ = "the CUPS scheduler could not be started";
}

bool CupsSpooler::start(const std::string& ppd) {
    if (!fs::exists("/usr/sbin/cupsd")) {
        failure_ = "/usr/sbin/cupsd is not installed (Debian package cups-daemon)";
        return false;
    }
    // Checked after cupsd's presence, so a machine without cupsd reports that reason even when not
    // root.
    if (::geteuid() != 0) {
        failure_ = "installing the capture backend into " + std::string(kBackendFolder) + " needs root";
        return false;
    }
    // Every path in both configuration files, and the socket, lies under this folder and is
    // removed with dir_.
    const std::string root = dir_.path();
    for (const char* sub : {"/conf", "/spool", "/cache", "/state", "/logs", "/capture"})
        fs::create_directories(root + sub);
    socket_ = root + "/cups.sock";
    captureDir_ = root + "/capture";
    ::chmod(captureDir_.c_str(), 0777);

    writeFile(root + "/conf/cupsd.conf", "Listen " + socket_ + "\nLogLevel warn\nErrorLog " + root +
                                              "/logs/error_log\nAccessLog " + root +
                                              "/logs/access_log\nPageLog " + root +
                                              "/logs/page_log\nBrowsing Off\nWebInterface No\n"
                                              "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                              "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                              "    Order deny,allow\n  </Limit>\n</Policy>\n");
    writeFile(root + "/conf/cups-files.conf", "ServerRoot " + root + "/conf\nRequestRoot " + root +
                                                  "/spool\nCacheDir " + root + "/cache\nStateDir " + root +
                                                  "/state\nTempDir " + root + "/spool\nErrorLog " + root +
                                                  "/logs/error_log\nAccessLog " + root +
                                                  "/logs/access_log\nPageLog " + root +
                                                  "/logs/page_log\nSandboxing relaxed\n");

    const std::string backend = std::string(kBackendFolder) + "/" + kBackendName;
    // The script is rewritten only when its content differs, so a matching file is left alone; the
    // chmod below runs every time.
    if (readFile(backend) != kBackendScript) {
        std::error_code ec;
        fs::create_directories(kBackendFolder, ec);
        writeFile(backend, kBackendScript);
    }
    if (::chmod(backend.c_str(), 0700) != 0) {
        failure_ = "cannot install the capture backend " + backend;
        return false;
    }

    // -f keeps cupsd in the foreground, so pid_ is the scheduler itself and waitpid can see it
    // end; -c and -s name the two files written above.
    std::vector<std::string> args{"/usr/sbin/cupsd", "-f", "-c", root + "/conf/cupsd.conf", "-s",
                                  root + "/conf/cups-files.conf"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        failure_ = "cannot start /usr/sbin/cupsd";
        return false;
    }
    // lpadmin reaches the private scheduler through CUPS_SERVER set to its socket; -E enables the
    // new queue.
    const std::vector<std::string> env{serverEnvironment()};
    std::vector<std::string> addQueue{"/usr/sbin/lpadmin", "-p", kQueue, "-v",
                                      std::string(kBackendName) + ":" + captureDir_, "-E"};
    if (!ppd.empty()) {
        writeFile(root + "/conf/queue.ppd", ppd);
        addQueue.insert(addQueue.end(), {"-P", root + "/conf/queue.ppd"});
    }
    // Polls up to 100 times at 100 ms, about 10 s. lpadmin is tried only once the socket file
    // exists, and it is retried on each pass while it fails, keeping its latest error. A cupsd
    // that has exited ends the wait at once and reports its error log.
    for (int i = 0; i < 100; ++i) {
        if (fs::exists(socket_)) {
            auto added = runProcess(addQueue, env);
            if (added.exitCode == 0) return true;
            failure_ = "lpadmin failed: " + added.err;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "cupsd ended at start-up: " + readFile(root + "/logs/error_log");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A failed lpadmin's message stays in place of the time-out text.
    if (failure_.empty()) failure_ = "cupsd did not open its socket within 10 s";
    return false;
}

// pid_ is -1 when cupsd never started or was already reaped, so no signal is sent then; the wait
// blocks until cupsd exits.
CupsSpooler::~CupsSpooler() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

size_t CupsSpooler::capturedJobs() const {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(captureDir_)) {
        // The backend writes ".job-N.*" and renames them to "job-N.*" when the job is whole.
        const std::string name = entry.path().filename().string();
        // Dot-prefixed partial names fail the "job-" prefix test, and each finished job is counted
        // once through its .data file.
        if (name.rfind("job-", 0) == 0 && entry.path().extension() == ".data") ++count;
    }
    return count;
}

// Each pass rebuilds the list, scanning ids 1 to 999 and skipping gaps. For example, with jobs 1,
// 2 and 4 present and count 3, the result holds jobs 1, 2 and 4. On time-out it returns what it
// found, possibly fewer than count.
std::vector<CapturedJob> CupsSpooler::waitForJobs(size_t count, int timeoutSeconds) const {
    std::vector<CapturedJob> jobs;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        jobs.clear();
        for (int id = 1; id < 1000 && jobs.size() < count; ++id) {
            std::string base = captureDir_ + "/job-" + std::to_string(id);
            if (!fs::exists(base + ".data")) continue;
            // The backend renames .data last, so once it exists the options and copies files are
            // already in place.
            jobs.push_back({readFile(base + ".data"), trimmed(readFile(base + ".options")),
                            trimmed(readFile(base + ".copies"))});
        }
        if (jobs.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return jobs;
}

} // namespace vx::test
