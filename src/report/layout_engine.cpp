/*
 * Lays out a report in two stages that share one DocumentState. The Paginator walks the flow of
 * bodies (the root report in bodies[0], then each sub-report) one unit at a time and records each
 * finished page as a PagePlan: a list of Placements, each holding a kind, a body, a y and a
 * height. DocumentState::materialize later turns one plan into text, rectangle, line and image
 * items, reading records and definitions again at that point. Row heights come from the same
 * rowHeight in both stages, so painted rows match planned ones. LayoutJob drives the Paginator a
 * few pages at a time, while Document can already paint the pages planned so far.
 */
#include "report/layout.h"

#include "report/aggregates.h"
#include "report/barcode.h"
#include "report/display_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vx::report {

using platform::Variant;

// Any record or field out of range yields a shared static null, as does a record past the end of a
// column shorter than rows. This lets callers pass field -1 for a column that has no field.
const Variant& RecordTable::at(int record, int field) const {
    static const Variant null;
    if (field < 0 || record < 0 || record >= rows || static_cast<std::size_t>(field) >= columns.size())
        return null;
    const auto& column = columns[static_cast<std::size_t>(field)];
    return static_cast<std::size_t>(record) < column.size() ? column[static_cast<std::size_t>(record)] : null;
}

// Matches by pointer identity, so the control must be the very ControlDef inside this data's
// definition. A linear search is used; nullptr means no data was attached, and the paginator then
// builds an empty body from the definition.
const ReportData* ReportData::subReportFor(const ControlDef* control) const {
    for (const auto& [c, data] : subReports)
        if (c == control) return data.get();
    return nullptr;
}

namespace {

// Used by setUpPage as the flow limit of continuous (roll) paper, counted from contentTop. A
// layout unit is 0.01 mm, so 500000 is 5 m.
constexpr Lu kMaxRollLength = 500000; // 5 m: a roll page longer than this starts a new page
// startPage throws once this many pages are planned, so a runaway report stops with an error
// instead of growing without bound.
constexpr std::size_t kMaxPages = 200000;

// Fills every attribute the merged Font leaves unset: empty family, 9 pt, plain. Callers merge
// with Font::over first, so these defaults apply only when no level of the chain sets a value.
FontSpec toSpec(const Font& f) {
    FontSpec s;
    s.family = f.family.value_or("");
    s.size = f.size.value_or(9);
    s.bold = f.bold.value_or(false);
    s.italic = f.italic.value_or(false);
    s.underline = f.underline.value_or(false);
    return s;
}

Lu lineHeightLu(const FaceMetrics& face, double size) {
    return static_cast<Lu>(std::ceil(emToLu(face.lineSpacing(), size)));
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Document state: what the paginator decided, and how to turn it into primitives.

enum class PlaceKind : std::uint8_t {
    PageHeader,
    PageFooter,
    Static,
    // Every kind from here on is a grid kind. materialize tests k >= GridTitle, so any new
    // non-grid kind must be declared above this one.
    GridTitle,
    GridRow,
    GridEmptyRow,
    GridPageTotal,
    GridCarried,
    GridBrought,
    GridReportTotal,
};

// One decided block on a page. y is absolute from the top of the page, and body indexes bodies
// (buildBody caps bodies at 1000, so uint16 holds it).
struct Placement {
    PlaceKind kind;
    std::uint16_t body;
    Lu y, height;
    // PageHeader/PageFooter: a is the bound main record. Static: a is the flow item and b the
    // record. GridRow: a is the record. GridPageTotal: the records [a, b).
    // GridCarried/GridBrought: a indexes snapshots.
    std::int32_t a, b; // record, block or range; see the paginator
};

struct PagePlan {
    // The full paper height, except on continuous paper, where finishPage sets it to the end of
    // the content plus the bottom margin.
    Lu height = 0;
    std::vector<Placement> items;
};

enum class FlowKind { Static, SubReport, Grid };

// One step of a body's flow. A section becomes Static regions with SubReport items between them,
// and a detail grid is a single Grid item.
struct FlowItem {
    FlowKind kind;
    std::vector<const ControlDef*> controls; // Static: the controls of the region
    // Controls keep their section-relative top; materialize draws them at p.y - y0, so the
    // region's first control lands at its placed y.
    Lu y0 = 0, height = 0;                   // Static: region origin in the section and its height
    Font font;                               // Static: the section's font
    bool footer = false;                     // Static: of the report footer (binds the last record)
    int subBody = -1;                        // SubReport
};

// One report instance being laid out: the root, or one use of a sub-report control. parent links a
// body to its owner, and parameter lookup walks that chain up to the root.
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
    // Starts at the body's x plus the grid's left offset; each column adds its width. Column c
    // spans colX[c] to colX[c + 1].
    std::vector<Lu> colX; // absolute column edges, columns + 1
    std::vector<int> columnField;
    std::vector<std::string> columnFormat;
    std::vector<HAlign> columnAlign;
    std::vector<FontSpec> cellFont, titleFont;
    FontSpec gridFont;
    Lu rowHeight = 0, titleRowHeight = 0, padH = 0, padV = 0;
    // Comes from totalLabelEnd. When it is 0, no span is drawn, and the first column's total cell
    // carries the label itself.
    int labelSpanEnd = 0; // total rows: columns [0, labelSpanEnd) hold the label
    AggRow reportTotals;  // over all records, computed once
};

// Holds everything needed to repaint any planned page. The paginator writes to it (pages,
// snapshots, warnings), and materialize only reads it.
class DocumentState {
  public:
    std::shared_ptr<const ReportData> data;
    std::shared_ptr<const TextMeasurer> measurer;
    std::vector<Body> bodies;
    // Bodies hold raw ReportData pointers, so the data made for unfilled sub-reports must be owned
    // here for as long as the document lives.
    std::vector<std::shared_ptr<ReportData>> ownedData; // sub-reports nobody fills
    std::vector<PagePlan> pages;
    // Cumulative aggregate rows taken at each grid page break. GridCarried and GridBrought
    // placements refer to them by index.
    std::vector<AggRow> snapshots;
    // Set only when the walk ends. Until then page counts print as "?".
    bool complete = false;
    platform::CivilTime printDate;
    Lu pageWidth = 0, pageHeight = 0, contentTop = 0, contentBottom = 0, contentLeft = 0, contentRight = 0;
    Lu bottomMargin = 0;
    bool continuous = false;
    const Section* pageHeader = nullptr;
    const Section* pageFooter = nullptr;
    Font pageHeaderFont, pageFooterFont;
    std::vector<std::string> warnings; // what prints cut off; it still prints

    // Shared by pagination and painting, so heights always agree.
    std::string cellText(const Body& b, std::size_t column, int record) const;
    Lu rowHeight(const Body& b, int record) const;
    Lu measureTitleRow(const Body& b) const;

    // Paints one planned page from scratch on every call. Nothing is cached, so memory stays with
    // the plans and not with the primitives.
    Page materialize(int index) const;
    std::string exportText(const ControlDef& c, int record) const;

