// Design mode in --batch: the template list on standard output, failures as error lines; and
// `--batch --design`, the template check.
#include "net/raw_server.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vx::test;

namespace {
// Starts a --batch run in a fresh data folder. The launch URL has optype=2 and fixed prodid,
// accname and opid items, followed by items; key is passed in VXPRINT_SECRET_CHAR.
ProcessResult listTemplates(const std::string& host, const std::string& items, const std::string& key) {
    TempDir dir;
    return runProcess(
        {VXPRINT_EXE, "--batch", "--data-dir=" + dir.path(),
         "ZEVIdadudODADudadAzu:host=" + host + ";prodid=1;accname=E58D8EE4B89C;opid=7;optype=2;" + items},
        {"VXPRINT_SECRET_CHAR=" + key});
}
} // namespace

TEST(DesignBatch, ListsTheTemplatesOfTheDocumentType) {
    // The sample service answers template lists for the document types used below.
    SamplePrintService service;
    const struct {
        const char* items;
        const char* out;
    } cases[] = {
        {"modeid=2012;menukind=1",
         "1\t1\t2012\t销售订单\n2\t1\t2012\t销售订单(大批量明细)\n12\t1\t2012\t销售订单(作废标记)\n"},
        {"modeid=2057", "3\t1\t2057\t加工费清单\n"}, // sent without menu kind: listed as 1
        {"modeid=4242;menukind=1", ""},
    };
    // Each case must exit 0 with exactly the expected listing on standard output and nothing on
    // standard error. An unknown mode id gives empty output but still status 0.
    for (const auto& c : cases) {
        ProcessResult r = listTemplates(service.host(), c.items, service.key());
        EXPECT_EQ(r.exitCode, 0) << c.items << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.items;
        EXPECT_EQ(r.err, "") << c.items;
    }
}

TEST(DesignBatch, AnErrorFromTheServiceOrNoServiceIsAnErrorLineAndStatusOne) {
    RawServer refusing([](const std::string&) {
        return RawServer::response(
            "200 OK", "<response><errno>-1</errno><errmsg>\\u65e0\\u6743\\u9650</errmsg></response>");
    });
    // isencry=false together with an empty key has the reply read without unscrambling.
    ProcessResult refused = listTemplates(refusing.host(), "modeid=2012;isencry=false", "");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "[错误] 无权限\n");

    // The server is destroyed at the end of the inner block, so its port no longer accepts
    // connections and the run fails to connect.
    std::string deadHost;
    {
        RawServer gone([](const std::string&) { return std::string(); });
        deadHost = gone.host();
    }
    ProcessResult dead = listTemplates(deadHost, "modeid=2012", "5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B");
    EXPECT_EQ(dead.exitCode, 1);
    EXPECT_EQ(dead.out, "");
    // Only the prefix is checked, because the reason that follows comes from the system and
    // varies.
    EXPECT_EQ(dead.err.rfind("[错误] 连接服务失败：", 0), 0u) << dead.err;
}

namespace {
// Runs --batch with no launch URL, only the data folder and the given options, each time in a
// fresh data folder.
ProcessResult checkTemplate(const std::vector<std::string>& files) {
    TempDir data;
    std::vector<std::string> argv{VXPRINT_EXE, "--batch", "--data-dir=" + data.path()};
    argv.insert(argv.end(), files.begin(), files.end());
    return runProcess(argv);
}

std::string sampleTemplate(const std::string& name) {
    return std::string(VX_SOURCE_DIR) + "/samples/templates/" + name;
}
std::string sampleDocument(const std::string& name) {
    return std::string(VX_SOURCE_DIR) + "/samples/documents/" + name;
}
} // namespace

