// The trusted print services: which entry covers which host, where the list comes from, and the
// question about a host that is not on it.
#include "core/data_folder.h"
#include "core/ini_values.h"
#include "core/trusted_hosts.h"
#include "support/scoped_env.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Names compare without regard to case but must match whole, so neither a subdomain nor a longer
// name is covered; an entry's port must equal the host's, ":*" takes any port or none, and an
// entry without a port covers only a host without one. Bracketed IPv6 addresses compare by value,
// a bare "::1" covers nothing bracketed, and spaces around an entry are ignored.
TEST(TrustedHosts, EntriesCoverHosts) {
    struct Case {
        const char* entry;
        const char* host;
        bool covered;
    };
    const Case cases[] = {
        {"print.example.com", "print.example.com", true},
        {"print.example.com", "PRINT.Example.COM", true}, // names without regard to case
        {"Print.Example.com:8080", "print.example.com:8080", true},
        {"print.example.com", "print.example.com:8080", false}, // no port: the default one only
        {"print.example.com:8080", "print.example.com", false},
        {"print.example.com:8080", "print.example.com:8081", false},
        {"print.example.com:*", "print.example.com:8081", true},
        {"print.example.com:*", "print.example.com", true},
        {"print.example.com", "print.example.com.evil.net", false},
        {"example.com", "print.example.com", false}, // no subdomains
        {"10.0.0.5:*", "10.0.0.5:9000", true},
        {"10.0.0.5", "10.0.0.50", false},
        {"[::1]:8080", "[::1]:8080", true},
        {"[0:0:0:0:0:0:0:1]:8080", "[::1]:8080", true}, // an IPv6 address by its value
        {"[FD00::5]:*", "[fd00::5]:443", true},
        {"[::1]", "[::1]:8080", false},
        {"::1", "[::1]", false},
        {"", "print.example.com", false},
        {" print.example.com ", "print.example.com", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryMatchesHost(c.entry, c.host), c.covered) << c.entry << " / " << c.host;
}

// SetUp and TearDown both forget the hosts allowed for this run, so an allowance from one test
// cannot spare another test its question.
class TrustedHostList : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDataPaths(DataPathsIn(dir_.path()));
        ForgetHostsAllowedForThisRun();
    }
    void TearDown() override {
        ForgetHostsAllowedForThisRun();
        SetDataPaths({});
    }
    std::string machineIni(const std::string& text) {
        const std::string path = dir_.file("machine.ini");
        test::writeFile(path, text);
        return path;
    }

    test::TempDir dir_;
    // The variable is held without a value for each test; a test that wants it opens its own
    // ScopedEnv on top.
    test::ScopedEnv variable_{kTrustedHostsVariable, std::nullopt};
};

TEST_F(TrustedHostList, ReadInOrderWithTheirSources) {
    // Spaces around entries and an empty piece between commas are dropped, leaving two entries.
    test::ScopedEnv variable(kTrustedHostsVariable, " a.example:*, ,b.example ");
    WriteIniString("VXPRINT", "trusted_hosts", "c.example:8080");
    const std::string machine =
        machineIni("[VXPRINT]\n;trusted_hosts=commented.example\ntrusted_hosts=d.example\n");
    // Entries come environment first, then the user ini, then the machine ini, each tagged with
    // its source; the line starting with a semicolon is not read as an entry.
    const auto list = ReadTrustedHosts(machine);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].entry, "a.example:*");
    EXPECT_EQ(list[1].entry, "b.example");
    EXPECT_EQ(list[0].source, TrustSource::Environment);
    EXPECT_EQ(list[2].entry, "c.example:8080");
    EXPECT_EQ(list[2].source, TrustSource::UserIni);
    EXPECT_EQ(list[3].entry, "d.example");
    EXPECT_EQ(list[3].source, TrustSource::MachineIni);
    // The user ini is named by the data folder's ini path, the machine ini by the path passed in.
    EXPECT_EQ(TrustSourceName(TrustSource::UserIni), dataPaths().iniFile);
    EXPECT_EQ(TrustSourceName(TrustSource::MachineIni, machine), machine);
    EXPECT_TRUE(IsOnTrustedList(list, "D.EXAMPLE"));
    EXPECT_FALSE(IsOnTrustedList(list, "commented.example"));
    // A machine ini that does not exist gives no entries rather than an error.
    EXPECT_FALSE(IsOnTrustedList(ReadTrustedHosts(dir_.file("missing.ini")), "e.example"));
}

