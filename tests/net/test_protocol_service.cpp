// The request cycle and the template download against the sample print service (and, for the
// replies the service never sends, against scripted peers).
#include "core/file_encoders.h"
#include "core/trusted_hosts.h"
#include "net/mime64.h"
#include "net/protocol.h"
#include "net_test_session.h"
#include "proxy_trap.h"
#include "raw_server.h"
#include "support/print_service.h"
#include "support/scoped_env.h"

#include <filesystem>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::NetTest;
using test::PrintServiceOptions;
using test::RawServer;
using test::SamplePrintService;

// Sets every session field the request builders read; the Chinese account name with a space checks
// what the body carries unescaped.
class ProtocolTest : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        session.m_asProdID = "P1";
        session.m_asAccName = "华东精工 001";
        session.m_asOpID = "7";
        session.m_asModeID = "2012";
        session.m_asMenukind = "1";
        session.m_asPrintID = "1";
        session.m_asBillID = "1001";
    }
    // Number of child elements, or 0 for a null node.
    static int rows(pugi::xml_node list) {
        return static_cast<int>(std::distance(list.children().begin(), list.children().end()));
    }
};

// Sends each catalogue action once against one service. Cases run in order and change the
// service's state: template 2 is uploaded, exported and deleted, so the second DeleteTpl of
// template 2 is refused.
TEST_F(ProtocolTest, EveryActionOfTheCatalogueReachesTheServiceAsBuilt) {
    SamplePrintService service;
    service.applyTo(session, "0");
    test::writeFile(session.m_asTplPath + "up.grf", "{\"format\":\"uploaded\"}");
    // Every action's path is this prefix, then the action name, then ".action".
    const std::string line = "/ERP/common/print/printdata!do";
    struct Case {
        const char* label;
        ActionRequest request;
        ActionStatus status;
    };
    const Case cases[] = {
        {"GetTplList", GetTplListRequest(session), ActionStatus::Ok},
        {"GetSysTplList", GetSysTplListRequest(session, "2012", 1), ActionStatus::Ok},
        {"AppendTpl", AppendTplRequest(session, "新样式", 1, 1), ActionStatus::Ok},
        {"ModifTplFile", ModifTplFileRequest(session, 2012, 1, 1), ActionStatus::Ok},
        {"RecoveryTpl", RecoveryTplRequest(session, 2012, 1, 1, 101), ActionStatus::Ok},
        {"UploadTplFile import", ImportTplFileRequest(session, 2, session.m_asTplPath, "up.grf"),
         ActionStatus::Ok},
        {"UploadTplFile designer", UploadDesignRequest(session, 2012, 2, 1, session.m_asTplPath, "up.grf"),
         ActionStatus::Ok},
        {"ExportTplFile export", ExportTplFileRequest(session, 2012, 2, 1), ActionStatus::Ok},
        {"ExportTplFile print", PrintTemplateRequest(session), ActionStatus::Ok},
        {"GetPrintData", GetPrintDataRequest(session), ActionStatus::Ok},
        {"GetTplField", GetTplFieldRequest(session), ActionStatus::Ok},
        {"DeleteTpl", DeleteTplRequest(session, 2012, 2, 1), ActionStatus::Ok},
        {"DeleteTpl again", DeleteTplRequest(session, 2012, 2, 1), ActionStatus::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The log is cleared for each case, so the single logged request belongs to this action.
        service.clearRequestLog();
        pugi::xml_document reply;
        ActionResult result = RunServerAction(session, c.request, reply);
        EXPECT_EQ(result.status, c.status) << result.failure;
        auto logged = service.requests();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].path, line + c.request.action + ".action");
        // The two uploads use a transfer other than Post and append the uploaded file's bytes,
        // hex-encoded, as a filehex field after the params.
        const std::string file =
            c.request.transfer == Transfer::Post ? "" : "&filehex=7B22666F726D6174223A2275706C6F61646564227D";
        EXPECT_EQ(logged[0].body, c.request.params + file);
        // The Referer is the request's own URL on the service host, and Content-Encoding is sent
        // as "utf-8".
        EXPECT_EQ(logged[0].header("Referer"), "http://" + service.host() + logged[0].path);
        EXPECT_EQ(logged[0].header("Content-Encoding"), "utf-8");
    }
    // The session's Chinese values went as raw UTF-8.
    service.clearRequestLog();
    pugi::xml_document reply;
    RunServerAction(session, GetTplListRequest(session), reply);
    // Spaces and Chinese characters reach the body as they are, without percent-encoding.
    EXPECT_EQ(service.requests().at(0).body, "prodid=P1&accName=华东精工 001&modeid=2012&menukind=1&opid=7");
    // Across all cases, only the refused second DeleteTpl showed a message.
    EXPECT_EQ(shown(), std::vector<std::string>{"[错误] 打印模板不存在"});
}

