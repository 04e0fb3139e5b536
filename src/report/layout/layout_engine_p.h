#pragma once
// Inside the layout engine, shared by its units: the paginator decides where each band and row
// goes (page plans of placements over the flow of bodies); page painting turns a plan into
// primitives; field text expands what controls and `[#name#]` references show. Tests include this
// header to test those units directly.
#include "report/layout/aggregates.h"
#include "report/layout/layout.h"
#include "report/layout/picture_cache.h"
#include "report/model/expression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace vx::report {

inline FontSpec toSpec(const Font& f) {
    FontSpec s;
    s.family = f.family.value_or("");
    s.size = f.size.value_or(9);
    s.bold = f.bold.value_or(false);
    s.italic = f.italic.value_or(false);
    s.underline = f.underline.value_or(false);
    return s;
}

inline Lu lineHeightLu(const FaceMetrics& face, double size) {
    return static_cast<Lu>(std::ceil(emToLu(face.lineSpacing(), size)));
}

// ------------------------------------------------------------------------------------------------
// What the paginator decided.

enum class PlaceKind : std::uint8_t {
    PageHeader,
    PageFooter,
    Static,
    GroupHeader, // flowItem: the group's level; snapshot: its totals (DocumentState::groupRuns)
    GroupFooter, // the same
    Label,       // a label of a label sheet: flowItem its column; y its row's top; record the record shown
    GridTitle,
    GridRow,
    GridEmptyRow,
    GridPageTotal,
    GridCarried,
    GridBrought,
    GridReportTotal,
    GridGroupTotal, // flowItem: the group's level; snapshot: its totals (DocumentState::groupRuns)
};

// One band or row on a page. Each kind reads only the members named for it.
struct Placement {
    PlaceKind kind = PlaceKind::Static;
    std::uint16_t body = 0;
    Lu y = 0, height = 0;
    // PageHeader, PageFooter: the main report's current record; Static, GridRow: the record shown.
    std::int32_t record = 0;
    std::int32_t flowItem = 0; // Static: which item of the body's flow
    std::int32_t snapshot = 0; // GridCarried, GridBrought: the running totals (DocumentState::snapshots)
    // GridPageTotal: the records [firstRow, endRow) this page's total adds up.
    std::int32_t firstRow = 0, endRow = 0;
};

struct PagePlan {
    Lu height = 0;
    // Page numbers restart where a group asks: the page's run of numbering and its number in it.
    std::int32_t numberingRun = 0, number = 1;
    std::vector<Placement> items;
};

// ------------------------------------------------------------------------------------------------
// The flow: a body (the main report or a sub-report) is a sequence of static regions, sub-reports
// and at most one detail grid.

enum class FlowKind { Static, SubReport, Grid };

struct FlowItem {
    FlowKind kind;
    std::vector<const ControlDef*> controls; // Static: the controls of the region
    Lu y0 = 0, height = 0;                   // Static: region origin in the section and its height
    Font font;                               // Static: the section's font
    bool footer = false;                     // Static: of the report footer (binds the last record)
    bool shrink = false;                     // Static: its section's shrinkEmptyLines
    int subBody = -1;                        // SubReport
};

// A field's aggregate a group keeps while its rows are laid out: the field, and whether it counts
// (Count takes values the others leave out).
struct AggKey {
    int field = -1;
    bool counting = false;
    friend bool operator==(const AggKey&, const AggKey&) = default;
};

// A group level of a detail grid, as laid out.
struct GroupLevel {
    const GroupDef* def = nullptr;
    int field = -1;          // the key; none (no such field): the records are one group
    FlowItem header, footer; // Static; height 0 and no controls when the group has none
    bool hasHeader = false, hasFooter = false;
    std::vector<AggKey> tracked; // the aggregates its header and footer show
};

// The totals of one group: its total row's columns and the aggregates its sections show, running
// while its rows are laid out, final once it is closed.
struct GroupRun {
    AggRow columns;
    std::vector<AggState> fields; // by GroupLevel::tracked
    bool complete = false;
};

