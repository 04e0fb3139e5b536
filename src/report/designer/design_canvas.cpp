/*
 * Draws the report design as a page of stacked bands and turns mouse, key and drop input into
 * edits of the DesignDocument. rebuild() lays out the bands from the definition: each band is a
 * caption strip over the picture from pictureOfSection or pictureOfGrid. It runs on every change
 * signal, and painting and hit-testing then read bands_. Coordinates are millimetres on the
 * canvas, which differs from print position because of the caption strips; toPx and toMm convert
 * them. A press picks one drag kind and copies the whole definition. Each dragTo step recomputes
 * from that copy and edits under a merge key, so one drag is one undoable command.
 */
#include "report/designer/design_canvas.h"

#include "report/designer/design_document.h"
#include "report/designer/design_properties.h"
#include "report/model/template_file.h"
#include "report/output/qt_measurer.h"
#include "report/output/qt_painter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace vx::report {

namespace {
constexpr double kRulerPx = 22;    // the rulers along the top and the left
constexpr double kMarginPx = 18;   // grey around the page
// Each band's caption takes this much canvas height above the band, so canvas y runs ahead of
// print y by one caption per band.
constexpr double kCaptionMm = 4.5; // the strip that names a band
constexpr double kGridBarMm = 1.5; // the bar that holds the grid's rows and group strips together
constexpr double kGrabPx = 4;      // how near an edge a press takes it
constexpr double kHandlePx = 7;
constexpr double kGridStepMm = 1; // the snap grid
// Merge keys: the steps of one drag (and consecutive drags of the same kind) are one command.
enum MergeKey { kMoveKey = 100, kResizeKey, kBandKey, kColumnKey, kNudgeKey };
const QColor kSelection(0, 120, 215);
const QColor kGuide(232, 17, 110);

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

DesignCanvas::DesignCanvas(DesignDocument& document, QWidget* parent) : QWidget(parent), document_(document) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    setAutoFillBackground(false);
    // Any edit rebuilds the bands, while a selection change only repaints. The first rebuild fills
    // bands_ before the first paint.
    connect(&document_, &DesignDocument::changed, this, &DesignCanvas::rebuild);
    connect(&document_, &DesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

// --------------------------------------------------------------------------------------------
// Geometry

double DesignCanvas::pxPerMm() const {
    // Screen pixels per millimetre at the current zoom: at 96 dpi and zoom 1, 96 / 25.4 ≈ 3.78.
    return logicalDpiX() / 25.4 * zoom_;
}

QPointF DesignCanvas::toPx(double xMm, double yMm) const {
    const double s = pxPerMm();
    // The page's origin sits past the ruler and the grey margin, 40 px in. At 96 dpi and zoom 1,
    // (10 mm, 0) maps to about (77.8, 40).
    return {kRulerPx + kMarginPx + xMm * s, kRulerPx + kMarginPx + yMm * s};
}

QPointF DesignCanvas::toMm(QPointF px) const {
    const double s = pxPerMm();
    return {(px.x() - kRulerPx - kMarginPx) / s, (px.y() - kRulerPx - kMarginPx) / s};
}

double DesignCanvas::pageWidthPx() const {
    return paperSizeMm(document_.definition().page).first * pxPerMm();
}

void DesignCanvas::rebuild() {
    const ReportDefinition& def = document_.definition();
    auto measurer = qtMeasurer();
    bands_.clear();
    // Bands stack from the top margin down. y is the canvas position where the next band's caption
    // starts.
    double y = def.page.margins.top;
    // With a top margin of 10 and a band 20 mm high, the caption starts at 10, the band at 14.5,
    // and the next caption at 34.5.
    auto addBand = [&](Band band, double height) {
        band.captionTop = y;
        band.top = y + kCaptionMm;
        band.height = height;
        y = band.top + height;
        bands_.push_back(std::move(band));
    };
    auto addSection = [&](SectionKind kind) {
        Band band;
        band.section = kind;
        band.picture = pictureOfSection(def, kind, measurer);
        const double height = band.picture.heightMm;
        addBand(std::move(band), height);
    };
    if (def.labels) { // a label sheet: one cell to design, the label's size; nothing else prints
        Band band;
        band.section = SectionKind::Label;
        band.picture = pictureOfSection(def, SectionKind::Label, measurer);
        // A label band is as tall as the label itself, not the picture's flowed height.
        addBand(std::move(band), def.labels->height);
    } else {
        addSection(SectionKind::ReportHeader);
        addSection(SectionKind::PageHeader);
    }
    if (def.detailGrid && !def.labels) {
        Band band;
        band.grid = true;
        band.gridPicture = pictureOfGrid(def, measurer, kCaptionMm);
        const double height = band.gridPicture.heightMm;
        addBand(std::move(band), height);
        // The groups' headers and footers inside the grid, where they print among its rows, each
        // a strip with its caption.
        const double gridTop = bands_.back().top;
        // The strips are copied because pushing into bands_ may reallocate it, which would
        // invalidate a loop over bands_.back().
        for (const GridPicture::Strip& strip : std::vector(bands_.back().gridPicture.strips)) {
            Band inner;
            inner.section = strip.section;
            inner.inGrid = true;
            inner.picture = pictureOfSection(def, strip.section, measurer);
            inner.captionTop = gridTop + strip.topMm;
            inner.top = inner.captionTop + kCaptionMm;
            // The strip from the grid picture already includes the caption, so the section's own
            // height is the strip minus kCaptionMm.
            inner.height = strip.heightMm - kCaptionMm;
            bands_.push_back(std::move(inner));
        }
        // The strips sit inside the grid band and do not advance y. The next band follows the grid
        // as a whole.
        y = gridTop + height;
    }
    if (!def.labels) {
        addSection(SectionKind::PageFooter);
        addSection(SectionKind::ReportFooter);
    }
    // The canvas page ends one bottom margin below the last band.
    pageHeightMm_ = y + def.page.margins.bottom;
    // Where each band prints on the first page: the page header at the top margin, the page footer
    // above the bottom margin, the rest one after the other below the header.
    const double paperH = paperSizeMm(def.page).second;
    // With a 10 mm top margin and a 15 mm page header printing on the first page, the first
    // flowing band prints at 25 mm.
    double flow = def.page.margins.top;
    if (def.pageHeader && def.pageHeader->visible && def.pageHeader->onFirstPage)
        if (const Band* header = bandOf(SectionKind::PageHeader)) flow += header->height;
    for (Band& band : bands_) {
        if (!band.grid && band.section == SectionKind::PageHeader) {
            band.printTop = def.page.margins.top;
        } else if (!band.grid && band.section == SectionKind::PageFooter) {
            // The footer's bottom touches the bottom margin: on A4 (297 mm) with a 10 mm margin, a
            // 12 mm footer prints at 275.
            band.printTop = paperH - def.page.margins.bottom - band.height;
        } else {
            band.printTop = flow;
            flow += band.height;
        }
    }
    auto cutOffs = designCutOffs(def, measurer);
    std::vector<FlowNote> notes;
    // A note is kept for each sub-report that flowedTops moved down by more than 0.005 mm,
    // together with how far it moved.
    for (const Band& band : bands_)
        if (const auto& section = band.grid ? std::nullopt : sectionSlot(def, band.section))
            for (std::size_t i = 0; i < section->controls.size() && i < band.picture.controlTopsMm.size();
                 ++i)
                if (const ControlDef& c = section->controls[i];
                    c.type == ControlType::SubReport && band.picture.controlTopsMm[i] - c.top > 0.005)
                    notes.push_back(
                        {{band.section, static_cast<int>(i)}, band.picture.controlTopsMm[i] - c.top});
    // findingsChanged is emitted only when the cut-offs or notes differ from the last rebuild, not
    // on every edit.
    const bool changed = cutOffs != cutOffs_ || notes != flowNotes_;
    cutOffs_ = std::move(cutOffs);
    flowNotes_ = std::move(notes);
    updateSize();
    update();
    if (changed) emit findingsChanged();
}

void DesignCanvas::updateSize() {
    const double s = pxPerMm();
    const QSize size(
        static_cast<int>(kRulerPx + 2 * kMarginPx + paperSizeMm(document_.definition().page).first * s),
        static_cast<int>(kRulerPx + 2 * kMarginPx + pageHeightMm_ * s));
    setMinimumSize(size);
    // The widget grows to the new minimum but is never shrunk here below the size it already has.
    resize(std::max(size.width(), width()), std::max(size.height(), height()));
    updateGeometry();
}

QSize DesignCanvas::sizeHint() const {
    return minimumSize();
}

const DesignCanvas::Band* DesignCanvas::bandAt(double yMm) const {
    // A group's strip before the grid it stands in.
    for (const bool inGrid : {true, false})
        for (const Band& b : bands_)
            if (b.inGrid == inGrid && yMm >= b.captionTop && yMm < b.top + b.height + 0.001) return &b;
    return nullptr;
}

const DesignCanvas::Band* DesignCanvas::bandOf(SectionKind kind) const {
    for (const Band& b : bands_)
        if (!b.grid && b.section == kind) return &b;
    return nullptr;
}

const DesignCanvas::Band* DesignCanvas::gridBand() const {
    for (const Band& b : bands_)
        if (b.grid) return &b;
    return nullptr;
}

QRectF DesignCanvas::bandRect(SectionKind kind) const {
    const Band* b = bandOf(kind);
    if (!b) return {};
    return QRectF(toPx(0, b->top), toPx(paperSizeMm(document_.definition().page).first, b->top + b->height));
}

QRectF DesignCanvas::controlRect(ControlRef ref) const {
    const ControlDef* c = findControl(document_.definition(), ref);
    const Band* b = bandOf(ref.section);
    if (!c || !b) return {};
    const double left = document_.definition().page.margins.left;
    // Where it prints: a control beside a sub-report pushes the sub-report down.
    const auto& tops = b->picture.controlTopsMm;
    // The flowed top from the picture is used when there is one, so a sub-report shows where it
    // prints. Otherwise the designed top is used.
    const double top = ref.index >= 0 && static_cast<std::size_t>(ref.index) < tops.size()
                           ? tops[static_cast<std::size_t>(ref.index)]
                           : c->top;
    // Control lefts count from the printable area's left edge, so the left margin is added.
    // normalized() turns a line drawn leftward or upward into a valid rectangle.
    return QRectF(toPx(left + c->left, b->top + top),
                  toPx(left + c->left + c->width, b->top + top + c->height))
        .normalized();
}

QRectF DesignCanvas::gridRect() const {
    const Band* b = gridBand();
    if (!b || b->gridPicture.columnEdgesMm.empty()) return {};
    const auto& edges = b->gridPicture.columnEdgesMm;
    // The grid spans from its first column edge to its last, over the full band including the
    // strips.
    return QRectF(toPx(edges.front(), b->top), toPx(edges.back(), b->top + b->height));
}

QRectF DesignCanvas::columnRect(int column) const {
    const Band* b = gridBand();
    // A column needs both its left edge and its right edge, so the last valid column is
    // edges.size() - 2.
    if (!b || column < 0 || column + 1 >= static_cast<int>(b->gridPicture.columnEdgesMm.size())) return {};
    const auto& edges = b->gridPicture.columnEdgesMm;
    return QRectF(toPx(edges[static_cast<std::size_t>(column)], b->top + b->gridPicture.titleTopMm),
                  toPx(edges[static_cast<std::size_t>(column) + 1], b->top + b->height));
}

QRectF DesignCanvas::titleRect(int column) const {
    const Band* b = gridBand();
    const QRectF whole = columnRect(column);
    if (whole.isNull()) return {};
    // b is set here: whole is non-null only when the grid band exists.
    return QRectF(whole.topLeft(),
                  QPointF(whole.right(), toPx(0, b->top + b->gridPicture.titleBottomMm).y()));
}

std::optional<ControlRef> DesignCanvas::controlAt(QPointF px) const {
    const ReportDefinition& def = document_.definition();
    auto inBand = [&](const Band& band) -> std::optional<ControlRef> {
        const auto& section = band.grid ? std::nullopt : sectionSlot(def, band.section);
        if (!section) return std::nullopt;
        for (int i = static_cast<int>(section->controls.size()) - 1; i >= 0; --i) { // the front one first
            const ControlRef ref{band.section, i};
            // Each rectangle is widened by half the grab distance on every side, so thin controls
            // can still be picked.
            if (controlRect(ref).adjusted(-kGrabPx / 2, -kGrabPx / 2, kGrabPx / 2, kGrabPx / 2).contains(px))
                return ref;
        }
        return std::nullopt;
    };
    const Band* under = bandAt(toMm(px).y());
    if (under)
        if (auto ref = inBand(*under)) return ref;
    // A control placed above or below its band (a negative top reaching into the margin).
    for (const Band& band : bands_)
        if (&band != under)
            if (auto ref = inBand(band)) return ref;
    return std::nullopt;
}

namespace {
std::array<QPointF, 8> handlePoints(const QRectF& r) {
    const QPointF c = r.center();
    // Handles are numbered clockwise from the top-left: corners are even, edge midpoints are odd.
    // dragTo and the hover cursors rely on this order.
    return {r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),   QPointF(r.right(), c.y()),
            r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
}
} // namespace

int DesignCanvas::handleAt(QPointF px) const {
    auto controls = document_.selectedControls();
    // Handles are offered only when exactly one control is selected.
    if (controls.size() != 1) return -1;
    const auto points = handlePoints(controlRect(controls.front()));
    for (int i = 0; i < 8; ++i)
        if (std::abs(points[static_cast<std::size_t>(i)].x() - px.x()) <= kHandlePx / 2 + 1 &&
            std::abs(points[static_cast<std::size_t>(i)].y() - px.y()) <= kHandlePx / 2 + 1)
            return i;
    return -1;
}

int DesignCanvas::columnBorderAt(QPointF px) const {
    const Band* b = gridBand();
    if (!b) return -1;
    const QPointF mm = toMm(px);
    if (bandAt(mm.y()) != b) return -1; // a group's strip in the grid takes its own presses
    const auto& edges = b->gridPicture.columnEdgesMm;
    // edges[0] is the grid's left edge and cannot be dragged. A press near edges[i] takes the
    // border of column i - 1. With edges {10, 40, 70}, a press near 40 takes column 0.
    for (std::size_t i = 1; i < edges.size(); ++i)
        if (std::abs(toPx(edges[i], 0).x() - px.x()) <= kGrabPx) return static_cast<int>(i) - 1;
    return -1;
}

int DesignCanvas::columnAt(double xMm) const {
    const Band* b = gridBand();
    if (!b) return -1;
    const auto& edges = b->gridPicture.columnEdgesMm;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        if (xMm >= edges[i] && xMm < edges[i + 1]) return static_cast<int>(i);
    return -1;
}

int DesignCanvas::insertIndexAt(double xMm) const {
    const Band* b = gridBand();
    if (!b || b->gridPicture.columnEdgesMm.size() < 2) return 0;
    const auto& edges = b->gridPicture.columnEdgesMm;
    int index = 0;
    // Counts the column midpoints to the left of x. With edges {10, 40, 70}, x = 20 gives 0, x =
    // 30 gives 1, and x = 60 gives 2.
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        if (xMm > (edges[i] + edges[i + 1]) / 2) index = static_cast<int>(i) + 1;
    return index;
}

double DesignCanvas::snap(double mm) const {
    // With the grid on, the value snaps to whole millimetres; otherwise it only goes through
    // roundMm.
    return snap_ ? std::round(mm / kGridStepMm) * kGridStepMm : roundMm(mm);
}

// --------------------------------------------------------------------------------------------
// Selection and commands

void DesignCanvas::setZoom(double zoom) {
    zoom = std::clamp(zoom, 0.25, 4.0);
    // A request that leaves the zoom unchanged returns early and emits nothing.
    if (std::abs(zoom - zoom_) < 1e-6) return;
    zoom_ = zoom;
    updateSize();
    update();
    emit zoomChanged(zoom_);
}

void DesignCanvas::setSnapToGrid(bool on) {
    snap_ = on;
    update();
}

void DesignCanvas::beginInsert(ControlType type) {
    inserting_ = type;
    preset_.reset();
    setCursor(Qt::CrossCursor);
}

void DesignCanvas::beginInsert(ControlDef preset) {
    inserting_ = preset.type;
    // The next press inserts this whole control instead of a new one of its type.
    preset_ = std::move(preset);
    setCursor(Qt::CrossCursor);
}

void DesignCanvas::copySelection() {
    auto controls = document_.selectedControls();
    if (controls.empty()) return;
    QApplication::clipboard()->setText(q(copyControlsText(document_.definition(), controls)));
    // The paste count restarts at each copy, so the first paste after it is offset by 2 mm.
    pasteCount_ = 0;
}

void DesignCanvas::cutSelection() {
    copySelection();
    deleteSelection();
}

void DesignCanvas::paste() {
    const std::string text = QApplication::clipboard()->text().toStdString();
    if (text.empty()) return;
    // Pasted controls go to the section of the first selected control or section. Otherwise they
    // go to the report header, or to the page header when there is no report header but a page
    // header exists.
    SectionKind target = SectionKind::ReportHeader;
    const auto& selection = document_.selection();
    if (!selection.empty() && (selection.front().kind == DesignItem::Kind::Control ||
                               selection.front().kind == DesignItem::Kind::Section))
        target = selection.front().section;
    else if (!document_.definition().reportHeader && document_.definition().pageHeader)
        target = SectionKind::PageHeader;
    // Each paste lands a little further on, so copies do not hide each other.
    const double offset = 2.0 * ++pasteCount_;
    std::vector<ControlRef> added;
    try {
        document_.edit(tr("Paste"), [&](ReportDefinition& d) {
            added = pasteControlsText(d, text, target, offset, offset);
        });
    } catch (const TemplateError&) {
        // Clipboard text that does not parse as controls throws TemplateError. It is ignored here,
        // and the selection stays as it was.
        return; // the clipboard holds something else: nothing to paste
    }
    std::vector<DesignItem> items;
    for (const ControlRef& ref : added)
        items.push_back(DesignItem::control(ref));
    document_.setSelection(std::move(items));
}

void DesignCanvas::deleteSelection() {
    auto controls = document_.selectedControls();
    std::vector<int> columns;
    for (const DesignItem& item : document_.selection())
        if (item.kind == DesignItem::Kind::Column) columns.push_back(item.index);
    if (controls.empty() && columns.empty()) return;
    // Columns are removed from the highest index down, so each removal leaves the indexes still to
    // remove unchanged: 3 goes before 1.
    std::sort(columns.rbegin(), columns.rend());
    document_.edit(tr("Delete"), [&](ReportDefinition& d) {
        removeControls(d, controls);
        for (int column : columns)
            removeColumn(d, column);
    });
    document_.setSelection({});
}

void DesignCanvas::nudge(double dxMm, double dyMm) {
    auto controls = document_.selectedControls();
    if (controls.empty()) return;
    document_.edit(
        tr("Move"), [&](ReportDefinition& d) { moveControls(d, controls, dxMm, dyMm); }, kNudgeKey);
}

// --------------------------------------------------------------------------------------------
// Painting

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Paint order matters: the page and background first, then band chrome, pictures, drag guides,
    // cut-off marks, selection and rubber band. Rulers come last, so they sit over everything.
    p.fillRect(rect(), palette().color(QPalette::Mid).lighter(130));
    const ReportDefinition& def = document_.definition();
    const double paperW = paperSizeMm(def.page).first;
    const QRectF page(toPx(0, 0), toPx(paperW, pageHeightMm_));
    // A shadow offset by 3 px.
    p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 40));
    p.fillRect(page, Qt::white);
    paintBackground(p);

    // The printable area's edges.
    p.setPen(QPen(QColor(190, 190, 190), 0, Qt::DashLine));
    const double left = toPx(def.page.margins.left, 0).x(),
                 right = toPx(paperW - def.page.margins.right, 0).x();
    p.drawLine(QPointF(left, page.top()), QPointF(left, page.bottom()));
    p.drawLine(QPointF(right, page.top()), QPointF(right, page.bottom()));

    for (const Band& band : bands_)
        paintBand(p, band);
    // The bands' contents over all the bands' strips, clipped to the page only: nothing clips ink
    // to its band in print, so a large font that rises above its box shows whole here as well.
    p.save();
    p.setClipRect(page);
    for (const Band& band : bands_)
        paintBandPicture(p, band);
    p.restore();

    // Guides of the drag under way.
    p.setPen(QPen(kGuide, 0, Qt::DashLine));
    for (double x : drag_.guidesX)
        p.drawLine(QPointF(toPx(x, 0).x(), page.top()), QPointF(toPx(x, 0).x(), page.bottom()));
    for (double y : drag_.guidesY)
        p.drawLine(QPointF(page.left(), toPx(0, y).y()), QPointF(page.right(), toPx(0, y).y()));

    paintCutOffs(p);
    paintSelection(p);
    if (drag_.kind == DragKind::RubberBand) {
        p.setPen(QPen(kSelection, 0, Qt::DashLine));
        p.setBrush(QColor(0, 120, 215, 30));
        p.drawRect(drag_.rubber);
    }
    paintRulers(p);
}

