// The report object's operations as the print job and the designer call them.
#include "report/report.h"

#include <gtest/gtest.h>

namespace vx::report {
namespace {

using platform::Variant;

// Two parameters, the second an Integer; a report footer holding SubReport2; and a recordset whose
// field 金额 has dbField amount as Float, while remark has neither a database name nor a type.
const char* const kTemplate = R"({
  "format": "vxprint-report", "version": 1,
  "parameters": [{"name": "打印人"}, {"name": "数量", "type": "Integer"}],
  "reportFooter": {"height": 10, "controls": [{"type": "SubReport", "name": "SubReport2", "width": 50, "height": 10}]},
  "detailGrid": {
    "recordset": {"fields": [{"name": "金额", "dbField": "amount", "type": "Float"}, {"name": "remark"}]},
    "columns": [{"content": {"field": "金额"}}, {"content": {"field": "remark"}}]}
})";

TEST(ReportObject, RecordsFieldsAndValuesAsTheFetchEventFeedsThem) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(kTemplate));
    report.SetTitle("销售订单");
    report.SetConnectionString("");
    report.SetQuerySQL("");
    EXPECT_EQ(report.Title(), "销售订单");

    // "AMOUNT" finds the field whose dbField is "amount", so FieldByDBName ignores case.
    Field* amount = report.FieldByDBName("AMOUNT");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Name(), "金额");
    EXPECT_EQ(report.FieldByDBName("金额"), nullptr); // the name is not the database name
    EXPECT_EQ(report.FieldByName("金额"), amount);
    // Setting a value before any Append throws ReportError.
    EXPECT_THROW(amount->SetValue(1.0), ReportError); // no record yet

    auto& rs = report.DetailGrid()->Recordset();
    // Generate runs this handler; each Append, SetValue and Post writes one record.
    report.OnFetchRecord = [&] {
        rs.Append();
        amount->SetValue(Variant()); // a null stays null
        // remark declares no dbField, yet FieldByDBName finds it by its name.
        report.FieldByDBName("remark")->SetValue(7);
        rs.Post();
        rs.Append();
        amount->SetValue("12.5"); // text into a float field reads as a number
        rs.Post();
    };
    report.Generate(std::make_shared<FixedMeasurer>());
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(rs.value(0, 0).isNull());
    EXPECT_EQ(rs.value(0, 1), Variant(7));
    EXPECT_EQ(rs.value(1, 0), Variant(12.5));
    // After generation the field's Value reads the last record's value.
    EXPECT_EQ(amount->Value(), Variant(12.5));

    // Each generation starts from an empty recordset.
    report.Generate(std::make_shared<FixedMeasurer>());
    // Appending onto the earlier records would give 4.
    EXPECT_EQ(rs.RecordCount(), 2);
}

TEST(ReportObject, ParametersByNameAndTheDesignersCatalogueOperations) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(kTemplate));
    ASSERT_NE(report.ParameterByName("打印人"), nullptr);
    EXPECT_EQ(report.ParameterByName("账套编号"), nullptr);
    // The Integer parameter turns the text "3" into the integer 3.
    report.ParameterByName("数量")->SetValue("3");
    EXPECT_EQ(report.ParameterByName("数量")->Value(), Variant(3));

    report.RemoveAllParameters();
    EXPECT_EQ(report.ParameterCount(), 0);
    // AddParameter with code 1 gives Text parameters, listed zero-based in the order added; code 4
    // throws invalid_argument.
    for (const char* name : {"报表名称", "帐套", "打印人", "打印日期", "编制单位"})
        report.AddParameter(name, 1);
    EXPECT_EQ(report.ParameterAt(1)->Name(), "帐套");
    EXPECT_EQ(report.ParameterAt(4)->Type(), DataType::Text);
    EXPECT_THROW(report.AddParameter("x", 4), std::invalid_argument);

    auto& rs = report.DetailGrid()->Recordset();
    rs.SetQuerySQL("");
    rs.RemoveAllFields();
    EXPECT_EQ(rs.FieldCount(), 0);
    // AddField returns the new field, so its database name and display format can be set on it
    // directly.
    Field* qty = rs.AddField("M数量", 3);
    qty->SetDBFieldName("m_qty");
    qty->SetDisplayFormat("#0.########");
    rs.AddField("是否关闭", 5)->SetDisplayFormat("是:否");
    // Code 5 gives a Boolean field, as checked below; code 7 throws invalid_argument.
    EXPECT_THROW(rs.AddField("x", 7), std::invalid_argument);
    EXPECT_EQ(report.FieldByDBName("M_QTY"), qty);
    // This field has no database name and is found by its name.
    EXPECT_EQ(report.FieldByDBName("是否关闭")->Type(), DataType::Boolean);

    // Count is 2, yet Item(0) and Item(3) are null while Item(1) and Item(2) exist: cells are
    // numbered from 1, and indices outside 1..Count give null.
    auto& cells = report.DetailGrid()->ColumnContent().ContentCells();
    ASSERT_EQ(cells.Count(), 2);
    EXPECT_EQ(cells.Item(0), nullptr);
    EXPECT_EQ(cells.Item(3), nullptr);
    cells.Item(2)->SetWordWrap(true);
    cells.Item(2)->SetCanGrow(true);
    EXPECT_EQ(cells.Item(1)->FieldName(), "金额");

    // What the designer changed is what gets saved.
    Report copy;
    // Saving and reloading gives an equal definition, so every change made above is written out.
    ASSERT_TRUE(copy.LoadFromText(report.SaveToText()));
    EXPECT_EQ(copy.Definition(), report.Definition());
    EXPECT_EQ(copy.FieldByDBName("m_qty")->DisplayFormat(), "#0.########");
}

