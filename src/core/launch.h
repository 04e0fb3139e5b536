#pragma once
#include "core/session.h"

#include <string>

namespace vx {

// Start-up from the LaunchUrl: the session (launch values, template folder, service line, title),
// the template folder created, the parameter log and the forced date and time formats. The data
// paths must be set first. Throws platform::ConversionError when "modeid" is not an integer, and
// what DecodeEscapedText throws for a malformed "accname"; the caller reports it and ends start-up.
Session ParseLaunchUrl(const std::string& launchUrl);

} // namespace vx
