// Excel export: the report as laid out, in cells rather than as a picture of its pages. The sheet's
// columns come from the edges of what stands across the page (the grid's columns first); header
// and footer controls stand in the cells under them, merged where they span columns; the grid's
// cells are typed (numbers stay numbers and dates dates, each in the Excel equivalent of its display
// format) and its totals are formulas over its cells, so the sheet can be summed and sorted. Rows
// are written top to bottom once, so memory stays flat on long documents.
#include "report/output/xlsx_export.h"
#include "platform/translation.h"
#include "report/layout/aggregates.h"
#include "report/model/display_format.h"
#include "report/model/picture.h"
#include "report/model/report_error.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace vx::report {

using platform::Variant;

namespace {

enum Side : std::uint8_t { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAllSides = 15 };

struct CellStyle {
    std::string numFormat{};
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool bold = false, italic = false, underline = false;
    std::uint8_t borders = 0; // Side bits, thin lines
    std::optional<Color> fill{};
    Color color = kBlack;
    bool wrap = false;
    double size = 0; // points; 0: the sheet's default
    auto operator<=>(const CellStyle&) const = default;
};

class Styles {
  public:
    explicit Styles(lxw_workbook* wb) : wb_(wb) {}
    // `across`: centred across the selection (a value over blank neighbours, without merging).
    lxw_format* get(const CellStyle& style, bool across = false) {
        auto it = cache_.find({style, across});
        if (it != cache_.end()) return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (!style.numFormat.empty()) format_set_num_format(f, style.numFormat.c_str());
        format_set_align(f, across                          ? LXW_ALIGN_CENTER_ACROSS
                            : style.align == HAlign::Center ? LXW_ALIGN_CENTER
                            : style.align == HAlign::Right  ? LXW_ALIGN_RIGHT
                                                            : LXW_ALIGN_LEFT);
        format_set_align(f, style.valign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                            : style.valign == VAlign::Bottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                             : LXW_ALIGN_VERTICAL_CENTER);
        if (style.bold) format_set_bold(f);
        if (style.italic) format_set_italic(f);
        if (style.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (style.borders & kLeft) format_set_left(f, LXW_BORDER_THIN);
        if (style.borders & kTop) format_set_top(f, LXW_BORDER_THIN);
        if (style.borders & kRight) format_set_right(f, LXW_BORDER_THIN);
        if (style.borders & kBottom) format_set_bottom(f, LXW_BORDER_THIN);
        if (style.fill) format_set_bg_color(f, *style.fill);
        if (style.color != kBlack) format_set_font_color(f, style.color);
        if (style.wrap) format_set_text_wrap(f);
        if (style.size > 0) format_set_font_size(f, style.size);
        cache_.emplace(std::make_pair(style, across), f);
        return f;
    }

  private:
    lxw_workbook* wb_;
    std::map<std::pair<CellStyle, bool>, lxw_format*> cache_;
};

std::string columnName(int col) {
    std::string name;
    for (++col; col > 0; col = (col - 1) / 26)
        name.insert(name.begin(), char('A' + (col - 1) % 26));
    return name;
}

bool isDateFormat(std::string_view f) {
    return f.find_first_of("yMdHhs") != std::string_view::npos &&
           f.find_first_of("#0") == std::string_view::npos;
}

// Our display format in Excel's number-format language; empty for the general format.
std::string excelNumberFormat(std::string_view ours) {
    if (ours.empty()) return {};
    // "#0.####" leaves a dangling point on whole numbers in Excel; its general format reads the same.
    std::size_t dot = ours.find('.');
    if (dot != std::string_view::npos && ours.find(';') == std::string_view::npos) {
        std::string_view fraction = ours.substr(dot + 1);
        std::size_t end = fraction.find_first_not_of("#0");
        std::string_view digits = fraction.substr(0, end);
        if (!digits.empty() && digits.find('0') == std::string_view::npos &&
            ours.find_first_of("%,") == std::string_view::npos)
            return {};
    }
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        char c = ours[i];
        if (c == '"') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (!quoted && static_cast<unsigned char>(c) >= 0x80) { // literal text such as 元 or 年
            std::size_t end = i;
            while (end < ours.size() && static_cast<unsigned char>(ours[end]) >= 0x80)
                ++end;
            out += '"';
            out += ours.substr(i, end - i);
            out += '"';
            i = end - 1;
            continue;
        }
        if (!quoted && isDateFormat(ours)) {
            if (c == 'M')
                c = 'm';
            else if (c == 'H')
                c = 'h';
            else if (c == 'A' && ours.substr(i, 2) == "AP") {
                out += "AM/PM";
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

double excelSerial(const Variant& v) {
    constexpr double kUnixEpoch = 25569; // 1970-01-01 as an Excel day number
    if (v.is<platform::Date>()) return kUnixEpoch + v.get<platform::Date>().days;
    return kUnixEpoch + static_cast<double>(v.get<platform::DateTime>().seconds) / 86400.0;
}

// Numbers in these formats go into the sheet as their display text (capital amounts, times).
bool numbersWrittenAsText(const std::string& format) {
    return format == kCapitalAmountFormat || (format.find(':') != std::string::npos && !isDateFormat(format));
}

// The sheet's columns: the edges of what the report places across the page, in millimetres from
// the left margin. The main grid's column edges are kept as they are; any other edge closer than
// kNear to one kept already is that edge. A grid column that other edges split stays one cell a
// row, in one of its sheet columns (merged rows would keep the sheet from being sorted).
class SheetColumns {
  public:
    SheetColumns(const std::vector<double>& gridEdges, std::vector<double> others) : edges_(gridEdges) {
        std::stable_sort(edges_.begin(), edges_.end());
        std::sort(others.begin(), others.end());
        for (double x : others) {
            auto it = std::lower_bound(edges_.begin(), edges_.end(), x);
            if ((it != edges_.end() && *it - x < kNear) ||
                (it != edges_.begin() && x - *std::prev(it) < kNear))
                continue;
            edges_.insert(it, x);
        }
        if (edges_.empty()) edges_.push_back(0);
        if (edges_.size() == 1) edges_.push_back(edges_.front() + 20);
    }
    int count() const { return static_cast<int>(edges_.size()) - 1; }
    double width(int column) const { return edges_[std::size_t(column) + 1] - edges_[std::size_t(column)]; }
    // The columns [first, last] from the edge nearest to `left` to the one nearest to `right`;
    // at least one.
    std::pair<int, int> span(double left, double right) const {
        int first = nearest(left), end = nearest(right);
        if (first >= count()) first = count() - 1;
        if (end <= first) end = first + 1;
        return {first, end - 1};
    }

  private:
    static constexpr double kNear = 2; // millimetres
    int nearest(double x) const {
        auto it = std::lower_bound(edges_.begin(), edges_.end(), x);
        if (it == edges_.end()) return count();
        if (it != edges_.begin() && x - *std::prev(it) <= *it - x) --it;
        return static_cast<int>(it - edges_.begin());
    }
    std::vector<double> edges_;
};

// A (sub-)report as it stands in the export: its definition, records and where it stands.
struct Part {
    const ReportDefinition* def = nullptr;
    const RecordTable* records = nullptr;
    const ReportData* data = nullptr; // null for a sub-report nobody fills
    double x = 0;                     // left edge, millimetres from the main report's left margin
    Font font;                        // inherited by its sections
};

std::vector<double> gridEdges(const DetailGridDef& grid, double x) {
    std::vector<double> edges{x + grid.left};
    for (const auto& col : grid.columns)
        edges.push_back(edges.back() + col.width);
    return edges;
}

bool exported(const ControlDef& c) {
    switch (c.type) {
    case ControlType::Line:
    case ControlType::Rect:
    case ControlType::Barcode:
    case ControlType::SubReport:
        return false;
    default:
        return true;
    }
}

const RecordTable& noRecords() {
    static const RecordTable none;
    return none;
}

class SheetWriter {
  public:
    SheetWriter(lxw_workbook* wb, lxw_worksheet* ws, const Document& doc, const E2XLSOption& options)
        : ws_(ws), doc_(doc), options_(options), styles_(wb), columns_(makeColumns()) {}

    void write() {
        const ReportDefinition& def = *doc_.data().def;
        const Part main = mainPart();
        for (int c = 0; c < columns_.count(); ++c)
            worksheet_set_column(ws_, lxw_col_t(c), lxw_col_t(c), std::max(0.5, columns_.width(c) / 1.9),
                                 nullptr);
        pageSetup(def);
        if (!options_.ShowGridLines()) worksheet_gridlines(ws_, LXW_HIDE_ALL_GRIDLINES);
        const int lastRecord = std::max(0, main.records->rows - 1);
        if (options_.ExportTitle() && !doc_.title().empty()) {
            CellStyle title{.align = HAlign::Center, .bold = true, .size = 14};
            put(row_, 0, columns_.count() - 1, Variant(doc_.title()), {}, title);
            ++row_;
        }
        if (options_.ExportHeaderBlock() && def.pageHeader && def.pageHeader->visible &&
            def.pageHeader->onFirstPage)
            band(main, def.pageHeader->controls, def.pageHeader->font.over(main.font), 0, 1);
        if (def.reportHeader && def.reportHeader->visible)
            section(main, *def.reportHeader, 0, options_.ExportHeaderBlock());
        if (def.detailGrid) {
            const lxw_row_t titleRow = row_;
            table(main);
            if (options_.FreezeTitles()) worksheet_freeze_panes(ws_, titleRow + 1, 0);
        }
        if (def.reportFooter && def.reportFooter->visible)
            section(main, *def.reportFooter, lastRecord, options_.ExportFooterBlock());
        if (options_.ExportFooterBlock() && def.pageFooter && def.pageFooter->visible)
            band(main, def.pageFooter->controls, def.pageFooter->font.over(main.font), lastRecord,
                 std::max(1, doc_.firstCopyPageCount()));
    }

  private:
    Part mainPart() const {
        const ReportData& data = doc_.data();
        return Part{data.def.get(), data.records.get(), &data, 0, data.def->font};
    }

    // The sub-report a control holds, as its report's data fill it (or empty).
    static Part subPart(const Part& owner, const ControlDef& control, const Font& sectionFont) {
        const ReportData* data = owner.data ? owner.data->subReportFor(&control) : nullptr;
        const ReportDefinition* def = data ? data->def.get() : &**control.subReport;
        return Part{def, data ? data->records.get() : &noRecords(), data, owner.x + control.left,
                    def->font.over(sectionFont)};
    }

    SheetColumns makeColumns() const {
        const Part main = mainPart();
        std::vector<double> grid, others;
        if (main.def->detailGrid) grid = gridEdges(*main.def->detailGrid, 0);
        collectEdges(main, others, /*isMain=*/true);
        return SheetColumns(grid, std::move(others));
    }

    // Edges of a part's controls, and of its sub-reports' grids and controls (the main grid's
    // edges are the sheet's own).
    static void collectEdges(const Part& part, std::vector<double>& out, bool isMain) {
        const ReportDefinition& def = *part.def;
        if (!isMain && def.detailGrid)
            for (double x : gridEdges(*def.detailGrid, part.x))
                out.push_back(x);
        std::vector<const std::optional<Section>*> sections{&def.pageHeader, &def.reportHeader,
                                                            &def.reportFooter, &def.pageFooter};
        if (isMain && def.detailGrid)
            for (const GroupDef& g : def.detailGrid->groups) {
                sections.push_back(&g.header);
                sections.push_back(&g.footer);
            }
        for (const auto* section : sections) {
            if (!*section || !(*section)->visible) continue;
            if (!isMain && (section == &def.pageHeader || section == &def.pageFooter))
                continue; // a sub-report's page bands are not printed
            for (const ControlDef& c : (*section)->controls) {
                if (c.type == ControlType::SubReport && c.subReport) {
                    collectEdges(subPart(part, c, {}), out, false);
                } else if (exported(c)) {
                    out.push_back(part.x + c.left);
                    out.push_back(part.x + c.left + c.width);
                }
            }
        }
    }

    void pageSetup(const ReportDefinition& def) {
        const PageSetup& page = def.page;
        const std::uint8_t paper = page.paper == PaperSize::A3       ? 8
                                   : page.paper == PaperSize::A5     ? 11
                                   : page.paper == PaperSize::B5     ? 13
                                   : page.paper == PaperSize::Letter ? 1
                                                                     : 9;
        if (page.paper != PaperSize::Custom) worksheet_set_paper(ws_, paper);
        if (page.orientation == Orientation::Landscape) worksheet_set_landscape(ws_);
        constexpr double kInch = 25.4;
        worksheet_set_margins(ws_, page.margins.left / kInch, page.margins.right / kInch,
                              page.margins.top / kInch, page.margins.bottom / kInch);
    }

    // A report header or footer as the paginator flows it: its controls around its sub-reports.
    void section(const Part& part, const Section& s, int record, bool withControls) {
        const Font font = s.font.over(part.font);
        const SectionFlow flow = sectionFlow(s);
        for (std::size_t i = 0; i < flow.regions.size(); ++i) {
            if (withControls) band(part, flow.regions[i].controls, font, record, 1);
            if (i < flow.subReports.size() && options_.ExportSubReports() && flow.subReports[i]->subReport)
                subReport(subPart(part, *flow.subReports[i], font), *flow.subReports[i]);
        }
    }

    void subReport(const Part& part, const ControlDef& control) {
        const ReportDefinition& def = *part.def;
        const int last = std::max(0, part.records->rows - 1);
        if (def.reportHeader && def.reportHeader->visible) {
            section(part, *def.reportHeader, 0, true);
        } else {
            // A table with nothing above it says what it is.
            const std::string& caption = !def.title.empty() ? def.title : control.name;
            if (!caption.empty()) {
                const auto [first, lastColumn] = columns_.span(part.x, part.x + control.width);
                put(row_++, first, first, Variant(caption), {}, CellStyle{.bold = true});
                (void)lastColumn;
            }
        }
        if (def.detailGrid) table(part);
        if (def.reportFooter && def.reportFooter->visible) section(part, *def.reportFooter, last, true);
    }

    // Controls in rows: those whose tops lie within 2 mm of a line's first share its row; each
    // stands in the columns under it.
    void band(const Part& part, const std::vector<ControlDef>& controls, const Font& font, int record,
              int page) {
        std::vector<const ControlDef*> list;
        for (const auto& c : controls)
            list.push_back(&c);
        band(part, list, font, record, page);
    }
    void band(const Part& part, std::vector<const ControlDef*> controls, const Font& font, int record,
              int page) {
        std::erase_if(controls, [](const ControlDef* c) { return !exported(*c); });
        std::stable_sort(controls.begin(), controls.end(), [](const ControlDef* a, const ControlDef* b) {
            return a->top != b->top ? a->top < b->top : a->left < b->left;
        });
        for (std::size_t i = 0; i < controls.size();) {
            std::size_t end = i + 1;
            while (end < controls.size() && controls[end]->top - controls[i]->top <= 2)
                ++end;
            std::vector<const ControlDef*> line(controls.begin() + std::ptrdiff_t(i),
                                                controls.begin() + std::ptrdiff_t(end));
            std::stable_sort(line.begin(), line.end(),
                             [](const ControlDef* a, const ControlDef* b) { return a->left < b->left; });
            // Pictures float over the cells below them: a row is as tall as its tallest text (or
            // picture, when it holds only pictures), so the lines beside a photo keep their rows.
            double height = 0, pictures = 0;
            for (const ControlDef* c : line) {
                double& tallest = c->type == ControlType::Image ? pictures : height;
                tallest = std::max(tallest, c->height);
            }
            if (height == 0) height = pictures;
            worksheet_set_row(ws_, row_, height * 72 / 25.4, nullptr);
            int nextFree = 0;
            for (const ControlDef* c : line) {
                auto [first, last] = columns_.span(part.x + c->left, part.x + c->left + c->width);
                first = std::max(first, nextFree);
                last = std::max(last, first);
                nextFree = last + 1;
                control(part, *c, font, record, page, first, last);
            }
            ++row_;
            i = end;
        }
    }

    void control(const Part& part, const ControlDef& c, const Font& sectionFont, int record, int page,
                 int first, int last) {
        const Font font = c.font.over(sectionFont);
        CellStyle style{.align = c.align,
                        .valign = c.valign,
                        .bold = font.bold.value_or(false),
                        .italic = font.italic.value_or(false),
                        .underline = font.underline.value_or(false),
                        .borders =
                            std::uint8_t((c.border.left ? kLeft : 0) | (c.border.top ? kTop : 0) |
                                         (c.border.right ? kRight : 0) | (c.border.bottom ? kBottom : 0)),
                        .fill = c.fill,
                        .color = c.color,
                        .wrap = c.wordWrap,
                        .size = font.size.value_or(0)};
        if (c.type == ControlType::Image) {
            picture(part, c, record, first, last, style);
            return;
        }
        const ControlValue v = groupLevel_ >= 0 ? doc_.groupControlValue(c, record, groupLevel_, groupRun_)
                                                : doc_.controlValue(part.def, c, record, page);
        // A total of a grid column after the grid: the sheet's own function over its cells.
        const int field = c.type == ControlType::Field && c.aggregate != Aggregate::None &&
                                  part.def == doc_.data().def.get() && part.def->detailGrid
                              ? findFieldIndex(part.def->detailGrid->recordset, c.field)
                              : -1;
        if (field >= 0 && !v.value.isNull() && !numbersWrittenAsText(v.format)) {
            if (auto column = totalColumns_.find(field); column != totalColumns_.end()) {
                if (last > first)
                    worksheet_merge_range(ws_, row_, lxw_col_t(first), row_, lxw_col_t(last), "",
                                          styles_.get(style));
                style.numFormat = excelNumberFormat(v.format);
                formula(row_, first, c.aggregate, column->second, v.value.toDouble(), style);
                return;
            }
        }
        put(row_, first, last, v.value, v.format, style);
    }

    void picture(const Part& part, const ControlDef& c, int record, int first, int last, CellStyle style) {
        if (last > first)
            worksheet_merge_range(ws_, row_, lxw_col_t(first), row_, lxw_col_t(last), "", styles_.get(style));
        else
            worksheet_write_blank(ws_, row_, lxw_col_t(first), styles_.get(style));
        const Picture p = doc_.controlPicture(part.def, c, record);
        if (!p.fault.empty()) {
            style.color = 0xC00000;
            style.wrap = true;
            put(row_, first, last, Variant("图片无效: " + p.fault), {}, style);
            return;
        }
        if (!p.bytes) return;
        const PictureProbe probe = probePicture(*p.bytes);
        if (!probe.info) return;
        // The box in pixels at 96 per inch, and the picture's size there as the sheet will take it
        // (at the resolution the file states).
        const PictureInfo& info = *probe.info;
        const double boxW = c.width / 25.4 * 96, boxH = c.height / 25.4 * 96;
        const double w = info.width * 96 / (info.xDpi > 0 ? info.xDpi : 96);
        const double h = info.height * 96 / (info.yDpi > 0 ? info.yDpi : 96);
        double sx = boxW / w, sy = boxH / h;
        if (c.fit != ImageFit::Stretch) sx = sy = std::min(sx, sy);
        if (c.fit == ImageFit::Center) sx = sy = std::min(1.0, sx);
        lxw_image_options options{};
        options.x_scale = sx;
        options.y_scale = sy;
        options.x_offset = std::int32_t(std::max(0.0, (boxW - w * sx) / 2));
        options.y_offset = std::int32_t(std::max(0.0, (boxH - h * sy) / 2));
        worksheet_insert_image_buffer_opt(ws_, row_, lxw_col_t(first),
                                          reinterpret_cast<const unsigned char*>(p.bytes->data()),
                                          p.bytes->size(), &options);
    }

    // A value in the cells [first, last] of a row, merged when more than one.
    void put(lxw_row_t row, int first, int last, const Variant& v, const std::string& format,
             CellStyle style) {
        if (last > first)
            worksheet_merge_range(ws_, row, lxw_col_t(first), row, lxw_col_t(last), "", styles_.get(style));
        cell(row, lxw_col_t(first), v, format, style);
    }

    void formula(lxw_row_t row, int column, Aggregate agg,
                 const std::pair<int, std::pair<lxw_row_t, lxw_row_t>>& at, double value,
                 const CellStyle& style) {
        // Under groups the column holds the groups' own totals: SUBTOTAL leaves those out.
        const char* function = grouped_                  ? (agg == Aggregate::Sum     ? "SUBTOTAL(9,"
                                                            : agg == Aggregate::Count ? "SUBTOTAL(3,"
                                                            : agg == Aggregate::Avg   ? "SUBTOTAL(1,"
                                                            : agg == Aggregate::Min   ? "SUBTOTAL(5,"
                                                                                      : "SUBTOTAL(4,")
                               : agg == Aggregate::Sum   ? "SUM("
                               : agg == Aggregate::Count ? "COUNTA("
                               : agg == Aggregate::Avg   ? "AVERAGE("
                               : agg == Aggregate::Min   ? "MIN("
                                                         : "MAX(";
        const std::string name = columnName(at.first);
        const std::string text = "=" + std::string(function) + name + std::to_string(at.second.first + 1) +
                                 ":" + name +
                                 std::to_string(std::max(at.second.first, at.second.second) + 1) + ")";
        worksheet_write_formula_num(ws_, row, lxw_col_t(column), text.c_str(), styles_.get(style), value);
    }

    // A detail grid: titles, typed records, and the total row.
    void table(const Part& part) {
        const DetailGridDef& grid = *part.def->detailGrid;
        const RecordTable& records = *part.records;
        const auto& columns = grid.columns;
        const std::vector<double> edges = gridEdges(grid, part.x);
        std::vector<std::pair<int, int>> spans;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            auto span = columns_.span(edges[c], edges[c + 1]);
            if (!spans.empty()) { // columns the sheet's columns make narrower still keep a cell each
                span.first = std::max(span.first, spans.back().second + 1);
                span.second = std::max(span.second, span.first);
            }
            spans.push_back(span);
        }
        std::vector<int> fields;
        std::vector<std::string> formats;
        std::vector<HAlign> aligns;
        for (const auto& col : columns) {
            int field = col.content.field.empty() ? -1 : findFieldIndex(grid.recordset, col.content.field);
            fields.push_back(field);
            const FieldDef* fd = field >= 0 ? &grid.recordset.fields[std::size_t(field)] : nullptr;
            formats.push_back(!col.content.format.empty() ? col.content.format
                              : fd                        ? fd->format
                                                          : std::string());
            bool numeric = fd && (fd->type == DataType::Integer || fd->type == DataType::Float);
            aligns.push_back(col.content.align.value_or(numeric ? HAlign::Right : HAlign::Left));
        }
        const bool lines = grid.lineWidth > 0 || grid.outerLineWidth > 0;
        const std::uint8_t borders = lines ? kAllSides : 0;
        CellStyle titleStyle{
            .align = HAlign::Center, .bold = true, .borders = borders, .fill = grid.titleFill, .wrap = true};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            titleStyle.align = columns[c].title.align;
            put(row_, spans[c].first, spans[c].second, Variant(columns[c].title.text), {}, titleStyle);
        }
        ++row_;
        const lxw_row_t firstData = row_;
        g_ = GridInCells{&grid, &records, spans, fields, formats, {}, borders};
        // A column over several sheet columns: its value in the last one when it aligns right,
        // else in the first (centred across them), the others blank inside the same frame.
        std::vector<int> anchors;
        for (std::size_t c = 0; c < columns.size(); ++c)
            anchors.push_back(aligns[c] == HAlign::Right ? spans[c].second : spans[c].first);
        g_.anchors = anchors;
        // The main grid's groups break as the layout breaks them: a level when its key or an outer
        // one changes; each closes with its total row and footer, innermost first.
        const bool isMain = part.def == doc_.data().def.get();
        const std::vector<GroupDef>& groups = isMain ? grid.groups : std::vector<GroupDef>{};
        if (isMain) grouped_ = !groups.empty();
        std::vector<int> keys;
        for (const GroupDef& g : groups)
            keys.push_back(findFieldIndex(grid.recordset, g.field));
        std::vector<int> groupFirstRecord(groups.size(), 0);
        std::vector<lxw_row_t> groupFirstRow(groups.size(), 0);
        std::map<std::tuple<int, int, bool>, int> runs; // the layout's group totals by level, record
        if (!groups.empty())
            for (const auto& p : doc_.groupPlaces())
                runs.emplace(std::make_tuple(p.level, p.record, p.closing), p.run);
        const Font gridFont = part.font;
        auto groupBand = [&](std::size_t l, const std::optional<Section>& s, int record, bool closing) {
            if (!s || !s->visible) return;
            const auto run = runs.find({int(l), record, closing});
            groupLevel_ = int(l);
            groupRun_ = run == runs.end() ? -1 : run->second;
            band(part, s->controls, s->font.over(gridFont), record, 1);
            groupLevel_ = groupRun_ = -1;
        };
        auto closeGroups = [&](std::size_t from, int lastRecord) {
            const lxw_row_t lastRow = row_ - 1;
            for (std::size_t l = groups.size(); l-- > from;) {
                if (groups[l].totals && options_.ExportTotals() && grid.hasTotals())
                    totalRow(groups[l].totalText, groupFirstRecord[l], lastRecord + 1, groupFirstRow[l],
                             lastRow);
                groupBand(l, groups[l].footer, lastRecord, true);
            }
        };
        for (int r = 0; r < records.rows; ++r, ++row_) {
            if (!groups.empty()) {
                std::size_t from = 0;
                if (r > 0) {
                    from = groups.size();
                    for (std::size_t l = 0; l < groups.size() && from == groups.size(); ++l)
                        if (keys[l] >= 0 && !(records.at(r, keys[l]) == records.at(r - 1, keys[l]))) from = l;
                    if (from < groups.size()) closeGroups(from, r - 1);
                }
                for (std::size_t l = from; l < groups.size(); ++l) {
                    groupBand(l, groups[l].header, r, false);
                    groupFirstRecord[l] = r;
                    groupFirstRow[l] = row_;
                }
            }
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const Variant& v = fields[c] < 0 ? kNull : records.at(r, fields[c]);
                const auto [first, last] = spans[c];
                if (first == last) {
                    cell(row_, lxw_col_t(first), v, formats[c],
                         CellStyle{.align = aligns[c], .borders = borders});
                    continue;
                }
                const bool across = aligns[c] == HAlign::Center;
                for (int k = first; k <= last; ++k) {
                    CellStyle style{.align = aligns[c], .borders = std::uint8_t(borders & (kTop | kBottom))};
                    if (k == first) style.borders |= borders & kLeft;
                    if (k == last) style.borders |= borders & kRight;
                    if (k == anchors[c])
                        cell(row_, lxw_col_t(k), v, formats[c], style, across);
                    else
                        worksheet_write_blank(ws_, row_, lxw_col_t(k), styles_.get(style, across));
                }
            }
        }
        if (!groups.empty() && records.rows > 0) closeGroups(0, records.rows - 1);
        const lxw_row_t lastData = row_ == firstData ? firstData : row_ - 1;
        if (part.def == doc_.data().def.get()) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (fields[c] >= 0 && !numbersWrittenAsText(formats[c]))
                    totalColumns_.emplace(fields[c],
                                          std::make_pair(anchors[c], std::make_pair(firstData, lastData)));
        }
        if (!options_.ExportTotals() || !grid.hasTotals() || !grid.reportTotals) return;
        totalRow(grid.reportTotalText, 0, records.rows, firstData, lastData);
    }

