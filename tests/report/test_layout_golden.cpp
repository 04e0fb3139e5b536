// Pagination checked against golden dumps of the page primitives. Text is measured with the fixed
// measurer (ASCII half an em, CJK one em; 9 pt is 3.175 mm an em), so the arithmetic can be
// followed by hand and the files do not change with installed fonts.
#include "golden_support.h"
#include "platform/base64.h"
#include "report/model/picture.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

namespace vx::report {
namespace {

using platform::Variant;

using test::fixedDate;

// Uses the fixed measurer and the fixed print date, so repeated runs give identical pages that can
// be compared with the golden dumps.
std::shared_ptr<const Document> generate(Report& report) {
    return report.Generate(std::make_shared<FixedMeasurer>(), fixedDate());
}

// ASSERT_TRUE inside a void helper returns only from this helper. The failure is still recorded,
// together with the report's last error text.
void load(Report& report, const std::string& json) {
    ASSERT_TRUE(report.LoadFromText(json)) << report.LastError();
}

// Texts of the page's text runs, in order.
std::vector<std::string> textsOf(const Page& page) {
    std::vector<std::string> out;
    // Only TextItem entries are collected; lines, rectangles and images are skipped.
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t->text);
    return out;
}

// Baseline of the first text run that says `text`; -1 when none does.
Lu textY(const Page& page, const std::string& text) {
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return t->y;
    return -1;
}

int countText(const Page& page, const std::string& text) {
    auto t = textsOf(page);
    // Counts whole runs that equal the text exactly, so "20" does not count "120.00" and "23" does
    // not count "123".
    return static_cast<int>(std::count(t.begin(), t.end(), text));
}

// --- an order of 50 rows on A5 -------------------------------------------------------------------

const char* const kOrder = R"({
  "format": "vxprint-report", "version": 1, "title": "销售订单",
  "page": {"paper": "A5"},
  "pageHeader": {"height": 10, "controls": [
    {"type": "Text", "width": 128, "height": 10, "text": "[#Title#]", "align": "Center", "font": {"size": 14, "bold": true}}]},
  "reportHeader": {"height": 20, "controls": [
    {"type": "Text", "width": 64, "height": 6, "text": "客户: [#m_clientname#]"},
    {"type": "Text", "left": 64, "width": 64, "height": 6, "text": "单号: [#m_billcode#]", "align": "Right"},
    {"type": "Field", "top": 8, "width": 128, "height": 6, "field": "m_billdate", "format": "yyyy年M月d日"}]},
  "detailGrid": {
    "pageTotals": true, "reportTotals": true,
    "recordset": {"fields": [
      {"name": "itemno", "type": "Integer"}, {"name": "goodsname"},
      {"name": "quantity", "type": "Float", "format": "#0.##"}, {"name": "amount", "type": "Float", "format": "#,##0.00"},
      {"name": "m_clientname"}, {"name": "m_billcode"}, {"name": "m_billdate", "type": "DateTime"}]},
    "columns": [
      {"width": 10, "title": {"text": "序号"}, "content": {"field": "itemno"}},
      {"width": 60, "title": {"text": "品名"}, "content": {"field": "goodsname"}},
      {"width": 25, "title": {"text": "数量"}, "content": {"field": "quantity"}},
      {"width": 33, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {"aggregate": "Sum"}}]},
  "pageFooter": {"height": 8, "controls": [
    {"type": "Text", "top": 2, "width": 128, "height": 6, "text": "第[#PageNumber#]页 共[#PageCount#]页", "align": "Center"}]}
})";

// Registers a callback that Generate calls to fill the grid's recordset. Each record goes through
// Append, field values, then Post. Every record repeats the client, bill code and bill date, which
// the report header's references and Field control read.
void feedOrder(Report& report, int rows) {
    report.OnFetchRecord = [&report, rows] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= rows; ++i) {
            rs.Append();
            report.FieldByDBName("itemno")->SetValue(i);
            report.FieldByDBName("goodsname")->SetValue("商品" + std::to_string(i));
            report.FieldByDBName("quantity")->SetValue(i * 0.5);
            report.FieldByDBName("AMOUNT")->SetValue(i * 100.0); // database names ignore ASCII case
            report.FieldByDBName("m_clientname")->SetValue("华东贸易");
            report.FieldByDBName("m_billcode")->SetValue("SO-1001");
            report.FieldByDBName("m_billdate")->SetValue("2026-01-05");
            // An unknown database name yields a null field rather than throwing; this is checked
            // once per record.
            EXPECT_EQ(report.FieldByDBName("nosuchfield"), nullptr);
            rs.Post();
        }
    };
}