// The canvas is the page with a caption strip above each band, so the scan is shown in slices: the
// margins at the top and the bottom as they are, and behind each band the part of the paper where
// that band prints on the first page. Always at the template's screen opacity, printed or not, so
// the design stays readable over it.
void DesignCanvas::paintBackground(QPainter& p) {
    const ReportDefinition& def = document_.definition();
    const PageBackground& background = def.background;
    if (background.picture.empty()) return;
    // The image is decoded again only when the picture's shared bytes change, not on every paint.
    if (backgroundBytes_ != background.picture.shared()) {
        backgroundBytes_ = background.picture.shared();
        background_ = QImage::fromData(reinterpret_cast<const uchar*>(background.picture.data()),
                                       static_cast<int>(background.picture.size()));
    }
    if (background_.isNull()) return;
    const auto [paperW, paperH] = paperSizeMm(def.page);
    // Image pixels per millimetre of paper, used to map a paper range onto the image's rows.
    const double perMmY = background_.height() / paperH;
    auto slice = [&](double canvasTop, double paperTop, double height) {
        // A band printing above the paper's top loses that part. For printTop -3 and height 10,
        // the slice starts 3 mm lower on the canvas with height 7, from paper row 0.
        if (paperTop < 0) {
            canvasTop -= paperTop;
            height += paperTop;
            paperTop = 0;
        }
        // Nothing is drawn past the paper's bottom.
        height = std::min(height, paperH - paperTop);
        if (height <= 0) return;
        p.drawImage(QRectF(toPx(0, canvasTop), toPx(paperW, canvasTop + height)), background_,
                    QRectF(0, paperTop * perMmY, background_.width(), height * perMmY));
    };
    p.save();
    p.setOpacity(std::clamp(background.opacity, 0.0, 1.0));
    slice(0, 0, def.page.margins.top);
    for (const Band& band : bands_)
        slice(band.top, band.printTop, band.height);
    slice(pageHeightMm_ - def.page.margins.bottom, paperH - def.page.margins.bottom, def.page.margins.bottom);
    p.restore();
}

