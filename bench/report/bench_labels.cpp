// Label sheets: the goods-label sample (3 x 7 labels on A4, each with an EAN-13 and a QR code) for
// N products, laid out and every sheet's primitives made, as a print makes them.
//   bench_labels --benchmark_filter=LabelSheets/100000
// Counters: labels/s over the whole generation; sheets.
#include "report/model/template_file.h"
#include "report/output/qt_measurer.h"
#include "report/report.h"

#include "offscreen_main.h"

#include <benchmark/benchmark.h>

#include <string>

namespace vx::report {
namespace {

void BM_LabelSheets(benchmark::State& state) {
    const int labels = static_cast<int>(state.range(0));
    Report report;
    report.SetDefinition(loadTemplateFile(std::string(VX_SOURCE_DIR) + "/samples/templates/goods_label.grf"));
    report.OnFetchRecord = [&report, labels] {
        auto& rs = report.DetailGrid()->Recordset();
        rs.Reserve(labels);
        for (int i = 0; i < labels; ++i) {
            rs.Append();
            report.FieldByDBName("goodscode")->SetValue("GD-" + std::to_string(10000 + i));
            report.FieldByDBName("goodsname")->SetValue("货品 " + std::to_string(i));
            report.FieldByDBName("model")->SetValue("规格 " + std::to_string(i % 50));
            report.FieldByDBName("price")->SetValue(9.9 + i % 100);
            report.FieldByDBName("barcode")->SetValue("692" + std::to_string(100000000 + i));
            report.FieldByDBName("labelqty")->SetValue(1);
            rs.Post();
        }
    };
    int sheets = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        auto doc = report.Generate(qtMeasurer());
        sheets = doc->pageCount();
        for (int i = 0; i < sheets; ++i)
            items += doc->page(i).items.size();
    }
    benchmark::DoNotOptimize(items);
    state.counters["labels_per_s"] =
        benchmark::Counter(double(labels) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["sheets"] = sheets;
}

BENCHMARK(BM_LabelSheets)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace vx::report

int main(int argc, char** argv) {
    return vx::bench::runOffscreenBenchmarks(argc, argv);
}
