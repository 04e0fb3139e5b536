/*
 * Finds the scramble key, holds one copy of it for the process, and masks it in outgoing text. The
 * copy used for masking is only what KeepOutOfSight last stored.
 */
#include "core/secret_key.h"

#include "core/ini_values.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace vx {

namespace {
constexpr std::size_t kShortestHiddenKey = 4;
constexpr std::string_view kHidden = "********";

std::string& keyOutOfSight() {
    static std::string key;
    return key;
}
} // namespace

std::string LoadSecretKey() {
    // A variable that is set but empty does not win; the lookup then falls through to system.ini.
    if (const char* fromEnv = std::getenv("VXPRINT_SECRET_CHAR"); fromEnv && *fromEnv) return fromEnv;
    return ReadIniString("VXPRINT", "secret_char", "");
}

void KeepOutOfSight(std::string key) {
    keyOutOfSight() = std::move(key);
}

std::string WithoutSecret(std::string text) {
    const std::string& key = keyOutOfSight();
    // This covers the state before KeepOutOfSight has stored a key of at least four characters:
    // text then passes through unchanged.
    if (key.size() < kShortestHiddenKey) return text;
    // The search resumes after the inserted stars, so they are never rescanned. For key "abcd",
    // "abcdabcd" becomes sixteen stars.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + kHidden.size()))
        text.replace(at, key.size(), kHidden);
    return text;
}

} // namespace vx
