// Expressions, conditional formats, shrinking lines and the watermark as pages show them: the
// marked sales order sample as golden page dumps, references that name or compute, and faults
// refused when the template is read, with their place and column.
#include "golden_support.h"
#include "marked_order.h"
#include "report/layout/layout_engine_p.h"
#include "report/model/template_file.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::report {
namespace {

using platform::Variant;

std::string markedOrderPages(const char* status, const char* remark) {
    Report report;
    EXPECT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order_marked.grf"))
        << report.LastError();
    test::feedMarkedOrder(report, status, remark);
    LayoutOptions options;
    options.printDate = platform::dateTimeFromCivil({2026, 1, 5, 9, 30, 0});
    return test::dumpDocument(*report.Generate(std::make_shared<FixedMeasurer>(), options));
}

// Red bold negative amounts, grey zero-quantity rows, the computed remark column, totals in
// capitals, the 作废 watermark under the page from the bill's status, and the empty remark's line
// given up.
TEST(ExpressionLayout, MarkedOrderCancelled) {
    test::expectGolden("marked_order_cancelled", markedOrderPages("作废", ""));
}

// The same bill in force: no watermark, the status in black, the remark's line kept.
TEST(ExpressionLayout, MarkedOrderInForce) {
    const std::string pages = markedOrderPages("", "货到付款");
    test::expectGolden("marked_order_in_force", pages);
    EXPECT_EQ(pages.find("angle"), std::string::npos);
}

// A rule's larger font makes its row as tall as the text needs, wrapped or not, as a wrapped text
// always did; rows the rule does not reach keep their height.
TEST(ExpressionLayout, ARowIsMeasuredWithTheFontItsRulesGive) {
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrapped" : "unwrapped");
        const std::string json = std::string(R"j({"format": "vxprint-report", "version": 1,
          "detailGrid": {"titleHeight": 6, "rowHeight": 5,
            "recordset": {"fields": [{"name": "amount", "type": "Integer"}]},
            "columns": [{"width": 40, "content": {"field": "amount", "wordWrap": )j") +
                                 (wrap ? "true" : "false") + R"j(,
              "rules": [{"condition": "amount > 10", "font": {"size": 20}}]}}]}})j";
        Report report;
        ASSERT_TRUE(report.LoadFromText(json)) << report.LastError();
        report.OnFetchRecord = [&report] {
            for (int amount : {5, 50, 6}) {
                report.DetailGrid()->Recordset().Append();
                report.FieldByDBName("amount")->SetValue(amount);
                report.DetailGrid()->Recordset().Post();
            }
        };
        const Page page = report.Generate(std::make_shared<FixedMeasurer>())->page(0);
        std::vector<Lu> rules; // the rules across the grid, top to bottom
        for (const auto& item : page.items)
            if (const auto* line = std::get_if<LineItem>(&item); line && line->y1 == line->y2)
                rules.push_back(line->y1);
        std::sort(rules.begin(), rules.end());
        auto rowOf = [&](const std::string& text) -> std::pair<Lu, double> { // its row's height, its size
            for (const auto& item : page.items)
                if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) {
                    const auto below = std::upper_bound(rules.begin(), rules.end(), t->y);
                    if (below == rules.begin() || below == rules.end()) break;
                    return {*below - *(below - 1), page.fonts[t->font].size};
                }
            ADD_FAILURE() << text << " is not within a row";
            return {};
        };
        const auto [tall, size] = rowOf("50");
        EXPECT_EQ(size, 20);
        EXPECT_GE(tall, static_cast<Lu>(emToLu(1, 20))) << "the 20 pt text is cut";
        EXPECT_EQ(rowOf("5").first, toLu(5));
        EXPECT_EQ(rowOf("6").first, toLu(5));
    }
}

