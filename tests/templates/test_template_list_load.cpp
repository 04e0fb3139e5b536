// Loading the template list from peers that answer what the sample service never would: errno -1,
// rows that do not decode, unreadable replies, no service at all.
#include "templates/template_manager.h"

#include "net/net_test_session.h"
#include "net/raw_server.h"
#include "support/print_service.h"

#include <gtest/gtest.h>

namespace vx::templates {
namespace {

// Each case gets its own raw HTTP peer, so the list load can meet replies the sample service would
// not send. Message boxes go to the recorder that boxes_ and shown() read, so each expectation
// sees exact texts and no real window.
class ListLoad : public test::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        session.m_asEncry = "false"; // the peers below answer plain XML
        session.m_asModeID = "2012";
    }
    void pointAt(const std::string& host) {
        session.m_Host = host;
        // pointAt rebuilds m_Url from m_Host, so the two always name the same peer. The request
        // path stays fixed.
        session.m_Url = "http://" + session.m_Host + "/ERP/common/print/printdata";
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Column 3 is printname in the field order DefineTemplateFields gives, so names() yields
        // the templates' names in list order.
        for (int row = 0; row < manager_.cdsPrint.recordCount(); ++row)
            out.push_back(manager_.cdsPrint.valueAt(row, 3).toString());
        return out;
    }

    // The selection callback always answers with no selection, and the designer callback does
    // nothing. A load therefore can never open a dialog or a designer.
    TemplateManager manager_{session, [](const SelectionRequest&) { return std::optional<Selection>(); },
                             [](const Session&, const std::string&, int, int, int, const std::string&) {}};
};

TEST_F(ListLoad, EveryFailureOfTheLoadAndWhatTheListKeeps) {
    const std::string rowA = "<row><printid>31</printid><modid>32</modid><printname>41</printname></row>";
    const std::string rowB = "<row><printid>32</printid><modid>32</modid><printname>42</printname></row>";
    const std::string badRow = "<row><printid>33</printid><modid>32</modid><printname>4</printname></row>";
    const struct {
        const char* label;
        std::string body;
        std::vector<std::string> rows;
        std::string shown; // the start of the one message, or empty for none
    } cases[] = {
        {"rows",
         "<response><errno>0</errno><errmsg></errmsg><xml_data><list>" + rowA + rowB +
             "</list></xml_data></response>",
         {"A", "B"},
         ""},
        {"errno -1",
         "<response><errno>-1</errno><errmsg>\\u65e0\\u6743\\u9650</errmsg></response>",
         {},
         "[错误] 无权限"},
        {"no xml_data", "<response><errno>0</errno><errmsg></errmsg></response>", {}, ""},
        {"a row that does not decode keeps the rows before it",
         "<response><errno>0</errno><errmsg></errmsg><xml_data><list>" + rowA + badRow + rowB +
             "</list></xml_data></response>",
         {"A"},
         "[错误] "},
        {"not XML",
         "<response><errno>0",
         {},
         "[错误] The print service's reply to GetTplList cannot be read!"},
        {"empty reply", "", {}, "[错误] The print service's reply to GetTplList cannot be read!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder is cleared for each case, so the single-message check counts only this
        // case's boxes.
        boxes_->clear();
        // The peer is built inside the loop and answers every request with 200 and this case's
        // body. Each case talks to a fresh server that is gone when the iteration ends.
        test::RawServer peer([&](const std::string&) { return test::RawServer::response("200 OK", c.body); });
        pointAt(peer.host());
        const bool loaded = manager_.LoadTemplateList();
        EXPECT_EQ(names(), c.rows);
        // Success means exactly that no message was shown. A reply without xml_data still counts
        // as success with an empty list. A row that does not decode fails, yet rowA, which came
        // before it, stays.
        EXPECT_EQ(loaded, c.shown.empty());
        if (c.shown.empty()) {
            EXPECT_EQ(shown(), std::vector<std::string>{});
        } else {
            ASSERT_EQ(shown().size(), 1u);
            // rfind(prefix, 0) == 0 is a starts-with test. Only the start of each message is
            // fixed, since the decode case pins nothing after its tag.
            EXPECT_EQ(shown()[0].rfind(c.shown, 0), 0u) << shown()[0];
        }
        // Whatever the outcome, the list's controls must be enabled again when the load returns.
        EXPECT_FALSE(manager_.cdsPrint.controlsDisabled());
    }
}

TEST_F(ListLoad, NoServiceShowsTheConnectionFailureAndAnEmptyList) {
    std::string host;
    {
        // The server is made and destroyed inside the block. Its address is known but nothing
        // listens there, so the load meets a refused connection rather than a bad reply.
        test::RawServer closed([](const std::string&) { return std::string(); });
        host = closed.host();
    } // nothing listens there any more
    pointAt(host);
    EXPECT_FALSE(manager_.LoadTemplateList());
    EXPECT_TRUE(manager_.cdsPrint.isEmpty());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rfind("[错误] 连接服务失败：", 0), 0u) << shown()[0];
}

} // namespace
} // namespace vx::templates
