// The "https" setting against the sample print service behind TLS on 127.0.0.1: a throwaway
// certificate authority and server certificate are made with openssl for each run.
#include "core/ini_values.h"
#include "net/protocol.h"
#include "net_test_session.h"
#include "support/print_service.h"

#include <cstdlib>

namespace vx {
namespace {

using test::PrintServiceOptions;
using test::SamplePrintService;

// A certificate authority and the certificates it signs, in a folder of their own.
class TestCertificates {
  public:
    TestCertificates() {
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj '/CN=VXPrint test CA' -keyout ca.key -out ca.pem");
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj '/CN=Another CA' -keyout other-ca.key -out other-ca.pem");
        sign("server", "IP:127.0.0.1");
        sign("wrong-name", "DNS:print.example");
    }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    // Runs each command inside the certificate folder with its output appended to openssl.log, and
    // throws with that log's contents on any nonzero exit status.
    void run(const std::string& command) const {
        const std::string line = "cd '" + dir_.path() + "' && " + command + " >>openssl.log 2>&1";
        if (std::system(line.c_str()) != 0)
            throw std::runtime_error("openssl failed: " + test::readFile(dir_.file("openssl.log")));
    }
    // NAME.pem and NAME.key: a server certificate for `altName`, signed by the test CA.
    void sign(const std::string& name, const std::string& altName) const {
        // The extension file marks the certificate as a non-CA server certificate and sets its
        // subject alternative name, which is what the host name check compares against.
        test::writeFile(dir_.file(name + ".ext"), "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                                  "extendedKeyUsage=serverAuth\nsubjectAltName=" +
                                                      altName + "\n");
        // A new key and signing request, which the test CA then signs; -CAcreateserial creates the
        // serial file on the first signing.
        run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" + name +
            "' -keyout " + name + ".key -out " + name + ".csr");
        run("openssl x509 -req -in " + name +
            ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile " + name + ".ext -out " + name +
            ".pem");
    }
    test::TempDir dir_;
};

class HttpsTest : public test::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        session.m_asModeID = "2012";
        session.m_asMenukind = "1";
    }
    PrintServiceOptions tls(const std::string& name) const {
        PrintServiceOptions options;
        options.tlsCert = certificates().file(name + ".pem");
        options.tlsKey = certificates().file(name + ".key");
        return options;
    }
    // Made once for the test program, on first use (never while the tests are only listed).
    static const TestCertificates& certificates() {
        // A function-local static is built once, on the first call, and C++ makes that
        // initialisation thread-safe.
        static const TestCertificates made;
        return made;
    }
};

// With the test CA configured, the session URL must switch to https. All three requests (template
// list, export location and file download) must then reach the TLS service with nothing shown.
TEST_F(HttpsTest, TheSettingReachesTheServiceOverHttpsWithACheckedCertificate) {
    SamplePrintService service(tls("server"));
    WriteIniString("VXPRINT", "https", "true");
    WriteIniString("VXPRINT", "ca_file", certificates().file("ca.pem"));
    service.applyTo(session, "0");
    EXPECT_EQ(session.m_Url.rfind("https://127.0.0.1:", 0), 0u) << session.m_Url;

    pugi::xml_document reply;
    ActionResult listed = RunServerAction(session, GetTplListRequest(session), reply);
    ASSERT_TRUE(listed.ok()) << listed.failure << (shown().empty() ? "" : shown()[0]);
    EXPECT_EQ(ReplyText(listed.data.child("list").first_child(), "printname"), "销售订单");

    // The template file comes over the same kind of connection.
    ActionResult location = RunServerAction(session, ExportTplFileRequest(session, 2012, 1, 1), reply);
    ASSERT_TRUE(location.ok());
    TemplateLocation where = ReadTemplateLocation(location.data);
    EXPECT_EQ(FetchTemplateFile(session, *location.http, where.fileName, where.path, 1, 1), "");
    EXPECT_FALSE(test::readFile(session.m_asTplPath + where.fileName).empty());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(service.requests().size(), 3u);
}

// Each case must fail with ConnectionFailed, show one connection error, and leave the service with
// no logged request, because certificate verification fails during the TLS handshake. The log is
// cleared per case because the first two cases share one service.
TEST_F(HttpsTest, ACertificateThatIsNotTrustedOrNotForTheHostIsRefused) {
    SamplePrintService good(tls("server"));
    SamplePrintService wrongName(tls("wrong-name"));
    const struct {
        const char* label;
        const SamplePrintService& service;
        std::string caFile; // empty: the system's authorities
    } cases[] = {
        {"signed by an authority the system does not know", good, ""},
        {"signed by another authority than the configured one", good, certificates().file("other-ca.pem")},
        {"made out for another host name", wrongName, certificates().file("ca.pem")},
    };
    WriteIniString("VXPRINT", "https", "true");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        boxes_->clear();
        // The first case relies on the throwaway test CA being absent from the system's
        // authorities.
        WriteIniString("VXPRINT", "ca_file", c.caFile);
        c.service.clearRequestLog();
        c.service.applyTo(session, "0");
        pugi::xml_document reply;
        EXPECT_EQ(RunServerAction(session, GetTplListRequest(session), reply).status,
                  ActionStatus::ConnectionFailed);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].rfind("[错误] 连接服务失败：", 0), 0u) << shown()[0];
        EXPECT_TRUE(c.service.requests().empty()) << "the request was sent";
    }
}

TEST_F(HttpsTest, WithoutTheSettingAddressesStayPlainHttp) {
    SamplePrintService service;
    service.applyTo(session, "0");
    EXPECT_EQ(session.m_Url.rfind("http://127.0.0.1:", 0), 0u) << session.m_Url;
    pugi::xml_document reply;
    EXPECT_TRUE(RunServerAction(session, GetTplListRequest(session), reply).ok());
    WriteIniString("VXPRINT", "https", "TRUE"); // the exact word, as for showprintview
    // So capitals leave the scheme as plain http.
    EXPECT_EQ(ServiceScheme(), "http://");
}

} // namespace
} // namespace vx
