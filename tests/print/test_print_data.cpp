/*
 * Tests PrintData's building blocks one at a time. CreatePrintFields turns a field list into a
 * dataset's definitions, and FillPrintData stores a list's rows by column name. MergePrintData
 * appends detail rows to a target or updates its rows by key, and ComputeShouldAmounts fills each
 * listed bill's should amounts from its detail rows. Datasets are built directly with define and
 * addRow rather than from a service reply. Each failure case checks the message shown, the
 * terminate request, and what the sets still hold afterwards.
 */
#include "print/payload.h"
#include "print/print_data_fixture.h"
#include "print/print_data.h"
#include "print/print_fields.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::print;
using platform::DataSet;
using platform::FieldType;
using platform::Variant;
using test::column;
using test::hex;

namespace {

using CreateFieldsTest = test::PrintDataTest;
using FillTest = test::PrintDataTest;
using MergeTest = test::PrintDataTest;
using ShouldAmountsTest = test::PrintDataTest;

// Closes the dataset and clears its definitions before defining it again, so that one dataset can
// be reused across cases. createDataSet leaves it open and empty.
void define(DataSet& ds, std::initializer_list<std::pair<const char*, FieldType>> fields) {
    ds.close();
    ds.clearFieldDefs();
    for (const auto& [name, type] : fields)
        ds.addFieldDef(name, type);
    ds.createDataSet();
}

// Values go to fields by position. A null Variant leaves its field unset, so addRow(ds, {11, {}})
// stores 11 and a null.
void addRow(DataSet& ds, std::initializer_list<Variant> values) {
    ds.append();
    int i = 0;
    for (const Variant& v : values) {
        if (!v.isNull()) ds.field(i).setValue(v);
        ++i;
    }
    ds.post();
}

} // namespace

// Header fields get the "m_" prefix. "t_keyid|0" becomes Integer and "decimal|2" becomes Float of
// size 0. "no bar", with no "|", comes out as a 40-character string, the size of the field before
// it. m_asCurField keeps the last field's payload name.
TEST_F(CreateFieldsTest, DefinesTypesSizesAndNames) {
    test::InsideRoot list(test::fieldList("master_field", {{"billid", "t_keyid|0"},
                                                           {"amount", "decimal|2"},
                                                           {"clientname", "varchar|40"},
                                                           {"linkman", "no bar"},
                                                           {"billdate", "t_date|0"}}));
    data.CreatePrintFields(list, PrintList::Master);
    EXPECT_TRUE(errors().empty());
    const DataSet& ds = data.MasterSet;
    ASSERT_TRUE(ds.active());
    ASSERT_EQ(ds.fieldCount(), 5);
    const struct {
        const char* name;
        FieldType type;
        int size;
    } expected[] = {{"m_billid", FieldType::Integer, 0},
                    {"m_amount", FieldType::Float, 0},
                    {"m_clientname", FieldType::String, 40},
                    {"m_linkman", FieldType::String, 40},
                    {"m_billdate", FieldType::Date, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ds.field(i).name(), expected[i].name);
        EXPECT_EQ(ds.field(i).type(), expected[i].type) << expected[i].name;
        EXPECT_EQ(ds.field(i).size(), expected[i].size) << expected[i].name;
    }
    EXPECT_EQ(data.m_asCurField, "billdate");

    // A first field without "|" is text of size 0; other lists keep the payload names.
    test::InsideRoot detail(test::fieldList("detail1_field", {{"memo", ""}, {"qty", "t_qty|0"}}));
    data.CreatePrintFields(detail, PrintList::Detail1);
    ASSERT_EQ(data.Detail1Set.fieldCount(), 2);
    EXPECT_EQ(data.Detail1Set.field(0).name(), "memo");
    EXPECT_EQ(data.Detail1Set.field(0).type(), FieldType::String);
    EXPECT_EQ(data.Detail1Set.field(0).size(), 0);
    EXPECT_FALSE(TerminateRequested());
}

