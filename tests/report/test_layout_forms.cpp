// Pre-printed forms: fixed rows per page, the page background, controls in the margins. Measured
// with the fixed measurer, as the other golden layouts.
#include "golden_support.h"
#include "report/report.h"

#include <gtest/gtest.h>

namespace vx::report {
namespace {

using test::fixedDate;

std::shared_ptr<const Document> generate(Report& report) {
    return report.Generate(std::make_shared<FixedMeasurer>(), fixedDate());
}

int countPrefix(const Page& page, const std::string& prefix) {
    int n = 0;
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text.rfind(prefix, 0) == 0) ++n;
    return n;
}

Lu textY(const Page& page, const std::string& text) {
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return t->y;
    return -1;
}

// Rules across the whole grid below the title row: one under each row of the page's grid.
int rowRules(const Page& page, Lu x1, Lu x2, Lu below) {
    int n = 0;
    for (const auto& item : page.items)
        if (const auto* l = std::get_if<LineItem>(&item);
            l && l->y1 == l->y2 && l->x1 == x1 && l->x2 == x2 && l->y1 > below)
            ++n;
    return n;
}

bool hasRuleAt(const Page& page, Lu x1, Lu x2, Lu y) {
    for (const auto& item : page.items)
        if (const auto* l = std::get_if<LineItem>(&item);
            l && l->y1 == y && l->y2 == y && l->x1 == x1 && l->x2 == x2)
            return true;
    return false;
}

// A 100 × 80 mm form: page header 10, titles 8, four rows of 6, the totals, a page footer 6.
std::string formTemplate(const std::string& gridKeys) {
    return R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "pageHeader": {"height": 10, "controls": [{"type": "Text", "width": 90, "height": 8, "text": "出库单", "align": "Center"}]},
  "detailGrid": {"rowsPerPage": 4, "rowHeight": 6, )" +
           gridKeys + R"(,
    "recordset": {"fields": [{"name": "goods"}, {"name": "amount", "type": "Float", "format": "0.00"}]},
    "columns": [
      {"width": 60, "title": {"text": "品名"}, "content": {"field": "goods"}},
      {"width": 30, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {}}]},
  "pageFooter": {"height": 6, "controls": [{"type": "PageNumber", "width": 90, "height": 6, "align": "Right"}]}
})";
}

void feed(Report& report, int rows, const std::string& longText = {}) {
    report.OnFetchRecord = [&report, rows, longText] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= rows; ++i) {
            rs.Append();
            report.FieldByDBName("goods")->SetValue(i == 2 && !longText.empty() ? longText
                                                                                : "商品" + std::to_string(i));
            report.FieldByDBName("amount")->SetValue(i * 10.0);
            rs.Post();
        }
    };
}

// Every page's grid holds exactly four rows (records, then empty rules), so the page total and
// the report total land at one height on every page; the totals are still right.
TEST(LayoutForms, FixedRowsPerPageKeepTheTotalsInPlaceOnEveryPage) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(formTemplate(R"("pageTotals": true, "reportTotals": true)")))
        << report.LastError();
    feed(report, 10);
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 3);
    const Lu x1 = toLu(5), x2 = toLu(95), titleBottom = toLu(5 + 10 + 8);
    const int records[] = {4, 4, 2};
    const char* pageTotals[] = {"100.00", "260.00", "190.00"};
    for (int i = 0; i < 3; ++i) {
        const Page page = doc->page(i);
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(countPrefix(page, "商品"), records[i]);
        // Four rows and the page total: five rules under rows (the last is the frame's).
        EXPECT_EQ(rowRules(page, x1, x2, titleBottom), i == 2 ? 6 : 5);
        EXPECT_EQ(textY(page, "本页小计"), textY(doc->page(0), "本页小计"));
        EXPECT_EQ(countPrefix(page, pageTotals[i]), 1);
    }
    EXPECT_TRUE(hasRuleAt(doc->page(0), x1, x2, toLu(5 + 10 + 8 + 4 * 6 + 6))); // the page total's foot
    EXPECT_EQ(countPrefix(doc->page(2), "550.00"), 1);                          // the report total
    EXPECT_TRUE(report.Warnings().empty());
    test::expectGolden("fixed_rows_per_page", test::dumpDocument(*doc));
}