// Line "9" puts OA in front of the path and uses "/do<Action>" with no ".action". A non-empty
// m_asOthAction replaces the data path, so "/fee/printdata" gives
// "/OA/fee/printdata/doGetPrintData", and mode 887 goes to the CW base.
TEST_F(ProtocolTest, LineNineAndTheAlternativeBasesUseTheirAddresses) {
    SamplePrintService service;
    service.applyTo(session, "9");
    struct Case {
        const char* dataurl;
        const char* modeid;
        ActionRequest (*build)(const Session&);
        std::string path;
    };
    const Case cases[] = {
        {"", "2012", GetTplListRequest, "/OA/common/print/printdata/doGetTplList"},
        {"", "2012", GetPrintDataRequest, "/OA/common/print/printdata/doGetPrintData"},
        {"/fee/printdata", "2057", GetPrintDataRequest, "/OA/fee/printdata/doGetPrintData"},
        {"", "887", GetTplFieldRequest, "/CW/doGetTplField"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        session.m_asOthAction = c.dataurl;
        session.m_asModeID = c.modeid;
        // Mode 2057's sample documents are bills 11 and 12; the others use bill 1001.
        session.m_asBillID = std::string(c.modeid) == "2057" ? "11,12" : "1001";
        service.clearRequestLog();
        pugi::xml_document reply;
        ActionResult result = RunServerAction(session, c.build(session), reply);
        ASSERT_EQ(service.requests().size(), 1u);
        EXPECT_EQ(service.requests()[0].path, c.path);
        // Document type 887 has no field catalogue in the samples: the service says so.
        EXPECT_EQ(result.status, std::string(c.modeid) == "887" ? ActionStatus::Rejected : ActionStatus::Ok);
    }
}

// The same print data must come out whether the service scrambles its reply or sends it plain; the
// header, field and row checks compare the decoded content.
TEST_F(ProtocolTest, ScrambledAndPlainRepliesCarryTheSameDocument) {
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "scrambled");
        PrintServiceOptions options;
        options.plain = plain;
        SamplePrintService service(options);
        service.applyTo(session, "0");
        pugi::xml_document reply;
        ActionResult result = RunServerAction(session, GetPrintDataRequest(session), reply);
        ASSERT_EQ(result.status, ActionStatus::Ok) << result.failure;
        EXPECT_EQ(ReplyText(result.data, "companyname"), "华东精工机械有限公司");
        EXPECT_EQ(ReplyText(result.data, "keyfield"), "billid");
        EXPECT_EQ(ReplyText(result.data.child("master_field"), "billcode"), "varchar|30");
        EXPECT_EQ(ReplyText(result.data.child("master_data").first_child(), "clientname"),
                  "苏州恒远自动化设备有限公司");
        EXPECT_EQ(rows(result.data.child("detail1_data")), 30);
        EXPECT_EQ(rows(result.data.child("detail2_data")), 3);
        EXPECT_EQ(rows(result.data.child("detail3_data")), 4);
        EXPECT_EQ(rows(result.data.child("approved_data")), 3);
    }
}

