/*
 * Tests launch handling: SplitLaunchUrl and GetParamValue cut the launch argument into key=value
 * items, and ServiceLineFor picks the service path and key field from isa4. ParseLaunchUrl builds
 * a Session from these items, logs its parameters, and creates the template folder in the data
 * folder. LaunchTest points the data paths at a fresh temporary folder and records message boxes,
 * so each test reads only its own log and the boxes it caused.
 */
#include "core/data_folder.h"
#include "core/launch.h"
#include "core/process_config.h"
#include "core/session.h"
#include "platform/convert.h"
#include "platform/locale_formats.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vx;

namespace {
// Every launch argument starts with this 21-character text, and items are read only from what
// follows it.
const std::string kScheme = "ZEVIdadudODADudadAzu:";

struct ItemCase {
    const char* label;
    std::string launchUrl;
    std::string key;
    std::string expected;
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataPaths(DataPathsIn(dir.path())); }
    test::TempDir dir;
    // Records each message box shown during the test, so ui->shown() lists the boxes with their
    // titles and texts.
    test::ScopedScriptedInteraction ui;
};
} // namespace

// Items split at ";" or at any blank or control character unless quoted. Inside quotes "" gives
// one quote, and an unclosed quote runs to the end. Keys match without regard to case, the first
// key= item wins, and a bare key never matches. Only upper-case %7C and %5C become | and \, and
// this happens before the first 21 characters are cut. So "%7C%7C%7C" (9 characters, becoming 3)
// plus the scheme's last 18 characters still leaves host=h. A NUL ends the text.
TEST(LaunchItems, ValuesByKey) {
    const ItemCase cases[] = {
        {"short argument leaves no items", "ZEVIdadudODADudadAzu", "host", ""},
        {"exactly 21 characters", kScheme, "host", ""},
        {"plain value", kScheme + "host=srv:8080;optype=2", "optype", "2"},
        {"key without regard to case", kScheme + "HOST=a", "host", "a"},
        {"first of two wins", kScheme + "host=first;host=second", "host", "first"},
        {"blank splits an unquoted item", kScheme + "asfilter=a b;x=1", "asfilter", "a"},
        {"quoted item keeps blanks", kScheme + "\"asfilter=a b\";x=1", "asfilter", "a b"},
        {"doubled quote inside quotes", kScheme + "\"remark=say \"\"hi\"\"\"", "remark", "say \"hi\""},
        {"unbalanced quote runs to the end", kScheme + "x=1;\"asfilter=a;b", "asfilter", "a;b"},
        {"value keeps further =", kScheme + "asfilter=a=b", "asfilter", "a=b"},
        {"key without = is empty", kScheme + "host;optype=1", "host", ""},
        {"bare item never matches: the search goes on", kScheme + "host;host=x", "host", "x"},
        {"bare item in any case goes on", kScheme + "HOST;optype=1;Host=y", "host", "y"},
        {"absent key", kScheme + "optype=1", "billid", ""},
        {"%7C and %5C are undone", kScheme + "asfilter=a%7Cb%5Cc", "asfilter", "a|b\\c"},
        {"lower-case and other escapes stay", kScheme + "asfilter=a%7cb%5cc%20d", "asfilter", "a%7cb%5cc%20d"},
        {"replacement happens before the cut", "%7C%7C%7C" + kScheme.substr(3) + "host=h", "host", "h"},
        {"control characters split", kScheme + "host=a\tb\x01;optype=1", "optype", "1"},
        {"NUL ends the text", kScheme + std::string("host=a\0;optype=1", 16), "optype", ""},
        {"empty items are harmless", kScheme + ";;host=h;;", "host", "h"},
        {"binary bytes stay in values", kScheme + "accname=\xff\xfe;host=h", "host", "h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetParamValue(SplitLaunchUrl(c.launchUrl), c.key), c.expected) << c.label;
}

// isa4 is matched as exact text: "1", "9" and "10" each have their own path, and only "9" keys on
// id. Anything else, including "" and "09", falls to the ERP path with billid.
TEST(LaunchItems, ServiceLines) {
    const struct {
        std::string isA4, path, keyField;
    } cases[] = {
        {"1", "/common/print/printdata", "billid"}, {"9", "/OA/common/print/printdata", "id"},
        {"10", "/WB/common/print/printdata", "billid"}, {"0", "/ERP/common/print/printdata", "billid"},
        {"", "/ERP/common/print/printdata", "billid"},  {"09", "/ERP/common/print/printdata", "billid"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServiceLineFor(c.isA4).path, c.path) << c.isA4;
        EXPECT_EQ(ServiceLineFor(c.isA4).keyField, c.keyField) << c.isA4;
    }
}

// With no argument the URL has an empty host, and the template path is the temp folder under the
// data folder, which is created on the way with no message shown.
TEST_F(LaunchTest, NoArgumentGivesSettingsDefaults) {
    const Session s = ParseLaunchUrl("");
    EXPECT_EQ(s.m_Url, "http:///ERP/common/print/printdata");
    EXPECT_EQ(s.m_asTitle, "Tremvo打印程序-Design");
    EXPECT_EQ(s.m_asOpType, "");
    EXPECT_EQ(s.m_asEncry, "");
    EXPECT_EQ(s.m_asTplPath, dir.path() + "/temp/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/temp"));
    EXPECT_TRUE(ui->shown().empty());
}

// isa4=9 selects the OA path and the id key field, the accname escapes are decoded, and with
// optype 2 the title ends in -Design.
TEST_F(LaunchTest, DesignLaunchOnLineNine) {
    const Session s = ParseLaunchUrl(kScheme + "host=erp.example:8080;optype=2;modeid=2012;isa4=9;"
                                               "isencry=FALSE;accname=\\u4E2D\\u6587");
    EXPECT_EQ(s.m_Url, "http://erp.example:8080/OA/common/print/printdata");
    EXPECT_EQ(s.m_asKeyField, "id");
    EXPECT_EQ(s.m_asTitle, "销售订单-Design");
    EXPECT_EQ(s.m_asEncry, "FALSE"); // only the exact "false" switches descrambling off, later
    EXPECT_EQ(s.m_asAccName, "中文");
}

// The log entry starts with a timestamp as long as the 19 characters of "2024-01-01 00:00:00",
// which substr(19) skips. After it come the header and one CRLF-ended, four-space-indented line
// per parameter in a fixed order. Here accname is decoded from hex to 中, and isa4=10 gives the WB
// path.
TEST_F(LaunchTest, PrintTitleAndParameterLog) {
    const Session s = ParseLaunchUrl(kScheme + "host=h;prodid=P;accname=E4B8AD;opid=7;optype=1;modeid=2014;"
                                               "printid=5;menukind=M;billid=42;isa4=10;ispg=1;isencry=false;"
                                               "asfilter=F;dataurl=/d");
    EXPECT_EQ(s.m_asTitle, "销售开单-Print");
    const std::string log = test::readFile(dir.file("vxprint.log"));
    const std::string block = "[打印参数] \r\n    host=h\r\n    url=http://h/WB/common/print/printdata\r\n"
                              "    prodid=P\r\n    accname=中\r\n    opid=7\r\n    optype=1\r\n    modeid=2014\r\n"
                              "    printid=5\r\n    menukind=M\r\n    billid=42\r\n    a4flag=10\r\n    pgflag=1\r\n"
                              "    keyfield=billid\r\n    encryflag=false\r\n    m_asFilter=F\r\n"
                              "    m_asOthAction=/d\r\n";
    // This guard keeps substr(19) from throwing out_of_range if the log is shorter than the
    // timestamp.
    ASSERT_GE(log.size(), 19u);
    EXPECT_EQ(log.substr(19), block);
}

// A page chooses the LaunchUrl: its line breaks must not forge log lines, nor its ESC reach a terminal.
TEST_F(LaunchTest, LaunchUrlTextIsLoggedAndShownWithControlsEscaped) {
    // The forged tail imitates a new timestamped log entry and ends with the ANSI sequence that
    // clears a terminal screen.
    const std::string forged = "\r\n2024-01-01 00:00:00[打印参数] forged\x1b[2J";
    try {
        // Quoted items keep their control characters.
        ParseLaunchUrl(kScheme + "\"host=h" + forged + "\";optype=1;\"billid=1\n2\";\"modeid=x" + forged +
                       "\"");
        FAIL() << "no error";
    } catch (const platform::ConversionError& e) {
        // The error text writes CR, LF and ESC as \r, \n and \x1b, so the bad modeid stays on one
        // line.
        EXPECT_STREQ(e.what(),
                     "'x\\r\\n2024-01-01 00:00:00[打印参数] forged\\x1b[2J' is not a valid integer value");
    }
    const std::string log = test::readFile(dir.file("vxprint.log"));
    // The log escapes the host value's controls the same way, so the forged timestamp stays inside
    // the host line.
    EXPECT_NE(log.find("\r\n    host=h\\r\\n2024-01-01 00:00:00[打印参数] forged\\x1b[2J\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\n    billid=1\\n2\r\n"), std::string::npos) << log;
    // The parameters are logged before modeid fails to convert. No escaped line break added a line
    // of its own.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 17); // the entry line and its 16 parameters
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

// Only the exact lower-case "true" turns preview on, and system.ini is rewritten before each read.
TEST_F(LaunchTest, PreviewChoiceIsCaseSensitive) {
    EXPECT_FALSE(LoadProcessConfig().previewBeforePrint); // no system.ini
    for (const auto& [value, expected] : {std::pair{"true", true}, {"TRUE", false}, {"false", false}}) {
        test::writeFile(dir.file("system.ini"), std::string("[VXPRINT]\r\nshowprintview=") + value + "\r\n");
        EXPECT_EQ(LoadProcessConfig().previewBeforePrint, expected) << value;
    }
}

// The parameters reach the log before modeid is converted, so the bad value is logged even though
// ParseLaunchUrl then throws.
TEST_F(LaunchTest, ModeIdThatIsNoIntegerEndsStartUpAfterLogging) {
    try {
        ParseLaunchUrl(kScheme + "optype=1;modeid=abc");
        FAIL() << "no error";
    } catch (const platform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_NE(test::readFile(dir.file("vxprint.log")).find("modeid=abc"), std::string::npos);
}

// A plain file named temp blocks the folder, so creating it fails and one error box names the
// path. Parsing still returns a Session holding the other values.
TEST_F(LaunchTest, TemplateFolderThatCannotBeCreatedIsReportedAndStartUpGoesOn) {
    test::writeFile(dir.file("temp"), "a file where the folder should be");
    const Session s = ParseLaunchUrl(kScheme + "optype=3");
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].message, "Failed to create directory [" + dir.path() + "/temp]！");
    EXPECT_EQ(ui->shown()[0].title, "错误");
    EXPECT_EQ(s.m_asOpType, "3");
}

// The three formats are short date, long date and time. ForceLocaleFormats sets fixed values and
// returns true only when something changed, so the second call returns false.
TEST_F(LaunchTest, ForcedFormatsAreWrittenOnlyWhenTheyDiffer) {
    platform::localeFormats() = {"dd/MM/yyyy", "x", "HH:mm"};
    EXPECT_TRUE(ForceLocaleFormats());
    EXPECT_EQ(platform::localeFormats().shortDate, "yyyy-M-d");
    EXPECT_EQ(platform::localeFormats().longDate, "yyyy'年'M'月'd'日'");
    EXPECT_EQ(platform::localeFormats().time, "H:mm:ss");
    EXPECT_FALSE(ForceLocaleFormats());
}

// A 4 MiB host value (4 << 20 bytes) still lets optype be found after it. Every byte from 1 to 255
// must parse without crashing; NUL is left out because it ends the text.
TEST_F(LaunchTest, HostileArgumentsNeverCrash) {
    std::string huge = kScheme + "host=" + std::string(4 << 20, 'x') + ";optype=3";
    EXPECT_EQ(ParseLaunchUrl(huge).m_asOpType, "3");
    std::string binary = kScheme;
    for (int i = 1; i < 256; ++i) binary += static_cast<char>(i);
    EXPECT_NO_THROW(ParseLaunchUrl(binary));
}