void DesignCanvas::paintBand(QPainter& p, const Band& band) {
    const ReportDefinition& def = document_.definition();
    const double paperW = paperSizeMm(def.page).first;
    // What stands in the grid is indented past the grid's bar, which runs down its left edge.
    const double indentMm = band.inGrid ? kGridBarMm : 0;
    const QRectF caption(toPx(indentMm, band.captionTop), toPx(paperW, band.top));
    const QRectF body(toPx(0, band.top), toPx(paperW, band.top + band.height));
    const bool present = band.grid || sectionSlot(def, band.section).has_value();
    const bool hidden = !band.grid && present && !sectionSlot(def, band.section)->visible;

    p.fillRect(caption, QColor(232, 238, 247));
    p.setPen(QColor(170, 185, 205));
    p.drawLine(caption.topLeft(), caption.topRight());
    QFont font = this->font();
    font.setPixelSize(std::max(9, static_cast<int>(caption.height() * 0.62)));
    p.setFont(font);
    p.setPen(QColor(60, 80, 110));
    QString label = band.grid ? tr("Detail grid") : captionOf(band.section);
    // A group's header or footer names the grid group it belongs to by its field.
    if (const auto level = band.grid ? std::nullopt : groupLevelOf(band.section); level && def.detailGrid)
        label =
            tr("%1: by %2")
                .arg(label,
                     QString::fromStdString(def.detailGrid->groups[static_cast<std::size_t>(*level)].field));
    if (band.section == SectionKind::Label && def.labels)
        label = tr("%1 %2 × %3 mm, %4 × %5 on a sheet")
                    .arg(label)
                    .arg(def.labels->width)
                    .arg(def.labels->height)
                    .arg(def.labels->columns)
                    .arg(def.labels->rows);
    if (!present) label = tr("%1 (none; drop a control here to add it)").arg(label);
    if (hidden) label = tr("%1 (hidden)").arg(label);
    p.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    if (band.grid)
        p.fillRect(QRectF(toPx(0, band.top), toPx(kGridBarMm, band.top + band.height)),
                   QColor(170, 185, 205));

    // Dots only every 5 mm, and only at zoom 1 or more with snapping on.
    if (snap_ && zoom_ >= 1 && !band.grid && present) { // the 1 mm grid, a dot every 5 mm to keep it quiet
        p.setPen(QPen(QColor(200, 205, 215), 1.2));
        for (double x = def.page.margins.left; x <= paperW - def.page.margins.right + 0.01; x += 5)
            for (double y = 0; y <= band.height + 0.01; y += 5)
                p.drawPoint(toPx(x, band.top + y));
    }
    if (band.section == SectionKind::Label && def.labels && !band.grid) {
        // The label's edges; what lies past its right edge prints on the next label.
        const double l = def.page.margins.left, r = l + def.labels->width;
        // The part past the label's right edge is tinted.
        p.fillRect(QRectF(toPx(r, band.top), toPx(paperW, band.top + band.height)), QColor(0, 0, 0, 18));
        p.setPen(QPen(QColor(90, 120, 170), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(toPx(l, band.top), toPx(r, band.top + band.height)), 4, 4);
    }
    if (!band.grid && present) { // the lower edge, dragged to change the height
        p.setPen(QPen(QColor(150, 170, 200), 0, Qt::DotLine));
        p.drawLine(body.bottomLeft(), body.bottomRight());
    }
}

void DesignCanvas::paintBandPicture(QPainter& p, const Band& band) {
    const ReportDefinition& def = document_.definition();
    // GridPicture derives from BandPicture, so the grid band paints through the same path.
    const BandPicture& picture = band.grid ? static_cast<const BandPicture&>(band.gridPicture) : band.picture;
    // A band whose picture has no document has nothing to paint.
    if (!picture.document) return;
    const bool hidden =
        !band.grid && sectionSlot(def, band.section) && !sectionSlot(def, band.section)->visible;
    p.save();
    if (hidden) p.setOpacity(0.45);
    // The scale turns layout units into pixels. The origin is the paper's left edge at the band's
    // top, matching page coordinates.
    paintPage(p, *picture.document, picture.page, pxPerMm() / kLuPerMm, toPx(0, band.top));
    p.restore();
}

// What prints cut off: a red frame round it and a red edge where the paper or the printable
// width ends, the part past it tinted.
void DesignCanvas::paintCutOffs(QPainter& p) {
    const ReportDefinition& def = document_.definition();
    const double paperW = paperSizeMm(def.page).first;
    const QColor red(220, 30, 30);
    p.save();
    p.setBrush(Qt::NoBrush);
    for (const DesignCutOff& cut : cutOffs_) {
        QRectF r;
        double edgeMm = 0;
        if (cut.kind == CutOff::Kind::GridTooWide && !cut.inSubReport) {
            r = gridRect();
            // The limit for a grid that is too wide is the printable area's right edge.
            edgeMm = paperW - def.page.margins.right;
        } else if (cut.control) {
            r = controlRect(*cut.control);
            const ControlDef* c = findControl(def, *cut.control);
            // A control starting left of the paper is marked at the paper's left edge; any other
            // is marked at its right edge.
            edgeMm = c && def.page.margins.left + c->left < 0 ? 0 : paperW;
        }
        if (r.isNull()) continue;
        const double edge = toPx(edgeMm, 0).x();
        // A control lying across the paper's full width horizontally is cut off at the top or
        // bottom, so it gets no edge line or tint.
        if (cut.control && r.left() >= toPx(0, 0).x() - 0.5 && r.right() <= toPx(paperW, 0).x() + 0.5) {
            // Off the paper's top or bottom (a page header or footer): the frame alone.
            p.setPen(QPen(red, 1, Qt::DashLine));
            p.drawRect(r.adjusted(-2, -2, 2, 2));
            continue;
        }
        // The tinted part runs from the control to the edge on the side where it overflows.
        const QRectF past = edgeMm == 0 ? QRectF(QPointF(r.left(), r.top()), QPointF(edge, r.bottom()))
                                        : QRectF(QPointF(edge, r.top()), QPointF(r.right(), r.bottom()));
        p.fillRect(past, QColor(220, 30, 30, 50));
        p.setPen(QPen(red, 1, Qt::DashLine));
        p.drawRect(r.adjusted(-2, -2, 2, 2));
        p.setPen(QPen(red, 3));
        p.drawLine(QPointF(edge, r.top() - 2), QPointF(edge, r.bottom() + 2));
    }
    p.restore();
}

void DesignCanvas::paintSelection(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    for (const DesignItem& item : document_.selection()) {
        QRectF r;
        if (item.kind == DesignItem::Kind::Control)
            r = controlRect(item.controlRef());
        else if (item.kind == DesignItem::Kind::Column)
            r = columnRect(item.index);
        else if (item.kind == DesignItem::Kind::Grid)
            r = gridRect();
        else if (item.kind == DesignItem::Kind::Section)
            r = bandRect(item.section);
        if (r.isNull()) continue;
        if (item.kind == DesignItem::Kind::Column) p.fillRect(r, QColor(0, 120, 215, 28));
        p.setPen(QPen(kSelection, 1, item.kind == DesignItem::Kind::Section ? Qt::DotLine : Qt::DashLine));
        p.drawRect(r.adjusted(-1, -1, 1, 1));
    }
    auto controls = document_.selectedControls();
    if (controls.size() == 1) {
        p.setPen(QPen(kSelection, 1));
        p.setBrush(Qt::white);
        for (QPointF pt : handlePoints(controlRect(controls.front())))
            p.drawRect(QRectF(pt.x() - kHandlePx / 2, pt.y() - kHandlePx / 2, kHandlePx, kHandlePx));
    }
    // While a column is dragged, a line marks the column edge where it would be inserted.
    if (drag_.kind == DragKind::ColumnMove && drag_.index >= 0) { // where the column will go
        const Band* b = gridBand();
        const QPointF at = mapFromGlobal(QCursor::pos());
        int to = insertIndexAt(toMm(at).x());
        const auto& edges = b->gridPicture.columnEdgesMm;
        const double x =
            toPx(edges[static_cast<std::size_t>(std::clamp<int>(to, 0, int(edges.size()) - 1))], 0).x();
        p.setPen(QPen(kGuide, 2));
        p.drawLine(QPointF(x, toPx(0, b->top).y()), QPointF(x, toPx(0, b->top + b->height).y()));
    }
}

void DesignCanvas::paintRulers(QPainter& p) {
    const double s = pxPerMm();
    const QColor back = palette().color(QPalette::Window);
    p.fillRect(QRectF(0, 0, width(), kRulerPx), back);
    p.fillRect(QRectF(0, 0, kRulerPx, height()), back);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(QPointF(0, kRulerPx), QPointF(width(), kRulerPx));
    p.drawLine(QPointF(kRulerPx, 0), QPointF(kRulerPx, height()));
    QFont font = this->font();
    font.setPixelSize(9);
    p.setFont(font);
    // Label spacing follows pixels per centimetre: 30 or more labels every 10 mm, 12 or more every
    // 20, else every 50. At 96 dpi and zoom 1, 37.8 px gives 10; at zoom 0.25, 9.45 px gives 50.
    const int labelEvery = s * 10 >= 30 ? 10 : s * 10 >= 12 ? 20 : 50;
    const double paperW = paperSizeMm(document_.definition().page).first;
    p.setPen(palette().color(QPalette::WindowText));
    for (int mm = 0; mm <= static_cast<int>(paperW); ++mm) {
        const double x = toPx(mm, 0).x();
        // Millimetre ticks are drawn only at 3 px per mm or more; 5 and 10 mm ticks are always
        // drawn.
        const double len = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : (s >= 3 ? 3 : 0);
        if (len > 0) p.drawLine(QPointF(x, kRulerPx - len), QPointF(x, kRulerPx));
        if (mm % labelEvery == 0) p.drawText(QPointF(x + 2, 10), QString::number(mm));
    }
    // The vertical ruler counts within each band: positions there are what the properties show.
    for (const Band& band : bands_) {
        for (int mm = 0; mm <= static_cast<int>(band.height); ++mm) {
            // Millimetres of the grid that fall inside a group strip are skipped, so the strip's
            // own band numbers them.
            if (band.grid && bandAt(band.top + mm) != &band) continue; // a strip counts its own
            const double y = toPx(0, band.top + mm).y();
            const double len = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : (s >= 3 ? 3 : 0);
            if (len > 0) p.drawLine(QPointF(kRulerPx - len, y), QPointF(kRulerPx, y));
            if (mm % labelEvery == 0 && mm > 0) p.drawText(QPointF(2, y + 3), QString::number(mm));
        }
        // The ruler beside each caption strip is blanked, so the counting visibly restarts in the
        // next band.
        p.fillRect(QRectF(0, toPx(0, band.captionTop).y(), kRulerPx - 1, kCaptionMm * s),
                   QColor(232, 238, 247));
    }
    // The corner where the rulers cross is cleared of ticks from both.
    p.fillRect(QRectF(0, 0, kRulerPx, kRulerPx), back);
}

// --------------------------------------------------------------------------------------------
// Mouse and keys

BoxMm DesignCanvas::snapBox(BoxMm box, SectionKind section, bool moveX, bool moveY) {
    // The guides are cleared first, so only lines from this snap are shown.
    drag_.guidesX.clear();
    drag_.guidesY.clear();
    const ReportDefinition& def = document_.definition();
    const Band* band = bandOf(section);
    const double marginLeft = def.page.margins.left;
    // The snap distance is the grab distance in millimetres: about 1.06 mm at 96 dpi and zoom 1.
    const double tolerance = kGrabPx / pxPerMm();
    // Horizontal candidates are the printable left and right edges; vertical ones are the
    // section's top and bottom. Every unselected control adds its start, end and centre.
    std::vector<double> xs{0, paperSizeMm(def.page).first - def.page.margins.left - def.page.margins.right};
    std::vector<double> ys{0};
    if (const auto& s = sectionSlot(def, section)) {
        ys.push_back(s->height);
        auto selected = document_.selectedControls();
        for (int i = 0; i < static_cast<int>(s->controls.size()); ++i) {
            if (std::find(selected.begin(), selected.end(), ControlRef{section, i}) != selected.end())
                continue;
            const ControlDef& c = s->controls[static_cast<std::size_t>(i)];
            xs.insert(xs.end(), {c.left, c.left + c.width, c.left + c.width / 2});
            ys.insert(ys.end(), {c.top, c.top + c.height, c.top + c.height / 2});
        }
    }
    // The first edge (start, end, centre) that lines up with a candidate wins; else the grid.
    auto align = [&](double start, double size, const std::vector<double>& lines, double origin,
                     std::vector<double>& guides) {
        // Start, end and centre are tried in that order, and the first match wins. A box whose
        // left is 29.6 next to a candidate at 30 moves to 30, and its guide is drawn at left
        // margin + 30.
        for (double offset : {0.0, size, size / 2})
            for (double line : lines)
                if (std::abs(start + offset - line) <= tolerance) {
                    // Guides are stored in canvas millimetres: x gains the left margin, y gains
                    // the band's top.
                    guides.push_back(origin + line);
                    return line - offset;
                }
        return snap(start);
    };
    // Only the directions being moved are snapped. Vertical snapping needs the section's band on
    // the canvas.
    if (moveX) box.left = align(box.left, box.width, xs, marginLeft, drag_.guidesX);
    if (moveY && band) box.top = align(box.top, box.height, ys, band->top, drag_.guidesY);
    return box;
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    const QPointF px = event->position();
    const QPointF mm = toMm(px);
    const ReportDefinition& def = document_.definition();
    drag_ = Drag{};
    drag_.startMm = mm;
    // The whole definition is copied at press time, so each drag step is computed from it rather
    // than added onto the last step.
    drag_.startDesign = def;
    const Band* band = bandAt(mm.y());

    // A pending insert takes the press and ends insert mode whether or not the insert succeeds.
    if (inserting_) {
        const ControlType type = *inserting_;
        inserting_.reset();
        unsetCursor();
        insertControl(type, px, std::exchange(preset_, std::nullopt));
        return;
    }
    // What a press takes is tried in this order: resize handle, column border, band bottom edge,
    // control, grid column, and finally a rubber band.
    if (int handle = handleAt(px); handle >= 0) {
        drag_.kind = DragKind::Resize;
        drag_.handle = handle;
        return;
    }
    if (int border = columnBorderAt(px); border >= 0) {
        drag_.kind = DragKind::ColumnBorder;
        drag_.index = border;
        document_.setSelection({DesignItem::column(border)});
        return;
    }
    // The lower edge of a section's band.
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const Band& b = bands_[i];
        if (!b.grid && sectionSlot(def, b.section) &&
            std::abs(toPx(0, b.top + b.height).y() - px.y()) <= kGrabPx && !controlAt(px)) {
            drag_.kind = DragKind::BandHeight;
            drag_.index = static_cast<int>(i);
            document_.setSelection({DesignItem::sectionOf(b.section)});
            return;
        }
    }
    const bool additive = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (auto ref = controlAt(px)) {
        const DesignItem item = DesignItem::control(*ref);
        auto items = document_.selection();
        auto found = std::find(items.begin(), items.end(), item);
        if (additive) {
            if (found != items.end())
                items.erase(found);
            else
                items.push_back(item);
        } else if (found == items.end() || items.front().kind != DesignItem::Kind::Control) {
            items = {item};
        } else if (found != items.begin()) { // the pressed one leads the drag and anchors alignment
            std::rotate(items.begin(), found, found + 1);
        }
        // A control press leaves only controls selected.
        std::erase_if(items, [](const DesignItem& i) { return i.kind != DesignItem::Kind::Control; });
        document_.setSelection(std::move(items));
        // A shift or control press only changes the selection and starts no move.
        if (!document_.selectedControls().empty() && !additive) drag_.kind = DragKind::Move;
        return;
    }
    if (band && band->grid) {
        const int column = columnAt(mm.x());
        if (column >= 0) {
            document_.setSelection({DesignItem::column(column)});
            drag_.kind = DragKind::ColumnMove;
            drag_.index = column;
        } else {
            document_.setSelection({DesignItem{DesignItem::Kind::Grid}});
        }
        return;
    }
    drag_.kind = DragKind::RubberBand;
    drag_.additive = additive;
    drag_.rubber = QRectF(px, px);
    if (!additive) {
        // A non-additive press on empty space selects the band's section, the report outside all
        // bands, or nothing on a band with no section.
        if (band && sectionSlot(def, band->section))
            document_.setSelection({DesignItem::sectionOf(band->section)});
        else if (!band)
            document_.setSelection({DesignItem{DesignItem::Kind::Report}});
        else
            document_.setSelection({});
    }
}

