// From launch to finished PDF, whole process, against the sample print service on loopback; and,
// in the same run, headless Chromium printing the same rows as an HTML table to PDF, which is what
// the web system's users do without a print helper. Needs Debian's chromium for the comparison.
#include "core/data_folder.h"
#include "core/launch.h"
#include "core/session.h"
#include "platform/interaction.h"
#include "print/print_data_load.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct Document {
    const char* name;
    const char* items; // LaunchUrl items
};
const Document kSalesOrder{"sales_order", "modeid=2012;billid=1001;printid=1"};
const Document kLongOrder{"long_order_10000", "modeid=2012;billid=9001;printid=2"};
// Served by a service of its own (below): the 10,000-row sample with ten times the rows.
const Document kHugeOrder{"long_order_100000", "modeid=2012;billid=9002;printid=2"};

vx::test::SamplePrintService& service() {
    static vx::test::SamplePrintService instance;
    return instance;
}
vx::test::TempDir& workDir() {
    static vx::test::TempDir dir;
    return dir;
}
// The repository's samples plus a 100,000-row order; loading it takes the service a few seconds,
// so only the benchmark that prints it starts this service.
vx::test::SamplePrintService& hugeService() {
    static vx::test::SamplePrintService instance([] {
        namespace fs = std::filesystem;
        const fs::path samples = workDir().file("samples-100000");
        fs::copy(VX_SOURCE_DIR "/samples", samples, fs::copy_options::recursive);
        std::ifstream in(samples / "documents" / "long_order_9001.xml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto replaceAll = [&text](const std::string& from, const std::string& to) {
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        };
        replaceAll("repeat=\"10000\"", "repeat=\"100000\"");
        replaceAll("9001", "9002");
        std::ofstream(samples / "documents" / "long_order_9002.xml") << text;
        vx::test::PrintServiceOptions options;
        options.samplesDir = samples.string();
        return options;
    }());
    return instance;
}
std::string launchUrl(const Document& doc, const vx::test::SamplePrintService& from = service()) {
    return "ZEVIdadudODADudadAzu:host=" + from.host() + ";prodid=1;opid=7;optype=1;" + doc.items;
}

std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The document's rows as the web page would show them: fetched through the same protocol.
std::string htmlFor(const Document& doc) {
    std::string path = workDir().file(std::string(doc.name) + ".html");
    if (std::filesystem::exists(path)) return path;
    vx::SetDataPaths(vx::DataPathsIn(workDir().file("data-" + std::string(doc.name))));
    vx::platform::setInteraction(std::make_unique<vx::platform::ScriptedInteraction>(true));
    const vx::Session session = vx::ParseLaunchUrl(launchUrl(doc));
    vx::test::UseScrambleKey(service().key());
    vx::print::PrintData data;
    if (!vx::print::LoadPrintData(session, data)) throw std::runtime_error("no print data for the HTML page");

    const char* columns[] = {"itemno", "goodscode", "goodsname", "model",        "unitname", "quantity",
                             "price",  "amount",    "taxrate",   "deliverydate", "remark"};
    auto& rows = data.MergedSet;
    std::string html = "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
                       "body{font-family:'WenQuanYi Micro Hei';font-size:9pt}"
                       "table{border-collapse:collapse;width:100%}td,th{border:1px solid #000;padding:2px}"
                       "thead{display:table-header-group}"
                       "</style></head><body><h2>销售订单 " +
                       escapeHtml(rows.valueAt(0, rows.fieldByName("m_billcode").index()).toString()) +
                       "</h2><p>" +
                       escapeHtml(rows.valueAt(0, rows.fieldByName("m_clientname").index()).toString()) +
                       "</p><table><thead><tr>";
    for (const char* c : columns)
        html += std::string("<th>") + c + "</th>";
    html += "</tr></thead><tbody>";
    for (int r = 0; r < rows.recordCount(); ++r) {
        html += "<tr>";
        for (const char* c : columns)
            html += "<td>" + escapeHtml(rows.valueAt(r, rows.fieldByName(c).index()).toString()) + "</td>";
        html += "</tr>";
    }
    html += "</tbody></table></body></html>";
    std::ofstream(path) << html;
    return path;
}

// Runs the command once per iteration after one untimed run; `pdf` empty: success is exit status 0 alone. The
// peak resident set of the largest run is reported as peak_MiB.
void runChecked(benchmark::State& state, const std::vector<std::string>& argv,
                const std::vector<std::string>& env, const std::string& pdf) {
    long peakKiB = 0;
    // One run first, not timed: it fills the disk cache, a browser's profile, and the service's
    // encoded reply of the document (kept for the requests that follow).
    if (auto warmUp = vx::test::runProcess(argv, env); warmUp.exitCode != 0) {
        state.SkipWithError((argv[0] + " failed: " + warmUp.err.substr(0, 300)).c_str());
        return;
    }
    for (auto _ : state) {
        if (!pdf.empty()) std::filesystem::remove(pdf);
        auto result = vx::test::runProcess(argv, env);
        if (result.exitCode != 0 || (!pdf.empty() && !std::filesystem::exists(pdf))) {
            state.SkipWithError((argv[0] + " failed: " + result.err.substr(0, 300)).c_str());
            return;
        }
        peakKiB = std::max(peakKiB, result.peakKiB);
    }
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

void BM_Vxprint(benchmark::State& state, const Document& doc) {
    const vx::test::SamplePrintService& from = &doc == &kHugeOrder ? hugeService() : service();
    const std::string pdf = workDir().file(std::string("vxprint-") + doc.name + ".pdf");
    runChecked(state,
               {VXPRINT_EXE, "--batch", "--data-dir=" + workDir().file("vxprint-data"), "--output=" + pdf,
                launchUrl(doc, from)},
               {"VXPRINT_SECRET_CHAR=" + from.key()}, pdf);
}

// The program's start and end with nothing to do (settings mode): the floor of any print job.
void BM_VxprintBareStart(benchmark::State& state) {
    runChecked(state,
               {VXPRINT_EXE, "--batch", "--data-dir=" + workDir().file("vxprint-data"),
                "ZEVIdadudODADudadAzu:host=" + service().host() + ";optype=3"},
               {}, "");
}

void BM_Chromium(benchmark::State& state, const Document& doc) {
    const std::string chromium = "/usr/bin/chromium";
    if (!std::filesystem::exists(chromium)) {
        state.SkipWithError("chromium is not installed (apt-get install chromium)");
        return;
    }
    const std::string html = htmlFor(doc);
    const std::string pdf = workDir().file(std::string("chromium-") + doc.name + ".pdf");
    runChecked(state,
               {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + workDir().file("chromium-profile"), "--no-pdf-header-footer",
                "--print-to-pdf=" + pdf, "file://" + html},
               {}, pdf);
}

BENCHMARK(BM_VxprintBareStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Vxprint, sales_order, kSalesOrder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Chromium, sales_order, kSalesOrder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Vxprint, long_order_10000, kLongOrder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Chromium, long_order_10000, kLongOrder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Vxprint, long_order_100000, kHugeOrder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
