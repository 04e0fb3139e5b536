// A host or dataurl that the address check accepts must keep the request on that host: libcurl's
// own URL parser (no network) reads back the same host and port, no user, no query, no fragment.
// First byte: even, the input is a host; odd, a dataurl behind a fixed host on service line "1"
// (no line prefix, the weakest place for it).
#include "net/service_address.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct UrlParts {
    bool parsed = false;
    std::string host, port, user, query, fragment;
};

std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return {};
    std::string value = text;
    curl_free(text);
    return value;
}

UrlParts parse(const std::string& address) {
    UrlParts parts;
    CURLU* url = curl_url();
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
        parts.parsed = true;
        parts.host = part(url, CURLUPART_HOST);
        parts.port = part(url, CURLUPART_PORT);
        parts.user = part(url, CURLUPART_USER);
        parts.query = part(url, CURLUPART_QUERY);
        parts.fragment = part(url, CURLUPART_FRAGMENT);
    }
    curl_url_cleanup(url);
    return parts;
}

void require(bool condition) {
    if (!condition) std::abort();
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The same host, whatever spelling libcurl normalises it to.
bool sameHost(std::string found, std::string expected) {
    if (expected.front() == '[') {
        in6_addr a{}, b{};
        const std::string inner = expected.substr(1, expected.size() - 2);
        if (found.size() < 2 || found.front() != '[') return false;
        return ::inet_pton(AF_INET6, inner.c_str(), &a) == 1 &&
               ::inet_pton(AF_INET6, found.substr(1, found.size() - 2).c_str(), &b) == 1 &&
               std::memcmp(&a, &b, sizeof a) == 0;
    }
    // libcurl may or may not keep the dot of a fully qualified name.
    if (expected.back() == '.') expected.pop_back();
    if (!found.empty() && found.back() == '.') found.pop_back();
    return lower(found) == lower(expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        if (!vx::IsServiceHost(value)) return 0;
        // What the host names: the text before an optional ":port", brackets kept for IPv6.
        const size_t close = value.find(']');
        const size_t colon = value.find(':', close == std::string::npos ? 0 : close);
        const std::string name = value.substr(0, colon);
        const std::string port = colon == std::string::npos ? "" : value.substr(colon + 1);
        const UrlParts parts = parse("http://" + value + "/ERP/common/print/printdata!doGetPrintData.action");
        require(parts.parsed);
        require(sameHost(parts.host, name));
        require(port.empty() ||
                std::strtol(parts.port.c_str(), nullptr, 10) == std::strtol(port.c_str(), nullptr, 10));
        require(parts.user.empty() && parts.query.empty() && parts.fragment.empty());
    } else {
        if (!vx::IsServicePath(value)) return 0;
        const UrlParts parts = parse("http://127.0.0.1:8080" + value + "!doGetPrintData.action");
        if (!parts.parsed) return 0; // refused by libcurl: nothing would be sent
        require(parts.host == "127.0.0.1" && parts.port == "8080");
        require(parts.user.empty() && parts.query.empty() && parts.fragment.empty());
    }
    return 0;
}
