// Base64 decoding never fails, agrees with re-encoding for clean input, and the scrambler is symmetric.
#include "net/mime64.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string bytes = vx::Base64Decode2(text);
    if (bytes.size() > size) std::abort();
    if (vx::Base64Decode2(vx::Base64Encode2(text)) != text) std::abort();
    std::string scrambled = text;
    vx::SetEncrypt(scrambled, "0123456789ABCDEF0123456789ABCDEF");
    vx::SetEncrypt(scrambled, "0123456789ABCDEF0123456789ABCDEF");
    if (scrambled != text) std::abort();
    if (vx::MimeDecode(vx::MimeEncode(text)) != text) std::abort();
    return 0;
}
