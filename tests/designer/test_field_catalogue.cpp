// The field catalogue's rules: reading the catalogue rows, the type and format of each report
// field, and what a rebuild leaves of the template.
#include "designer/field_catalogue.h"
#include "net/reply.h"
#include "print/payload.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

using namespace vx;
using designer::ReportFieldKind;
using designer::TplField;
using platform::FieldType;
using test::hex;

namespace {

// The sales order sample in the source tree; the rebuild tests load it fresh each time, so edits
// made in one test never reach another.
const std::string kSample = std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order.grf";

// Builds one catalogue row with each value passed through hex. A null billtype leaves the element
// out, but an empty string still writes an empty billtype element, and the first test relies on
// that difference. The elements come in the order billtype, fieldenname, userdefname, fieldspecs.
std::string row(const std::string& name, const std::string& caption, const std::string& fieldspecs,
                const char* billtype = nullptr) {
    std::string xml = "<row>";
    if (billtype) xml += "<billtype>" + hex(billtype) + "</billtype>";
    return xml + "<fieldenname>" + hex(name) + "</fieldenname><userdefname>" + hex(caption) +
           "</userdefname><fieldspecs>" + hex(fieldspecs) + "</fieldspecs></row>";
}

// Wraps the given rows in an xml_data root, because ReadTplFields is handed that node. A parse
// failure is reported but does not stop the test; the caller then gets whatever rows were read.
std::vector<TplField> read(const std::string& listXml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(("<xml_data>" + listXml + "</xml_data>").c_str()));
    std::vector<TplField> rows;
    designer::ReadTplFields(doc.child("xml_data"), rows);
    return rows;
}

} // namespace

// The expectations show the rule. A row whose billtype is present and not "4" gets "m_" before its
// name and "M" before its caption. So "Qty" with billtype "1" becomes "m_Qty", captioned
// "MQtyCaption". A row with no billtype element, or with billtype "4", keeps its name and caption.
// Fieldspecs passes through unchanged in every case.
TEST(FieldCatalogue, RowsTakeTheHeaderPrefixesUnlessTheyAreDetailRows) {
    const auto rows =
        read("<list>" + row("Qty", "QtyCaption", "t_qty|0", "1") + row("goodsname", "Goods", "varchar|100") +
             row("amount", "Amt", "t_amount|0", "4") + row("billcode", "Code", "varchar|30", "") + "</list>");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].fieldenname, "m_Qty");
    EXPECT_EQ(rows[0].userdefname, "MQtyCaption");
    EXPECT_EQ(rows[0].fieldspecs, "t_qty|0");
    EXPECT_EQ(rows[1].fieldenname, "goodsname"); // no billtype: a detail field
    EXPECT_EQ(rows[1].userdefname, "Goods");
    EXPECT_EQ(rows[2].fieldenname, "amount");
    EXPECT_EQ(rows[3].fieldenname, "m_billcode"); // an empty billtype is not "4"
}

// The third row has no userdefname, and its element texts are written as they stand instead of
// through hex. ReadTplFields throws ReplyError at that row. The two rows already appended stay in
// the vector, and the row after it is never read.
TEST(FieldCatalogue, ARowLackingAnElementStopsTheReadingWithTheRowsBeforeIt) {
    pugi::xml_document doc;
    const std::string xml = "<xml_data><list>" + row("a", "A", "int|4") + row("b", "B", "int|4") +
                            "<row><fieldenname>63</fieldenname><fieldspecs>31</fieldspecs></row>" +
                            row("d", "D", "int|4") + "</list></xml_data>";
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    std::vector<TplField> rows;
    EXPECT_THROW(designer::ReadTplFields(doc.child("xml_data"), rows), ReplyError);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].fieldenname, "b");
    // A root with no list, and an empty list, both give no rows and no exception.
    EXPECT_TRUE(read("").empty());              // no list
    EXPECT_TRUE(read("<list></list>").empty()); // an empty one
}

// Each expected value is a {type code, format} pair. A String is 1 whatever its name, so "amount"
// as text gets no money format. An Integer is 2 unless its whole name is "ispresent" or "closed",
// which gives 5 with the yes/no format. A Boolean is always 5. A Float is 3, with eight decimals
// for the quantity and price names and two for the amount names. "priceamt" fits both Float rules
// and takes the two-decimal one. Dates are 6, with or without the time part.
TEST(FieldCatalogue, ReportFieldTypeAndFormatByDatasetTypeAndName) {
    struct Case {
        FieldType kind;
        const char* name;
        ReportFieldKind expected;
    };
    const Case cases[] = {
        {FieldType::String, "goodsname", {1, ""}},
        {FieldType::String, "amount", {1, ""}},
        {FieldType::Integer, "itemno", {2, ""}},
        {FieldType::Integer, "ispresent", {5, "是:否"}},
        {FieldType::Integer, "closed", {5, "是:否"}},
        {FieldType::Integer, "m_closed", {2, ""}}, // whole-name comparison
        {FieldType::Boolean, "flag", {5, "是:否"}},
        {FieldType::Float, "taxrate", {3, ""}},
        {FieldType::Float, "quantity", {3, "#0.########"}},
        {FieldType::Float, "m_qty", {3, "#0.########"}},
        {FieldType::Float, "unitprice", {3, "#0.########"}},
        {FieldType::Float, "amount", {3, "#0.00"}},
        {FieldType::Float, "taxamount", {3, "#0.00"}},
        {FieldType::Float, "priceamt", {3, "#0.00"}}, // the amount rule wins
        {FieldType::Date, "billdate", {6, "yyyy/MM/dd"}},
        {FieldType::DateTime, "approvetime", {6, "yyyy/MM/dd HH:mm:ss"}},
    };
    // SCOPED_TRACE labels a failure with the case's type and name, since every case goes through
    // the one EXPECT_EQ.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::fieldTypeName(c.kind)) + " " + c.name);
        EXPECT_EQ(designer::ReportFieldKindFor(c.kind, c.name), c.expected);
    }
}

