#pragma once
// Where the log, the INI file and the template folder live: the program's own folder when it is
// writable and outside the system's folders (a portable copy: a build tree, an unpacked copy in a
// home or /opt), otherwise the per-user folders; --data-dir overrides both.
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
// administrator's installs), so a copy of the program there never writes beside itself, even when
// run as root. /opt and /var/lib are not among them: /opt holds unpacked copies, /var/lib programs'
// state and service accounts' homes.
std::string SystemPrefixOf(const std::string& path);

// Paths inside one folder (a portable install or --data-dir).
DataPaths DataPathsIn(const std::string& folder);

const DataPaths& dataPaths();
void SetDataPaths(DataPaths paths);

// The folder of the running executable, with trailing "/".
std::string ProgramFolder();

} // namespace vx
