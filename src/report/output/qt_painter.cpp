/*
 * Paints a laid-out page onto any QPainter, with s as device units per layout unit and text,
 * lines, rectangles and pictures drawn in item order. renderPage rasterizes one page at a given
 * dpi with s = dpi/2540, and writePngs saves every page through it. Pictures are decoded through a
 * per-document cache bounded by pixel bytes. pageLayoutFor turns a page size in millimetres into a
 * QPageLayout.
 */
#include "report/output/qt_painter.h"

#include "report/model/report_error.h"
#include "report/output/qt_measurer.h"

#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <map>
#include <mutex>

namespace vx::report {

namespace {

QColor toQColor(Color c) {
    // Color is packed as 0xRRGGBB; any higher bits are ignored.
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

// Pages are painted again and again (preview, thumbnails, printing): each picture is decoded once
// a document while its pixels fit the bound (a photo on each of thousands of rows does not stay).
// The key holds the bytes, so an identity is never reused while cached.
struct DecodedImages : OutputCache {
    static constexpr qsizetype kMaxHeldPixelBytes = qsizetype(256) << 20;
    std::mutex mutex;
    // owner_less orders the keys by their shared owner, not by the bytes' contents.
    std::map<std::shared_ptr<const std::string>, QImage, std::owner_less<>> images;
    qsizetype heldBytes = 0;
};

QImage decodedImage(const Document& doc, const std::shared_ptr<const std::string>& bytes) {
    auto& cache = doc.outputCache<DecodedImages>();
    std::lock_guard lock(cache.mutex);
    auto it = cache.images.find(bytes);
    // A returned QImage shares its pixel data with the cached one.
    if (it != cache.images.end()) return it->second; // shares the pixels
    QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
    // When a new image would push past the bound, the whole cache is dropped first. An image
    // bigger than the bound on its own is still stored.
    if (cache.heldBytes + image.sizeInBytes() > DecodedImages::kMaxHeldPixelBytes) {
        cache.images.clear();
        cache.heldBytes = 0;
    }
    cache.heldBytes += image.sizeInBytes();
    return cache.images.emplace(bytes, std::move(image)).first->second;
}

QRectF imageTarget(const QImage& image, const QRectF& box, ImageFit fit) {
    if (fit == ImageFit::Stretch || image.width() <= 0 || image.height() <= 0) return box;
    QSizeF size = image.size();
    // Zoom scales to the box either way, keeping the aspect ratio. Other fits shrink only when the
    // image is larger than the box; otherwise it is drawn at its pixel size, centred.
    if (fit == ImageFit::Zoom || size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

} // namespace

QPageLayout pageLayoutFor(double widthMm, double heightMm, QPageSize::SizeMatchPolicy match,
                          QMarginsF marginsMm) {
    // QPageSize takes portrait dimensions and the orientation is set apart. For example, 297 × 210
    // mm becomes 210 × 297 mm, Landscape.
    const bool landscape = widthMm > heightMm;
    const QSizeF portrait(landscape ? heightMm : widthMm, landscape ? widthMm : heightMm);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), match),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, marginsMm,
                       QPageLayout::Millimeter, QMarginsF());
}

QPageLayout pageLayoutFor(const Document& doc, int index, QPageSize::SizeMatchPolicy match) {
    return pageLayoutFor(toMm(doc.pageWidth(index)), toMm(doc.pageHeight(index)), match);
}

void paintPage(QPainter& painter, const Document& doc, const Page& page, double s, QPointF origin,
               PaintFor target) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    std::vector<QFont> fonts;
    fonts.reserve(page.fonts.size());
    for (const auto& fontSpec : page.fonts) {
        QFont font = makeFont(fontSpec);
        // Points on this device so that an em is fontSpec.size points of paper at this scale.
        font.setPointSizeF(fontSpec.size * 2540.0 * s / dpi);
        fonts.push_back(font);
    }
    auto pt = [&](Lu x, Lu y) { return QPointF(origin.x() + x * s, origin.y() + y * s); };
    // The background is drawn only for the screen, under everything else, with its opacity clamped
    // to 0–1.
    if (const auto& b = page.screenBackground; b && b->png && target == PaintFor::Screen) {
        const QImage image = decodedImage(doc, b->png);
        if (!image.isNull()) {
            painter.save();
            painter.setOpacity(std::clamp(b->opacity, 0.0, 1.0));
            painter.drawImage(QRectF(pt(0, 0), QSizeF(b->w * s, b->h * s)), image);
            painter.restore();
        }
    }
    int currentFont = -1;
    for (const auto& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            // The font is switched only when the index changes. An index out of range leaves the
            // previous font set.
            if (t->font != currentFont && t->font < fonts.size()) {
                painter.setFont(fonts[t->font]);
                currentFont = t->font;
            }
            painter.setPen(toQColor(t->color));
            const QString text = QString::fromUtf8(t->text.data(), static_cast<qsizetype>(t->text.size()));
            if (t->angle != 0) {
                painter.save();
                painter.translate(pt(t->x, t->y));
                // Qt's y axis points down, so negating the angle turns a positive angle
                // counterclockwise.
                painter.rotate(-t->angle);
                painter.drawText(QPointF(0, 0), text);
                painter.restore();
            } else {
                painter.drawText(pt(t->x, t->y), text);
            }
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            Qt::PenStyle style = l->style == LineStyle::Dash  ? Qt::DashLine
                                 : l->style == LineStyle::Dot ? Qt::DotLine
                                                              : Qt::SolidLine;
            // Lines are at least 0.5 device units wide so thin rules stay visible. Solid lines get
            // square caps and dashed or dotted ones flat caps.
            QPen pen(toQColor(l->color), std::max(l->width * s, 0.5), style,
                     style == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(pt(l->x1, l->y1), pt(l->x2, l->y2));
        } else if (const auto* r = std::get_if<RectItem>(&item)) {
            QRectF rect(pt(r->x, r->y), QSizeF(r->w * s, r->h * s));
            if (r->fill) painter.fillRect(rect, toQColor(*r->fill));
            if (r->penWidth > 0) {
                painter.setPen(QPen(toQColor(r->penColor), std::max(r->penWidth * s, 0.5)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
        } else if (const auto* im = std::get_if<ImageItem>(&item)) {
            // Items without bytes, or whose bytes do not decode, are skipped.
            if (!im->png) continue;
            const QImage image = decodedImage(doc, im->png);
            if (image.isNull()) continue;
            QRectF box(pt(im->x, im->y), QSizeF(im->w * s, im->h * s));
            painter.drawImage(imageTarget(image, box, im->fit), image);
        }
    }
    painter.restore();
}

QImage renderPage(const Document& doc, int index, double dpi, PaintFor target) {
    const Page page = doc.page(index);
    const double s = dpi / 2540.0;
    // The size is rounded to the nearest pixel and is at least 1 × 1.
    QImage image(std::max(1, int(page.width * s + 0.5)), std::max(1, int(page.height * s + 0.5)),
                 QImage::Format_RGB32);
    // Stores the dpi in the image, so a saved PNG carries it.
    const int dotsPerMeter = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, doc, page, s, {}, target);
    painter.end();
    return image;
}

std::string pngPageName(const std::string& path, int index) {
    // The first page keeps the path as given. For example, page index 2 of "out/report.png"
    // becomes "out/report-3.png"; in "a.b/c", the dot before the slash is ignored and the result
    // is "a.b/c-3".
    if (index == 0) return path;
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(index + 1) + path.substr(dot);
}

std::vector<std::string> writePngs(const Document& doc, const std::string& path, int dpi) {
    std::vector<std::string> files;
    for (int i = 0; i < doc.pageCount(); ++i) {
        std::string name = pngPageName(path, i);
        // The first failure throws, and files already written stay on disk.
        if (!renderPage(doc, i, dpi).save(QString::fromStdString(name), "PNG"))
            throw ReportError("cannot write the image file " + name);
        files.push_back(name);
    }
    return files;
}

} // namespace vx::report
