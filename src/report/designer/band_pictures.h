#pragma once
// What the designer's canvas shows of each band, laid out by the layout engine itself, so fonts,
// borders, alignment and shrinking look as they print. The design is shown with placeholders where
// data would go: a field box shows "[field]", a parameter "[name]", a [#reference#] in a text its
// name in brackets, a barcode a sample code, the grid one content row of "[field]" cells, and a
// sub-report or an image without a picture a dashed frame with its caption.
#include "report/designer/design_edits.h"
#include "report/layout/display_list.h"
#include "report/layout/layout.h"
#include "report/layout/text_layout.h"

#include <memory>
#include <vector>

namespace vx::report {

struct BandPicture {
    // The one-page layout the page comes from: painting reads its decoded images from it.
    std::shared_ptr<const Document> document;
    Page page;           // page coordinates: x from the paper's left edge, y from the band's top
    double heightMm = 0; // the band's height on the canvas
    // Where each control of the section is drawn, from the band's top (see flowedTops).
    std::vector<double> controlTopsMm;
};

// Where a section's controls print, from its top, in the section's order: as placed, except that
// the section flows around its sub-reports (sectionFlow), so a control beside a sub-report prints
// before it and the sub-report, and what is below it, moves down. `heightMm`: the section's height
// with that move.
struct FlowedSection {
    std::vector<double> topsMm;
    double heightMm = 0;
};
FlowedSection flowedTops(const Section& section);

// A section's controls as printed at the top of a page of the design's width, where they print
// (flowedTops); a sub-report as a frame of its own size.
BandPicture pictureOfSection(const ReportDefinition& def, SectionKind kind,
                             const std::shared_ptr<const TextMeasurer>& measurer);

struct GridPicture : BandPicture {
    // The rules across the grid: tops of the title row, the content row and each total row, and
    // the grid's bottom, in mm from the band's top.
    std::vector<double> rowEdgesMm;
    double titleTopMm = 0, titleBottomMm = 0; // the title row
    // Left edges of the columns and the right edge of the last, from the paper's left edge.
    std::vector<double> columnEdgesMm;
    // Where the groups' headers and footers print among the rows, each a strip left blank for the
    // canvas to show the section in: its top and height from the band's top.
    struct Strip {
        SectionKind section = SectionKind::ReportHeader;
        double topMm = 0, heightMm = 0;
    };
    std::vector<Strip> strips;
};
// The detail grid as it prints a group of one record: each group's header strip (outermost
// first), the title row, one content row (a grid of fixed rows per page: all of them, as on the
// form), then innermost first each group's total row and footer
// strip, then the grid's total rows. A strip is `captionMm` taller than its section (heightOfSection),
// so the canvas can name it there.
GridPicture pictureOfGrid(const ReportDefinition& def, const std::shared_ptr<const TextMeasurer>& measurer,
                          double captionMm = 0);

// A section's height on the canvas: with the move its sub-reports make (flowedTops); 0 for none.
double heightOfSection(const ReportDefinition& def, SectionKind kind);

// What of the design prints cut off: the layout engine's own findings (LayoutJob's cutOffs), each
// with the control of the design it names. `control` is unset for the grid and for what lies in
// a sub-report's own design.
struct DesignCutOff {
    CutOff::Kind kind = CutOff::Kind::ControlOffPage;
    std::optional<ControlRef> control;
    bool inSubReport = false;
    std::string name; // the control's
    double overflowMm = 0;
    friend bool operator==(const DesignCutOff&, const DesignCutOff&) = default;
};
std::vector<DesignCutOff> designCutOffs(const ReportDefinition& def,
                                        const std::shared_ptr<const TextMeasurer>& measurer);

// The text a control shows on the canvas in place of data (see above); nullopt for a control that
// shows no text (line, rectangle, image, sub-report).
std::optional<std::string> designText(const ControlDef& control);

} // namespace vx::report

namespace vx::report {
class Report;
// Appends `rows` records to the report's detail grid with values made from each field's type (text
// "name 1", numbers, dates a day apart), so a design can be previewed without data.
void fillSampleRecords(Report& report, int rows);
} // namespace vx::report
