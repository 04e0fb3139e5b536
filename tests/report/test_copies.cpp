// Copies with captions (联次): the whole report once per copy, collated, each copy numbering its own
// pages and naming its caption in texts, expressions and the watermark.
#include "golden_support.h"
#include "report/layout/layout_engine_p.h"
#include "report/model/template_file.h"
#include "report/report.h"

#include <gtest/gtest.h>

namespace vx::report {
namespace {

using test::fixedDate;

// Walks the page's items in drawing order and keeps the text of each TextItem, skipping every
// other item kind; shows() and the failure messages below read this list.
std::vector<std::string> textsOf(const Page& page) {
    std::vector<std::string> out;
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t->text);
    return out;
}

// Matches a whole text run exactly, so a caption that is only part of a longer run, such as the
// footer line, does not count.
bool shows(const Page& page, const std::string& text) {
    const auto texts = textsOf(page);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The watermark's text on the page (the one run drawn at an angle); empty when none.
std::string watermarkOf(const Page& page) {
    // Returns the first run drawn at a non-zero angle. A page with no angled run gives the same
    // empty string as a watermark whose caption is empty.
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item); t && t->angle != 0) return t->text;
    return {};
}

// 12 rows of 6 mm on an A6 page: two pages a copy. `cell` is the second column's content.
std::string formJson(const std::string& cell, const std::string& copies) {
    // The header expression gives '无' or '有' followed by the caption's length: "第一联 存根" gives
    // "有6", and no copies gives "无0". `copies` is spliced in after the watermark object, so it
    // must be empty or start with a comma.
    return R"J({"format": "vxprint-report", "version": 1, "title": "出库单",
  "page": {"paper": "Custom", "width": 105, "height": 100},
  "pageHeader": {"height": 8, "controls": [
    {"type": "Text", "width": 60, "height": 6, "text": "[#CopyCaption#]"},
    {"type": "Text", "left": 60, "width": 25, "height": 6, "expression": "if(CopyCaption = '', '无', '有') & len(CopyCaption)"}]},
  "detailGrid": {"recordset": {"fields": [{"name": "itemno", "type": "Integer"}]},
    "columns": [{"width": 20, "title": {"text": "序号"}, "content": {"field": "itemno"}},
                {"width": 40, "title": {"text": "联"}, "content": )J" +
           cell + R"J(}]},
  "pageFooter": {"height": 6, "controls": [
    {"type": "Text", "width": 85, "height": 6, "text": "[#CopyCaption#] 第[#PageNumber#]页 共[#PageCount#]页"}]},
  "watermark": {"text": "[#CopyCaption#]"})J" +
           copies + "}";
}

void feed(Report& report) {
    // Fills the recordset with items 1 to 12 when Generate asks for records. The lambda holds
    // `report` by reference, so the report must outlive any generation.
    report.OnFetchRecord = [&report] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 12; ++i) {
            rs.Append();
            report.FieldByDBName("itemno")->SetValue(i);
            rs.Post();
        }
    };
}

// Begins with a comma because formJson appends it straight after the watermark member.
const std::string kThreeCopies =
    R"(, "copies": [{"caption": "第一联 存根"}, {"caption": "第二联 客户"}, {"caption": "第三联 财务"}])";

TEST(Copies, EachCopyPrintsTheWholeReportWithItsCaptionAndItsOwnPageNumbers) {
    struct Case {
        const char* name;
        std::string cell;    // the grid's second column
        bool sharedLayout;   // the caption moves nothing: the copies are laid out once
        bool cellHasCaption; // the grid cell shows the caption of its copy
    };
    // Where the caption is used decides whether copies can share one layout. Outside the grid it
    // moves nothing; in a cell's text or a cell's colour rule, each copy needs its own layout.
    const Case cases[] = {
        {"caption in texts, expressions and the watermark", R"({"field": "itemno"})", true, false},
        {"caption in a grid cell", R"({"expression": "CopyCaption & '/' & itemno"})", false, true},
        {"caption in a cell's rule",
         R"({"field": "itemno", "rules": [{"condition": "CopyCaption = '第二联 客户'", "color": "#FF0000"}]})",
         false, false},
    };
    const std::string captions[] = {"第一联 存根", "第二联 客户", "第三联 财务"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        ASSERT_TRUE(report.LoadFromText(formJson(c.cell, kThreeCopies))) << report.LastError();
        // Must report a caption-dependent layout exactly for the cases that cannot share one.
        EXPECT_EQ(captionShapesLayout(report.Definition()), !c.sharedLayout);
        feed(report);
        auto doc = report.Generate(std::make_shared<FixedMeasurer>(), fixedDate());
        ASSERT_TRUE(doc->complete());
        // Twelve 6 mm rows on a 100 mm page fill two pages per copy, so three copies give six
        // pages.
        ASSERT_EQ(doc->pageCount(), 6);
        for (int i = 0; i < 6; ++i) {
            const Page page = doc->page(i);
            // i / 2 picks the copy and i % 2 + 1 is the page within it: index 3 is the second
            // copy's page 2.
            const std::string& caption = captions[i / 2];
            const std::string number = std::to_string(i % 2 + 1);
            // The page's own number keeps counting across copies (1 to 6), while the footer
            // restarts at 1 for each copy.
            EXPECT_EQ(page.number, i + 1);
            EXPECT_TRUE(shows(page, caption)) << i;
            EXPECT_TRUE(shows(page, "有6")) << i; // an expression: the caption is 6 characters
            EXPECT_TRUE(shows(page, caption + " 第" + number + "页 共2页")) << i;
            EXPECT_EQ(watermarkOf(page), caption) << i;
            // A copy's first page holds row 1 and its second holds row 12, so only the
            // cell-caption case shows, for example, "第二联 客户/12" on index 3.
            EXPECT_EQ(shows(page, caption + "/" + std::to_string(i % 2 ? 12 : 1)), c.cellHasCaption)
                << i << " " << ::testing::PrintToString(textsOf(page));
            EXPECT_EQ(doc->pageHeight(i), page.height);
        }
        // The designer's preview: the first copy alone.
        LayoutOptions first = fixedDate();
        first.firstCopyOnly = true;
        auto one = report.Generate(std::make_shared<FixedMeasurer>(), first);
        ASSERT_EQ(one->pageCount(), 2);
        // With only the first copy, the footer still counts two pages of that copy.
        EXPECT_TRUE(shows(one->page(1), "第一联 存根 第2页 共2页"));
    }
}

