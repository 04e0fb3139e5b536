#pragma once
#include <string>

namespace vx {

// The reply scramble key: the environment variable VXPRINT_SECRET_CHAR, else "secret_char" of
// section "VXPRINT" in system.ini, else empty (scrambled replies then cannot be read).
std::string LoadSecretKey();

// The key that no text leaving the program may show: set once at start-up, read where text leaves
// (the log, message boxes and their lines on standard error, the design-mode list).
void KeepOutOfSight(std::string key);
// `text` with every occurrence of that key replaced by "********". Keys shorter than four
// characters are left alone: replacing them would garble ordinary text and hide nothing.
std::string WithoutSecret(std::string text);

} // namespace vx
