/*
 * Reads or writes one value of the data folder's INI file. Each call loads the file afresh and
 * keeps nothing between calls; each write saves the whole file again.
 */
#include "core/ini_values.h"

#include "core/data_folder.h"
#include "platform/ini_file.h"

namespace vx {

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    const std::string& path = dataPaths().iniFile;
    // Until data paths are set, the path is empty and the default is returned.
    if (path.empty()) return defaultValue;
    auto ini = platform::IniFile::load(path);
    // A file that cannot be loaded gives the default as well.
    if (!ini) return defaultValue;
    return ini->value(section, key).value_or(defaultValue);
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value) {
    const std::string& path = dataPaths().iniFile;
    if (path.empty()) return;
    auto ini = platform::IniFile::load(path);
    if (!ini) return;
    ini->setValue(section, key, value);
    (void)ini->save(path);
}

} // namespace vx
