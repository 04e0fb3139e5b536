// The print job's report events: what a template receives from the PrintDataSets.
#include "core/data_folder.h"
#include "core/session.h"
#include "print/payload.h"
#include "print/print_data_load.h"
#include "print/report_binding.h"
#include "report/layout/layout.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace vx;
using platform::Variant;

namespace {

// Builds a bill payload as XML. It has header elements, then a field list per table giving each
// field a type and size, then the row lists. The master has one row (billid 7, code SO-7). detail1
// has three goods rows, and the middle one has an empty quantity. detail2 has two payments. The
// approvals list is optional and has three steps.
std::string orderPayload(bool withApprovals = true) {
    std::string xml =
        "<xml_data>" + test::headerElements() +
        test::fieldList("master_field", {{"billid", "t_keyid|0"}, {"billcode", "varchar|30"}}) +
        test::fieldList("detail1_field",
                        {{"billid", "t_keyid|0"}, {"goodsname", "varchar|50"}, {"quantity", "t_qty|0"}}) +
        test::fieldList("detail2_field", {{"billid", "t_keyid|0"}, {"payamt", "t_amount|0"}}) +
        test::rowList("master_data", {{{"billid", "7"}, {"billcode", "SO-7"}}}) +
        test::rowList("detail1_data", {{{"billid", "7"}, {"goodsname", "螺丝"}, {"quantity", "2"}},
                                       {{"billid", "7"}, {"goodsname", "螺母"}, {"quantity", ""}},
                                       {{"billid", "7"}, {"goodsname", "垫片"}, {"quantity", "1.5"}}}) +
        test::rowList("detail2_data",
                      {{{"billid", "7"}, {"payamt", "100"}}, {{"billid", "7"}, {"payamt", "200.5"}}});
    // With withApprovals false, both the approved_field and approved_data lists are left out of
    // the payload.
    if (withApprovals)
        xml += test::fieldList("approved_field", {{"stepname", "varchar|20"}, {"approver", "varchar|20"}}) +
               test::rowList("approved_data", {{{"stepname", "提交"}, {"approver", "甲"}},
                                               {{"stepname", "审核"}, {"approver", "乙"}},
                                               {{"stepname", "批准"}, {"approver", "丙"}}});
    return xml + "</xml_data>";
}

// Builds one SubReport control, 60 by 10, whose detail grid shows a single 30-wide column bound to
// field "a". The fields passed in must therefore name one field "a".
std::string subReport(const std::string& name, const std::string& fields) {
    return R"({"type": "SubReport", "name": ")" + name + R"(", "width": 60, "height": 10, "report": {
      "detailGrid": {"recordset": {"fields": [)" +
           fields + R"(]}, "columns": [{"width": 30, "content": {"field": "a"}}]}}})";
}

// Builds the template's JSON. The footer always holds SubReport2 (payamt as Float) and SubReport3,
// whose field x no payload list carries. SubRptApproved is optional.
std::string orderTemplate(bool withApprovedControl = true, bool withGrid = true) {
    std::string controls =
        subReport("SubReport2", R"({"name": "a", "dbField": "payamt", "type": "Float"})") + ", " +
        R"({"type": "SubReport", "name": "SubReport3", "width": 60, "height": 10, "report": {
                              "detailGrid": {"recordset": {"fields": [{"name": "a", "dbField": "x"}]},
                                             "columns": [{"width": 30, "content": {"field": "a"}}]}}})";
    if (withApprovedControl)
        controls +=
            ", " + subReport("SubRptApproved",
                             R"({"name": "a", "dbField": "stepname"}, {"name": "b", "dbField": "approver"})");
    // The grid has five fields, whose order gives the indices used in the first test. code reads
    // m_billcode, and that test expects the master's SO-7 there on every record. other reads
    // nosuch, which the data lacks. "goods again" binds goodsname a second time.
    std::string grid = R"("detailGrid": {
        "recordset": {"fields": [{"name": "goods", "dbField": "goodsname"}, {"name": "qty", "dbField": "quantity", "type": "Float"},
                                 {"name": "code", "dbField": "m_billcode"}, {"name": "other", "dbField": "nosuch"},
                                 {"name": "goods again", "dbField": "goodsname"}]},
        "columns": [{"width": 40, "content": {"field": "goods"}}, {"width": 40, "content": {"field": "code"}}]},)";
    // The grid text ends in its own comma, so an empty string in its place leaves the JSON valid
    // and only drops the detailGrid.
    return R"({"format": "vxprint-report", "version": 1,
      "parameters": [{"name": "打印人"}, {"name": "编制单位"}, {"name": "报表名称"}, {"name": "帐套"}],)" +
           (withGrid ? grid : std::string()) + R"("reportFooter": {"height": 40, "controls": [)" + controls +
           "]}}";
}

