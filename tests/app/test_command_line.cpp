#include "app/command_line.h"

#include <gtest/gtest.h>

using vx::app::ParseCommandLine;

TEST(CommandLine, OptionsAnywhereAndFirstOtherArgumentIsTheLaunchUrl) {
    auto cl = ParseCommandLine({"--batch", "ZEVIdadudODADudadAzu:optype=1", "--output=/tmp/a.pdf", "second",
                                "--data-dir=/d", "--printer=Office"});
    EXPECT_TRUE(cl.batch);
    EXPECT_EQ(cl.launchUrl, "ZEVIdadudODADudadAzu:optype=1");
    EXPECT_EQ(cl.output, "/tmp/a.pdf");
    EXPECT_EQ(cl.dataDir, "/d");
    EXPECT_EQ(cl.printer, "Office");
    EXPECT_TRUE(cl.error.empty());
}

TEST(CommandLine, Errors) {
    EXPECT_EQ(ParseCommandLine({"--frobnicate"}).error, "unknown option --frobnicate");
    EXPECT_EQ(ParseCommandLine({"--output="}).error, "--output needs a value");
    EXPECT_TRUE(ParseCommandLine({}).launchUrl.empty());
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}