    // A total row of the grid being written over its records [fromRecord, endRecord), written in
    // the sheet's rows [firstRow, lastRow].
    void totalRow(const std::string& text, int fromRecord, int endRecord, lxw_row_t firstRow,
                  lxw_row_t lastRow) {
        const DetailGridDef& grid = *g_.grid;
        const RecordTable& records = *g_.records;
        const auto& columns = grid.columns;
        const auto& spans = g_.spans;
        const auto& anchors = g_.anchors;
        const auto& fields = g_.fields;
        const auto& formats = g_.formats;
        const std::uint8_t borders = g_.borders;
        const std::size_t labelEnd = totalLabelEnd(grid);
        CellStyle labelStyle{.align = HAlign::Center, .bold = true, .borders = borders};
        if (labelEnd > 0)
            put(row_, spans[0].first, spans[labelEnd - 1].second, Variant(text), {}, labelStyle);
        for (std::size_t c = labelEnd; c < columns.size(); ++c) {
            const Aggregate agg = columns[c].total.aggregate;
            CellStyle style{.align = HAlign::Right, .bold = true, .borders = borders};
            for (int k = spans[c].first; k <= spans[c].second; ++k)
                if (k != anchors[c]) worksheet_write_blank(ws_, row_, lxw_col_t(k), styles_.get(style));
            const AggState total = agg == Aggregate::None || fields[c] < 0
                                       ? AggState{}
                                       : aggregateRecords(records, fields[c], agg, fromRecord, endRecord);
            const std::optional<double> result = fields[c] < 0 ? std::nullopt : total.result(agg);
            const std::string fmt(totalFormat(columns[c].total.format, agg, formats[c]));
            if (!numbersWrittenAsText(fmt)) style.numFormat = excelNumberFormat(fmt);
            // The first column totals: its label stands in the number format, the cell stays a number.
            if (c == 0)
                style.numFormat = "\"" + text + " \"" +
                                  (style.numFormat.empty() ? std::string("General") : style.numFormat);
            const lxw_col_t at = lxw_col_t(anchors[c]);
            if (!result) {
                if (c == 0)
                    worksheet_write_string(ws_, row_, at, text.c_str(), styles_.get(labelStyle));
                else
                    worksheet_write_blank(ws_, row_, at, styles_.get(style));
                continue;
            }
            const double value = result.value_or(0);
            // A formula where the sheet's own function gives the same total over the cells as
            // written (a count; or numbers written as numbers); the number alone elsewhere.
            const bool asFormula =
                agg == Aggregate::Count || (total.onlyNumbers && !numbersWrittenAsText(formats[c]));
            if (!asFormula) {
                worksheet_write_number(ws_, row_, at, value, styles_.get(style));
                continue;
            }
            formula(row_, anchors[c], agg, {anchors[c], {firstRow, std::max(firstRow, lastRow)}}, value,
                    style);
        }
        ++row_;
    }

