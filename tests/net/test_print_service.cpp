// The sample print service as the program sees it: template commands, print data, field catalogue,
// template files and what it refuses.
#include "net/protocol.h"
#include "net_test_session.h"
#include "support/print_service.h"

#include <httplib.h>

namespace vx {
namespace {

using test::NetTest;
using test::SamplePrintService;

// Fixture that points the session at a fresh SamplePrintService on line "0" and fixes document
// type 2012 with menu kind 1, which every request builder below reads from the session.
class SampleServiceTest : public NetTest {
  protected:
    // applyTo runs after NetTest::SetUp so the service's settings land on the reset session; mode
    // and menu kind are set after applyTo, so they hold these values whatever applyTo wrote.
    void SetUp() override {
        NetTest::SetUp();
        service_.applyTo(session, "0");
        session.m_asModeID = "2012";
        session.m_asMenukind = "1";
    }

    // Every action goes through here into the shared reply_; a status other than Ok or Rejected
    // fails the test, but the result is still returned so callers can check the status themselves.
    ActionResult run(const ActionRequest& request) {
        ActionResult result = RunServerAction(session, request, reply_);
        EXPECT_TRUE(result.ok() || result.status == ActionStatus::Rejected)
            << request.action << ": " << result.failure;
        return result;
    }

    // "printid:printname" of each listed row.
    std::vector<std::string> listed(const ActionRequest& request) {
        std::vector<std::string> out;
        ActionResult result = run(request);
        // A reply without a list yields an empty vector, because pugixml's null node has no
        // children.
        for (pugi::xml_node row : result.data.child("list").children())
            out.push_back(ReplyText(row, "printid") + ":" + ReplyText(row, "printname"));
        return out;
    }

    // Turns a template action into the served file's text. A non-Ok status becomes "<n>" with the
    // numeric status, so a refusal never equals real file contents. Otherwise the file named in
    // the reply is fetched into the session's template folder and read back; FetchTemplateFile
    // returns "" on success.
    std::string download(const ActionRequest& request) {
        ActionResult result = run(request);
        if (!result.ok()) return "<" + std::to_string(static_cast<int>(result.status)) + ">";
        TemplateLocation where = ReadTemplateLocation(result.data);
        EXPECT_EQ(FetchTemplateFile(session, *result.http, where.fileName, where.path, 0, 0), "");
        return test::readFile(session.m_asTplPath + where.fileName);
    }