// Each list reports the size "x" under its own heading, followed by the field name, CRLF and the
// conversion message. The set stays closed and the job is asked to stop.
TEST_F(CreateFieldsTest, FailureMessagesOfEachList) {
    const struct {
        PrintList list;
        const char* heading;
    } cases[] = {
        {PrintList::Master, "Failed to create master field. The error field is："},
        {PrintList::Detail1, "Failed to create detail field. The error field is："},
        {PrintList::Detail2, "Failed to create detail2 field. The error field is："},
        {PrintList::Detail3, "Failed to create detail3 field. The error field is："},
        {PrintList::Approved, "Error creating approval process field. The field is："},
    };
    for (const auto& c : cases) {
        ui->clear();
        ClearTerminateRequest();
        test::InsideRoot list(test::fieldList("x", {{"billid", "t_keyid|0"}, {"amount", "decimal|x"}}));
        data.CreatePrintFields(list, c.list);
        ASSERT_EQ(errors().size(), 1u) << c.heading;
        EXPECT_EQ(errors()[0], std::string(c.heading) + "amount\r\n'x' is not a valid integer value");
        EXPECT_FALSE(data.dataSetFor(c.list).active()) << c.heading;
        EXPECT_TRUE(TerminateRequested()) << c.heading;
    }
}

// Names that differ only in case collide, and the second name is the one reported. The field
// entries are hex-coded, so the single digit "3" cannot be decoded. A negative size is refused as
// well.
TEST_F(CreateFieldsTest, RepeatedAndUndecodableNamesFail) {
    const struct {
        const char* label;
        std::string xml;
        const char* field;
    } cases[] = {
        {"names differing in case", test::fieldList("l", {{"Name", "varchar|10"}, {"name", "varchar|10"}}),
         "name"},
        {"same name twice", test::fieldList("l", {{"a", "int|0"}, {"a", "int|0"}}), "a"},
        {"odd hex digits", "<l><a>3</a></l>", "a"},
        {"negative size", test::fieldList("l", {{"a", "varchar|-1"}}), "a"},
    };
    for (const auto& c : cases) {
        ui->clear();
        // ui is cleared so that each case's check sees only its own message.
        data.CreatePrintFields(test::InsideRoot(c.xml), PrintList::Detail2);
        ASSERT_EQ(errors().size(), 1u) << c.label;
        EXPECT_EQ(errors()[0].rfind(std::string("Failed to create detail2 field. The error field is：") +
                                        c.field + "\r\n",
                                    0),
                  0u)
            << c.label << ": " << errors()[0];
        EXPECT_FALSE(data.Detail2Set.active()) << c.label;
    }
}

// Columns are matched to fields regardless of case. Unknown columns are ignored, and a missing
// column leaves a null. An empty row still adds a row of nulls. "1.5E3" gives 1500. With qty given
// three times, the value stored is 4, from the last one. m_asCurField ends as "d_" plus the last
// column name read, in its original case.
TEST_F(FillTest, StoresRowsByColumnName) {
    define(data.Detail1Set, {{"billid", FieldType::Integer},
                             {"goodsname", FieldType::String},
                             {"qty", FieldType::Float},
                             {"deliverydate", FieldType::Date}});
    const std::string xml = test::rowList(
        "detail1_data",
        {
            {{"billid", "1001"}, {"goodsname", "螺丝"}, {"qty", "1.5E3"}, {"deliverydate", "2024-5-6"}},
            {{"GOODSNAME", "upper-case column"}, {"unknown", "ignored"}, {"billid", "1001"}}, // qty missing
            {},                                                                               // an empty row
            {{"qty", "2"}, {"qty", "3"}, {"QTY", "4"}}, // repeated: the first of the same name
        });
    data.FillPrintData(test::InsideRoot(xml), data.Detail1Set, "Detail", false);
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(data.Detail1Set.recordCount(), 4);
    EXPECT_EQ(column(data.Detail1Set, "billid"), (std::vector<Variant>{1001, 1001, {}, {}}));
    EXPECT_EQ(column(data.Detail1Set, "goodsname"),
              (std::vector<Variant>{"螺丝", "upper-case column", {}, {}}));
    EXPECT_EQ(column(data.Detail1Set, "qty"), (std::vector<Variant>{1500.0, {}, {}, 4.0}));
    EXPECT_EQ(data.Detail1Set.valueAt(0, 3), Variant(platform::Date{platform::daysFromCivil(2024, 5, 6)}));
    EXPECT_EQ(data.m_asCurField, "d_QTY");

    // Header rows find their "m_" fields.
    define(data.MasterSet, {{"m_billid", FieldType::Integer}});
    data.FillPrintData(test::InsideRoot(test::rowList("master_data", {{{"billid", "7"}}})), data.MasterSet,
                       "Master", true);
    EXPECT_EQ(column(data.MasterSet, "m_billid"), (std::vector<Variant>{7}));
    EXPECT_EQ(data.m_asCurField, "m_billid");

    // A closed dataset takes nothing.
    DataSet closed;
    data.FillPrintData(test::InsideRoot(xml), closed, "Detail2", false);
    EXPECT_TRUE(errors().empty());
}