  private:
    struct PageContext {
        int number = 1;
        int count = 0;
        bool countKnown = true;
    };
    void drawText(Page& page, Lu x, Lu y, Lu w, Lu h, std::string_view text, FontSpec font, Color color,
                  HAlign align, VAlign valign, bool wrap, Lu padH, Lu padV, bool shrinkToFit) const;
    void drawControls(Page& page, const Body& b, const std::vector<const ControlDef*>& controls,
                      const Font& sectionFont, Lu originY, int record, const PageContext& ctx) const;
    void drawControl(Page& page, const Body& b, const ControlDef& c, const Font& sectionFont, Lu x, Lu y,
                     int record, const PageContext& ctx) const;
    std::string expandText(const Body& b, std::string_view text, int record, const PageContext& ctx) const;
    std::optional<std::string> controlText(const Body& b, const ControlDef& c, int record,
                                           const PageContext& ctx) const;
    std::optional<std::string> resolveName(const Body& b, std::string_view name, int record,
                                           const PageContext& ctx) const;
    std::string aggregateText(const Body& b, Aggregate agg, std::string_view field,
                              std::string_view format) const;
    void drawGridRun(Page& page, const std::vector<Placement>& items, std::size_t first,
                     std::size_t last) const;
    void drawGridRowCells(Page& page, const Body& b, const Placement& p) const;
    void drawTotalsRow(Page& page, const Body& b, const Placement& p, const std::string& label,
                       const AggRow& aggs) const;
    void drawBarcode(Page& page, const ControlDef& c, Lu x, Lu y, Lu w, Lu h, const std::string& data,
                     const FontSpec& font) const;
};

// Columns without a field print nothing. The format was chosen in setUpGrid: the cell's own
// format, else the field's format.
std::string DocumentState::cellText(const Body& b, std::size_t column, int record) const {
    int field = b.columnField[column];
    if (field < 0) return {};
    return formatValue(b.records->at(record, field), b.columnFormat[column]);
}

// Starts from the grid's fixed row height and only grows. Only cells that may grow, wrap and show
// a field are measured, so other cells are cut or shrunk by drawText instead.
Lu DocumentState::rowHeight(const Body& b, int record) const {
    Lu height = b.rowHeight;
    const auto& columns = b.grid->columns;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ContentCell& cell = columns[c].content;
        if (!cell.canGrow || !cell.wordWrap || b.columnField[c] < 0) continue;
        std::string text = cellText(b, c, record);
        if (text.empty()) continue;
        const FontSpec& font = b.cellFont[c];
        const FaceMetrics& face = measurer->face(font);
        // The column width less the padding on both sides, in em of the cell's font. For example,
        // a 2000 LU column with padH 100 at 9 pt gives 1800 / 317.5 ≈ 5.67 em.
        double availEm = (b.colX[c + 1] - b.colX[c] - 2 * b.padH) / emToLu(1, font.size);
        std::size_t lines = 1;
        // Breaking is skipped when the text has no newline and fits on one line, which is the
        // common case for most rows.
        if (text.find('\n') != std::string::npos || textWidthEm(text, face) > availEm)
            lines = breakLines(text, face, availEm, true).size();
        // For example, three lines at 9 pt with the fixed measurer need 3 × 318 + 2 × padV. The
        // row keeps the largest need over its cells.
        height = std::max<Lu>(height, static_cast<Lu>(lines) * lineHeightLu(face, font.size) + 2 * b.padV);
    }
    return height;
}

// The title-row counterpart of rowHeight. Every wrapping title is broken, without a canGrow test.
// setUpGrid calls this once and stores the result in titleRowHeight.
Lu DocumentState::measureTitleRow(const Body& b) const {
    Lu height = toLu(b.grid->titleHeight);
    const auto& columns = b.grid->columns;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const TitleCell& title = columns[c].title;
        if (title.text.empty() || !title.wordWrap) continue;
        const FontSpec& font = b.titleFont[c];
        const FaceMetrics& face = measurer->face(font);
        double availEm = (b.colX[c + 1] - b.colX[c] - 2 * b.padH) / emToLu(1, font.size);
        auto lines = breakLines(title.text, face, availEm, true).size();
        height = std::max<Lu>(height, static_cast<Lu>(lines) * lineHeightLu(face, font.size) + 2 * b.padV);
    }
    return height;
}

// ------------------------------------------------------------------------------------------------
// Painting a plan into primitives.

void DocumentState::drawText(Page& page, Lu x, Lu y, Lu w, Lu h, std::string_view text, FontSpec font,
                             Color color, HAlign align, VAlign valign, bool wrap, Lu padH, Lu padV,
                             bool shrinkToFit) const {
    // Empty text adds no items at all.
    if (text.empty()) return;
    // Both available extents are at least 1 LU, so the em conversions and line counts below never
    // divide by zero or go negative.
    const double availW = std::max<Lu>(1, w - 2 * padH);
    const double availH = std::max<Lu>(1, h - 2 * padV);
    const double baseSize = font.size;
    std::vector<TextLine> lines;
    const FaceMetrics* face = nullptr;
    double emLu = 0, lineH = 0;
    // Re-breaks the text at a trial size and leaves face, emLu, lineH and lines set to that size.
    // The code after the shrinking steps uses whichever size was tried last.
    auto layoutAt = [&](double size) {
        font.size = size;
        face = &measurer->face(font);
        emLu = emToLu(1, size);
        lineH = lineHeightLu(*face, size);
        lines = breakLines(text, *face, availW / emLu, wrap);
    };
    layoutAt(baseSize);
    auto widest = [&] {
        double m = 0;
        for (const auto& l : lines)
            m = std::max(m, l.widthEm * emLu);
        return m;
    };
    // Too wide without wrapping, or too tall in a fixed box: a smaller size first (down to 60 %),
    // then cutting, so a number or a remark is never silently lost behind its neighbour.
    if (!wrap && widest() > availW) {
        // One step straight to the size that fits the widest line, rounded down to 0.1 pt and not
        // below 60 %. For 10 pt with a widest line of 1250 LU in 1000 LU, this gives 8.0 pt; a
        // 2000 LU line would give 5, which is raised to 6 pt.
        double size = std::max(baseSize * 0.6, std::floor(baseSize * availW / widest() * 10) / 10);
        layoutAt(size);
    } else if (wrap && shrinkToFit && lines.size() * lineH > availH && lines.size() > 1) {
        // Shrinks in 10 % steps, rounded down to tenths, stopping at the first size whose lines
        // fit. From 10 pt it tries 9, 8.1, 7.2 and 6.5 pt. A single line that is too tall is never
        // shrunk.
        for (double size = baseSize * 0.9; size >= baseSize * 0.6; size *= 0.9) {
            layoutAt(std::floor(size * 10) / 10);
            if (lines.size() * lineH <= availH) break;
        }
    }
    // The number of whole lines that fit the height, rounded to nearest, and at least one. For
    // example, availH 700 with lineH 318 gives 2; later lines are dropped.
    std::size_t maxLines = std::max<std::size_t>(1, static_cast<std::size_t>((availH + 0.5) / lineH));
    if (lines.size() > maxLines) lines.resize(maxLines);
    const double total = lines.size() * lineH;
    // When even one line is taller than the box, total exceeds availH and Middle or Bottom
    // alignment moves the text above the box top.
    double top = y + padV;
    if (valign == VAlign::Middle)
        top += (availH - total) / 2;
    else if (valign == VAlign::Bottom)
        top += availH - total;
    // Registered at the final size, so a shrunk text uses its own font entry.
    const std::uint16_t fontId = page.fontIndex(font);
    // Each item's y is a baseline: the line's top plus the ascent.
    const double ascent = emToLu(face->ascent(), font.size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view part = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        double width = lines[i].widthEm * emLu;
        // Can still happen without wrapping once 60 % is reached, or when a wrapped line is a
        // single character wider than the box. The 0.5 LU tolerance absorbs rounding.
        if (width > availW + 0.5) { // still too wide: cut
            std::size_t keep = fitPrefix(part, *face, availW / emLu);
            part = part.substr(0, keep);
            width = textWidthEm(part, *face) * emLu;
        }
        // Skipped lines still take their place, because the next line's y uses its index i.
        if (part.empty()) continue;
        double left = x + padH;
        if (align == HAlign::Center)
            left += (availW - width) / 2;
        else if (align == HAlign::Right)
            left += availW - width;
        TextItem t;
        t.x = static_cast<Lu>(std::lround(left));
        t.y = static_cast<Lu>(std::lround(top + i * lineH + ascent));
        t.width = static_cast<Lu>(std::lround(width));
        t.font = fontId;
        t.color = color;
        t.text = std::string(part);
        page.items.emplace_back(std::move(t));
    }
}