TEST(ReportObject, SubReportsAreFedByTheAttachedReportsEvents) {
    Report report, component;
    ASSERT_TRUE(report.LoadFromText(kTemplate));
    EXPECT_EQ(report.ControlByName("nosuch"), nullptr);
    // ControlByName also ignores case.
    Control* control = report.ControlByName("SUBREPORT2");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Type(), ControlType::SubReport);
    SubReport* sub = control->AsSubReport();
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(sub->Report(), &component);
    // A report cannot be attached as its own sub-report; SetReport throws ReportError.
    EXPECT_THROW(sub->SetReport(&report), ReportError);

    int initialised = 0, fetched = 0;
    component.OnInitialize = [&] { ++initialised; };
    component.OnFetchRecord = [&] { ++fetched; };
    // The component is attached during the main report's fetch, and its Initialize and FetchRecord
    // still run once each in the same generation.
    report.OnFetchRecord = [&] { report.ControlByName("SubReport2")->AsSubReport()->SetReport(&component); };
    report.Generate(std::make_shared<FixedMeasurer>());
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(sub->Report(), &component);

    // Without the control the component is never asked.
    Report plain;
    // This template has no controls and no detail grid, so the lookup returns null and the guard
    // skips the attach.
    ASSERT_TRUE(plain.LoadFromText(R"({"format": "vxprint-report", "version": 1})"));
    plain.OnFetchRecord = [&] {
        if (Control* c = plain.ControlByName("SubReport2")) c->AsSubReport()->SetReport(&component);
    };
    plain.Generate(std::make_shared<FixedMeasurer>());
    EXPECT_EQ(fetched, 1);
    // Without a detail grid both accessors return null instead of throwing.
    EXPECT_EQ(plain.DetailGrid(), nullptr);
    EXPECT_EQ(plain.FieldByDBName("x"), nullptr);
}

// An exception from a handler leaves Generate with its own type and message.
TEST(ReportObject, AFailingHandlerEndsTheGenerationWithItsOwnMessage) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(kTemplate));
    report.OnFetchRecord = [] { throw std::runtime_error("数据集未打开"); };
    try {
        report.Generate(std::make_shared<FixedMeasurer>());
        // Reached only if Generate returns normally.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "数据集未打开");
    }
}

// OnInitialize runs before any fetch, so a template loaded in it already drives this generation's
// fields.
TEST(ReportObject, TheInitialiseEventMayLoadTheTemplate) {
    Report report;
    report.OnInitialize = [&] { ASSERT_TRUE(report.LoadFromText(kTemplate)); };
    report.OnFetchRecord = [&] {
        ASSERT_NE(report.DetailGrid(), nullptr);
        report.DetailGrid()->Recordset().Append();
        report.FieldByDBName("remark")->SetValue("x");
        report.DetailGrid()->Recordset().Post();
    };
    auto doc = report.Generate(std::make_shared<FixedMeasurer>());
    // The one posted record lays out on a single page, and Records() holds that one row.
    EXPECT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(report.Records().rows, 1);
}

} // namespace
} // namespace vx::report
