#pragma once
// The program's own date and time formats. On Windows the user's locale is forced to these; here
// they are the program's settings and the desktop's are left alone.
#include <string>

namespace vx::platform {

struct LocaleFormats {
    std::string shortDate; // "yyyy-M-d"
    std::string longDate;  // "yyyy'年'M'月'd'日'"
    std::string time;      // "H:mm:ss"
};

LocaleFormats& localeFormats();

} // namespace vx::platform
