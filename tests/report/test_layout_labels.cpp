// Label sheets: cells placed by columns, rows and gaps from the page's margins, the first labels of a
// partly used sheet skipped, labels per record or per document, a count field bounded, and the
// settings a sheet cannot have refused with their place. Measured with the fixed measurer.
#include "golden_support.h"
#include "report/model/template_file.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vx::report {
namespace {

// A 100 x 60 mm sheet, 5 mm left and 4 mm top margins: 3 columns x 2 rows of 30 x 25 mm labels,
// 2 mm between columns and 3 mm between rows. Each label is framed and shows its item's name and
// code; its barcode comes from the code.
std::string sheetTemplate(const std::string& labelsExtra = "",
                          const std::string& grid = R"("columns": 3, "rows": 2)") {
    return R"({
  "format": "vxprint-report", "version": 1, "title": "标签",
  "page": {"paper": "Custom", "width": 100, "height": 60, "margins": {"left": 5, "top": 4, "right": 2, "bottom": 2}},
  "pageHeader": {"height": 8, "controls": [{"type": "Text", "width": 40, "height": 8, "text": "不印的页眉"}]},
  "parameters": [{"name": "shop", "value": "一号店"}],
  "detailGrid": {
    "recordset": {"fields": [{"name": "name"}, {"name": "code"}, {"name": "qty", "type": "Integer"}]},
    "columns": [{"width": 30, "title": {"text": "不印的表格"}, "content": {"field": "name"}}]},
  "labels": {)" +
           grid + R"(, "width": 30, "height": 25, "columnGap": 2, "rowGap": 3)" + labelsExtra + R"(,
    "label": {"controls": [
      {"type": "Rect", "width": 30, "height": 25},
      {"type": "Field", "name": "名称", "left": 1, "top": 1, "width": 28, "height": 6, "field": "name"},
      {"type": "Text", "left": 1, "top": 7, "width": 28, "height": 5, "text": "[#shop#] [#code#]"},
      {"type": "Barcode", "left": 1, "top": 13, "width": 28, "height": 11, "text": "[#code#]", "showText": false}]}}
})";
}

struct Item {
    std::string name, code;
    platform::Variant qty;
};

void feed(Report& report, std::vector<Item> items) {
    report.OnFetchRecord = [&report, items] {
        auto& rs = report.DetailGrid()->Recordset();
        for (const Item& item : items) {
            rs.Append();
            report.FieldByDBName("name")->SetValue(item.name);
            report.FieldByDBName("code")->SetValue(item.code);
            report.FieldByDBName("qty")->SetValue(item.qty);
            rs.Post();
        }
    };
}

std::vector<Item> items(int n) {
    std::vector<Item> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({"货品" + std::to_string(i), "C" + std::to_string(1000 + i), platform::Variant()});
    return out;
}

std::shared_ptr<const Document> generate(Report& report, const std::string& json) {
    EXPECT_TRUE(report.LoadFromText(json)) << report.LastError();
    LayoutOptions o;
    o.printDate = platform::dateTimeFromCivil({2026, 1, 5, 9, 30, 0});
    return report.Generate(std::make_shared<FixedMeasurer>(), o);
}

// Where each text of the page starts, by its text.
std::vector<std::pair<std::string, std::pair<double, double>>> textsOf(const Page& page) {
    std::vector<std::pair<std::string, std::pair<double, double>>> out;
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item)) out.push_back({t->text, {toMm(t->x), toMm(t->y)}});
    return out;
}

// The top-left corners of the frames (the labels' cells) on the page.
std::vector<std::pair<double, double>> cellsOf(const Page& page) {
    std::vector<std::pair<double, double>> out;
    for (const auto& item : page.items)
        if (const auto* r = std::get_if<RectItem>(&item); r && r->w == toLu(30) && r->h == toLu(25))
            out.push_back({toMm(r->x), toMm(r->y)});
    return out;
}

