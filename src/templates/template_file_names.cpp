/*
 * Builds export file names; each replacement swaps one character for one, so a name keeps its
 * length.
 */
#include "templates/template_file_names.h"

#include "platform/ascii.h"
#include "report/model/template_file_kind.h"

namespace vx::templates {

std::string SuggestedExportName(std::string_view printName, int printId) {
    if (printName.empty()) return std::to_string(printId);
    std::string name(printName);
    for (char& c : name)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    return name;
}

std::string WithTemplateExtension(std::string path) {
    if (!platform::endsWithIgnoreCase(path, report::kTemplateExtension)) path += report::kTemplateExtension;
    return path;
}

} // namespace vx::templates
