// The Excel workbook like the printout, read back from its parts: the sheet's cells (typed values,
// formulas, styles' number formats), merged ranges, column widths and the placed pictures.
#include "platform/base64.h"
#include "report/output/xlsx_export.h"
#include "report/report.h"
#include "report/report_output.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <set>

namespace vx::report {
namespace {

// One sheet of a workbook as its XML says: cells by reference, merged ranges, number formats.
struct Sheet {
    struct Cell {
        std::string type; // "n" number (also dates), "s"/"inlineStr" text, "b" boolean, "" blank
        std::string value, formula, numFormat;
    };
    std::map<std::string, Cell> cells;
    std::set<std::string> merges;
    int rows = 0;

    static std::string unzip(const std::string& file, const std::string& member) {
        return test::runProcess({"/usr/bin/unzip", "-p", file, member}).out;
    }

    explicit Sheet(const std::string& path) {
        pugi::xml_document styles, sheet;
        const std::string stylesText = unzip(path, "xl/styles.xml"),
                          sheetText = unzip(path, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(styles.load_string(stylesText.c_str()));
        EXPECT_TRUE(sheet.load_string(sheetText.c_str()));
        std::map<std::string, std::string> formats{{"0", ""}, {"14", "m/d/yyyy"}};
        for (auto f : styles.child("styleSheet").child("numFmts").children("numFmt"))
            formats[f.attribute("numFmtId").value()] = f.attribute("formatCode").value();
        std::vector<std::string> xfFormats;
        for (auto xf : styles.child("styleSheet").child("cellXfs").children("xf"))
            xfFormats.push_back(formats[xf.attribute("numFmtId").as_string("0")]);
        for (auto row : sheet.child("worksheet").child("sheetData").children("row")) {
            rows = std::max(rows, row.attribute("r").as_int());
            for (auto c : row.children("c")) {
                Cell cell;
                cell.type = c.attribute("t").as_string(c.child("v") ? "n" : "");
                cell.value = c.child("v") ? c.child_value("v") : c.child("is").child_value("t");
                cell.formula = c.child_value("f");
                const auto style = std::size_t(c.attribute("s").as_int());
                if (style < xfFormats.size()) cell.numFormat = xfFormats[style];
                cells[c.attribute("r").value()] = cell;
            }
        }
        for (auto m : sheet.child("worksheet").child("mergeCells").children("mergeCell"))
            merges.insert(m.attribute("ref").value());
    }
    const Cell& at(const std::string& ref) const {
        static const Cell none;
        auto it = cells.find(ref);
        return it == cells.end() ? none : it->second;
    }
    // The reference of the first cell whose text or value is `value`; empty when none.
    std::string find(const std::string& value) const {
        for (const auto& [ref, cell] : cells)
            if (cell.value == value) return ref;
        return {};
    }
};

// The report exported as a workbook without its title row, in a folder of its own while the test
// reads it.
struct Exported {
    test::TempDir dir;
    std::string path = dir.file("export.xlsx");
    Sheet sheet;
    explicit Exported(Report& report) : sheet(write(report, path)) {}
    static const std::string& write(Report& report, const std::string& path) {
        E2XLSOption options;
        options.SetFileName(path);
        options.SetExportTitle(false);
        ExportToXlsx(report, options);
        return path;
    }
};

std::string pngOf(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A bill as a clerk prints it: the header's number, customer and date, the rows, their total, a
// footer with a total of its own and a signature line, a photo from the data. The sheet holds all of
// it where the page has it.
TEST(Workbook, HoldsTheWholeReportAsLaidOut) {
    test::qtApp();
    Report report;
    ASSERT_TRUE(report.LoadFromText(R"({
  "format": "vxprint-report", "version": 1, "title": "销售订单",
  "page": {"paper": "A5", "orientation": "Landscape"},
  "parameters": [{"name": "打印人", "value": "王晓梅"}],
  "pageHeader": {"height": 10, "controls": [
    {"type": "Text", "width": 190, "height": 9, "text": "销 售 订 单", "font": {"size": 16, "bold": true}, "align": "Center"}]},
  "reportHeader": {"height": 40, "controls": [
    {"type": "Text", "width": 20, "height": 7, "text": "订单编号", "border": "All", "fill": "#F2F2F2"},
    {"type": "Field", "left": 20, "width": 50, "height": 7, "field": "m_billcode", "border": "All"},
    {"type": "Text", "left": 100, "width": 20, "height": 7, "text": "订单日期"},
    {"type": "Field", "left": 120, "width": 30, "height": 7, "field": "m_billdate", "format": "yyyy年M月d日"},
    {"type": "Image", "left": 160, "width": 30, "height": 30, "field": "m_photo"},
    {"type": "Text", "top": 8, "width": 20, "height": 7, "text": "客户"},
    {"type": "Field", "left": 20, "top": 8, "width": 130, "height": 7, "field": "m_client"}]},
  "detailGrid": {
    "reportTotals": true,
    "recordset": {"fields": [{"name": "goods"}, {"name": "qty", "type": "Float", "format": "#,##0.##"},
      {"name": "amount", "type": "Float", "format": "#,##0.00"}, {"name": "due", "type": "DateTime", "format": "yyyy-MM-dd"},
      {"name": "m_billcode"}, {"name": "m_billdate", "type": "DateTime"}, {"name": "m_client"}, {"name": "m_photo"}]},
    "columns": [
      {"width": 70, "title": {"text": "商品"}, "content": {"field": "goods"}},
      {"width": 30, "title": {"text": "数量"}, "content": {"field": "qty"}, "total": {"aggregate": "Sum"}},
      {"width": 50, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {"aggregate": "Sum"}},
      {"width": 40, "title": {"text": "交货日期"}, "content": {"field": "due"}}]},
  "reportFooter": {"height": 10, "controls": [
    {"type": "Text", "top": 2, "width": 100, "height": 7, "text": "合计金额"},
    {"type": "Field", "left": 100, "top": 2, "width": 50, "height": 7, "field": "amount", "aggregate": "Sum", "format": "#,##0.00"},
    {"type": "Text", "left": 150, "top": 2, "width": 40, "height": 7, "text": "制单：[#打印人#]"}]},
  "pageFooter": {"height": 8, "controls": [
    {"type": "Text", "width": 190, "height": 7, "text": "第[#PageNumber#]页 共[#PageCount#]页", "align": "Center"}]}
})")) << report.LastError();
    const std::string photo = platform::base64Encode(pngOf(60, 40));
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 3; ++i) {
            rs.Append();
            report.FieldByDBName("goods")->SetValue("商品" + std::to_string(i));
            report.FieldByDBName("qty")->SetValue(double(i * 10));
            report.FieldByDBName("amount")->SetValue(i * 100.5);
            report.FieldByDBName("due")->SetValue("2026-02-0" + std::to_string(i));
            report.FieldByDBName("m_billcode")->SetValue("SO-1001");
            report.FieldByDBName("m_billdate")->SetValue("2026-01-05");
            report.FieldByDBName("m_client")->SetValue("上海华东机电设备有限公司");
            report.FieldByDBName("m_photo")->SetValue(photo);
            rs.Post();
        }
    };
    const Exported exported(report);
    const Sheet& sheet = exported.sheet;

