#include "core/file_encoders.h"

namespace vx {

std::string StreamToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.resize(bytes.size() * 2);
    char* o = out.data();
    for (unsigned char b : bytes) {
        *o++ = kDigits[b >> 4];
        *o++ = kDigits[b & 0x0F];
    }
    return out;
}

std::string StreamToByteList(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 4);
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ',';
        out += std::to_string(static_cast<unsigned>(b));
    }
    return out;
}

} // namespace vx
