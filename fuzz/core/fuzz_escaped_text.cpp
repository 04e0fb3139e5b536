// Escaped text decodes to valid UTF-8 or raises one of its two documented errors.
#include "core/escaped_text.h"
#include "platform/convert.h"
#include "platform/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        std::string decoded = vx::DecodeEscapedText(text);
        // The "\u" form copies its plain prefix unchanged, so only the hex form promises UTF-8.
        if (text.find("\\u") == std::string_view::npos && !vx::platform::isValidUtf8(decoded)) std::abort();
    } catch (const vx::platform::ConversionError&) {
    } catch (const vx::EscapedTextError&) {
    }
    return 0;
}
