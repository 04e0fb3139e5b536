#pragma once
// The delimited-text split of the Windows framework's string lists: items separated by the
// delimiter and by runs of characters with codes 1 to 32; an item that begins with a double quote
// runs to the matching quote, a doubled quote inside standing for one.
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

std::vector<std::string> splitDelimitedText(std::string_view text, char delimiter = ';', char quote = '"');

} // namespace vx::platform
