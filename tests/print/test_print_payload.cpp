/*
 * Checks how an <xml_data> print reply is read into PrintData. Field lists open the master and
 * detail datasets, row lists fill them, and header elements set the job's texts. Detail rows are
 * then merged with their header's fields, renamed with an m_ prefix, into MergedSet, which the
 * report reads. Some faults make ReadPrintPayload throw a reason. Others end in shown messages and
 * a terminate request while the reading goes on to the end of the payload. It also checks that
 * DecodePayloadText agrees with DecodeEscapedText, that element order and the two-thread reading
 * of long lists leave the outcome unchanged, and that the cell and text limits from system.ini
 * bound the data.
 */
#include "core/escaped_text.h"
#include "core/ini_values.h"
#include "core/session.h"
#include "print/payload.h"
#include "print/print_data_fixture.h"
#include "net/reply.h"
#include "print/print_data_load.h"
#include "print/print_data_text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace vx;
using namespace vx::print;
using platform::DataSet;
using platform::FieldType;
using platform::Variant;
using test::column;
using test::fieldList;
using test::headerElements;
using test::hex;
using test::rowList;

namespace {

using PayloadTest = test::PrintDataTest;

// Wraps elements in the <xml_data> root that every payload has.
std::string payload(const std::string& inner) {
    return "<xml_data>" + inner + "</xml_data>";
}

// Each field maps to "type|size". t_keyid, t_amount and t_qty are service type names, so billid
// becomes an Integer field and amount and qty become Float fields.
const test::Pairs kMasterFields = {
    {"billid", "t_keyid|0"}, {"clientname", "varchar|100"}, {"amount", "t_amount|0"}};
const test::Pairs kDetailFields = {{"billid", "t_keyid|0"}, {"goodsname", "varchar|100"}, {"qty", "t_qty|0"}};

std::vector<std::string> fieldNames(const DataSet& ds) {
    std::vector<std::string> out;
    for (int i = 0; i < ds.fieldCount(); ++i)
        out.push_back(ds.field(i).name());
    return out;
}

} // namespace

// Each input goes through both decoders. Any thrown message must be identical, and when the
// general decoder succeeds, the decoded text must match too.
TEST(DecodePayloadText, AgreesWithTheGeneralDecoder) {
    const char* cases[] = {
        "",
        "3132",
        "E4B8AD",
        "e4b8ad",
        "4",
        "ZZ",
        "FFFE",
        " 3132",
        "0x31",
        "31-32",
        "\\u4E2D\\u6587",
        "ab\\u4E2D",
        "\\u4e2d",
        "\\u41\\u0042",
        "\\u14E2D",
        "\\uD83D\\uDE00",
        "\\uD83D",
        "\\uDE00",
        "\\uD83D\\u0041",
        "\\u",
        "\\u4E2G",
        "\\u4E2D文",
        "\\u-1",
        "\\u123456789",
        "\\u00000000041",
        "中\\u6587",
        "\\\\u41",
        "a\\b\\u41",
        "\\uD83D\\uD83D\\uDE00",
        // Long runs are decoded sixteen digits at a time: check every position of a bad digit.
        "3132333435363738393A3b3C3d3E3f40",
        "E4B8ADE69687E4B8ADE69687E4B8AD41",
        "313233343536373839303132333435G6",
        "G1323334353637383930313233343536",
        "3132333435363738 930313233343536",
        "31323334353637383930313233343536373839",
        "C0AF3132333435363738393031323334",
        // Four-digit escapes take a short way; the cases beside it take the long one.
        "\\u4E2D\\u00411",
        "\\u4E2D\\uD83D\\uDE00\\u0041",
        "\\u4E2Dx",
        "\\u4E2D\\u",
        "\\u004\\u4E2D",
        // Runs of escapes are decoded two at a time.
        "\\u4E2D\\u6587\\u4E2D\\u6587",
        "\\u4e2d\\u6587\\u4E2D\\u0041\\u0042",
        "\\u4E2D\\u6587\\u4E2G\\u6587\\u0041",
        "\\u4E2D\\u65870\\u4E2D\\u6587\\u0041",
        "\\u4E2D\\uD83D\\uDE00\\u6587\\u0041\\u0042",
        "AB\\u4E2D\\u6587\\u4E2D\\u6587\\u4E2D",
    };
    // The output string is reused across cases without being cleared, so DecodePayloadText must
    // replace its contents rather than add to them for the comparisons to hold.
    std::string fast;
    for (const char* raw : cases) {
        std::string expected, expectedError, error;
        try {
            expected = DecodeEscapedText(raw);
        } catch (const std::exception& e) {
            expectedError = e.what();
        }
        try {
            DecodePayloadText(raw, fast);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, expectedError) << raw;
        // The output is compared only when the general decoder succeeded. After a failure its
        // contents are not checked.
        if (expectedError.empty()) {
            EXPECT_EQ(fast, expected) << raw;
        }
    }
}