bool DesignCanvas::insertControl(ControlType type, QPointF px, std::optional<ControlDef> preset) {
    const QPointF mm = toMm(px);
    const Band* band = bandAt(mm.y());
    // Inserts happen only on a section band. Returning false lets a drop be refused.
    if (!band || band->grid) return false;
    const SectionKind kind = band->section;
    // Positions are relative to the printable left edge and the band's top, and are snapped.
    const double left = snap(std::max(mm.x(), 0.0) - document_.definition().page.margins.left),
                 top = snap(std::max(0.0, mm.y() - band->top));
    ControlRef ref;
    ControlDef control = newControl(type, left, top);
    if (preset) {
        const PageSetup& page = document_.definition().page;
        const double printable = paperSizeMm(page).first - page.margins.left - page.margins.right;
        control = std::move(*preset);
        // A preset is kept inside the printable width: with 190 mm printable, a 50 mm preset
        // pressed at 170 lands at 140.
        control.left = roundMm(std::max(0.0, std::min(left, printable - control.width)));
        control.top = top;
    }
    document_.edit(tr("Insert %1").arg(captionOf(type)),
                   [&](ReportDefinition& d) { ref = addControl(d, kind, std::move(control)); });
    document_.setSelection({DesignItem::control(ref)});
    return true;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF px = event->position();
    if (drag_.kind == DragKind::None || !(event->buttons() & Qt::LeftButton)) {
        if (inserting_) return;
        // What a press here would take, shown by the cursor.
        static constexpr Qt::CursorShape handleCursors[] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        // The cursor shape follows the handle numbering: diagonals at the corners, vertical and
        // horizontal at the edge midpoints.
        if (int h = handleAt(px); h >= 0)
            setCursor(handleCursors[h]);
        else if (columnBorderAt(px) >= 0)
            setCursor(Qt::SplitHCursor);
        else if (controlAt(px))
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        return;
    }
    dragTo(px);
}

