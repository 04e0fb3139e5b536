// Layout and PDF output of a 12-column grid with Chinese text, wrapping rows and totals.
//   report_bench --benchmark_filter=LayoutAndPdf/100000
// ReadTemplate and WriteTemplate: that template with 200 more controls, read from and written to
// its file text (reading it is on the print path).
// Counters: rows/s and pages/s over the whole generation (events, layout, painting, PDF file);
// peak_rss_mb is the process's high-water mark so far.
#include "report/model/template_file.h"
#include "report/output/page_output.h"
#include "report/output/qt_measurer.h"
#include "report/report.h"

#include "offscreen_main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vx::report {
namespace {

double peakRssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

ReportDefinition twelveColumnGrid() {
    ReportDefinition def;
    def.title = "销售明细";
    def.page.orientation = Orientation::Landscape;
    def.font.size = 9;
    Section& header = def.pageHeader.emplace();
    header.height = 10;
    ControlDef title;
    title.type = ControlType::Text;
    title.width = 277;
    title.height = 10;
    title.text = "销售明细表  第[#PageNumber#]页 共[#PageCount#]页";
    title.align = HAlign::Center;
    title.font.size = 12;
    header.controls.push_back(title);
    DetailGridDef& grid = def.detailGrid.emplace();
    grid.pageTotals = grid.reportTotals = true;
    struct Col {
        const char* title;
        const char* field;
        DataType type;
        double width;
        const char* format;
        bool total;
    };
    const Col cols[] = {
        {"序号", "no", DataType::Integer, 12, "", false},
        {"编码", "code", DataType::Text, 20, "", false},
        {"商品名称", "name", DataType::Text, 44, "", false},
        {"规格", "model", DataType::Text, 30, "", false},
        {"单位", "unit", DataType::Text, 10, "", false},
        {"数量", "qty", DataType::Float, 18, "#,##0.##", true},
        {"单价", "price", DataType::Float, 18, "#,##0.00", false},
        {"金额", "amount", DataType::Float, 24, "#,##0.00", true},
        {"税率", "rate", DataType::Float, 12, "0%", false},
        {"税额", "tax", DataType::Float, 22, "#,##0.00", true},
        {"交货日期", "date", DataType::DateTime, 22, "yyyy-MM-dd", false},
        {"备注", "remark", DataType::Text, 45, "", false},
    };
    for (const Col& c : cols) {
        FieldDef f;
        f.name = c.field;
        f.type = c.type;
        f.format = c.format;
        grid.recordset.fields.push_back(f);
        Column col;
        col.width = c.width;
        col.title.text = c.title;
        col.content.field = c.field;
        if (c.total) col.total.aggregate = Aggregate::Sum;
        grid.columns.push_back(col);
    }
    return def;
}

void feed(Report& report, int rows) {
    static const char* names[] = {"不锈钢六角螺栓", "镀锌平垫圈",
                                  "工业级尼龙扎带（黑色，耐候型，适用于户外线缆固定）", "铜芯电缆",
                                  "空气开关"};
    static const char* remarks[] = {"", "加急", "请于发货前两个工作日电话通知收货人并附合格证", "",
                                    "分批发货"};
    report.OnFetchRecord = [&report, rows] {
        auto& rs = report.DetailGrid()->Recordset();
        Field* f[12];
        for (int i = 0; i < 12; ++i)
            f[i] = rs.FieldAt(i);
        for (int i = 1; i <= rows; ++i) {
            rs.Append();
            double qty = (i % 7 + 1) * 10, price = 12.5 + i % 9;
            f[0]->SetValue(i);
            f[1]->SetValue("A-" + std::to_string(1000 + i % 500));
            f[2]->SetValue(names[i % 5]);
            f[3]->SetValue(i % 3 ? "M8×30 GB/T 5783" : "4.8×300mm 100条/包");
            f[4]->SetValue(i / 50 % 2 ? "个" : "箱");
            f[5]->SetValue(qty);
            f[6]->SetValue(price);
            f[7]->SetValue(qty * price);
            f[8]->SetValue(0.13);
            f[9]->SetValue(qty * price * 0.13);
            f[10]->SetValue(platform::DateTime{1767225600 + (i / 500) * 86400});
            f[11]->SetValue(remarks[i % 5]);
            rs.Post();
        }
    };
}

void BM_LayoutAndPdf(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Report report;
    report.SetDefinition(twelveColumnGrid());
    feed(report, rows);
    const std::string path = "/tmp/vx_report_bench_" + std::to_string(::getpid()) + ".pdf";
    int pages = 0;
    for (auto _ : state) {
        auto doc = report.Generate(qtMeasurer());
        sendPages(*doc, *openPdfOutput(*doc, path), selectedPages(*doc, {}));
        pages = doc->pageCount();
    }
    std::remove(path.c_str());
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
    state.counters["peak_rss_mb"] = peakRssMb();
}

// Lays `def` out over `state.range(0)` rows, every page's primitives made and none painted; the
// page count is a counter, so a change of pagination shows beside the time.
void layOutEveryPage(benchmark::State& state, const ReportDefinition& def) {
    const int rows = static_cast<int>(state.range(0));
    Report report;
    report.SetDefinition(def);
    feed(report, rows);
    int pages = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        auto doc = report.Generate(qtMeasurer());
        pages = doc->pageCount();
        for (int i = 0; i < pages; ++i)
            items += doc->page(i).items.size();
    }
    benchmark::DoNotOptimize(items);
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages"] = pages;
    state.counters["peak_rss_mb"] = peakRssMb();
}