// Tried in order, and the first hit wins: an aggregate call such as "Sum(Amount)", a field of this
// body's grid, a parameter of this body or the nearest ancestor that has one, and finally the
// built-in names. A field or parameter named PageNumber therefore hides the built-in.
std::optional<std::string> DocumentState::resolveName(const Body& b, std::string_view name, int record,
                                                      const PageContext& ctx) const {
    // An empty name has no '(', so back() is reached only for a non-empty name.
    if (std::size_t open = name.find('('); open != std::string_view::npos && name.back() == ')') {
        if (auto agg = parseName<Aggregate>(name.substr(0, open)))
            return aggregateText(b, *agg, name.substr(open + 1, name.size() - open - 2), {});
    }
    if (b.def->detailGrid) {
        int field = findFieldIndex(b.def->detailGrid->recordset, name);
        if (field >= 0)
            return formatValue(b.records->at(record, field),
                               b.def->detailGrid->recordset.fields[static_cast<std::size_t>(field)].format);
    }
    // The body's index comes from its address, so b must be an element of bodies. The loop climbs
    // parent links until -1.
    for (int i = static_cast<int>(&b - bodies.data()); i >= 0;
         i = bodies[static_cast<std::size_t>(i)].parent) {
        for (const auto& p : bodies[static_cast<std::size_t>(i)].def->parameters)
            if (equalsIgnoreCase(p.name, name)) return formatValue(p.value, {});
    }
    if (name == "PageNumber") return std::to_string(ctx.number);
    if (name == "PageCount") return ctx.countKnown ? std::to_string(ctx.count) : std::string("?");
    if (name == "PrintDate") return formatDateTime(printDate, "yyyy-MM-dd");
    if (name == "PrintTime") return formatDateTime(printDate, "yyyy-MM-dd HH:mm:ss");
    // Always the root report's title, even inside a sub-report.
    if (name == "Title") return bodies.front().def->title;
    return std::nullopt;
}

// Replaces each [#name#] with its resolved text. For example, "Page [#PageNumber#] of
// [#PageCount#]" on page 2 of 5 gives "Page 2 of 5", or "Page 2 of ?" while paging goes on.
std::string DocumentState::expandText(const Body& b, std::string_view text, int record,
                                      const PageContext& ctx) const {
    if (text.find("[#") == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find("[#", pos);
        // With no "[#" left, close is npos as well. An unclosed "[#" also copies the rest of the
        // text as it stands.
        std::size_t close = open == std::string_view::npos ? open : text.find("#]", open + 2);
        if (close == std::string_view::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        std::string_view name = text.substr(open + 2, close - open - 2);
        // An unknown name prints as nothing, as an unset field would.
        if (auto value = resolveName(b, name, record, ctx)) out += *value;
        pos = close + 2;
    }
    return out;
}

// Totals over all of the body's records, not over one page. It yields an empty string when the
// body has no grid, the field is unknown, or the aggregate has no result.
std::string DocumentState::aggregateText(const Body& b, Aggregate agg, std::string_view field,
                                         std::string_view format) const {
    if (!b.def->detailGrid) return {};
    const auto& recordset = b.def->detailGrid->recordset;
    int index = findFieldIndex(recordset, field);
    if (index < 0) return {};
    // Runs over every record each time it is called, so a control showing a total costs one pass
    // per paint.
    auto result = aggregateRecords(*b.records, index, agg, 0, b.records->rows).result(agg);
    if (!result) return {};
    return formatNumber(*result,
                        totalFormat(format, agg, recordset.fields[static_cast<std::size_t>(index)].format));
}

void DocumentState::drawBarcode(Page& page, const ControlDef& c, Lu x, Lu y, Lu w, Lu h,
                                const std::string& data, const FontSpec& font) const {
    // An encoding error is shown as red text in the control's box, in place of the bars.
    auto shape = encodeBarcode(c.symbology, data);
    if (!shape->error.empty()) {
        drawText(page, x, y, w, h, "条码无效: " + shape->error, font, 0xC00000, HAlign::Center,
                 VAlign::Middle, true, 0, 0, true);
        return;
    }
    Lu textH = 0;
    const FaceMetrics& face = measurer->face(font);
    // A text line is reserved under the bars only when the control shows text and the encoder
    // returned some.
    if (c.showText && !shape->text.empty()) textH = lineHeightLu(face, font.size);
    Lu barsH = std::max<Lu>(1, h - textH);
    // Linear codes are stretched on each axis separately to fill the box.
    double sx = w / shape->width, sy = barsH / shape->height;
    double ox = x, oy = y;
    // QR uses one scale for both axes so modules stay square, and counts a four-module margin on
    // each side. For example, a 21-module symbol in a 2900 LU wide box gets 2900 / 29 = 100 LU per
    // module: 2100 LU of symbol with 400 LU on each side, unless the height allows less.
    if (c.symbology == Symbology::QR) { // square modules, centred, the quiet zone inside the box
        constexpr double kQuietModules = 4;
        double s =
            std::min(w / (shape->width + 2 * kQuietModules), barsH / (shape->height + 2 * kQuietModules));
        ox += (w - s * shape->width) / 2;
        oy += (barsH - s * shape->height) / 2;
        sx = sy = s;
    }
    for (const auto& bar : shape->bars) {
        RectItem r;
        r.x = static_cast<Lu>(std::lround(ox + bar.x * sx));
        r.y = static_cast<Lu>(std::lround(oy + bar.y * sy));
        // Width and height run from the rounded start to the rounded end, so neighbouring bars
        // meet without gaps or overlap. Each bar is at least 1 LU.
        r.w = std::max<Lu>(1, static_cast<Lu>(std::lround(ox + (bar.x + bar.w) * sx)) - r.x);
        r.h = std::max<Lu>(1, static_cast<Lu>(std::lround(oy + (bar.y + bar.h) * sy)) - r.y);
        r.fill = c.color;
        page.items.emplace_back(r);
    }
    // The text under the bars does not wrap, so drawText shrinks it to as little as 60 % before
    // cutting it.
    if (textH > 0)
        drawText(page, x, y + barsH, w, textH, shape->text, font, c.color, HAlign::Center, VAlign::Top, false,
                 0, 0, false);
}

// Control positions come in as absolute page coordinates. The control's own font settings override
// the section's.
void DocumentState::drawControl(Page& page, const Body& b, const ControlDef& c, const Font& sectionFont, Lu x,
                                Lu y, int record, const PageContext& ctx) const {
    const Lu w = toLu(c.width), h = toLu(c.height);
    const FontSpec font = toSpec(c.font.over(sectionFont));
    // The fill goes in first, so text and images are drawn over it.
    auto frame = [&] {
        if (c.fill) {
            RectItem r{x, y, w, h, c.fill, 0, kBlack};
            page.items.emplace_back(r);
        }
    };
    // The borders go in last, so they lie on top of the content.
    auto border = [&] {
        const Lu lw = toLu(c.lineWidth);
        auto line = [&](Lu x1, Lu y1, Lu x2, Lu y2) {
            page.items.emplace_back(LineItem{x1, y1, x2, y2, lw, c.color, c.lineStyle});
        };
        if (c.border.top) line(x, y, x + w, y);
        if (c.border.bottom) line(x, y + h, x + w, y + h);
        if (c.border.left) line(x, y, x, y + h);
        if (c.border.right) line(x + w, y, x + w, y + h);
    };
    // Control text shrinks to fit, unlike grid titles and total rows.
    auto textBox = [&](const std::string& text) {
        frame();
        // Text in a frame keeps off its lines.
        const Lu padH = c.border.any() ? toLu(0.8) : 0, padV = c.border.any() ? toLu(0.5) : 0;
        drawText(page, x, y, w, h, text, font, c.color, c.align, c.valign, c.wordWrap, padH, padV, true);
        border();
    };
    // controlText covers every text-bearing type, including a Field whose value is empty. Only
    // types for which it returns nullopt reach the switch.
    if (auto text = controlText(b, c, record, ctx)) {
        textBox(*text);
        return;
    }
    switch (c.type) {
    case ControlType::Line:
        // Drawn corner to corner across its box, so a control with height 0 draws a horizontal
        // rule.
        page.items.emplace_back(LineItem{x, y, x + w, y + h, toLu(c.lineWidth), c.color, c.lineStyle});
        break;
    case ControlType::Rect: {
        RectItem r{x, y, w, h, c.fill, toLu(c.lineWidth), c.color};
        page.items.emplace_back(r);
        break;
    }
    case ControlType::Image:
        // With no image bytes, nothing is drawn, not even the fill or the borders.
        if (!c.png.empty()) {
            frame();
            page.items.emplace_back(ImageItem{x, y, w, h, std::make_shared<const std::string>(c.png), c.fit});
            border();
        }
        break;
    case ControlType::Barcode:
        frame();
        // The barcode's data is its text with [#name#] references expanded, so it can encode
        // fields and page numbers.
        drawBarcode(page, c, x, y, w, h, expandText(b, c.text, record, ctx), font);
        border();
        break;
    case ControlType::SubReport:
        break; // flows as its own body; nothing where it stands
    default:
        break;
    }
}

// Returns nullopt only for types that are not text. An empty string still gets a text box, so its
// fill and borders are drawn.
std::optional<std::string> DocumentState::controlText(const Body& b, const ControlDef& c, int record,
                                                      const PageContext& ctx) const {
    switch (c.type) {
    case ControlType::Text:
        return expandText(b, c.text, record, ctx);
    case ControlType::Field: {
        // An aggregated field shows its total over the whole record set, whatever record it is
        // bound to.
        if (c.aggregate != Aggregate::None) return aggregateText(b, c.aggregate, c.field, c.format);
        if (!b.def->detailGrid) return std::string();
        const auto& recordset = b.def->detailGrid->recordset;
        int field = findFieldIndex(recordset, c.field);
        if (field < 0) return std::string();
        // The control's own format wins over the field's.
        std::string_view format =
            c.format.empty() ? std::string_view(recordset.fields[static_cast<std::size_t>(field)].format)
                             : std::string_view(c.format);
        return formatValue(b.records->at(record, field), format);
    }
    case ControlType::Parameter:
        // Follows the same parent chain as resolveName, but uses the control's format.
        for (int i = static_cast<int>(&b - bodies.data()); i >= 0;
             i = bodies[static_cast<std::size_t>(i)].parent) {
            for (const auto& p : bodies[static_cast<std::size_t>(i)].def->parameters)
                if (equalsIgnoreCase(p.name, c.parameter)) return formatValue(p.value, c.format);
        }
        return std::string();
    case ControlType::PageNumber:
        return formatNumber(ctx.number, c.format);
    case ControlType::PageCount:
        // Prints "?" until pagination is complete.
        return ctx.countKnown ? formatNumber(ctx.count, c.format) : std::string("?");
    case ControlType::PrintDate:
        return formatDateTime(printDate, c.format.empty() ? "yyyy-MM-dd" : c.format);
    default:
        return std::nullopt;
    }
}

// For use outside any page: the root body, page number 1, and the pages planned so far as the
// count. countKnown keeps its default, so the count prints as a number even before the end.
std::string DocumentState::exportText(const ControlDef& c, int record) const {
    PageContext ctx;
    ctx.count = static_cast<int>(pages.size());
    return controlText(bodies.front(), c, record, ctx).value_or(std::string());
}

// Controls are positioned from the body's x and the given section origin.
void DocumentState::drawControls(Page& page, const Body& b, const std::vector<const ControlDef*>& controls,
                                 const Font& sectionFont, Lu originY, int record,
                                 const PageContext& ctx) const {
    for (const ControlDef* c : controls)
        drawControl(page, b, *c, sectionFont, b.x + toLu(c->left), originY + toLu(c->top), record, ctx);
}

// Only title rows and record rows get text here. Empty rows get nothing, and the rules of every
// grid row are drawn by drawGridRun.
void DocumentState::drawGridRowCells(Page& page, const Body& b, const Placement& p) const {
    const auto& columns = b.grid->columns;
    if (p.kind == PlaceKind::GridTitle) {
        // One fill rectangle spans all columns, under the titles.
        if (b.grid->titleFill)
            page.items.emplace_back(RectItem{b.colX.front(), p.y, b.colX.back() - b.colX.front(), p.height,
                                             b.grid->titleFill, 0, kBlack});
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const TitleCell& t = columns[c].title;
            drawText(page, b.colX[c], p.y, b.colX[c + 1] - b.colX[c], p.height, t.text, b.titleFont[c],
                     kBlack, t.align, VAlign::Middle, t.wordWrap, b.padH, b.padV, false);
        }
        return;
    }
    if (p.kind != PlaceKind::GridRow) return;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ContentCell& cell = columns[c].content;
        // A cell that may not grow shrinks its text first (to 60 %), as controls do, then cuts.
        drawText(page, b.colX[c], p.y, b.colX[c + 1] - b.colX[c], p.height, cellText(b, c, p.a),
                 b.cellFont[c], kBlack, b.columnAlign[c], cell.valign, cell.wordWrap, b.padH, b.padV,
                 !cell.canGrow);
    }
}

