// The program as the web page starts it, in --batch: exit status, messages, files and the spooler.
#include "net/raw_server.h"
#include "scripted_print_service.h"
#include "support/cups_spooler.h"
#include "support/pdf_text.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>
#include <zlib.h>

using namespace vx::test;

namespace {

class PrintProcessTest : public ::testing::Test {
  protected:
    ProcessResult print(const std::string& items, const std::vector<std::string>& options,
                        const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv{VXPRINT_EXE, "--batch", "--data-dir=" + dir.path()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("ZEVIdadudODADudadAzu:host=" + service.host() + ";prodid=1;opid=7;optype=1;" + items);
        std::vector<std::string> fullEnv{"VXPRINT_SECRET_CHAR=" + service.key()};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        return runProcess(argv, fullEnv);
    }
    // The same against a scripted peer, whose replies are unscrambled.
    ProcessResult printFrom(const ScriptedPrintService& peer, const std::vector<std::string>& options) {
        return printAt(peer.host(), options);
    }
    ProcessResult printAt(const std::string& host, const std::vector<std::string>& options) {
        std::vector<std::string> argv{VXPRINT_EXE, "--batch", "--data-dir=" + dir.path()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("ZEVIdadudODADudadAzu:host=" + host +
                       ";prodid=1;opid=7;optype=1;modeid=2012;billid=1;printid=1;isencry=false");
        return runProcess(argv);
    }
    // Files of `folder` whose names begin with ".": what a write left under a temporary name.
    static std::vector<std::string> hiddenFiles(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind('.', 0) == 0) names.push_back(entry.path().string());
        return names;
    }
    TempDir dir;
    SamplePrintService service;
};

// `size` zero bytes, gzip-compressed (about a thousandth of their size).
std::string gzipOfZeros(std::size_t size) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(std::size_t{1} << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    for (std::size_t fed = 0; fed < size; fed += zeros.size()) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = fed + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

} // namespace

TEST_F(PrintProcessTest, SalesOrderToPdfAndWorkbook) {
    auto pdf = print("modeid=2012;billid=1001;printid=1", {"--output=" + dir.file("order.pdf")});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    EXPECT_EQ(pdf.err, "");
    auto info = runProcess({"/usr/bin/pdfinfo", dir.file("order.pdf")});
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;

    auto xlsx = print("modeid=2012;billid=1001;printid=1", {"--output=" + dir.file("order.xlsx")});
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err;
    auto sheet = runProcess({"/usr/bin/unzip", "-p", dir.file("order.xlsx"), "xl/worksheets/sheet1.xml"});
    EXPECT_NE(sheet.out.find("三相异步电动机"), std::string::npos);
    EXPECT_NE(sheet.out.find("<v>79500</v>"), std::string::npos); // amounts are numbers, not text
}

// A product photo in the print data: the material card prints it as the JPEG the service sent
// (bill 501, Base64 with line breaks) or a PNG (bill 502, hexadecimal), and its workbook holds it.
TEST_F(PrintProcessTest, MaterialCardPrintsThePhotoFromTheData) {
    const struct {
        const char* bill;
        const char* encoding; // as pdfimages -list names it
    } cards[] = {{"501", "jpeg"}, {"502", "image"}};
    for (const auto& card : cards) {
        const std::string pdf = dir.file(std::string("card-") + card.bill + ".pdf");
        auto r = print(std::string("modeid=3001;printid=4;billid=") + card.bill, {"--output=" + pdf});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto images = runProcess({"/usr/bin/pdfimages", "-list", pdf}).out;
        EXPECT_NE(images.find(std::string(" ") + card.encoding + " "), std::string::npos) << images;
        const auto text = runProcess({"/usr/bin/pdftotext", pdf, "-"}).out;
        EXPECT_EQ(text.find("图片无效"), std::string::npos) << text;
        EXPECT_NE(text.find(card.bill[2] == '1' ? "三相异步电动机" : "不锈钢球阀"), std::string::npos)
            << text;
    }
    auto xlsx = print("modeid=3001;printid=4;billid=501", {"--output=" + dir.file("card.xlsx")});
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err;
    auto media = runProcess({"/usr/bin/unzip", "-l", dir.file("card.xlsx")});
    EXPECT_NE(media.out.find("xl/media/image1.jpeg"), std::string::npos) << media.out;
    auto sheet = runProcess({"/usr/bin/unzip", "-p", dir.file("card.xlsx"), "xl/worksheets/sheet1.xml"});
    EXPECT_NE(sheet.out.find("<t>MT-Y2-132</t>"), std::string::npos);
    EXPECT_NE(sheet.out.find("<t>1440 r/min</t>"), std::string::npos);
}

// --timings: one line after the job, every step that ran with its time, the pages laid out.
TEST_F(PrintProcessTest, TimingsNameEveryStepOfTheJob) {
    auto r = print("modeid=2012;billid=1001;printid=1", {"--timings", "--output=" + dir.file("order.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::regex line(R"(timings: start-up \d+ ms, 获取打印数据 \d+ ms, 获取打印模板 \d+ ms, )"
                          R"(生成打印文件 \d+ ms \(2 pages\), 写入输出文件 \d+ ms, total \d+ ms\n)");
    EXPECT_TRUE(std::regex_match(r.err, line)) << r.err;

    // A job that ends early names the steps it reached.
    auto missing = print("modeid=2012;billid=4711;printid=1", {"--timings", "--output=" + dir.file("x.pdf")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("\ntimings: start-up "), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find("获取打印模板"), std::string::npos) << missing.err;
}

TEST_F(PrintProcessTest, FailuresExitWithStatusOne) {
    const struct {
        const char* label;
        std::string items;
        std::vector<std::string> options;
        std::string stderrText;
    } cases[] = {
        {"no output in batch",
         "modeid=2012;billid=1001;printid=1",
         {},
         "[错误] In batch mode a document is printed with --output=FILE or --printer=NAME.\n"},
        {"unknown document",
         "modeid=2012;billid=999;printid=1",
         {"--output=" + dir.file("x.pdf")},
         "[错误] 单据不存在（类型 2012，单据 999）\n"},
        {"unknown document type",
         "modeid=2999;billid=1001;printid=77",
         {"--output=" + dir.file("x.pdf")},
         "[错误] 单据不存在（类型 2999，单据 1001）\n"},
        {"output that is no PDF or workbook",
         "modeid=2012;billid=1001;printid=1",
         {"--output=" + dir.file("x.doc")},
         "[错误] Error generating print file!\r\nThe output file must end in .pdf or .xlsx: " +
             dir.file("x.doc") + "\n"},
    };
    for (const auto& c : cases) {
        auto r = print(c.items, c.options);
        EXPECT_EQ(r.exitCode, 1) << c.label;
        EXPECT_EQ(r.err, c.stderrText) << c.label;
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf"))) << c.label;
    }
}

// A clerk printing several bills at once: jobs sharing the data folder download the same
// template; none may delete it under another, and the last one leaves the folder clean.
TEST_F(PrintProcessTest, ConcurrentJobsOfOneFolderAllPrint) {
    constexpr int kWorkers = 8, kJobsEach = 5;
    std::vector<std::string> failures[kWorkers];
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int j = 0; j < kJobsEach; ++j) {
                auto r = print("modeid=2012;billid=1001;printid=1",
                               {"--output=" + dir.file("job" + std::to_string(w) + ".pdf")});
                if (r.exitCode != 0) failures[w].push_back(r.err);
            }
        });
    for (auto& worker : workers)
        worker.join();
    for (const auto& list : failures)
        EXPECT_TRUE(list.empty()) << list.size() << " failed, first: " << list.front();

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("temp")))
        left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

// A body past the reply cap is refused as it comes, and while it comes the memory it takes stays
// within the cap: a compressed bomb, and a chunked body whose length is never told.
TEST_F(PrintProcessTest, RefusedBodiesSpendNoMoreThanTheCap) {
    constexpr long kCapKiB = 256 << 10, kSlackKiB = 64 << 10;
    // The chunked body is sent as it goes, never held: the test's own memory would count in the
    // peak of the program it starts.
    constexpr std::size_t kChunk = 1 << 16, kChunks = (std::size_t{400} << 20) / kChunk;
    const struct {
        const char* kind;
        std::string reply;
        std::string chunk;
        std::size_t chunks;
    } cases[] = {
        {"gzip bomb",
         RawServer::response("200 OK", gzipOfZeros(std::size_t{1} << 30), "Content-Encoding: gzip\r\n"), "",
         0},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
         "10000\r\n" + std::string(kChunk, 'x') + "\r\n", kChunks},
    };
    for (const auto& c : cases) {
        RawServer server([&](const std::string&) { return c.reply; });
        server.repeatAfterReply(c.chunk, c.chunks, c.chunks ? "0\r\n\r\n" : "");
        auto r = printAt(server.host(), {"--output=" + dir.file("x.pdf")});
        EXPECT_EQ(r.exitCode, 1) << c.kind;
        EXPECT_NE(r.err.find("larger than 256 MiB"), std::string::npos) << c.kind << ": " << r.err;
        EXPECT_LE(r.peakKiB, kCapKiB + kSlackKiB) << c.kind;
    }
}

