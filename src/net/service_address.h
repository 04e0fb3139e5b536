#pragma once
// The print service's address as the LaunchUrl gives it. Any web page can start the program with
// a LaunchUrl of its choosing, so "host" and "dataurl" are checked before anything is sent: a value
// that is not plainly an address (userinfo, a path, a query, blanks, an empty host) would otherwise
// send the account, operator and bill ids to whatever name libcurl makes of it.
#include "core/session.h"

#include <string>
#include <string_view>

namespace vx {

// "name[:port]": a host name (letters, digits, "-" and "_" in dot-separated labels), an IPv4
// address in dotted decimal or an [IPv6] address, then optionally ":" and a port 1..65535.
bool IsServiceHost(std::string_view host);
// A path only: "/" first, then path characters ("%" only as %XX); no query, fragment or blanks.
bool IsServicePath(std::string_view dataUrl);

// The message that ends a request for the session's m_Host and m_asOthAction, or "" when both
// can be used (an empty dataurl is not used at all).
std::string ServiceAddressProblem(const Session& session);

} // namespace vx
