#pragma once
// Public API of the report kit.
// Text metrics from the installed fonts, through Qt. Advances are read once per character at a
// large unhinted size and scaled, so layout does not depend on the output device's resolution.
#include "report/layout/text_layout.h"

#include <QFont>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vx::report {

class QtMeasurer : public TextMeasurer {
  public:
    const FaceMetrics& face(const FontSpec& font) const override;

  private:
    const FaceMetrics& lookUp(const FontSpec& fontSpec) const;
    // A page may be painted on one thread while another writes the page before it.
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::unique_ptr<FaceMetrics>> faces_;
    // Layout asks for the same face many times in a row.
    mutable FontSpec lastSpec_;
    mutable const FaceMetrics* last_ = nullptr;
};

// The measurer every output shares (needs a QGuiApplication).
std::shared_ptr<const TextMeasurer> qtMeasurer();

// The family a report font stands for: the kit's default CJK family for an empty name, and the
// installed CJK family for the common Windows names templates carry (宋体, 黑体, 微软雅黑, ...).
QString resolvedFamily(const std::string& family);
// A QFont for painting or measuring: no kerning and no hinting, so glyphs advance as laid out.
QFont makeFont(const FontSpec& fontSpec);

} // namespace vx::report