// A master field list with no rows still opens MasterSet and MasterCopySet, and MergedSet takes
// the master fields with the m_ prefix. Detail1Set stays closed because it has no field list. The
// header elements fill m_asKeyField and the other header texts.
TEST_F(PayloadTest, HeaderListWithoutRows) {
    ReadPrintPayload((payload(fieldList("master_field", kMasterFields) + headerElements())), data, session);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(data.MasterSet.active());
    EXPECT_TRUE(data.MasterCopySet.active());
    EXPECT_EQ(data.MasterSet.recordCount(), 0);
    EXPECT_EQ(fieldNames(data.MergedSet), (std::vector<std::string>{"m_billid", "m_clientname", "m_amount"}));
    EXPECT_EQ(data.MergedSet.recordCount(), 0);
    EXPECT_FALSE(data.Detail1Set.active());
    EXPECT_EQ(data.m_asKeyField, "billid");
    EXPECT_EQ(data.m_asCompanyname, "示例公司");
    EXPECT_EQ(data.m_asPrintor, "张三");
    EXPECT_EQ(data.m_asPrintdate, "2026-12-15");
}

// The merged fields are the detail fields first, then the master fields prefixed with m_. Each
// detail row takes the values of the master row, so both rows show the same client and amount.
TEST_F(PayloadTest, DetailRowsCarryTheirHeader) {
    const std::string xml = payload(
        fieldList("master_field", kMasterFields) + fieldList("detail1_field", kDetailFields) +
        headerElements() +
        rowList("master_data", {{{"billid", "1001"}, {"clientname", "华东精工"}, {"amount", "12.5"}}}) +
        rowList("detail1_data", {{{"billid", "1001"}, {"goodsname", "螺丝"}, {"qty", "2"}},
                                 {{"billid", "1001"}, {"goodsname", "螺母"}, {"qty", "3"}}}));
    ReadPrintPayload((xml), data, session);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(fieldNames(data.MergedSet), (std::vector<std::string>{"billid", "goodsname", "qty", "m_billid",
                                                                    "m_clientname", "m_amount"}));
    EXPECT_EQ(column(data.MergedSet, "goodsname"), (std::vector<Variant>{"螺丝", "螺母"}));
    EXPECT_EQ(column(data.MergedSet, "m_clientname"), (std::vector<Variant>{"华东精工", "华东精工"}));
    EXPECT_EQ(column(data.MergedSet, "m_amount"), (std::vector<Variant>{12.5, 12.5}));
    // MasterCopySet holds no rows after the merge.
    EXPECT_EQ(data.MasterCopySet.recordCount(), 0);
    // Once merged, the detail rows are not kept twice; their fields stay.
    EXPECT_EQ(data.Detail1Set.recordCount(), 0);
    EXPECT_EQ(fieldNames(data.Detail1Set), (std::vector<std::string>{"billid", "goodsname", "qty"}));
}

// Without detail rows, each master row becomes one merged row. A field missing from a row, such as
// bill 2's clientname, is null.
TEST_F(PayloadTest, HeaderRowsAloneBecomeTheMergedRows) {
    const std::string xml =
        payload(fieldList("master_field", kMasterFields) + headerElements() +
                rowList("master_data", {{{"billid", "1"}, {"clientname", "甲"}}, {{"billid", "2"}}}));
    ReadPrintPayload((xml), data, session);
    EXPECT_EQ(column(data.MergedSet, "m_billid"), (std::vector<Variant>{1, 2}));
    EXPECT_EQ(column(data.MergedSet, "m_clientname"), (std::vector<Variant>{"甲", {}}));
}

