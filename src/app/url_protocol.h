#pragma once
#include <string>

namespace vx::app {

constexpr const char* kUrlScheme = "zevidadudodadudadazu";

// Registers the program as the handler of the URL scheme for the current user. Runs only when the
// program was started without a LaunchUrl (or with "0"); returns whether it ran. Tells the user the
// outcome.
bool RegisterUrlProtocol(const std::string& launchUrl);

} // namespace vx::app
