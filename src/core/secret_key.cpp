#include "core/secret_key.h"

#include "core/ini_values.h"

#include <cstdlib>

namespace vx {

std::string LoadSecretKey() {
    if (const char* fromEnv = std::getenv("VXPRINT_SECRET_CHAR"); fromEnv && *fromEnv) return fromEnv;
    return ReadIniString("VXPRINT", "secret_char", "");
}

} // namespace vx
