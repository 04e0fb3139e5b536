// Group bands of the detail grid, checked against golden dumps of the pages. Measured with the
// fixed measurer (golden_support.h), so the arithmetic can be followed by hand.
#include "golden_support.h"
#include "report/model/template_file.h"
#include "report/report.h"

#include <gtest/gtest.h>

namespace vx::report {
namespace {

struct Line {
    const char* region;
    const char* bill;
    int rows;
};

// Records of consecutive bills; each row's amount is its number within the whole feed.
void feed(Report& report, std::vector<Line> lines) {
    report.OnFetchRecord = [&report, lines] {
        auto& rs = report.DetailGrid()->Recordset();
        int n = 0;
        for (const Line& line : lines)
            for (int i = 0; i < line.rows; ++i) {
                rs.Append();
                report.FieldByDBName("region")->SetValue(line.region);
                report.FieldByDBName("bill")->SetValue(line.bill);
                report.FieldByDBName("no")->SetValue(++n);
                report.FieldByDBName("amount")->SetValue(static_cast<double>(n));
                rs.Post();
            }
    };
}

std::shared_ptr<const Document> generate(Report& report, const std::string& json) {
    EXPECT_TRUE(report.LoadFromText(json)) << report.LastError();
    LayoutOptions o;
    o.printDate = platform::dateTimeFromCivil({2026, 1, 5, 9, 30, 0});
    return report.Generate(std::make_shared<FixedMeasurer>(), o);
}

std::vector<std::string> textsOf(const Page& page) {
    std::vector<std::string> out;
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t->text);
    return out;
}

bool has(const Page& page, const std::string& text) {
    auto t = textsOf(page);
    return std::find(t.begin(), t.end(), text) != t.end();
}

Lu textY(const Page& page, const std::string& text) {
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return t->y;
    return -1;
}

// A small page (100 x 80 mm, 5 mm margins, a 6 mm page footer: 64 mm for the flow), bills grouped
// by region (each region its own numbered run of pages) and by bill.
const char* const kTwoLevels = R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "detailGrid": {
    "titleHeight": 6, "pageTotals": true, "carryForward": true, "reportTotals": true,
    "recordset": {"fields": [{"name": "region"}, {"name": "bill"}, {"name": "no", "type": "Integer"},
                             {"name": "amount", "type": "Float", "format": "#0.00"}]},
    "columns": [
      {"width": 20, "title": {"text": "行"}, "content": {"field": "no"}},
      {"width": 30, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {}}],
    "groups": [
      {"field": "region", "restartPageNumbers": true,
       "header": {"height": 6, "controls": [{"type": "Text", "width": 60, "height": 6, "text": "地区 [#region#]"}]},
       "footer": {"height": 6, "controls": [
         {"type": "Text", "width": 60, "height": 6, "text": "地区合计 [#Sum(amount)#] [#Count(no)#]笔"}]}},
      {"field": "bill", "totals": true, "totalText": "单计", "repeatTitles": true,
       "header": {"height": 6, "controls": [
         {"type": "Text", "width": 40, "height": 6, "text": "单号 [#bill#]"},
         {"type": "Field", "left": 40, "width": 30, "height": 6, "field": "amount", "aggregate": "Sum", "format": "#0.0"}]}}]},
  "pageFooter": {"height": 6, "controls": [
    {"type": "Text", "width": 90, "height": 6, "text": "第[#PageNumber#]页 共[#PageCount#]页", "align": "Center"}]}
})";

