// The field catalogue and the upload against the sample print service (the exact request bodies
// in its log) and against scripted peers for the replies it never sends.
#include "core/file_encoders.h"
#include "designer/field_catalogue.h"
#include "designer/upload_design.h"
#include "designer_fixture.h"
#include "report/report.h"

using namespace vx;
using designer::UploadOutcome;

namespace {

// The sales order template kept with the sources; every catalogue test starts from it.
const std::string kSample = std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order.grf";
// The question asked before the field catalogue replaces the template's fields.
constexpr char kRebuildQuestion[] = "是否需要重新生成记录集？";

// SetUp loads the sample and keeps its saved text in before, so a test can prove an apply left the
// template byte for byte as it was, or reload it between cases.
class CatalogueTest : public test::DesignerTest {
  protected:
    void SetUp() override {
        test::DesignerTest::SetUp();
        ASSERT_TRUE(report.LoadFromFile(kSample)) << report.LastError();
        before = report.SaveToText();
    }
    void apply() {
        pugi::xml_document reply;
        designer::ApplyFieldCatalogue(session, report, reply);
    }
    report::Report report;
    std::string before;
};

} // namespace

TEST_F(CatalogueTest, TheDocumentTypesCatalogueBecomesTheTemplatesFieldsAndParameters) {
    // On service line "10" the request goes under /WB/, as the path check below shows, not under
    // /ERP/ as on line "0".
    startSession("10");
    ui->queueAnswer(platform::IdYes);
    apply();
    ASSERT_EQ(boxes(), std::string("[询问] ") + kRebuildQuestion + "\n");

    const auto sent = requestsOf("GetTplField");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/WB/common/print/printdata!doGetTplField.action");
    // The body is the session's pairs followed by the document type and the operator id.
    EXPECT_EQ(sent[0].body, std::string(test::kSessionPairs) + "&modeid=2012&opid=7");

    // 13 header fields with their prefixes, then the 12 detail fields as sent.
    report::Recordset& fields = report.DetailGrid()->Recordset();
    ASSERT_EQ(fields.FieldCount(), 25);
    EXPECT_EQ(fields.FieldAt(0)->DBFieldName(), "m_billid");
    EXPECT_EQ(fields.FieldAt(13)->DBFieldName(), "billid");
    struct Expect {
        const char* dbName;
        report::DataType type;
        const char* format;
    };
    // Types and display formats are checked for a sample of the header fields, prefixed m_, and of
    // the detail fields.
    const Expect expected[] = {
        {"m_billcode", report::DataType::Text, ""},
        {"m_billdate", report::DataType::DateTime, "yyyy/MM/dd"},
        {"m_amount", report::DataType::Float, "#0.00"},
        {"m_billid", report::DataType::Integer, ""},
        {"quantity", report::DataType::Float, "#0.########"},
        {"price", report::DataType::Float, "#0.########"},
        {"taxrate", report::DataType::Float, ""},
        {"deliverydate", report::DataType::DateTime, "yyyy/MM/dd"},
        {"goodsname", report::DataType::Text, ""},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.dbName);
        report::Field* field = report.FieldByDBName(e.dbName);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->Type(), e.type);
        EXPECT_EQ(field->DisplayFormat(), e.format);
    }
    EXPECT_EQ(report.FieldByDBName("m_billcode")->Name().front(), 'M'); // the header caption prefix
    EXPECT_EQ(report.ParameterCount(), 5);
    EXPECT_NE(report.ParameterByName("帐套"), nullptr);
}

