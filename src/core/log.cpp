#include "core/log.h"

#include "core/data_folder.h"
#include "platform/text_file.h"
#include "platform/variant.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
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

// Line breaks of any kind become CR LF, as a reload and save of the file would make them.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

size_t countLines(const std::string& text) {
    if (text.empty()) return 0;
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (text.back() != '\n') ++lines;
    return lines;
}

// What we know of the log file since our last write, so an entry under the cap is a plain append.
struct KnownLog {
    std::string path;
    size_t lines = 0;
    off_t size = -1;
    struct timespec mtime {};
};

KnownLog& known() {
    static KnownLog state;
    return state;
}

bool statFile(const std::string& path, off_t& size, struct timespec& mtime) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    mtime = st.st_mtim;
    return true;
}

void remember(const std::string& path, size_t lines) {
    auto& k = known();
    k.path = path;
    k.lines = lines;
    if (!statFile(path, k.size, k.mtime)) k.size = -1;
}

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

bool rewriteWithCap(const std::string& path, const std::string& entry, size_t& linesAfter) {
    std::string existing = platform::readWholeFile(path).value_or(std::string{});
    std::vector<std::string> lines = splitLines(existing);
    for (auto& line : splitLines(entry)) lines.push_back(std::move(line));
    size_t drop = lines.size() > kLogLineCap ? lines.size() - kLogLineCap : 0;
    std::string out;
    out.reserve(existing.size() + entry.size());
    for (size_t i = drop; i < lines.size(); ++i) {
        out += lines[i];
        out += "\r\n";
    }
    linesAfter = lines.size() - drop;
    return platform::writeWholeFileAtomically(path, out);
}

} // namespace

std::string FormatLogEntry(const std::string& message, const std::string& title, const std::string& timestamp) {
    if (title.empty()) return timestamp + " " + message;
    return timestamp + "[" + title + "] " + message;
}

std::string LogFilePath() { return dataPaths().logFile; }

void WriteLog(const std::string& message, const std::string& title) {
    const std::string path = LogFilePath();
    if (path.empty()) return;
    const std::string entry = withCrLf(FormatLogEntry(message, title, currentTimestamp())) + "\r\n";
    const size_t entryLines = countLines(entry);

    off_t size = -1;
    struct timespec mtime {};
    bool exists = statFile(path, size, mtime);
    auto& k = known();
    size_t lines = 0;
    bool endsWithBreak = true;
    if (exists && k.path == path && k.size == size && k.mtime.tv_sec == mtime.tv_sec &&
        k.mtime.tv_nsec == mtime.tv_nsec) {
        lines = k.lines;
    } else if (exists) {
        auto text = platform::readWholeFile(path);
        if (!text) {
            reportFailureOnce(path);
            return;
        }
        lines = countLines(*text);
        endsWithBreak = text->empty() || text->back() == '\n' || text->back() == '\r';
    }

    if (lines + entryLines <= kLogLineCap && endsWithBreak) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << entry;
        out.flush();
        if (!out) {
            reportFailureOnce(path);
            return;
        }
        remember(path, lines + entryLines);
        return;
    }
    size_t linesAfter = 0;
    if (!rewriteWithCap(path, entry, linesAfter)) {
        reportFailureOnce(path);
        return;
    }
    remember(path, linesAfter);
}

} // namespace vx
