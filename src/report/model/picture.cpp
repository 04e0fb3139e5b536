/*
 * Reads a PNG or JPEG file's header without decoding any pixels, and turns picture text into
 * bytes. probePicture first applies the byte cap, then recognises the format by its signature and
 * walks the PNG chunks or the JPEG markers to fill a PictureInfo. Both walks end in sized, which
 * refuses zero or oversized dimensions. pictureBytesFromText accepts Base64, a Base64 data URL or
 * hexadecimal, and caps the output size before it decodes anything. Faults come back as short
 * texts in the result.
 */
#include "report/model/picture.h"

#include "platform/base64.h"

namespace vx::report {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Reads a big-endian 32-bit value at `at`. Each byte goes through uint8_t first, so a char above
// 0x7F does not sign-extend into the high bits. The caller must already know that four bytes
// remain.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
// The 16-bit form of be32, with the same byte widening; two bytes must remain at `at`.
unsigned be16(std::string_view b, std::size_t at) {
    return unsigned(std::uint8_t(b[at])) << 8 | unsigned(std::uint8_t(b[at + 1]));
}

PictureProbe fault(std::string text) {
    return PictureProbe{std::nullopt, std::move(text)};
}

// Both probes finish here. The pixel product is taken in 64 bits: 50000 × 50000 is 2.5e9, which is
// past int, and it is refused against the 40'000'000 limit.
PictureProbe sized(PictureInfo info) {
    if (info.width <= 0 || info.height <= 0) return fault("图片尺寸为零");
    if (std::int64_t(info.width) * info.height > kMaxPicturePixels)
        return fault("图片过大(" + std::to_string(info.width) + "×" + std::to_string(info.height) + ")");
    return PictureProbe{info, {}};
}

// The chunks in order up to IEND: a picture cut short in transfer is found here, not by a decoder
// that would show half of it or nothing.
PictureProbe probePng(std::string_view b) {
    // Needs 29 bytes: the eight-byte signature, one chunk head (length and type) and the 13-byte
    // IHDR body. Width and height then sit at offsets 16 and 20.
    if (b.size() < 8 + 8 + 13 || b.substr(12, 4) != "IHDR" || be32(b, 8) != 13) return fault("PNG文件头损坏");
    PictureInfo info;
    info.format = PictureFormat::Png;
    const std::uint32_t w = be32(b, 16), h = be32(b, 20);
    // Values above INT_MAX would turn negative when stored in the int fields.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return fault("PNG文件头损坏");
    info.width = int(w);
    info.height = int(h);
    // Each chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC, so it takes 12 +
    // length bytes. Both bounds are written as subtractions from what remains, so a huge length
    // cannot wrap the sum. Example: IEND has length 0 and needs 12 bytes left.
    for (std::size_t at = 8;;) {
        if (b.size() - at < 12) return fault("图片数据不完整");
        const std::size_t length = be32(b, at);
        if (length > b.size() - at - 12) return fault("图片数据不完整");
        if (b.substr(at + 4, 4) == "IEND") break;
        // pHYs data holds x and y pixels per unit, then a unit byte at data offset 8 (at + 16);
        // unit 1 is the metre. Multiplying by 0.0254 gives pixels per inch, so 11811 × 0.0254 ≈
        // 300 dpi. Any other unit leaves the resolution at 0.
        if (b.substr(at + 4, 4) == "pHYs" && length >= 9 && b[at + 16] == 1) { // per metre
            info.xDpi = be32(b, at + 8) * 0.0254;
            info.yDpi = be32(b, at + 12) * 0.0254;
        }
        at += 12 + length;
    }
    return sized(info);
}

// The markers up to the first scan: the frame header gives the size, the coding and the components.
PictureProbe probeJpeg(std::string_view b) {
    PictureInfo info;
    info.format = PictureFormat::Jpeg;
    bool frame = false;
    // Starts after the two-byte start-of-image marker that pictureFormat already matched. A run of
    // 0xFF bytes is fill before a marker code.
    for (std::size_t at = 2;;) {
        while (at < b.size() && std::uint8_t(b[at]) != 0xFF)
            ++at; // tolerate junk between segments, as decoders do
        while (at < b.size() && std::uint8_t(b[at]) == 0xFF)
            ++at;
        if (at >= b.size()) return fault("图片数据不完整");
        const unsigned marker = std::uint8_t(b[at++]);
        // Start-of-image, TEM and the restart markers carry no length field, so the walk goes
        // straight on to the next marker.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        // An end-of-image before any scan means the file ends before its picture data.
        if (marker == 0xD9) return fault("图片数据不完整");
        if (b.size() - at < 2) return fault("图片数据不完整");
        // The length counts its own two bytes, so a value below 2 is malformed and the body is
        // length − 2 bytes. Adding length to `at` then lands on the next marker.
        const std::size_t length = be16(b, at);
        if (length < 2 || length > b.size() - at) return fault("图片数据不完整");
        const std::string_view segment = b.substr(at + 2, length - 2);
        // The frame markers are 0xC0–0xCF, less 0xC4, 0xC8 and 0xCC, which share that range but
        // are not frames.
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            if (segment.size() < 6) return fault("JPEG文件头损坏");
            // A frame body holds the sample precision, then height and width as 16-bit big-endian
            // values, then the component count at offset 5.
            const int precision = std::uint8_t(segment[0]);
            info.height = int(be16(segment, 1));
            info.width = int(be16(segment, 3));
            info.components = std::uint8_t(segment[5]);
            if (info.components != 1 && info.components != 3 && info.components != 4)
                return fault("不支持的JPEG颜色");
            // Baseline, extended and progressive Huffman coding of 8-bit samples: what PDF readers
            // and Qt both decode. Arithmetic coding, 12-bit and lossless JPEG are refused.
            if (precision != 8 || marker > 0xC2) return fault("不支持的JPEG编码");
            // Only frames 0xC0–0xC2 at 8-bit precision get this far.
            info.dctPassThrough = true;
            frame = true;
        } else if (marker == 0xE0 && segment.size() >= 12 &&
                   segment.substr(0, 5) == std::string_view("JFIF\0", 5)) {
            // In JFIF the unit byte sits at 7 and the densities at 8–11. Unit 0 gives scale 0, so
            // no resolution is stated. Unit 2 with density 118 gives 118 × 2.54 ≈ 300 dpi.
            const int units = std::uint8_t(segment[7]); // 1: per inch, 2: per centimetre
            const double scale = units == 1 ? 1 : units == 2 ? 2.54 : 0;
            info.xDpi = be16(segment, 8) * scale;
            info.yDpi = be16(segment, 10) * scale;
        } else if (marker == 0xEE && segment.size() >= 12 && segment.substr(0, 5) == "Adobe") {
            info.adobeInverted = true;
        } else if (marker == 0xDA) {
            // Start of scan ends the walk, since the header is complete by then. The coded data
            // after it is never read, and a scan before any frame is refused.
            if (!frame) return fault("JPEG文件头损坏");
            return sized(info);
        }
        at += length;
    }
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hexValue(char c) {
    // Only called on characters that isHexDigit accepted. `| 0x20` folds 'A'–'F' to lower case, so
    // 'B' gives 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

} // namespace

std::optional<PictureFormat> pictureFormat(std::string_view bytes) {
    if (bytes.substr(0, 8) == kPngSignature) return PictureFormat::Png;
    if (bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    return std::nullopt;
}

PictureProbe probePicture(std::string_view bytes) {
    // The size cap comes first, so nothing over 16 MiB is walked.
    if (bytes.size() > kMaxPictureBytes) return fault("图片大于16 MiB");
    const auto format = pictureFormat(bytes);
    if (!format) return fault("不是PNG或JPEG图片");
    return *format == PictureFormat::Png ? probePng(bytes) : probeJpeg(bytes);
}

PictureText pictureBytesFromText(std::string_view text) {
    PictureText out;
    // A data URL must contain ";base64" before its first comma, or it is refused. The whole head
    // up to that comma is then dropped.
    if (text.substr(0, 5) == "data:") {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos ||
            text.substr(0, comma).find(";base64") == std::string_view::npos) {
            out.fault = "图片数据不是Base64或十六进制";
            return out;
        }
        text.remove_prefix(comma + 1);
    }
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    // An explicit 0x head forces hexadecimal. Without one, a text of even length made only of hex
    // digits is read as hexadecimal, so "ABCD", which is also valid Base64, gives the two bytes
    // 0xAB 0xCD.
    bool hex = clean.size() > 2 && clean[0] == '0' && (clean[1] == 'x' || clean[1] == 'X');
    if (hex) clean.erase(0, 2);
    if (!hex) {
        hex = clean.size() % 2 == 0;
        for (char c : clean)
            if (!isHexDigit(c)) {
                hex = false;
                break;
            }
    }
    // The output size is estimated before anything is decoded, so an oversized text is refused
    // without building its bytes. Hex gives one byte per two digits, Base64 three bytes per four
    // characters.
    if ((hex ? clean.size() / 2 : clean.size() / 4 * 3) > kMaxPictureBytes) {
        out.fault = "图片大于16 MiB";
        return out;
    }
    if (hex) {
        // Only a text with an 0x head can reach this point with odd length or non-hex digits. It
        // is refused, and no partial bytes are returned.
        if (clean.size() % 2 != 0) {
            out.fault = "图片数据不是Base64或十六进制";
            return out;
        }
        out.bytes.reserve(clean.size() / 2);
        for (std::size_t i = 0; i < clean.size(); i += 2) {
            if (!isHexDigit(clean[i]) || !isHexDigit(clean[i + 1])) {
                out.bytes.clear();
                out.fault = "图片数据不是Base64或十六进制";
                return out;
            }
            out.bytes += char(hexValue(clean[i]) << 4 | hexValue(clean[i + 1]));
        }
        return out;
    }
    // Whatever is not hexadecimal goes to the strict Base64 decoder. A failure there yields the
    // same fault text as bad hexadecimal.
    auto bytes = platform::base64DecodeStrict(clean);
    if (!bytes)
        out.fault = "图片数据不是Base64或十六进制";
    else
        out.bytes = std::move(*bytes);
    return out;
}

} // namespace vx::report
