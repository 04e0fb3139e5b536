// The print job's first step against the sample print service and against scripted peers.
#include "core/application.h"
#include "core/session.h"
#include "net/mime64.h"
#include "net/raw_server.h"
#include "print/payload.h"
#include "print/print_data_fixture.h"
#include "print/print_data_load.h"
#include "print/sample_document.h"
#include "support/print_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>

using namespace vx;
using namespace vx::print;
using platform::DataSet;
using platform::Variant;
using test::column;
using test::hex;

namespace {

// Counts occurrences of `what` in `text`, overlapping ones included, because each search restarts
// one character after the last match. For example, count("aaa", "aa") is 2. The tests use it on
// the log to see how many times each retrieval marker was written.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The log lines written when the retrieval starts and when it ends. Tests compare how many of each
// appear to tell a run that reached its end from one that stopped early. For example, an errno
// reply or a refused connection leaves Begin without End.
constexpr const char* kBegin = "[数据] 获取打印数据    Begin. ";
constexpr const char* kEnd = "[数据] 获取打印数据    End. ";

// Runs LoadPrintData against the sample print service. The session carries fixed product, account,
// operator and print ids, so the tests only vary the mode and the bill.
class SampleServiceLoad : public test::PrintDataTest {
  protected:
    // The base SetUp runs first so that the session and data exist before the service is applied
    // to the session and the ids are set on it.
    void SetUp() override {
        PrintDataTest::SetUp();
        service.applyTo(session, "0");
        session.m_asProdID = "1";
        session.m_asAccName = "demo";
        session.m_asOpID = "7";
        session.m_asPrintID = "1";
        session.m_asModeID = "2012";
    }

    // Sets the mode and bill, then loads into the fixture's `data`. `billid` may be a
    // comma-separated list such as "11,12"; it is sent as given.
    bool load(const char* modeid, const char* billid) {
        session.m_asModeID = modeid;
        session.m_asBillID = billid;
        return LoadPrintData(session, data);
    }

    test::SamplePrintService service;
};

} // namespace

// A sales order of 30 detail rows. The merged set holds the detail fields first and the 13 header
// fields after them with an "m_" prefix, so the header values repeat on every detail row.
TEST_F(SampleServiceLoad, SalesOrder) {
    ASSERT_TRUE(load("2012", "1001"));
    EXPECT_TRUE(errors().empty()) << errors()[0];
    EXPECT_FALSE(TerminateRequested());

    // A successful load posts once; the body carries the session fields in this order and ends
    // with encode=utf8.
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("modeid=2012&billid=1001&printid=1&opid=7&asfilter=&encode=utf8"),
              std::string::npos)
        << requests[0].body;

    EXPECT_EQ(data.m_asKeyField, "billid");
    EXPECT_EQ(data.m_asCompanyname, "华东精工机械有限公司");
    EXPECT_EQ(data.m_asPrintor, "王晓梅");
    EXPECT_EQ(data.m_asPrintdate, "2026-3-18");
    EXPECT_EQ(data.m_asReportname, ""); // service line "0"

    const DataSet& merged = data.MergedSet;
    ASSERT_EQ(merged.recordCount(), 30);
    // 12 detail fields followed by 13 header fields, so the first header field, m_billid, sits at
    // index 12.
    ASSERT_EQ(merged.fieldCount(), 12 + 13);
    EXPECT_EQ(merged.field(0).name(), "billid");
    EXPECT_EQ(merged.field(12).name(), "m_billid");
    for (const Variant& v : column(merged, "m_billcode"))
        EXPECT_EQ(v, Variant("SO-2026-1001"));
    for (const Variant& v : column(merged, "billid"))
        EXPECT_EQ(v, Variant(1001));
    EXPECT_EQ(column(merged, "itemno").back(), Variant(30));
    EXPECT_EQ(merged.fieldByName("m_billdate").type(), platform::FieldType::Date);
    EXPECT_EQ(data.Detail2Set.recordCount(), 3);
    EXPECT_EQ(data.Detail3Set.recordCount(), 4);
    ASSERT_EQ(data.ApprovedSet.recordCount(), 3);
    EXPECT_TRUE(data.ApprovedSet.valueAt(0, data.ApprovedSet.fieldByName("approvetime").index())
                    .is<platform::DateTime>());
    EXPECT_EQ(data.MasterCopySet.recordCount(), 0);

    // A successful run writes each marker exactly once.
    EXPECT_EQ(count(log(), kBegin), 1);
    EXPECT_EQ(count(log(), kEnd), 1);
}