TEST(LayoutGolden, PaginationWithRepeatedTitlesAndTotals) {
    Report report;
    load(report, kOrder);
    feedOrder(report, 50);
    auto doc = generate(report);
    // Page 1: 190 mm less header 10 and footer 8; report header 20, titles 8, a page total 6:
    // 138 mm hold 23 rows of 6 mm. Page 2: 164 - 6 = 158 mm hold 26. Page 3: the last row with
    // its page total and the report total.
    ASSERT_EQ(doc->pageCount(), 3);
    // The grid's column titles repeat at the top of each page, so each page has exactly one "序号".
    EXPECT_EQ(countText(doc->page(0), "序号"), 1);
    EXPECT_EQ(countText(doc->page(1), "序号"), 1);
    EXPECT_EQ(countText(doc->page(2), "序号"), 1);
    // Row numbers print as their own runs. Finding 23 but not 24 on page 1 confirms that rows 1 to
    // 23 fit there.
    EXPECT_EQ(countText(doc->page(0), "23"), 1);
    EXPECT_EQ(countText(doc->page(0), "24"), 0);
    EXPECT_EQ(countText(doc->page(0), "27,600.00"), 1);  // 100 + ... + 2300
    // 100 × (1 + … + 50) = 100 × 1275 = 127,500.
    EXPECT_EQ(countText(doc->page(2), "127,500.00"), 1); // the report total
    EXPECT_EQ(countText(doc->page(1), "第2页 共3页"), 1);
    EXPECT_EQ(countText(doc->page(0), "客户: 华东贸易"), 1);
    // The "M" and "d" in the control's format print without leading zeros, so month 01 and day 05
    // appear as 1 and 5.
    EXPECT_EQ(countText(doc->page(0), "2026年1月5日"), 1);
    test::expectGolden("order_pagination", test::dumpDocument(*doc));
}

// No OnFetchRecord is set, so the recordset stays empty, yet the grid still lays out its titles
// and totals.
TEST(LayoutGolden, EmptyRecordsetStillPrintsTitlesAndZeroTotals) {
    Report report;
    load(report, kOrder);
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(countText(doc->page(0), "品名"), 1);
    // Both the page total and the report total are sums over no records.
    EXPECT_EQ(countText(doc->page(0), "0.00"), 2); // page and report total
    EXPECT_EQ(countText(doc->page(0), "第1页 共1页"), 1);
}

// --- rows that wrap and move whole ---------------------------------------------------------------

const char* const kWrapping = R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "detailGrid": {
    "recordset": {"fields": [{"name": "no", "type": "Integer"}, {"name": "text"}]},
    "columns": [
      {"width": 10, "title": {"text": "#"}, "content": {"field": "no"}},
      {"width": 40, "title": {"text": "说明"}, "content": {"field": "text"}},
      {"width": 20, "title": {"text": "不换行"}, "content": {"field": "text", "wordWrap": false}}]}
})";

TEST(LayoutGolden, RowsGrowWithWrappedTextAndMoveWholeToTheNextPage) {
    Report report;
    load(report, kWrapping);
    // 38 mm of text width hold 11 CJK characters of 3.175 mm.
    const std::vector<std::string> texts = {
        "短",
        "这是一个需要换行的很长的说明文字",                         // 16: two lines
        "第三行的说明文字足够长以至于要占用三行才能完全显示出来啊", // 27: three lines
        "四",
        "这一行非常非常长非常非常长非常非常长非常非常长非常非常长结束", // 30: three lines
        "六",
        "七",
        "这一行也很长很长很长很长很长很长很长很长很长很长很长很长很长", // 30: three lines
        "九",
    };
    // In 38 mm of width, 11 characters take 34.925 mm and a twelfth would need 38.1 mm. So 16
    // characters wrap to 11 + 5 (two lines), 27 to 11 + 11 + 5 (three) and 30 to 11 + 11 + 8
    // (three).
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            rs.Append();
            report.FieldByDBName("no")->SetValue(static_cast<int>(i + 1));
            report.FieldByDBName("text")->SetValue(texts[i]);
            rs.Post();
        }
    };
    auto doc = generate(report);
    // Every row lies on exactly one page, whole: its number and all of its wrapped text together.
    for (std::size_t r = 0; r < texts.size(); ++r) {
        int pagesWithRow = 0;
        for (int p = 0; p < doc->pageCount(); ++p) {
            auto t = textsOf(doc->page(p));
            // The row's number is an exact run on every page that holds that row.
            if (std::count(t.begin(), t.end(), std::to_string(r + 1))) {
                ++pagesWithRow;
                // Each wrapped line is a separate run. Joining the page's runs and finding the
                // whole text shows that all of the row's lines landed on this page.
                std::string joined;
                for (const auto& s : t)
                    joined += s;
                EXPECT_NE(joined.find(texts[r]), std::string::npos)
                    << "row " << r + 1 << " split across pages";
            }
        }
        EXPECT_EQ(pagesWithRow, 1) << "row " << r + 1;
    }
    EXPECT_EQ(doc->pageCount(), 2);
    test::expectGolden("wrapping_rows", test::dumpDocument(*doc));
}

// --- carried forward and brought forward ---------------------------------------------------------

const char* const kCarry = R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "detailGrid": {
    "carryForward": true, "reportTotals": true,
    "recordset": {"fields": [{"name": "no", "type": "Integer"}, {"name": "amount", "type": "Float", "format": "#0.00"}]},
    "columns": [
      {"width": 20, "title": {"text": "行"}, "content": {"field": "no"}},
      {"width": 30, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {}},
      {"width": 20, "title": {"text": "笔数"}, "content": {"field": "amount", "format": "#0.0"}, "total": {"aggregate": "Count"}}]}
})";

