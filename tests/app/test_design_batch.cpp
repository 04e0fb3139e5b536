// Design mode in --batch: the template list on standard output, failures as error lines.
#include "net/raw_server.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace vx::test;

namespace {
ProcessResult listTemplates(const std::string& host, const std::string& items, const std::string& key) {
    TempDir dir;
    return runProcess(
        {VXPRINT_EXE, "--batch", "--data-dir=" + dir.path(),
         "ZEVIdadudODADudadAzu:host=" + host + ";prodid=1;accname=E58D8EE4B89C;opid=7;optype=2;" + items},
        {"VXPRINT_SECRET_CHAR=" + key});
}
} // namespace

TEST(DesignBatch, ListsTheTemplatesOfTheDocumentType) {
    SamplePrintService service;
    const struct {
        const char* items;
        const char* out;
    } cases[] = {
        {"modeid=2012;menukind=1", "1\t1\t2012\t销售订单\n2\t1\t2012\t销售订单(大批量明细)\n"},
        {"modeid=2057", "3\t1\t2057\t加工费清单\n"}, // sent without menu kind: listed as 1
        {"modeid=4242;menukind=1", ""},
    };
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
    ProcessResult refused = listTemplates(refusing.host(), "modeid=2012;isencry=false", "");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "[错误] 无权限\n");

    std::string deadHost;
    {
        RawServer gone([](const std::string&) { return std::string(); });
        deadHost = gone.host();
    }
    ProcessResult dead = listTemplates(deadHost, "modeid=2012", "5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B");
    EXPECT_EQ(dead.exitCode, 1);
    EXPECT_EQ(dead.out, "");
    EXPECT_EQ(dead.err.rfind("[错误] 连接服务失败：", 0), 0u) << dead.err;
}
