#include "platform/url_scheme.h"

#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <cstdlib>
#include <filesystem>

namespace vx::platform {

namespace fs = std::filesystem;

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}
} // namespace

UrlSchemeFolders userUrlSchemeFolders() {
    const std::string home = envOr("HOME", "/tmp");
    return {envOr("XDG_DATA_HOME", home + "/.local/share") + "/applications",
            envOr("XDG_CONFIG_HOME", home + "/.config") + "/mimeapps.list"};
}

std::string quoteDesktopExecArgument(const std::string& argument) {
    // Inside double quotes the desktop-entry format reserves ", `, $ and \ ; a literal % is doubled.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string registerUrlScheme(const UrlSchemeRegistration& r, const UrlSchemeFolders& folders) {
    std::error_code ec;
    fs::create_directories(folders.applicationsDir, ec);
    const std::string entryPath = folders.applicationsDir + "/" + r.desktopFileId;
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" + r.displayName + "\n"
                        "Exec=" + quoteDesktopExecArgument(r.executable) + " %u\n"
                        "MimeType=x-scheme-handler/" + r.scheme + ";\n"
                        "NoDisplay=true\n"
                        "Terminal=false\n";
    if (!r.iconPath.empty()) entry += "Icon=" + r.iconPath + "\n";
    if (!writeWholeFileAtomically(entryPath, entry)) return entryPath;

    fs::create_directories(fs::path(folders.mimeappsList).parent_path(), ec);
    auto list = IniFile::load(folders.mimeappsList);
    if (!list) return folders.mimeappsList;
    list->setValue("Default Applications", "x-scheme-handler/" + r.scheme, r.desktopFileId);
    if (!list->save(folders.mimeappsList)) return folders.mimeappsList;
    return {};
}

} // namespace vx::platform
