#pragma once
// Registration of a URL scheme handler for the current user, the freedesktop way: a desktop entry
// that handles "x-scheme-handler/<scheme>", made the default in the user's mimeapps.list.
#include <optional>
#include <string>
#include <vector>

namespace vx::platform {

struct UrlSchemeRegistration {
    std::string scheme;        // lower case, e.g. "zevidadudodadudadazu"
    std::string desktopFileId; // e.g. "vxprint-url-handler.desktop"
    std::string displayName;   // Name= of the desktop entry
    std::string executable;    // absolute path of the program
    std::string icon;          // Icon= (a theme icon name or an absolute path); may be empty
};

struct UrlSchemeFolders {
    std::string applicationsDir; // ~/.local/share/applications
    std::string mimeappsList;    // ~/.config/mimeapps.list
};

// XDG_DATA_HOME (default ~/.local/share) and the XDG_DATA_DIRS folders (default /usr/local/share and
// /usr/share), where desktop entries and icon themes live.
std::string userDataHome();
std::vector<std::string> systemDataDirs();

// The user's folders from XDG_DATA_HOME / XDG_CONFIG_HOME (or their defaults under HOME).
UrlSchemeFolders userUrlSchemeFolders();

// Writes the desktop entry anew (replacing an older one whole) and makes it the scheme's default
// handler, keeping every other line of mimeapps.list. Returns an empty string on success, else
// what could not be written.
std::string registerUrlScheme(const UrlSchemeRegistration& registration, const UrlSchemeFolders& folders);

// One argument of an Exec= line: as it is when it holds no reserved character (xdg-open's generic
// mode runs the line through the shell's word splitting and cannot run a quoted program), quoted
// with the desktop-entry escapes otherwise; a literal % is doubled either way.
std::string desktopExecArgument(const std::string& argument);

// The arguments of an Exec= value (as read from the file), quoting and escapes undone; field codes
// such as %u are kept as they stand. nullopt for a value that is not well formed (an open quote).
std::optional<std::vector<std::string>> splitDesktopExec(const std::string& exec);

// The folders searched for desktop entries, most important first: XDG_DATA_HOME/applications,
// then each XDG_DATA_DIRS folder (default /usr/local/share:/usr/share) + /applications.
std::vector<std::string> desktopEntryFolders();

// The Exec= value of the desktop entry `desktopFileId` found first in `folders`; nullopt when no
// such entry exists or it has no Exec= line.
std::optional<std::string> desktopEntryExec(const std::string& desktopFileId,
                                            const std::vector<std::string>& folders);

} // namespace vx::platform
