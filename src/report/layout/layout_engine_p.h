#pragma once
// Inside the layout engine, shared by its units: the paginator decides where each band and row
// goes (page plans of placements over the flow of bodies); page painting turns a plan into
// primitives; field text expands what controls and `[#name#]` references show. Tests include this
// header to test those units directly.
#include "report/layout/aggregates.h"
#include "report/layout/layout.h"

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
    GridTitle,
    GridRow,
    GridEmptyRow,
    GridPageTotal,
    GridCarried,
    GridBrought,
    GridReportTotal,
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
    int subBody = -1;                        // SubReport
};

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
    int labelSpanEnd = 0; // total rows: columns [0, labelSpanEnd) hold the label
    AggRow reportTotals;  // over all records, computed once
};

// The page a text is shown on, for PageNumber and PageCount.
struct PageContext {
    int number = 1;
    int count = 0;
    bool countKnown = true;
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
    bool complete = false;
    platform::CivilTime printDate;
    Lu pageWidth = 0, pageHeight = 0, contentTop = 0, contentBottom = 0, contentLeft = 0, contentRight = 0;
    Lu bottomMargin = 0;
    bool continuous = false;
    const Section* pageHeader = nullptr;
    const Section* pageFooter = nullptr;
    Font pageHeaderFont, pageFooterFont;
    std::vector<std::string> warnings; // what prints cut off; it still prints
    std::vector<CutOff> cutOffs;       // the same as records, in the same order
    std::mutex outputCachesMutex;      // outputs may paint from more than one thread
    std::map<std::type_index, std::unique_ptr<OutputCache>> outputCaches;

    // Shared by pagination and painting, so heights always agree (layout_engine.cpp).
    std::string cellText(const Body& b, std::size_t column, int record) const;
    Lu rowHeight(const Body& b, int record) const;
    Lu measureTitleRow(const Body& b) const;

    // Page painting (page_composer.cpp).
    Page materialize(int index) const;

    // Field text (field_text.cpp). expandText replaces each `[#name#]` by what the name shows for
    // the record: an aggregate `Sum(field)`, a field of the body's records, a parameter of the body
    // or the reports around it, PageNumber, PageCount, PrintDate, PrintTime or Title; an unknown
    // name shows nothing.
    std::string expandText(const Body& b, std::string_view text, int record, const PageContext& ctx) const;
    // What a text-like control shows; nullopt for controls that are not text (lines, images...).
    std::optional<std::string> controlText(const Body& b, const ControlDef& c, int record,
                                           const PageContext& ctx) const;
    std::string exportText(const ControlDef& c, int record) const;
    // The parameter `name` (any case) of the body, else of the reports around it, nearest first.
    const ParameterDef* findParameter(const Body& b, std::string_view name) const;
    // The total of a field over all the body's records. Each is found in one pass over the records
    // on first use and then read: a page footer may name it thousands of times on every page.
    const AggState& fieldTotal(const Body& b, int field, Aggregate aggregate) const;

  private:
    // A piece of a text with references: a literal run or what one `[#name#]` names, found once
    // for the body (a page footer may repeat thousands of references on every page).
    struct TextPart {
        enum class Kind : std::uint8_t {
            Literal,
            Aggregate,
            Field,
            Parameter,
            PageNumber,
            PageCount,
            PrintDate,
            PrintTime,
            Title,
            Nothing
        };
        Kind kind = Kind::Literal;
        std::string_view literal; // into the cache's copy of the text
        Aggregate aggregate = Aggregate::None;
        int field = -1; // Aggregate (-1: shows nothing) and Field
        const ParameterDef* parameter = nullptr;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using TextParts = std::unordered_map<std::string, std::vector<TextPart>, TextHash, std::equal_to<>>;
    const std::vector<TextPart>& textParts(const Body& b, std::string_view text) const;
    TextPart referenceOf(const Body& b, std::string_view name) const;
    std::string partText(const Body& b, const TextPart& part, int record, const PageContext& ctx) const;
    mutable std::mutex textPartsMutex_;
    mutable std::map<std::size_t, TextParts> textParts_; // by body

    mutable std::mutex totalsMutex_; // pages may be painted from more than one thread
    // By body, field and whether it counts (Count takes values the others leave out).
    mutable std::map<std::tuple<std::size_t, int, bool>, AggState> totals_;

    // The record's value of the body's field `name`, in `format` or else the field's own format;
    // nullopt when the body has no such field.
    std::optional<std::string> fieldText(const Body& b, std::string_view name, int record,
                                         std::string_view format) const;
    std::string aggregateText(const Body& b, Aggregate agg, std::string_view field,
                              std::string_view format) const;
    std::string aggregateText(const Body& b, Aggregate agg, int field, std::string_view format) const;

    void drawText(Page& page, Lu x, Lu y, Lu w, Lu h, std::string_view text, FontSpec font, Color color,
                  HAlign align, VAlign valign, bool wrap, Lu padH, Lu padV, bool shrinkToFit) const;
    void drawControls(Page& page, const Body& b, const std::vector<const ControlDef*>& controls,
                      const Font& sectionFont, Lu originY, int record, const PageContext& ctx) const;
    void drawControl(Page& page, const Body& b, const ControlDef& c, const Font& sectionFont, Lu x, Lu y,
                     int record, const PageContext& ctx) const;
    void drawGridRun(Page& page, const std::vector<Placement>& items, std::size_t first,
                     std::size_t last) const;
    void drawGridRowCells(Page& page, const Body& b, const Placement& p) const;
    void drawTotalsRow(Page& page, const Body& b, const Placement& p, const std::string& label,
                       const AggRow& aggs) const;
    void drawBarcode(Page& page, const ControlDef& c, Lu x, Lu y, Lu w, Lu h, const std::string& data,
                     const FontSpec& font) const;
};

} // namespace vx::report