// With carry-forward the brought-forward row is the first of a later page's rows: the
// carried-forward row of every page and the last page's report total stand at one height.
TEST(LayoutForms, FixedRowsWithCarryForwardTakeTheBroughtRowAsOneOfTheirs) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(formTemplate(R"("carryForward": true, "reportTotals": true)")))
        << report.LastError();
    feed(report, 9);
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(countPrefix(doc->page(0), "商品"), 4);
    EXPECT_EQ(countPrefix(doc->page(1), "商品"), 3);
    EXPECT_EQ(countPrefix(doc->page(2), "商品"), 2);
    const Lu carried = textY(doc->page(0), "过次页");
    ASSERT_GT(carried, 0);
    EXPECT_EQ(textY(doc->page(1), "过次页"), carried);
    EXPECT_EQ(textY(doc->page(2), "合计"), carried);
    EXPECT_EQ(textY(doc->page(1), "承前页"), textY(doc->page(0), "商品1"));
    EXPECT_EQ(countPrefix(doc->page(1), "100.00"), 1); // brought forward: 10 + 20 + 30 + 40
    EXPECT_EQ(countPrefix(doc->page(2), "450.00"), 1); // the report total
}

// A fixed row never grows: its text is shrunk and cut, and the findings say so; a page that
// cannot hold the rows holds what fits, said as well.
TEST(LayoutForms, FixedRowsThatCannotHoldTheirTextOrTheirPageAreReported) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(formTemplate(R"("pageTotals": true)"))) << report.LastError();
    feed(report, 3, "一种名称很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长的商品");
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 1);
    const auto warnings = report.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(
                  "fixed rows of 6.0 mm are too low for the text of 1 record: it prints shrunk and cut"),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(countPrefix(doc->page(0), "商品"), 2);
    for (int row = 1; row <= 5; ++row) // four rows of 6 mm and the page total: the long one did not grow
        EXPECT_TRUE(hasRuleAt(doc->page(0), toLu(5), toLu(95), toLu(5 + 10 + 8 + row * 6))) << row;

    // Laid out a few pages at a time, as the print job does: the finding reaches the log at the end.
    Report stepped;
    ASSERT_TRUE(stepped.LoadFromText(formTemplate(R"("pageTotals": true)"))) << stepped.LastError();
    feed(stepped, 3, "一种名称很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长的商品");
    std::vector<std::string> logged;
    stepped.OnWarning = [&](const std::string& w) { logged.push_back(w); };
    auto job = stepped.StartGeneration(std::make_shared<FixedMeasurer>(), fixedDate());
    while (!job->step(1)) {
    }
    stepped.FinishGeneration(*job);
    EXPECT_EQ(logged, warnings);

    Report tall;
    std::string text = formTemplate(R"("pageTotals": true)");
    text.replace(text.find(R"("rowsPerPage": 4)"), 16, R"("rowsPerPage": 12)");
    ASSERT_TRUE(tall.LoadFromText(text)) << tall.LastError();
    feed(tall, 20);
    auto tallDoc = generate(tall);
    ASSERT_EQ(tallDoc->pageCount(), 4); // 6 rows and the page total fit a page
    EXPECT_EQ(countPrefix(tallDoc->page(0), "商品"), 6);
    ASSERT_EQ(tall.Warnings().size(), 1u);
    EXPECT_NE(tall.Warnings()[0].find("12 fixed rows of 6.0 mm do not fit on 4 pages"), std::string::npos)
        << tall.Warnings()[0];
}