TEST(LayoutGolden, CarriedForwardAtThePageFootBroughtForwardAtTheNextTop) {
    Report report;
    load(report, kCarry);
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 20; ++i) {
            rs.Append();
            report.FieldByDBName("no")->SetValue(i);
            // Integers go into the Float field "amount" and print through its "#0.00" format, e.g.
            // 9 becomes 9.00.
            report.FieldByDBName("amount")->SetValue(i);
            rs.Post();
        }
    };
    auto doc = generate(report);
    // 70 mm: titles 8, carried forward 6, 9 rows of 6 mm. Page 2: titles, brought forward, 8 rows.
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(countText(doc->page(0), "过次页"), 1);
    // The 45.00 on page 1 is both the carried-forward sum and the value brought to page 2. Page 2
    // then holds rows 10 to 17, and 45 + 108 = 153.
    EXPECT_EQ(countText(doc->page(0), "45.00"), 1); // 1 + ... + 9
    EXPECT_EQ(countText(doc->page(1), "承前页"), 1);
    EXPECT_EQ(countText(doc->page(1), "45.00"), 1);
    EXPECT_EQ(countText(doc->page(1), "153.00"), 1); // 1 + ... + 17, carried on
    EXPECT_EQ(countText(doc->page(2), "过次页"), 0);
    // Page 3 holds rows 18 to 20. It ends with the report total 1 + … + 20 = 210 instead of a
    // carried-forward row.
    EXPECT_EQ(countText(doc->page(2), "合计"), 1);
    EXPECT_EQ(countText(doc->page(2), "210.00"), 1);
    EXPECT_EQ(countText(doc->page(2), "20"), 2); // the last row's number and the count
    // A continuation page opens with the repeated titles; what was brought forward is its first
    // body row, above the first record.
    for (int p = 1; p < 3; ++p) {
        Page page = doc->page(p);
        // Baselines grow downward, so a smaller y is higher on the page. Rows 10 and 18 are the
        // first records of pages 2 and 3.
        EXPECT_LT(textY(page, "金额"), textY(page, "承前页")) << "page " << p + 1;
        EXPECT_LT(textY(page, "承前页"), textY(page, p == 1 ? "10" : "18")) << "page " << p + 1;
    }
    test::expectGolden("carry_forward", test::dumpDocument(*doc));
}

// Every total row says what it is, also when the first column holds a total of its own.
TEST(LayoutGolden, TotalRowsKeepTheirLabelWhenTheFirstColumnTotals) {
    Report report;
    load(report, R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "detailGrid": {
    "pageTotals": true, "carryForward": true, "reportTotals": true,
    "recordset": {"fields": [{"name": "amount", "type": "Float", "format": "#0.00"}, {"name": "no", "type": "Integer"}]},
    "columns": [
      {"width": 50, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {}},
      {"width": 20, "title": {"text": "行"}, "content": {"field": "no"}}]}
})");
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 20; ++i) {
            rs.Append();
            report.FieldByDBName("amount")->SetValue(i);
            report.FieldByDBName("no")->SetValue(i);
            rs.Post();
        }
    };
    auto doc = generate(report);
    ASSERT_GE(doc->pageCount(), 2);
    std::vector<std::string> totals;
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const auto& text : textsOf(doc->page(p)))
            if (text.find_first_of("0123456789") != std::string::npos && text.find(' ') != std::string::npos)
                totals.push_back(text);
    // 70 mm: titles 8, page total and carried forward 6 each, 8 rows of 6 mm; later pages give
    // one row to what was brought forward and hold 7.
    const std::vector<std::string> expected = {"本页小计 36.00", "过次页 36.00",  "承前页 36.00",
                                               "本页小计 84.00", "过次页 120.00", "承前页 120.00",
                                               "本页小计 90.00", "合计 210.00"};
    // Page 1 holds rows 1 to 8 (36). Page 2 holds rows 9 to 15 (84, carried 36 + 84 = 120). Page 3
    // holds rows 16 to 20 (90, report total 210).
    EXPECT_EQ(totals, expected);
}

// A cell that may not grow keeps all of its text: it shrinks (to 60 %) before anything is cut.
// A text far longer than its box paints what the whole text's layout paints: the same size (the
// rest of the text still decides whether it shrinks) and the same first lines, cut where they are.
TEST(LayoutGolden, ATextFarLongerThanItsBoxPaintsAsTheWholeTextLaidOut) {
    auto repeat = [](const std::string& part, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += part;
        return out;
    };
    struct Case {
        const char* label;
        bool wrap;
        std::string text;
        // Each run of the page adds the font size cut to its first three characters of
        // std::to_string, a colon, its text and a newline. For example, 5.94 pt gives "5.9:".
        std::string painted; // "size:text" a run, one a line
    } cases[] = {
        {"wrapped words", true, repeat("ab ", 20000), repeat("5.9:ab" + repeat(" ab", 12) + "\n", 5)},
        {"wrapped, one long word", true, repeat("x", 60000), repeat("5.9:" + repeat("x", 38) + "\n", 5)},
        {"one long line", false, repeat("12,345.60", 5000), "5.4:" + repeat("12,345.60", 4) + "12,34\n"},
        {"blanks do not make a line wide", false, "abc" + repeat(" ", 30000) + "\r\ndef",
         "9.0:abc\n9.0:def\n"},
        {"a long line after a short one", false, "abc\n" + repeat("中", 30000) + "\nxyz",
         "5.4:abc\n5.4:" + repeat("中", 20) + "\n5.4:xyz\n"},
    };
    for (const Case& c : cases) {
        std::string text; // as a JSON string
        // Newline and carriage return are escaped so the text can sit inside the JSON string
        // literal below. No case text contains a quote or backslash, so nothing else needs
        // escaping.
        for (char ch : c.text)
            text += ch == '\n' ? std::string("\\n") : ch == '\r' ? std::string("\\r") : std::string(1, ch);
        Report report;
        load(report, R"({"format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "pageHeader": {"height": 12, "controls": [{"type": "Text", "width": 40, "height": 11, "text": ")" +
                         text + R"(", "wordWrap": )" + (c.wrap ? "true" : "false") + "}]}}");
        auto doc = generate(report);
        const Page page = doc->page(0);
        std::string painted;
        for (const auto& item : page.items)
            if (const auto* t = std::get_if<TextItem>(&item))
                painted += std::to_string(page.fonts.at(t->font).size).substr(0, 3) + ":" + t->text + "\n";
        EXPECT_EQ(painted, c.painted) << c.label;
    }
}