// The label spans columns [0, labelSpanEnd) in bold grid font. The later columns show their totals
// and share the label span's vertical-rule gaps, which drawGridRun leaves out.
void DocumentState::drawTotalsRow(Page& page, const Body& b, const Placement& p, const std::string& label,
                                  const AggRow& aggs) const {
    const auto& columns = b.grid->columns;
    if (b.labelSpanEnd > 0) {
        FontSpec font = b.gridFont;
        font.bold = true;
        drawText(page, b.colX[0], p.y, b.colX[static_cast<std::size_t>(b.labelSpanEnd)] - b.colX[0], p.height,
                 label, font, kBlack, HAlign::Center, VAlign::Middle, false, b.padH, b.padV, false);
    }
    for (std::size_t c = static_cast<std::size_t>(b.labelSpanEnd); c < columns.size(); ++c) {
        const TotalCell& total = columns[c].total;
        // Columns without an aggregate stay empty, as do columns beyond the aggregate row.
        if (total.aggregate == Aggregate::None || c >= aggs.size()) continue;
        auto value = aggs[c].result(total.aggregate);
        // The first column totals: the label leads its value in that cell, so the row still says
        // what it is.
        const bool labelled = c == 0;
        if (!value && !labelled) continue;
        std::string_view fmt = totalFormat(total.format, total.aggregate, b.columnFormat[c]);
        std::string text = value ? formatNumber(*value, fmt) : std::string();
        if (labelled) text = text.empty() ? label : label + " " + text;
        // Left-aligned columns show their totals right-aligned, so numbers line up with the right
        // edge; other columns keep their alignment.
        drawText(page, b.colX[c], p.y, b.colX[c + 1] - b.colX[c], p.height, text, b.cellFont[c], kBlack,
                 b.columnAlign[c] == HAlign::Left ? HAlign::Right : b.columnAlign[c], VAlign::Middle, false,
                 b.padH, b.padV, false);
    }
}