    // A new service comes with each test's fixture, so templates added or deleted in one test do
    // not reach another.
    SamplePrintService service_;
    // Every run writes its reply here, so the nodes of an earlier ActionResult belong to a
    // replaced document once the next request has run.
    pugi::xml_document reply_;
};

// One template's life: appended after the three listed ones as id 103, overwritten by uploads with
// IsPG "0" and "1" and by an empty file, restored from system template 101, then deleted, which
// leaves three rows again.
TEST_F(SampleServiceTest, TemplatesAreAppendedUploadedRestoredAndDeleted) {
    EXPECT_EQ(listed(GetTplListRequest(session)),
              (std::vector<std::string>{"1:销售订单", "2:销售订单(大批量明细)", "12:销售订单(作废标记)"}));
    EXPECT_EQ(listed(GetSysTplListRequest(session, "2012", 1)),
              std::vector<std::string>{"101:销售订单(系统标准)"});
    // Kept to compare with the template after it is restored from system template 101.
    const std::string system = download(ExportTplFileRequest(session, 2012, 101, 1));

    ActionResult added = run(AppendTplRequest(session, "报价单 A&B+C=100%", 1, 1));
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(ReplyText(added.envelope, "errmsg"), "新增成功");
    // The id is parsed before the next run replaces reply_.
    const int id = std::stoi(ReplyText(added.data, "printid"));
    EXPECT_EQ(id, 103);
    EXPECT_EQ(listed(GetTplListRequest(session)).back(), "103:报价单 A&B+C=100%");

    test::writeFile(session.m_asTplPath + "edited.grf", "{\"edited\":\"设计\"}");
    // The upload is checked under both values of IsPG, and each time the download must return the
    // uploaded bytes.
    for (const char* ispg : {"0", "1"}) {
        session.m_asIsPG = ispg;
        ActionResult uploaded =
            run(UploadDesignRequest(session, 2012, id, 1, session.m_asTplPath, "edited.grf"));
        EXPECT_EQ(ReplyText(uploaded.envelope, "errmsg"), "上传成功");
        EXPECT_EQ(download(ModifTplFileRequest(session, 2012, id, 1)), "{\"edited\":\"设计\"}")
            << "ispg=" << ispg;
    }
    // An empty upload is stored, not refused: the download afterwards is empty.
    test::writeFile(session.m_asTplPath + "empty.grf", "");
    run(UploadDesignRequest(session, 2012, id, 1, session.m_asTplPath, "empty.grf"));
    EXPECT_EQ(download(ModifTplFileRequest(session, 2012, id, 1)), "");

    ActionResult restored = run(RecoveryTplRequest(session, 2012, id, 1, 101));
    EXPECT_EQ(ReplyText(restored.envelope, "errmsg"), "恢复成功");
    EXPECT_EQ(download(ModifTplFileRequest(session, 2012, id, 1)), system);
    // Recovery from system template 0 is refused, and its message is the only one shown in the
    // whole test.
    EXPECT_EQ(run(RecoveryTplRequest(session, 2012, id, 1, 0)).status, ActionStatus::Rejected);

    EXPECT_EQ(ReplyText(run(DeleteTplRequest(session, 2012, id, 1)).envelope, "errmsg"), "删除成功");
    EXPECT_EQ(listed(GetTplListRequest(session)).size(), 3u);
    EXPECT_EQ(shown(), std::vector<std::string>{"[错误] 请选择要恢复的系统模板"});
}

// A name of blanks is refused, and a new template built on printid 0 gets the contents of system
// template 101.
TEST_F(SampleServiceTest, ANewTemplateNeedsANameAndFallsBackToTheSystemTemplate) {
    EXPECT_EQ(run(AppendTplRequest(session, "  ", 1, 1)).status, ActionStatus::Rejected);
    ActionResult added = run(AppendTplRequest(session, "无基础模板", 0, 1)); // line "10" sends printid 0
    ASSERT_TRUE(added.ok());
    const int id = std::stoi(ReplyText(added.data, "printid")); // the next request replaces the reply
    const std::string created = download(ModifTplFileRequest(session, 2012, id, 1));
    EXPECT_EQ(created, download(ExportTplFileRequest(session, 2012, 101, 1)));
    EXPECT_EQ(shown(), std::vector<std::string>{"[错误] 模板名称不能为空"});
}

// With an empty menu kind, the row leaves the menukind element out entirely rather than sending it
// empty.
TEST_F(SampleServiceTest, ListRowsLeaveOutAnUnsetMenuKind) {
    session.m_asModeID = "2057";
    session.m_asMenukind = "";
    ActionResult result = run(GetTplListRequest(session));
    pugi::xml_node row = result.data.child("list").first_child();
    EXPECT_EQ(ReplyText(row, "printname"), "加工费清单");
    EXPECT_FALSE(row.child("menukind"));
}

// Each case gives a bill's master and detail row counts and whether it has detail2 fields; "11,12"
// asks for two bills at once, so there are two master rows.
TEST_F(SampleServiceTest, PrintDataOfEverySampleDocument) {
    struct Case {
        const char* modeid;
        const char* billid;
        int masterRows;
        int detailRows;
        bool detail2;
    };
    const Case cases[] = {
        {"2012", "1001", 1, 30, true}, {"2012", "9001", 1, 10000, false}, {"2057", "11,12", 2, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.billid);
        session.m_asModeID = c.modeid;
        session.m_asBillID = c.billid;
        ActionResult result = run(GetPrintDataRequest(session));
        ASSERT_TRUE(result.ok());
        auto count = [&](const char* name) {
            pugi::xml_node list = result.data.child(name);
            return static_cast<int>(std::distance(list.children().begin(), list.children().end()));
        };
        EXPECT_EQ(count("master_data"), c.masterRows);
        EXPECT_EQ(count("detail1_data"), c.detailRows);
        EXPECT_EQ(static_cast<bool>(result.data.child("detail2_field")), c.detail2);
        for (const char* header :
             {"keyfield", "companyname", "printor", "printdate", "reportname", "accsetname"})
            EXPECT_FALSE(ReplyText(result.data, header).empty()) << header;
    }
    // reply_ still holds the last case's reply (bills "11,12"), and its last detail row belongs to
    // bill 12, the second bill asked for.
    pugi::xml_node last = reply_.document_element().child("xml_data").child("detail1_data").last_child();
    EXPECT_EQ(ReplyText(last, "billid"), "12");

    session.m_asModeID = "2012";
    session.m_asBillID = "9001";
    // The 10000-row bill numbers its items from its last row's number, and the goods code is
    // "SPR-" followed by that item number.
    ActionResult longDocument = run(GetPrintDataRequest(session));
    pugi::xml_node row = longDocument.data.child("detail1_data").last_child();
    EXPECT_EQ(ReplyText(row, "itemno"), "10000");
    EXPECT_EQ(ReplyText(row, "goodscode"), "SPR-10000");

    // A bill unknown to the samples is refused.
    session.m_asBillID = "4711";
    EXPECT_EQ(run(GetPrintDataRequest(session)).status, ActionStatus::Rejected);
}

// Print data are encoded once per request and sent again as they were: gzip only to a client that
// takes it (the program does), the same text either way, and each bill its own reply.
TEST_F(SampleServiceTest, PrintDataAreGzippedOnlyForClientsThatTakeIt) {
    const std::string action = session.m_Url + "!doGetPrintData.action";
    const std::string path = action.substr(action.find(session.m_Host) + session.m_Host.size());
    httplib::Client client("127.0.0.1", service_.port());
    // Without this the client would unpack gzip itself, and the magic bytes and compressed size
    // could not be checked.
    client.set_decompress(false);
    auto post = [&](const char* encoding, const std::string& body) {
        auto result =
            client.Post(path, {{"Accept-Encoding", encoding}}, body, "application/x-www-form-urlencoded");
        EXPECT_TRUE(result && result->status == 200) << body;
        return result ? *result : httplib::Response{};
    };
    const httplib::Response plain = post("identity", "modeid=2012&billid=9001");
    const httplib::Response gzipped = post("gzip, deflate", "modeid=2012&billid=9001");
    EXPECT_FALSE(plain.has_header("Content-Encoding"));
    EXPECT_EQ(gzipped.get_header_value("Content-Encoding"), "gzip");
    ASSERT_GE(gzipped.body.size(), 2u);
    EXPECT_EQ(gzipped.body.substr(0, 2), "\x1f\x8b");
    // For the 10000-row bill, gzip must shrink the reply to less than a quarter of the plain body.
    EXPECT_LT(gzipped.body.size(), plain.body.size() / 4);
    // Asking for gzip alone gets the very same bytes as "gzip, deflate".
    EXPECT_EQ(post("gzip", "modeid=2012&billid=9001").body, gzipped.body);

    TVXHttp http;
    ASSERT_TRUE(http.Init(session.m_Host));
    // TVXHttp gets exactly the plain text from a server that may gzip, so the program unpacks the
    // reply itself.
    EXPECT_EQ(http.DoPost(action, "modeid=2012&billid=9001"), plain.body) << "decoded by the program";
    const std::string otherBill = http.DoPost(action, "modeid=2012&billid=1001");
    // A second bill gets its own reply rather than the first bill's.
    EXPECT_EQ(otherBill, post("identity", "modeid=2012&billid=1001").body);
    EXPECT_NE(otherBill, plain.body);
}

// Header fields carry billtype "1", and detail fields have no billtype element; a row with any
// other billtype is counted as neither.
TEST_F(SampleServiceTest, FieldCatalogueMarksHeaderFields) {
    ActionResult result = run(GetTplFieldRequest(session));
    std::vector<std::string> first;
    int headers = 0, details = 0;
    for (pugi::xml_node row : result.data.child("list").children()) {
        if (OptionalReplyText(row, "billtype") == "1") ++headers;
        if (!row.child("billtype")) ++details;
        if (first.empty())
            first = {ReplyText(row, "fieldenname"), ReplyText(row, "userdefname"),
                     ReplyText(row, "fieldspecs")};
    }
    EXPECT_EQ(headers, 13);
    EXPECT_EQ(details, 12);
    EXPECT_EQ(first, (std::vector<std::string>{"billid", "单据ID", "t_keyid|0"}));
}

// An unknown action, a wrong base path, template paths that climb out with encoded dots or
// slashes, an empty template path, and the service's own files all get 404, returned with
// kFailurePrefix in front.
TEST_F(SampleServiceTest, RefusesUnknownActionsAndPathsOutsideItsTemplates) {
    TVXHttp http;
    ASSERT_TRUE(http.Init(session.m_Host));
    const std::string notFound = std::string(kFailurePrefix) + "HTTP/1.1 404 Not Found";
    EXPECT_EQ(http.DoPost(session.m_Url + "!doDropTables.action", "a=1"), notFound);
    EXPECT_EQ(http.DoPost("http://" + session.m_Host + "/elsewhere!doGetTplList.action", "a=1"), notFound);
    for (const char* path : {"/print/tpl/%2E%2E%2Ftemplates.ini", "/print/tpl/..%2F..%2F..%2Fetc%2Fpasswd",
                             "/print/tpl/%2E%2E", "/print/tpl/", "/templates.ini", "/requests.log"})
        EXPECT_EQ(http.DoGetFile("http://" + session.m_Host + path, session.m_asTplPath + "got.grf"),
                  notFound)
            << path;
    // A real template path under /print/tpl/ is fetched, and "" means success.
    EXPECT_EQ(http.DoGetFile("http://" + session.m_Host + "/print/tpl/1-1-2012.grf",
                             session.m_asTplPath + "got.grf"),
              "");
}

} // namespace
} // namespace vx