TEST(LayoutGolden, FixedHeightGridCellsShrinkBeforeCutting) {
    Report report;
    load(report, R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "detailGrid": {
    "recordset": {"fields": [{"name": "pack"}]},
    "columns": [{"width": 14, "title": {"text": "包装"}, "content": {"field": "pack", "canGrow": false}}]}
})");
    report.OnFetchRecord = [&] {
        report.DetailGrid()->Recordset().Append();
        report.FieldByDBName("pack")->SetValue("每箱100只/盒");
        report.DetailGrid()->Recordset().Post();
    };
    auto doc = generate(report);
    Page page = doc->page(0);
    std::string shown;
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->text != "包装") {
            shown += t->text;
            // The column's text prints below the 9 pt that unshrunk texts in these tests use. The
            // concatenated runs below equal the whole value, so the cell shrank and nothing was
            // cut.
            EXPECT_LT(page.fonts.at(t->font).size, 9) << t->text;
        }
    EXPECT_EQ(shown, "每箱100只/盒");
}

// What prints cut off is reported when generation starts, and it still prints.
TEST(LayoutGolden, AGridWiderThanThePageOrAControlOffThePageIsReported) {
    Report report;
    std::vector<std::string> logged;
    report.OnWarning = [&](const std::string& w) { logged.push_back(w); };
    // The page header's "billno" spans 85 to 115 mm on 100 mm paper, and the grid's columns total
    // 60 + 40 = 100 mm against a printable width of 90. The "inside" control fits. The two
    // findings are expected in that order.
    load(report, R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "pageHeader": {"height": 8, "controls": [{"type": "Text", "name": "billno", "left": 80, "width": 30, "height": 6, "text": "单号"}]},
  "reportHeader": {"height": 8, "controls": [{"type": "Text", "name": "inside", "width": 90, "height": 6, "text": "抬头"}]},
  "detailGrid": {
    "recordset": {"fields": [{"name": "a"}]},
    "columns": [{"width": 60, "title": {"text": "甲"}, "content": {"field": "a"}},
                {"width": 40, "title": {"text": "乙"}, "content": {"field": "a"}}]}
})");
    auto doc = generate(report);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("control \"billno\" of the page header lies outside the page"),
              std::string::npos)
        << logged[0];
    EXPECT_NE(logged[1].find("the detail grid is 100.0 mm wide and reaches 10.0 mm past the printable width"),
              std::string::npos)
        << logged[1];
    // Warnings() holds the same findings that OnWarning delivered, in the same order.
    EXPECT_EQ(report.Warnings(), logged);
    EXPECT_EQ(countText(doc->page(0), "乙"), 1); // still printed
    EXPECT_EQ(countText(doc->page(0), "单号"), 1);
    // A report that fits says nothing.
    load(report, kCarry);
    logged.clear();
    generate(report);
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(report.Warnings().empty());
}

// A QR code keeps its quiet zone of four modules inside its box, so a scanner finds it next to a
// frame or other ink.
TEST(LayoutGolden, QrCodeKeepsItsQuietZoneInsideItsBox) {
    ReportDefinition def;
    Section& header = def.reportHeader.emplace();
    header.height = 40;
    ControlDef qr;
    qr.type = ControlType::Barcode;
    qr.symbology = Symbology::QR;
    qr.left = 10, qr.top = 5, qr.width = 30, qr.height = 20;
    qr.text = "https://example.com/bill/1001";
    header.controls.push_back(qr);
    Report report;
    report.SetDefinition(def);
    auto doc = generate(report);
    Page page = doc->page(0);
    // The minimums start at the largest Lu and the maximums at zero, so the first rectangle sets
    // all of them. The smallest side of any rectangle is taken as one module.
    Lu x1 = std::numeric_limits<Lu>::max(), y1 = x1, x2 = 0, y2 = 0, module = x1;
    for (const auto& item : page.items)
        if (const auto* r = std::get_if<RectItem>(&item)) {
            x1 = std::min(x1, r->x), y1 = std::min(y1, r->y);
            x2 = std::max(x2, r->x + r->w), y2 = std::max(y2, r->y + r->h);
            module = std::min({module, r->w, r->h});
        }
    ASSERT_GT(x2, x1);
    // Box edges in page units: the page margin plus the control's offset. The right and bottom
    // edges add the 30 mm width and the 20 mm height.
    const Lu left = toLu(def.page.margins.left + 10), top = toLu(def.page.margins.top + 5);
    const Lu quiet = 4 * module - 2; // rounding of module edges
    EXPECT_GE(x1 - left, quiet);
    EXPECT_GE(left + toLu(30) - x2, quiet);
    EXPECT_GE(y1 - top, quiet);
    EXPECT_GE(top + toLu(20) - y2, quiet);
    // The symbol's bounding width and height differ by at most 2 units.
    EXPECT_NEAR(x2 - x1, y2 - y1, 2); // square modules
}

// --- the last page filled with ruled rows, signatures under the table ----------------------------