// A run of grid rows of one body: cell texts, then the rules. Vertical rules are drawn as long
// segments over the rows that share them, so a page holds a few lines per column, not per cell.
void DocumentState::drawGridRun(Page& page, const std::vector<Placement>& items, std::size_t first,
                                std::size_t last) const {
    // materialize hands over only runs of one body, so a single Body describes every placement.
    const Body& b = bodies[items[first].body];
    const std::size_t edges = b.colX.size();
    const Lu inner = toLu(b.grid->lineWidth), outer = toLu(b.grid->outerLineWidth);
    // openSince[k] is the y where edge k's current segment began, or -1 while the edge has no open
    // segment.
    std::vector<Lu> openSince(edges, -1);
    auto closeEdge = [&](std::size_t k, Lu yEnd) {
        if (openSince[k] < 0) return;
        // The first and last edges use the outer width, and the edges between them use the inner
        // width. A width of 0 draws nothing.
        Lu width = (k == 0 || k + 1 == edges) ? outer : inner;
        if (width > 0)
            page.items.emplace_back(
                LineItem{b.colX[k], openSince[k], b.colX[k], yEnd, width, kBlack, LineStyle::Solid});
        openSince[k] = -1;
    };
    const Lu x1 = b.colX.front(), x2 = b.colX.back();
    for (std::size_t i = first; i <= last; ++i) {
        const Placement& p = items[i];
        switch (p.kind) {
        case PlaceKind::GridTitle:
        case PlaceKind::GridRow:
            drawGridRowCells(page, b, p);
            break;
        case PlaceKind::GridPageTotal: {
            // A page total is computed again here from its record range [p.a, p.b), so the plan
            // stores no values for it.
            AggRow aggs(b.grid->columns.size());
            for (std::size_t c = 0; c < aggs.size(); ++c)
                if (const Aggregate agg = b.grid->columns[c].total.aggregate; agg != Aggregate::None)
                    aggs[c] = aggregateRecords(*b.records, b.columnField[c], agg, p.a, p.b);
            drawTotalsRow(page, b, p, b.grid->pageTotalText, aggs);
            break;
        }
        case PlaceKind::GridCarried:
            // Carried and brought rows show the cumulative snapshot taken when the paginator broke
            // the page.
            drawTotalsRow(page, b, p, b.grid->carriedForwardText, snapshots[static_cast<std::size_t>(p.a)]);
            break;
        case PlaceKind::GridBrought:
            drawTotalsRow(page, b, p, b.grid->broughtForwardText, snapshots[static_cast<std::size_t>(p.a)]);
            break;
        case PlaceKind::GridReportTotal:
            drawTotalsRow(page, b, p, b.grid->reportTotalText, b.reportTotals);
            break;
        default:
            break;
        }
        const bool totalsRow = p.kind == PlaceKind::GridPageTotal || p.kind == PlaceKind::GridCarried ||
                               p.kind == PlaceKind::GridBrought || p.kind == PlaceKind::GridReportTotal;
        for (std::size_t k = 0; k < edges; ++k) {
            // On total rows, the inner edges inside the label span are absent, so the label reads
            // across them. For example, with labelSpanEnd 3, edges 1 and 2 close at the row's top
            // and reopen on the next row.
            bool present = !(totalsRow && k > 0 && static_cast<int>(k) < b.labelSpanEnd);
            if (present && openSince[k] < 0) openSince[k] = p.y;
            if (!present) closeEdge(k, p.y);
        }
        // The run's first row gets an outer rule on top, and each row gets a rule at its bottom.
        if (i == first && outer > 0)
            page.items.emplace_back(LineItem{x1, p.y, x2, p.y, outer, kBlack, LineStyle::Solid});
        // The bottom of the run is outer, and rules between rows are inner.
        Lu bottomWidth = i == last ? outer : inner;
        if (bottomWidth > 0)
            page.items.emplace_back(
                LineItem{x1, p.y + p.height, x2, p.y + p.height, bottomWidth, kBlack, LineStyle::Solid});
    }
    // Every segment still open ends at the bottom of the run's last row.
    const Lu end = items[last].y + items[last].height;
    for (std::size_t k = 0; k < edges; ++k)
        closeEdge(k, end);
}

Page DocumentState::materialize(int index) const {
    // Throws std::out_of_range for an index of a page not yet planned.
    const PagePlan& plan = pages.at(static_cast<std::size_t>(index));
    Page page;
    page.number = index + 1;
    page.width = pageWidth;
    page.height = plan.height;
    PageContext ctx;
    ctx.number = index + 1;
    ctx.count = static_cast<int>(pages.size());
    // While the paginator is still running, page counts print as "?".
    ctx.countKnown = complete;
    const auto& items = plan.items;
    auto isGrid = [](PlaceKind k) { return k >= PlaceKind::GridTitle; };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Placement& p = items[i];
        if (isGrid(p.kind)) {
            std::size_t last = i;
            // Consecutive grid placements of one body are drawn as one run, so their vertical
            // rules merge into long segments.
            while (last + 1 < items.size() && isGrid(items[last + 1].kind) && items[last + 1].body == p.body)
                ++last;
            drawGridRun(page, items, i, last);
            i = last;
            continue;
        }
        const Body& b = bodies[p.body];
        switch (p.kind) {
        case PlaceKind::PageHeader:
        case PlaceKind::PageFooter: {
            // Header and footer placements exist only when that section is set, so s is non-null
            // here.
            const Section* s = p.kind == PlaceKind::PageHeader ? pageHeader : pageFooter;
            std::vector<const ControlDef*> controls;
            for (const auto& c : s->controls)
                controls.push_back(&c);
            drawControls(page, b, controls, p.kind == PlaceKind::PageHeader ? pageHeaderFont : pageFooterFont,
                         p.y, p.a, ctx);
            break;
        }
        case PlaceKind::Static: {
            const FlowItem& item = b.items[static_cast<std::size_t>(p.a)];
            // The record is the one the paginator bound to the region: the last record for report
            // footers, otherwise the first.
            drawControls(page, b, item.controls, item.font, p.y - item.y0, p.b, ctx);
            break;
        }
        default:
            break;
        }
    }
    return page;
}

// ------------------------------------------------------------------------------------------------
// The paginator: walks the flow of bodies and decides, unit by unit, where each goes.

class LayoutJob::Paginator {
  public:
    // The page setup comes from the options' override when given, otherwise from the definition.
    // The print date is fixed once here, so every page shows the same date and time.
    Paginator(std::shared_ptr<DocumentState> state, const LayoutOptions& options) : s_(std::move(state)) {
        setUpPage(options.pageOverride ? *options.pageOverride : s_->data->def->page);
        s_->printDate =
            options.printDate ? platform::civilFromDateTime(*options.printDate) : platform::localNow();
        // The root body spans the printable width and becomes bodies[0]. Its sub-reports are built
        // recursively within this call.
        buildBody(s_->data.get(), -1, s_->contentLeft, s_->contentRight - s_->contentLeft, Font{});
        // The walk starts at the root body's first flow item.
        stack_.push_back(Frame{0, 0, Phase::Start, 0});
    }

    bool done() const { return finished_; }

    // The fraction of the root grid's records placed so far, for example 250 of 1000 gives 0.25.
    // It stays 0 when the root has no grid or no records, until the walk finishes.
    double progress() const {
        if (finished_) return 1;
        const Body& main = s_->bodies.front();
        if (!main.grid || main.records->rows == 0) return 0;
        return std::min(1.0, static_cast<double>(mainRowsPlaced_) / main.records->rows);
    }

    // Plans at least one more page (maxPages below 1 counts as 1) and stops early when the walk
    // ends. Each advance places one unit, so the loop may be called many times per page.
    bool step(int maxPages) {
        const std::size_t target = s_->pages.size() + static_cast<std::size_t>(std::max(1, maxPages));
        while (!finished_ && s_->pages.size() < target)
            advance();
        return finished_;
    }

  private:
    // The stage a Grid item is in: the title is not yet placed (Start), rows are being placed
    // (Rows), or the totals are due (End).
    enum class Phase { Start, Rows, End };
    // One entry of the walk: which body, which of its flow items, and, for a grid, its phase and
    // next row. A sub-report pushes a frame, and finishing a body pops it.
    struct Frame {
        int body;
        std::size_t item;
        Phase phase;
        int row;
    };

    void setUpPage(const PageSetup& page) {
        const ReportDefinition& def = *s_->data->def;
        auto [w, h] = paperSizeMm(page);
        s_->pageWidth = toLu(w);
        s_->pageHeight = toLu(h);
        s_->contentLeft = toLu(page.margins.left);
        s_->contentTop = toLu(page.margins.top);
        s_->contentRight = s_->pageWidth - toLu(page.margins.right);
        s_->contentBottom = s_->pageHeight - toLu(page.margins.bottom);
        s_->bottomMargin = toLu(page.margins.bottom);
        s_->continuous = page.continuous;
        const Font base = def.font;
        if (def.pageHeader && def.pageHeader->visible) {
            s_->pageHeader = &*def.pageHeader;
            s_->pageHeaderFont = def.pageHeader->font.over(base);
        }
        if (def.pageFooter && def.pageFooter->visible) {
            s_->pageFooter = &*def.pageFooter;
            s_->pageFooterFont = def.pageFooter->font.over(base);
        }
        // Header and footer controls are checked against the page from the left margin.
        if (s_->pageHeader) checkControls(*s_->pageHeader, "page header", s_->contentLeft);
        if (s_->pageFooter) checkControls(*s_->pageFooter, "page footer", s_->contentLeft);
        // The footer's height is kept free at the bottom of every page in paged mode.
        footerHeight_ = s_->pageFooter ? toLu(s_->pageFooter->height) : 0;
        // The lowest y the flow may reach. For example, on A4 (297 mm) with a 10 mm bottom margin
        // and a 15 mm footer, this is 29700 - 1000 - 1500 = 27200 LU.
        limit_ = s_->continuous ? s_->contentTop + kMaxRollLength : s_->contentBottom - footerHeight_;
    }

