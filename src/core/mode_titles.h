#pragma once
#include <string>

namespace vx {

extern const char* const kDefaultModeTitle;

// Chinese name of a document type; the default title for an empty or unknown id.
// Throws platform::ConversionError when the id is not an integer.
std::string GetModeTitle(const std::string& modeId);

} // namespace vx