// A 10,000-row bill. The last row is read back to show that no rows were dropped and that its
// values, the copied header name included, arrive intact. This bill's Detail2Set stays closed,
// whereas the sales order's has 3 rows.
TEST_F(SampleServiceLoad, LongDocument) {
    ASSERT_TRUE(load("2012", "9001"));
    EXPECT_TRUE(errors().empty());
    const DataSet& merged = data.MergedSet;
    ASSERT_EQ(merged.recordCount(), 10000);
    const int last = merged.recordCount() - 1;
    EXPECT_EQ(merged.valueAt(last, merged.fieldByName("itemno").index()), Variant(10000));
    EXPECT_EQ(merged.valueAt(last, merged.fieldByName("goodscode").index()), Variant("SPR-10000"));
    EXPECT_EQ(merged.valueAt(last, merged.fieldByName("price").index()), Variant(12.5));
    EXPECT_EQ(merged.valueAt(last, merged.fieldByName("m_clientname").index()),
              Variant("宁波港城物流装备有限公司"));
    EXPECT_FALSE(data.Detail2Set.active());
}

// A fee list of two bills requested as "11,12". The merged rows follow the detail order, three
// rows of bill 11 and then two of bill 12, and each row carries its own bill's should amounts in
// both currencies.
TEST_F(SampleServiceLoad, FeeListOfTwoBills) {
    ASSERT_TRUE(load("2057", "11,12"));
    EXPECT_TRUE(errors().empty());
    const DataSet& merged = data.MergedSet;
    EXPECT_EQ(column(merged, "billid"), (std::vector<Variant>{11, 11, 11, 12, 12}));
    // Bill 11: 1860.50 + 312.25 + 745.13 - 1000 in single precision, rounded to cents;
    // bill 12: 128.00 + 0.125 - 0 = 128.125, whose half cent goes up.
    const double bill11 = double(1917.88f), bill12 = double(128.13f);
    EXPECT_EQ(column(merged, "m_shouldamt"), (std::vector<Variant>{bill11, bill11, bill11, bill12, bill12}));
    EXPECT_EQ(column(merged, "m_lcshouldamt"),
              (std::vector<Variant>{bill11, bill11, bill11, bill12, bill12}));
}

// A bill the service does not know. The service's message is shown as it stands, with no heading
// of the loader's own. Begin is logged but End is not.
TEST_F(SampleServiceLoad, UnknownBillIsTheServicesMessage) {
    EXPECT_FALSE(load("2012", "4711"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], "单据不存在（类型 2012，单据 4711）");
    EXPECT_EQ(count(log(), kBegin), 1);
    EXPECT_EQ(count(log(), kEnd), 0);
}

// --- Scripted peers: every way the retrieval can end ----------------------------------------------

namespace {

// Runs LoadPrintData against a RawServer that gives the same reply to every request. With isencry
// "false", each reply string is parsed exactly as the test writes it.
class ScriptedLoad : public test::PrintDataTest {
  protected:
    void SetUp() override {
        PrintDataTest::SetUp();
        session.m_asEncry = "false"; // replies as written below
        session.m_asIsA4 = "0";
    }

    // Runs LoadPrintData against a peer that answers every request with `body` (HTTP 200).
    bool loadFrom(const std::string& body) { return loadFrom(body, data); }
    // The peer lives only for this call. Its requests are copied before it goes out of scope.
    // m_Url is the base address, and the loader adds "!doGetPrintData.action" to it, as
    // TheRequestAndItsAddress checks.
    bool loadFrom(const std::string& body, print::PrintData& into) {
        test::RawServer peer(
            [body](const std::string&) { return test::RawServer::response("200 OK", body); });
        session.m_Host = peer.host();
        session.m_Url = "http://" + session.m_Host + "/ERP/common/print/printdata";
        const bool loaded = LoadPrintData(session, into);
        requests = peer.requests();
        return loaded;
    }

