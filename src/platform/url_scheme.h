#pragma once
// Registration of a URL scheme handler for the current user, the freedesktop way: a desktop entry
// that handles "x-scheme-handler/<scheme>", made the default in the user's mimeapps.list.
#include <string>

namespace vx::platform {

struct UrlSchemeRegistration {
    std::string scheme;        // lower case, e.g. "zevidadudodadudadazu"
    std::string desktopFileId; // e.g. "vxprint-url-handler.desktop"
    std::string displayName;   // Name= of the desktop entry
    std::string executable;    // absolute path of the program
    std::string iconPath;      // may be empty
};

struct UrlSchemeFolders {
    std::string applicationsDir; // ~/.local/share/applications
    std::string mimeappsList;    // ~/.config/mimeapps.list
};

// The user's folders from XDG_DATA_HOME / XDG_CONFIG_HOME (or their defaults under HOME).
UrlSchemeFolders userUrlSchemeFolders();

// Writes the desktop entry anew (replacing an older one whole) and makes it the scheme's default
// handler, keeping every other line of mimeapps.list. Returns an empty string on success, else
// what could not be written.
std::string registerUrlScheme(const UrlSchemeRegistration& registration, const UrlSchemeFolders& folders);

// Quotes a path for an Exec= line of a desktop entry.
std::string quoteDesktopExecArgument(const std::string& argument);

} // namespace vx::platform
