// Printing through a real spooler: a private cupsd with a queue whose device is a small backend of
// ours that keeps each job's bytes and options. Qt prints to that queue by name; the test reads back
// what CUPS delivered. Skipped where cupsd is not installed or the test does not run as root (the
// backend, mode 0700, runs as root).
#include "report/report.h"
#include "sample_order.h"
#include "support/temp_dir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vx::report {
namespace {

namespace fs = std::filesystem;

const char* const kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VXCAPT.PPD"
*Manufacturer: "VX"
*Product: "(Capture)"
*ModelName: "VX Capture"
*ShortNickName: "VX Capture"
*NickName: "VX Capture"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 DocumentSetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultFont: Courier
)ppd";

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A cupsd of this test's own, on a socket in a temporary folder; stopped (by its process id) at the end.
class Spooler {
  public:
    Spooler() {
        const std::string d = dir_.path();
        for (const char* sub : {"spool", "cache", "state", "tmp", "log", "out", "bin/backend"})
            fs::create_directories(d + "/" + sub);
        for (const char* sub : {"filter", "daemon", "notifier", "driver"})
            if (fs::exists(std::string("/usr/lib/cups/") + sub))
                fs::create_symlink(std::string("/usr/lib/cups/") + sub, d + "/bin/" + sub);
        test::writeFile(d + "/bin/backend/vxcapture",
                        "#!/bin/sh\n"
                        "if [ $# -eq 0 ]; then echo 'direct vxcapture \"Unknown\" \"capture\"'; exit 0; fi\n"
                        "out=" +
                            d +
                            "/out\n"
                            "printf 'copies=%s\\noptions=%s\\n' \"$4\" \"$5\" > \"$out/job-$1.tmp\"\n"
                            "if [ -n \"$6\" ]; then cat \"$6\" > \"$out/job-$1.data\"; else cat > "
                            "\"$out/job-$1.data\"; fi\n"
                            "mv \"$out/job-$1.tmp\" \"$out/job-$1.txt\"\n");
        fs::permissions(d + "/bin/backend/vxcapture", fs::perms::owner_all);
        for (const char* sub : {"spool", "cache", "state", "tmp", "log", "out"})
            fs::permissions(d + "/" + sub, fs::perms::all);
        test::writeFile(d + "/cupsd.conf",
                        "Listen " + socket() +
                            "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        test::writeFile(d + "/cups-files.conf",
                        "ServerBin " + d + "/bin\nDataDir /usr/share/cups\nRequestRoot " + d +
                            "/spool\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nTempDir " + d +
                            "/tmp\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                            "/log/access_log\nPageLog " + d +
                            "/log/page_log\nSystemGroup root\nUser lp\nGroup lp\nSandboxing Relaxed\n");
        test::writeFile(d + "/capture.ppd", kPpd);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("cupsd", "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(), "-s",
                     (d + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100 && !fs::exists(socket()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    ~Spooler() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string socket() const { return dir_.path() + "/cups.sock"; }
    bool running() const { return pid_ > 0 && fs::exists(socket()); }

    bool addQueue(const std::string& name) {
        std::string out =
            run("CUPS_SERVER=" + socket() + " lpadmin -p " + name + " -E -v vxcapture:/x -P " + dir_.path() +
                "/capture.ppd 2>&1; CUPS_SERVER=" + socket() + " lpstat -p " + name + " 2>&1");
        return out.find("enabled") != std::string::npos;
    }

    // The first finished job: its options line and its bytes; empty when none came within 15 s.
    std::pair<std::string, std::string> waitForJob() {
        for (int i = 0; i < 300; ++i) {
            for (const auto& entry : fs::directory_iterator(dir_.path() + "/out")) {
                if (entry.path().extension() == ".txt") {
                    std::string data = entry.path();
                    data.replace(data.size() - 4, 4, ".data");
                    return {test::readFile(entry.path()), data};
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

  private:
    test::TempDir dir_;
    pid_t pid_ = -1;
};

TEST(Spooler, NamedPrinterCopiesDuplexAndPageRangeReachCups) {
    if (::geteuid() != 0 || run("command -v cupsd lpadmin").empty())
        GTEST_SKIP() << "needs cupsd, lpadmin and root";
    Spooler spooler;
    ASSERT_TRUE(spooler.running()) << "cupsd did not start";
    ASSERT_TRUE(spooler.addQueue("vxcapture"));
    // libcups reads the server once, so it is set before Qt's print support first asks.
    ::setenv("CUPS_SERVER", spooler.socket().c_str(), 1);
    static int argc = 1;
    static char name[] = "report_spooler_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    test::SampleOrder order;
    PrintOptions options;
    options.printerName = "vxcapture";
    options.copies = 2;
    options.duplex = PrintOptions::Duplex::LongSide;
    options.fromPage = 2;
    options.toPage = 2;
    ASSERT_TRUE(order.main.PrintWith(options));

    auto [job, data] = spooler.waitForJob();
    ASSERT_FALSE(job.empty()) << "no job reached the backend";
    EXPECT_NE(job.find("copies=2"), std::string::npos) << job;
    EXPECT_NE(job.find("sides=two-sided-long-edge"), std::string::npos) << job;
    EXPECT_NE(job.find("media=A4"), std::string::npos) << job;
    EXPECT_TRUE(std::regex_search(run("pdfinfo " + data), std::regex(R"(Pages:\s+1\n)"))); // page 2 only
    EXPECT_NE(run("pdftotext " + data + " -").find("第2页 共2页"), std::string::npos);
}

} // namespace
} // namespace vx::report
