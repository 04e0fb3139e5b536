/*
 * Checks the log writer in a temporary data folder: entry format, escaping of control and
 * bidirectional characters, masking of a registered secret, trimming to the newest lines, forked
 * processes writing at once, and a folder that cannot be written. LogTest points the data paths at
 * its own TempDir in SetUp and reads vxprint.log back whole, so each check sees exactly the bytes
 * WriteLog, WriteLogBlock and TrimLog left there.
 */
#include "core/data_folder.h"
#include "core/log.h"
#include "core/secret_key.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vx;

namespace {
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override { SetDataPaths(DataPathsIn(dir.path())); }
    std::string log() const { return test::readFile(dir.file("vxprint.log")); }
    // Counts LF bytes only, so each CR LF line counts once and a trailing piece with no line break
    // is not counted.
    size_t lineCount() const {
        auto text = log();
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    // Lines are numbered from 1, oldest first, so the first line kept after a trim shows how many
    // were dropped.
    void writeLines(size_t count) const {
        std::string text;
        for (size_t i = 1; i <= count; ++i)
            text += "old line " + std::to_string(i) + "\r\n";
        test::writeFile(dir.file("vxprint.log"), text);
    }
    test::TempDir dir;
};
} // namespace

// An empty title gives timestamp, one space, message; a title is bracketed straight after the
// timestamp, and the space comes only after the bracket.
TEST(LogFormat, TitleOrBlank) {
    EXPECT_EQ(FormatLogEntry("hello", "", "2024-05-06 13:04:05"), "2024-05-06 13:04:05 hello");
    EXPECT_EQ(FormatLogEntry("hello", "打印参数", "2024-05-06 13:04:05"),
              "2024-05-06 13:04:05[打印参数] hello");
}

TEST_F(LogTest, FirstEntryCreatesTheFileWithTimestampAndCrLf) {
    WriteLog("获取打印数据    Begin. ", "数据");
    // regex_match must cover the whole file, so it holds exactly this one CR LF line; WriteLog
    // supplies the time itself, so only the timestamp's shape is checked.
    std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\[数据\] 获取打印数据    Begin\. \r\n)");
    EXPECT_TRUE(std::regex_match(log(), line)) << log();
}

TEST_F(LogTest, ABlockTakesALineForEachOfItsLines) {
    WriteLogBlock("t", "a", {"b", "c"});
    EXPECT_EQ(lineCount(), 3u);
    EXPECT_NE(log().find("[t] a\r\n    b\r\n    c\r\n"), std::string::npos) << log();
}

// Whatever a caller hands over, an entry is one line per line it means, with nothing raw in it and
// never the scramble key: a file name or a warning from outside cannot forge a line.
TEST_F(LogTest, WhatEntersTheLogIsEscapedAndNeverShowsTheKey) {
    // Every occurrence in message or title becomes eight asterisks, whatever the length of the
    // registered string.
    KeepOutOfSight("5A3C9E1B7D2F");
    const struct {
        const char* label;
        std::string message, title, logged;
    } cases[] = {
        {"CR LF ESC NUL in a file name",
         std::string("Cannot create file /t/a\r\n2026-01-01 00:00:00[x] forged\x1b[2K") + '\0' + ".grf",
         "DoGetFile请求",
         "[DoGetFile请求] Cannot create file /t/a\\r\\n2026-01-01 00:00:00[x] forged\\x1b[2K\\x00.grf\r\n"},
        {"C1 and bidi", "key \u202eabc\u0085", "打印", "[打印] key \\u202eabc\\u0085\r\n"},
        {"the key", "cannot read /t/5A3C9E1B7D2F.grf", "模板", "[模板] cannot read /t/********.grf\r\n"},
        {"the key in the title", "x", "5A3C9E1B7D2F", "[********] x\r\n"},
    };
    for (const auto& c : cases) {
        const std::string before = log();
        WriteLog(c.message, c.title);
        const std::string added = log().substr(before.size());
        EXPECT_EQ(added.substr(19), c.logged) << c.label;
    }
    // Block lines are escaped and masked one by one, and an empty first text still leaves the
    // title, a space and the line break.
    WriteLogBlock("打印参数", "", {"host=a\r\nb", "accname=5A3C9E1B7D2F"});
    EXPECT_NE(log().find("[打印参数] \r\n    host=a\\r\\nb\r\n    accname=********\r\n"), std::string::npos)
        << log();
    KeepOutOfSight("");
}