TEST(LayoutLabels, CellsFollowColumnsRowsAndGapsSkipTheUsedOnesAndOverflowToTheNextSheet) {
    Report report;
    feed(report, items(7));
    auto doc = generate(report, sheetTemplate(R"(, "skip": 2)"));
    ASSERT_EQ(doc->pageCount(), 2); // 4 labels after the 2 skipped, then 3
    using Cells = std::vector<std::pair<double, double>>;
    // Across, then down: x = 5 + column × 32, y = 4 + row × 28.
    EXPECT_EQ(cellsOf(doc->page(0)), (Cells{{69, 4}, {5, 32}, {37, 32}, {69, 32}}));
    EXPECT_EQ(cellsOf(doc->page(1)), (Cells{{5, 4}, {37, 4}, {69, 4}}));
    // The label's controls sit in their cell, bound to the record; the page header, the grid and
    // its title are not printed on a label sheet.
    std::vector<std::string> first;
    for (const auto& [text, at] : textsOf(doc->page(0)))
        first.push_back(text);
    EXPECT_EQ(first, (std::vector<std::string>{"货品1", "一号店 C1001", "货品2", "一号店 C1002", "货品3",
                                               "一号店 C1003", "货品4", "一号店 C1004"}));
    EXPECT_EQ(textsOf(doc->page(0))[0].second.first, 70.0); // 1 mm into the third column's cell
    EXPECT_EQ(textsOf(doc->page(1)).back().first, "一号店 C1007");
    test::expectGolden("label_sheet", test::dumpDocument(*doc));

    // Skipping as the print asks (--label-skip sets the loaded definition's): from the fifth cell.
    ReportDefinition def = report.Definition();
    def.labels->skip = 4;
    report.SetDefinition(def);
    doc = report.Generate(std::make_shared<FixedMeasurer>());
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(cellsOf(doc->page(0)), (Cells{{37, 32}, {69, 32}}));
    EXPECT_EQ(cellsOf(doc->page(1)).size(), 5u);
    def.labels->skip = 6; // a whole sheet: nothing would print on it
    report.SetDefinition(def);
    EXPECT_THROW(report.Generate(std::make_shared<FixedMeasurer>()), ReportError);
}

// The designer's preview outlines every cell of each sheet, used or not; a print outlines none.
TEST(LayoutLabels, ThePreviewOutlinesEveryCellOfTheSheet) {
    Report report;
    feed(report, items(2));
    ASSERT_TRUE(report.LoadFromText(sheetTemplate())) << report.LastError();
    auto outlines = [](const Page& page) {
        std::vector<std::pair<double, double>> out;
        for (const auto& item : page.items)
            if (const auto* r = std::get_if<RectItem>(&item); r && r->penColor == 0xB0B0B0 && !r->fill)
                out.push_back({toMm(r->x), toMm(r->y)});
        return out;
    };
    LayoutOptions preview;
    preview.outlineLabelCells = true;
    auto doc = report.Generate(std::make_shared<FixedMeasurer>(), preview);
    EXPECT_EQ(outlines(doc->page(0)), (std::vector<std::pair<double, double>>{
                                          {5, 4}, {37, 4}, {69, 4}, {5, 32}, {37, 32}, {69, 32}}));
    EXPECT_TRUE(outlines(report.Generate(std::make_shared<FixedMeasurer>())->page(0)).empty());
}

TEST(LayoutLabels, OneLabelPerDocumentShowsTheHeaderFieldsAndParameters) {
    Report report;
    feed(report, items(5));
    auto doc = generate(report, sheetTemplate(R"(, "per": "Document", "skip": 1)"));
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(cellsOf(doc->page(0)), (std::vector<std::pair<double, double>>{{37, 4}}));
    const auto texts = textsOf(doc->page(0));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].first, "一号店 C1001"); // the document's first record, as its header shows

    Report empty; // no records: the label still shows the parameters
    doc = generate(empty, sheetTemplate(R"(, "per": "Document")"));
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(cellsOf(doc->page(0)).size(), 1u);
}

