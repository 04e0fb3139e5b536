#pragma once
#include <string>
#include <string_view>

namespace vx::platform {

void appendUtf8(std::string& out, char32_t codePoint);
bool isValidUtf8(std::string_view bytes);

} // namespace vx::platform