class ReportBindingTest : public ::testing::Test {
  protected:
    // Points the data folders at the temp dir, so each test's log lands in dir as vxprint.log.
    void SetUp() override { SetDataPaths(DataPathsIn(dir.path())); }

    // Call before generate. It parses the payload into data, then writes the template to order.grf
    // in dir and makes that the binding's template path. Each call overwrites the previous file.
    void load(const std::string& payload, const std::string& templateJson) {
        print::ReadPrintPayload((payload), data, session);
        binding.m_asTplFile = dir.file("order.grf");
        test::writeFile(binding.m_asTplFile, templateJson);
    }
    // Generation is where the template is read, so a bad template only throws here.
    void generate() { binding.GridppReport.Generate(std::make_shared<report::FixedMeasurer>()); }
    // Dereferences the detail grid, so it must not be called for a report that has none (see
    // SubRptApproved without its control).
    static int records(report::Report& r) { return r.DetailGrid()->Recordset().RecordCount(); }

    test::TempDir dir;
    test::ScopedScriptedInteraction ui;
    // A default Session except for mode id 2012.
    Session session = [] {
        Session s;
        s.m_asModeID = "2012";
        return s;
    }();
    print::PrintData data;
    // Declared after data and session, so both are already constructed when the binding takes
    // them.
    print::ReportBinding binding{data, session};
};

} // namespace

