#pragma once
#include <optional>
#include <string>

namespace vx::platform {

// Whole-file reads and writes; the write goes through a temporary file in the same folder and a
// rename, so a reader never sees half a file and a failed write leaves the old file in place.
std::optional<std::string> readWholeFile(const std::string& path);
bool writeWholeFileAtomically(const std::string& path, const std::string& content);

} // namespace vx::platform