// Both a wrong 32-character key and an empty key give BadReply with a failure text. Neither case
// shows a message box.
TEST_F(ProtocolTest, AKeyThatDoesNotMatchIsAnUnreadableReply) {
    SamplePrintService service;
    service.applyTo(session, "0");
    for (const char* key : {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", ""}) {
        test::UseScrambleKey(key);
        pugi::xml_document reply;
        ActionResult result = RunServerAction(session, GetTplListRequest(session), reply);
        EXPECT_EQ(result.status, ActionStatus::BadReply) << key;
        EXPECT_FALSE(result.failure.empty());
        EXPECT_EQ(result.failure.find(service.key()), std::string::npos); // the key is never shown
    }
    EXPECT_TRUE(shown().empty());
}

// Scripted servers send bodies the sample service never does, and none of them may be reported or
// shown. The valid reply is scrambled with the demo key and then base64-encoded, as the service
// does. Half of it, a non-base64 text and an HTML page are BadReply, an empty body is EmptyReply,
// and only the whole text is Ok.
TEST_F(ProtocolTest, RepliesTheServiceNeverSendsEndInTheMessagePath) {
    session.m_asEncry = "true";
    test::UseScrambleKey(service::kDemoKey);
    std::string valid = "<response><errno>0</errno><xml_data/></response>";
    SetEncrypt(valid, processConfig().secret_char);
    const std::string scrambledValid = Base64Encode2(valid);
    struct Case {
        const char* label;
        std::string body;
        ActionStatus status;
    };
    const Case cases[] = {
        {"empty", "", ActionStatus::EmptyReply},
        {"garbage", "%%% not base64 at all \x01\xff", ActionStatus::BadReply},
        {"truncated", scrambledValid.substr(0, scrambledValid.size() / 2), ActionStatus::BadReply},
        {"whole", scrambledValid, ActionStatus::Ok},
        {"html error page", "<html><body>Service unavailable</body></html>", ActionStatus::BadReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The server answers every request with this case's body.
        RawServer server([&](const std::string&) { return RawServer::response("200 OK", c.body); });
        session.m_Host = server.host();
        session.m_Url = "http://" + session.m_Host + "/ERP/common/print/printdata";
        pugi::xml_document reply;
        ActionResult result = RunServerAction(session, GetTplListRequest(session), reply);
        EXPECT_EQ(result.status, c.status) << result.failure;
        EXPECT_FALSE(result.reported());
        EXPECT_TRUE(shown().empty());
    }
}

// Hosts with a scheme, userinfo, path, query, fragment or blank, an empty host, and data URLs that
// would extend the host or add a query must all end with BadAddress and one message before any
// client is made. The proxy trap records any request that still goes out.
TEST_F(ProtocolTest, HostileAddressesEndBeforeAnyRequest) {
    test::ScopedProxyTrap trap;
    const struct {
        const char* label;
        std::string host, dataUrl;
        ActionRequest (*build)(const Session&);
    } cases[] = {
        {"no host", "", "", GetTplListRequest},
        {"scheme form", "http://evil.invalid", "", GetTplListRequest},
        {"userinfo", "127.0.0.1:1@evil.invalid", "", GetTplListRequest},
        {"path", "evil.invalid/x", "", GetTplListRequest},
        {"query", "evil.invalid?", "", GetTplListRequest},
        {"fragment", "evil.invalid#", "", GetTplListRequest},
        {"blank", "evil .invalid", "", GetTplListRequest},
        {"dataurl that continues the host", "trap.invalid", "@evil.invalid", GetPrintDataRequest},
        {"dataurl with a query", "trap.invalid", "/x?", GetPrintDataRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        boxes_->clear();
        session.m_Host = c.host;
        session.m_Url = "http://" + session.m_Host + "/ERP/common/print/printdata";
        session.m_asOthAction = c.dataUrl;
        pugi::xml_document reply;
        ActionResult result = RunServerAction(session, c.build(session), reply);
        EXPECT_EQ(result.status, ActionStatus::BadAddress);
        EXPECT_TRUE(result.reported());
        EXPECT_FALSE(result.http); // no client was made
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_NE(shown()[0].find("Nothing was sent."), std::string::npos) << shown()[0];
    }
    // Not one of the refused cases sent a request.
    EXPECT_TRUE(trap.requests().empty());
    // The trap catches what the check lets through: a trusted host of the right form is asked for.
    test::ScopedEnv trusted(kTrustedHostsVariable, "trap.invalid");
    session.m_Host = "trap.invalid";
    session.m_Url = "http://trap.invalid/ERP/common/print/printdata";
    session.m_asOthAction.clear();
    pugi::xml_document reply;
    RunServerAction(session, GetTplListRequest(session), reply);
    ASSERT_EQ(trap.requests().size(), 1u);
    EXPECT_EQ(trap.requests()[0].rfind("POST http://trap.invalid/ERP/", 0), 0u) << trap.requests()[0];
}

// The server is destroyed at the end of this block, so its port is closed and connecting to it
// fails.
TEST_F(ProtocolTest, FailuresTheUserIsToldAbout) {
    std::string closed;
    {
        RawServer gone([](const std::string&) { return std::string(); });
        closed = gone.host();
    }
    session.m_Host = closed;
    session.m_Url = "http://" + session.m_Host + "/ERP/common/print/printdata";
    pugi::xml_document reply;
    ActionResult result = RunServerAction(session, GetTplListRequest(session), reply);
    EXPECT_EQ(result.status, ActionStatus::ConnectionFailed);
    EXPECT_TRUE(result.reported());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rfind("[错误] 连接服务失败：", 0), 0u) << shown()[0];
    // The failure is also written to the log under the DoPost tag.
    EXPECT_NE(logText().find("[DoPost请求] 连接服务失败："), std::string::npos);

    boxes_->clear();
    SamplePrintService service;
    service.applyTo(session, "0");
    // Template 999 does not exist in the samples, so the service refuses it with a message.
    result = RunServerAction(session, ModifTplFileRequest(session, 2012, 999, 1), reply);
    EXPECT_EQ(result.status, ActionStatus::Rejected);
    EXPECT_EQ(shown(), std::vector<std::string>{"[错误] 打印模板不存在"});
}

// Text from the service reaches the message box and the log with its control characters escaped:
// a CR LF cannot forge a log line, an ESC sequence cannot reach the terminal of a batch run.
TEST_F(ProtocolTest, ServiceTextIsShownAndLoggedWithControlsEscaped) {
    // The text has CR LF, a line shaped like a log entry and an ESC sequence; in the expected text
    // each control character becomes a visible escape such as \r, \n or \x1b.
    const std::string forged = "\r\n2024-01-01 00:00:00[DoPost请求] forged\x1b[2J";
    const std::string escaped = "\\r\\n2024-01-01 00:00:00[DoPost请求] forged\\x1b[2J";
    session.m_asEncry = "false";
    const struct {
        const char* label;
        std::string response;
        ActionStatus status;
        std::string shown;
    } cases[] = {
        {"HTTP reason", "HTTP/1.1 500 Broken" + forged.substr(2) + "\r\nContent-Length: 0\r\n\r\n",
         ActionStatus::ConnectionFailed, "[错误] 连接服务失败：HTTP/1.1 500 Broken" + escaped.substr(4)},
        {"errmsg",
         RawServer::response("200 OK", "<response><errno>-1</errno><errmsg>" + StreamToHex("no" + forged) +
                                           "</errmsg></response>"),
         ActionStatus::Rejected, "[错误] no" + escaped},
        {"reply that reports a connection failure",
         RawServer::response("200 OK", "Connection service failed" + forged), ActionStatus::ConnectionFailed,
         "[错误] Connection service failed" + escaped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        boxes_->clear();
        // The log is emptied for each case, so the checks below see only this case's lines.
        test::writeFile(dataPaths().logFile, "");
        RawServer server([&](const std::string&) { return c.response; });
        session.m_Host = server.host();
        session.m_Url = "http://" + session.m_Host + "/ERP/common/print/printdata";
        pugi::xml_document reply;
        EXPECT_EQ(RunServerAction(session, GetTplListRequest(session), reply).status, c.status);
        EXPECT_EQ(shown(), std::vector<std::string>{c.shown});
        const std::string log = logText();
        EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
        // No newline reaches the log ahead of the forged text, so it cannot start a log line of
        // its own.
        EXPECT_EQ(log.find("\n2024-01-01"), std::string::npos) << log;
    }
}

// The download removes the cached "old-1-1-2012.grf" but keeps another template's file. The longer
// 1-1-2012.grf from before must end up equal to the served file, so none of its old tail may
// remain.
TEST_F(ProtocolTest, TemplateDownloadClearsTheCacheAndStoresTheServedFile) {
    SamplePrintService service;
    service.applyTo(session, "0");
    test::writeFile(session.m_asTplPath + "old-1-1-2012.grf", "stale");
    test::writeFile(session.m_asTplPath + "1-1-2012.grf", std::string(4000, 'x')); // a longer older download
    test::writeFile(session.m_asTplPath + "2-1-2012.grf", "other template");

    pugi::xml_document reply;
    ActionResult result = RunServerAction(session, ExportTplFileRequest(session, 2012, 1, 1), reply);
    ASSERT_EQ(result.status, ActionStatus::Ok) << result.failure;
    TemplateLocation where = ReadTemplateLocation(result.data);
    EXPECT_EQ(where.fileName, "1-1-2012.grf");
    // The reply path uses backslashes, while the GET that follows asks for
    // "/print/tpl/1-1-2012.grf".
    EXPECT_EQ(where.path, "print\\tpl\\1-1-2012.grf");
    EXPECT_TRUE(HttpMessage(FetchTemplateFile(session, *result.http, where.fileName, where.path, 1, 1)));

    EXPECT_EQ(test::readFile(session.m_asTplPath + where.fileName),
              test::readFile(service.dataDir() + "/templates/1-1-2012.grf"));
    EXPECT_FALSE(fs::exists(session.m_asTplPath + "old-1-1-2012.grf"));
    EXPECT_TRUE(fs::exists(session.m_asTplPath + "2-1-2012.grf"));
    const auto logged = service.requests();
    EXPECT_EQ(logged.back().method, "GET");
    EXPECT_EQ(logged.back().path, "/print/tpl/1-1-2012.grf");

    // A missing template gives the 404 status line with the connection-failure prefix, and no file
    // is written.
    const std::string failure =
        FetchTemplateFile(session, *result.http, "gone.grf", "print/tpl/none.grf", 5, 1);
    EXPECT_EQ(failure, "连接服务失败：HTTP/1.1 404 Not Found");
    EXPECT_FALSE(fs::exists(session.m_asTplPath + "gone.grf"));
}

// Only the last part of the reply's file name is used: "..\\x\\a.grf" is stored as "a.grf" in the
// template folder. The name ".." is refused before any request, so the server sees one GET in all.
TEST_F(ProtocolTest, AReplyFileNameNeverLeavesTheTemplateFolder) {
    RawServer server([](const std::string& request) {
        return request.rfind("GET /print/x/a.grf ", 0) == 0 ? RawServer::response("200 OK", "TEMPLATE")
                                                            : RawServer::response("404 Not Found", "");
    });
    session.m_Host = server.host();
    TVXHttp http;
    ASSERT_TRUE(http.Init(session.m_Host));
    EXPECT_EQ(FetchTemplateFile(session, http, "..\\x\\a.grf", "print\\x\\a.grf", 1, 1), "");
    EXPECT_EQ(test::readFile(session.m_asTplPath + "a.grf"), "TEMPLATE");
    const std::string failure = FetchTemplateFile(session, http, "..", "print\\x\\a.grf", 1, 1);
    EXPECT_EQ(failure.rfind(kFailurePrefix, 0), 0u);
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace vx
