#pragma once
// Text measuring and line breaking for layout. A TextMeasurer answers glyph advances in em (so one
// table serves every size); the Qt one reads real font metrics, the fixed one gives deterministic
// widths for golden tests. Lines break at spaces, between CJK characters (not before closing or
// after opening punctuation) and inside a word only when the word alone is too wide.
#include "report/layout/display_list.h"

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vx::report {

// Metrics of one face (family, weight, slant) in em units; advances are looked up once each. Safe
// to use from several threads (a page is painted while the one before it is written): a known
// advance is read without a lock, and the look-ups of new ones take turns.
class FaceMetrics {
  public:
    FaceMetrics(std::function<float(char32_t)> advanceOf, float ascent, float descent, float leading);
    float advance(char32_t cp) const;
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineSpacing() const { return ascent_ + descent_ + leading_; }

  private:
    using AdvancePage = std::array<std::atomic<float>, 256>; // NaN: not looked up yet
    float lookUp(char32_t cp) const;

    std::function<float(char32_t)> advanceOf_;
    float ascent_, descent_, leading_;
    mutable std::mutex lookUpMutex_;
    mutable std::vector<std::unique_ptr<AdvancePage>> ownedPages_;  // under lookUpMutex_
    mutable std::array<std::atomic<AdvancePage*>, 0x1100> pages_{}; // by code point / 256
};

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual const FaceMetrics& face(const FontSpec& font) const = 0;
};

// Every ASCII character half an em, everything else a whole em; ascent 0.8, descent 0.2.
class FixedMeasurer : public TextMeasurer {
  public:
    FixedMeasurer();
    const FaceMetrics& face(const FontSpec& font) const override;

  private:
    FaceMetrics face_;
};

// Em to layout units at a font size in points.
inline double emToLu(double em, double sizePt) {
    return em * sizePt * 2540.0 / 72.0;
}

struct TextLine {
    std::size_t begin = 0, end = 0; // byte range in the text, trailing blanks excluded
    double widthEm = 0;
};

// Where breaking may stop when the rest cannot be shown: after `lines` lines; and, without wrapping,
// a line is measured only until it is wider than widthEm (its widthEm then says only that it is
// wider, and it ends at its "\n"). The lines given are those of the whole text's breaking.
struct LineStop {
    std::size_t lines = std::numeric_limits<std::size_t>::max();
    double widthEm = std::numeric_limits<double>::infinity();
};

// Breaks UTF-8 text into lines no wider than maxWidthEm (when wrap), always at "\n".
std::vector<TextLine> breakLines(std::string_view text, const FaceMetrics& face, double maxWidthEm, bool wrap,
                                 const LineStop& stop = {});
double textWidthEm(std::string_view text, const FaceMetrics& face);
// The longest prefix of `text` (whole characters) no wider than maxWidthEm.
std::size_t fitPrefix(std::string_view text, const FaceMetrics& face, double maxWidthEm);

} // namespace vx::report
