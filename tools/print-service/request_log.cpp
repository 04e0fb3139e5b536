/*
 * Writes and reads requests.log. FormatLogLine escapes each field so that tabs separate fields and
 * a raw newline ends a record. ParseRequestLog splits the text back along those same characters
 * and unescapes each field. RequestLog::write appends one formatted line per call.
 */
#include "request_log.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace vx::service {

std::string LoggedRequest::header(std::string_view name) const {
    // Sizes are compared first because strncasecmp stops at name.size(); without that check,
    // "Host" would also match a header named "HostX".
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return {};
}

std::string EscapeLogField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string UnescapeLogField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last character is kept. Before t, r or n it yields tab, CR or LF;
        // before anything else it yields that character, so a doubled backslash gives one.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

std::string FormatLogLine(const LoggedRequest& request) {
    std::string headers;
    for (const auto& [key, value] : request.headers) {
        if (!headers.empty()) headers += '\n';
        headers += key + ": " + value;
    }
    // Status is written as a plain number. Headers are joined with raw newlines first and escaped
    // as one field, so each line holds exactly five tabs.
    return EscapeLogField(request.time) + '\t' + EscapeLogField(request.method) + '\t' +
           EscapeLogField(request.path) + '\t' + std::to_string(request.status) + '\t' +
           EscapeLogField(headers) + '\t' + EscapeLogField(request.body) + '\n';
}

std::vector<LoggedRequest> ParseRequestLog(const std::string& text) {
    std::vector<LoggedRequest> requests;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        start = end == std::string::npos ? text.size() : end + 1;

        std::vector<std::string_view> fields;
        for (size_t pos = 0;;) {
            size_t tab = line.find('\t', pos);
            fields.push_back(
                line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
            if (tab == std::string_view::npos) break;
            pos = tab + 1;
        }
        // A blank or damaged line, which splits into some other number of fields, is skipped.
        if (fields.size() != 6) continue;
        LoggedRequest r;
        r.time = UnescapeLogField(fields[0]);
        r.method = UnescapeLogField(fields[1]);
        r.path = UnescapeLogField(fields[2]);
        r.status = std::atoi(std::string(fields[3]).c_str());
        const std::string headers = UnescapeLogField(fields[4]);
        for (size_t pos = 0; pos < headers.size();) {
            size_t nl = headers.find('\n', pos);
            std::string line = headers.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? headers.size() : nl + 1;
            // Only the first ": " splits a header line, so a value containing ": " keeps it; lines
            // without it are dropped.
            size_t colon = line.find(": ");
            if (colon != std::string::npos)
                r.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        }
        r.body = UnescapeLogField(fields[5]);
        requests.push_back(std::move(r));
    }
    return requests;
}

void RequestLog::write(const LoggedRequest& request) {
    const std::string line = FormatLogLine(request);
    std::lock_guard lock(mutex_);
    // Formatting happens outside the lock, which only keeps lines from concurrent requests from
    // interleaving. The file is reopened in append mode for each line, and a failed open drops the
    // line.
    if (std::FILE* f = std::fopen(file_.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

} // namespace vx::service