// Entries are appended as they come; a trim (at the start and end of a run) leaves exactly the
// newest 30,000 lines, and a log under the cap is not rewritten.
TEST_F(LogTest, TrimKeepsExactlyTheNewestLines) {
    const struct {
        size_t before;
        size_t after;
        std::string oldestKept;
    } cases[] = {{29999, 30000, "old line 1\r\n"},
                 {30000, 30000, "old line 2\r\n"},
                 {30005, 30000, "old line 7\r\n"},
                 {45000, 30000, "old line 15002\r\n"}};
    for (const auto& c : cases) {
        writeLines(c.before);
        WriteLog("newest", "");
        // WriteLog alone never trims, so the file may pass the cap until TrimLog runs.
        EXPECT_EQ(lineCount(), c.before + 1) << "appended, nothing dropped: " << c.before;
        TrimLog();
        EXPECT_EQ(lineCount(), c.after) << c.before;
        EXPECT_EQ(log().rfind(c.oldestKept, 0), 0u) << c.before;
        EXPECT_EQ(log().substr(log().size() - 8), "newest\r\n");
    }
    writeLines(100);
    const std::string before = log();
    TrimLog();
    EXPECT_EQ(log(), before);
}

// WriteLog first ends the unfinished line with CR LF, so the new entry starts a line of its own.
TEST_F(LogTest, FileWithoutFinalLineBreakKeepsLinesApart) {
    test::writeFile(dir.file("vxprint.log"), "partial");
    WriteLog("next", "");
    EXPECT_EQ(log().rfind("partial\r\n", 0), 0u);
    EXPECT_EQ(lineCount(), 2u);
}

// Copies of the program sharing a data folder: one copy's trim must not drop what another has just
// appended, nor may two appends mix their bytes.
TEST_F(LogTest, ConcurrentWritersAndTrimsLoseNothing) {
    // Starting exactly at the cap, every append goes over it, so each trim has old lines to drop
    // while other processes may be appending.
    writeLines(kLogLineCap);
    // Four children of 25 entries make 100 new lines; each child trims after entries 4, 9, 14, 19
    // and 24.
    constexpr int kWriters = 4, kEntries = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kEntries; ++i) {
                WriteLog("writer " + std::to_string(w) + " entry " + std::to_string(i), "");
                if (i % 5 == 4) TrimLog();
            }
            // std::_Exit skips destructors and atexit handlers, so the child never returns into
            // the test runner.
            std::_Exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TrimLog();
    const std::string text = log();
    EXPECT_EQ(lineCount(), kLogLineCap);
    // The leading space and trailing CR LF keep "entry 1" from being satisfied by "entry 10".
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEntries; ++i)
            if (text.find(" writer " + std::to_string(w) + " entry " + std::to_string(i) + "\r\n") ==
                std::string::npos)
                ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(text.rfind("old line " + std::to_string(kWriters * kEntries + 1) + "\r\n", 0), 0u);
}

TEST(LogFailure, UnwritableLogNeverStopsTheProgram) {
    SetDataPaths(DataPathsIn("/nonexistent-folder/for/vxprint"));
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(WriteLog("one", ""));
    EXPECT_NO_THROW(WriteLog("two", ""));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write the log file"), std::string::npos);
    // The first and last positions are equal only when the warning appears once, though both
    // writes failed.
    EXPECT_EQ(err.find("cannot write the log file"), err.rfind("cannot write the log file")); // once only
}
