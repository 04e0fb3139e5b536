#pragma once
// One laid-out page as positioned primitives: text runs, lines, rectangles and images. The preview,
// the printer, PDF and PNG all paint these and nothing else, so what is previewed is what prints.
// Positions are in hundredths of a millimetre from the page's top-left corner; y grows downward.
#include "report/model/template_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vx::report {

using Lu = std::int32_t; // layout unit: 0.01 mm
constexpr Lu kLuPerMm = 100;
inline Lu toLu(double mm) {
    return static_cast<Lu>(mm * kLuPerMm + (mm >= 0 ? 0.5 : -0.5));
}
inline double toMm(Lu lu) {
    return lu / double(kLuPerMm);
}

// A resolved font: every member set.
struct FontSpec {
    std::string family; // empty: the kit's default family
    double size = 9;    // points
    bool bold = false, italic = false, underline = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextItem {
    Lu x = 0, y = 0; // start of the baseline
    Lu width = 0;    // advance width as laid out
    std::uint16_t font = 0;
    Color color = kBlack;
    std::string text; // UTF-8, one line
    float angle = 0;  // degrees counter-clockwise about (x, y); watermarks
};

struct LineItem {
    Lu x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Lu width = 20;
    Color color = kBlack;
    LineStyle style = LineStyle::Solid;
};

struct RectItem {
    Lu x = 0, y = 0, w = 0, h = 0;
    std::optional<Color> fill;
    Lu penWidth = 0; // 0: no outline
    Color penColor = kBlack;
};

struct ImageItem {
    Lu x = 0, y = 0, w = 0, h = 0;
    std::shared_ptr<const std::string> png; // a PNG or JPEG file (report/model/picture.h)
    ImageFit fit = ImageFit::Zoom;
};

using PageItem = std::variant<TextItem, LineItem, RectItem, ImageItem>;

// A page background the template does not print (a pre-printed form's scan): outputs for the
// screen paint it under the items, from the paper's top-left corner, at `opacity`; paper and PDF
// never do. A printed background is the first of the page's items instead.
struct ScreenBackground {
    Lu w = 0, h = 0;
    std::shared_ptr<const std::string> png;
    double opacity = 0.5;
};

struct Page {
    int number = 1; // from 1
    Lu width = 0, height = 0;
    std::vector<FontSpec> fonts; // TextItem::font indexes this
    std::vector<PageItem> items; // in painting order
    std::optional<ScreenBackground> screenBackground;

    std::uint16_t fontIndex(const FontSpec& font);
};

// A readable text dump of a page, one primitive a line, for golden tests and diagnostics.
std::string dumpPage(const Page& page);

} // namespace vx::report