TEST_F(PayloadTest, ListsThatAreAbsentOrEmpty) {
    // An empty detail list leaves its dataset closed, so its rows are not stored; row lists
    // without a field list are ignored too.
    const std::string xml =
        payload("<detail1_field>  </detail1_field>" + headerElements() +
                rowList("detail1_data", {{{"billid", "1"}}}) + rowList("detail2_data", {{{"billid", "1"}}}));
    ReadPrintPayload((xml), data, session);
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(data.Detail1Set.active());
    EXPECT_FALSE(data.Detail2Set.active());
    // Neither a header nor a detail list: the merged data exist, without fields or rows.
    EXPECT_TRUE(data.MergedSet.active());
    EXPECT_EQ(data.MergedSet.fieldCount(), 0);
}

// The report name and account set are read only when the session's m_asIsA4 is "10". For "0", "1"
// and "9" they stay empty even though the payload carries them. On "10" a payload without those
// elements throws PrintDataError.
TEST_F(PayloadTest, ReportNameAndAccountSetOnServiceLineTenOnly) {
    const std::string extra =
        "<reportname>" + hex("销售订单") + "</reportname><accsetname>" + hex("001") + "</accsetname>";
    for (const char* line : {"0", "1", "9", "10"}) {
        session.m_asIsA4 = line;
        // A fresh PrintData on each pass, so a value read on an earlier pass cannot carry over.
        print::PrintData fresh;
        ReadPrintPayload((payload(headerElements() + extra)), fresh, session);
        const bool ten = std::string(line) == "10";
        EXPECT_EQ(fresh.m_asReportname, ten ? "销售订单" : "") << line;
        EXPECT_EQ(fresh.m_asAccsetname, ten ? "001" : "") << line;
    }
    session.m_asIsA4 = "10";
    EXPECT_THROW(ReadPrintPayload((payload(headerElements())), data, session), PrintDataError);
}

// Payloads that end the retrieval ("Failed to get print data"): ReadPrintPayload throws a reason.
TEST_F(PayloadTest, PayloadsThatEndTheRetrieval) {
    // In the last case the master's billid becomes m_billid in the merge, a name the detail list
    // already has. The rename to m_billid_1 then meets the detail's own m_billid_1, which gives
    // the duplicate.
    const struct {
        const char* label;
        std::string inner;
        std::string reason;
    } cases[] = {
        {"no keyfield", "<companyname/><printor/><printdate/>", "The print data have no <keyfield> element"},
        {"no printdate", "<keyfield/><companyname/><printor/>", "The print data have no <printdate> element"},
        {"odd hex digits", "<keyfield>626</keyfield><companyname/><printor/><printdate/>",
         "The hexadecimal string length must be an even number"},
        {"escape that is not hex", "<keyfield/><companyname>\\uZZ</companyname><printor/><printdate/>",
         "'$ZZ' is not a valid integer value"},
        {"merged names that collide even with \"_1\"",
         fieldList("master_field", {{"billid", "int|0"}}) +
             fieldList("detail1_field",
                       {{"billid", "int|0"}, {"m_billid", "varchar|5"}, {"m_billid_1", "int|0"}}) +
             headerElements(),
         "Duplicate field name 'm_billid_1'"},
    };
    for (const auto& c : cases) {
        try {
            ReadPrintPayload((payload(c.inner)), data, session);
            // Reaching this line means the payload was accepted, which these cases must not be.
            ADD_FAILURE() << c.label;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.reason) << c.label;
        }
    }
}

