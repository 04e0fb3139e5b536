#pragma once
// Public API of the report kit.
// The template file kind: the extension of template files and the file dialogs' filter for them.
#include "platform/interaction.h"

#include <string>
#include <string_view>

namespace vx::report {

inline constexpr std::string_view kTemplateExtension = ".grf";
// Its caption is the print service's own text, shown as it stands in every language.
inline const platform::FileFilter kTemplateFileFilter{"grf Files", "*" + std::string(kTemplateExtension)};

} // namespace vx::report