// Row values are hex-coded. The second row's bad qty fails: the first row is kept, the half-filled
// row is dropped, and the third is never read. The log shows the failing column's raw text. State
// Browse means no pending edit is left behind.
TEST_F(FillTest, FailureLogsShowsAndKeepsTheRowsBefore) {
    define(data.Detail1Set, {{"billid", FieldType::Integer}, {"qty", FieldType::Float}});
    const struct {
        const char* label;
        std::string badColumn; // the raw XML of the failing column
        std::string message;
        std::string logged;
    } cases[] = {
        {"not a number", "<qty>" + hex("abc") + "</qty>",
         "[Detail]Error generating print data. Error field：qty\r\n'abc' is not a valid floating point value",
         "[Detail设值] qty=616263"},
        {"odd hex digits", "<qty>313</qty>",
         "[Detail]Error generating print data. Error field：qty\r\nThe hexadecimal string length must be an "
         "even "
         "number",
         "[Detail设值] qty=313"},
    };
    for (const auto& c : cases) {
        ui->clear();
        ClearTerminateRequest();
        // Redefined for each case so that every case starts from an empty set.
        define(data.Detail1Set, {{"billid", FieldType::Integer}, {"qty", FieldType::Float}});
        const std::string xml = "<detail1_data><row><billid>" + hex("1") + "</billid><qty>" + hex("2") +
                                "</qty></row><row><billid>" + hex("2") + "</billid>" + c.badColumn +
                                "</row><row><billid>" + hex("3") + "</billid></row></detail1_data>";
        data.FillPrintData(test::InsideRoot(xml), data.Detail1Set, "Detail", false);
        ASSERT_EQ(errors().size(), 1u) << c.label;
        EXPECT_EQ(errors()[0], c.message) << c.label;
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.label << "\n" << log();
        EXPECT_EQ(data.m_asCurField, "d_qty") << c.label;
        EXPECT_TRUE(TerminateRequested()) << c.label;
        // The row before stays; the half-filled row and the rows after are not stored.
        EXPECT_EQ(column(data.Detail1Set, "billid"), (std::vector<Variant>{1})) << c.label;
        EXPECT_EQ(data.Detail1Set.state(), DataSet::State::Browse) << c.label;
    }
}

