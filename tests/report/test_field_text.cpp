// What `[#name#]` references and text-like controls show, over a main report with records and
// parameters and a sub-report inside it: which name wins, how parameters are found through the
// reports around a sub-report, and what an unknown or unclosed reference prints.
#include "report/layout/layout_engine_p.h"

#include <gtest/gtest.h>

namespace vx::report {
namespace {

using platform::Variant;

// Sets up one main report body and one sub-report body for the tests below. The main report has
// three parameters and two fields over two records, and the sub-report has two parameters of its
// own. "Name" is both a field and a parameter of the main report, and "Rate" is a parameter of
// both reports, so the cases can show which one wins.
class FieldText : public ::testing::Test {
  protected:
    void SetUp() override {
        auto main = std::make_shared<ReportDefinition>();
        main->title = "出库单";
        // Rate is 0.5 here and 2.0 in the sub-report. A case in the sub-report expects "2", which
        // shows that the inner report's own parameter is found before the parent's.
        main->parameters = {{"Customer", DataType::Text, Variant("华东仓"), {}},
                            {"Rate", DataType::Float, Variant(0.5), {}},
                            {"Name", DataType::Text, Variant("参数名"), {}}};
        main->detailGrid.emplace();
        main->detailGrid->recordset.fields = {{"Name", "", DataType::Text, "", {}},
                                              {"Amount", "", DataType::Float, "0.00", {}}};
        auto records = std::make_shared<RecordTable>();
        // The records are stored column by column, one vector per field in the order of the
        // recordset's fields: column 0 is Name and column 1 is Amount. Record 0 is 螺丝 / 1234.5 and
        // record 1 is 垫片 / 10.0, and rows must equal the length of each column.
        records->columns = {{Variant("螺丝"), Variant("垫片")}, {Variant(1234.5), Variant(10.0)}};
        records->rows = 2;
        mainData_.def = main;
        mainData_.records = records;

        auto sub = std::make_shared<ReportDefinition>();
        sub->parameters = {{"Note", DataType::Text, Variant("加急"), {}},
                           {"Rate", DataType::Float, Variant(2.0), {}}};
        subData_.def = sub;
        subData_.records = std::make_shared<RecordTable>();

        state_.printDate = {2026, 12, 15, 9, 5, 7};
        // The vector is sized before the loop takes addresses of its elements; resizing it later
        // would leave those pointers dangling.
        state_.bodies.resize(2);
        // Parent -1 gives the main body no enclosing report, while parent 0 points the sub-report
        // at bodies[0]. The sub-report cases rely on this link to reach the main report's
        // parameters and title.
        for (auto [body, data, parent] :
             {std::tuple{&state_.bodies[0], &mainData_, -1}, std::tuple{&state_.bodies[1], &subData_, 0}}) {
            body->data = data;
            body->def = data->def.get();
            body->records = data->records.get();
            body->parent = parent;
        }
    }

    const Body& main() const { return state_.bodies[0]; }
    const Body& sub() const { return state_.bodies[1]; }

