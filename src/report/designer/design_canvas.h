#pragma once
// The designer's canvas: the page at true size with its bands in page order, each painted by the
// layout engine and the kit's painter (band_pictures.h), with rulers, an optional 1 mm snap grid,
// alignment guides, selection handles, band heights and grid columns to drag, drops of fields, and
// in-place text editing. A view of the design document: every change goes through its edit(), and
// the canvas repaints when the document or its selection changes.
#include "report/designer/band_pictures.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QMimeData;

namespace vx::report {

class DesignDocument;

// The mime type of a field dragged from the fields panel: its name in UTF-8.
inline constexpr const char* kFieldMimeType = "application/x-vxprint-field";
// The mime type of a toolbox item dragged onto the canvas: the control type's name in UTF-8.
inline constexpr const char* kControlMimeType = "application/x-vxprint-control";
std::unique_ptr<QMimeData> toolMimeData(ControlType type);

class DesignCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit DesignCanvas(DesignDocument& document, QWidget* parent = nullptr);

    double zoom() const { return zoom_; } // 1 = true size
    void setZoom(double zoom);
    bool snapToGrid() const { return snap_; }
    void setSnapToGrid(bool on);
    // The next click on a band puts a new control of this type there.
    void beginInsert(ControlType type);
    // The same for a ready-made control (such as "page N of M"): put where the click is, kept
    // inside the printable width.
    void beginInsert(ControlDef preset);

    // Millimetres of the page to widget pixels and back; y is the canvas's own (bands stacked with
    // their caption strips), not the printout's.
    double pxPerMm() const;
    QPointF toPx(double xMm, double yMm) const;
    QPointF toMm(QPointF px) const;
    // Where a control, a band, a column is on the widget.
    QRectF controlRect(ControlRef ref) const;
    QRectF bandRect(SectionKind kind) const;
    QRectF gridRect() const;
    QRectF columnRect(int column) const; // the whole column, title to total rows
    QRectF titleRect(int column) const;  // its title cell
    double pageWidthPx() const;

    void copySelection();
    void cutSelection();
    void paste();
    void deleteSelection();
    void nudge(double dxMm, double dyMm);
    // What of the design prints cut off, found again at each change and marked in red.
    const std::vector<DesignCutOff>& cutOffs() const { return cutOffs_; }
    // A sub-report that prints lower than placed, below the controls beside it (flowedTops), and
    // by how much: the canvas draws it there.
    struct FlowNote {
        ControlRef subReport;
        double pushMm = 0;
        friend bool operator==(const FlowNote&, const FlowNote&) = default;
    };
    const std::vector<FlowNote>& flowNotes() const { return flowNotes_; }
    // Puts a new control of `type` where `px` is (snapped), selected, as one undoable step; false
    // where no section takes controls (off the bands, the grid).
    bool insertControl(ControlType type, QPointF px, std::optional<ControlDef> preset = std::nullopt);

  signals:
    void zoomChanged(double zoom);
    void findingsChanged(); // cutOffs() or flowNotes()

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QSize sizeHint() const override;

  private:
    struct Band {
        bool grid = false;
        bool inGrid = false; // a group's header or footer, drawn where it prints among the grid's rows
        SectionKind section = SectionKind::ReportHeader;
        double captionTop = 0, top = 0, height = 0; // canvas mm
        double printTop = 0; // where it prints on the first page, paper mm: its slice of the background
        BandPicture picture;
        GridPicture gridPicture;
    };
    enum class DragKind { None, Move, Resize, BandHeight, ColumnBorder, ColumnMove, RubberBand };
    struct Drag {
        DragKind kind = DragKind::None;
        QPointF startMm;
        ReportDefinition startDesign;
        int handle = -1; // Resize: 0..7 clockwise from top-left
        int index = -1;  // ColumnBorder, ColumnMove: the column; BandHeight: the band
        QRectF rubber;   // RubberBand, widget pixels
        bool additive = false;
        std::vector<double> guidesX, guidesY; // canvas mm, shown while dragging
    };

    void rebuild();
    const Band* bandAt(double yMm) const;
    const Band* bandOf(SectionKind kind) const;
    const Band* gridBand() const;
    std::optional<ControlRef> controlAt(QPointF px) const;
    int handleAt(QPointF px) const;
    int columnBorderAt(QPointF px) const; // the column whose right border is there, or -1
    int columnAt(double xMm) const;       // the column under x (the grid's), or -1
    int insertIndexAt(double xMm) const;  // where a column dropped at x goes
    double snap(double mm) const;
    // Snaps a moving box to the grid, the margins and the other controls' edges and centres, and
    // records the guides that matched.
    BoxMm snapBox(BoxMm box, SectionKind section, bool moveX, bool moveY);
    void dragTo(QPointF px);
    void finishRubberBand();
    void editInPlace(const DesignItem& item);
    void paintBackground(QPainter& p);             // the form's scan, each band's slice behind it
    void paintBand(QPainter& p, const Band& band); // its strip, grid dots and lower edge
    void paintBandPicture(QPainter& p, const Band& band);
    void paintSelection(QPainter& p);
    void paintCutOffs(QPainter& p);
    void paintRulers(QPainter& p);
    void updateSize();

    DesignDocument& document_;
    std::vector<Band> bands_;
    std::vector<DesignCutOff> cutOffs_;
    std::vector<FlowNote> flowNotes_;
    double pageHeightMm_ = 0;
    QImage background_; // decoded once for the bytes it was decoded from
    std::shared_ptr<const std::string> backgroundBytes_;
    double zoom_ = 1;
    bool snap_ = true;
    std::optional<ControlType> inserting_;
    std::optional<ControlDef> preset_; // what beginInsert(ControlDef) inserts
    Drag drag_;
    QLineEdit* inPlace_ = nullptr;
    int pasteCount_ = 0;
};

} // namespace vx::report
