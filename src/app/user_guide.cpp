/*
 * Lists where the installed HTML guide's first page may lie, and picks the first one that exists
 * as a regular file.
 */
#include "app/user_guide.h"

#include <filesystem>

namespace vx::app {

namespace fs = std::filesystem;

std::vector<std::string> UserGuideCandidates(const std::string& programFolder) {
    const std::string page = "share/doc/vxprint/guide/index.html";
    std::vector<std::string> candidates;
    if (!programFolder.empty())
        candidates.push_back((fs::path(programFolder) / ".." / page).lexically_normal());
    const std::string system = "/usr/" + page;
    // A program in /usr/bin already gives the system path, so it is not added twice.
    if (candidates.empty() || candidates.front() != system) candidates.push_back(system);
    return candidates;
}

std::string FindUserGuide(const std::string& programFolder) {
    std::error_code ec;
    for (const auto& path : UserGuideCandidates(programFolder))
        if (fs::is_regular_file(path, ec)) return path;
    return {};
}

} // namespace vx::app
