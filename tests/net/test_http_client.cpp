// TVXHttp against scripted peers: the bytes it sends, and every way a peer can fail it.
#include "core/ini_values.h"
#include "net/http_client.h"
#include "net_test_session.h"
#include "raw_server.h"

#include <chrono>
#include <filesystem>
#include <zlib.h>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::NetTest;
using test::RawServer;

// gzip (windowBits 31) or zlib "deflate" (15) of `text`.
std::string compress(const std::string& text, int windowBits) {
    // Uses level 9 and memory level 8. The buffer is deflateBound plus slack so a single Z_FINISH
    // call can write the whole stream, and total_out then trims it.
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Keeps the CRLF that ends the last header line, so every header, first to last, can be found as
// "\r\n" + line + "\r\n".
std::string headerBlock(const std::string& request) {
    return request.substr(0, request.find("\r\n\r\n") + 2);
}
// Everything after the blank line, i.e. the request body exactly as sent.
std::string bodyOf(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

class HttpClientTest : public NetTest {
  protected:
    // Makes a fresh client per call, initialised with the session's m_asIsA4 value, and returns
    // DoPost's text: the reply body, or a text starting with kFailurePrefix.
    std::string post(const std::string& host, const std::string& path, const std::string& params) {
        TVXHttp http;
        EXPECT_TRUE(http.Init(host, session.m_asIsA4));
        return http.DoPost("http://" + host + path, params);
    }
    // Lists the names in the template folder that begin with a dot; the download test expects none
    // to remain after failed downloads.
    std::vector<std::string> partialFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(session.m_asTplPath))
            if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
        return names;
    }
};

