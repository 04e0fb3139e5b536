// Excel export: the grid's data as typed cells, not the page picture. Numbers stay numbers and
// dates stay dates, each in the Excel equivalent of its display format, so the sheet can be summed
// and sorted.
#include "report/output/xlsx_export.h"
#include "platform/translation.h"
#include "report/layout/aggregates.h"
#include "report/model/display_format.h"
#include "report/model/report_error.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vx::report {

using platform::Variant;

namespace {

struct CellStyle {
    std::string numFormat;
    HAlign align = HAlign::Left;
    bool bold = false;
    bool border = false;
    bool fill = false;
    bool wrap = false;
    double size = 0;
    auto operator<=>(const CellStyle&) const = default;
};

class Styles {
  public:
    explicit Styles(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* get(const CellStyle& style) {
        auto it = cache_.find(style);
        if (it != cache_.end()) return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (!style.numFormat.empty()) format_set_num_format(f, style.numFormat.c_str());
        format_set_align(f, style.align == HAlign::Center  ? LXW_ALIGN_CENTER
                            : style.align == HAlign::Right ? LXW_ALIGN_RIGHT
                                                           : LXW_ALIGN_LEFT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (style.bold) format_set_bold(f);
        if (style.border) format_set_border(f, LXW_BORDER_THIN);
        if (style.fill) format_set_bg_color(f, 0xE8E8E8);
        if (style.wrap) format_set_text_wrap(f);
        if (style.size > 0) format_set_font_size(f, style.size);
        cache_.emplace(style, f);
        return f;
    }

  private:
    lxw_workbook* wb_;
    std::map<CellStyle, lxw_format*> cache_;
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

class SheetWriter {
  public:
    SheetWriter(lxw_workbook* wb, lxw_worksheet* ws, const Document& doc, const E2XLSOption& options)
        : wb_(wb), ws_(ws), doc_(doc), options_(options), styles_(wb) {}

    void write() {
        const ReportDefinition& def = *doc_.data().def;
        const DetailGridDef* grid = def.detailGrid ? &*def.detailGrid : nullptr;
        const int columns = grid ? std::max<int>(1, static_cast<int>(grid->columns.size())) : 1;
        if (grid) {
            for (int c = 0; c < static_cast<int>(grid->columns.size()); ++c)
                worksheet_set_column(ws_, lxw_col_t(c), lxw_col_t(c),
                                     std::max(4.0, grid->columns[std::size_t(c)].width / 1.9), nullptr);
        }
        if (options_.ExportHeaderBlock()) {
            if (!doc_.title().empty()) {
                CellStyle title{.numFormat = {}, .align = HAlign::Center, .bold = true, .size = 14};
                if (columns > 1)
                    worksheet_merge_range(ws_, row_, 0, row_, lxw_col_t(columns - 1), doc_.title().c_str(),
                                          styles_.get(title));
                else
                    worksheet_write_string(ws_, row_, 0, doc_.title().c_str(), styles_.get(title));
                ++row_;
            }
            if (def.reportHeader && def.reportHeader->visible) textBlock(*def.reportHeader, grid, 0);
        }
        if (grid) {
            const int titleRow = static_cast<int>(row_);
            table(*grid, *doc_.data().records);
            if (options_.FreezeTitles()) worksheet_freeze_panes(ws_, lxw_row_t(titleRow + 1), 0);
        }
        if (options_.ExportFooterBlock() && def.reportFooter && def.reportFooter->visible) {
            ++row_;
            textBlock(*def.reportFooter, grid, std::max(0, doc_.data().records->rows - 1));
        }
        if (options_.ExportSubReports()) {
            for (const auto& [control, data] : doc_.data().subReports) {
                if (!data->def->detailGrid) continue;
                ++row_;
                std::string caption = !data->def->title.empty() ? data->def->title : control->name;
                if (!caption.empty())
                    worksheet_write_string(
                        ws_, row_++, 0, caption.c_str(),
                        styles_.get(CellStyle{.numFormat = {}, .align = HAlign::Left, .bold = true}));
                table(*data->def->detailGrid, *data->records);
            }
        }
    }

  private:
    // Text controls of a section, line by line, each in the grid column under its left edge.
    void textBlock(const Section& section, const DetailGridDef* grid, int record) {
        std::vector<const ControlDef*> controls;
        for (const auto& c : section.controls) {
            switch (c.type) {
            case ControlType::Text:
            case ControlType::Field:
            case ControlType::Parameter:
            case ControlType::PrintDate:
                controls.push_back(&c);
                break;
            default:
                break;
            }
        }
        std::stable_sort(controls.begin(), controls.end(), [](const ControlDef* a, const ControlDef* b) {
            return std::lround(a->top) != std::lround(b->top) ? a->top < b->top : a->left < b->left;
        });
        std::vector<double> edges; // column left edges relative to the grid
        if (grid) {
            double x = grid->left;
            for (const auto& col : grid->columns) {
                edges.push_back(x);
                x += col.width;
            }
        }
        double lineTop = -1e9;
        std::vector<bool> used;
        bool anyInLine = false;
        for (const ControlDef* c : controls) {
            std::string text = doc_.controlText(*c, record);
            if (text.empty()) continue;
            if (c->top - lineTop > 2) { // a new line
                if (anyInLine) ++row_;
                lineTop = c->top;
                used.assign(std::max<std::size_t>(1, edges.size()), false);
                anyInLine = false;
            }
            std::size_t col = 0;
            for (std::size_t k = 0; k < edges.size(); ++k)
                if (edges[k] <= c->left + 0.5) col = k;
            while (col < used.size() && used[col])
                ++col;
            if (col >= used.size()) col = used.size() - 1;
            used[col] = true;
            worksheet_write_string(ws_, row_, lxw_col_t(col), text.c_str(), nullptr);
            anyInLine = true;
        }
        if (anyInLine) ++row_;
    }

    void table(const DetailGridDef& grid, const RecordTable& records) {
        const auto& columns = grid.columns;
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
        CellStyle titleStyle{.numFormat = {},
                             .align = HAlign::Center,
                             .bold = true,
                             .border = true,
                             .fill = true,
                             .wrap = true};
        for (std::size_t c = 0; c < columns.size(); ++c)
            worksheet_write_string(ws_, row_, lxw_col_t(c), columns[c].title.text.c_str(),
                                   styles_.get(titleStyle));
        ++row_;
        const lxw_row_t firstData = row_;
        for (int r = 0; r < records.rows; ++r, ++row_) {
            for (std::size_t c = 0; c < columns.size(); ++c)
                cell(lxw_col_t(c), fields[c] < 0 ? Variant() : records.at(r, fields[c]), formats[c],
                     aligns[c]);
        }
        if (!options_.ExportTotals() || !grid.hasTotals() || !grid.reportTotals) return;
        const std::size_t labelEnd = totalLabelEnd(grid);
        CellStyle labelStyle{.numFormat = {}, .align = HAlign::Center, .bold = true, .border = true};
        if (labelEnd > 1)
            worksheet_merge_range(ws_, row_, 0, row_, lxw_col_t(labelEnd - 1), grid.reportTotalText.c_str(),
                                  styles_.get(labelStyle));
        else if (labelEnd == 1)
            worksheet_write_string(ws_, row_, 0, grid.reportTotalText.c_str(), styles_.get(labelStyle));
        for (std::size_t c = labelEnd; c < columns.size(); ++c) {
            const Aggregate agg = columns[c].total.aggregate;
            CellStyle style{.numFormat = {}, .align = HAlign::Right, .bold = true, .border = true};
            const AggState total = agg == Aggregate::None || fields[c] < 0
                                       ? AggState{}
                                       : aggregateRecords(records, fields[c], agg, 0, records.rows);
            const std::optional<double> result = fields[c] < 0 ? std::nullopt : total.result(agg);
            const std::string fmt(totalFormat(columns[c].total.format, agg, formats[c]));
            if (!numbersWrittenAsText(fmt)) style.numFormat = excelNumberFormat(fmt);
            // The first column totals: its label stands in the number format, the cell stays a number.
            if (c == 0)
                style.numFormat = "\"" + grid.reportTotalText + " \"" +
                                  (style.numFormat.empty() ? std::string("General") : style.numFormat);
            if (!result) {
                if (c == 0)
                    worksheet_write_string(ws_, row_, 0, grid.reportTotalText.c_str(),
                                           styles_.get(labelStyle));
                else
                    worksheet_write_blank(ws_, row_, lxw_col_t(c), styles_.get(style));
                continue;
            }
            const double value = result.value_or(0);
            // A formula where the sheet's own function gives the same total over the cells as
            // written (a count; or numbers written as numbers); the number alone elsewhere.
            const bool formula =
                agg == Aggregate::Count || (total.onlyNumbers && !numbersWrittenAsText(formats[c]));
            if (!formula) {
                worksheet_write_number(ws_, row_, lxw_col_t(c), value, styles_.get(style));
                continue;
            }
            const char* function = agg == Aggregate::Sum     ? "SUM"
                                   : agg == Aggregate::Count ? "COUNTA"
                                   : agg == Aggregate::Avg   ? "AVERAGE"
                                   : agg == Aggregate::Min   ? "MIN"
                                                             : "MAX";
            std::string range = columnName(int(c)) + std::to_string(firstData + 1) + ":" +
                                columnName(int(c)) + std::to_string(std::max<lxw_row_t>(firstData, row_));
            std::string text = "=" + std::string(function) + "(" + range + ")";
            worksheet_write_formula_num(ws_, row_, lxw_col_t(c), text.c_str(), styles_.get(style), value);
        }
        ++row_;
    }

    // Numbers in these formats go into the sheet as their display text (capital amounts, times).
    static bool numbersWrittenAsText(const std::string& format) {
        return format == kCapitalAmountFormat ||
               (format.find(':') != std::string::npos && !isDateFormat(format));
    }

    void cell(lxw_col_t col, const Variant& v, const std::string& format, HAlign align) {
        CellStyle style{.numFormat = {}, .align = align, .border = true};
        if (v.isNull()) {
            worksheet_write_blank(ws_, row_, col, styles_.get(style));
            return;
        }
        if (v.is<std::int32_t>() || v.is<double>()) {
            if (numbersWrittenAsText(format)) {
                worksheet_write_string(ws_, row_, col, formatValue(v, format).c_str(), styles_.get(style));
                return;
            }
            style.numFormat = excelNumberFormat(format);
            worksheet_write_number(ws_, row_, col, v.toDouble(), styles_.get(style));
            return;
        }
        if (v.is<platform::Date>() || v.is<platform::DateTime>()) {
            std::string f = format.empty()
                                ? std::string(v.is<platform::Date>() ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm:ss")
                                : format;
            style.numFormat = excelNumberFormat(f);
            style.align = HAlign::Left;
            worksheet_write_number(ws_, row_, col, excelSerial(v), styles_.get(style));
            return;
        }
        if (v.is<bool>() && format.empty()) {
            worksheet_write_boolean(ws_, row_, col, v.get<bool>(), styles_.get(style));
            return;
        }
        worksheet_write_string(ws_, row_, col, formatValue(v, format).c_str(), styles_.get(style));
    }

    lxw_workbook* wb_;
    lxw_worksheet* ws_;
    const Document& doc_;
    const E2XLSOption& options_;
    Styles styles_;
    lxw_row_t row_ = 0;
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
