#pragma once
// Where the log, the INI file and the template folder live: the program's own folder when it is a
// portable copy's and writable, otherwise the per-user folders; --data-dir overrides both.
#include <optional>
#include <string>

namespace vx {

struct DataPaths {
    std::string base;    // m_asExtPath: with trailing "/"
    std::string logFile; // .../vxprint.log
    std::string iniFile; // .../system.ini
    std::string tempDir; // template folder, with trailing "/"
};

DataPaths ResolveDataPaths(const std::string& programDir, const std::optional<std::string>& dataDirOption);
// The system folder that `path` (absolute, symlinks resolved) lies in, such as "/usr" or "/etc";
// empty when none. Their files belong to the package manager (or, in /usr/local, to the
// administrator's installs), so the program never writes there on its own, even when run as root.
// /opt and /var/lib are not among them: /opt holds unpacked copies, /var/lib programs' state and
// service accounts' homes.
std::string SystemPrefixOf(const std::string& path);

// Whether the program's folder (absolute, symlinks resolved) is a portable copy's, which may hold
// its data when writable: a build tree, a copy unpacked into a home or /opt. Never a folder inside
// the system's folders, nor a bin/ or sbin/ folder anywhere: that is an install prefix's, shared with
// other programs (~/.local/bin, a package unpacked into ROOT/usr/bin).
bool IsPortableFolder(const std::string& programDir);

// Paths inside one folder (a portable install or --data-dir).
DataPaths DataPathsIn(const std::string& folder);

const DataPaths& dataPaths();
void SetDataPaths(DataPaths paths);

// The folder of the running executable, with trailing "/".
std::string ProgramFolder();

} // namespace vx
