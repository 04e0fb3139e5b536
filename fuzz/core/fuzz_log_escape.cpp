// Outside text in a log entry: escaped, it holds no control character and no invisible character
// that could hide or reorder text, keeps every other byte in order, and an entry takes exactly one
// line (a block: one line for each of its lines), whatever a caller hands the log.
#include "core/data_folder.h"
#include "core/log.h"
#include "platform/control_escape.h"
#include "platform/text_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The escape of one byte, as escapeControls writes it; empty for a byte kept as it is.
std::string escapeOf(unsigned char c) {
    if (c == '\r') return "\\r";
    if (c == '\n') return "\\n";
    if (c == '\t') return "\\t";
    if (c < 0x20 || c == 0x7F) {
        char buffer[5];
        std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
        return buffer;
    }
    return {};
}

// The invisible character (C1 control, line or paragraph separator, bidi control) that starts at
// raw[i], as its UTF-8 bytes and their escape; 0 bytes when there is none.
size_t invisibleAt(std::string_view raw, size_t i, std::string& escape) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(raw[i + k]); };
    unsigned code = 0;
    size_t length = 0;
    if (i + 1 < raw.size() && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
        code = byte(1);
        length = 2;
    } else if (i + 2 < raw.size() && byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) >= 0xA8 &&
               byte(2) <= 0xAE) {
        code = 0x2000 + (byte(2) - 0x80);
        length = 3;
    } else if (i + 2 < raw.size() && byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 &&
               byte(2) <= 0xA9) {
        code = 0x2040 + (byte(2) - 0x80);
        length = 3;
    }
    if (length == 0) return 0;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    escape = buffer;
    return length;
}

void checkEscaped(std::string_view raw, std::string_view shown) {
    size_t at = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        std::string escape;
        if (const size_t length = invisibleAt(raw, i, escape); length > 0) {
            i += length - 1;
        } else {
            escape = escapeOf(static_cast<unsigned char>(raw[i]));
        }
        const std::string_view expected = escape.empty() ? raw.substr(i, 1) : std::string_view(escape);
        if (shown.substr(at, expected.size()) != expected) std::abort();
        at += expected.size();
    }
    if (at != shown.size()) std::abort();
    for (char ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) std::abort();
}

std::string logAfterOneEntry(const std::string& logFile, const std::function<void()>& write) {
    std::remove(logFile.c_str());
    write();
    const std::string text = vx::platform::readWholeFile(logFile).value_or("");
    return text.size() < 19 ? std::string() : text.substr(19); // after "yyyy-mm-dd hh:nn:ss"
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string logFile = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("vxprint-fuzz-log-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        vx::SetDataPaths(vx::DataPathsIn(dir.string()));
        return vx::LogFilePath();
    }();
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string shown = vx::platform::escapeControls(raw);
    checkEscaped(raw, shown);

    // Raw outside text handed to the log: still one line, escaped as above.
    if (logAfterOneEntry(logFile, [&] { vx::WriteLog(std::string(raw), "数据"); }) !=
        "[数据] " + shown + "\r\n")
        std::abort();
    // A block: the program's own lines, each outside line on a line of its own.
    const std::string block = logAfterOneEntry(logFile, [&] {
        vx::WriteLogBlock("数据", "Failed to get print data！", {std::string(raw), "end"});
    });
    if (block != "[数据] Failed to get print data！\r\n    " + shown + "\r\n    end\r\n") std::abort();
    return 0;
}