const char* const kFill = R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "detailGrid": {
    "fillEmptyRows": true, "reportTotals": true, "titleFill": "#E8E8E8",
    "recordset": {"fields": [{"name": "name"}, {"name": "amount", "type": "Float", "format": "#,##0.00"}]},
    "columns": [
      {"width": 50, "title": {"text": "项目"}, "content": {"field": "name"}},
      {"width": 40, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {}}]},
  "reportFooter": {"height": 14, "controls": [
    {"type": "Field", "width": 90, "height": 6, "field": "amount", "aggregate": "Sum", "format": "大写", "border": "All"},
    {"type": "Text", "top": 8, "width": 45, "height": 6, "text": "制单: [#制单人#]"},
    {"type": "Parameter", "left": 45, "top": 8, "width": 45, "height": 6, "parameter": "制单人", "align": "Right"}]},
  "parameters": [{"name": "制单人", "value": "张三"}]
})";

TEST(LayoutGolden, LastPageFilledWithEmptyRulesLeavingRoomForTheFooter) {
    Report report;
    load(report, kFill);
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        // The two records add to 1234.5. The footer's Sum with the "大写" format spells that amount
        // out, and the test expects exactly that text.
        for (double amount : {1200.0, 34.5}) {
            rs.Append();
            report.FieldByDBName("name")->SetValue("服务费");
            report.FieldByDBName("amount")->SetValue(amount);
            rs.Post();
        }
    };
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 1);
    // 70 mm: titles 8, 2 rows 12, report total 6, footer 14: 30 mm left for 5 empty rows.
    EXPECT_EQ(countText(doc->page(0), "壹仟贰佰叁拾肆元伍角整"), 1);
    // The text reference [#制单人#] resolves to the parameter declared in the template.
    EXPECT_EQ(countText(doc->page(0), "制单: 张三"), 1);
    test::expectGolden("fill_empty_rows", test::dumpDocument(*doc));
}

// --- sub-reports whose grids flow across pages ---------------------------------------------------

const char* const kWithSubReports = R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 100, "height": 80, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
  "pageFooter": {"height": 6, "controls": [{"type": "PageNumber", "width": 90, "height": 6, "align": "Right"}]},
  "detailGrid": {
    "recordset": {"fields": [{"name": "goods"}]},
    "columns": [{"width": 90, "title": {"text": "商品"}, "content": {"field": "goods"}}]},
  "reportFooter": {"height": 40, "controls": [
    {"type": "Text", "width": 90, "height": 6, "text": "付款计划"},
    {"type": "SubReport", "name": "SubReport2", "top": 6, "width": 60, "height": 10, "report": {
      "detailGrid": {"reportTotals": true,
        "recordset": {"fields": [{"name": "paydate", "type": "DateTime", "format": "yyyy-MM-dd"}, {"name": "payamt", "type": "Float", "format": "#0.00"}]},
        "columns": [
          {"width": 30, "title": {"text": "日期"}, "content": {"field": "paydate"}},
          {"width": 30, "title": {"text": "金额"}, "content": {"field": "payamt"}, "total": {}}]}}},
    {"type": "Text", "top": 16, "width": 90, "height": 6, "text": "审批记录"},
    {"type": "SubReport", "name": "SubRptApproved", "left": 10, "top": 22, "width": 80, "height": 12, "report": {
      "reportHeader": {"height": 6, "controls": [{"type": "Text", "width": 80, "height": 6, "text": "共[#Count(step)#]步"}]},
      "detailGrid": {
        "recordset": {"fields": [{"name": "step"}, {"name": "approver"}]},
        "columns": [
          {"width": 40, "title": {"text": "步骤"}, "content": {"field": "step"}},
          {"width": 40, "title": {"text": "审批人"}, "content": {"field": "approver"}}]}}},
    {"type": "Text", "top": 34, "width": 90, "height": 6, "text": "以上内容已审核", "align": "Right"},
    {"type": "SubReport", "name": "SubReport3", "top": 40, "width": 90}]}
})";