TEST(LayoutGroups, TwoLevelsWithTotalsFootersAndPageNumbersPerOuterGroup) {
    Report report;
    // 华东: bill A of 3 rows, bill B of 9 rows (over a page); 华北: bill C of 2 rows.
    feed(report, {{"华东", "A", 3}, {"华东", "B", 9}, {"华北", "C", 2}});
    auto doc = generate(report, kTwoLevels);
    // Page 1 (64 mm less 12 kept for the page total and the carried row): the region's and bill
    // A's headers 12, titles 6, rows 1-3, A's total 6; bill B's header, its titles and its first
    // row would not fit, so B starts page 2 (header, titles, brought forward, rows 4-8). Page 3:
    // rows 9-12, B's total, the region's footer. 华北 starts page 4, numbered 1 of 1.
    ASSERT_EQ(doc->pageCount(), 4);
    const int pages = doc->pageCount();
    const Page last = doc->page(pages - 1);
    EXPECT_TRUE(has(last, "地区 华北"));
    EXPECT_TRUE(has(last, "第1页 共1页"));
    EXPECT_FALSE(has(last, "承前页")) << "a carry-forward restarts with the page numbers";
    EXPECT_TRUE(has(last, "单计"));
    EXPECT_TRUE(has(last, "27.0"));   // C's header: 13 + 14
    EXPECT_TRUE(has(last, "105.00")); // the report total, 1 + ... + 14
    EXPECT_TRUE(has(last, "地区合计 27.00 2笔"));
    for (int p = 0; p < pages - 1; ++p) {
        const std::string number = "第" + std::to_string(p + 1) + "页 共" + std::to_string(pages - 1) + "页";
        EXPECT_TRUE(has(doc->page(p), number)) << "page " << p + 1;
    }
    const Page first = doc->page(0);
    EXPECT_TRUE(has(first, "单号 A"));
    EXPECT_TRUE(has(first, "6.0"));         // A's header shows A's total, 1 + 2 + 3
    EXPECT_FALSE(has(first, "单号 B"));     // kept with its first row
    EXPECT_TRUE(has(doc->page(1), "72.0")); // B's header shows all of B, 4 + ... + 12, laid out later
    EXPECT_LT(textY(first, "地区 华东"), textY(first, "单号 A"));
    EXPECT_LT(textY(first, "单号 A"), textY(first, "金额")); // the titles after the headers
    bool regionFooter = false;
    for (int p = 0; p < pages - 1; ++p)
        regionFooter = regionFooter || has(doc->page(p), "地区合计 78.00 12笔");
    EXPECT_TRUE(regionFooter);
    test::expectGolden("groups_two_levels", test::dumpDocument(*doc));
}

// Each bill on its own page with its own page numbers, as a batch of bills prints; without a
// restart a new page per group keeps the carry-forward running.
TEST(LayoutGroups, NewPagePerGroupWithAndWithoutRestartedNumbers) {
    struct Case {
        bool restart;
        const char* secondBillFirstPage; // what the footer says on the first page of bill B
        bool broughtForward;             // bill B's first page brings A's total forward
    };
    for (const Case& c : {Case{true, "第1页 共1页", false}, Case{false, "第2页 共2页", true}}) {
        std::string json = kTwoLevels;
        const std::string from = R"("restartPageNumbers": true)";
        json.replace(json.find(from), from.size(),
                     c.restart ? R"("restartPageNumbers": false, "newPage": false)" : R"("newPage": false)");
        const std::string inner = R"("field": "bill", )";
        json.replace(json.find(inner), inner.size(),
                     inner + (c.restart ? R"("restartPageNumbers": true, )" : R"("newPage": true, )"));
        Report report;
        feed(report, {{"华东", "A", 2}, {"华东", "B", 2}});
        auto doc = generate(report, json);
        ASSERT_EQ(doc->pageCount(), 2) << "restart " << c.restart;
        const Page second = doc->page(1);
        EXPECT_TRUE(has(second, "单号 B"));
        EXPECT_FALSE(has(second, "单号 A"));
        EXPECT_TRUE(has(second, c.secondBillFirstPage)) << "restart " << c.restart;
        EXPECT_EQ(has(second, "承前页"), c.broughtForward) << "restart " << c.restart;
        EXPECT_TRUE(has(second, "10.00")) << "the report total counts every bill"; // 1 + 2 + 3 + 4
        if (c.restart) test::expectGolden("groups_new_page_restart", test::dumpDocument(*doc));
    }
}

// The sample fee list: a batch of bills, each on its own pages with its own numbers and totals.
TEST(LayoutGroups, FeeListSamplePrintsEachBillWithItsOwnPagesAndTotals) {
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/fee_list.grf"))
        << report.LastError();
    report.OnFetchRecord = [&report] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 0; i < 45; ++i) { // bill 11 over two pages, bill 12 on one
            rs.Append();
            report.FieldByDBName("m_billcode")->SetValue(i < 40 ? "JG-11" : "JG-12");
            report.FieldByDBName("itemno")->SetValue(i < 40 ? i + 1 : i - 39);
            report.FieldByDBName("goodsname")->SetValue("加工件");
            report.FieldByDBName("expenseamt")->SetValue(10.0);
            report.FieldByDBName("lcexpenseamt")->SetValue(10.0);
            rs.Post();
        }
    };
    LayoutOptions o;
    o.printDate = platform::dateTimeFromCivil({2026, 1, 5, 9, 30, 0});
    auto doc = report.Generate(std::make_shared<FixedMeasurer>(), o);
    ASSERT_EQ(doc->pageCount(), 3);
    const struct {
        const char* number;
        const char* bill;
    } pages[] = {
        {"第1页 共2页", "单据编号：JG-11"}, {"第2页 共2页", nullptr}, {"第1页 共1页", "单据编号：JG-12"}};
    for (int p = 0; p < 3; ++p) {
        const Page page = doc->page(p);
        EXPECT_TRUE(has(page, pages[p].number)) << "page " << p + 1;
        if (pages[p].bill) {
            EXPECT_TRUE(has(page, pages[p].bill)) << "page " << p + 1;
        }
    }
    EXPECT_TRUE(has(doc->page(0), "本单 40 项"));
    EXPECT_TRUE(has(doc->page(1), "本单合计"));
    EXPECT_TRUE(has(doc->page(1), "400.00"));
    EXPECT_TRUE(has(doc->page(2), "本单 5 项"));
    EXPECT_TRUE(has(doc->page(2), "50.00"));
}