// The background spans the paper from its corner; it is on the page for the screen only unless
// the template prints it, then it is the first item, under everything.
TEST(LayoutForms, TheBackgroundPrintsOnlyWhenTheTemplateSaysSo) {
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "printed" : "on screen only");
        Report report;
        ASSERT_TRUE(report.LoadFromText(std::string(R"({"format": "vxprint-report", "version": 1,
              "page": {"paper": "A5", "margins": {"left": 15, "top": 20}},
              "background": {"picture": "iVBORw0KGgoAAf8=", "opacity": 0.25)") +
                                        (print ? R"(, "print": true)" : "") + R"(},
              "reportHeader": {"height": 10, "controls": [{"type": "Text", "width": 50, "height": 6, "text": "收货单位"}]}})"))
            << report.LastError();
        auto doc = generate(report);
        const Page page = doc->page(0);
        const auto* image = std::get_if<ImageItem>(&page.items.front());
        if (print) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(std::make_tuple(image->x, image->y, image->w, image->h, image->fit),
                      std::make_tuple(0, 0, toLu(148), toLu(210), ImageFit::Stretch));
            EXPECT_FALSE(page.screenBackground);
        } else {
            EXPECT_EQ(image, nullptr);
            ASSERT_TRUE(page.screenBackground);
            EXPECT_EQ(page.screenBackground->opacity, 0.25);
            EXPECT_EQ(std::make_pair(page.screenBackground->w, page.screenBackground->h),
                      std::make_pair(toLu(148), toLu(210)));
        }
        test::expectGolden(print ? "background_printed" : "background_on_screen", test::dumpDocument(*doc));
    }
}

// Controls left of and above their section's origin load, reach into the margins and print where
// placed, not clipped and not reported; only what lies past the paper's edge is.
TEST(LayoutForms, NegativePlacesReachIntoTheMarginsAndOnlyThePaperEdgeIsAFinding) {
    const std::string head = R"({"format": "vxprint-report", "version": 1,
      "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},)";
    struct Case {
        const char* label;
        std::string sections;
        std::string found; // empty: no finding
        Lu x = -1, y = -1; // where the text "单号" starts (its baseline), when checked
    } cases[] = {
        {"into the top-left margin",
         R"("pageHeader": {"height": 8, "controls": [{"type": "Text", "name": "no", "left": -8, "top": -6, "width": 20, "height": 5, "text": "单号"}]})",
         "", toLu(2), -1},
        {"into the right margin",
         R"("reportHeader": {"height": 8, "controls": [{"type": "Text", "name": "no", "left": 75, "width": 14, "height": 5, "text": "单号"}]})",
         "", toLu(85), -1},
        {"into the bottom margin",
         R"("pageFooter": {"height": 6, "controls": [{"type": "Text", "name": "no", "top": 8, "width": 20, "height": 5, "text": "单号"}]})",
         ""},
        {"past the left edge",
         R"("reportHeader": {"height": 8, "controls": [{"type": "Text", "name": "no", "left": -12, "width": 20, "height": 5, "text": "单号"}]})",
         "control \"no\" of the report header lies outside the page (-2.0 mm to 18.0 mm"},
        {"past the top edge",
         R"("pageHeader": {"height": 8, "controls": [{"type": "Text", "name": "no", "top": -11, "width": 20, "height": 5, "text": "单号"}]})",
         "control \"no\" of the page header lies outside the page (-1.0 mm to 4.0 mm down a page 80.0 mm "
         "high)"},
        {"past the bottom edge",
         R"("pageFooter": {"height": 6, "controls": [{"type": "Text", "name": "no", "top": 12, "width": 20, "height": 5, "text": "单号"}]})",
         "control \"no\" of the page footer lies outside the page (76.0 mm to 81.0 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Report report;
        ASSERT_TRUE(report.LoadFromText(head + c.sections + "}")) << report.LastError();
        auto doc = generate(report);
        const auto warnings = report.Warnings();
        if (c.found.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.found), std::string::npos) << warnings[0];
        }
        bool printed = false;
        for (const auto& item : doc->page(0).items)
            if (const auto* t = std::get_if<TextItem>(&item); t && t->text == "单号") {
                printed = true;
                if (c.x >= 0) {
                    EXPECT_EQ(t->x, c.x);
                }
            }
        EXPECT_TRUE(printed) << "still printed, whole";
    }
}

} // namespace
} // namespace vx::report