// Hostile or broken payloads end in the messages of the operations, never in a crash, and the
// reading goes on to its end.
TEST_F(PayloadTest, BadPayloadsEndInMessages) {
    // 3000 integer fields, and one row that gives each field its own index as hex text.
    std::string manyFields, manyColumns;
    for (int i = 0; i < 3000; ++i) {
        manyFields += "<f" + std::to_string(i) + ">" + hex("int|0") + "</f" + std::to_string(i) + ">";
        manyColumns +=
            "<f" + std::to_string(i) + ">" + hex(std::to_string(i)) + "</f" + std::to_string(i) + ">";
    }
    // One mebibyte of the digit '7'. The number case adds an "x" so the value cannot parse.
    const std::string megabyte(1 << 20, '7');
    const struct {
        const char* label;
        std::string inner;
        std::string message; // the first error shown, from its start; "" for none
    } cases[] = {
        {"thousands of fields and columns",
         "<detail1_field>" + manyFields + "</detail1_field><detail1_data><row>" + manyColumns +
             "</row></detail1_data>",
         ""},
        {"a megabyte into a text field",
         fieldList("detail1_field", {{"memo", "varchar|10"}}) +
             rowList("detail1_data", {{{"memo", megabyte}}}),
         ""},
        {"a megabyte into a number field",
         fieldList("detail1_field", {{"qty", "t_qty|0"}}) +
             rowList("detail1_data", {{{"qty", megabyte + "x"}}}),
         "[Detail]Error generating print data. Error field：qty\r\n'7777777777"},
        {"repeated field names", fieldList("master_field", {{"a", "int|0"}, {"A", "int|0"}}),
         "Failed to create master field. The error field is：A\r\n"},
        {"text into an amount",
         fieldList("detail1_field", kDetailFields) + rowList("detail1_data", {{{"qty", "两个"}}}),
         "[Detail]Error generating print data. Error field：qty\r\n'两个' is not a valid floating point "
         "value"},
        {"detail rows whose header lacks the key",
         fieldList("master_field", {{"code", "varchar|10"}}) + fieldList("detail1_field", kDetailFields) +
             rowList("master_data", {{{"code", "x"}}}) + rowList("detail1_data", {{{"billid", "1"}}}),
         "Error merging print data, Invalid field：m_billid\r\nField 'm_billid' not found"},
        {"nested elements instead of text",
         "<detail1_field><qty><x>" + hex("int|0") +
             "</x></qty></detail1_field><detail1_data><row><qty><y/></qty>"
             "</row></detail1_data>",
         ""},
    };
    // ReadPrintPayload must not throw in any of these cases. A case with a message must show that
    // box and request termination, and the other cases must show no box at all.
    for (const auto& c : cases) {
        ui->clear();
        ClearTerminateRequest();
        print::PrintData fresh;
        const std::string xml = payload(c.inner + headerElements());
        try {
            ReadPrintPayload(xml, fresh, session);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.label << ": " << e.what();
        }
        if (c.message.empty()) {
            EXPECT_TRUE(errors().empty()) << c.label << ": " << (errors().empty() ? "" : errors()[0]);
            EXPECT_FALSE(TerminateRequested()) << c.label;
        } else {
            ASSERT_FALSE(errors().empty()) << c.label;
            // Only the start of the message is compared, because the message goes on with the
            // offending value.
            EXPECT_EQ(errors()[0].substr(0, c.message.size()), c.message) << c.label;
            EXPECT_LT(errors()[0].size(), 400u) << c.label; // long values are cut in messages
            EXPECT_TRUE(TerminateRequested()) << c.label;
        }
    }
}

// The 3000 integer fields plus memo give 3001 merged fields, and field 2999 holds 2999. The memo's
// mebibyte far exceeds its declared size of 10 but is stored in full.
TEST_F(PayloadTest, ThousandsOfFieldsAndAMegabyteAreKept) {
    std::string fields, columns;
    for (int i = 0; i < 3000; ++i) {
        fields += "<f" + std::to_string(i) + ">" + hex("int|0") + "</f" + std::to_string(i) + ">";
        columns += "<f" + std::to_string(i) + ">" + hex(std::to_string(i)) + "</f" + std::to_string(i) + ">";
    }
    const std::string megabyte(1 << 20, 'x');
    const std::string xml = payload("<detail1_field>" + fields + hex("") + "<memo>" + hex("varchar|10") +
                                    "</memo></detail1_field><detail1_data><row>" + columns + "<memo>" +
                                    hex(megabyte) + "</memo></row></detail1_data>" + headerElements());
    ReadPrintPayload((xml), data, session);
    ASSERT_EQ(data.MergedSet.fieldCount(), 3001);
    ASSERT_EQ(data.MergedSet.recordCount(), 1);
    EXPECT_EQ(data.MergedSet.valueAt(0, 2999), Variant(2999));
    EXPECT_EQ(data.MergedSet.valueAt(0, 3000), Variant(megabyte)); // longer than its size: kept whole
}