// The detail rows are appended first. The header merge then fills each merged row's "m_" fields
// from the header row whose m_billid matches its billid. Bill 1's second header row changes
// nothing, and bill 9, having no header, keeps nulls. Over the two merges, the observer hears two
// Layout changes.
TEST_F(MergeTest, AppendsThenUpdatesByKey) {
    // Released: the detail rows move into the merged rows instead of being copied; the same result.
    for (auto sourceRows : {PrintData::SourceRows::Kept, PrintData::SourceRows::Released}) {
        SCOPED_TRACE(static_cast<int>(sourceRows));
        data.Reset();
        define(data.Detail1Set, {{"billid", FieldType::Integer}, {"qty", FieldType::Float}});
        define(data.MasterSet, {{"m_billid", FieldType::Integer}, {"m_clientname", FieldType::String}});
        // The detail fields come first and the header fields are added after them, which gives the
        // merged set's field order.
        CopyDataSetStructure(data.Detail1Set, data.MergedSet);
        CopyDataSetStructure(data.MasterSet, data.MergedSet);
        addRow(data.Detail1Set, {1, 1.0});
        addRow(data.Detail1Set, {2, 2.0});
        addRow(data.Detail1Set, {1, 3.0});
        addRow(data.Detail1Set, {9, 4.0}); // no header of its own
        addRow(data.MasterSet, {1, "客户一"});
        addRow(data.MasterSet, {2, "客户二"});
        addRow(data.MasterSet, {1, "a second header of bill 1"});

        int events = 0;
        data.MergedSet.fieldByName("m_clientname").onChange = [&](platform::Field&) { ++events; };
        std::vector<platform::DataSetChange> seen;
        const int observer =
            data.MergedSet.addObserver([&](platform::DataSetChange c, int) { seen.push_back(c); });

        data.MergePrintData(data.Detail1Set, data.MergedSet, true, sourceRows);
        data.MergePrintData(data.MasterSet, data.MergedSet, false);
        EXPECT_TRUE(errors().empty());
        EXPECT_EQ(column(data.MergedSet, "billid"), (std::vector<Variant>{1, 2, 1, 9}));
        EXPECT_EQ(column(data.MergedSet, "qty"), (std::vector<Variant>{1.0, 2.0, 3.0, 4.0}));
        EXPECT_EQ(column(data.MergedSet, "m_billid"), (std::vector<Variant>{1, 2, 1, {}}));
        EXPECT_EQ(column(data.MergedSet, "m_clientname"),
                  (std::vector<Variant>{"客户一", "客户二", "客户一", {}}));
        EXPECT_EQ(data.m_asCurField, "m_clientname");
        EXPECT_EQ(data.Detail1Set.recordCount(), sourceRows == PrintData::SourceRows::Kept ? 4 : 0);
        // Copies fire no change events; views hear once per merge.
        EXPECT_EQ(events, 0);
        ASSERT_TRUE(data.MergedSet.fieldByName("m_clientname").onChange);
        EXPECT_EQ(seen, (std::vector<platform::DataSetChange>{platform::DataSetChange::Layout,
                                                              platform::DataSetChange::Layout}));
        data.MergedSet.removeObserver(observer);
    }
}

// Header rows merged in append mode alone become the merged rows. The closed target is opened
// again.
TEST_F(MergeTest, HeaderRowsAloneAndAClosedTarget) {
    define(data.MasterSet, {{"m_billid", FieldType::Integer}});
    addRow(data.MasterSet, {5});
    addRow(data.MasterSet, {6});
    CopyDataSetStructure(data.MasterSet, data.MergedSet);
    data.MergedSet.close(); // merging opens it again
    data.MergePrintData(data.MasterSet, data.MergedSet, true);
    EXPECT_EQ(column(data.MergedSet, "m_billid"), (std::vector<Variant>{5, 6}));
}

// A missing key field is reported by the name looked up: the key itself in the target, and the key
// with the "m_" prefix in the source. In append mode, the row with 7 is added and the row with
// "many" is not. The two existing rows keep null qty, and the target is left in Browse.
TEST_F(MergeTest, Failures) {
    const struct {
        const char* label;
        const char* keyField;
        FieldType targetQtyType;
        bool append;
        std::string message;
        std::vector<Variant> targetQty; // after the failure
    } cases[] = {
        {"key field missing in the target",
         "nokey",
         FieldType::Float,
         false,
         "Error merging print data, Invalid field：nokey\r\nField 'nokey' not found",
         {{}, {}}},
        {"key field missing in the source",
         "billid",
         FieldType::Float,
         false,
         "Error merging print data, Invalid field：m_billid\r\nField 'm_billid' not found",
         {{}, {}}},
        {"value the target cannot take",
         "billid",
         FieldType::Integer,
         true,
         "Error merging print data, Invalid field：qty\r\n'many' is not a valid integer value",
         {{}, {}, 7}},
    };
    for (const auto& c : cases) {
        ui->clear();
        ClearTerminateRequest();
        data.m_asKeyField = c.keyField;
        data.m_asCurField = "stale";
        DataSet source, target;
        define(source, {{"billid", FieldType::Integer}, {"qty", FieldType::String}});
        addRow(source, {7, "7"});
        addRow(source, {8, "many"});
        define(target, {{"billid", FieldType::Integer}, {"qty", c.targetQtyType}});
        addRow(target, {7, {}});
        addRow(target, {8, {}});
        data.MergePrintData(source, target, c.append);
        ASSERT_EQ(errors().size(), 1u) << c.label;
        EXPECT_EQ(errors()[0], c.message) << c.label;
        EXPECT_TRUE(TerminateRequested()) << c.label;
        EXPECT_EQ(column(target, "qty"), c.targetQty) << c.label;
        EXPECT_EQ(target.state(), DataSet::State::Browse) << c.label;
    }
}