// What a name of `[#name#]` or of an expression stands for in a body, found once (bindName).
struct NameRef {
    enum class Kind : std::uint8_t {
        Unknown,
        Field,
        Parameter,
        Total,
        PageNumber,
        PageCount,
        PrintDate,
        PrintTime,
        Title,
        CopyCaption
    };
    Kind kind = Kind::Unknown;
    Aggregate aggregate = Aggregate::None; // Total
    int field = -1;                        // Field, Total: of the body's recordset (Total: may be -1)
    const ParameterDef* parameter = nullptr;
};

// An expression with its names bound in one body.
struct BoundExpression {
    Expression expression;
    std::vector<NameRef> names, totals;
    bool anyKnown = false; // some name or total is known in the body
};

struct BoundRule {
    const FormatRule* rule = nullptr;
    BoundExpression condition;
};

// A control's or a grid cell's expression and conditional formats, compiled once per document.
struct CellCode {
    std::optional<BoundExpression> expression;
    std::vector<BoundRule> rules;
    bool rulesSetFont = false; // some rule changes the font: a grid row is measured with it
};

// A text with `[#...#]` references, split once: literal texts, names and expressions.
struct TextCode {
    struct Part {
        enum class Kind : std::uint8_t { Literal, Name, Expression, Nothing } kind = Kind::Literal;
        std::string literal;
        NameRef name;
        std::size_t expression = 0; // of `expressions`
    };
    std::vector<Part> parts;
    std::vector<BoundExpression> expressions;
};

// What the conditional formats that hold for a record change (CellCode::rules).
struct CellStyle {
    Font font; // set members override
    std::optional<Color> color, fill;
    bool visible = true;
};

// A grid cell's font with what the rules that hold for its record set: measured and painted alike.
inline FontSpec styledFont(const FontSpec& base, const CellStyle& style) {
    return toSpec(style.font.over(Font{base.family, base.size, base.bold, base.italic, base.underline, {}}));
}

struct Body {
    const ReportData* data = nullptr;
    const ReportDefinition* def = nullptr;
    const RecordTable* records = nullptr;
    int parent = -1;
    Lu x = 0, width = 0; // absolute on the page
    Font baseFont;
    std::vector<FlowItem> items;
    // Detail grid geometry (when def->detailGrid).
    const DetailGridDef* grid = nullptr;
    std::vector<Lu> colX; // absolute column edges, columns + 1
    std::vector<int> columnField;
    std::vector<std::string> columnFormat;
    std::vector<HAlign> columnAlign;
    std::vector<FontSpec> cellFont, titleFont;
    FontSpec gridFont;
    Lu rowHeight = 0, titleRowHeight = 0, padH = 0, padV = 0;
    int labelSpanEnd = 0;             // total rows: columns [0, labelSpanEnd) hold the label
    AggRow reportTotals;              // over all records, computed once
    std::vector<CellCode> columnCode; // of each column's content; empty when no column has any
    std::vector<GroupLevel> groups;   // outermost first
    // A label sheet (the main body only): the label section as a static block the label's size.
    const LabelLayout* labels = nullptr;
    FlowItem label;
    // Fixed rows per page (a pre-printed form): each page's grid takes exactly this many rows of
    // rowHeight. A template file holds no groups with them; a definition set in code that has both
    // lays out as without fixed rows.
    int fixedRows() const { return grid && groups.empty() ? grid->rowsPerPage : 0; }
};

// The page a text is shown on, for PageNumber and PageCount.
struct PageContext {
    int number = 1;
    int count = 0;
    bool countKnown = true;
    // The scope of aggregates: a group's totals (DocumentState::groupRuns) in its header and footer,
    // else (-1) the whole report.
    int groupRun = -1;
    int groupLevel = -1;
    int copy = -1; // the copy the page prints as; -1: the layout's own (DocumentState::copy)
};

// ------------------------------------------------------------------------------------------------
// Document state: what the paginator decided, and how to turn it into primitives.

