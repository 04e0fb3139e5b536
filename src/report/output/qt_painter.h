#pragma once
// Painting laid-out pages with QPainter: the one way every output puts ink on a page.
#include "report/layout/layout.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointF>

#include <string>

namespace vx::report {

// The Qt page of a page size in millimetres: landscape when wider than tall. `match` FuzzyMatch
// lets a printer take its own named size (A4, ...) when the size is within its tolerance; PDF files
// keep the exact size. The one conversion printing, PDF and the page setup dialog share.
QPageLayout pageLayoutFor(double widthMm, double heightMm, QPageSize::SizeMatchPolicy match,
                          QMarginsF marginsMm = {});
// The same for page `index` of a laid-out document.
QPageLayout pageLayoutFor(const Document& doc, int index, QPageSize::SizeMatchPolicy match);

// Paper (printer, PDF, image files) gets what prints; the screen (preview) also a page background
// the template does not print (Page::screenBackground).
enum class PaintFor { Paper, Screen };

// Paints `page` of `doc` with its top-left corner at `origin` (device pixels), `pxPerLu` device
// pixels to a hundredth of a millimetre. Images are decoded once a document (its output cache).
void paintPage(QPainter& painter, const Document& doc, const Page& page, double pxPerLu, QPointF origin = {},
               PaintFor target = PaintFor::Paper);

// Page `index` (from 0) as an image at `dpi`, on white.
QImage renderPage(const Document& doc, int index, double dpi, PaintFor target = PaintFor::Paper);

// Writes each page as PNG: PATH for page 1, PATH-2.png ... for the next. Returns the files.
std::vector<std::string> writePngs(const Document& doc, const std::string& path, int dpi);
// Name of the PNG file of page `index` (from 0) for an export to `path`.
std::string pngPageName(const std::string& path, int index);

} // namespace vx::report
