#pragma once
#include <string>

namespace vx {

// Start-up from the LaunchUrl: session globals, template folder, preview choice, service line,
// parameter log, title and the forced date and time formats. The data paths must be set first.
// Throws platform::ConversionError when "modeid" is not an integer, and what DecodeEscapedText
// throws for a malformed "accname"; the caller reports it and ends start-up.
void ParseLaunchUrl(const std::string& launchUrl);

} // namespace vx
