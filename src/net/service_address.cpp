/*
 * Checks the host and dataurl that a LaunchUrl gives for the print service before any request uses
 * them. IsServiceHost splits off an optional port (after "]" for a bracketed IPv6 address, else
 * after the first ":"). It then hands the name to isIPv6 or to isHostName, which calls isIPv4 when
 * the last label looks numeric. IsServicePath walks the path byte by byte. ServiceAddressProblem
 * runs both checks over a Session and turns the first failure into a translated message that
 * quotes at most kQuoted bytes of the rejected value.
 */
#include "net/service_address.h"

#include "core/session.h"
#include "platform/translation.h"

#include <arpa/inet.h>

namespace vx {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiAlnum(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

bool isPort(std::string_view s) {
    // The cap of five digits keeps stoi in range before the 1..65535 test: "0" and "65536" fail,
    // while "080" passes as 80.
    if (!allDigits(s) || s.size() > 5) return false;
    const int value = std::stoi(std::string(s));
    return value >= 1 && value <= 65535;
}

// Four decimal parts 0..255 without leading zeros (which some resolvers read as octal).
bool isIPv4(std::string_view s) {
    int parts = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = s.find('.', start);
        // When no dot remains, npos as the length takes the rest of s. An empty part, as in
        // "1..2.3" or with a trailing dot, fails allDigits.
        const std::string_view part = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!allDigits(part) || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        if (std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Exactly four parts are needed, so "1.2.3" and "1.2.3.4.5" fail.
    return parts == 4;
}

bool isLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
        if (!isAsciiAlnum(c) && c != '-' && c != '_') return false;
    return true;
}

// A last label that is a number (or "0x…") is read as an address by resolvers: then the whole
// must be a plain IPv4 address.
bool looksNumeric(std::string_view label) {
    return allDigits(label) || (label.size() > 1 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X'));
}

bool isHostName(std::string_view s) {
    // Only one trailing dot is removed: "a.." leaves "a.", whose empty last label fails isLabel.
    if (!s.empty() && s.back() == '.') s.remove_suffix(1); // a fully qualified name
    if (s.empty() || s.size() > 253) return false;
    size_t start = 0;
    std::string_view label;
    for (;;) {
        const size_t dot = s.find('.', start);
        label = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!isLabel(label)) return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return !looksNumeric(label) || isIPv4(s);
}

bool isIPv6(std::string_view s) {
    if (s.empty() || s.size() > 45) return false;
    for (char c : s)
        if (!isHexDigit(c) && c != ':' && c != '.') return false;
    in6_addr address;
    return ::inet_pton(AF_INET6, std::string(s).c_str(), &address) == 1;
}

bool isPathCharacter(char c) {
    if (static_cast<unsigned char>(c) >= 0x80) return true; // UTF-8 text cannot end the path
    if (isAsciiAlnum(c)) return true;
    return std::string_view("-._~!$&'()*+,;=:@/").find(c) != std::string_view::npos;
}

// At most this much of a rejected value is quoted in the message.
constexpr size_t kQuoted = 64;

std::string quoted(std::string_view value) {
    if (value.size() <= kQuoted) return "\"" + std::string(value) + "\"";
    size_t cut = kQuoted;
    // The loop steps back while value[cut] is a continuation byte, so cut lands on a lead byte and
    // substr keeps only whole characters.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 character
    return "\"" + std::string(value.substr(0, cut)) + "...\"";
}

} // namespace

bool IsServiceHost(std::string_view host) {
    std::string_view name = host;
    std::string_view port;
    bool hasPort = false;
    // "[::1]:8080" gives name "::1" and port "8080". "[::1]x" fails on the stray byte, and
    // "[::1]:" fails because its port is empty.
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        name = host.substr(1, close - 1);
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            hasPort = true;
        }
        if (!isIPv6(name)) return false;
    } else {
        // Only the first colon splits, so an unbracketed IPv6 address leaves an empty or non-host
        // name and fails.
        const size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            name = host.substr(0, colon);
            port = host.substr(colon + 1);
            hasPort = true;
        }
        if (!isHostName(name)) return false;
    }
    return !hasPort || isPort(port);
}

bool IsServicePath(std::string_view dataUrl) {
    if (dataUrl.empty() || dataUrl.front() != '/') return false;
    for (size_t i = 0; i < dataUrl.size(); ++i) {
        const char c = dataUrl[i];
        if (c == '%') {
            // A "%" must have two hex digits after it. In "/a%4", i+2 equals the size and the path
            // fails; "/a%41" passes, and i then skips both digits.
            if (i + 2 >= dataUrl.size() || !isHexDigit(dataUrl[i + 1]) || !isHexDigit(dataUrl[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!isPathCharacter(c)) return false;
    }
    return true;
}

std::string ServiceAddressProblem(const Session& s) {
    // The checks run in order and only the first failure's message is returned; an empty dataurl
    // is never checked.
    if (s.m_Host.empty())
        return platform::translate("vx::ServiceAddress",
                                   "The LaunchUrl names no print service (host=). Nothing was sent.");
    if (!IsServiceHost(s.m_Host))
        return platform::withArgs(
            platform::translate("vx::ServiceAddress",
                                "The LaunchUrl's host %1 is not a print service address: it must "
                                "be a host name, an IPv4 address or an [IPv6] "
                                "address with an optional :port. Nothing was "
                                "sent."),
            {quoted(s.m_Host)});
    if (!s.m_asOthAction.empty() && !IsServicePath(s.m_asOthAction))
        return platform::withArgs(
            platform::translate("vx::ServiceAddress",
                                "The LaunchUrl's dataurl %1 is not a path on the print service: "
                                "it must begin with / and hold no ?, # or "
                                "blanks. Nothing was sent."),
            {quoted(s.m_asOthAction)});
    return {};
}

} // namespace vx