TEST(LayoutGroups, GroupsSurviveTheTemplateFileAndRefuseAGroupWithoutField) {
    const ReportDefinition def = readTemplate(kTwoLevels);
    ASSERT_EQ(def.detailGrid->groups.size(), 2u);
    const GroupDef& bill = def.detailGrid->groups[1];
    EXPECT_EQ(bill.field, "bill");
    EXPECT_TRUE(bill.totals);
    EXPECT_EQ(bill.totalText, "单计");
    EXPECT_TRUE(bill.repeatTitles);
    EXPECT_FALSE(bill.newPage);
    ASSERT_TRUE(bill.header);
    EXPECT_EQ(bill.header->controls.size(), 2u);
    EXPECT_FALSE(bill.footer);
    EXPECT_TRUE(def.detailGrid->groups[0].restartPageNumbers);
    EXPECT_EQ(readTemplate(writeTemplate(def)), def);

    std::string noField = kTwoLevels;
    noField.replace(noField.find(R"("field": "bill", )"), 17, "");
    try {
        readTemplate(noField);
        ADD_FAILURE() << "a group without a field was read";
    } catch (const TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("template.detailGrid.groups[1].field"), std::string::npos)
            << e.what();
    }
}

// A key the recordset lacks cannot break the records into groups: the report still prints, as one
// group, and says why (the print's log, the designer's check).
TEST(LayoutGroups, AGroupKeyedByAFieldTheRecordsetLacksIsNamedInTheWarnings) {
    std::string json = kTwoLevels;
    json.replace(json.find(R"("field": "bill")"), 15, R"("field": "billno")");
    Report report;
    std::vector<std::string> heard;
    report.OnWarning = [&heard](const std::string& w) { heard.push_back(w); };
    feed(report, {{"华东", "A", 2}, {"华东", "B", 2}});
    auto doc = generate(report, json);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "group 2 of the detail grid is keyed by \"billno\", a field its recordset lacks: all "
                        "its records print as one group");
    EXPECT_EQ(report.Warnings(), heard);
    EXPECT_TRUE(has(doc->page(doc->pageCount() - 1), "10.00")) << "the records still print";
    EXPECT_TRUE(report.LoadFromText(kTwoLevels));
    report.Generate(std::make_shared<FixedMeasurer>());
    EXPECT_TRUE(report.Warnings().empty()) << "keys the recordset has";
}

// Totals read inside an expression or a rule's condition in a group's footer are the group's own.
TEST(LayoutGroups, ExpressionsInAGroupFooterReadTheGroupsTotals) {
    Report report;
    feed(report, {{"华东", "A", 3}, {"华东", "B", 2}});
    auto doc = generate(report, R"json({
  "format": "vxprint-report", "version": 1,
  "detailGrid": {
    "recordset": {"fields": [{"name": "region"}, {"name": "bill"}, {"name": "no", "type": "Integer"},
                             {"name": "amount", "type": "Float", "format": "#0.00"}]},
    "columns": [{"width": 30, "title": {"text": "金额"}, "content": {"field": "amount"}}],
    "groups": [{"field": "bill", "footer": {"height": 6, "controls": [
      {"type": "Text", "width": 60, "height": 6, "text": "单 [#bill#] 两倍 [#Sum(amount) * 2#]"},
      {"type": "Field", "top": 0, "left": 60, "width": 30, "height": 6, "expression": "if(Sum(amount) > 8, '大', '小')"}]}}]}
})json");
    ASSERT_EQ(doc->pageCount(), 1);
    const Page page = doc->page(0);
    EXPECT_TRUE(has(page, "单 A 两倍 12")) << "1 + 2 + 3, doubled";
    EXPECT_TRUE(has(page, "单 B 两倍 18")) << "4 + 5, doubled";
    EXPECT_TRUE(has(page, "小"));
    EXPECT_TRUE(has(page, "大"));
}

} // namespace
} // namespace vx::report
