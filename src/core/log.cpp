#include "core/log.h"

#include "core/data_folder.h"
#include "core/secret_key.h"
#include "platform/control_escape.h"
#include "platform/text_file.h"
#include "platform/variant.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vx {

namespace {

std::string currentTimestamp() {
    const platform::CivilTime t = platform::localNow();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

// The lines of the file at `path` and whether it ends with a line break, read in blocks: the log
// runs to megabytes, and only its line count is wanted.
std::optional<std::pair<size_t, bool>> countFileLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[65536];
    size_t breaks = 0;
    char last = '\n';
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        breaks += static_cast<size_t>(std::count(buffer, buffer + n, '\n'));
        last = buffer[n - 1];
        any = true;
    }
    ::close(fd);
    // A last line without a break is a line.
    return std::pair{breaks + (any && last != '\n' ? 1 : 0), !any || last == '\n' || last == '\r'};
}

// Enough of a file's identity and state to tell whether anyone wrote to it since we looked.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec mtime {};
    bool operator==(const FileState& o) const {
        return device == o.device && inode == o.inode && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileState stateOf(int fd) {
    FileState state;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return state;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.mtime = st.st_mtim;
    return state;
}

bool writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The log file opened for appending and locked (flock) against the other copies of the program that
// share the data folder, for the whole of one entry or one trim. A rewrite
// renames a new file into place, so a copy that waited for the lock on the old file opens again.
class LockedLog {
  public:
    explicit LockedLog(const std::string& path) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            fd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd_ < 0) return;
            int locked;
            while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (locked != 0) return; // a file system without locks: written unlocked, as before
            struct stat atPath {};
            const FileState held = stateOf(fd_);
            if (::stat(path.c_str(), &atPath) == 0 && atPath.st_dev == held.device &&
                atPath.st_ino == held.inode)
                return;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockedLog() {
        if (fd_ >= 0) ::close(fd_); // ends the lock
    }
    LockedLog(const LockedLog&) = delete;
    LockedLog& operator=(const LockedLog&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool append(const std::string& text) const { return writeAll(fd_, text); }

  private:
    int fd_ = -1;
};

void reportFailureOnce(const std::string& path) {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "vxprint: cannot write the log file %s; going on without it\n", path.c_str());
}

// Splits into lines the way the log is reloaded: CR LF, LF or CR end a line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text, start, i - start);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text, start);
    return lines;
}

// Rewrites the log with only its newest kLogLineCap lines, through a new file renamed into place.
bool rewriteWithNewestLines(const std::string& path) {
    std::string existing = platform::readWholeFile(path).value_or(std::string{});
    std::vector<std::string> lines = splitLines(existing);
    const size_t drop = lines.size() > kLogLineCap ? lines.size() - kLogLineCap : 0;
    std::string out;
    out.reserve(existing.size());
    for (size_t i = drop; i < lines.size(); ++i) {
        out += lines[i];
        out += "\r\n";
    }
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = writeAll(fd, out);
    const bool ok = ::close(fd) == 0 && written && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace

std::string FormatLogEntry(const std::string& message, const std::string& title,
                           const std::string& timestamp) {
    if (title.empty()) return timestamp + " " + message;
    return timestamp + "[" + title + "] " + message;
}

std::string LogFilePath() {
    return dataPaths().logFile;
}

namespace {
// One line of an entry as it may stand in the log.
std::string loggable(const std::string& text) {
    return WithoutSecret(platform::escapeControls(text));
}

// Appends under the lock; a last line that another writer left without its break gets one first,
// so that the entry starts a line of its own.
void appendEntry(const std::string& entry) {
    const std::string path = LogFilePath();
    if (path.empty()) return;
    LockedLog log(path);
    if (!log.ok()) {
        reportFailureOnce(path);
        return;
    }
    const off_t size = stateOf(log.fd()).size;
    char last = '\n';
    if (size > 0 && ::pread(log.fd(), &last, 1, size - 1) != 1) last = '\n';
    if (!log.append(last == '\n' || last == '\r' ? entry : "\r\n" + entry)) reportFailureOnce(path);
}
} // namespace

void TrimLog() {
    const std::string path = LogFilePath();
    if (path.empty()) return;
    LockedLog log(path);
    if (!log.ok()) {
        reportFailureOnce(path);
        return;
    }
    const auto counted = countFileLines(path);
    if (!counted) {
        reportFailureOnce(path);
        return;
    }
    if (counted->first > kLogLineCap && !rewriteWithNewestLines(path)) reportFailureOnce(path);
}

void WriteLog(const std::string& message, const std::string& title) {
    appendEntry(FormatLogEntry(loggable(message), loggable(title), currentTimestamp()) + "\r\n");
}

void WriteLogBlock(const std::string& title, const std::string& message,
                   const std::vector<std::string>& lines) {
    std::string block = loggable(message);
    for (const std::string& line : lines)
        block += "\r\n    " + loggable(line);
    appendEntry(FormatLogEntry(block, loggable(title), currentTimestamp()) + "\r\n");
}

} // namespace vx