// Only the text before the first bar in fieldspecs picks the type. "t_price|x|y" counts as
// "t_price". No bar, a leading bar, an unlisted name or a different letter case all fall back to
// code 1 with no format. "t_bool" behaves like an integer, so "flag" gets 2. Only "ispresent" and
// "closed" get the yes/no format, just as ReportFieldKindFor does.
TEST(FieldCatalogue, RebuildGivesEachEntryItsFieldFromTheTypeNameBeforeTheBar) {
    struct Case {
        const char* fieldenname;
        const char* caption;
        const char* fieldspecs;
        int typeCode; // 0: no field
        const char* format;
    };
    const Case cases[] = {
        {"m_Qty", "M数量", "t_qty|0", 3, "#0.########"},
        {"amount", "金额", "t_amount|0", 3, "#0.00"},
        {"unitprice", "单价", "t_price|x|y", 3, "#0.########"},
        {"priceamt", "价税", "decimal|18", 3, "#0.00"},
        {"ispresent", "在场", "t_bool|", 5, "是:否"},
        {"closed", "关闭", "t_bool|", 5, "是:否"},
        {"m_closed", "M关闭", "t_bool|", 2, ""},
        {"itemno", "序号", "int|4", 2, ""},
        {"flag", "标记", "t_bool|", 2, ""},
        {"billdate", "日期", "t_date|0", 6, "yyyy/MM/dd"},
        {"approvetime", "时间", "t_datetime|0", 6, "yyyy/MM/dd HH:mm:ss"},
        {"stamp", "时间戳", "timestamp|8", 6, "yyyy/MM/dd HH:mm:ss"},
        {"taxamt", "税额", "t_amount", 1, ""},   // no bar: no type name
        {"rate", "税率", "|t_rate", 1, ""},      // bar first: no type name
        {"memo", "备注", "varchar|200", 1, ""},  // not a listed type name
        {"price2", "单价2", "T_PRICE|0", 1, ""}, // type names are case-sensitive
    };
    // Each TplField is built from the name, caption and fieldspecs, in that order.
    std::vector<TplField> rows;
    for (const Case& c : cases)
        rows.push_back({c.fieldenname, c.caption, c.fieldspecs});

    report::Report report;
    ASSERT_TRUE(report.LoadFromFile(kSample)) << report.LastError();
    designer::RebuildReportFields(report, rows);
    report::Recordset& recordset = report.DetailGrid()->Recordset();
    // The count equals the number of cases, so the rebuild replaces the sample's own fields
    // instead of adding to them.
    ASSERT_EQ(recordset.FieldCount(), static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fieldenname) + " " + c.fieldspecs);
        // Fields are looked up by caption. The database name is the lowercased fieldenname, so
        // "m_Qty" gives "m_qty".
        report::Field* field = report.FieldByName(c.caption);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->DBFieldName(), platform::asciiLower(c.fieldenname));
        EXPECT_EQ(static_cast<int>(field->Type()), c.typeCode);
        EXPECT_EQ(field->DisplayFormat(), c.format);
    }
}

// Before the rebuild the test sets a query, turns off word wrap on cell 1 and growth on cell 2,
// and records the column count. Each of these changes then shows what the rebuild resets and what
// it keeps. Cells are numbered from 1 to Count().
TEST(FieldCatalogue, RebuildSetsTheFiveHeaderParametersAndMakesEveryContentCellWrapAndGrow) {
    report::Report report;
    ASSERT_TRUE(report.LoadFromFile(kSample)) << report.LastError();
    report.SetQuerySQL("select 1");
    auto& cells = report.DetailGrid()->ColumnContent().ContentCells();
    ASSERT_GT(cells.Count(), 2);
    cells.Item(1)->SetWordWrap(false);
    cells.Item(2)->SetCanGrow(false);
    const int columns = report.DetailGrid()->ColumnCount();

    // An empty list still rebuilds: five text parameters in a fixed order, no fields, an empty
    // query, and every content cell set to wrap and grow.
    designer::RebuildReportFields(report, {}); // an empty list
    std::vector<std::string> names;
    for (int i = 0; i < report.ParameterCount(); ++i) {
        names.push_back(report.ParameterAt(i)->Name());
        EXPECT_EQ(report.ParameterAt(i)->Type(), report::DataType::Text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"报表名称", "帐套", "打印人", "打印日期", "编制单位"}));
    EXPECT_EQ(report.DetailGrid()->Recordset().FieldCount(), 0);
    EXPECT_EQ(report.QuerySQL(), "");
    EXPECT_EQ(report.DetailGrid()->ColumnCount(), columns); // the layout stays
    for (int i = 1; i <= cells.Count(); ++i) {
        EXPECT_TRUE(cells.Item(i)->WordWrap()) << i;
        EXPECT_TRUE(cells.Item(i)->CanGrow()) << i;
    }

    // A report with no detail grid still gets its parameters replaced, so "x" is dropped. The
    // rebuild does not fail on the missing grid.
    report::Report noGrid;
    ASSERT_TRUE(
        noGrid.LoadFromText(R"({"format": "vxprint-report", "version": 1, "parameters": [{"name": "x"}]})"))
        << noGrid.LastError();
    ASSERT_EQ(noGrid.DetailGrid(), nullptr);
    designer::RebuildReportFields(noGrid, {{"a", "A", "int|4"}});
    EXPECT_EQ(noGrid.ParameterCount(), 5);
    EXPECT_EQ(noGrid.ParameterByName("x"), nullptr);
}