    // Unlike test::envelope, this one wraps `data` in <xml_data> itself, so callers pass only the
    // inner elements.
    static std::string envelope(const std::string& data) {
        return "<response><errno>0</errno><errmsg></errmsg><xml_data>" + data + "</xml_data></response>";
    }

    // The raw HTTP requests of the last loadFrom, headers and body together.
    std::vector<std::string> requests;
};

// The header and detail fields that the fee list's should amounts are computed from. A mode-2057
// reply whose detail list lacks expenseamt fails with "Field 'expenseamt' not found".
const test::Pairs kFeeMaster = {{"billid", "t_keyid|0"},
                                {"appamt", "t_amount|0"},
                                {"lcappamt", "t_amount|0"},
                                {"shouldamt", "t_amount|0"},
                                {"lcshouldamt", "t_amount|0"}};
const test::Pairs kFeeDetail = {{"billid", "t_keyid|0"},
                                {"amount", "t_amount|0"},
                                {"lcamount", "t_amount|0"},
                                {"expenseamt", "t_amount|0"},
                                {"lcexpenseamt", "t_amount|0"}};

} // namespace

// The rows leave out the amount columns. Each should amount is therefore the detail expense less
// the header's applied amount. Bill 21: 0.125 − 0 = 0.125 and 0.125 − 0.25 = −0.125. Bill 22:
// 0.125 − 0.25 = −0.125 and 0.125 − 0 = 0.125.
TEST_F(ScriptedLoad, HalfCentsOfTheFeeList) {
    session.m_asModeID = "2057";
    session.m_asBillID = "21,22";
    const std::string body =
        envelope(test::fieldList("master_field", kFeeMaster) + test::fieldList("detail1_field", kFeeDetail) +
                 test::headerElements() +
                 test::rowList("master_data", {{{"billid", "21"}, {"appamt", "0"}, {"lcappamt", "0.25"}},
                                               {{"billid", "22"}, {"appamt", "0.25"}, {"lcappamt", "0"}}}) +
                 test::rowList("detail1_data",
                               {{{"billid", "21"}, {"expenseamt", "0.125"}, {"lcexpenseamt", "0.125"}},
                                {{"billid", "22"}, {"expenseamt", "0.125"}, {"lcexpenseamt", "0.125"}}}));
    ASSERT_TRUE(loadFrom(body));
    EXPECT_TRUE(errors().empty());
    // 0.125 goes up to 0.13 (stored as the nearest single-precision value); -0.125 is kept.
    EXPECT_EQ(column(data.MergedSet, "m_shouldamt"), (std::vector<Variant>{double(0.13f), -0.125}));
    EXPECT_EQ(column(data.MergedSet, "m_lcshouldamt"), (std::vector<Variant>{-0.125, double(0.13f)}));
}

// Checks the request line and the form body that the loader builds from the session. The non-ASCII
// account name and the filter "a b" appear in the raw request exactly as set.
TEST_F(ScriptedLoad, TheRequestAndItsAddress) {
    session.m_asProdID = "1";
    session.m_asAccName = "账套";
    session.m_asModeID = "2012";
    session.m_asBillID = "1001";
    session.m_asPrintID = "5";
    session.m_asOpID = "7";
    session.m_asFilter = "a b";
    // A reply holding only the header elements, with no field lists or rows, is enough for the
    // load to succeed.
    ASSERT_TRUE(loadFrom(envelope(test::headerElements())));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("POST /ERP/common/print/printdata!doGetPrintData.action HTTP/1.1\r\n", 0), 0u)
        << requests[0];
    EXPECT_NE(requests[0].find("\r\n\r\nprodid=1&accName=账套&modeid=2012&billid=1001&printid=5&opid=7&"
                               "asfilter=a b&encode=utf8"),
              std::string::npos)
        << requests[0];
}