    // Formats with one decimal, for example "12.5 mm".
    static std::string mmText(Lu v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f mm", toMm(v));
        return buffer;
    }

    // A control that reaches off the paper is printed cut off; the template's author hears of it.
    void checkControls(const Section& section, std::string_view sectionName, Lu originX) {
        // Only the horizontal extent is checked, from originX, against the edges of the paper, not
        // against the margins.
        for (const auto& c : section.controls) {
            const Lu left = originX + toLu(c.left), right = left + toLu(c.width);
            if (left >= 0 && right <= s_->pageWidth) continue;
            s_->warnings.push_back("control \"" + c.name + "\" of the " + std::string(sectionName) +
                                   " lies outside the page (" + mmText(left) + " to " + mmText(right) +
                                   " on a page " + mmText(s_->pageWidth) + " wide): it prints cut off");
        }
    }

    // Splits a section into static regions and the sub-reports between them.
    void addSection(int bodyIndex, const Section& section, const Font& baseFont, bool footer,
                    std::string_view sectionName) {
        // An invisible section adds no flow items and no warnings.
        if (!section.visible) return;
        checkControls(section, sectionName, s_->bodies[static_cast<std::size_t>(bodyIndex)].x);
        std::vector<const ControlDef*> subs;
        // Only sub-report controls that have a definition split the section. Other sub-report
        // controls are skipped, here and when controls are assigned to regions.
        for (const auto& c : section.controls)
            if (c.type == ControlType::SubReport && c.subReport) subs.push_back(&c);
        // The stable sort keeps sub-reports with equal tops in section order.
        std::stable_sort(subs.begin(), subs.end(),
                         [](const ControlDef* a, const ControlDef* b) { return a->top < b->top; });
        const Font font = section.font.over(baseFont);
        // n sub-reports give n + 1 regions: before the first, between each pair, and after the
        // last.
        std::vector<FlowItem> regions(subs.size() + 1);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            FlowItem& r = regions[i];
            r.kind = FlowKind::Static;
            r.font = font;
            r.footer = footer;
            // For example, in a 60 mm section with a sub-report at 20 mm that is 10 mm high,
            // region 0 runs from 0 to 20 mm and region 1 from 30 to 60 mm.
            r.y0 = i == 0 ? 0 : toLu(subs[i - 1]->top + subs[i - 1]->height);
            Lu y1 = i < subs.size() ? toLu(subs[i]->top) : toLu(section.height);
            // Overlapping sub-reports could make a region negative, so its height is clamped to 0.
            r.height = std::max<Lu>(0, y1 - r.y0);
        }
        for (const auto& c : section.controls) {
            if (c.type == ControlType::SubReport) continue;
            std::size_t region = 0;
            // A control goes after every sub-report that ends at or above its top. A control
            // beside a sub-report therefore stays in the region before it.
            for (const ControlDef* sub : subs)
                if (toLu(sub->top + sub->height) <= toLu(c.top)) ++region;
            regions[region].controls.push_back(&c);
            // A region grows to cover its lowest control, even past the next sub-report's top.
            regions[region].height =
                std::max(regions[region].height, toLu(c.top + c.height) - regions[region].y0);
        }
        // Bodies are added while this runs (sub-reports), so the owner is looked up each time.
        for (std::size_t i = 0; i < regions.size(); ++i) {
            // Regions with neither height nor controls are dropped.
            if (regions[i].height > 0 || !regions[i].controls.empty())
                s_->bodies[static_cast<std::size_t>(bodyIndex)].items.push_back(std::move(regions[i]));
            if (i < subs.size()) {
                FlowItem sub;
                sub.kind = FlowKind::SubReport;
                const ReportData* data =
                    s_->bodies[static_cast<std::size_t>(bodyIndex)].data->subReportFor(subs[i]);
                const Body& owner = s_->bodies[static_cast<std::size_t>(bodyIndex)];
                Lu x = owner.x + toLu(subs[i]->left);
                Lu width = toLu(subs[i]->width);
                // Copied before buildBody, because adding a body can move the elements of bodies
                // and leave owner dangling.
                Font ownerFont = owner.baseFont;
                if (data) {
                    sub.subBody = buildBody(data, bodyIndex, x, width, ownerFont);
                } else {
                    sub.subBody =
                        buildBodyFromDefinition(&**subs[i]->subReport, bodyIndex, x, width, ownerFont);
                }
                s_->bodies[static_cast<std::size_t>(bodyIndex)].items.push_back(std::move(sub));
            }
        }
    }

    // A sub-report nobody fills: its definition with no records.
    int buildBodyFromDefinition(const ReportDefinition* def, int parent, Lu x, Lu width,
                                const Font& inherited) {
        auto data = std::make_shared<ReportData>();
        // Uses the aliasing constructor: the pointer addresses the sub-report's definition but
        // shares ownership of the root definition that contains it.
        data->def = std::shared_ptr<const ReportDefinition>(s_->data->def, def); // kept alive by the root
        // An empty table has rows 0, so the grid shows only its title, empty rows and totals.
        data->records = std::make_shared<RecordTable>();
        s_->ownedData.push_back(data);
        return buildBody(data.get(), parent, x, width, inherited);
    }

    int buildBody(const ReportData* data, int parent, Lu x, Lu width, const Font& inherited) {
        // Besides bounding recursion, this keeps every body index small enough for Placement's
        // 16-bit body field.
        if (s_->bodies.size() >= 1000) throw std::runtime_error("the report has too many sub-reports");
        const int index = static_cast<int>(s_->bodies.size());
        // emplace_back may reallocate, so the reference b lives only in this block, and later code
        // reaches the body by index.
        s_->bodies.emplace_back();
        {
            Body& b = s_->bodies.back();
            b.data = data;
            b.def = data->def.get();
            b.records = data->records.get();
            b.parent = parent;
            b.x = x;
            b.width = width;
            b.baseFont = b.def->font.over(inherited);
        }
        const ReportDefinition& def = *data->def;
        const Font base = s_->bodies[static_cast<std::size_t>(index)].baseFont;
        // The flow order is the report header's regions, then the grid, then the report footer's
        // regions. The sub-reports in those sections are built here too, with indices after their
        // owner.
        if (def.reportHeader) addSection(index, *def.reportHeader, base, false, "report header");
        if (def.detailGrid) {
            setUpGrid(s_->bodies[static_cast<std::size_t>(index)]);
            FlowItem grid;
            grid.kind = FlowKind::Grid;
            s_->bodies[static_cast<std::size_t>(index)].items.push_back(std::move(grid));
        }
        if (def.reportFooter) addSection(index, *def.reportFooter, base, true, "report footer");
        return index;
    }

    void setUpGrid(Body& b) {
        const DetailGridDef& g = *b.def->detailGrid;
        b.grid = &g;
        const Font gridFont = g.font.over(b.baseFont);
        b.gridFont = toSpec(gridFont);
        // Titles are bold unless the grid's title font says otherwise. Each column's own title
        // font then applies on top.
        Font titleBase = gridFont;
        titleBase.bold = true;
        titleBase = g.titleFont.over(titleBase);
        Lu x = b.x + toLu(g.left);
        b.colX.push_back(x);
        b.labelSpanEnd = static_cast<int>(totalLabelEnd(g));
        for (std::size_t c = 0; c < g.columns.size(); ++c) {
            const Column& col = g.columns[c];
            x += toLu(col.width);
            b.colX.push_back(x);
            // A column with no field name gets -1; so does one whose name findFieldIndex cannot
            // resolve.
            int field = col.content.field.empty() ? -1 : findFieldIndex(g.recordset, col.content.field);
            b.columnField.push_back(field);
            const FieldDef* fd = field >= 0 ? &g.recordset.fields[static_cast<std::size_t>(field)] : nullptr;
            b.columnFormat.push_back(!col.content.format.empty() ? col.content.format
                                     : fd                        ? fd->format
                                                                 : std::string());
            // Numeric columns default to right alignment and others to left, unless the cell sets
            // an alignment.
            bool numeric = fd && (fd->type == DataType::Integer || fd->type == DataType::Float);
            b.columnAlign.push_back(col.content.align.value_or(numeric ? HAlign::Right : HAlign::Left));
            b.cellFont.push_back(toSpec(col.content.font.over(gridFont)));
            b.titleFont.push_back(toSpec(col.title.font.over(titleBase)));
        }
        if (b.colX.back() > s_->contentRight)
            s_->warnings.push_back("the detail grid is " + mmText(b.colX.back() - b.colX.front()) +
                                   " wide and reaches " + mmText(b.colX.back() - s_->contentRight) +
                                   " past the printable width: it prints cut off");
        b.rowHeight = toLu(g.rowHeight);
        b.padH = toLu(g.padding);
        // The vertical padding is half the horizontal padding.
        b.padV = toLu(g.padding / 2);
        // Must come after colX, the padding and titleFont are filled, since measureTitleRow reads
        // them.
        b.titleRowHeight = s_->measureTitleRow(b);
        // Holds one empty state per column until closeGrid fills in the real totals.
        b.reportTotals.assign(g.columns.size(), AggState{});
    }

    // --- pages ---

    int currentMainRecord() const {
        // mainRecord_ is the record after the last one placed. After the final row it equals rows
        // and is clamped to the last record, so headers and footers bind to a real record.
        const Body& main = s_->bodies.front();
        if (main.records->rows == 0) return 0;
        return std::clamp(mainRecord_, 0, main.records->rows - 1);
    }

    // Placements stack downward: each starts at y_ and moves it down by its height.
    void place(PlaceKind kind, int body, Lu height, std::int32_t a = 0, std::int32_t b = 0) {
        page_.items.push_back(Placement{kind, static_cast<std::uint16_t>(body), y_, height, a, b});
        y_ += height;
    }

    void startPage() {
        if (s_->pages.size() >= kMaxPages)
            throw std::runtime_error("the report has more than " + std::to_string(kMaxPages) + " pages");
        page_ = PagePlan{};
        page_.height = s_->pageHeight;
        y_ = s_->contentTop;
        pageOpen_ = true;
        // The first page shows the header only when onFirstPage is set. The header binds the main
        // record current at the page's start.
        if (s_->pageHeader && (s_->pageHeader->onFirstPage || !s_->pages.empty()))
            place(PlaceKind::PageHeader, 0, toLu(s_->pageHeader->height), currentMainRecord());
        // Everything below this point counts as flow for pageHasFlow.
        flowTop_ = y_;
    }

    void finishPage() {
        if (s_->pageFooter) {
            // In paged mode the footer is pinned at the bottom. On roll paper it follows right
            // after the content.
            if (!s_->continuous) y_ = limit_;
            place(PlaceKind::PageFooter, 0, footerHeight_,
                  pageLastMainRecord_ >= 0 ? pageLastMainRecord_ : currentMainRecord());
        }
        // A roll page ends at its content plus the bottom margin.
        if (s_->continuous) page_.height = y_ + s_->bottomMargin;
        s_->pages.push_back(std::move(page_));
        page_ = PagePlan{};
        pageOpen_ = false;
        pageLastMainRecord_ = -1;
    }

    void ensurePage() {
        if (!pageOpen_) startPage();
    }

    // A block breaks to a new page only when the page already holds flow, so a block taller than a
    // page is placed on a fresh page instead of breaking again and again.
    bool pageHasFlow() const { return y_ > flowTop_; }

    // --- grid ---

    Lu totalRowHeight(const Body& b) const { return b.rowHeight; }

    // The room kept under a row that is not the grid's last: its page total and its
    // carried-forward row.
    Lu midReserve(const Body& b) const {
        return (hasPageTotals(b) ? totalRowHeight(b) : 0) + (hasCarry(b) ? totalRowHeight(b) : 0);
    }
    // The room kept under the last row: its page total and the report total. For example, with a
    // 600 LU row height and both totals shown, this is 1200 LU.
    Lu finalReserve(const Body& b) const {
        if (!b.grid->hasTotals()) return 0;
        return (b.grid->pageTotals ? totalRowHeight(b) : 0) + (b.grid->reportTotals ? totalRowHeight(b) : 0);
    }
    bool hasPageTotals(const Body& b) const { return b.grid->pageTotals && b.grid->hasTotals(); }
    bool hasCarry(const Body& b) const { return b.grid->carryForward && b.grid->hasTotals(); }

    // Stores a copy of the running totals and returns its index, which carried and brought rows
    // keep in a.
    int snapshot(const AggRow& row) {
        s_->snapshots.push_back(row);
        return static_cast<int>(s_->snapshots.size() - 1);
    }

    // Only totalled columns take values. A column with no field reads null through
    // RecordTable::at.
    void addToAggregates(const Body& b, int record) {
        const auto& columns = b.grid->columns;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            Aggregate agg = columns[c].total.aggregate;
            if (agg != Aggregate::None) pageAgg_[c].take(b.records->at(record, b.columnField[c]), agg);
        }
    }

    // Grids never overlap in the walk, because a Grid item runs all of its phases without pushing
    // a frame. That is why a single set of running totals serves every grid.
    void openGrid(int bodyIndex) {
        Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        ensurePage();
        const int rows = b.records->rows;
        Lu first = rows > 0 ? s_->rowHeight(b, 0) : 0;
        // The title, the first row and the room needed under it must fit. For a grid with at most
        // one row, that room is the final reserve.
        Lu need = b.titleRowHeight + first + (rows <= 1 ? finalReserve(b) : midReserve(b));
        if (y_ + need > limit_ && pageHasFlow()) {
            finishPage();
            startPage();
        }
        gridBody_ = bodyIndex;
        cumulative_.assign(b.grid->columns.size(), AggState{});
        pageAgg_.assign(b.grid->columns.size(), AggState{});
        pageFirstRow_ = 0;
        rowsOnPage_ = 0;
        place(PlaceKind::GridTitle, bodyIndex, b.titleRowHeight);
    }

    // In this order: the page total for rows [pageFirstRow_, nextRow), the page's totals merged
    // into the cumulative ones, the carried row with a fresh snapshot, a new page, the titles
    // again if repeated, then the brought row showing the same snapshot.
    void breakPageInGrid(int nextRow) {
        Body& b = s_->bodies[static_cast<std::size_t>(gridBody_)];
        if (hasPageTotals(b))
            place(PlaceKind::GridPageTotal, gridBody_, totalRowHeight(b), pageFirstRow_, nextRow);
        for (std::size_t c = 0; c < cumulative_.size(); ++c)
            cumulative_[c].merge(pageAgg_[c]);
        pageAgg_.assign(cumulative_.size(), AggState{});
        if (hasCarry(b)) place(PlaceKind::GridCarried, gridBody_, totalRowHeight(b), snapshot(cumulative_));
        finishPage();
        startPage();
        pageFirstRow_ = nextRow;
        rowsOnPage_ = 0;
        // The titles first, then what was brought forward as the first body row.
        if (b.grid->repeatTitles) place(PlaceKind::GridTitle, gridBody_, b.titleRowHeight);
        if (hasCarry(b) && nextRow > 0)
            place(PlaceKind::GridBrought, gridBody_, totalRowHeight(b),
                  static_cast<int>(s_->snapshots.size() - 1));
    }

    void placeRow(int bodyIndex, int record) {
        Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        Lu h = s_->rowHeight(b, record);
        const bool last = record == b.records->rows - 1;
        const Lu reserve = last ? finalReserve(b) : midReserve(b);
        // The page breaks only if a row is already on it, so each page takes at least one row.
        if (y_ + h + reserve > limit_ && rowsOnPage_ > 0) breakPageInGrid(record);
        if (y_ + h + reserve > limit_) // taller than a whole page: it keeps what fits
            h = std::max<Lu>(std::min(h, b.rowHeight), limit_ - y_ - reserve);
        place(PlaceKind::GridRow, bodyIndex, h, record);
        ++rowsOnPage_;
        addToAggregates(b, record);
        // Only the root body's rows move the main record that headers, footers and progress use.
        if (bodyIndex == 0) {
            mainRecord_ = record + 1;
            pageLastMainRecord_ = record;
            ++mainRowsPlaced_;
        }
    }

    // Height of what follows the grid in its body when it is a static block that fits a page:
    // empty rows leave room for it, so signatures stay on the last page of the table.
    Lu tailReserve(int bodyIndex, std::size_t gridItem) const {
        // Only the flow item right after the grid counts, only when it is static, and only when it
        // fits on a page.
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        if (gridItem + 1 >= b.items.size()) return 0;
        const FlowItem& next = b.items[gridItem + 1];
        if (next.kind != FlowKind::Static) return 0;
        return next.height <= limit_ - flowTop_ ? next.height : 0;
    }

    void closeGrid(int bodyIndex, std::size_t gridItem) {
        Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        const Lu total = totalRowHeight(b);
        // Empty rows fill down to the room kept for totals and the following block. For example,
        // 2000 LU of room with 600 LU rows gives three empty rows. They are used only on paged
        // paper.
        if (b.grid->fillEmptyRows && !s_->continuous && b.rowHeight > 0) {
            Lu room = limit_ - y_ - finalReserve(b) - tailReserve(bodyIndex, gridItem);
            for (; room >= b.rowHeight; room -= b.rowHeight)
                place(PlaceKind::GridEmptyRow, bodyIndex, b.rowHeight);
        }
        // The report totals are the cumulative totals plus the last page's, so the painter shows
        // them without going over the records again.
        for (std::size_t c = 0; c < cumulative_.size(); ++c) {
            b.reportTotals[c] = cumulative_[c];
            b.reportTotals[c].merge(pageAgg_[c]);
        }
        // No page break is checked here, because placeRow and openGrid already kept this room.
        if (b.grid->hasTotals()) {
            if (b.grid->pageTotals)
                place(PlaceKind::GridPageTotal, bodyIndex, total, pageFirstRow_, b.records->rows);
            if (b.grid->reportTotals) place(PlaceKind::GridReportTotal, bodyIndex, total);
        }
        gridBody_ = -1;
    }

    // --- static blocks ---

    void placeStatic(int bodyIndex, std::size_t itemIndex) {
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        const FlowItem& item = b.items[itemIndex];
        ensurePage();
        // A block taller than the page still goes on a fresh page and runs past limit_.
        if (y_ + item.height > limit_ && pageHasFlow()) {
            finishPage();
            startPage();
        }
        // Regions of the report footer bind the last record, and all others bind the first.
        int record = item.footer ? std::max(0, b.records->rows - 1) : 0;
        place(PlaceKind::Static, bodyIndex, item.height, static_cast<std::int32_t>(itemIndex), record);
    }

    // --- the walk ---

    void advance() {
        if (stack_.empty()) {
            // Closes the open page. When nothing has been planned, it makes one empty page, so
            // every finished document has at least one page.
            if (pageOpen_ || s_->pages.empty()) {
                ensurePage();
                finishPage();
            }
            finished_ = true;
            s_->complete = true;
            return;
        }
        Frame& f = stack_.back();
        const Body& b = s_->bodies[static_cast<std::size_t>(f.body)];
        // Popping returns to the owning body, whose frame already moved past the sub-report.
        if (f.item >= b.items.size()) {
            stack_.pop_back();
            return;
        }
        const FlowItem& item = b.items[f.item];
        switch (item.kind) {
        case FlowKind::Static:
            placeStatic(f.body, f.item);
            ++f.item;
            break;
        case FlowKind::SubReport: {
            int sub = item.subBody;
            ++f.item;
            stack_.push_back(Frame{sub, 0, Phase::Start, 0}); // invalidates f
            break;
        }
        case FlowKind::Grid:
            // A grid advances one unit per call: its title, then one row per call, then its
            // totals. step can therefore stop between any two rows.
            if (f.phase == Phase::Start) {
                openGrid(f.body);
                f.phase = Phase::Rows;
                f.row = 0;
            } else if (f.phase == Phase::Rows) {
                if (f.row < b.records->rows) {
                    ensurePage();
                    placeRow(f.body, f.row++);
                } else {
                    f.phase = Phase::End;
                }
            } else {
                closeGrid(f.body, f.item);
                // Resets the phase for any later Grid item handled by this frame.
                f.phase = Phase::Start;
                ++f.item;
            }
            break;
        }
    }

    std::shared_ptr<DocumentState> s_;
    std::vector<Frame> stack_;
    PagePlan page_;
    bool pageOpen_ = false;
    bool finished_ = false;
    // y_ is where the next placement starts, limit_ the lowest y flow may reach, and flowTop_ the
    // top of flow under the header on the current page.
    Lu y_ = 0, limit_ = 0, flowTop_ = 0, footerHeight_ = 0;
    int gridBody_ = -1;
    AggRow cumulative_, pageAgg_;
    // Kept for the open grid: the first record on the current page, and how many rows are on it.
    int pageFirstRow_ = 0, rowsOnPage_ = 0;
    // mainRecord_ is the next root record, pageLastMainRecord_ the last root record on this page
    // (-1 when none), and mainRowsPlaced_ feeds progress.
    int mainRecord_ = 0, pageLastMainRecord_ = -1, mainRowsPlaced_ = 0;
};