// Checks the exact request for two m_asIsA4 values: the request line, each fixed header, no
// Authorization or Expect header, and a body identical to params, including its UTF-8 and the
// already escaped %26.
TEST_F(HttpClientTest, PostSendsTheFixedHeadersAndTheBodyByteForByte) {
    RawServer server([](const std::string&) { return RawServer::response("200 OK", "回复 ok"); });
    const std::string params = "prodid=P1&accName=华东 账套&printName=A%26B";
    // With "0" the .action path goes out unchanged, while with "9" the rewritten form in sent[1]
    // is expected; the Referer carries whichever path was sent.
    for (const char* isa4 : {"0", "9"}) {
        session.m_asIsA4 = isa4;
        EXPECT_EQ(post(server.host(), "/OA/common/print/printdata!doGetTplList.action", params), "回复 ok");
    }
    ASSERT_EQ(server.requests().size(), 2u);
    const std::string sent[] = {"/OA/common/print/printdata!doGetTplList.action",
                                "/OA/common/print/printdata/doGetTplList"};
    for (size_t i = 0; i < 2; ++i) {
        const std::string request = server.requests()[i];
        const std::string headers = headerBlock(request);
        EXPECT_EQ(request.rfind("POST " + sent[i] + " HTTP/1.1\r\n", 0), 0u) << request;
        for (const std::string& line : {
                 "Host: " + server.host(),
                 std::string("Content-Type: application/x-www-form-urlencoded"),
                 std::string("Content-Encoding: utf-8"),
                 std::string(
                     "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,"
                     "*/*;q=0.8,application/signed-exchange;v=b3;q=0.7"),
                 std::string("Accept-Encoding: gzip, deflate"),
                 std::string("Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6"),
                 std::string("Cache-Control: no-cache"),
                 std::string("Pragma: no-cache"),
                 "Referer: http://" + server.host() + sent[i],
             })
            EXPECT_NE(headers.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << headers;
        EXPECT_EQ(headers.find("Authorization"), std::string::npos);
        EXPECT_EQ(headers.find("Expect"), std::string::npos);
        EXPECT_EQ(bodyOf(request), params);
    }
}

// 5000 repeated 'A's compress to a small body, and the trailing multibyte character checks that
// inflation restores the UTF-8 tail intact. windowBits 31 makes a gzip stream and 15 a zlib one.
TEST_F(HttpClientTest, CompressedRepliesAreInflated) {
    const std::string text = std::string(5000, 'A') + "尾";
    for (const auto& encoding : {std::pair{"gzip", 31}, std::pair{"deflate", 15}}) {
        const std::string body = compress(text, encoding.second);
        const std::string header = std::string("Content-Encoding: ") + encoding.first + "\r\n";
        RawServer server([&](const std::string&) { return RawServer::response("200 OK", body, header); });
        EXPECT_EQ(post(server.host(), "/p", "a=1"), text) << encoding.first;
    }
}

// With a 2-second timeout, each case must end in under 6 seconds. It must return text that starts
// with kFailurePrefix and contains the expected detail, and it must be logged under the DoPost
// tag.
TEST_F(HttpClientTest, EveryFailureBecomesALoggedFailureText) {
    WriteIniString("VXPRINT", "timeout", "2");
    RawServer notFound(
        [](const std::string&) { return RawServer::response("404 Not Found", "<html>gone</html>"); });
    RawServer broken(
        [](const std::string&) { return RawServer::response("500 Internal Server Error", "trace"); });
    // Promises 100 body bytes but sends 10 and closes, so the expected detail reads 90 bytes
    // remaining.
    RawServer truncated([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten..");
    });
    // A declared length of 300000000 is more than 256 MiB (268435456 bytes). The expected text is
    // the size cap's, though only five body bytes are ever sent.
    RawServer huge([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\nstart");
    });
    // The connection is accepted by the kernel but no reply ever comes, so only the configured
    // timeout ends the call.
    RawServer silent([](const std::string&) { return std::string(); }, RawServer::Mode::NeverAnswer);
    // Reads the request, sends nothing and closes, which the client reports as an empty reply.
    RawServer hangUp([](const std::string&) { return std::string(); });
    std::string closedPort;
    {
        // Destroyed at the end of this block, which leaves its port with no listener, so
        // connecting is refused.
        RawServer gone([](const std::string&) { return std::string(); });
        closedPort = gone.host();
    }

    struct Case {
        const char* label;
        std::string host;
        std::string expected; // part of the text after the prefix
    };
    const Case cases[] = {
        {"404", notFound.host(), "HTTP/1.1 404 Not Found"},
        {"500", broken.host(), "HTTP/1.1 500 Internal Server Error"},
        {"truncated body", truncated.host(), "transfer closed with 90 bytes remaining"},
        {"over the cap", huge.host(), "The reply is larger than 256 MiB"},
        {"no answer", silent.host(), "Operation timed out"},
        {"closed without a reply", hangUp.host(), "Empty reply from server"},
        {"refused", closedPort, "Failed to connect to 127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto start = std::chrono::steady_clock::now();
        const std::string text = post(c.host, "/ERP/x!doA.action", "a=1");
        // Six seconds leaves margin over the 2-second timeout, so a hang in any case fails the
        // test instead of blocking it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
        EXPECT_EQ(text.rfind(kFailurePrefix, 0), 0u) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_NE(logText().find("[DoPost请求] " + text), std::string::npos) << logText();
    }
    EXPECT_TRUE(shown().empty()); // the caller shows it, through HttpMessage
    EXPECT_EQ(ConfiguredTimeoutSeconds(), 2);
}

// Without Init, each operation returns the same not-initialised failure text, and the download
// writes no target file.
TEST_F(HttpClientTest, WithoutInitEveryOperationFailsInsteadOfCrashing) {
    TVXHttp http;
    const std::string failure = std::string(kFailurePrefix) + "The HTTP client is not initialised";
    EXPECT_EQ(http.DoPost("http://127.0.0.1:9/", "a=1"), failure);
    EXPECT_EQ(http.DoGetFile("http://127.0.0.1:9/a.grf", session.m_asTplPath + "a.grf"), failure);
    EXPECT_EQ(http.DoUpFile("http://127.0.0.1:9/", "a=1", session.m_asTplPath, "a.grf"), failure);
    EXPECT_FALSE(fs::exists(session.m_asTplPath + "a.grf"));
}

// 3 << 20 bytes of zeros inflate to three times the 1 << 20 limit set here, while the body sent
// stays small. The cap therefore has to count inflated bytes, not bytes on the wire.
TEST_F(HttpClientTest, InflatedReplyOverTheCapFails) {
    const std::string body = compress(std::string(3 << 20, '0'), 31); // 3 MiB of zeros, a few KiB on the wire
    RawServer server([&](const std::string&) {
        return RawServer::response("200 OK", body, "Content-Encoding: gzip\r\n");
    });
    TVXHttp http;
    ASSERT_TRUE(http.Init(server.host()));
    http.setReplyLimit(1 << 20);
    EXPECT_EQ(http.DoPost("http://" + server.host() + "/p", ""),
              std::string(kFailurePrefix) + "The reply is larger than 1 MiB");
}

// Starts from a 100-byte target, which a good download replaces with "NEW". A 404 and a body cut
// short (4 of 50 bytes) must both leave "NEW" in place. A failed download to a new name must
// create nothing, and no dot-named leftovers may remain.
TEST_F(HttpClientTest, DownloadReplacesTheFileOnlyWhenComplete) {
    RawServer server([](const std::string& request) {
        if (request.rfind("GET /ok.grf ", 0) == 0) return RawServer::response("200 OK", "NEW");
        if (request.rfind("GET /cut.grf ", 0) == 0)
            return std::string("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nHALF");
        return RawServer::response("404 Not Found", "no");
    });
    const std::string target = session.m_asTplPath + "a.grf";
    test::writeFile(target, std::string(100, 'o'));
    TVXHttp http;
    ASSERT_TRUE(http.Init(server.host()));

    EXPECT_EQ(http.DoGetFile("http://" + server.host() + "/ok.grf", target), "");
    EXPECT_EQ(test::readFile(target), "NEW");

    for (const char* path : {"/missing.grf", "/cut.grf"}) {
        const std::string text = http.DoGetFile("http://" + server.host() + path, target);
        EXPECT_EQ(text.rfind(kFailurePrefix, 0), 0u) << text;
        EXPECT_NE(logText().find("[DoGetFile请求] " + text), std::string::npos);
        EXPECT_EQ(test::readFile(target), "NEW") << path; // the older copy survives
    }
    const std::string fresh = session.m_asTplPath + "fresh.grf";
    EXPECT_NE(http.DoGetFile("http://" + server.host() + "/missing.grf", fresh), "");
    EXPECT_FALSE(fs::exists(fresh)); // never half a file under the template's name
    EXPECT_TRUE(partialFiles().empty());

    // A target inside a folder that does not exist fails with a file-creation error.
    const std::string text =
        http.DoGetFile("http://" + server.host() + "/ok.grf", session.m_asTplPath + "no/such/x.grf");
    EXPECT_NE(text.find("Cannot create file"), std::string::npos) << text;
    // front() is the first request the server saw, the GET for /ok.grf, whose Referer must be that
    // file's own URL.
    const std::string get = server.requests().front();
    EXPECT_NE(get.find("\r\nReferer: http://" + server.host() + "/ok.grf\r\n"), std::string::npos) << get;
}

// The empty file gives an empty filehex value in both forms. The four bytes 0A FF 47 00 become
// uppercase hex "0AFF4700" for DoUpFile and decimal "10,255,71,0" for DoUpPgFile.
TEST_F(HttpClientTest, UploadsAppendTheFileAsHexOrDecimalList) {
    RawServer server([](const std::string&) { return RawServer::response("200 OK", "done"); });
    test::writeFile(session.m_asTplPath + "empty.grf", "");
    test::writeFile(session.m_asTplPath + "t.grf", std::string("\x0a\xff\x47\x00", 4));
    const std::string url = "http://" + server.host() + "/u!doUploadTplFile.action";
    TVXHttp http;
    ASSERT_TRUE(http.Init(server.host()));
    EXPECT_EQ(http.DoUpFile(url, "printid=1", session.m_asTplPath, "empty.grf"), "done");
    EXPECT_EQ(http.DoUpPgFile(url, "printid=1", session.m_asTplPath, "empty.grf"), "done");
    EXPECT_EQ(http.DoUpFile(url, "printid=2", session.m_asTplPath, "t.grf"), "done");
    EXPECT_EQ(http.DoUpPgFile(url, "printid=3", session.m_asTplPath, "t.grf"), "done");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(bodyOf(requests[0]), "printid=1&filehex=");
    EXPECT_EQ(bodyOf(requests[1]), "printid=1&filehex=");
    EXPECT_EQ(bodyOf(requests[2]), "printid=2&filehex=0AFF4700");
    EXPECT_EQ(bodyOf(requests[3]), "printid=3&filehex=10,255,71,0");
    EXPECT_TRUE(shown().empty());

    // For a missing file, each upload shows one error message, returns a failure text naming the
    // path and the system error, and logs it under its own tag. boxes_ is cleared first so each
    // pass sees only its own message.
    for (bool pg : {false, true}) {
        boxes_->clear();
        const std::string text = pg ? http.DoUpPgFile(url, "p=1", session.m_asTplPath, "gone.grf")
                                    : http.DoUpFile(url, "p=1", session.m_asTplPath, "gone.grf");
        EXPECT_EQ(shown(), std::vector<std::string>{"[错误] 文件不存在,请检查!"});
        EXPECT_EQ(text, std::string(kFailurePrefix) + "Cannot open file \"" + session.m_asTplPath +
                            "gone.grf\": No such file or directory");
        EXPECT_NE(logText().find(std::string(pg ? "[doUpPgFile请求] " : "[doUpFile请求] ") + text),
                  std::string::npos);
    }
    EXPECT_EQ(server.requests().size(), 4u); // nothing sent for the missing file
}

} // namespace
} // namespace vx
