/*
 * Encodes file bytes in the two text forms used for uploading: upper-case hexadecimal, or
 * comma-separated decimal values.
 */
#include "core/file_encoders.h"

#include "platform/ascii.h"

namespace vx {

std::string StreamToHex(std::string_view bytes) {
    std::string out;
    // Two characters per byte, written in place into storage sized in advance.
    out.resize(bytes.size() * 2);
    char* o = out.data();
    for (unsigned char b : bytes) {
        *o++ = platform::hexDigit(b >> 4);
        *o++ = platform::hexDigit(b);
    }
    return out;
}

std::string StreamToByteList(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 4);
    for (unsigned char b : bytes) {
        // A comma goes before every value but the first, so empty input gives "".
        if (!out.empty()) out += ',';
        out += std::to_string(static_cast<unsigned>(b));
    }
    return out;
}

} // namespace vx