TEST_F(PrintProcessTest, WrongKeyIsReportedNotPrinted) {
    auto r = print("modeid=2012;billid=1001;printid=1", {"--output=" + dir.file("x.pdf")},
                   {"VXPRINT_SECRET_CHAR=00000000000000000000000000000000"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("[错误] "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

TEST_F(PrintProcessTest, PrintsThroughTheSpooler) {
    CupsSpooler spooler;
    if (!spooler.failure().empty()) {
        if (CupsSpooler::skipAllowed()) GTEST_SKIP() << spooler.failure();
        FAIL() << spooler.failure() << " (set VXPRINT_SKIP_CUPS_TESTS=1 to skip printer tests)";
    }
    auto r = print("modeid=2012;billid=1001;printid=1", {std::string("--printer=") + CupsSpooler::kQueue},
                   {spooler.serverEnvironment()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto jobs = spooler.waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].data.rfind("%PDF", 0), 0u) << jobs[0].data.substr(0, 40);
    EXPECT_NE(jobs[0].options.find("media="), std::string::npos) << jobs[0].options;
    writeFile(dir.file("job.pdf"), jobs[0].data);
    auto text = runProcess({"/usr/bin/pdftotext", dir.file("job.pdf"), "-"});
    EXPECT_NE(text.out.find("SO-2026-1001"), std::string::npos);
}

TEST_F(PrintProcessTest, PrinterOptionsOffsetsAndCalibrationReachTheSpooler) {
    CupsSpooler spooler;
    if (!spooler.failure().empty()) {
        if (CupsSpooler::skipAllowed()) GTEST_SKIP() << spooler.failure();
        FAIL() << spooler.failure() << " (set VXPRINT_SKIP_CUPS_TESTS=1 to skip printer tests)";
    }
    const std::string queue = std::string("--printer=") + CupsSpooler::kQueue;
    const std::string items = "modeid=2012;billid=1001;printid=1";
    auto r =
        print(items, {queue, "--copies=3", "--duplex=long", "--paper=A5"}, {spooler.serverEnvironment()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The printer's offset in system.ini moves what it prints (10 mm right, 5 mm down), never a PDF.
    const std::string ini = dir.file("system.ini");
    writeFile(ini, (std::filesystem::exists(ini) ? readFile(ini) : "") + "\n[PrinterOffsets]\nvxtest=10,5\n");
    r = print(items, {queue}, {spooler.serverEnvironment()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = print(items, {"--output=" + dir.file("copies.pdf"), "--copies=2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runProcess(
        {VXPRINT_EXE, "--data-dir=" + dir.path(), std::string("--calibrate=") + CupsSpooler::kQueue},
        {spooler.serverEnvironment()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "The calibration page went to printer vxtest.\n");

    auto jobs = spooler.waitForJobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].copies, "3");
    for (const char* option : {"sides=two-sided-long-edge", "media=A5"})
        EXPECT_NE(jobs[0].options.find(option), std::string::npos) << jobs[0].options;
    EXPECT_EQ(jobs[1].copies, "1");
    for (size_t i = 0; i < jobs.size(); ++i)
        writeFile(dir.file("job" + std::to_string(i) + ".pdf"), jobs[i].data);
    const auto plain = pdfWordPosition(dir.file("job0.pdf"), "SO-2026-1001");
    const auto shifted = pdfWordPosition(dir.file("job1.pdf"), "SO-2026-1001");
    const auto file = pdfWordPosition(dir.file("copies.pdf"), "SO-2026-1001");
    ASSERT_GE(plain.first, 0);
    EXPECT_NEAR(shifted.first - plain.first, 10 * 72 / 25.4, 0.5);
    EXPECT_NEAR(shifted.second - plain.second, 5 * 72 / 25.4, 0.5);
    EXPECT_NEAR(file.first, plain.first, 0.5);
    // Two copies in the one PDF, collated: the pages of one copy, then of the next.
    auto info = runProcess({"/usr/bin/pdfinfo", dir.file("job1.pdf")}).out;
    auto copies = runProcess({"/usr/bin/pdfinfo", dir.file("copies.pdf")}).out;
    std::smatch one, two;
    ASSERT_TRUE(std::regex_search(info, one, std::regex("Pages: +([0-9]+)")));
    ASSERT_TRUE(std::regex_search(copies, two, std::regex("Pages: +([0-9]+)")));
    EXPECT_EQ(std::stoi(two[1]), 2 * std::stoi(one[1]));
    // The calibration page says which offset it was printed with.
    auto calibration = runProcess({"/usr/bin/pdftotext", dir.file("job2.pdf"), "-"}).out;
    EXPECT_NE(calibration.find("Calibration page of printer vxtest"), std::string::npos) << calibration;
    EXPECT_NE(calibration.find("X +10.0 mm, Y +5.0 mm"), std::string::npos) << calibration;
    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");
    writeFile(VX_BINARY_DIR "/screenshots/calibration-page.pdf", jobs[2].data);
}

// A three-part form: every copy's pages with its caption and its own page numbers, in the one PDF;
// --copies=2 prints the captioned set twice.
TEST_F(PrintProcessTest, CaptionedCopiesGoCollatedIntoOnePdf) {
    const std::string items = "modeid=2012;menukind=2;billid=1001;printid=21";
    auto r = print(items, {"--output=" + dir.file("note.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = print(items, {"--output=" + dir.file("twice.pdf"), "--copies=2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int pages = pdfPageCount(dir.file("note.pdf"));
    ASSERT_EQ(pages % 3, 0) << pages;
    const int perCopy = pages / 3;
    ASSERT_GE(perCopy, 2); // 30 rows
    EXPECT_EQ(pdfPageCount(dir.file("twice.pdf")), 2 * pages);
    const char* const captions[] = {"第一联 存根", "第二联 客户", "第三联 财务"};
    for (int set = 0; set < 2; ++set)
        for (int page = 1; page <= pages; ++page) {
            const std::string text = pdfPageText(dir.file("twice.pdf"), set * pages + page);
            const int copy = (page - 1) / perCopy, number = (page - 1) % perCopy + 1;
            SCOPED_TRACE("page " + std::to_string(set * pages + page));
            EXPECT_NE(text.find(captions[copy]), std::string::npos) << text;
            EXPECT_EQ(text.find(captions[(copy + 1) % 3]), std::string::npos) << text;
            EXPECT_NE(text.find("第" + std::to_string(number) + "页 共" + std::to_string(perCopy) + "页"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("SO-2026-1001"), std::string::npos);
        }
}

TEST_F(PrintProcessTest, TemplateReplyWithoutDataExitsThreeWithOneLine) {
    ScriptedPrintService peer(oneRowDocument("1"), envelope(""));
    auto r = printFrom(peer, {"--output=" + dir.file("x.pdf")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "nothing was printed: the print service sent no template\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

TEST_F(PrintProcessTest, FailedDataStepExitsOneWithoutPrinting) {
    ScriptedPrintService peer(oneRowDocument("not a number"),
                              envelope("<xml_data><filename>31</filename><path>31</path></xml_data>"));
    auto r = printFrom(peer, {"--output=" + dir.file("x.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("[错误] [Master]Error generating print data. Error field：billid\r\n", 0), 0u)
        << r.err;
    EXPECT_EQ(r.err.find("[错误]", 1), std::string::npos) << r.err; // one box, nothing after it
    EXPECT_FALSE(peer.asked("ExportTplFile"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

TEST_F(PrintProcessTest, OutputReplacesTheFileOnlyWhenComplete) {
    // A write that fails part-way (as on a full disk): the file size limit of the process, with
    // SIGXFSZ ignored so that the write returns an error instead of ending the process. The
    // template and the log stay below the limit. (The workbook is cut where it is zipped: the
    // library does not notice a cut in its own temporary files.)
    const struct {
        const char* name;
        std::string items;
        int limitKiB;
    } cases[] = {
        {"order.pdf", "modeid=2012;billid=1001;printid=1", 24},
        {"long.xlsx", "modeid=2012;billid=9001;printid=2", 4}, // 10,000 rows; a template under 4 KiB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir.file(c.name);
        writeFile(target, "the previous file");
        auto done = print(c.items, {"--output=" + target});
        ASSERT_EQ(done.exitCode, 0) << done.err;
        const std::string complete = readFile(target);
        ASSERT_GT(complete.size(), size_t(c.limitKiB) * 1024); // the limit cuts it short
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());

        TempDir otherData;
        const std::string launchUrl =
            "ZEVIdadudODADudadAzu:host=" + service.host() + ";prodid=1;opid=7;optype=1;" + c.items;
        auto cut = runProcess({"/bin/bash", "-c",
                               "trap '' XFSZ; ulimit -f " + std::to_string(c.limitKiB) + "; exec \"$@\"",
                               "bash", VXPRINT_EXE, "--batch", "--data-dir=" + otherData.path(),
                               "--output=" + target, launchUrl},
                              {"VXPRINT_SECRET_CHAR=" + service.key()});
        EXPECT_EQ(cut.exitCode, 1) << cut.err;
        // (the workbook library writes lines of its own first)
        EXPECT_NE(cut.err.find("[错误] Error generating print file!\r\ncannot write the "), std::string::npos)
            << cut.err;
        EXPECT_NE(cut.err.find(" file " + target), std::string::npos) << cut.err; // not its temporary name
        EXPECT_TRUE(readFile(target) == complete); // the complete file is still there
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    }
}

// Ctrl-C in a terminal while the data come slowly or not at all: the request stops at once, the
// job ends with the cancel status, no error line and no file.
TEST_F(PrintProcessTest, SigintCancelsTheRunningRequestAndExitsFour) {
    using namespace std::chrono_literals;
    for (const bool trickles : {true, false}) {
        SCOPED_TRACE(trickles ? "trickling service" : "silent service");
        RawServer peer(
            [](const std::string&) { return RawServer::response("200 OK", std::string(1 << 20, '<')); },
            trickles ? RawServer::Mode::Answer : RawServer::Mode::NeverAnswer);
        if (trickles) peer.pace(256, 50ms);
        const std::string output = dir.file("cancelled.pdf"), log = dir.file("vxprint.log");
        std::filesystem::remove(log);
        StartedProcess program(
            {VXPRINT_EXE, "--batch", "--data-dir=" + dir.path(), "--output=" + output,
             "ZEVIdadudODADudadAzu:host=" + peer.host() +
                 ";prodid=1;opid=7;optype=1;modeid=2012;billid=1;printid=1;isencry=false"});
        // The request is on its way once the data step has begun.
        for (int i = 0; i < 500 && readFile(log).find("获取打印数据    Begin.") == std::string::npos; ++i)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(300ms);
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(program.pid(), SIGINT);
        const ProcessResult result = program.finish();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 200ms);
        EXPECT_EQ(result.exitCode, 4) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_NE(readFile(log).find("用户取消了打印（获取打印数据）."), std::string::npos) << readFile(log);
    }
}