TEST(LayoutGolden, SubReportGridsFlowAcrossPagesWithTheirOwnTitles) {
    Report report, payments, approvals;
    load(report, kWithSubReports);
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (const char* g : {"螺丝", "螺母", "垫片"}) {
            rs.Append();
            report.FieldByDBName("goods")->SetValue(g);
            rs.Post();
        }
        // Looking up "subreport2" finds the control named "SubReport2", so control names match
        // regardless of case. SetReport makes each sub-report draw on an external Report, whose
        // own callbacks fill the sub-report's data.
        report.ControlByName("subreport2")->AsSubReport()->SetReport(&payments);
        report.ControlByName("SubRptApproved")->AsSubReport()->SetReport(&approvals);
        EXPECT_EQ(report.ControlByName("SubReport4"), nullptr);
        // SubReport3 has no "report" in the template, so the Report it reaches has no detail grid.
        EXPECT_EQ(report.ControlByName("SubReport3")->AsSubReport()->Report()->DetailGrid(), nullptr);
    };
    int paymentFetches = 0;
    // An empty connection string and query are set, so the sub-report's rows come only from the
    // OnFetchRecord below.
    payments.OnInitialize = [&] {
        payments.SetConnectionString("");
        payments.SetQuerySQL("");
    };
    payments.OnFetchRecord = [&] {
        // Counts fetches, which checks that the sub-report's data is read once per generation.
        ++paymentFetches;
        auto& rs = payments.DetailGrid()->Recordset();
        for (int i = 1; i <= 3; ++i) {
            rs.Append();
            // With i from 1 to 3 the month stays a single digit after the "0", giving valid dates
            // for the DateTime field.
            payments.FieldByDBName("paydate")->SetValue("2026-0" + std::to_string(i) + "-15");
            payments.FieldByDBName("payamt")->SetValue(1000.0 * i);
            rs.Post();
        }
    };
    approvals.OnFetchRecord = [&] {
        auto& rs = approvals.DetailGrid()->Recordset();
        for (int i = 1; i <= 14; ++i) {
            rs.Append();
            approvals.FieldByDBName("step")->SetValue("第" + std::to_string(i) + "步");
            approvals.FieldByDBName("approver")->SetValue("审批人" + std::to_string(i));
            rs.Post();
        }
    };
    auto doc = generate(report);
    EXPECT_EQ(paymentFetches, 1);
    ASSERT_EQ(doc->pageCount(), 3);
    // The payments' report total is 1000 + 2000 + 3000 = 6000.
    EXPECT_EQ(countText(doc->page(0), "6000.00"), 1);
    EXPECT_EQ(countText(doc->page(1), "共14步"), 1); // page 1 is full with the payments
    // The approval grid goes on over the next pages, its titles repeated on each.
    EXPECT_EQ(countText(doc->page(1), "审批人"), 1);
    EXPECT_EQ(countText(doc->page(2), "审批人"), 1);
    EXPECT_EQ(countText(doc->page(2), "审批人14"), 1);
    EXPECT_EQ(countText(doc->page(2), "以上内容已审核"), 1);
    test::expectGolden("subreports", test::dumpDocument(*doc));

    // A second generation walks the data again and gives the same pages.
    auto again = generate(report);
    // The second Generate calls the payments' fetch again, and the pages come out identical.
    EXPECT_EQ(paymentFetches, 2);
    EXPECT_EQ(test::dumpDocument(*again), test::dumpDocument(*doc));
}

// --- roll paper ----------------------------------------------------------------------------------

const char* const kRoll = R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 80, "height": 100, "margins": {"left": 3, "top": 3, "right": 3, "bottom": 3}, "continuous": true},
  "reportHeader": {"height": 8, "controls": [{"type": "Text", "width": 74, "height": 8, "text": "收银小票", "align": "Center"}]},
  "detailGrid": {
    "lineWidth": 0, "outerLineWidth": 0, "rowHeight": 5, "titleHeight": 5, "reportTotals": true,
    "recordset": {"fields": [{"name": "goods"}, {"name": "amount", "type": "Float", "format": "#0.00"}]},
    "columns": [
      {"width": 50, "title": {"text": "商品", "align": "Left"}, "content": {"field": "goods"}},
      {"width": 24, "title": {"text": "金额", "align": "Right"}, "content": {"field": "amount"}, "total": {}}]},
  "reportFooter": {"height": 6, "controls": [{"type": "Text", "width": 74, "height": 6, "text": "谢谢惠顾", "align": "Center"}]},
  "pageFooter": {"height": 5, "controls": [{"type": "PrintDate", "width": 74, "height": 5, "format": "yyyy-MM-dd HH:mm", "align": "Center"}]}
})";

TEST(LayoutGolden, RollPaperIsOnePageAsLongAsItsContent) {
    Report report;
    load(report, kRoll);
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 40; ++i) {
            rs.Append();
            report.FieldByDBName("goods")->SetValue("商品" + std::to_string(i));
            report.FieldByDBName("amount")->SetValue(i * 1.5);
            rs.Post();
        }
    };
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 1);
    // 3 + 8 + 5 (titles) + 40 * 5 + 5 (total) + 6 + 5 (page footer) + 3 mm.
    EXPECT_EQ(doc->pageHeight(0), toLu(235));
    // The page footer prints the fixed print date in its "yyyy-MM-dd HH:mm" format.
    EXPECT_EQ(countText(doc->page(0), "2026-01-05 09:30"), 1);
    test::expectGolden("roll_paper", test::dumpDocument(*doc));
}

