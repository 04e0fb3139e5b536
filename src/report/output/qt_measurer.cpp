/*
 * Maps report font names to installed families and measures faces with Qt. Each face is measured
 * through a QFontMetricsF at a fixed pixel size, and advances, ascent, descent and leading are
 * divided by that size, so layout works in ems. Faces are cached by family, bold and italic, with
 * the last one kept for repeated requests. qtMeasurer hands out one shared instance.
 */
#include "report/output/qt_measurer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace vx::report {

namespace {

// Advances are divided by this size. For example, 128 px at 256 px is 0.5 em.
constexpr int kReferencePixels = 256;

QString defaultFamily() {
    // The family is chosen once per process, on first use.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC",
                                      "WenQuanYi Zen Hei", "Droid Sans Fallback"}) {
            const QString name = QString::fromUtf8(candidate);
            if (installed.contains(name)) return name;
            // On a Chinese desktop the list holds the Chinese name (文泉驿微米黑); the English one
            // still finds the font.
            const QString listed = QFontInfo(QFont(name)).family();
            // QFontInfo reports the family Qt actually matched. That family is accepted only if it
            // is installed and covers Simplified Chinese.
            if (listed != name && installed.contains(listed) &&
                QFontDatabase::writingSystems(listed).contains(QFontDatabase::SimplifiedChinese))
                return listed;
        }
        // With no candidate found, the system's general font is used.
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

} // namespace

QString resolvedFamily(const std::string& family) {
    if (family.empty()) return defaultFamily();
    static const char* const windowsCjk[] = {
        "宋体", "SimSun", "新宋体", "NSimSun",  "黑体", "SimHei", "微软雅黑", "Microsoft YaHei",
        "楷体", "KaiTi",  "仿宋",   "FangSong", "幼圆"};
    for (const char* name : windowsCjk) {
        // A Windows CJK name is replaced only when no font of that name is installed; otherwise it
        // is passed through.
        if (family == name && !QFontDatabase::families().contains(QString::fromUtf8(name)))
            return defaultFamily();
    }
    return QString::fromStdString(family);
}

QFont makeFont(const FontSpec& fontSpec) {
    QFont font(resolvedFamily(fontSpec.family));
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

const FaceMetrics& QtMeasurer::face(const FontSpec& fontSpec) const {
    // Size and underline are not compared, since metrics in ems do not depend on them.
    if (last_ && fontSpec.bold == lastSpec_.bold && fontSpec.italic == lastSpec_.italic &&
        fontSpec.family == lastSpec_.family)
        return *last_;
    lastSpec_ = fontSpec;
    last_ = &lookUp(fontSpec);
    return *last_;
}

const FaceMetrics& QtMeasurer::lookUp(const FontSpec& fontSpec) const {
    // For example, "Arial" bold italic gives "Arial|bi" and plain "Arial" gives "Arial|".
    std::string key = fontSpec.family + (fontSpec.bold ? "|b" : "|") + (fontSpec.italic ? "i" : "");
    auto it = faces_.find(key);
    if (it != faces_.end()) return *it->second;
    QFont font = makeFont(fontSpec);
    font.setPixelSize(kReferencePixels);
    auto metrics = std::make_shared<QFontMetricsF>(font);
    // The closure holds the metrics by shared pointer, so they live as long as the closure. Tab
    // measures as a space; other control characters measure zero.
    auto advanceOf = [metrics](char32_t cp) {
        if (cp == '\t') cp = ' ';
        if (cp < 0x20) return 0.0f;
        return static_cast<float>(metrics->horizontalAdvance(QString::fromUcs4(&cp, 1)) / kReferencePixels);
    };
    auto face =
        std::make_unique<FaceMetrics>(advanceOf, static_cast<float>(metrics->ascent() / kReferencePixels),
                                      static_cast<float>(metrics->descent() / kReferencePixels),
                                      static_cast<float>(metrics->leading() / kReferencePixels));
    // Map nodes and unique_ptr targets do not move, so the returned reference stays valid as more
    // faces are added.
    return *faces_.emplace(std::move(key), std::move(face)).first->second;
}

std::shared_ptr<const TextMeasurer> qtMeasurer() {
    static const auto measurer = std::make_shared<QtMeasurer>();
    return measurer;
}

} // namespace vx::report