TEST_F(ReportBindingTest, DetailRowsHeaderValuesParametersAndSubReports) {
    load(orderPayload(), orderTemplate());
    generate();
    report::Report& main = binding.GridppReport;
    EXPECT_EQ(main.Title(), "销售订单");
    auto& rs = main.DetailGrid()->Recordset();
    ASSERT_EQ(rs.RecordCount(), 3);
    // Indices follow the field order in orderTemplate's grid.
    const int goods = 0, qty = 1, code = 2, other = 3, goodsAgain = 4;
    EXPECT_EQ(rs.value(0, goods), Variant("螺丝"));
    EXPECT_EQ(rs.value(0, goodsAgain), Variant("螺丝")) << "every field of a database name is filled";
    EXPECT_EQ(rs.value(2, qty), Variant(1.5));
    EXPECT_TRUE(rs.value(1, qty).isNull()); // an empty number stays null
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rs.value(row, code), Variant("SO-7")) << row; // the header value on every record
        EXPECT_TRUE(rs.value(row, other).isNull()) << row;
    }
    EXPECT_EQ(main.ParameterByName("打印人")->Value(), Variant("张三"));
    EXPECT_EQ(main.ParameterByName("编制单位")->Value(), Variant("示例公司"));
    EXPECT_EQ(main.ParameterByName("报表名称")->Value(), Variant("")); // set, empty off line "10"
    EXPECT_TRUE(main.ParameterByName("帐套")->Value().isNull());       // not one of the five

    // SubReport2's field a reads payamt as Float, so the second payment compares as the number
    // 200.5.
    ASSERT_EQ(records(binding.SubReport2), 2);
    EXPECT_EQ(binding.SubReport2.DetailGrid()->Recordset().value(1, 0), Variant(200.5));
    EXPECT_EQ(records(binding.SubReport3), 0); // no detail3 list: the sub-report prints empty
    auto& approvals = binding.SubRptApproved.DetailGrid()->Recordset();
    ASSERT_EQ(approvals.RecordCount(), 3);
    EXPECT_EQ(approvals.value(0, 0), Variant("提交"));
    EXPECT_EQ(approvals.value(2, 1), Variant("丙"));

    const std::string log = test::readFile(dir.file("vxprint.log"));
    for (const char* line :
         {"[打印] 打印初始化....... ", "[打印] 设置打印明细数据....... ", "[打印] 设置打印参数集合....... ",
          "[打印] 设置子报表[SubReport2]打印数据....... ",
          "[打印] 设置子报表[SubRptApproved]打印数据....... "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The field the data lacks prints empty, and one line says so.
    const std::string missing = "[打印] The print data has no value for the template's fields: nosuch\r\n";
    EXPECT_NE(log.find(missing), std::string::npos) << log;

    generate(); // a second generation walks the rows again
    EXPECT_EQ(records(main), 3);
    EXPECT_EQ(records(binding.SubReport2), 2);
}

// Dropping the approval control must not stop SubReport2 from being filled. The log then never
// mentions SubRptApproved.
TEST_F(ReportBindingTest, TemplateWithoutApprovalControlStillAttachesTheOthers) {
    load(orderPayload(), orderTemplate(false));
    generate();
    EXPECT_EQ(records(binding.SubReport2), 2);
    EXPECT_EQ(test::readFile(dir.file("vxprint.log")).find("SubRptApproved"), std::string::npos);
}

// The approval rows are still read into data, three of them, but with no control the sub-report
// has no grid to fill.
TEST_F(ReportBindingTest, RowsWithoutAControlAreFetchedButNotPrinted) {
    load(orderPayload(), orderTemplate(false));
    generate();
    EXPECT_EQ(data.ApprovedSet.recordCount(), 3);
    EXPECT_EQ(binding.SubRptApproved.DetailGrid(), nullptr);
}

// The grid is left out of the template, so the rows have nowhere to go.
TEST_F(ReportBindingTest, TemplateWithoutDetailGridFailsClearly) {
    load(orderPayload(), orderTemplate(true, false));
    try {
        generate();
        FAIL() << "no error";
    } catch (const report::ReportError& e) {
        EXPECT_STREQ(e.what(),
                     "The print template has no detail grid, so the document's rows cannot be printed.");
    }
}

// A template this program cannot read: print mode says so in one sentence; a fault inside one of
// its own templates keeps the kit's reason. Both reasons go to the log.
TEST_F(ReportBindingTest, ATemplateOfAnotherProgramIsNamedAsSuch) {
    // Each message is checked only as the start of the error text. The third case's message
    // includes the template's path in the temp dir.
    const struct {
        const char* label;
        std::string text;
        std::string message; // the start of what the print fails with
    } cases[] = {
        {"another program's file", "<?xml version=\"1.0\"?><Report/>",
         "The print template is not one of this program's templates (it was made with another program, "
         "or the file is damaged); make one in design mode with 新增."},
        {"a JSON file of another format", R"({"format": "x", "version": 1})",
         "The print template is not one of this program's templates"},
        {"a fault in one of ours", R"({"format": "vxprint-report", "version": 1, "title": 5})",
         "template file " + dir.file("order.grf") + ": template error at template.title"},
    };
    // Every case reloads, so order.grf holds that case's text when generate reads it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        load(orderPayload(), c.text);
        try {
            generate();
            ADD_FAILURE() << "printed";
        } catch (const report::ReportError& e) {
            // rfind from position 0 only matches at the start, so this is a prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    const std::string log = test::readFile(dataPaths().logFile);
    EXPECT_NE(log.find("Cannot load the print template: template file " + dir.file("order.grf") +
                       ": not a valid template file (line 1"),
              std::string::npos)
        << log;
}

// Only the header and a detail1 field list are sent, with no rows and no master or detail2 lists.
// The grid comes out empty, yet the parameters are still set.
TEST_F(ReportBindingTest, NoRowsGiveAnEmptyGridWithParameters) {
    load("<xml_data>" + test::headerElements() +
             test::fieldList("detail1_field", {{"goodsname", "varchar|50"}}) + "</xml_data>",
         orderTemplate());
    generate();
    EXPECT_EQ(records(binding.GridppReport), 0);
    EXPECT_EQ(binding.GridppReport.ParameterByName("打印人")->Value(), Variant("张三"));
}