    void cell(lxw_row_t row, lxw_col_t col, const Variant& v, const std::string& format, CellStyle style,
              bool across = false) {
        auto styleOf = [&] { return styles_.get(style, across); };
        if (v.isNull()) {
            worksheet_write_blank(ws_, row, col, styleOf());
            return;
        }
        if (v.is<std::int32_t>() || v.is<double>()) {
            // In a group's header or footer a number stands in a grid column: as text, the
            // column's totals do not count it.
            if (numbersWrittenAsText(format) || groupLevel_ >= 0) {
                worksheet_write_string(ws_, row, col, formatValue(v, format).c_str(), styleOf());
                return;
            }
            style.numFormat = excelNumberFormat(format);
            worksheet_write_number(ws_, row, col, v.toDouble(), styleOf());
            return;
        }
        if (v.is<platform::Date>() || v.is<platform::DateTime>()) {
            std::string f = format.empty()
                                ? std::string(v.is<platform::Date>() ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm:ss")
                                : format;
            style.numFormat = excelNumberFormat(f);
            worksheet_write_number(ws_, row, col, excelSerial(v), styleOf());
            return;
        }
        if (v.is<bool>() && format.empty()) {
            worksheet_write_boolean(ws_, row, col, v.get<bool>(), styleOf());
            return;
        }
        worksheet_write_string(ws_, row, col, formatValue(v, format).c_str(), styleOf());
    }

    static inline const Variant kNull{};
    lxw_worksheet* ws_;
    const Document& doc_;
    const E2XLSOption& options_;
    Styles styles_;
    SheetColumns columns_;
    lxw_row_t row_ = 0;
    // The main grid's columns by field: sheet column and the rows of its records.
    std::map<int, std::pair<int, std::pair<lxw_row_t, lxw_row_t>>> totalColumns_;
    // The grid being written, as its total rows need it.
    struct GridInCells {
        const DetailGridDef* grid = nullptr;
        const RecordTable* records = nullptr;
        std::vector<std::pair<int, int>> spans;
        std::vector<int> fields;
        std::vector<std::string> formats;
        std::vector<int> anchors;
        std::uint8_t borders = 0;
    } g_;
    bool grouped_ = false; // the main grid has groups: its totals leave the groups' totals out
    // Writing a group's header or footer: its level and its totals in the layout (-1: none).
    int groupLevel_ = -1, groupRun_ = -1;
};

std::string sheetName(const std::string& title) {
    std::string name;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < title.size() && chars < 31;) {
        unsigned char c = static_cast<unsigned char>(title[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        if (std::string_view("[]:*?/\\").find(title[i]) == std::string_view::npos) name.append(title, i, len);
        i += len;
        ++chars;
    }
    return name.empty() ? "Sheet1" : name;
}

} // namespace

void writeXlsx(const Document& doc, const E2XLSOption& options) {
    const std::string& path = options.FileName();
    if (path.empty())
        throw ReportError(platform::translate("vx::report::XlsxExport", "no file name for the Excel export"));
    lxw_workbook_options wbOptions{};
    wbOptions.constant_memory = LXW_TRUE; // rows are written in order; memory stays flat
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &wbOptions);
    if (!wb)
        throw ReportError(platform::withArgs(
            platform::translate("vx::report::XlsxExport", "cannot create the Excel file %1"), {path}));
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName(doc.title()).c_str());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    SheetWriter(wb, ws, doc, options).write();
    lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR)
        throw ReportError(platform::withArgs(
            platform::translate("vx::report::XlsxExport", "cannot write the Excel file %1: %2"),
            {path, lxw_strerror(rc)}));
}

} // namespace vx::report