// `--batch --design` checks a template for scripts: no window, the kit's findings after the path.
TEST(DesignBatch, TheTemplateCheckNamesEachFindingAndNeverWaits) {
    TempDir dir;
    // The whole sample is read so that a copy can carry one misspelled key.
    const std::string sample = sampleTemplate("sales_order.grf");
    std::string text;
    {
        std::ifstream in(sample);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::string mistyped = text;
    // Seven characters is the length of "align" with its quotes, so only the first quoted key is
    // renamed and the rest of the text is unchanged.
    mistyped.replace(mistyped.find("\"align\""), 7, "\"aligm\"");
    writeFile(dir.file("mistyped.grf"), mistyped);
    writeFile(dir.file("notes.grf"), "not a template\n");
    // A folder and two FIFOs carry template and sample extensions. Opening a FIFO for reading
    // blocks until a writer appears, so the check must refuse these by file type before reading.
    std::filesystem::create_directory(dir.file("folder.grf"));
    // ASSERT stops the test here, so the FIFO cases never run without their FIFOs.
    ASSERT_EQ(::mkfifo(dir.file("fifo.grf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo.xml").c_str(), 0600), 0);

    const struct {
        const char* label;
        std::vector<std::string> args;
        int exitCode;
        std::string err; // the start of standard error
    } cases[] = {
        {"clean", {"--design=" + sample}, 0, ""},
        {"mistyped key",
         {"--design=" + dir.file("mistyped.grf")},
         1,
         "vxprint: " + dir.file("mistyped.grf") + ": "},
        {"not a template",
         {"--design=" + dir.file("notes.grf")},
         1,
         "vxprint: template file " + dir.file("notes.grf") + ": not a valid template file"},
        {"folder",
         {"--design=" + dir.file("folder.grf")},
         1,
         "vxprint: template file " + dir.file("folder.grf") + " is a folder\n"},
        {"FIFO",
         {"--design=" + dir.file("fifo.grf")},
         1,
         "vxprint: template file " + dir.file("fifo.grf") + " is not a regular file\n"},
        {"missing",
         {"--design=" + dir.file("none.grf")},
         1,
         "vxprint: cannot read template file " + dir.file("none.grf") + "\n"},
        {"sales order with its sample",
         {"--design=" + sample, "--sample=" + sampleDocument("sales_order_1001.xml")},
         0,
         ""},
        {"fee list with its sample",
         {"--design=" + sampleTemplate("fee_list.grf"), "--sample=" + sampleDocument("fee_list_2057.xml")},
         0,
         ""},
        {"long document with its sample",
         {"--design=" + sampleTemplate("long_document.grf"),
          "--sample=" + sampleDocument("long_order_9001.xml")},
         0,
         ""},
        {"sample FIFO",
         {"--design=" + sample, "--sample=" + dir.file("fifo.xml")},
         1,
         "vxprint: sample document " + dir.file("fifo.xml") + " is not a regular file\n"},
        {"sample missing",
         {"--design=" + sample, "--sample=" + dir.file("none.xml")},
         1,
         "vxprint: cannot open sample document " + dir.file("none.xml") + "\n"},
    };
    // Standard error is compared by prefix. When no error is expected, it must be empty as a
    // whole, and standard output must always be empty.
    for (const auto& c : cases) {
        ProcessResult r = checkTemplate(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.label << ": " << r.err;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.label;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "") << c.label;
        }
        EXPECT_EQ(r.out, "") << c.label;
    }
}

// A service that sends the scramble key back as its error text gets it shown as stars.
TEST(DesignBatch, TheKeyNeverReachesStandardError) {
    const std::string key = "5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B";
    std::string escapedKey;
    for (char c : key) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "\\u%04x", static_cast<unsigned>(c));
        escapedKey += unit;
    }
    RawServer echoing([&](const std::string&) {
        return RawServer::response("200 OK", "<response><errno>-1</errno><errmsg>" + escapedKey +
                                                 "</errmsg></response>");
    });
    ProcessResult r = listTemplates(echoing.host(), "modeid=2012;isencry=false", key);
    EXPECT_EQ(r.exitCode, 1);
    // The whole message is replaced: the 32-character key appears as exactly eight stars.
    EXPECT_EQ(r.err, "[错误] ********\n");
}
