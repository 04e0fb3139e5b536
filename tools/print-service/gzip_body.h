#pragma once

#include <string>
#include <string_view>

namespace vx::service {

// `bytes` as a gzip member at zlib's fastest level: a large print-data reply is compressed once
// and sent many times, and level 1 takes a fraction of the default level's time for a body a
// little larger.
std::string GzipFast(std::string_view bytes);

} // namespace vx::service