// The reply's elements may come in any order: the datasets, the messages and their order, and the
// field named last are the same whether the row lists come after everything else (read as they
// arrive) or before (read again after the rest).
TEST_F(PayloadTest, ElementsInAnyOrderGiveTheSameOutcome) {
    // The size "x" makes creating the master's amount field fail, and "many" makes the second
    // detail row's qty fail. These two messages, and the single merged row before the failure, are
    // what every order must repeat.
    const std::string masterFields =
        fieldList("master_field", {{"billid", "t_keyid|0"}, {"amount", "decimal|x"}});
    const std::string detailFields = fieldList("detail1_field", kDetailFields);
    const std::string masterRows = rowList("master_data", {{{"billid", "1001"}}});
    const std::string detailRows =
        rowList("detail1_data", {{{"billid", "1001"}, {"goodsname", "螺丝"}, {"qty", "2"}},
                                 {{"billid", "1001"}, {"goodsname", "垫圈"}, {"qty", "many"}}});
    struct Outcome {
        std::vector<std::string> errors;
        std::string curField;
        int merged = -1;
        std::vector<Variant> goods;
    };
    // Each run clears the boxes and the terminate request and uses a fresh PrintData. The goods
    // column is read only when MergedSet is open.
    auto run = [&](const std::string& inner) {
        ui->clear();
        ClearTerminateRequest();
        print::PrintData fresh;
        ReadPrintPayload(payload(inner), fresh, session);
        Outcome o{errors(), fresh.m_asCurField, fresh.MergedSet.recordCount(), {}};
        if (fresh.MergedSet.active()) o.goods = column(fresh.MergedSet, "goodsname");
        return o;
    };
    const Outcome canonical = run(headerElements() + masterFields + detailFields + masterRows + detailRows);
    ASSERT_EQ(canonical.errors.size(), 2u);
    EXPECT_EQ(canonical.errors[0].rfind("Failed to create master field. The error field is：amount", 0), 0u);
    EXPECT_EQ(canonical.errors[1].rfind("[Detail]Error generating print data. Error field：qty", 0), 0u);
    EXPECT_EQ(canonical.merged, 1);
    // Each order moves the row lists before some or all of the field lists and header elements
    // they depend on.
    const std::string orders[] = {
        detailRows + masterRows + headerElements() + detailFields + masterFields,
        headerElements() + detailFields + detailRows + masterFields + masterRows,
        masterRows + headerElements() + masterFields + detailFields + detailRows,
    };
    for (const std::string& inner : orders) {
        const Outcome other = run(inner);
        EXPECT_EQ(other.errors, canonical.errors) << inner;
        EXPECT_EQ(other.curField, canonical.curField) << inner;
        EXPECT_EQ(other.merged, canonical.merged) << inner;
        EXPECT_EQ(other.goods, canonical.goods) << inner;
    }
}