class DocumentState {
  public:
    std::shared_ptr<const ReportData> data;
    std::shared_ptr<const TextMeasurer> measurer;
    std::vector<Body> bodies;
    std::vector<std::shared_ptr<ReportData>> ownedData; // sub-reports nobody fills
    std::vector<PagePlan> pages;
    std::vector<AggRow> snapshots;
    std::vector<GroupRun> groupRuns;
    std::vector<int> numberingRunPages{0}; // pages of each run of page numbers
    bool complete = false;
    // Copies with captions: the report prints once per caption (none: once, without one).
    std::vector<std::string> copyCaptions;
    int copy = 0; // the copy this layout is of, where no page names one (grid cells, measuring)
    // Every copy prints this layout's pages when the caption changes no pagination; otherwise each
    // later copy is laid out on its own into laterCopies (of the first copy's state).
    bool copiesShareLayout = true;
    std::vector<std::shared_ptr<DocumentState>> laterCopies;
    int copyCount() const { return std::max(1, static_cast<int>(copyCaptions.size())); }
    const std::string& copyCaption(const PageContext& ctx) const;
    platform::CivilTime printDate;
    Lu pageWidth = 0, pageHeight = 0, contentTop = 0, contentBottom = 0, contentLeft = 0, contentRight = 0;
    Lu bottomMargin = 0;
    bool continuous = false;
    bool outlineLabelCells = false;
    const Section* pageHeader = nullptr;
    const Section* pageFooter = nullptr;
    Font pageHeaderFont, pageFooterFont;
    std::vector<std::string> warnings; // what prints cut off or not as meant; it still prints
    std::vector<CutOff> cutOffs;       // those cut off as records, in the same order
    std::mutex outputCachesMutex;      // outputs may paint from more than one thread
    std::map<std::type_index, std::unique_ptr<OutputCache>> outputCaches;

    // Shared by pagination and painting, so heights always agree (layout_engine.cpp).
    std::string cellText(const Body& b, std::size_t column, int record) const;
    Lu rowHeight(const Body& b, int record) const;
    Lu measureTitleRow(const Body& b) const;

    // Page painting (page_composer.cpp): page `index` of the plan as copy `copy` (-1: this layout's).
    Page materialize(int index, int copy = -1) const;

    // Field text (field_text.cpp). expandText replaces each `[#name#]` by what the name shows for
    // the record: an aggregate `Sum(field)`, a field of the body's records, a parameter of the body
    // or the reports around it, PageNumber, PageCount, PrintDate, PrintTime, Title or CopyCaption; an unknown
    // name shows nothing.
    std::string expandText(const Body& b, std::string_view text, int record, const PageContext& ctx) const;
    // What a text-like control shows; nullopt for controls that are not text (lines, images...).
    std::optional<std::string> controlText(const Body& b, const ControlDef& c, int record,
                                           const PageContext& ctx) const;
    std::string exportText(const ControlDef& c, int record) const;
    // What an image box shows for the record: its field's picture, else its parameter's, else its
    // own (picture_cache.cpp).
    Picture controlPicture(const Body& b, const ControlDef& c, int record) const;
    // The value a control shows, typed (control_values.cpp).
    ControlValue controlValue(const Body& b, const ControlDef& c, int record, const PageContext& ctx) const;
    // The parameter `name` (any case) of the body, else of the reports around it, nearest first.
    const ParameterDef* findParameter(const Body& b, std::string_view name) const;
    // The total of a field over all the body's records. Each is found in one pass over the records
    // on first use and then read: a page footer may name it thousands of times on every page.
    const AggState& fieldTotal(const Body& b, int field, Aggregate aggregate) const;
    // The one lookup of an aggregate of the body's field in the context's scope: the group's
    // running values in a group's header or footer, else the whole report's total. nullopt when it
    // has no value (Avg, Min, Max over nothing; a field the group does not keep).
    std::optional<double> aggregateValue(const Body& b, int field, Aggregate aggregate,
                                         const PageContext& ctx) const;
    // Whether the scope's totals are final (a group whose rows are all laid out).
    bool aggregateKnown(const PageContext& ctx) const;