    // These are declared before state_ and so are destroyed after it. The bodies hold raw pointers
    // into these definitions and record tables.
    ReportData mainData_, subData_;
    DocumentState state_;
};

TEST_F(FieldText, ReferencesExpandByName) {
    struct Case {
        const char* what;
        bool inSub;
        const char* text;
        int record;
        PageContext page;
        const char* shows;
    };
    // This is page 3 of 7 with the page count known. A context whose third member is false makes
    // PageCount print "?".
    const PageContext page3of7{3, 7, true};
    // Sum(Amount) adds both records, 1234.5 + 10 = 1244.5, and prints it in the field's "0.00"
    // format as 1244.50. Record 1's Amount 10.0 prints as 10.00 for the same reason.
    const Case cases[] = {
        {"text without references", false, "合计 [# 不是引用", 0, page3of7, "合计 [# 不是引用"},
        {"a field of the record, in its format", false, "[#Name#]: [#Amount#]", 1, page3of7, "垫片: 10.00"},
        {"a field wins over a parameter of the same name", false, "[#Name#]", 0, page3of7, "螺丝"},
        {"a parameter, any case", false, "客户 [#customer#]", 0, page3of7, "客户 华东仓"},
        {"an aggregate over all records", false, "共 [#Sum(Amount)#]", 0, page3of7, "共 1244.50"},
        {"an aggregate of an unknown field", false, "[#Sum(Weight)#]", 0, page3of7, ""},
        {"page number and count", false, "第[#PageNumber#]/[#PageCount#]页", 0, page3of7, "第3/7页"},
        {"page count not known yet", false, "[#PageCount#]", 0, PageContext{3, 3, false}, "?"},
        {"print date and time", false, "[#PrintDate#] [#PrintTime#]", 0, page3of7,
         "2026-12-15 2026-12-15 09:05:07"},
        {"title", false, "[#Title#]", 0, page3of7, "出库单"},
        {"unknown name prints nothing", false, "a[#Nope#]b", 0, page3of7, "ab"},
        {"unclosed reference stays as written", false, "a [#Name", 0, page3of7, "a [#Name"},
        {"adjacent references", false, "[#Name#][#Name#]", 0, page3of7, "螺丝螺丝"},
        {"the parent's parameter in a sub-report", true, "[#Note#] [#Customer#]", 0, page3of7, "加急 华东仓"},
        {"the sub-report's own parameter first", true, "[#Rate#]", 0, page3of7, "2"},
        {"the main report's title in a sub-report", true, "[#Title#]", 0, page3of7, "出库单"},
        {"fields of the main report are not the sub-report's", true, "[#Amount#]", 0, page3of7, ""},
        {"a sub-report's parameter is not the parent's", false, "[#Note#]", 0, page3of7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state_.expandText(c.inSub ? sub() : main(), c.text, c.record, c.page), c.shows) << c.what;
}

TEST_F(FieldText, ControlsShowTheirValueInTheirFormat) {
    struct Case {
        const char* what;
        ControlType type;
        const char* name; // field or parameter
        Aggregate aggregate;
        const char* format;
        bool inSub;
        std::optional<std::string> shows;
    };
    // The control's own format overrides the field's: "0.0" turns 1234.5 into 1234.5 instead of
    // 1234.50. Max over 1234.5 and 10 picks 1234.5 and prints it in the field's format. Parameter
    // names match regardless of ASCII case ("RATE", "customer").
    const Case cases[] = {
        {"field in the field's format", ControlType::Field, "Amount", Aggregate::None, "", false, "1234.50"},
        {"field in the control's format", ControlType::Field, "Amount", Aggregate::None, "0.0", false,
         "1234.5"},
        {"unknown field", ControlType::Field, "Weight", Aggregate::None, "", false, ""},
        {"field total", ControlType::Field, "Amount", Aggregate::Max, "", false, "1234.50"},
        {"parameter in the control's format", ControlType::Parameter, "RATE", Aggregate::None, "0.00", false,
         "0.50"},
        {"parameter through the parent", ControlType::Parameter, "customer", Aggregate::None, "", true,
         "华东仓"},
        {"unknown parameter", ControlType::Parameter, "Nope", Aggregate::None, "", false, ""},
        {"a line shows no text", ControlType::Line, "", Aggregate::None, "", false, std::nullopt},
    };
    for (const Case& c : cases) {
        ControlDef control;
        control.type = c.type;
        // Both names are set from the same column of the table, so one row drives either control
        // type. Each control reads only the member that matches its type.
        control.field = c.name;
        control.parameter = c.name;
        control.aggregate = c.aggregate;
        control.format = c.format;
        // The result is optional. A line control yields nullopt (no text at all), while an unknown
        // field or parameter yields an empty string.
        EXPECT_EQ(state_.controlText(c.inSub ? sub() : main(), control, 0, PageContext{}), c.shows) << c.what;
    }
}

} // namespace
} // namespace vx::report
