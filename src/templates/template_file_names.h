#pragma once
// Names of exported template files.
#include <string>
#include <string_view>

namespace vx::templates {

// The file name Export suggests: the template's name with \ / : * ? " < > | turned into "_", or
// the printid when the name is empty.
std::string SuggestedExportName(std::string_view printName, int printId);
// `path` with ".grf" appended unless it already ends so (in any letter case).
std::string WithTemplateExtension(std::string path);

} // namespace vx::templates