// ------------------------------------------------------------------------------------------------

LayoutJob::LayoutJob(std::shared_ptr<const ReportData> data, std::shared_ptr<const TextMeasurer> measurer,
                     const LayoutOptions& options) {
    auto state = std::make_shared<DocumentState>();
    state->data = std::move(data);
    state->measurer = std::move(measurer);
    state->bodies.reserve(8);
    // Bodies, page setup and warnings are all built here, so a template with too many sub-reports
    // fails at construction.
    paginator_ = std::make_unique<Paginator>(state, options);
    // The document shares the state with the paginator, so it can paint the pages already planned
    // while later steps add more.
    document_ = std::make_shared<Document>(state);
}

LayoutJob::~LayoutJob() = default;
bool LayoutJob::step(int maxPages) {
    return paginator_->step(maxPages);
}
bool LayoutJob::done() const {
    return paginator_->done();
}
// Steps 1000 pages at a time until the walk is finished.
void LayoutJob::runToEnd() {
    while (!paginator_->step(1000)) {
    }
}
double LayoutJob::progress() const {
    return paginator_->progress();
}

int Document::pageCount() const {
    return static_cast<int>(state_->pages.size());
}
bool Document::complete() const {
    return state_->complete;
}
// Painted anew on each call, from the plan and the current state.
Page Document::page(int index) const {
    return state_->materialize(index);
}
// Every page has the same width. Only continuous paper gives pages different heights.
Lu Document::pageWidth(int) const {
    return state_->pageWidth;
}
Lu Document::pageHeight(int index) const {
    return state_->pages.at(static_cast<std::size_t>(index)).height;
}
const ReportData& Document::data() const {
    return *state_->data;
}
const std::string& Document::title() const {
    return state_->data->def->title;
}
std::shared_ptr<const TextMeasurer> Document::measurer() const {
    return state_->measurer;
}
const std::vector<std::string>& Document::warnings() const {
    return state_->warnings;
}
std::string Document::controlText(const ControlDef& control, int record) const {
    return state_->exportText(control, record);
}

} // namespace vx::report
