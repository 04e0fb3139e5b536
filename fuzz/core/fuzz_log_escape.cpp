// Outside text in a log entry: escaped, it holds no control character, keeps every other byte in
// order, and the entry takes exactly the lines of the program's own message around it.
#include "core/data_folder.h"
#include "core/log.h"
#include "platform/control_escape.h"
#include "platform/text_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

void checkEscaped(std::string_view raw, std::string_view shown) {
    size_t at = 0;
    for (char ch : raw) {
        const std::string escape = escapeOf(static_cast<unsigned char>(ch));
        const std::string_view expected =
            escape.empty() ? std::string_view(&ch, 1) : std::string_view(escape);
        if (shown.substr(at, expected.size()) != expected) std::abort();
        at += expected.size();
    }
    if (at != shown.size()) std::abort();
    for (char ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) std::abort();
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

    // The program's own message keeps its line breaks; the outside part stays on its line.
    std::remove(logFile.c_str());
    vx::WriteLog("Failed to get print data！\r\n    " + shown + "\r\nend", "数据");
    const std::string text = vx::platform::readWholeFile(logFile).value_or("");
    const std::string expected = "[数据] Failed to get print data！\r\n    " + shown + "\r\nend\r\n";
    // "yyyy-mm-dd hh:nn:ss" and then the entry as written.
    if (text.size() != 19 + expected.size() || text.compare(19, std::string::npos, expected) != 0)
        std::abort();
    return 0;
}