// A long row list is read by two threads, the second starting at a guessed row boundary in the
// middle. Whatever the guess, the rows, the failures and their place are those of one reading.
TEST_F(PayloadTest, LongListsReadInTwoHalvesKeepEveryRowInOrder) {
    constexpr int kRows = 40000; // about 2.5 MB: over the size read by two threads
    const test::Pairs fields = {{"itemno", "t_integer|0"}, {"goodsname", "varchar|20"}, {"qty", "t_qty|0"}};
    struct Case {
        const char* label;
        int badRow;         // -1: none; else its qty is not a number
        bool rowNamedCells; // every row also has a cell named like the rows: the guess may be wrong
        bool brokenNearEnd; // a tag left open near the end
    } cases[] = {
        {"clean", -1, false, false},
        {"bad value in the second half", kRows - 7, false, false},
        {"bad value in the first half", 1000, false, false},
        {"cells named like the rows", -1, true, false},
        {"not well-formed near the end", -1, false, true},
    };
    // Each case builds 40,000 rows whose itemno is i, whose goodsname is "G" followed by i, and
    // whose qty is i + 0.5, all as hex text.
    for (const Case& c : cases) {
        ui->clear();
        ClearTerminateRequest();
        std::string rows = "<detail1_data>";
        for (int i = 0; i < kRows; ++i) {
            rows += "<row><itemno>" + hex(std::to_string(i)) + "</itemno><goodsname>" +
                    hex("G" + std::to_string(i)) + "</goodsname><qty>" +
                    hex(i == c.badRow ? "many" : std::to_string(i) + ".5") + "</qty>";
            // Two such cells make "</row><row>" inside a row, before the one between rows.
            if (c.rowNamedCells) rows += "<row>" + hex("x") + "</row><row>" + hex("y") + "</row>";
            rows += "</row>";
            // An unclosed <row><itemno> three rows before the end makes the XML malformed, which
            // throws ReplyError rather than ending in a message.
            if (c.brokenNearEnd && i == kRows - 3) rows += "<row><itemno>";
        }
        rows += "</detail1_data>";
        print::PrintData fresh;
        const std::string xml = payload(headerElements() + fieldList("detail1_field", fields) + rows);
        if (c.brokenNearEnd) {
            EXPECT_THROW(ReadPrintPayload(xml, fresh, session), ReplyError) << c.label;
            continue;
        }
        ReadPrintPayload(xml, fresh, session);
        // Reading stops at the bad row. With a badRow of 1000, exactly rows 0 to 999 are kept.
        const int expectedRows = c.badRow < 0 ? kRows : c.badRow;
        // The report reads the merged rows: the detail fields come first in them.
        const DataSet& ds = fresh.MergedSet;
        ASSERT_EQ(ds.recordCount(), expectedRows) << c.label;
        int wrong = 0;
        // The loop stops after three mismatches, so a shifted half does not flood the output.
        // Columns 0, 1 and 2 are the detail fields itemno, goodsname and qty.
        for (int i = 0; i < expectedRows && wrong < 3; ++i) {
            const bool same = ds.valueAt(i, 0) == Variant(i) &&
                              ds.valueAt(i, 1) == Variant("G" + std::to_string(i)) &&
                              ds.valueAt(i, 2) == Variant(i + 0.5);
            if (!same) ++wrong;
            EXPECT_TRUE(same) << c.label << " row " << i;
        }
        EXPECT_EQ(fresh.MergedSet.recordCount(), expectedRows) << c.label;
        if (c.badRow < 0) {
            EXPECT_TRUE(errors().empty()) << c.label;
        } else {
            ASSERT_EQ(errors().size(), 1u) << c.label;
            EXPECT_EQ(errors()[0].rfind("[Detail]Error generating print data. Error field：qty\r\n", 0), 0u)
                << errors()[0];
            // The log records the failing cell as its name followed by its raw hex text.
            EXPECT_NE(log().find("qty=" + hex("many")), std::string::npos) << c.label;
        }
    }
}

