#include "platform/locale_formats.h"

namespace vx::platform {

LocaleFormats& localeFormats() {
    // Start from the common desktop defaults; the program forces its own at start-up.
    static LocaleFormats formats{"dd/MM/yyyy", "dddd, d MMMM yyyy", "HH:mm:ss"};
    return formats;
}

} // namespace vx::platform
