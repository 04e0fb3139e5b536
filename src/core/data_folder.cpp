/*
 * Decides where the log, the INI file and the template folder live, and holds the chosen paths for
 * the process. ResolveDataPaths tries --data-dir first. It then tries the program folder, when
 * that is portable and writable, and otherwise the XDG per-user folders, creating folders as it
 * goes. The result is stored with SetDataPaths and read back everywhere through dataPaths().
 */
#include "core/data_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace vx {

namespace fs = std::filesystem;

namespace {
std::string withSlash(std::string path) {
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset and gives the fallback.
    return (v && *v) ? std::string(v) : fallback;
}

DataPaths& current() {
    static DataPaths paths;
    return paths;
}
} // namespace

std::string SystemPrefixOf(const std::string& path) {
    static const char* const kPrefixes[] = {"/usr",   "/bin",   "/sbin",   "/lib",
                                            "/lib32", "/lib64", "/libx32", "/etc"};
    const fs::path normal = fs::path(path).lexically_normal();
    // A relative path never lies in a system folder.
    if (!normal.is_absolute()) return {};
    for (const char* prefix : kPrefixes) {
        // Compared by whole names: "/usr" holds "/usr/bin", not "/usrx".
        const fs::path folder(prefix);
        // Compares path elements: "/usr/local/bin" starts with the elements of "/usr", so "/usr"
        // is returned.
        if (std::mismatch(folder.begin(), folder.end(), normal.begin(), normal.end()).first == folder.end())
            return prefix;
    }
    return {};
}

bool IsPortableFolder(const std::string& programDir) {
    const fs::path normal = fs::path(programDir).lexically_normal();
    // A trailing slash leaves the filename empty, so "/home/u/bin/" is judged by its parent's
    // name, "bin".
    const fs::path name = normal.has_filename() ? normal.filename() : normal.parent_path().filename();
    return SystemPrefixOf(programDir).empty() && name != "bin" && name != "sbin";
}

DataPaths DataPathsIn(const std::string& folder) {
    std::string base = withSlash(folder);
    return {base, base + "vxprint.log", base + "system.ini", base + "temp/"};
}

DataPaths ResolveDataPaths(const std::string& programDir, const std::optional<std::string>& dataDirOption) {
    if (dataDirOption) {
        std::error_code ec;
        // Creation errors are ignored; the given folder is used even when it could not be made.
        fs::create_directories(*dataDirOption, ec);
        return DataPathsIn(*dataDirOption);
    }
    if (!programDir.empty()) {
        std::error_code ec;
        const std::string real = fs::weakly_canonical(programDir, ec).string();
        // Portability is judged on the resolved path when resolution succeeded, but writability on
        // the folder as given.
        if (IsPortableFolder(ec ? programDir : real) && ::access(programDir.c_str(), W_OK) == 0)
            return DataPathsIn(programDir);
    }

    // Without HOME the per-user folders fall under /tmp.
    const std::string home = envOr("HOME", "/tmp");
    const std::string state = withSlash(envOr("XDG_STATE_HOME", home + "/.local/state")) + "vxprint/";
    const std::string config = withSlash(envOr("XDG_CONFIG_HOME", home + "/.config")) + "vxprint/";
    const std::string cache = withSlash(envOr("XDG_CACHE_HOME", home + "/.cache")) + "vxprint/";
    std::error_code ec;
    fs::create_directories(state, ec);
    fs::create_directories(config, ec);
    fs::create_directories(cache, ec);
    // The log goes in the state folder, the INI file in the config folder and the templates in the
    // cache folder.
    return {state, state + "vxprint.log", config + "system.ini", cache + "temp/"};
}

const DataPaths& dataPaths() {
    return current();
}
void SetDataPaths(DataPaths paths) {
    current() = std::move(paths);
}

std::string ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When /proc cannot be read, the working directory is used; if that fails as well, the empty
    // path becomes "/".
    if (ec) return withSlash(fs::current_path(ec).string());
    return withSlash(exe.parent_path().string());
}

} // namespace vx
