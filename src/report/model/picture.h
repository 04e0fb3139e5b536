#pragma once
// Pictures as bytes: which files the kit shows (PNG and JPEG, recognised by their own headers),
// their pixel size read from the header alone, and the text forms print data carries them in
// (Base64 or hexadecimal). No pixels are decoded here; the outputs do that once a picture.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::report {

// The largest picture file the kit takes, from a template or from print data.
inline constexpr std::size_t kMaxPictureBytes = 16u << 20;
// The most pixels a picture may decode to: 40 megapixels is a large camera's photo, and about
// 160 MB once decoded.
inline constexpr std::int64_t kMaxPicturePixels = 40'000'000;

enum class PictureFormat { Png, Jpeg };

// The format its first bytes say, or nullopt for anything else.
std::optional<PictureFormat> pictureFormat(std::string_view bytes);

struct PictureInfo {
    PictureFormat format = PictureFormat::Png;
    int width = 0, height = 0;
    // JPEG: colour components (1 grey, 3 YCbCr/RGB, 4 CMYK), whether an Adobe marker says its CMYK
    // is stored inverted, and whether a PDF can carry the bytes as they are (8-bit Huffman coding).
    int components = 0;
    // Resolution the file states (PNG pHYs, JPEG JFIF); 0 when it states none.
    double xDpi = 0, yDpi = 0;
    bool adobeInverted = false;
    bool dctPassThrough = false;
};

// What the header of a picture says, or why it cannot be shown: a short text the page prints in
// the picture's box.
struct PictureProbe {
    std::optional<PictureInfo> info;
    std::string fault;
};
PictureProbe probePicture(std::string_view bytes);

// The bytes of a picture given as text in print data or a parameter: Base64 (line breaks and a
// "data:image/...;base64," head allowed) or hexadecimal digits (an "0x" head allowed). A text of
// hexadecimal digits only is read as hexadecimal. `fault` says why not (not such text, too large).
struct PictureText {
    std::string bytes;
    std::string fault;
};
PictureText pictureBytesFromText(std::string_view text);

} // namespace vx::report