// A whole PNG of one pixel, and the head of a JPEG up to its scan (what a layout reads of it).
const std::string kTinyPng = *platform::base64DecodeStrict(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");
// The explicit length of 27 keeps the embedded zero bytes; without it, the constructor would stop
// at the first zero byte.
const std::string kJpegHead("\xFF\xD8\xFF\xE0\x00\x04JF"
                            "\xFF\xC0\x00\x0B\x08\x00\x30\x00\x40\x01\x01\x11\x00"
                            "\xFF\xDA\x00\x02\xFF\xD9",
                            27);

// Turns each byte into two uppercase hex digits, high nibble first. For example, byte 0x0B becomes
// "0B".
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// --- every kind of static control ----------------------------------------------------------------

TEST(LayoutGolden, StaticControlsOfEveryKind) {
    ReportDefinition def;
    def.page.paper = PaperSize::A5;
    def.page.orientation = Orientation::Landscape;
    def.parameters.push_back({"打印人", DataType::Text, Variant("李四"), {}});
    Section& header = def.reportHeader.emplace();
    header.height = 60;
    // Returns a reference into header.controls, which stays valid only until the next push_back.
    // Each use sets one member right away, and later settings go through back().
    auto add = [&](ControlType type, double l, double t, double w, double h) -> ControlDef& {
        ControlDef c;
        c.type = type;
        c.left = l, c.top = t, c.width = w, c.height = h;
        header.controls.push_back(c);
        return header.controls.back();
    };
    add(ControlType::Text, 0, 0, 60, 8).text = "框内文字";
    header.controls.back().border = Border{true, true, true, true};
    header.controls.back().fill = 0xFFF0C0;
    header.controls.back().align = HAlign::Center;
    add(ControlType::Text, 0, 10, 20, 12).text = "一段会换行而且需要缩小字号才能放下的文字内容";
    header.controls.back().wordWrap = true;
    add(ControlType::Text, 25, 10, 15, 6).text = "1234567890123"; // too wide: smaller, then cut
    add(ControlType::Parameter, 60, 0, 40, 8).parameter = "打印人";
    add(ControlType::PageNumber, 100, 0, 20, 8).format = "第0页";
    add(ControlType::PageCount, 120, 0, 20, 8);
    add(ControlType::PrintDate, 140, 0, 40, 8).format = "yyyy/MM/dd HH:mm";
    add(ControlType::Line, 0, 25, 180, 0).lineStyle = LineStyle::Dash;
    add(ControlType::Rect, 0, 27, 30, 10).fill = 0xDDDDDD;
    add(ControlType::Image, 35, 27, 10, 10).png = kTinyPng;
    add(ControlType::Barcode, 50, 27, 40, 15).text = "SO-1001";
    add(ControlType::Barcode, 95, 27, 30, 15).text = "690123456789";
    header.controls.back().symbology = Symbology::EAN13;
    add(ControlType::Barcode, 130, 27, 15, 15).text = "https://example.com/bill/1001";
    header.controls.back().symbology = Symbology::QR;
    add(ControlType::Barcode, 150, 27, 30, 15).text = "12ab";
    header.controls.back().symbology = Symbology::EAN13; // not digits: an error text, not a crash
    add(ControlType::Text, 0, 45, 100, 6).text = "未知[#nosuch#]引用与[#打印人#]";

    Report report;
    report.SetDefinition(def);
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 1);
    Page page = doc->page(0);
    int bars = 0;
    for (const auto& item : page.items)
        if (const auto* r = std::get_if<RectItem>(&item); r && r->fill == kBlack) ++bars;
    EXPECT_GT(bars, 60);                            // three symbols' bars and modules
    // Check digit for 690123456789: the odd positions 6+0+2+4+6+8 = 26, the even positions
    // (9+1+3+5+7+9) × 3 = 102, and 128 leaves the check digit (10 − 8) mod 10 = 2.
    EXPECT_EQ(countText(page, "6901234567892"), 1); // EAN-13 with its check digit
    EXPECT_EQ(countText(page, "SO-1001"), 1);
    EXPECT_EQ(countText(page, "第1页"), 1);
    // The unknown reference [#nosuch#] prints nothing and [#打印人#] resolves to the parameter, so
    // the two parts join with nothing between them.
    EXPECT_EQ(countText(page, "未知引用与李四"), 1);
    test::expectGolden("static_controls", dumpPage(page));
}

// --- image bytes ---------------------------------------------------------------------------------

// An image's bytes are held once: copies of the definition share them (and still compare by value),
// and every page that shows the image points at the same bytes, however often it is materialised.
TEST(LayoutImages, PagesShareTheDefinitionsImageBytes) {
    ReportDefinition def;
    Section& header = def.reportHeader.emplace();
    header.height = 20;
    ControlDef image;
    image.type = ControlType::Image;
    image.width = image.height = 10;
    image.png = kTinyPng;
    header.controls.push_back(image);

    const ReportDefinition copy = def;
    // shared() exposes the pointer to the held bytes; copying a definition copies the pointer, not
    // the bytes.
    EXPECT_EQ(copy.reportHeader->controls[0].png.shared(), image.png.shared()) << "a copy shares the bytes";
    ControlDef equalBytes = image;
    // Assigning a string makes a new buffer, so the pointers differ. Equality still compares the
    // bytes, so the two controls compare equal.
    equalBytes.png = image.png.str();
    EXPECT_NE(equalBytes.png.shared(), image.png.shared());
    EXPECT_EQ(equalBytes, image) << "equal bytes compare equal";
    equalBytes.png = std::string("\x89PNG\r\n\x1a\n", 8);
    EXPECT_FALSE(equalBytes == image);

    Report report;
    report.SetDefinition(def);
    auto doc = generate(report);
    // The pointer is taken from the definition the Report holds after SetDefinition; every page's
    // image item is expected to point at this buffer.
    const std::string* bytes = report.Definition().reportHeader->controls[0].png.shared().get();
    ASSERT_NE(bytes, nullptr);
    // page(0) is materialised twice to check that each materialisation points at the same buffer
    // again.
    for (int pass = 0; pass < 2; ++pass) {
        const Page page = doc->page(0);
        const ImageItem* item = nullptr;
        for (const auto& i : page.items)
            if (const auto* im = std::get_if<ImageItem>(&i)) item = im;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->png.get(), bytes) << "materialising a page copies no image bytes";
    }
}

