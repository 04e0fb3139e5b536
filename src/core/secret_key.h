#pragma once
#include <string>

namespace vx {

// The reply scramble key: the environment variable VXPRINT_SECRET_CHAR, else "secret_char" of
// section "VXPRINT" in system.ini, else empty (scrambled replies then cannot be read).
std::string LoadSecretKey();

} // namespace vx
