#pragma once
// The program's own "system.ini" in the data folder. Errors are never reported: reading falls back
// to the default, writing is abandoned.
#include <string>

namespace vx {

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& defaultValue);
void WriteIniString(const std::string& section, const std::string& key, const std::string& value);

} // namespace vx
