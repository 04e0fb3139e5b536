// A request on a slow link, or to a service that never answers: the waiting thread hears the bytes
// as they come, and a cancel (from the waiting thread's watch, or a signal's flag) ends the request
// at once, with no error box and no file left behind.
#include "net/http_client.h"
#include "net/reply.h"
#include "net/transfer.h"
#include "net_test_session.h"
#include "raw_server.h"

#include <filesystem>
#include <thread>

namespace vx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test::RawServer;

// The figure: a cancelled request ends within this time of the cancel.
constexpr auto kCancelWithin = 200ms;
constexpr auto kCancelAfter = 500ms;

// Cancels the request kCancelAfter into it; records what the waiting thread saw.
class CancellingWatch : public TransferWatch {
  public:
    void waitFor(RunningTransfer& transfer) override {
        const auto start = Clock::now();
        while (!transfer.waitEnd(5ms)) {
            received = transfer.bytesReceived();
            if (!cancelledAt && Clock::now() - start >= kCancelAfter) {
                cancelledAt = Clock::now();
                transfer.cancel();
            }
        }
        endedAt = Clock::now();
    }
    std::optional<Clock::time_point> cancelledAt;
    Clock::time_point endedAt;
    std::uint64_t received = 0;
};

struct Peer {
    const char* name;
    bool trickles; // a few KB/s of a long reply; else the peer never answers
};
constexpr Peer kPeers[] = {{"trickling", true}, {"silent", false}};

class TransferCancelTest : public test::NetTest, public ::testing::WithParamInterface<Peer> {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        ClearSignalCancel();
        if (GetParam().trickles) server.pace(256, 50ms);
    }
    void TearDown() override {
        ClearSignalCancel();
        NetTest::TearDown();
    }
    std::vector<std::string> templateFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(session.m_asTplPath))
            names.push_back(e.path().filename().string());
        return names;
    }
    // Both operations of the print job: the data request and the template download.
    std::string request(TVXHttp& http, bool download) {
        const std::string url = "http://" + server.host() + "/slow";
        return download ? http.DoGetFile(url, session.m_asTplPath + "t.grf") : http.DoPost(url, "a=1");
    }
    const std::string cancelled = std::string(kFailurePrefix) + kCancelledReason;
    RawServer server{
        [](const std::string&) { return RawServer::response("200 OK", std::string(1 << 20, 'x')); },
        GetParam().trickles ? RawServer::Mode::Answer : RawServer::Mode::NeverAnswer};
};

TEST_P(TransferCancelTest, TheWatchsCancelEndsTheRequestAtOnceLeavingNothing) {
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download ? "download" : "post");
        TVXHttp http;
        ASSERT_TRUE(http.Init(server.host()));
        CancellingWatch watch;
        const TransferWatchScope scope(watch);
        const std::string text = request(http, download);
        ASSERT_TRUE(watch.cancelledAt);
        EXPECT_LT(watch.endedAt - *watch.cancelledAt, kCancelWithin);
        EXPECT_EQ(text, cancelled);
        if (GetParam().trickles) {
            EXPECT_GT(watch.received, 0u); // the bytes so far reached the watch
        }
        EXPECT_FALSE(HttpMessage(text));
        EXPECT_TRUE(shown().empty());          // the user cancelled: no box tells them so
        EXPECT_TRUE(templateFolder().empty()); // neither the template nor its partial download
        EXPECT_NE(logText().find(download ? "[DoGetFile请求] " + cancelled : "[DoPost请求] " + cancelled),
                  std::string::npos);
    }
}

TEST_P(TransferCancelTest, ASignalsFlagEndsTheRequestOfAThreadWithoutAWatch) {
    TVXHttp http;
    ASSERT_TRUE(http.Init(server.host()));
    Clock::time_point raisedAt;
    std::thread signal([&] {
        std::this_thread::sleep_for(kCancelAfter);
        raisedAt = Clock::now();
        RaiseSignalCancel();
    });
    const std::string text = request(http, true);
    const auto endedAt = Clock::now();
    signal.join();
    EXPECT_LT(endedAt - raisedAt, kCancelWithin);
    EXPECT_EQ(text, cancelled);
    EXPECT_TRUE(templateFolder().empty());
    // Once raised, the job's later requests end before they begin.
    const auto before = Clock::now();
    EXPECT_EQ(request(http, false), cancelled);
    EXPECT_LT(Clock::now() - before, kCancelWithin);
}

INSTANTIATE_TEST_SUITE_P(Peers, TransferCancelTest, ::testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that comes whole is read as before, the watch hearing its size at the end.
TEST(TransferWatch, AWholeReplyReachesTheCallerAndTheTickHearsItsSize) {
    test::TempDir dir;
    RawServer server(
        [](const std::string&) { return RawServer::response("200 OK", std::string(5000, 'y')); });
    TVXHttp http;
    ASSERT_TRUE(http.Init(server.host()));
    std::uint64_t heard = 0;
    TickingTransferWatch watch([&](std::uint64_t received) {
        heard = received;
        return true;
    });
    const TransferWatchScope scope(watch);
    EXPECT_EQ(http.DoPost("http://" + server.host() + "/p", ""), std::string(5000, 'y'));
    EXPECT_EQ(heard, 5000u);
    EXPECT_FALSE(watch.cancelledOne());
}

} // namespace
} // namespace vx
