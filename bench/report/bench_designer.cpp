// The designer with a large template: 200 controls in the bands and a 40-column grid.
//   bench_designer --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Open: the template text read, bound to the designer and its canvas painted once.
// EditAndRepaint: one move of a control (an undoable edit) and the canvas painted again.
// PreviewFirstPage: the preview tab laid out with 1,000 sample rows until its first page is shown.
#include "report/designer/design_canvas.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/model/template_file.h"
#include "report/report.h"
#include "report/viewer/print_viewer.h"

#include "offscreen_main.h"

#include <QApplication>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace vx::report {
namespace {

constexpr int kControls = 200;
constexpr int kColumns = 40;

ReportDefinition largeTemplate() {
    ReportDefinition def;
    def.title = "大模板";
    def.page.orientation = Orientation::Landscape;
    def.font.size = 9;
    // 200 controls over four bands: text, field and a few boxes, laid in rows across the page.
    std::optional<Section>* bands[] = {&def.reportHeader, &def.pageHeader, &def.pageFooter,
                                       &def.reportFooter};
    for (auto* band : bands)
        band->emplace().height = 40;
    for (int i = 0; i < kControls; ++i) {
        ControlDef c;
        const int kind = i % 4;
        c.type = kind == 0 ? ControlType::Field : kind == 3 ? ControlType::Rect : ControlType::Text;
        c.name = "C" + std::to_string(i);
        const int inBand = i % (kControls / 4);
        c.left = (inBand % 10) * 27;
        c.top = (inBand / 10) * 7;
        c.width = 25;
        c.height = 6;
        c.text = "标签文本 " + std::to_string(i);
        c.field = "f" + std::to_string(i % kColumns);
        c.border = {true, true, true, true};
        (*bands[i / (kControls / 4)])->controls.push_back(c);
    }
    DetailGridDef& grid = def.detailGrid.emplace();
    grid.pageTotals = grid.reportTotals = true;
    for (int i = 0; i < kColumns; ++i) {
        FieldDef f;
        f.name = "f" + std::to_string(i);
        f.type = i % 3 == 0 ? DataType::Float : DataType::Text;
        if (f.type == DataType::Float) f.format = "#,##0.00";
        grid.recordset.fields.push_back(f);
        Column col;
        col.width = 6.5;
        col.title.text = "列" + std::to_string(i);
        col.content.field = f.name;
        if (f.type == DataType::Float) col.total.aggregate = Aggregate::Sum;
        grid.columns.push_back(col);
    }
    return def;
}

const std::string& largeTemplateText() {
    static const std::string text = writeTemplate(largeTemplate());
    return text;
}

// A designer window on the large template, shown offscreen.
struct OpenDesigner {
    Report report;
    ReportDesigner designer;
    OpenDesigner() {
        if (!report.LoadFromText(largeTemplateText())) throw std::runtime_error(report.LastError());
        designer.resize(1400, 900);
        designer.SetReport(&report);
        designer.show();
    }
};

void BM_Open(benchmark::State& state) {
    for (auto _ : state) {
        OpenDesigner open;
        open.designer.workspace().canvas().repaint();
        benchmark::DoNotOptimize(open.designer.Dirty());
    }
}

void BM_EditAndRepaint(benchmark::State& state) {
    OpenDesigner open;
    ReportDesigner& designer = open.designer;
    QApplication::processEvents();
    DesignCanvas& canvas = designer.workspace().canvas();
    const ControlRef first{SectionKind::ReportHeader, 0};
    double dx = 1;
    for (auto _ : state) {
        designer.Edit("move", [&](ReportDefinition& d) { moveControls(d, {first}, dx, 0); });
        canvas.repaint();
        dx = -dx; // back and forth, so the template stays the same size
    }
}

void BM_PreviewFirstPage(benchmark::State& state) {
    OpenDesigner open;
    DesignWorkspace& workspace = open.designer.workspace();
    workspace.setSampleRows(static_cast<int>(state.range(0)));
    QApplication::processEvents();
    PrintViewer& viewer = workspace.previewViewer();
    for (auto _ : state) {
        workspace.showPreview();
        while (viewer.pageCount() < 1 && viewer.Running())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        viewer.repaint();
        state.PauseTiming();
        if (viewer.pageCount() < 1) state.SkipWithError("the preview showed no page");
        viewer.Stop();
        workspace.tabs().setCurrentIndex(0);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstPage)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vx::report

int main(int argc, char** argv) {
    return vx::bench::runOffscreenBenchmarks(argc, argv);
}
