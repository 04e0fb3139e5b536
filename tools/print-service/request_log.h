#pragma once
// One line per request in the data folder's requests.log, tab-separated:
//   time  method  path  status  headers  body
// Headers are "Name: value" lines joined by "\n"; in every field "\\", tab, CR and LF are written
// as "\\\\", "\\t", "\\r", "\\n", so a line can be split at tabs and each field unescaped.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::service {

struct LoggedRequest {
    std::string time;
    std::string method;
    std::string path;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Value of the first header named `name` (case-insensitive); empty when absent.
    std::string header(std::string_view name) const;
};

std::string EscapeLogField(std::string_view text);
std::string UnescapeLogField(std::string_view text);
std::string FormatLogLine(const LoggedRequest& request);
// Parses the text of requests.log; lines that do not parse are skipped.
std::vector<LoggedRequest> ParseRequestLog(const std::string& text);

class RequestLog {
  public:
    explicit RequestLog(std::filesystem::path file) : file_(std::move(file)) {}
    void write(const LoggedRequest& request);

  private:
    std::filesystem::path file_;
    std::mutex mutex_;
};

} // namespace vx::service