TEST(LayoutLabels, TheCountFieldGivesEachRecordItsLabelsWithinABound) {
    Report report;
    feed(report, {{"整数", "A", platform::Variant(2)},
                  {"零", "B", platform::Variant(0)},
                  {"负数", "C", platform::Variant(-3)},
                  {"空", "D", platform::Variant()},
                  {"太多", "E", platform::Variant(5000)},
                  {"末", "F", platform::Variant(1)}});
    auto doc = generate(report, sheetTemplate(R"(, "countField": "qty")", R"("columns": 3, "rows": 1)"));
    std::map<std::string, int> labels;
    for (int i = 0; i < doc->pageCount(); ++i)
        for (const auto& [text, at] : textsOf(doc->page(i)))
            if (text.find("一号店") == std::string::npos) ++labels[text];
    EXPECT_EQ(labels,
              (std::map<std::string, int>{{"整数", 2}, {"空", 1}, {"太多", kMaxLabelsPerRecord}, {"末", 1}}));
    EXPECT_EQ(doc->pageCount(), (2 + 1 + kMaxLabelsPerRecord + 1 + 2) / 3); // 3 a sheet, the last partly
    const auto warnings = report.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(
        warnings[0].find("1 record(s) ask for more than 1000 labels in field \"qty\" (the first: record 5, "
                         "5000); each prints 1000"),
        std::string::npos)
        << warnings[0];

    // A feed that would pass the page limit is refused before a sheet is laid out.
    Report huge;
    std::vector<Item> many(300, Item{"多", "M", platform::Variant(1000)});
    feed(huge, many);
    EXPECT_THROW(generate(huge, R"({"format": "vxprint-report", "version": 1,
      "page": {"paper": "A4"},
      "detailGrid": {"recordset": {"fields": [{"name": "name"}, {"name": "code"}, {"name": "qty", "type": "Integer"}]}},
      "labels": {"columns": 1, "rows": 1, "width": 50, "height": 20, "countField": "qty"}})"),
                 ReportError);
}