// Bill 12: 10 + 5.5 expense − 3 applied = 12.5. Its lc side has 0.1, with the null row skipped,
// less 0 = 0.1f. Bill 11's second merged row gets the same values as its first. Bill 13 has no
// rows, and bill 14 is not listed, so it keeps 99.
TEST_F(ShouldAmountsTest, PerBillSinglePrecisionAndRounding) {
    data.m_asKeyField = "billid";
    define(data.Detail1Set, {{"billid", FieldType::Integer},
                             {"amount", FieldType::Float},
                             {"lcamount", FieldType::Float},
                             {"expenseamt", FieldType::Float},
                             {"lcexpenseamt", FieldType::Float}});
    addRow(data.Detail1Set, {11, {}, {}, 0.125, 0.125});
    addRow(data.Detail1Set, {12, {}, {}, 10.0, 0.1});
    addRow(data.Detail1Set, {12, {}, {}, 5.5, {}}); // null amounts are skipped
    addRow(data.Detail1Set, {14, {}, {}, 100.0, 100.0});
    define(data.MergedSet, {{"m_billid", FieldType::Integer},
                            {"m_appamt", FieldType::Float},
                            {"m_lcappamt", FieldType::Float},
                            {"m_shouldamt", FieldType::Float},
                            {"m_lcshouldamt", FieldType::Float}});
    addRow(data.MergedSet, {11, 0.0, 0.25, 99.0, 99.0});
    addRow(data.MergedSet, {12, 3.0, 0.0, 99.0, 99.0});
    addRow(data.MergedSet, {11, 5.0, 5.0, 99.0, 99.0}); // takes the first row's result
    addRow(data.MergedSet, {14, 0.0, 0.0, 99.0, 99.0}); // not in the list

    // Spaces around ids and empty entries in the list are skipped.
    data.ComputeShouldAmounts("11, 12,13,,");
    // 0.125 - 0 rounds half up to 0.13, kept as the nearest single-precision value; -0.125 stays.
    // 0.1 is summed in single precision: 0.1f, rounded to cents and stored as 0.1f.
    EXPECT_EQ(column(data.MergedSet, "m_shouldamt"),
              (std::vector<Variant>{double(0.13f), 12.5, double(0.13f), 99.0}));
    EXPECT_EQ(column(data.MergedSet, "m_lcshouldamt"),
              (std::vector<Variant>{-0.125, double(0.1f), -0.125, 99.0}));
}

// The fields are looked up only once the list names a bill. Empty or blank lists return without
// touching the missing 'amount' field, while "11" throws DataSetError.
TEST_F(ShouldAmountsTest, NeedsItsFieldsOnlyWhenThereIsABill) {
    data.m_asKeyField = "billid";
    define(data.Detail1Set, {{"billid", FieldType::Integer},
                             {"expenseamt", FieldType::Float},
                             {"lcexpenseamt", FieldType::Float},
                             {"lcamount", FieldType::Float}});
    addRow(data.Detail1Set, {11, 1.0, 1.0, {}});
    // Without a bill nothing is looked up, so nothing is missing.
    for (const char* noBill : {"", " , ,", ","})
        EXPECT_NO_THROW(data.ComputeShouldAmounts(noBill)) << '"' << noBill << '"';
    try {
        data.ComputeShouldAmounts("11");
        FAIL();
    } catch (const platform::DataSetError& e) {
        EXPECT_STREQ(e.what(), "Field 'amount' not found");
    }
}