// Image boxes show the record's picture from a field (Base64 or hexadecimal), a parameter's, or
// their own when the field is empty; a picture that cannot be shown says why in its box, and the
// rest of the report prints.
TEST(LayoutImages, PicturesFromFieldsParametersAndTheTemplate) {
    Report report;
    load(report, R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "A5"},
  "parameters": [{"name": "logo"}],
  "reportHeader": {"height": 20, "controls": [
    {"type": "Image", "width": 20, "height": 15, "parameter": "logo"},
    {"type": "Image", "left": 25, "width": 20, "height": 15, "field": "photo", "border": "All"}]},
  "detailGrid": {
    "recordset": {"fields": [{"name": "name"}, {"name": "photo"}]},
    "columns": [{"width": 40, "title": {"text": "品名"}, "content": {"field": "name"}}]},
  "reportFooter": {"height": 20, "controls": [
    {"type": "Image", "width": 40, "height": 15, "field": "photo", "fit": "Stretch"}]}
})");
    // The parameter receives the picture as Base64 text, which the header's first image box
    // decodes.
    report.ParameterByName("logo")->SetValue(platform::base64Encode(kTinyPng));
    const std::string photos[] = {
        "0x" + hexOf(kJpegHead), // first record: the header's photo
        "data:image/png;base64,\n" + platform::base64Encode(kTinyPng),
        "这不是图片", // last record: the footer's photo
    };
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (const auto& photo : photos) {
            rs.Append();
            report.FieldByDBName("name")->SetValue("商品");
            report.FieldByDBName("photo")->SetValue(photo);
            rs.Post();
        }
    };
    auto doc = generate(report);
    ASSERT_EQ(doc->pageCount(), 1);
    const Page page = doc->page(0);
    EXPECT_EQ(countText(page, "图片无效: 图片数据不是"), 1); // and "Base64或十六进制" on its next line
    test::expectGolden("data_pictures", dumpPage(page));
    // Painting the page again decodes nothing again: the same bytes.
    auto pictures = [](const Page& p) {
        std::vector<const std::string*> out;
        for (const auto& item : p.items)
            if (const auto* im = std::get_if<ImageItem>(&item)) out.push_back(im->png.get());
        return out;
    };
    // A freshly materialised page carries the same decoded buffers as the page taken earlier.
    EXPECT_EQ(pictures(doc->page(0)), pictures(page));
}

// What the header of a picture says, and the text forms print data carries pictures in.
TEST(LayoutImages, PictureHeadersAndTextForms) {
    const std::string png = kTinyPng;
    const struct {
        const char* what;
        std::string bytes;
        std::string fault; // empty: shown
    } probes[] = {
        {"png", png, ""},
        {"jpeg", kJpegHead, ""},
        {"png cut short", png.substr(0, png.size() - 12), "图片数据不完整"},
        {"jpeg without a frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), "JPEG文件头损坏"},
        {"gif", "GIF89a\x01\x00\x01\x00", "不是PNG或JPEG图片"},
        {"arithmetic jpeg", std::string(kJpegHead).replace(9, 1, "\xC9"), "不支持的JPEG编码"},
        {"huge", std::string(png).replace(16, 8, std::string("\x00\x00\x27\x10\x00\x00\x27\x10", 8)),
         "图片过大(10000×10000)"},
    };
    for (const auto& p : probes) {
        // A probe has an empty fault and a filled info when the bytes can be shown; otherwise it
        // has a fault text and no info.
        const PictureProbe probe = probePicture(p.bytes);
        EXPECT_EQ(probe.fault, p.fault) << p.what;
        EXPECT_EQ(probe.info.has_value(), p.fault.empty()) << p.what;
    }
    const PictureProbe jpeg = probePicture(kJpegHead);
    ASSERT_TRUE(jpeg.info);
    EXPECT_EQ(jpeg.info->width, 64);
    EXPECT_EQ(jpeg.info->height, 48);
    EXPECT_EQ(jpeg.info->components, 1);
    EXPECT_TRUE(jpeg.info->dctPassThrough);

    // Line breaks inside Base64 are skipped. Hex is read with or without "0x" and with spaces. An
    // odd number of hex digits, text that is neither Base64 nor hex, and a data URI without
    // ";base64" each give a fault.
    const struct {
        std::string text;
        std::string bytes;
        bool fault;
    } texts[] = {
        {"iVBO\r\nRw0K", "\x89PNG\r\n", false},
        {"data:image/jpeg;base64,/9j/", "\xFF\xD8\xFF", false},
        {"89504e47", "\x89PNG", false},
        {"0xFF D8 FF", "\xFF\xD8\xFF", false},
        {"0xFFD8F", "", true},
        {"@@@@", "", true},
        {"data:image/png,abc", "", true},
    };
    for (const auto& t : texts) {
        const PictureText decoded = pictureBytesFromText(t.text);
        EXPECT_EQ(decoded.bytes, t.bytes) << t.text;
        EXPECT_EQ(!decoded.fault.empty(), t.fault) << t.text;
    }
    // (kMaxPictureBytes + 3) / 3 * 4 characters of Base64 already decode to at least
    // kMaxPictureBytes bytes, and 4 more make it larger. As a made-up example, a limit of 3 would
    // give 12 characters and 9 bytes.
    EXPECT_EQ(pictureBytesFromText(std::string((kMaxPictureBytes + 3) / 3 * 4 + 4, 'Q')).fault,
              "图片大于16 MiB");
}

// Outputs keep their caches (decoded images) with the document: one of each kind a document.
TEST(LayoutImages, EachDocumentOwnsItsOutputCaches) {
    // outputCache<T>() gives one T per document. Uses on the first document accumulate to 2, while
    // the second document's counter is still 0.
    struct Counter : OutputCache {
        int uses = 0;
    };
    Report report;
    report.SetDefinition(ReportDefinition{});
    auto first = generate(report), second = generate(report);
    ++first->outputCache<Counter>().uses;
    ++first->outputCache<Counter>().uses;
    EXPECT_EQ(first->outputCache<Counter>().uses, 2);
    EXPECT_EQ(second->outputCache<Counter>().uses, 0);
}

} // namespace
} // namespace vx::report
