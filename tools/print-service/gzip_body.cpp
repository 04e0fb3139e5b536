/*
 * Compresses a whole body in one deflate call. The output buffer is sized with deflateBound for
 * the input, so Z_FINISH can complete in a single pass, and the string is then cut to the bytes
 * actually written.
 */
#include "gzip_body.h"

#include <stdexcept>
#include <zlib.h>

namespace vx::service {

std::string GzipFast(std::string_view bytes) {
    // avail_in is a 32-bit count, so a larger body could not be passed in one call.
    if (bytes.size() > 0xFFFFFFFFu)
        throw std::length_error("a body of 4 GiB or more cannot be compressed in one go");
    z_stream stream{};
    // 16 + 15: a gzip header and trailer around a deflate stream with the largest window.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start gzip compression");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip compression did not finish");
    return out;
}

} // namespace vx::service
