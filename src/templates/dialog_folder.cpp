/*
 * Reads and writes the remembered dialog folder under VXPRINT/template_folder. The folder is
 * refused when it is empty, not a directory, or the same folder as the cache.
 */
#include "templates/dialog_folder.h"

#include "core/ini_values.h"
#include "platform/interaction.h"

#include <filesystem>

namespace vx::templates {

namespace {

namespace fs = std::filesystem;

constexpr char kSection[] = "VXPRINT";
constexpr char kKey[] = "template_folder";

bool isCache(const fs::path& folder, const std::string& cacheFolder) {
    std::error_code ec;
    // An empty cacheFolder matches nothing. equivalent sets ec and returns false when a path does
    // not exist.
    return !cacheFolder.empty() && fs::equivalent(folder, cacheFolder, ec);
}

} // namespace

std::string TemplateDialogFolder(const std::string& cacheFolder) {
    const std::string remembered = ReadIniString(kSection, kKey, "");
    std::error_code ec;
    if (!remembered.empty() && fs::is_directory(remembered, ec) && !isCache(remembered, cacheFolder))
        return remembered;
    return platform::interaction().documentsFolder();
}

void RememberTemplateDialogFolder(const std::string& chosenFile, const std::string& cacheFolder) {
    const fs::path folder = fs::path(chosenFile).parent_path();
    // A bare file name has no parent, so nothing is written.
    if (folder.empty() || isCache(folder, cacheFolder)) return;
    WriteIniString(kSection, kKey, folder.string());
}

} // namespace vx::templates