void DesignCanvas::dragTo(QPointF px) {
    const QPointF mm = toMm(px);
    const double dx = mm.x() - drag_.startMm.x(), dy = mm.y() - drag_.startMm.y();
    const ReportDefinition& start = drag_.startDesign;
    switch (drag_.kind) {
    case DragKind::Move: {
        auto controls = document_.selectedControls();
        // The first selected control is the anchor: it is snapped, and every other selected
        // control moves by the same amount.
        const ControlDef* anchor = findControl(start, controls.front());
        if (!anchor) return;
        BoxMm moved = boxOf(*anchor);
        moved.left += dx;
        moved.top += dy;
        moved = snapBox(moved, controls.front().section, true, true);
        const double sx = moved.left - anchor->left, sy = moved.top - anchor->top;
        document_.edit(
            tr("Move"),
            [&](ReportDefinition& d) {
                for (const ControlRef& ref : controls)
                    if (const ControlDef* from = findControl(start, ref)) {
                        BoxMm box = boxOf(*from);
                        // Each control is stopped at minLeftMm and minTopMm. A control that
                        // already started past that limit is held at its start position instead,
                        // so it does not jump.
                        box.left = std::max(std::min(from->left, minLeftMm(d)), box.left + sx);
                        box.top = std::max(std::min(from->top, minTopMm(d)), box.top + sy);
                        setBox(*findControl(d, ref), box);
                    }
            },
            kMoveKey);
        break;
    }
    case DragKind::Resize: {
        const ControlRef ref = document_.selectedControls().front();
        const ControlDef* from = findControl(start, ref);
        if (!from) return;
        double l = from->left, t = from->top, r = l + from->width, b = t + from->height;
        const int h = drag_.handle;
        // Each handle moves its own edges. Handle 4, bottom-right, moves r and b; handle 1 moves
        // only t.
        if (h == 0 || h == 6 || h == 7) l = snap(l + dx);
        if (h == 2 || h == 3 || h == 4) r = snap(r + dx);
        if (h == 0 || h == 1 || h == 2) t = snap(t + dy);
        if (h == 4 || h == 5 || h == 6) b = snap(b + dy);
        // A line keeps its direction; a box flips into place when dragged past its other edge.
        if (from->type != ControlType::Line) {
            if (r < l) std::swap(l, r);
            if (b < t) std::swap(t, b);
        }
        document_.edit(
            tr("Resize"),
            [&](ReportDefinition& d) {
                // Up to the paper's edge; the far edges stay.
                const double left = std::max(std::min(from->left, minLeftMm(d)), l),
                             top = std::max(std::min(from->top, minTopMm(d)), t);
                setControlBox(d, ref, {left, top, r - left, b - top});
            },
            kResizeKey);
        break;
    }
    case DragKind::BandHeight: {
        const Band& band = bands_[static_cast<std::size_t>(drag_.index)];
        // A label band's height comes from the label size, not from a section.
        const double height = band.section == SectionKind::Label && start.labels
                                  ? start.labels->height
                                  : sectionSlot(start, band.section)->height;
        document_.edit(
            tr("Band height"),
            [&](ReportDefinition& d) { setSectionHeight(d, band.section, snap(height + dy)); }, kBandKey);
        break;
    }
    case DragKind::ColumnBorder: {
        // The width is the column's width at press time plus the horizontal travel, then snapped.
        const double width = start.detailGrid->columns[static_cast<std::size_t>(drag_.index)].width;
        document_.edit(
            tr("Column width"),
            [&](ReportDefinition& d) { setColumnWidth(d, drag_.index, snap(width + dx)); }, kColumnKey);
        break;
    }
    case DragKind::ColumnMove:
    case DragKind::RubberBand:
        // For a column move, only the rubber corner is updated here. The column is moved on
        // release.
        drag_.rubber.setBottomRight(px);
        update();
        break;
    case DragKind::None:
        break;
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_.kind == DragKind::RubberBand) finishRubberBand();
    if (drag_.kind == DragKind::ColumnMove) {
        const double xMm = toMm(event->position()).x();
        // Less than 2 mm of travel counts as a click, and the column stays put.
        if (std::abs(xMm - drag_.startMm.x()) >= 2) {
            int to = insertIndexAt(xMm);
            // Dropping column 0 at insert index 3 puts it at 2, because the indexes after it shift
            // down once it is removed.
            if (to > drag_.index) --to; // the column leaves its own place first
            const int from = drag_.index;
            document_.edit(tr("Move column"), [&](ReportDefinition& d) { moveColumn(d, from, to); });
            document_.setSelection({DesignItem::column(to)});
        }
    }
    drag_.kind = DragKind::None;
    drag_.guidesX.clear();
    drag_.guidesY.clear();
    // The saved definition is released once the drag ends.
    drag_.startDesign = {};
    update();
}

