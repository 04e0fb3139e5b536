/*
 * Tests ParseCommandLine on argument lists alone, without starting a process. It covers where
 * options and the launch URL may stand, the error texts for unknown or empty options, and the
 * printer options: their accepted values, how values are normalised, and which other option each
 * one requires.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

using vx::app::ParseCommandLine;

TEST(CommandLine, OptionsAnywhereAndFirstOtherArgumentIsTheLaunchUrl) {
    // "second" is a further argument that is not an option. It does not replace the launch URL and
    // causes no error, whether options come before or after it.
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
    // An option given with an empty value is an error. An empty argument list is not an error; it
    // only leaves launchUrl empty.
    EXPECT_EQ(ParseCommandLine({"--output="}).error, "--output needs a value");
    EXPECT_TRUE(ParseCommandLine({}).launchUrl.empty());
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}

TEST(CommandLine, PrinterOptions) {
    using Duplex = vx::report::PrintOptions::Duplex;
    // The paper name comes back in its listed spelling: "a5" becomes "A5", while "Letter" below
    // stays as given.
    auto cl = ParseCommandLine({"--printer=Office", "--copies=3", "--duplex=short", "--paper=a5"});
    EXPECT_TRUE(cl.error.empty()) << cl.error;
    EXPECT_EQ(cl.copies, 3);
    EXPECT_EQ(cl.duplex, Duplex::ShortSide);
    EXPECT_EQ(cl.paper, "A5");
    EXPECT_EQ(ParseCommandLine({"--printer=P", "--duplex=long"}).duplex, Duplex::LongSide);
    EXPECT_EQ(ParseCommandLine({"--printer=P", "--duplex=none"}).duplex, Duplex::Off);
    // --copies is accepted with PDF output; the extension is matched without regard to case, so
    // ".PDF" counts. 999 is the highest count accepted.
    EXPECT_EQ(ParseCommandLine({"--output=a.PDF", "--copies=999"}).copies, 999);
    // --paper is accepted with --calibrate as well as with --printer.
    EXPECT_EQ(ParseCommandLine({"--calibrate=P", "--paper=Letter"}).paper, "Letter");

    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {{"--printer=P", "--copies=0"}, "--copies needs a number from 1 to 999, not 0"},
        {{"--printer=P", "--copies=1000"}, "--copies needs a number from 1 to 999, not 1000"},
        {{"--printer=P", "--copies=two"}, "--copies needs a number from 1 to 999, not two"},
        {{"--printer=P", "--copies="}, "--copies needs a value"},
        {{"--printer=P", "--duplex=both"}, "--duplex needs long, short or none, not both"},
        {{"--printer=P", "--paper=A6"}, "--paper needs one of A3 A4 A5 B5 Letter Legal, not A6"},
        {{"--copies=2"}, "--copies needs --printer or --output=FILE.pdf"},
        {{"--output=a.xlsx", "--copies=2"}, "--copies needs --printer or --output=FILE.pdf"},
        {{"--output=a.pdf", "--duplex=long"}, "--duplex needs --printer"},
        {{"--paper=A4"}, "--paper needs --printer or --calibrate"},
        {{"--calibrate="}, "--calibrate needs a value"},
    };
    // Each refused list must give exactly the expected error text. The list's last argument labels
    // a failure, since that is the option under test.
    for (const auto& c : refused)
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args.back();
}
