// The program as a user starts it: a real process in --batch mode.
#include "net/proxy_trap.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vx::test;

namespace {
// Runs the built binary VXPRINT_EXE with args after it and with the extra environment entries env,
// and returns its exit status and both output streams.
ProcessResult vxprint(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv{VXPRINT_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, env);
}
} // namespace

TEST(BatchStart, SettingsModeLogsTheParametersAndExitsZero) {
    TempDir dir;
    // The launch URL carries a host and several job items. The log check below expects the
    // parameter block with CRLF line ends, four-space indentation and a url line built from the
    // host.
    auto r = vxprint({"--batch", "--data-dir=" + dir.path(),
                      "ZEVIdadudODADudadAzu:host=127.0.0.1:9;optype=3;modeid=2012;isa4=9;billid=5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Each run appends to vxprint.log in the folder that --data-dir names, which keeps runs of
    // different tests apart.
    std::string log = readFile(dir.file("vxprint.log"));
    EXPECT_NE(log.find("[打印参数] \r\n    host=127.0.0.1:9\r\n    "
                       "url=http://127.0.0.1:9/OA/common/print/printdata\r\n"),
              std::string::npos)
        << log;
    // keyfield=id is logged although this launch URL names no keyfield, so it is the value used
    // when none is given.
    EXPECT_NE(log.find("\r\n    keyfield=id\r\n"), std::string::npos);
}

// After a run the log holds its newest 30,000 lines, the run's own entries last.
TEST(BatchStart, ARunLeavesTheLogAtItsNewest30000Lines) {
    TempDir dir;
    std::string old;
    // Writing 30,500 old lines puts the log 500 above the cap. After the run, exactly 30,000
    // newline characters must remain, including the run's own entries.
    for (int i = 1; i <= 30500; ++i)
        old += "old line " + std::to_string(i) + "\r\n";
    writeFile(dir.file("vxprint.log"), old);
    auto r =
        vxprint({"--batch", "--data-dir=" + dir.path(), "ZEVIdadudODADudadAzu:host=127.0.0.1:9;optype=3"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string log = readFile(dir.file("vxprint.log"));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 30000);
    EXPECT_NE(log.find("[打印参数] "), std::string::npos);
    EXPECT_EQ(log.find("old line 1\r\n"), std::string::npos);
}

// --register typed in a terminal answers there (a pseudo-terminal from script(1)), with no window.
TEST(BatchStart, RegisterFromATerminalAnswersOnStandardOutput) {
    TempDir dir;
    // script(1) runs its -c argument through a shell, so the command and its option must be one
    // string.
    const std::string command = std::string(VXPRINT_EXE) + " --register --data-dir=" + dir.path();
    // -q keeps script quiet, -e passes the child's exit status through, -c gives the command, and
    // /dev/null receives the typescript, so no file is written.
    auto r = runProcess({"/usr/bin/script", "-qec", command, "/dev/null"},
                        {"HOME=" + dir.path(), "XDG_DATA_HOME=" + dir.file("share"),
                         "XDG_CONFIG_HOME=" + dir.file("config"), "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Printing tool registered successfully!"), std::string::npos) << r.out << r.err;
    // The answer must be plain text on the terminal, without the [提示] prefix.
    EXPECT_EQ(r.out.find("[提示]"), std::string::npos) << r.out;
}

TEST(BatchStart, BadLaunchUrlsEndWithAMessageNotACrash) {
    TempDir dir;
    const struct {
        const char* label;
        std::string launchUrl;
        int exitCode;
        std::string stderrText;
    } cases[] = {
        {"mode id that is no integer", "ZEVIdadudODADudadAzu:optype=3;modeid=abc", 1,
         "[错误] 'abc' is not a valid integer value\n"},
        {"odd hex accname", "ZEVIdadudODADudadAzu:optype=3;accname=E4B8A", 1,
         "[错误] The hexadecimal string length must be an even number\n"},
        {"bad escape accname", "ZEVIdadudODADudadAzu:optype=3;accname=\\uZZ", 1,
         "[错误] '$ZZ' is not a valid integer value\n"},
        {"empty", "", 0, ""},
        {"short", "x", 0, ""},
        {"unbalanced quotes", "ZEVIdadudODADudadAzu:\"optype=3;\"host", 0, ""},
        // Linux caps one argument at 128 KiB; longer texts are covered in-process.
        {"long", "ZEVIdadudODADudadAzu:optype=3;host=" + std::string(120000, 'h'), 0, ""},
    };
    // All cases share one data folder. A value that cannot be decoded must end with status 1 and
    // exactly the given error line. Empty, one-character, unbalanced or long URLs must end with
    // status 0 and nothing on standard error.
    for (const auto& c : cases) {
        auto r = vxprint({"--batch", "--data-dir=" + dir.path(), c.launchUrl});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.label << ": " << r.err;
        EXPECT_EQ(r.err, c.stderrText) << c.label;
    }
}

// --version is checked with rfind at position 0, which is a prefix test. An unknown option must
// exit 2, the status that --help names for a bad command line.
TEST(BatchStart, HelpVersionAndUnknownOption) {
    auto help = vxprint({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: vxprint"), std::string::npos);
    EXPECT_EQ(vxprint({"--version"}).out.rfind("vxprint ", 0), 0u);
    auto bad = vxprint({"--bogus"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown option --bogus"), std::string::npos);
}

TEST(BatchStart, HostileAddressesEndWithAMessageBeforeAnyRequest) {
    TempDir dir;
    ProxyTrap trap; // whatever the program sends goes here, and no name is resolved
    // Every case appends the same job items, so each case varies only the part of the URL before
    // them.
    const std::string job = "prodid=1;opid=7;optype=1;modeid=2012;billid=1001;printid=1";
    const struct {
        const char* label;
        std::string launchUrl;
        std::string shown; // how the message begins
    } cases[] = {
        {"no host", "ZEVIdadudODADudadAzu:" + job, "The LaunchUrl names no print service"},
        {"prefix one character short", "ZEVIdadudODADudadAzuhost=127.0.0.1:9;" + job,
         "The LaunchUrl names no print service"},
        {"scheme form", "ZEVIdadudODADudadAzu:host=http://127.0.0.1:9;" + job, "The LaunchUrl's host"},
        {"userinfo", "ZEVIdadudODADudadAzu:host=127.0.0.1:9@evil.invalid;" + job, "The LaunchUrl's host"},
        {"path", "ZEVIdadudODADudadAzu:host=evil.invalid/ERP;" + job, "The LaunchUrl's host"},
        {"quoted blank", "ZEVIdadudODADudadAzu:\"host=evil invalid\";" + job, "The LaunchUrl's host"},
        {"dataurl that is no path",
         "ZEVIdadudODADudadAzu:host=trap.invalid;isa4=1;dataurl=.evil.invalid;" + job,
         "The LaunchUrl's dataurl"},
        {"a host that is not trusted", "ZEVIdadudODADudadAzu:host=Trap.invalid:8080;" + job,
         "The print service Trap.invalid:8080 is not a trusted print service"},
    };
    // Every case must exit 1 with exactly one line on standard error that begins with the error
    // prefix and the expected message start.
    for (const auto& c : cases) {
        auto r =
            vxprint({"--batch", "--data-dir=" + dir.path(), "--output=" + dir.file("x.pdf"), c.launchUrl},
                    trap.environment());
        EXPECT_EQ(r.exitCode, 1) << c.label << ": " << r.err;
        EXPECT_EQ(r.err.rfind("[错误] " + c.shown, 0), 0u) << c.label << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.label << ": " << r.err;
    }
    // This is checked after all cases: the trap received nothing, which shows that every address
    // was refused before any request was sent.
    EXPECT_TRUE(trap.requests().empty());
}

TEST(BatchStart, HelpNamesTheExitStatuses) {
    const std::string help = vxprint({"--help"}).out;
    // These are the five exit statuses as --help must list them, each indented by two blanks.
    for (const char* line : {"  0  printed", "  1  an error box was shown", "  2  bad command line",
                             "  3  nothing printed", "  4  cancelled by the user"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}