// The reply is built the way a scrambling service sends it: the envelope is scrambled with the
// process's secret character and then Base64-encoded. With isencry "true" the loader must reverse
// both steps before parsing.
TEST_F(ScriptedLoad, ScrambledReply) {
    session.m_asEncry = "true";
    test::UseScrambleKey("0123456789ABCDEF0123456789ABCDEF");
    std::string bytes = envelope(test::fieldList("master_field", {{"billid", "int|0"}}) +
                                 test::headerElements() + test::rowList("master_data", {{{"billid", "3"}}}));
    SetEncrypt(bytes, processConfig().secret_char);
    ASSERT_TRUE(loadFrom(Base64Encode2(bytes)));
    EXPECT_EQ(column(data.MergedSet, "m_billid"), (std::vector<Variant>{3}));
}

// Each row of the failure table: what the user sees, the result, and whether "End." is logged.
TEST_F(ScriptedLoad, Failures) {
    // The header elements that the cases below add so that they get past the companyname check.
    const std::string header = test::headerElements();
    // `terminate` is whether the run asks the job to stop. `message` is compared only as a prefix
    // because some messages append details. The errno case shows the reply's hex-coded errmsg
    // decoded and alone, and logs no End. The filling failure still returns true and logs End, but
    // requests termination.
    const struct {
        const char* label;
        std::string body;
        std::string message; // the error box, from its start
        bool result;
        bool endLogged;
        bool terminate;
    } cases[] = {
        {"errno -1", "<response><errno>-1</errno><errmsg>" + hex("单据已删除") + "</errmsg></response>",
         "单据已删除", false, false, false},
        {"not well-formed", "<response><errno>0</errno>",
         "Failed to get print data！\r\nThe reply is not well-formed", false, true, false},
        {"errno not an integer", "<response><errno>x</errno></response>",
         "Failed to get print data！\r\nThe reply's errno at offset 17 is not an integer", false, true,
         false},
        {"empty reply", "", "Failed to get print data！\r\n", false, true, false},
        {"no xml_data", "<response><errno>0</errno></response>",
         "Failed to get print data！\r\nThe reply has no <xml_data> element", false, true, false},
        {"no companyname", envelope("<keyfield/><printor/><printdate/>"),
         "Failed to get print data！\r\nThe print data have no <companyname> element", false, true, false},
        {"merged fields collide",
         envelope(test::fieldList("master_field", {{"a", "int|0"}}) +
                  test::fieldList("detail1_field", {{"m_a", "int|0"}, {"m_a_1", "int|0"}}) + header),
         "Failed to get print data！\r\nDuplicate field name 'm_a_1'", false, true, false},
        {"a field of the fee list missing",
         envelope(test::fieldList("detail1_field", {{"billid", "int|0"}}) + header +
                  test::rowList("detail1_data", {{{"billid", "1"}}})),
         "Failed to get print data！\r\nField 'expenseamt' not found", false, true, false},
        {"a failure while filling",
         envelope(test::fieldList("detail1_field", {{"qty", "t_qty|0"}}) + header +
                  test::rowList("detail1_data", {{{"qty", "x"}}})),
         "[Detail]Error generating print data. Error field：qty\r\n", true, true, true},
    };
    // Each case resets the shown messages, the terminate request and the log, and loads into a
    // fresh PrintData, so the errors, marker counts and sets belong to that case alone.
    for (const auto& c : cases) {
        ui->clear();
        ClearTerminateRequest();
        test::writeFile(dir.file("vxprint.log"), "");
        print::PrintData fresh;
        // Only the fee-list case runs under mode 2057; that is the case whose expected error is
        // the missing expenseamt field.
        session.m_asModeID = std::string(c.label) == "a field of the fee list missing" ? "2057" : "2012";
        session.m_asBillID = "1";
        EXPECT_EQ(loadFrom(c.body, fresh), c.result) << c.label;
        ASSERT_EQ(errors().size(), 1u) << c.label;
        EXPECT_EQ(errors()[0].substr(0, c.message.size()), c.message) << c.label << ": " << errors()[0];
        EXPECT_EQ(count(log(), kBegin), 1) << c.label;
        EXPECT_EQ(count(log(), kEnd), c.endLogged ? 1 : 0) << c.label;
        EXPECT_EQ(TerminateRequested(), c.terminate) << c.label;
    }
}