TEST(LayoutLabels, SettingsASheetCannotHaveAreRefusedWithTheirPlace) {
    struct Case {
        const char* name;
        std::string labels; // the labels' members after "columns" and "rows"
        std::string page;
        std::string error;
    };
    const std::string a4 = R"({"paper": "A4", "margins": {"left": 10, "top": 10}})";
    const Case cases[] = {
        {"wider than the paper", R"("columns": 3, "rows": 8, "width": 66, "height": 33.9, "columnGap": 3)",
         a4,
         "template error at template.labels: 3 labels 66 mm wide with 3 mm gaps from the 10 mm margin reach "
         "214 mm, past the paper's width of 210 mm"},
        {"higher than the paper", R"("columns": 3, "rows": 8, "width": 63, "height": 36)", a4,
         "template error at template.labels: 8 rows of labels 36 mm high with 0 mm gaps from the 10 mm "
         "margin "
         "reach 298 mm, past the paper's height of 297 mm"},
        {"no columns", R"("columns": 0, "rows": 8, "width": 63, "height": 30)", a4,
         "template error at template.labels.columns: 0 is out of range (1 to 100)"},
        {"half a row", R"("columns": 2, "rows": 2.5, "width": 63, "height": 30)", a4,
         "template error at template.labels.rows: 2.5 is not a whole number"},
        {"skip a whole sheet", R"("columns": 2, "rows": 3, "width": 63, "height": 30, "skip": 6)", a4,
         "template error at template.labels.skip: 6 labels to skip, but a sheet has only 6"},
        {"count from no field", R"("columns": 2, "rows": 3, "width": 63, "height": 30, "countField": "数量")",
         a4,
         "template error at template.labels.countField: no field \"数量\" in the detail grid's recordset"},
        {"count per document",
         R"("columns": 2, "rows": 3, "width": 63, "height": 30, "per": "Document", "countField": "qty")", a4,
         "template error at template.labels.countField: a number of labels from a field needs one label per "
         "record"},
        {"a roll", R"("columns": 2, "rows": 3, "width": 63, "height": 30)",
         R"({"paper": "A4", "continuous": true})",
         "template error at template.labels: a label sheet cannot be continuous paper; for a roll of labels "
         "make the paper one label high"},
        {"expression in the label",
         R"("columns": 2, "rows": 3, "width": 63, "height": 30, "label": {"controls": [{"type": "Text", "text": "[#(qty#]"}]})",
         a4,
         "template error at template.labels.label.controls[0].text: column 7: \")\" expected, found end of "
         "the expression"},
    };
    for (const Case& c : cases) {
        const std::string json =
            R"({"format": "vxprint-report", "version": 1, "page": )" + c.page +
            R"(, "detailGrid": {"recordset": {"fields": [{"name": "qty", "type": "Integer"}]}},
                                 "labels": {)" +
            c.labels + "}}";
        try {
            readTemplate(json);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const TemplateError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.name;
        }
    }
}

TEST(LayoutLabels, TheLabelLayoutSurvivesTheTemplateFile) {
    const ReportDefinition def = readTemplate(sheetTemplate(R"(, "skip": 1, "countField": "qty")"));
    ASSERT_TRUE(def.labels);
    EXPECT_EQ(def.labels->columns, 3);
    EXPECT_EQ(def.labels->skip, 1);
    ASSERT_EQ(def.labels->label->controls.size(), 4u);
    const std::string text = writeTemplate(def);
    EXPECT_EQ(readTemplate(text), def);
    EXPECT_NE(text.find("\"rowGap\": 3"), std::string::npos) << text;
    ReportDefinition none = def;
    none.labels.reset();
    EXPECT_FALSE(readTemplate(writeTemplate(none)).labels);
}

} // namespace
} // namespace vx::report

namespace vx::report {
namespace {

// The goods-label sample on a sheet whose first 20 labels are used: the 21st cell, then a second
// sheet. Its barcodes come from the data: an EAN-13 of the product's code and a QR code.
TEST(LayoutLabels, GoodsLabelSampleOnAUsedSheet) {
    ReportDefinition def =
        loadTemplateFile(std::string(VX_SOURCE_DIR) + "/samples/templates/goods_label.grf");
    ASSERT_TRUE(def.labels);
    def.labels->skip = 20;
    Report report;
    report.SetDefinition(def);
    report.OnFetchRecord = [&report] {
        auto& rs = report.DetailGrid()->Recordset();
        const struct {
            const char *code, *name, *model, *unit;
            double price;
            const char* barcode;
        } goods[] = {{"GD-10021", "不锈钢保温杯", "500ml 304不锈钢", "只", 89, "6920123450015"},
                     {"GD-10035", "无线鼠标", "2.4G 静音 黑色", "个", 59.9, "6920123450039"}};
        for (const auto& g : goods) {
            rs.Append();
            report.FieldByDBName("goodscode")->SetValue(g.code);
            report.FieldByDBName("goodsname")->SetValue(g.name);
            report.FieldByDBName("model")->SetValue(g.model);
            report.FieldByDBName("unitname")->SetValue(g.unit);
            report.FieldByDBName("price")->SetValue(g.price);
            report.FieldByDBName("barcode")->SetValue(g.barcode);
            report.FieldByDBName("labelqty")->SetValue(1);
            report.FieldByDBName("m_shopname")->SetValue("华东精工 苏州门店");
            rs.Post();
        }
    };
    LayoutOptions o;
    o.printDate = platform::dateTimeFromCivil({2026, 3, 18, 9, 30, 0});
    auto doc = report.Generate(std::make_shared<FixedMeasurer>(), o);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_TRUE(report.Warnings().empty());
    test::expectGolden("goods_label", test::dumpDocument(*doc));
}

} // namespace
} // namespace vx::report