class References : public ::testing::Test {
  protected:
    void SetUp() override {
        auto def = std::make_shared<ReportDefinition>();
        def->parameters = {{"Rate", DataType::Float, Variant(0.5), {}},
                           {"order-no", DataType::Text, Variant("A-7"), {}}};
        def->detailGrid.emplace();
        def->detailGrid->recordset.fields = {{"单价", "", DataType::Float, "0.00", {}},
                                             {"数量", "", DataType::Integer, "", {}},
                                             {"金额(元)", "", DataType::Float, "#,##0.00", {}}};
        auto records = std::make_shared<RecordTable>();
        records->columns = {
            {Variant(12.5), Variant(3.0)}, {Variant(4), Variant()}, {Variant(1234.5), Variant(-2.0)}};
        records->rows = 2;
        data_.def = def;
        data_.records = records;
        state_.bodies.resize(1);
        Body& b = state_.bodies[0];
        b.data = &data_;
        b.def = def.get();
        b.records = records.get();
    }
    ReportData data_;
    DocumentState state_;
};

TEST_F(References, NameWhatTheyAlwaysNamedAndComputeTheRest) {
    const PageContext page2of5{2, 5, true};
    const std::pair<const char*, const char*> cases[] = {
        {"[#单价#]", "12.50"},                        // a field in its format, as always
        {"[#金额(元)#]", "1,234.50"},                 // a name that would read as a call stays a name
        {"[#order-no#]", "A-7"},                      // and one that would read as a difference
        {"[#单价*数量#]", "50"},                      // computed: the plain number
        {"[#format(单价 * 数量, '0.00')#]", "50.00"}, // in a format of its own
        {"[#{金额(元)} * Rate#]", "617.25"},
        {"第[#PageNumber#]/[#PageCount - PageNumber#]", "第2/3"},
        {"[#nosuch + 1#]", ""},            // every name unknown: nothing, as an unknown name
        {"[#no such#]", ""},               // not an expression, not a name: nothing, as always
        {"[#1 + 1#]", "2"},                // no names at all
        {"[#Sum(金额(元))#]", "1,232.50"}, // the old total form keeps its format
        {"[#Sum({金额(元)}) / 2#]", "616.25"},
    };
    for (const auto& [text, shows] : cases)
        EXPECT_EQ(state_.expandText(state_.bodies[0], text, 0, page2of5), shows) << text;
}

TEST(ExpressionFaults, AreRefusedWithTheirPlaceAndColumn) {
    const std::pair<const char*, const char*> cases[] = {
        {R"j("reportHeader": {"controls": [{"type": "Text", "text": "合计 [#单价 * (数量#]"}]})j",
         "template error at template.reportHeader.controls[0].text: column 14: \")\" expected"},
        {R"j("reportHeader": {"controls": [{"type": "Field", "expression": "round(单价, 2, 3)"}]})j",
         "template error at template.reportHeader.controls[0].expression: column 1: round(number, digits) "
         "takes 1 or 2 values, not 3"},
        {R"j("detailGrid": {"columns": [{}, {"content": {"rules": [{"condition": "金额 <"}]}}]})j",
         "template error at template.detailGrid.columns[1].content.rules[0].condition: column 5: a value is "
         "missing"},
        {R"j("detailGrid": {"columns": [{"content": {"rules": [{"color": "#FF0000"}]}}]})j",
         "template error at template.detailGrid.columns[0].content.rules[0].condition: a conditional format "
         "needs a condition"},
        {R"j("watermark": {"text": "[#if(状态 = '作废', '作废')#]"})j",
         "template error at template.watermark.text: column 3: if(condition, then, else) takes 3 values, not "
         "2"},
    };
    for (const auto& [body, message] : cases) {
        const std::string text = std::string(R"j({"format": "vxprint-report", "version": 1, )j") + body + "}";
        try {
            readTemplate(text);
            ADD_FAILURE() << "accepted: " << body;
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // What was never an expression still loads: a plain unknown name prints nothing, as always.
    EXPECT_NO_THROW(readTemplate(
        R"j({"format": "vxprint-report", "version": 1, "reportHeader": {"controls": [{"type": "Text", "text": "[#客户 名称#][#Max()#]"}]}})j"));
}

} // namespace
} // namespace vx::report