// With no copies the caption is empty: the expression yields "无0", the footer starts with a space
// where the caption would be, and the watermark text is empty.
TEST(Copies, WithoutCopiesTheReportPrintsOnceWithAnEmptyCaption) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(formJson(R"({"field": "itemno"})", ""))) << report.LastError();
    feed(report);
    auto doc = report.Generate(std::make_shared<FixedMeasurer>(), fixedDate());
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_TRUE(shows(doc->page(0), "无0"));
    EXPECT_TRUE(shows(doc->page(1), " 第2页 共2页"));
    EXPECT_EQ(watermarkOf(doc->page(0)), "");
}

// The copies read back in file order. An empty caption survives, and an unknown key such as
// "stamp" is kept in `extra`.
TEST(Copies, CaptionsTravelThroughTheFileInTheirOrder) {
    const std::string text = formJson(R"({"field": "itemno"})",
                                      R"(, "copies": [{"caption": "第一联 存根"}, {"caption": ""},
                                           {"caption": "第三联", "stamp": "kept"}])");
    const ReportDefinition def = readTemplate(text);
    ASSERT_EQ(def.copies.size(), 3u);
    EXPECT_EQ(def.copies[0].caption, "第一联 存根");
    EXPECT_EQ(def.copies[1].caption, "");
    EXPECT_EQ(def.copies[2].extra.size(), 1u);
    const std::string saved = writeTemplate(def);
    // A write and re-read gives an equal definition, and the empty caption is written out
    // explicitly.
    EXPECT_EQ(readTemplate(saved), def);
    EXPECT_NE(saved.find(R"({"caption": ""})"), std::string::npos) << saved;
    // A report without copies writes no "copies" key at all.
    EXPECT_EQ(writeTemplate(readTemplate(formJson(R"({"field": "itemno"})", ""))).find("copies"),
              std::string::npos);
    // "copies" given as an object rather than a list is rejected with TemplateError.
    EXPECT_THROW(readTemplate(formJson(R"({"field": "itemno"})", R"(, "copies": {"caption": "x"})")),
                 TemplateError);
}

// The sample three-part delivery note: three pages a copy, each copy's caption on every page.
TEST(LayoutGolden, DeliveryNoteInThreeCopies) {
    Report report;
    ASSERT_TRUE(
        report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/delivery_note_copies.grf"))
        << report.LastError();
    // Supplies 20 records. The master fields (m_*) repeat on every record, and the two parameters
    // are set inside the same callback.
    report.OnFetchRecord = [&report] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 20; ++i) {
            rs.Append();
            const std::pair<const char*, platform::Variant> values[] = {
                {"itemno", platform::Variant(i)},
                {"goodscode", platform::Variant("GC-" + std::to_string(100 + i))},
                {"goodsname", platform::Variant(i % 2 ? "深沟球轴承" : "六角螺母")},
                {"model", platform::Variant("M" + std::to_string(i) + " 镀锌")},
                {"unitname", platform::Variant("个")},
                {"quantity", platform::Variant(i * 2.0)},
                {"remark", platform::Variant(i == 3 ? "加急" : "")},
                {"m_billcode", platform::Variant("SO-2026-1001")},
                {"m_billdate", platform::Variant("2026-03-16")},
                {"m_clientname", platform::Variant("苏州恒远自动化设备有限公司")},
                {"m_deptname", platform::Variant("华东销售部")},
                {"m_linkman", platform::Variant("陈建国")},
                {"m_phone", platform::Variant("0512-6288 3417")}};
            for (const auto& [name, value] : values)
                report.FieldByDBName(name)->SetValue(value);
            rs.Post();
        }
        report.ParameterByName("编制单位")->SetValue("华东精工机械有限公司");
        report.ParameterByName("打印人")->SetValue("王晓梅");
    };
    auto doc = report.Generate(std::make_shared<FixedMeasurer>(), fixedDate());
    // The page count per copy comes from the sample rather than being fixed. The next assertion
    // catches a total not divisible by three: 7 pages gives perCopy 2, and 3 × 2 ≠ 7.
    const int perCopy = doc->pageCount() / 3;
    ASSERT_EQ(doc->pageCount(), 3 * perCopy);
    ASSERT_GE(perCopy, 2);
    // Index perCopy is the first page of the second copy.
    EXPECT_EQ(watermarkOf(doc->page(perCopy)), "第二联 客户");
    // Index 3 * perCopy - 1 is the third copy's last page. Its footer, exactly as this sample lays
    // it out, numbers it perCopy of perCopy.
    EXPECT_TRUE(shows(doc->page(3 * perCopy - 1), "第三联 财务  第" + std::to_string(perCopy) + "页 共" +
                                                      std::to_string(perCopy) + "页"));
    // Compares the whole document dump with the stored golden named "delivery_note_copies".
    test::expectGolden("delivery_note_copies", test::dumpDocument(*doc));
}

} // namespace
} // namespace vx::report
