// The catalogue of ServerActions: addresses and request texts, byte for byte.
#include "net/form_text.h"
#include "net/http_client.h"
#include "net/server_actions.h"
#include "net_test_session.h"

namespace vx {
namespace {

using test::NetTest;

// Fixture that fills the session with fixed values, so each request's address and parameter text
// can be compared as exact strings. Each action's address is m_Url followed by
// "!do<Action>.action", as the cases below expect.
class RequestTest : public NetTest {
  protected:
    void SetUp() override {
        // The base SetUp runs before the assignments, so the values written here are the last ones
        // written.
        NetTest::SetUp();
        session.m_Host = "srv:8080";
        session.m_Url = "http://srv:8080/ERP/common/print/printdata";
        session.m_asProdID = "P1";
        // A non-ASCII account name shows that the session's own values reach params unescaped: the
        // expected text keeps "accName=华东账套" as it is.
        session.m_asAccName = "华东账套";
        session.m_asOpID = "op7";
        session.m_asModeID = "2012";
        session.m_asMenukind = "1";
        session.m_asPrintID = "5";
        session.m_asBillID = "1001";
    }
};

// Fixes EncodeFormValue's rule. &, + and = are always escaped, and a % becomes %25 only when two
// hex digits do not follow it. For "%%41", the first % is followed by "%4", so it becomes %25; the
// second starts "%41" and stays, giving "%25%41".
TEST(FormText, EncodesTheSeparatorsAndPercentsThatBeginNoEscape) {
    const struct {
        const char* label;
        std::string value, sent;
    } cases[] = {
        {"separators", "A&B+C=D%E", "A%26B%2BC%3DD%25E"},
        {"an escape from the LaunchUrl goes as it is", "a%20b", "a%20b"},
        {"escapes in either case", "%7c%5C%e4%B8%AD", "%7c%5C%e4%B8%AD"},
        {"a bare percent at the end", "50%", "50%25"},
        {"one hex digit is no escape", "%A", "%25A"},
        {"a non-hex digit is no escape", "%G0 %0G", "%25G0 %250G"},
        {"percent before an escape", "%%41", "%25%41"},
        {"encoded separators stay encoded", "%26%3D%2B&", "%26%3D%2B%26"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeFormValue(c.value), c.sent) << c.label;
    // Only the separators and lone percents change: blanks, /, #, ?, ;, :, commas and non-ASCII
    // text all pass through untouched.
    EXPECT_EQ(EncodeFormValue("销售 订单/#?;:,"), "销售 订单/#?;:,");
    // FormText joins pairs with & in call order and writes integers in decimal, negatives
    // included. An empty value still writes its key and "=".
    EXPECT_EQ(FormText().add("a", "").add("b", 0).add("c", -3).text(), "a=&b=0&c=-3");
}

// Pair order differs from action to action, and the server reads pairs by position in none of
// these strings. The expected texts therefore pin each action's own order exactly, not just its
// set of pairs.
TEST_F(RequestTest, EveryActionSendsItsPairsInCatalogueOrder) {
    // The shared address prefix is m_Url plus "!do"; each action appends its name and ".action".
    const std::string base = "http://srv:8080/ERP/common/print/printdata!do";
    const std::string pairs = "prodid=P1&accName=华东账套";
    struct Case {
        const char* label;
        ActionRequest request;
        std::string url;
        std::string params;
    };
    // Arguments given to a builder replace the session's values. GetSysTplList with "2057" sends
    // modeid=2057 though the session holds 2012. AppendTpl's name "新模板 A&B+C" goes out as "新模板
    // A%26B%2BC": only the & and + are escaped.
    const Case cases[] = {
        {"GetTplList", GetTplListRequest(session), base + "GetTplList.action",
         pairs + "&modeid=2012&menukind=1&opid=op7"},
        {"GetSysTplList", GetSysTplListRequest(session, "2057", 1), base + "GetSysTplList.action",
         pairs + "&modeid=2057&menukind=1&opid=op7"},
        {"AppendTpl", AppendTplRequest(session, "新模板 A&B+C", 3, 2), base + "AppendTpl.action",
         pairs + "&opid=op7&modeid=2012&printName=新模板 A%26B%2BC&printid=3&menukind=2"},
        {"ModifTplFile", ModifTplFileRequest(session, 2013, 6, 2), base + "ModifTplFile.action",
         pairs + "&modeid=2013&printid=6&menukind=2&opid=op7"},
        {"DeleteTpl", DeleteTplRequest(session, 2013, 6, 2), base + "DeleteTpl.action",
         pairs + "&modeid=2013&printid=6&menukind=2&opid=op7"},
        {"RecoveryTpl", RecoveryTplRequest(session, 2013, 6, 2, 101), base + "RecoveryTpl.action",
         pairs + "&modeid=2013&printid=6&menukind=2&templateid=101&opid=op7"},
        {"UploadTplFile import", ImportTplFileRequest(session, 6, "/in/", "a.grf"),
         base + "UploadTplFile.action", pairs + "&modeid=2012&opid=op7&printid=6&menukind=1"},
        {"UploadTplFile designer", UploadDesignRequest(session, 2013, 9, 2, "/t/", "b.grf"),
         base + "UploadTplFile.action", pairs + "&modeid=2013&printid=9&menukind=2&opid=op7"},
        {"ExportTplFile export", ExportTplFileRequest(session, 2013, 6, 2), base + "ExportTplFile.action",
         pairs + "&modeid=2013&printid=6&menukind=2&opid=op7&optype=1"},
        {"ExportTplFile print", PrintTemplateRequest(session), base + "ExportTplFile.action",
         pairs + "&modeid=2012&printid=5&menukind=1&opid=op7&optype=0"},
        {"GetPrintData", GetPrintDataRequest(session), base + "GetPrintData.action",
         pairs + "&modeid=2012&billid=1001&printid=5&opid=op7&asfilter=&encode=utf8"},
        {"GetTplField", GetTplFieldRequest(session), base + "GetTplField.action",
         pairs + "&modeid=2012&opid=op7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.request.url, c.url);
        EXPECT_EQ(c.request.params, c.params);
        // rfind(prefix, 0) == 0 is a prefix test. The two labels starting "UploadTplFile" expect
        // Transfer::UploadHex with the session's m_asIsPG as the fixture leaves it; every other
        // action is a Post.
        EXPECT_EQ(c.request.transfer,
                  std::string(c.label).rfind("UploadTplFile", 0) == 0 ? Transfer::UploadHex : Transfer::Post);
    }
    // The upload's folder and file name travel in their own fields, not in params; the expected
    // params above hold neither.
    const ActionRequest upload = ImportTplFileRequest(session, 6, "/in/", "a.grf");
    EXPECT_EQ(upload.uploadFolder, "/in/");
    EXPECT_EQ(upload.uploadFile, "a.grf");
}

// Only the exact string "1" selects the decimal byte list. "0", empty and "01" all give hex, so
// the choice is a string comparison, not a numeric one.
TEST_F(RequestTest, UploadsUseTheDecimalListOnlyWhenIspgIsOne) {
    for (const auto& [ispg, transfer] :
         {std::pair{"1", Transfer::UploadByteList}, std::pair{"0", Transfer::UploadHex},
          std::pair{"", Transfer::UploadHex}, std::pair{"01", Transfer::UploadHex}}) {
        session.m_asIsPG = ispg;
        EXPECT_EQ(ImportTplFileRequest(session, 1, "", "a").transfer, transfer) << "ispg=" << ispg;
        EXPECT_EQ(UploadDesignRequest(session, 1, 1, 1, "", "a").transfer, transfer) << "ispg=" << ispg;
    }
}

// Both requests take their base from m_asIsA4, the dataurl in m_asOthAction and m_asModeID.
// AdaptServiceUrl then applies the rewrite for isa4 "9" before the comparison.
TEST_F(RequestTest, PrintDataAndFieldCatalogueHaveAlternativeBases) {
    struct Case {
        const char* isa4;
        const char* dataurl;
        const char* modeid;
        std::string printData; // address as sent (after the line-9 rewrite)
        std::string tplField;
    };
    const std::string h = "http://srv:8080";
    // With modeid 2012, the field catalogue stays on the service's own base. With modeid 887 and
    // isa4 "0" or "7", both requests go to /CW plus the dataurl. With isa4 "1", the dataurl is
    // used without the /CW prefix.
    const Case cases[] = {
        {"0", "", "2012", h + "/ERP/common/print/printdata!doGetPrintData.action",
         h + "/ERP/common/print/printdata!doGetTplField.action"},
        {"1", "/fee/data", "2012", h + "/fee/data!doGetPrintData.action",
         h + "/common/print/printdata!doGetTplField.action"},
        {"9", "/fee/data", "2012", h + "/OA/fee/data/doGetPrintData",
         h + "/OA/common/print/printdata/doGetTplField"},
        {"10", "/fee/data", "2012", h + "/WB/fee/data!doGetPrintData.action",
         h + "/WB/common/print/printdata!doGetTplField.action"},
        {"0", "/fee/data", "887", h + "/CW/fee/data!doGetPrintData.action",
         h + "/CW/fee/data!doGetTplField.action"},
        {"7", "/x", "887", h + "/CW/x!doGetPrintData.action", h + "/CW/x!doGetTplField.action"},
        {"9", "", "887", h + "/OA/common/print/printdata/doGetPrintData", h + "/CW/doGetTplField"},
        {"1", "/fee", "887", h + "/fee!doGetPrintData.action", h + "/fee!doGetTplField.action"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("isa4=") + c.isa4 + " dataurl=" + c.dataurl + " modeid=" + c.modeid);
        session.m_asIsA4 = c.isa4;
        // m_Url is rebuilt from ServiceLineFor for each case, so every row starts from that isa4's
        // own base. The modeid 2012 field addresses show it: /ERP for "0", /OA for "9" and /WB for
        // "10".
        session.m_Url = "http://" + session.m_Host + ServiceLineFor(c.isa4).path;
        session.m_asOthAction = c.dataurl;
        session.m_asModeID = c.modeid;
        // The filter is set in every row, yet only the modeid 887 field request carries it: the
        // pair asfilter=a%3Db comes last, with its = escaped.
        session.m_asFilter = "a=b";
        EXPECT_EQ(AdaptServiceUrl(GetPrintDataRequest(session).url, c.isa4), c.printData);
        EXPECT_EQ(AdaptServiceUrl(GetTplFieldRequest(session).url, c.isa4), c.tplField);
        const bool withFilter = std::string(c.modeid) == "887";
        EXPECT_EQ(GetTplFieldRequest(session).params.ends_with("&opid=op7&asfilter=a%3Db"), withFilter);
    }
}

// Under isa4 "9", every "!" becomes "/" and each trailing ".action" is dropped, so
// "a!b!c.action.action" becomes "a/b/c". An address with neither, such as a .grf file, stays as it
// is. Any other isa4, empty included, leaves the address unchanged.
TEST_F(RequestTest, LineNineRewritesEveryAddress) {
    struct Case {
        const char* isa4;
        std::string url;
        std::string sent;
    };
    const Case cases[] = {
        {"9", "http://h/OA/common/print/printdata!doGetTplList.action",
         "http://h/OA/common/print/printdata/doGetTplList"},
        {"9", "http://h/print/tpl/3-1-2012.grf", "http://h/print/tpl/3-1-2012.grf"},
        {"9", "http://h/a!b!c.action.action", "http://h/a/b/c"},
        {"0", "http://h/ERP/common/print/printdata!doGetTplList.action",
         "http://h/ERP/common/print/printdata!doGetTplList.action"},
        {"", "http://h/x!doA.action", "http://h/x!doA.action"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdaptServiceUrl(c.url, c.isa4), c.sent) << "isa4=" << c.isa4 << " " << c.url;
}

} // namespace
} // namespace vx
