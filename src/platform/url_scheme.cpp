/*
 * Finds the XDG data and config folders from the environment, writes a desktop entry whose Exec=
 * line quotes the program path with desktopExecArgument, and makes that entry the scheme's default
 * in mimeapps.list through IniFile. The reading side goes the other way. desktopEntryExec takes
 * the first entry with the given id along desktopEntryFolders. splitDesktopExec then undoes the
 * value escapes with unescapeValue before it splits on blanks and quotes, so what
 * desktopExecArgument writes is read back in two steps: value escapes first, then quoting.
 */
#include "platform/url_scheme.h"

#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace vx::platform {

namespace fs = std::filesystem;

namespace {
// An empty variable counts as unset, so HOME set to "" falls back as well.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

bool isReservedInExec(char c) {
    // Any character from this set makes desktopExecArgument quote the whole argument.
    static const std::string reserved = " \t\n\r\"'\\><~|&;$*?#()`";
    return reserved.find(c) != std::string::npos;
}

// Undoes the string escapes of a desktop-entry value (\s \n \t \r \\), which come before quoting.
std::string unescapeValue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash as the very last character has nothing to escape and is copied as it stands.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Consumes the escaped character too, so a doubled backslash followed by s yields a
        // backslash and an s, not a space.
        const char next = value[++i];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += next;
            break; // not a value escape: left for the quoting step
        }
    }
    return out;
}
} // namespace

std::string userDataHome() {
    // With neither variable set this gives /tmp/.local/share; XDG_DATA_HOME, when set, is used
    // whole with nothing appended.
    return envOr("XDG_DATA_HOME", envOr("HOME", "/tmp") + "/.local/share");
}

std::vector<std::string> systemDataDirs() {
    std::vector<std::string> dirs;
    std::stringstream list(envOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
    // Empty entries, as in "a::b" or after a trailing colon, are dropped; the order is kept, so
    // earlier folders stay more important.
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty()) dirs.push_back(dir);
    return dirs;
}

UrlSchemeFolders userUrlSchemeFolders() {
    const std::string configHome = envOr("XDG_CONFIG_HOME", envOr("HOME", "/tmp") + "/.config");
    return {userDataHome() + "/applications", configHome + "/mimeapps.list"};
}

std::string desktopExecArgument(const std::string& argument) {
    // An empty argument is written as "" so it still counts as one argument after splitting.
    bool needsQuotes = argument.empty();
    for (char c : argument)
        needsQuotes = needsQuotes || isReservedInExec(c);
    std::string out = needsQuotes ? "\"" : "";
    for (char c : argument) {
        // Inside double quotes ", `, $ and \ take a backslash, and the value's own escape rule
        // doubles every backslash once more.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
        // The % is written once here and once more below, giving %%, so it cannot be read as a
        // field code such as %u.
        if (c == '%') out += '%';
        // Control characters go out as the value escapes \n, \t and \r; they are reserved, so they
        // always sit inside quotes.
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    // Example: say "hi" becomes "say \\"hi\\"", which unescapeValue turns into "say \"hi\"" and
    // splitDesktopExec into say "hi" again.
    return needsQuotes ? out + "\"" : out;
}

std::optional<std::vector<std::string>> splitDesktopExec(const std::string& exec) {
    // Value escapes are undone first, so a \s inside quotes is already a space when the quoting is
    // parsed.
    const std::string line = unescapeValue(exec);
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Blanks outside quotes end the argument; a run of blanks yields no empty arguments.
        if (c == ' ' || c == '\t') {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        // Set before the quote check, so "" alone still yields an empty argument, and a quoted
        // part glued to plain text, as in a"b c", joins it into the one argument ab c.
        inArgument = true;
        if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Inside quotes a backslash makes the next character literal, and %% becomes one
                // %.
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                else if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%')
                    ++i;
                current += line[i];
            }
            if (i >= line.size()) return std::nullopt;
            continue;
        }
        // Only %% collapses; a field code such as %u passes through as its two characters.
        if (c == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;
        current += line[i];
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

std::vector<std::string> desktopEntryFolders() {
    // The user's folder comes first, so a user entry hides a system entry with the same id.
    std::vector<std::string> folders{userDataHome() + "/applications"};
    for (const auto& dir : systemDataDirs())
        folders.push_back(dir + "/applications");
    return folders;
}

std::optional<std::string> desktopEntryExec(const std::string& desktopFileId,
                                            const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        const std::string path = folder + "/" + desktopFileId;
        if (!fs::exists(path)) continue;
        auto entry = IniFile::load(path);
        // The first existing file decides: if it cannot be loaded, the search stops there instead
        // of trying later folders.
        if (!entry) return std::nullopt;
        return entry->value("Desktop Entry", "Exec");
    }
    return std::nullopt;
}

std::string registerUrlScheme(const UrlSchemeRegistration& r, const UrlSchemeFolders& folders) {
    std::error_code ec;
    // Errors are ignored here; a missing folder shows up as the failed write below, whose path is
    // returned.
    fs::create_directories(folders.applicationsDir, ec);
    const std::string entryPath = folders.applicationsDir + "/" + r.desktopFileId;
    // clang-format off
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" + r.displayName + "\n"
                        "Exec=" + desktopExecArgument(r.executable) + " %u\n"
                        "MimeType=x-scheme-handler/" + r.scheme + ";\n"
                        "NoDisplay=true\n"
                        "Terminal=false\n";
    // clang-format on
    if (!r.icon.empty()) entry += "Icon=" + r.icon + "\n";
    // The entry is written before mimeapps.list is touched, so a failure in the list step leaves
    // the new entry in place.
    if (!writeWholeFileAtomically(entryPath, entry)) return entryPath;

    fs::create_directories(fs::path(folders.mimeappsList).parent_path(), ec);
    auto list = IniFile::load(folders.mimeappsList);
    if (!list) return folders.mimeappsList;
    // Only this key changes; an earlier default for the same scheme is overwritten.
    list->setValue("Default Applications", "x-scheme-handler/" + r.scheme, r.desktopFileId);
    if (!list->save(folders.mimeappsList)) return folders.mimeappsList;
    return {};
}

} // namespace vx::platform
