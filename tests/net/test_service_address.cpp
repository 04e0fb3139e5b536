// The print service's address from the LaunchUrl: what is an address and what ends the request.
#include "core/session.h"
#include "net/service_address.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// IsServiceHost accepts only host[:port]. The host must be an ASCII name of non-empty labels (63
// characters at most, none starting with -), a four-part decimal IPv4 address with parts up to 255
// and no leading zeros, or a bracketed IPv6 address without a zone. The port, when present, must
// be digits from 1 to 65535. Any scheme, @, path, ?, #, %, blank, tab or backslash makes the host
// unusable.
TEST(ServiceAddress, HostsThatAreAddresses) {
    const struct {
        const char* label;
        std::string host;
        bool usable;
    } cases[] = {
        {"name", "erp", true},
        {"name and port", "erp.example:8080", true},
        {"labels with - and _", "print-srv_2.erp.example.com", true},
        {"fully qualified with its dot", "erp.example.", true},
        {"IPv4", "127.0.0.1", true},
        {"IPv4 and port", "192.168.10.5:65535", true},
        {"IPv6", "[::1]", true},
        {"IPv6 and port", "[2001:db8::7]:8080", true},
        {"IPv6 with IPv4 tail", "[::ffff:10.0.0.1]", true},
        {"empty", "", false},
        {"port only", ":8080", false},
        {"empty port", "erp:", false},
        {"port 0", "erp:0", false},
        {"port too large", "erp:65536", false},
        {"port with letters", "erp:80a", false},
        {"two ports", "erp:80:81", false},
        {"scheme form", "http://erp", false},
        {"userinfo", "127.0.0.1:80@evil.example", false},
        {"userinfo first", "user@erp", false},
        {"path", "erp/ERP", false},
        {"query", "erp?x=1", false},
        {"fragment", "erp#x", false},
        {"blank", "erp example", false},
        {"tab", "erp\t", false},
        {"backslash", "erp\\x", false},
        {"percent", "erp%2Eexample", false},
        {"empty label", "erp..example", false},
        {"dot only", ".", false},
        {"label starts with -", "-erp", false},
        {"label of 64", std::string(64, 'a') + ".example", false},
        {"non-ASCII name", "\xE6\x89\x93\xE5\x8D\xB0.example", false},
        {"IPv4 part over 255", "127.0.0.256", false},
        {"IPv4 with leading zero (octal to some)", "010.0.0.1", false},
        {"three-part number", "127.1.1", false},
        {"one number", "2130706433", false},
        {"hex number", "0x7f000001", false},
        {"IPv6 without brackets", "::1", false},
        {"IPv6 unclosed", "[::1", false},
        {"IPv6 with zone", "[fe80::1%25eth0]", false},
        {"IPv6 not hex", "[::g]", false},
        {"brackets around a name", "[erp]", false},
        {"text after brackets", "[::1]x", false},
        {"NUL inside", std::string("erp\0.evil", 9), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsServiceHost(c.host), c.usable) << c.label << ": " << c.host;
}

// IsServicePath requires a leading slash, so the value can only continue the path after the host.
// Without one, "@…", ".…" or ":81" would join the host part of the address. Escapes need two hex
// digits. UTF-8 bytes and sub-delimiters are allowed; ?, #, blanks, control characters and
// backslashes are refused.
TEST(ServiceAddress, DataUrlsThatArePaths) {
    const struct {
        const char* label;
        std::string dataUrl;
        bool usable;
    } cases[] = {
        {"path", "/fee/printdata", true},
        {"root", "/", true},
        {"escapes and sub-delimiters", "/a%20b/c-d_e.f~!$&'()*+,=:@", true},
        {"UTF-8 text", "/\xE6\x89\x93\xE5\x8D\xB0", true},
        {"no leading slash (joins the host)", "fee/printdata", false},
        {"userinfo on line 1", "@evil.example/x", false},
        {"more host", ".evil.example/x", false},
        {"port", ":81/x", false},
        {"query", "/x?a=1", false},
        {"fragment", "/x#top", false},
        {"blank", "/a b", false},
        {"control character", "/a\r\nHost: x", false},
        {"backslash", "/a\\b", false},
        {"bad escape", "/a%2", false},
        {"bad escape digits", "/a%zz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsServicePath(c.dataUrl), c.usable) << c.label << ": " << c.dataUrl;
}

// ServiceAddressProblem returns an empty string when the host and the dataurl both pass. Otherwise
// it returns one sentence that quotes the offending value and ends with "Nothing was sent."
TEST(ServiceAddress, ProblemsNameTheValueBriefly) {
    Session session;
    // A default Session has an empty host, which gives the "names no print service" message with
    // nothing after "host=".
    EXPECT_EQ(ServiceAddressProblem(session),
              "The LaunchUrl names no print service (host=). Nothing was sent.");
    session.m_Host = "erp:8080";
    EXPECT_EQ(ServiceAddressProblem(session), "");
    session.m_asOthAction = "/x?y";
    EXPECT_EQ(ServiceAddressProblem(session),
              "The LaunchUrl's dataurl \"/x?y\" is not a path on the print service: it must begin with / "
              "and hold no ?, # or blanks. Nothing was sent.");
    // The dataurl is cleared so that the message that follows can only come from the host.
    session.m_asOthAction.clear();
    // A 201-character host is cut short in the message: the quote begins with the host's first
    // characters and ends with "...", keeping the whole message under 250 characters.
    session.m_Host = "a@" + std::string(200, 'b');
    const std::string message = ServiceAddressProblem(session);
    EXPECT_EQ(message.rfind("The LaunchUrl's host \"a@bbb", 0), 0u) << message;
    EXPECT_NE(message.find("...\" is not a print service address: it must be a host name, an IPv4 address or "
                           "an [IPv6] address with an optional :port. Nothing was sent."),
              std::string::npos)
        << message;
    EXPECT_LT(message.size(), 250u);
}

} // namespace
} // namespace vx