// Layout alone: every page's primitives, no painting.
void BM_LayoutOnly(benchmark::State& state) {
    layOutEveryPage(state, twelveColumnGrid());
}

// The same grid as documents that compute: three columns of expressions, a conditional format on
// every row (each cell: red when the line is large, grey when its quantity is small) and the group
// levels of addGroupLevels. Layout and every page's primitives, as LayoutOnly.
ReportDefinition computingGrid() {
    ReportDefinition def = twelveColumnGrid();
    DetailGridDef& grid = *def.detailGrid;
    grid.columns[7].content.expression = "qty * price";
    grid.columns[9].content.expression = "round(qty × price × rate, 2)";
    grid.columns[11].content.expression = "if(qty >= 60, '大单 ' & remark, remark)";
    for (Column& column : grid.columns) {
        FormatRule large, small;
        large.condition = "amount > 1000 and not (unit = '箱')";
        large.color = 0xC00000;
        small.condition = "qty < 20";
        small.color = 0x999999;
        column.content.rules = {large, small};
    }
    return def;
}

// Two group levels, outermost first: the delivery date (500 rows, each on new pages) and the unit
// (50 rows), each closed by its total row. Without the new pages the count stays 4,445 pages, as
// without groups: the rows (6 to 8.6 mm) leave 23 m unused at the pages' feet over 100,000 rows,
// and the 2,202 total rows (6 mm each, 13.2 m) take their room there.
void addGroupLevels(ReportDefinition& def) {
    for (const char* key : {"date", "unit"}) {
        GroupDef group;
        group.field = key;
        group.totals = true;
        group.newPage = def.detailGrid->groups.empty();
        def.detailGrid->groups.push_back(std::move(group));
    }
}

void BM_LayoutWithExpressions(benchmark::State& state) {
    ReportDefinition def = computingGrid();
    addGroupLevels(def);
    layOutEveryPage(state, def);
}

// From the start of generation to the first page's primitives, as the preview shows it.
void BM_FirstPage(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Report report;
    report.SetDefinition(twelveColumnGrid());
    feed(report, rows);
    for (auto _ : state) {
        auto job = report.StartGeneration(qtMeasurer());
        job->step(1);
        benchmark::DoNotOptimize(job->document()->page(0).items.size());
    }
}

// The 12-column grid with 200 controls of every kind in its bands, most properties set.
ReportDefinition busyTemplate() {
    ReportDefinition def = twelveColumnGrid();
    def.reportHeader.emplace().height = 60;
    def.pageFooter.emplace().height = 20;
    for (int i = 0; i < 200; ++i) {
        ControlDef c;
        c.type = static_cast<ControlType>(i % 10); // every type but the sub-report
        c.name = "C" + std::to_string(i);
        c.left = (i % 10) * 27.5;
        c.top = (i / 10 % 8) * 7;
        c.width = 25;
        c.height = 6.25;
        c.text = "标签 " + std::to_string(i);
        c.field = "amount";
        c.format = "#,##0.00";
        c.align = static_cast<HAlign>(i % 3);
        c.wordWrap = i % 2 == 0;
        c.border = {true, i % 3 == 0, true, i % 3 == 0};
        c.lineWidth = 0.3;
        c.font.bold = i % 4 == 0;
        c.fill = i % 5 == 0 ? std::optional<Color>(0xEEEEEE) : std::nullopt;
        (i < 160 ? def.reportHeader : def.pageFooter)->controls.push_back(c);
    }
    return def;
}

void BM_ReadTemplate(benchmark::State& state) {
    const std::string text = writeTemplate(busyTemplate());
    for (auto _ : state)
        benchmark::DoNotOptimize(readTemplate(text));
    state.counters["bytes"] = double(text.size());
}

void BM_WriteTemplate(benchmark::State& state) {
    const ReportDefinition def = busyTemplate();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeTemplate(def));
}

BENCHMARK(BM_LayoutAndPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayoutOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayoutWithExpressions)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTemplate)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vx::report

int main(int argc, char** argv) {
    return vx::bench::runOffscreenBenchmarks(argc, argv);
}