void DesignCanvas::finishRubberBand() {
    const QRectF area = drag_.rubber.normalized();
    // A rubber band under 3 px in both directions counts as a click and keeps the selection the
    // press set.
    if (area.width() < 3 && area.height() < 3) return;
    std::vector<DesignItem> items = drag_.additive ? document_.selection() : std::vector<DesignItem>{};
    std::erase_if(items, [](const DesignItem& i) { return i.kind != DesignItem::Kind::Control; });
    for (SectionKind kind : sectionKindsOf(document_.definition()))
        if (const auto& s = sectionSlot(document_.definition(), kind))
            for (int i = 0; i < static_cast<int>(s->controls.size()); ++i) {
                const DesignItem item = DesignItem::control({kind, i});
                // The 0.5 px padding gives a zero-width or zero-height line an area to intersect.
                if (area.intersects(controlRect({kind, i}).adjusted(0, 0, 0.5, 0.5)) &&
                    std::find(items.begin(), items.end(), item) == items.end())
                    items.push_back(item);
            }
    document_.setSelection(std::move(items));
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPointF px = event->position();
    if (auto ref = controlAt(px)) {
        const ControlDef* c = findControl(document_.definition(), *ref);
        if (c && (c->type == ControlType::Text || c->type == ControlType::Barcode)) {
            document_.setSelection({DesignItem::control(*ref)});
            editInPlace(DesignItem::control(*ref));
        }
        return;
    }
    if (const int column = columnAt(toMm(px).x()); column >= 0 && titleRect(column).contains(px))
        editInPlace(DesignItem::column(column));
}