    // Columns: the grid's edges 0, 70, 100, 150, 190 mm and the controls' 20, 120 and 160:
    // A 0-20, B 20-70, C 70-100, D 100-120, E 120-150, F 150-160, G 160-190.
    // The page header once, across every column.
    EXPECT_EQ(sheet.at("A1").value, "销 售 订 单");
    EXPECT_TRUE(sheet.merges.count("A1:G1")) << "the title spans the sheet";
    // The report header: labels and typed values at their places, merged where they span columns.
    EXPECT_EQ(sheet.at("A2").value, "订单编号");
    EXPECT_EQ(sheet.at("B2").value, "SO-1001");
    EXPECT_EQ(sheet.at("D2").value, "订单日期");
    EXPECT_EQ(sheet.at("E2").type, "n");
    EXPECT_EQ(sheet.at("E2").value, "46027"); // 2026-01-05 as an Excel day
    EXPECT_EQ(sheet.at("E2").numFormat, "yyyy\"年\"m\"月\"d\"日\"");
    EXPECT_EQ(sheet.at("A3").value, "客户");
    EXPECT_EQ(sheet.at("B3").value, "上海华东机电设备有限公司");
    EXPECT_TRUE(sheet.merges.count("B3:E3"));
    // The grid: titles over their columns, then typed rows, each value in one cell (no merged rows,
    // so the sheet sorts): the amount, aligned right, in the last of its two columns.
    EXPECT_EQ(sheet.at("A4").value, "商品");
    EXPECT_TRUE(sheet.merges.count("A4:B4"));
    EXPECT_TRUE(sheet.merges.count("D4:E4"));
    EXPECT_EQ(sheet.at("A5").value, "商品1");
    EXPECT_EQ(sheet.at("C6").value, "20");
    EXPECT_EQ(sheet.at("E7").value, "301.5");
    EXPECT_EQ(sheet.at("E7").numFormat, "#,##0.00");
    EXPECT_EQ(sheet.at("D7").type, "") << "blank beside it";
    EXPECT_EQ(sheet.at("F5").value, "46054"); // 2026-02-01
    EXPECT_EQ(sheet.at("F5").numFormat, "yyyy-mm-dd");
    for (const auto& merge : sheet.merges)
        EXPECT_FALSE(merge[1] >= '5' && merge[1] <= '7' && merge.size() == 5)
            << "a record's row merged: " << merge;
    // Totals as formulas with their values.
    EXPECT_EQ(sheet.at("A8").value, "合计");
    EXPECT_EQ(sheet.at("C8").formula, "SUM(C5:C7)");
    EXPECT_EQ(sheet.at("C8").value, "60");
    EXPECT_EQ(sheet.at("E8").formula, "SUM(E5:E7)");
    // The footer's own total is a formula over the grid's column too; the page footer comes last.
    EXPECT_EQ(sheet.at("A9").value, "合计金额");
    EXPECT_TRUE(sheet.merges.count("A9:C9"));
    EXPECT_EQ(sheet.at("D9").formula, "SUM(E5:E7)");
    EXPECT_EQ(sheet.at("D9").value, "603");
    EXPECT_EQ(sheet.at("F9").value, "制单：王晓梅");
    EXPECT_EQ(sheet.at("A10").value, "第1页 共1页");
    EXPECT_EQ(sheet.rows, 10);
    // The photo from the data is placed in the sheet.
    EXPECT_NE(Sheet::unzip(exported.path, "xl/drawings/drawing1.xml").find("<xdr:pic>"), std::string::npos);
}

// Bills grouped by number: each group's header (its own total from the layout), its rows, its
// total row as a SUBTOTAL over them, its footer; the report's total a SUBTOTAL over everything, so
// the groups' totals are not counted twice. Numbers in the bands are text, out of the columns' sums.
TEST(Workbook, GroupsWriteHeadersSubtotalsAndFooters) {
    test::qtApp();
    Report report;
    ASSERT_TRUE(report.LoadFromText(R"({
  "format": "vxprint-report", "version": 1,
  "detailGrid": {
    "reportTotals": true,
    "recordset": {"fields": [{"name": "bill"}, {"name": "no", "type": "Integer"},
                             {"name": "amount", "type": "Float", "format": "#0.00"}]},
    "columns": [
      {"width": 20, "title": {"text": "行"}, "content": {"field": "no"}},
      {"width": 30, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {}}],
    "groups": [{"field": "bill", "totals": true, "totalText": "单计",
      "header": {"height": 6, "controls": [
        {"type": "Text", "width": 20, "height": 6, "text": "单号 [#bill#]"},
        {"type": "Field", "left": 20, "width": 30, "height": 6, "field": "amount", "aggregate": "Sum", "format": "#0.00"}]},
      "footer": {"height": 6, "controls": [
        {"type": "Text", "width": 50, "height": 6, "text": "小结 [#Sum(amount)#] 末行 [#no#]"}]}}]}
})")) << report.LastError();
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        const std::vector<std::pair<std::string, double>> rows{{"A", 1}, {"A", 2}, {"B", 3}, {"B", 4}};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rs.Append();
            report.FieldByDBName("bill")->SetValue(rows[i].first);
            report.FieldByDBName("no")->SetValue(std::int32_t(i + 1));
            report.FieldByDBName("amount")->SetValue(rows[i].second);
            rs.Post();
        }
    };
    const Exported exported(report);
    const Sheet& sheet = exported.sheet;