TEST_F(TrustedHostList, AddedHostIsWrittenOnceAndReadBack) {
    WriteIniString("VXPRINT", "trusted_hosts", "a.example");
    // The entry is appended to the user ini's comma-separated value; the second call differs only
    // in case, is already covered, returns true and writes nothing.
    EXPECT_TRUE(AddUserTrustedHost("b.example:8080"));
    EXPECT_TRUE(AddUserTrustedHost("B.example:8080")); // already there
    EXPECT_EQ(ReadIniString("VXPRINT", "trusted_hosts", ""), "a.example,b.example:8080");
    EXPECT_TRUE(IsHostAllowed("b.example:8080"));
}

TEST_F(TrustedHostList, TheQuestionAnsweredEachWay) {
    struct Case {
        TrustAnswer answer;
        bool sent;
        bool allowedLater;
        const char* written;
    };
    // AllowOnce sends and allows the host for the rest of the run without writing it; AllowAlways
    // also writes it to the user ini; Refuse sends nothing and allows nothing.
    const Case cases[] = {
        {AllowOnce, true, true, ""},
        {AllowAlways, true, true, "evil.example:81"},
        {Refuse, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Allowances and the ini entry left by the previous case are cleared, else the host would
        // be covered and no box shown.
        ForgetHostsAllowedForThisRun();
        WriteIniString("VXPRINT", "trusted_hosts", "");
        test::ScopedScriptedInteraction boxes;
        // Without this, ConfirmServiceHost shows an error instead of asking, as a later test
        // checks.
        boxes->setCanAsk(true);
        boxes->queueAnswer(c.answer);
        EXPECT_EQ(ConfirmServiceHost("evil.example:81", "GetTplList"), c.sent);
        ASSERT_EQ(boxes->shown().size(), 1u);
        const auto& box = boxes->shown()[0];
        EXPECT_EQ(box.title, "Trust a print service");
        EXPECT_NE(box.message.find("evil.example:81"), std::string::npos);
        EXPECT_NE(box.message.find("GetTplList"), std::string::npos);
        EXPECT_EQ(IsHostAllowed("evil.example:81"), c.allowedLater);
        EXPECT_EQ(ReadIniString("VXPRINT", "trusted_hosts", ""), c.written);
        // Asked once a run: a host allowed is not asked about again.
        if (c.sent) {
            EXPECT_TRUE(ConfirmServiceHost("evil.example:81", "GetTplList"));
            EXPECT_EQ(boxes->shown().size(), 1u);
        }
    }
}

TEST_F(TrustedHostList, EscapeRefusesAndTheRefusalIsLogged) {
    test::ScopedScriptedInteraction boxes;
    boxes->setCanAsk(true); // nothing queued: the last button, as Escape chooses it
    // The refusal is written to the data folder's log file, and no error box follows it.
    EXPECT_FALSE(ConfirmServiceHost("evil.example", "GetTplList"));
    EXPECT_NE(test::readFile(dataPaths().logFile).find("Refused the print service evil.example"),
              std::string::npos);
    EXPECT_FALSE(boxes->errorShown());
}

TEST_F(TrustedHostList, WithoutSomeoneToAskAnUnknownHostIsAnError) {
    test::ScopedScriptedInteraction boxes; // as in --batch
    // The error box must name the host, the trusted_hosts setting and that nothing was sent, and
    // the host stays disallowed afterwards.
    EXPECT_FALSE(ConfirmServiceHost("evil.example:81", "GetTplList"));
    ASSERT_TRUE(boxes->errorShown());
    const std::string& message = boxes->shown().back().message;
    EXPECT_NE(message.find("evil.example:81"), std::string::npos);
    EXPECT_NE(message.find("trusted_hosts"), std::string::npos);
    EXPECT_NE(message.find("nothing was sent"), std::string::npos);
    EXPECT_FALSE(IsHostAllowed("evil.example:81"));
}

TEST_F(TrustedHostList, ListedHostIsNotAskedAbout) {
    test::ScopedEnv variable(kTrustedHostsVariable, "print.example:*");
    test::ScopedScriptedInteraction boxes;
    // "print.example:*" covers port 8080, so the host is allowed at once and no box is shown.
    EXPECT_TRUE(ConfirmServiceHost("print.example:8080", "GetTplList"));
    EXPECT_TRUE(boxes->shown().empty());
}

} // namespace
} // namespace vx