// The server is created and destroyed inside the block to get an address where nothing listens.
// The load fails with the connection message and logs no End.
TEST_F(ScriptedLoad, ConnectionFailure) {
    std::string host;
    {
        test::RawServer gone([](const std::string&) { return std::string(); });
        host = gone.host();
    } // nothing listens there any more
    session.m_Host = host;
    session.m_Url = "http://" + host + "/ERP/common/print/printdata";
    EXPECT_FALSE(LoadPrintData(session, data));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].rfind("连接服务失败：", 0), 0u) << errors()[0];
    EXPECT_EQ(count(log(), kEnd), 0);
}

// With no key, a scrambled reply fails under the loader's usual heading. Unlike a refused
// connection, the End marker is still written.
TEST_F(ScriptedLoad, UndecodableReply) {
    session.m_asEncry = "true";
    test::UseScrambleKey(""); // no key to unscramble with
    EXPECT_FALSE(loadFrom("c2NyYW1ibGVk"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(
        errors()[0].rfind("Failed to get print data！\r\nThe reply is scrambled but no scramble key", 0), 0u)
        << errors()[0];
    EXPECT_EQ(count(log(), kEnd), 1);
}

// --sample reads each sample document as print mode gets the same bills from the service: the
// same sets, rows and values.
TEST_F(SampleServiceLoad, EverySampleDocumentReadsAsTheServiceSendsIt) {
    namespace fs = std::filesystem;
    // Counted so that an empty or moved samples folder cannot pass with no comparisons made.
    int documents = 0;
    for (const auto& entry : fs::directory_iterator(std::string(VX_SOURCE_DIR) + "/samples/documents")) {
        if (entry.path().extension() != ".xml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++documents;
        const std::string xml = test::readFile(entry.path().string());
        pugi::xml_document file;
        ASSERT_TRUE(file.load_string(xml.c_str()));
        // The bill ids are read from the document itself. Each master row's value under the
        // element named by <keyfield> is joined with commas, giving the same form `load` takes,
        // such as "11,12".
        const pugi::xml_node document = file.child("document");
        const std::string key = document.child_value("keyfield");
        std::string billIds;
        for (pugi::xml_node row : document.child("master_data").children())
            billIds += (billIds.empty() ? "" : ",") + std::string(row.child_value(key.c_str()));
        // The service is asked for the same mode and bills first; then the file is read on its own
        // into a separate PrintData for comparison.
        ASSERT_TRUE(load(document.attribute("modeid").value(), billIds.c_str()));

        PrintData sample;
        ReadSampleDocument(xml, sample, session);
        EXPECT_EQ(sample.m_asKeyField, data.m_asKeyField);
        EXPECT_EQ(sample.m_asCompanyname, data.m_asCompanyname);
        // Each entry pairs a set's name with the set read from the file and the set the service
        // sent.
        const std::pair<const char*, std::pair<const DataSet*, const DataSet*>> sets[] = {
            {"MasterSet", {&sample.MasterSet, &data.MasterSet}},
            {"Detail1Set", {&sample.Detail1Set, &data.Detail1Set}},
            {"Detail2Set", {&sample.Detail2Set, &data.Detail2Set}},
            {"Detail3Set", {&sample.Detail3Set, &data.Detail3Set}},
            {"ApprovedSet", {&sample.ApprovedSet, &data.ApprovedSet}},
            {"MergedSet", {&sample.MergedSet, &data.MergedSet}},
        };
        for (const auto& [name, pair] : sets) {
            const auto& [read, served] = pair;
            SCOPED_TRACE(name);
            ASSERT_EQ(read->recordCount(), served->recordCount());
            ASSERT_EQ(read->fieldCount(), served->fieldCount());
            // Differing cells are counted rather than checked one by one, so that a mismatch gives
            // one failure with a total instead of thousands of lines.
            int differing = 0;
            for (int row = 0; row < read->recordCount(); ++row)
                for (int field = 0; field < read->fieldCount(); ++field)
                    differing += read->valueAt(row, field) == served->valueAt(row, field) ? 0 : 1;
            EXPECT_EQ(differing, 0);
        }
        // Guards against two equally empty sets passing the comparison.
        EXPECT_GT(sample.MergedSet.recordCount(), 0);
    }
    EXPECT_EQ(documents, 5); // the goods labels the fifth
}