    struct Expect {
        const char* ref;
        std::string value, formula;
    };
    for (const Expect& e : std::vector<Expect>{
             {"A1", "行", ""},
             {"A2", "单号 A", ""},
             {"B2", "3.00", ""}, // the group's own total, as text
             {"B3", "1", ""},
             {"B4", "2", ""},
             {"A5", "单计", ""},
             {"B5", "3", "SUBTOTAL(9,B3:B4)"},
             {"A6", "小结 3.00 末行 2", ""},
             {"A7", "单号 B", ""},
             {"B7", "7.00", ""},
             {"B9", "4", ""},
             {"B10", "7", "SUBTOTAL(9,B8:B9)"},
             {"A11", "小结 7.00 末行 4", ""},
             {"A12", "合计", ""},
             {"B12", "10", "SUBTOTAL(9,B2:B11)"},
         }) {
        EXPECT_EQ(sheet.at(e.ref).value, e.value) << e.ref;
        EXPECT_EQ(sheet.at(e.ref).formula, e.formula) << e.ref;
    }
    EXPECT_EQ(sheet.at("B2").type, "inlineStr");
    EXPECT_EQ(sheet.rows, 12);
}

} // namespace
} // namespace vx::report

namespace vx::report {
namespace {

// A template with captioned copies: the workbook holds the report once, as its first copy prints
// (its caption, and the footer numbering that copy's last page).
TEST(Workbook, HoldsAReportWithCopiesOnceAsItsFirstCopy) {
    test::qtApp();
    Report report;
    ASSERT_TRUE(
        report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/delivery_note_copies.grf"))
        << report.LastError();
    report.OnFetchRecord = [&report] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 20; ++i) {
            rs.Append();
            report.FieldByDBName("itemno")->SetValue(i);
            report.FieldByDBName("goodsname")->SetValue("货品" + std::to_string(i));
            report.FieldByDBName("quantity")->SetValue(double(i));
            rs.Post();
        }
    };
    test::TempDir dir;
    E2XLSOption options;
    options.SetFileName(dir.file("note.xlsx"));
    options.SetExportTitle(false);
    ExportToXlsx(report, options);
    const Sheet sheet(options.FileName());
    int captions = 0, items = 0;
    for (const auto& [ref, cell] : sheet.cells) {
        EXPECT_EQ(cell.value.find("第二联"), std::string::npos) << ref;
        captions += cell.value == "第一联 存根";
        items += cell.value.rfind("货品", 0) == 0;
    }
    EXPECT_GE(captions, 1);
    EXPECT_EQ(items, 20);
    EXPECT_NE(sheet.find("第一联 存根  第2页 共2页"), "");
}

} // namespace
} // namespace vx::report
