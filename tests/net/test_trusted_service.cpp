// Requests go only to trusted print services: whatever the LaunchUrl or a reply names, a host off
// the list (and not allowed by the user for this run) receives nothing.
#include "core/trusted_hosts.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "net_test_session.h"
#include "raw_server.h"
#include "support/scoped_env.h"

#include <optional>

namespace vx {
namespace {

using test::RawServer;

// Two local servers answer every request with an empty 200. The session points at listed_, while
// other_ stands for any host off the list. Hosts allowed for this run are forgotten in SetUp and
// TearDown so that no test inherits them.
class TrustedServiceTest : public test::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        ForgetHostsAllowedForThisRun();
        session.m_Host = listed_.host();
        session.m_Url = ServiceScheme() + session.m_Host + "/CW/print";
    }
    void TearDown() override {
        ForgetHostsAllowedForThisRun();
        NetTest::TearDown();
    }
    static std::string ok(const std::string&) { return RawServer::response("200 OK", ""); }

    RawServer listed_{ok};
    RawServer other_{ok};
};

TEST_F(TrustedServiceTest, HostsAgainstTheList) {
    enum class Host { Listed, Other };
    struct Case {
        const char* label;
        std::string list;
        Host requestHost;          // where the address points (the LaunchUrl names the listed one)
        bool canAsk;               // a window mode, or --batch
        std::optional<int> answer; // to the question
        bool sent;
        bool errorShown;
    };
    const std::string listed = listed_.host();
    // otherPort is other_'s ":<port>", so the batch case lists the right address with a port no
    // server here uses for the session.
    const std::string otherPort = other_.host().substr(other_.host().find(':'));
    // The "no port" entry matches only the default port, and neither test server listens there, so
    // nothing is sent and an error is shown.
    const Case cases[] = {
        {"exact entry", listed, Host::Listed, false, {}, true, false},
        {"port wildcard", "127.0.0.1:*", Host::Listed, false, {}, true, false},
        {"no port: the default port only", "127.0.0.1", Host::Listed, false, {}, false, true},
        {"batch, off the list", "127.0.0.1" + otherPort, Host::Listed, false, {}, false, true},
        {"window, allowed once", "", Host::Listed, true, AllowOnce, true, false},
        {"window, refused", "", Host::Listed, true, Refuse, false, false},
        {"window, Escape", "", Host::Listed, true, {}, false, false},
        {"dataurl base on another host", listed, Host::Other, true, {}, false, true},
    };
    // Each case resets the allowances, the boxes and the host list variable. It then counts
    // requests on both servers together, so the check is exactly one send or none, wherever it
    // would have gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ForgetHostsAllowedForThisRun();
        boxes_->clear();
        boxes_->setCanAsk(c.canAsk);
        if (c.answer) boxes_->queueAnswer(*c.answer);
        test::ScopedEnv list(kTrustedHostsVariable, c.list);
        const size_t before = listed_.requests().size() + other_.requests().size();

        ActionRequest request = GetTplListRequest(session);
        // The address is replaced as a dataurl base on another host would replace it. Even where
        // asking is possible, the expected result is an error box and no request.
        if (c.requestHost == Host::Other)
            request.url = ServiceScheme() + other_.host() + "/CW/print!doGetTplList.action";
        pugi::xml_document reply;
        const ActionResult result = RunServerAction(session, request, reply);

        EXPECT_EQ(listed_.requests().size() + other_.requests().size() - before, c.sent ? 1u : 0u);
        EXPECT_EQ(boxes_->errorShown(), c.errorShown);
        if (!c.sent) {
            // Every unsent case must come back as an already reported result, whether refused,
            // escaped or off the list.
            EXPECT_TRUE(result.reported());
        }
    }
}

// With listed_ as the only list entry, a download from it returns "" and reaches listed_ once. A
// download from other_ returns the refusal text, and other_ receives nothing.
TEST_F(TrustedServiceTest, ATemplateFromAnotherHostIsNotDownloaded) {
    test::ScopedEnv list(kTrustedHostsVariable, listed_.host());
    TVXHttp http;
    ASSERT_TRUE(http.Init(listed_.host()));
    const std::string target = dir_.file("t.grf");
    EXPECT_EQ(http.DoGetFile(ServiceScheme() + listed_.host() + "/t.grf", target), "");
    const std::string refused = http.DoGetFile(ServiceScheme() + other_.host() + "/t.grf", target);
    EXPECT_NE(refused.find("is not a trusted print service"), std::string::npos) << refused;
    EXPECT_TRUE(other_.requests().empty());
    EXPECT_EQ(listed_.requests().size(), 1u);
}

// With the list variable unset, the user answers AllowAlways once. After the run's allowances are
// forgotten, the second request is still sent without a new question: both reach listed_ and only
// one box is shown.
TEST_F(TrustedServiceTest, AllowedAlwaysIsRememberedForTheNextRun) {
    test::ScopedEnv list(kTrustedHostsVariable, std::nullopt);
    boxes_->setCanAsk(true);
    boxes_->queueAnswer(AllowAlways);
    pugi::xml_document reply;
    RunServerAction(session, GetTplListRequest(session), reply);
    ForgetHostsAllowedForThisRun(); // as a new run would start
    RunServerAction(session, GetTplListRequest(session), reply);
    EXPECT_EQ(listed_.requests().size(), 2u);
    EXPECT_EQ(boxes_->shown().size(), 1u); // asked only the first time
}

} // namespace
} // namespace vx