// SetLimits lowers the bounds. 400 rows of three detail fields would be 1,200 values, over the
// 1,000 allowed. 20 distinct client names of 100 bytes would be 2,000 bytes of text, over the
// 1,000 allowed. Each message names the dataset, the field and the system.ini key.
TEST_F(PayloadTest, ListsPastTheLimitsEndWithAMessageNamingTheList) {
    std::vector<test::Pairs> clients; // texts that differ, so that each is stored
    for (int i = 0; i < 20; ++i)
        clients.push_back({{"clientname", std::string(100, static_cast<char>('a' + i))}});
    const struct {
        const char* label;
        print::PrintDataLimits limits;
        std::string inner;
        std::string message;
    } cases[] = {
        {"values",
         {1000, 1 << 20},
         fieldList("detail1_field", kDetailFields) +
             rowList("detail1_data", std::vector<test::Pairs>(400, {{"billid", "1"}})),
         "[Detail]Error generating print data. Error field：billid\r\nThe data would hold more than 1,000 "
         "values "
         "(system.ini [VXPRINT] max_print_cells)"},
        {"text",
         {1000000, 1000},
         fieldList("master_field", kMasterFields) + rowList("master_data", clients),
         "[Master]Error generating print data. Error field：clientname\r\nThe data would hold more than "
         "1,000 "
         "bytes of text (system.ini [VXPRINT] max_print_text_mb)"},
    };
    for (const auto& c : cases) {
        ui->clear();
        ClearTerminateRequest();
        print::PrintData fresh;
        fresh.SetLimits(c.limits);
        ReadPrintPayload(payload(c.inner + headerElements()), fresh, session);
        ASSERT_FALSE(errors().empty()) << c.label;
        EXPECT_EQ(errors()[0], c.message) << c.label;
        EXPECT_TRUE(TerminateRequested()) << c.label;
    }
}

TEST_F(PayloadTest, CraftedReplyOfEmptyRowsStaysWithinItsBound) {
    // 100 text fields and 1,000,000 empty rows: about 4 MB that once asked for GBs.
    test::Pairs fields;
    for (int i = 0; i < 100; ++i)
        fields.push_back({"f" + std::to_string(i), "varchar|20"});
    std::string rows = "<detail1_data>";
    for (int i = 0; i < 1000000; ++i)
        rows += "<r/>";
    rows += "</detail1_data>";
    const std::string xml = payload(fieldList("detail1_field", fields) + headerElements() + rows);
    // The payload stays under 5 MiB, so any large growth would come from the reading itself.
    ASSERT_LT(xml.size(), 5u << 20);

    // Peak resident size is taken before and after the read. On Linux ru_maxrss is in KiB, so the
    // bound below is 1 GiB.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    ReadPrintPayload(xml, data, session); // the default limits
    getrusage(RUSAGE_SELF, &after);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0].rfind("[Detail]Error generating print data.", 0), 0u) << errors()[0];
    EXPECT_NE(errors()[0].find("more than 30,000,000 values (system.ini [VXPRINT] max_print_cells)"),
              std::string::npos)
        << errors()[0];
    EXPECT_TRUE(TerminateRequested());
    // The stored rows times 100 fields stay within the default cell limit. Storing all million
    // rows would need 100,000,000 cells, against the 30,000,000 allowed.
    EXPECT_LE(static_cast<std::uint64_t>(data.Detail1Set.recordCount()) * 100,
              print::PrintDataLimits::kDefaultCells);
    const long grownKiB = after.ru_maxrss - before.ru_maxrss;
    EXPECT_LT(grownKiB, 1L << 20) << "peak grew by " << grownKiB / 1024 << " MiB";
}

// Without system.ini entries the defaults apply. The text limit is configured in MiB and kept in
// bytes, so 3 becomes 3 << 20. A cell limit of zero, a negative or non-numeric value, or an empty
// one falls back to the default.
TEST_F(PayloadTest, LimitsComeFromSystemIni) {
    auto limits = print::ConfiguredPrintDataLimits();
    EXPECT_EQ(limits.cells, print::PrintDataLimits::kDefaultCells);
    EXPECT_EQ(limits.textBytes, print::PrintDataLimits::kDefaultTextMiB << 20);
    WriteIniString("VXPRINT", "max_print_cells", "5000");
    WriteIniString("VXPRINT", "max_print_text_mb", "3");
    limits = print::ConfiguredPrintDataLimits();
    EXPECT_EQ(limits.cells, 5000u);
    EXPECT_EQ(limits.textBytes, 3u << 20);
    for (const char* unusable : {"0", "-5", "many", ""}) {
        WriteIniString("VXPRINT", "max_print_cells", unusable);
        EXPECT_EQ(print::ConfiguredPrintDataLimits().cells, print::PrintDataLimits::kDefaultCells)
            << unusable;
    }
}