TEST_F(CatalogueTest, NoAnswerARefusalNoAddressOrNoConnectionLeaveTheTemplateAsItWas) {
    struct Case {
        const char* name;
        int answer;
        std::string modeid;
        std::string host; // empty: the sample service
        const char* box;  // how the box after the question begins; empty: no box
    };
    // Each case answers the question and then stops at No, meets a service with no catalogue for
    // type 9999, meets a closed port, or has a host that is not an address; the template must be
    // unchanged in all four.
    const Case cases[] = {
        {"answer No", platform::IdNo, "2012", "", ""},
        {"errno -1", platform::IdYes, "9999", "", "[错误] 单据类型 9999 没有字段目录"},
        {"refused connection", platform::IdYes, "2012", "127.0.0.1:1", "[错误] 连接服务失败："},
        // No client, so no catalogue: not an empty catalogue that would strip every field.
        {"no address", platform::IdYes, "2012", "user@host", "[错误] The LaunchUrl's host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        session.m_asModeID = c.modeid;
        if (!c.host.empty()) {
            session.m_Host = c.host;
            session.m_Url = "http://" + session.m_Host + "/WB/common/print/printdata";
        }
        const size_t sentBefore = requestsOf("GetTplField").size();
        ui->queueAnswer(c.answer);
        apply();
        EXPECT_EQ(report.SaveToText(), before);
        ASSERT_GE(ui->shown().size(), 1u);
        EXPECT_EQ(ui->shown()[0].message, kRebuildQuestion);
        // The second box must begin right after the first box's line in boxes(), that is with
        // c.box.
        if (*c.box) {
            ASSERT_EQ(ui->shown().size(), 2u) << boxes();
            EXPECT_EQ(boxes().find(c.box), boxes().find('\n') + 1) << boxes();
        } else {
            EXPECT_EQ(ui->shown().size(), 1u) << boxes();
        }
        // Only a Yes sent to the sample service adds to its request log; the other hosts are not
        // that service, and No sends nothing at all.
        const bool reachesService = c.answer == platform::IdYes && c.host.empty();
        EXPECT_EQ(requestsOf("GetTplField").size(), sentBefore + (reachesService ? 1 : 0));
    }
}

TEST_F(CatalogueTest, AnUnreadableCatalogueIsReportedAndTheTemplateRebuiltFromTheRowsRead) {
    // Two well-formed rows; the second carries a billtype element and comes out with the m_ prefix
    // and an M caption prefix, as checked below.
    const std::string goodRows = "<row><fieldenname>61</fieldenname><userdefname>41</userdefname>"
                                 "<fieldspecs>696E747C34</fieldspecs></row>"
                                 "<row><billtype>31</billtype><fieldenname>62</fieldenname>"
                                 "<userdefname>42</userdefname><fieldspecs>7C</fieldspecs></row>";
    struct Case {
        const char* name;
        std::string body;
        int fields;
        bool error;
    };
    // Unreadable replies leave no fields and an error box; a row without userdefname keeps the two
    // rows read before it yet still shows the error; a reply with no list leaves no fields
    // quietly.
    const Case cases[] = {
        {"not XML", "this is no reply", 0, true},
        {"empty reply", "", 0, true},
        {"errno not a number", "<response><errno>x</errno><errmsg></errmsg></response>", 0, true},
        {"a row lacks userdefname",
         "<response><errno>0</errno><errmsg></errmsg><xml_data><list>" + goodRows +
             "<row><fieldenname>63</fieldenname><fieldspecs>7C</fieldspecs></row></list></xml_data></"
             "response>",
         2, true},
        {"no list", "<response><errno>0</errno><errmsg></errmsg><xml_data></xml_data></response>", 0, false},
        {"two rows",
         "<response><errno>0</errno><errmsg></errmsg><xml_data><list>" + goodRows +
             "</list></xml_data></response>",
         2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer answers every request with this body, and the session is moved to it on service
        // line "0" with plain replies.
        auto peer = answerWith(c.body);
        // Reloaded before each case, since an apply replaces the fields and would carry them into
        // the next case.
        ASSERT_TRUE(report.LoadFromText(before));
        ui->clear();
        ui->queueAnswer(platform::IdYes);
        apply();
        EXPECT_EQ(report.DetailGrid()->Recordset().FieldCount(), c.fields);
        EXPECT_EQ(report.ParameterCount(), 5);
        if (c.fields == 2) {
            EXPECT_EQ(report.FieldByDBName("a")->Name(), "A");
            EXPECT_EQ(report.FieldByDBName("m_b")->Name(), "MB");
        }
        // The error is the second box, titled 错误, whose message starts with this text and a CR LF.
        const bool shown = ui->shown().size() == 2 && ui->shown()[1].title == "错误" &&
                           ui->shown()[1].message.rfind("获取模板参数字段出错！\r\n", 0) == 0;
        EXPECT_EQ(shown, c.error) << boxes();
        if (!c.error) {
            EXPECT_EQ(ui->shown().size(), 1u) << boxes();
        }
    }
}

namespace {

class UploadTest : public test::DesignerTest {
  protected:
    // The sales order upload, with another printid where a test needs one, reading fileName from
    // the template folder.
    designer::DesignUpload order(int printid = test::kOrderPrintid) {
        return {test::kOrderModid, printid, test::kOrderMenukind, session.m_asTplPath, fileName};
    }
    UploadOutcome upload(const designer::DesignUpload& what) {
        pugi::xml_document reply;
        return designer::UploadDesign(session, what, reply);
    }
    std::string fileName;
};

} // namespace

TEST_F(UploadTest, TheFileGoesAsHexOrAsADecimalListAndTheServiceStoresItsBytes) {
    fileName = fetchOrder();
    ASSERT_FALSE(fileName.empty());
    // Bytes that a text-only path would mangle: a NUL, high bytes, CR LF.
    const std::string bytes = test::readFile(session.m_asTplPath + fileName) + std::string("\0\xff\r\n", 4);
    test::writeFile(session.m_asTplPath + fileName, bytes);
    const std::string pairs = std::string(test::kSessionPairs) + "&modeid=2012&printid=1&menukind=1&opid=7";
    struct Case {
        const char* ispg;
        std::string filehex;
    };
    const Case cases[] = {
        {"0", StreamToHex(bytes)}, {"1", StreamToByteList(bytes)}, {"", StreamToHex(bytes)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ispg=") + c.ispg);
        session.m_asIsPG = c.ispg;
        ui->clear();
        // The stored copy is overwritten first, so finding the bytes afterwards shows that this
        // upload stored them.
        test::writeFile(service.dataDir() + "/templates/1-1-2012.grf", "old");
        EXPECT_EQ(upload(order()), UploadOutcome::Accepted);
        EXPECT_EQ(boxes(), "[提示] 上传成功\n");
        const auto sent = requestsOf("UploadTplFile");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().path, "/ERP/common/print/printdata!doUploadTplFile.action");
        EXPECT_EQ(sent.back().body, pairs + "&filehex=" + c.filehex);
        EXPECT_EQ(storedTemplate(1, 1, 2012), bytes);
    }
}

TEST_F(UploadTest, RefusalsFailuresAndQuietRepliesAreToldOnceAndAnUnreadableReplyThrows) {
    fileName = fetchOrder();
    ASSERT_FALSE(fileName.empty());
    // The service has no template with printid 77, and its refusal is shown once as an error box.
    EXPECT_EQ(upload(order(77)), UploadOutcome::Refused);
    EXPECT_EQ(boxes(), "[错误] 打印模板不存在\n");

    ui->clear();
    fileName = "missing.grf";
    // A file missing from the template folder stops the upload before anything is sent.
    EXPECT_EQ(upload(order()), UploadOutcome::NotSent);
    EXPECT_EQ(ui->shown().front().message, "文件不存在,请检查!");

    fileName = "1-1-2012.grf";
    struct Case {
        const char* name;
        std::string body;
    };
    // An empty reply counts as unanswered, while a malformed one or one without errmsg throws
    // ReplyError; none of them shows a box.
    for (const Case& c : {Case{"empty", ""}, Case{"not XML", "<response><errno>"},
                          Case{"no errmsg", "<response><errno>0</errno></response>"}}) {
        SCOPED_TRACE(c.name);
        auto peer = answerWith(c.body);
        ui->clear();
        if (c.body.empty()) {
            EXPECT_EQ(upload(order()), UploadOutcome::Unanswered);
        } else {
            EXPECT_THROW(upload(order()), ReplyError);
        }
        EXPECT_EQ(boxes(), "");
        // Each peer sees exactly one request, so no reply is retried.
        EXPECT_EQ(peer->requests().size(), 1u);
    }
}