void DesignCanvas::editInPlace(const DesignItem& item) {
    // Any editor still open is discarded without committing.
    delete inPlace_;
    QRectF area;
    QString text;
    const ReportDefinition& def = document_.definition();
    if (item.kind == DesignItem::Kind::Control) {
        area = controlRect(item.controlRef());
        text = q(findControl(def, item.controlRef())->text);
    } else {
        area = titleRect(item.index);
        text = q(def.detailGrid->columns[static_cast<std::size_t>(item.index)].title.text);
    }
    inPlace_ = new QLineEdit(text, this);
    inPlace_->setObjectName("inPlaceEditor");
    // The editor covers the control or title and is at least 80 × 22 px.
    inPlace_->setGeometry(
        area.toRect().adjusted(0, 0, 0, 0).united(QRect(area.topLeft().toPoint(), QSize(80, 22))));
    inPlace_->selectAll();
    inPlace_->show();
    inPlace_->setFocus();
    QLineEdit* editor = inPlace_;
    auto commit = [this, editor, item] {
        // editingFinished can fire after a cancel or after another editor has replaced this one.
        // The guard ignores such late signals.
        if (inPlace_ != editor) return;
        const std::string value = editor->text().toStdString();
        // inPlace_ is cleared before the edit, because the edit rebuilds the canvas.
        inPlace_ = nullptr;
        editor->deleteLater();
        document_.edit(tr("Edit text"), [&](ReportDefinition& d) {
            if (item.kind == DesignItem::Kind::Control) {
                if (ControlDef* c = findControl(d, item.controlRef())) c->text = value;
            } else if (exists(d, item)) {
                d.detailGrid->columns[static_cast<std::size_t>(item.index)].title.text = value;
            }
        });
        setFocus();
    };
    connect(inPlace_, &QLineEdit::editingFinished, this, commit);
    // Escape drops the typing: without this the key reached the canvas, the editor stayed open and
    // the next focus change wrote what was to be dropped.
    auto* cancel = new QAction(editor);
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setShortcutContext(Qt::WidgetShortcut);
    editor->addAction(cancel);
    connect(cancel, &QAction::triggered, this, [this, editor] {
        if (inPlace_ != editor) return;
        inPlace_ = nullptr;
        editor->deleteLater();
        setFocus();
    });
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    // One step of the 1 mm grid; Alt for the fine 0.1 mm.
    const double step = event->modifiers() & Qt::AltModifier ? 0.1 : kGridStepMm;
    switch (event->key()) {
    case Qt::Key_Left:
        return nudge(-step, 0);
    case Qt::Key_Right:
        return nudge(step, 0);
    case Qt::Key_Up:
        return nudge(0, -step);
    case Qt::Key_Down:
        return nudge(0, step);
    case Qt::Key_Delete:
        return deleteSelection();
    case Qt::Key_Escape:
        // Escape also ends insert mode.
        inserting_.reset();
        unsetCursor();
        return document_.setSelection({});
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy)) return copySelection();
    if (event->matches(QKeySequence::Cut)) return cutSelection();
    if (event->matches(QKeySequence::Paste)) return paste();
    if (event->matches(QKeySequence::SelectAll)) {
        std::vector<DesignItem> items;
        // Select All takes every control of every section, not columns.
        for (SectionKind kind : sectionKindsOf(document_.definition()))
            if (const auto& s = sectionSlot(document_.definition(), kind))
                for (int i = 0; i < static_cast<int>(s->controls.size()); ++i)
                    items.push_back(DesignItem::control({kind, i}));
        return document_.setSelection(std::move(items));
    }
    QWidget::keyPressEvent(event);
}

void DesignCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return QWidget::wheelEvent(event);
    // Each wheel notch with Ctrl scales the zoom by 10% up or down; without Ctrl the wheel scrolls
    // as usual.
    setZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
    event->accept();
}

std::unique_ptr<QMimeData> toolMimeData(ControlType type) {
    auto data = std::make_unique<QMimeData>();
    const std::string_view name = nameOf(type);
    // The payload is the control type's name; droppedControl reads it back.
    data->setData(kControlMimeType, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    return data;
}

namespace {
std::optional<ControlType> droppedControl(const QMimeData& data) {
    if (!data.hasFormat(kControlMimeType)) return std::nullopt;
    return parseName<ControlType>(data.data(kControlMimeType).toStdString());
}
} // namespace

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kFieldMimeType) || droppedControl(*event->mimeData()))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
    const Band* band = bandAt(toMm(event->position()).y());
    // A field goes on a band or the grid (a column); a new control only on a band.
    const bool takes = band && (event->mimeData()->hasFormat(kFieldMimeType) ||
                                (!band->grid && droppedControl(*event->mimeData())));
    if (takes)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent* event) {
    if (auto type = droppedControl(*event->mimeData())) {
        if (insertControl(*type, event->position())) event->acceptProposedAction();
        return;
    }
    // Several fields dragged at once arrive one name a line, in the panel's order.
    std::vector<std::string> fields;
    // Empty lines in the field list are skipped.
    for (const QByteArray& name : event->mimeData()->data(kFieldMimeType).split('\n'))
        if (!name.isEmpty()) fields.push_back(name.toStdString());
    const QPointF mm = toMm(event->position());
    const Band* band = bandAt(mm.y());
    if (!band || fields.empty()) return;
    const double marginLeft = document_.definition().page.margins.left;
    const std::vector<KnownField>& known = document_.knownFields();
    std::vector<DesignItem> added;
    if (band->grid) {
        int at = insertIndexAt(mm.x());
        document_.edit(tr("Add column"), [&](ReportDefinition& d) {
            for (const std::string& field : fields) {
                const KnownField* k = findKnownField(known, field);
                // Each field goes in at the index the drop call returns, and the next field
                // follows it.
                at = k ? dropKnownFieldsOnGrid(d, {*k}, at) : dropFieldOnGrid(d, field, at);
                added.push_back(DesignItem::column(at++));
            }
        });
    } else {
        const SectionKind kind = band->section;
        double top = snap(std::max(0.0, mm.y() - band->top));
        document_.edit(tr("Add field"), [&](ReportDefinition& d) {
            for (const std::string& field : fields) {
                const double left = snap(std::max(mm.x(), 0.0) - marginLeft);
                if (const KnownField* k = findKnownField(known, field)) {
                    for (const ControlRef& ref : dropFieldPair(d, *k, kind, left, top))
                        added.push_back(DesignItem::control(ref));
                } else {
                    added.push_back(DesignItem::control(dropFieldOnSection(d, field, kind, left, top)));
                }
                // Fields dropped on a section are stacked one pair height plus 1 mm apart, each at
                // the same left.
                top += kPairHeightMm + 1; // the next one on the line below
            }
        });
    }
    document_.setSelection(std::move(added));
    event->acceptProposedAction();
}

} // namespace vx::report
