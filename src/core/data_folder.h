#pragma once
// Where the log, the INI file and the template folder live: the program's own folder when it is
// writable (a portable install), otherwise the per-user folders; --data-dir overrides both.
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
// Paths inside one folder (a portable install or --data-dir).
DataPaths DataPathsIn(const std::string& folder);

const DataPaths& dataPaths();
void SetDataPaths(DataPaths paths);

// The folder of the running executable, with trailing "/".
std::string ProgramFolder();

} // namespace vx