    // Names and expressions (field_text.cpp). bindName finds what a name stands for, as `[#name#]`
    // always has: an aggregate `Sum(field)`, a field, a parameter (of the body or the reports around
    // it), PageNumber, PageCount, PrintDate, PrintTime, Title or CopyCaption. nameValue and nameText read it
    // for a record: the typed value (expressions) and the text it shows (references).
    NameRef bindName(const Body& b, std::string_view name) const;
    platform::Variant nameValue(const Body& b, const NameRef& ref, int record, const PageContext& ctx) const;
    std::optional<std::string> nameText(const Body& b, const NameRef& ref, int record,
                                        const PageContext& ctx) const;
    BoundExpression bindExpression(const Body& b, Expression expression) const;
    platform::Variant evaluate(const Body& b, const BoundExpression& e, int record,
                               const PageContext& ctx) const;
    TextCode compileText(const Body& b, std::string_view text) const;
    std::string expandCode(const Body& b, const TextCode& code, int record, const PageContext& ctx) const;
    CellCode compileCell(const Body& b, const std::string& expression,
                         const std::vector<FormatRule>& rules) const;
    // The style the rules that hold give; nullopt when there are no rules.
    std::optional<CellStyle> cellStyle(const Body& b, const CellCode& code, int record,
                                       const PageContext& ctx) const;
    // A control's compiled code and text, made on first use and kept with the document.
    const CellCode& controlCode(const Body& b, const ControlDef& c) const;
    std::shared_ptr<const TextCode> textCode(const Body& b, std::string_view text) const;

  private:
    mutable std::mutex totalsMutex_; // pages may be painted from more than one thread
    // By body, field and whether it counts (Count takes values the others leave out).
    mutable std::map<std::tuple<std::size_t, int, bool>, AggState> totals_;
    mutable PictureCache pictures_;
    mutable std::mutex codeMutex_;
    // By body and control (definitions do not change under a document), and by body and text.
    mutable std::map<std::pair<std::size_t, const void*>, std::unique_ptr<CellCode>> controlCode_;
    mutable std::map<std::pair<std::size_t, std::string>, std::shared_ptr<const TextCode>> textCode_;

    // The record's value of the body's field `name`, in `format` or else the field's own format;
    // nullopt when the body has no such field.
    std::optional<std::string> fieldText(const Body& b, std::string_view name, int record,
                                         std::string_view format) const;
    std::string aggregateText(const Body& b, Aggregate agg, std::string_view field, std::string_view format,
                              const PageContext& ctx) const;

    void drawText(Page& page, Lu x, Lu y, Lu w, Lu h, std::string_view text, FontSpec font, Color color,
                  HAlign align, VAlign valign, bool wrap, Lu padH, Lu padV, bool shrinkToFit) const;
    void drawControls(Page& page, const Body& b, const std::vector<const ControlDef*>& controls,
                      const Font& sectionFont, Lu originY, int record, const PageContext& ctx) const;
    void drawControl(Page& page, const Body& b, const ControlDef& c, const Font& sectionFont, Lu x, Lu y,
                     int record, const PageContext& ctx) const;
    void drawWatermark(Page& page, const PageContext& ctx, int record) const;
    void drawBackground(Page& page) const;

  public:
    // A control a conditional format hides for the record.
    bool hidden(const Body& b, const ControlDef& c, int record, const PageContext& ctx) const;
    // A region that shrinks its hidden lines: the height they give up, and (when asked) how far each
    // of its controls moves up. A line is a band of controls whose heights overlap; it is hidden when
    // every control in it is, and gives up its height down to the next line. Decided by the record
    // alone, so pagination and painting agree.
    Lu shrinkLines(const Body& b, const FlowItem& item, int record, std::vector<Lu>* shifts) const;

  private:
    void drawGridRun(Page& page, const std::vector<Placement>& items, std::size_t first,
                     std::size_t last) const;
    void drawGridRowCells(Page& page, const Body& b, const Placement& p) const;
    void drawTotalsRow(Page& page, const Body& b, const Placement& p, const std::string& label,
                       const AggRow& aggs) const;
    void drawBarcode(Page& page, const ControlDef& c, Lu x, Lu y, Lu w, Lu h, const std::string& data,
                     const FontSpec& font) const;
};

// Whether the copy's caption can change where things go: named by a grid cell (its text sets the
// row's height) or by a conditional format (which may hide a line or change a font), anywhere in
// the report or its sub-reports. Then each copy is laid out on its own.
bool captionShapesLayout(const ReportDefinition& def);

} // namespace vx::report
